#pragma once
// Collects the protocol violations reported while it lives instead of failing the test, for
// tests that provoke them on purpose. One at a time, on the test's thread.
#include <string>
#include <vector>

#include "framework/core/protocol_check.h"

namespace kestin::test {

class ProtocolCapture {
 public:
  ProtocolCapture() : previous_(framework::SetProtocolReporter(&Record)) { Reports().clear(); }
  ~ProtocolCapture() { framework::SetProtocolReporter(previous_); }
  ProtocolCapture(const ProtocolCapture&) = delete;
  ProtocolCapture& operator=(const ProtocolCapture&) = delete;

  // What was reported since the last call, then nothing.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(Reports());
    return taken;
  }

 private:
  static std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
  }
  static void Record(const char* what) { Reports().push_back(what); }
  framework::ProtocolReporter previous_;
};

}  // namespace kestin::test
