// Every test executable turns a protocol violation reported in-process into a failure of the
// running test (installed before main, so before any test runs).
#include <gtest/gtest.h>

#include "framework/core/protocol_check.h"

namespace {

void FailTheRunningTest(const char* what) {
  ADD_FAILURE() << "protocol violation: " << what;
}

const bool kInstalled = (kestin::framework::SetProtocolReporter(&FailTheRunningTest), true);

}  // namespace
