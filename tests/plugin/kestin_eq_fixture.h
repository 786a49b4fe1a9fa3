#pragma once
// A KestinEQ instance in the headless host, with its preset (and settings) folder in a fresh
// temporary folder, so tests never touch the user's Documents folder.
#include <gtest/gtest.h>

#include "plugin/kestin_eq.h"
#include "plugin/kestin_eq_factory.h"
#include "tests/support/headless_host.h"

namespace kestin::test {

class KestinEQTest : public ::testing::Test {
 protected:
  KestinEQ& Eq() { return host.As<KestinEQ>(); }
  // Sine-free test signal: a constant per channel, enough for level checks.
  void FillInputs(double left, double right) {
    host.Fill(0, left);
    host.Fill(1, right);
  }

  TempFolder presetFolder{"presets"};
  ScopedEnv presetDir{"KESTIN_PRESET_DIR", presetFolder.Utf8().c_str()};
  HeadlessHost host{MakeKestinEQ()};
};

}  // namespace kestin::test
