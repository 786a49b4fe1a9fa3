/*
 * Keeps one process-wide reporter in an atomic pointer and hands violations to it; an installed
 * reporter takes precedence over printing and aborting.
 */
#include "framework/core/protocol_check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kestin::framework {

namespace {
std::atomic<ProtocolReporter> gReporter{nullptr};
}  // namespace

ProtocolReporter SetProtocolReporter(ProtocolReporter reporter) {
  return gReporter.exchange(reporter);
}

bool ProtocolChecksActive() {
#if defined(KESTIN_PROTOCOL_CHECKS)
  return true;
#else
  return gReporter.load() != nullptr;
#endif
}

void ReportProtocolViolation(const char* what) {
  // Loaded once into a local, so a thread that resets the reporter between the test and the call
  // cannot turn this into a call through null.
  if (ProtocolReporter reporter = gReporter.load()) {
    reporter(what);
    return;
  }
#if defined(KESTIN_PROTOCOL_CHECKS)
  std::fprintf(stderr, "protocol violation: %s\n", what);
  std::abort();
#endif
}

}  // namespace kestin::framework
