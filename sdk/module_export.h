#pragma once
// The mark that makes a function one of a module's exports (everything else stays hidden).
// Plain declarations; nothing here allocates.
#if defined(_WIN32)
#define KESTIN_MODULE_EXPORT __declspec(dllexport)
#else
#define KESTIN_MODULE_EXPORT __attribute__((visibility("default")))
#endif
