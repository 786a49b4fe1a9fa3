#pragma once
// The one plug-in descriptor of the CLAP module. Built on the heap by the entry's first init and
// freed by its last deinit (main thread); the texts it points to are static.
#include "sdk/clap/descriptor.h"

namespace kestin::clap {

inline constexpr char kPluginId[] = "com.Quenlow.KestinEQ";
// The maker's product page; the build may set another host (KESTIN_CLAP_PRODUCT_PAGE).
#ifndef KESTIN_CLAP_PRODUCT_PAGE
#define KESTIN_CLAP_PRODUCT_PAGE "https://www.quenlow.example/kestin-eq/"
#endif
inline constexpr char kProductPage[] = KESTIN_CLAP_PRODUCT_PAGE;

// A new, zero-filled then filled descriptor; the caller owns it (FreeDescriptor).
clap_plugin_descriptor_t* BuildDescriptor();
void FreeDescriptor(clap_plugin_descriptor_t* descriptor);

}  // namespace kestin::clap
