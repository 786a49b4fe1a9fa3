#pragma once
// Test helper: waiting for something another thread or a real-time timer brings about. The wait
// polls the condition until it holds or a generous limit passes; the limit only turns a hang into
// a failure that says what never happened, so no verdict depends on how the threads were
// scheduled or how busy the machine is. Test threads only.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace kestin::test {

// Long enough for a thread that is runnable to get the processor on a machine loaded many times
// over its cores, under Wine too; short of the suites' own time-outs.
inline constexpr std::chrono::seconds kWaitLimit{90};

// Calls step() (a host's idle call, a pause, nothing) until done() holds or the limit passes.
// Fails with `what` when the limit passed first.
template <class Done, class Step>
::testing::AssertionResult WaitUntil(Done done, const std::string& what, Step step,
                                     std::chrono::steady_clock::duration limit = kWaitLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return ::testing::AssertionFailure()
             << what << " (waited "
             << std::chrono::duration_cast<std::chrono::seconds>(limit).count() << " s)";
    step();
  }
  return ::testing::AssertionSuccess();
}

// The same, giving the processor away between polls.
template <class Done>
::testing::AssertionResult WaitUntil(Done done, const std::string& what,
                                     std::chrono::steady_clock::duration limit = kWaitLimit) {
  return WaitUntil(
      done, what, [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); }, limit);
}

}  // namespace kestin::test
