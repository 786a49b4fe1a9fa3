#pragma once
// Scoped floating-point control for the audio path: flush-to-zero with all exceptions masked,
// restoring the caller's control word on exit. Per thread (the control word is thread state).
#include <cstdint>

#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define KESTIN_HAS_SSE_CONTROL 1
#endif

namespace kestin {

class RestoreFloatControl {
 public:
  // Flush-to-zero (0x8000) and the six exception masks (0x1F80); denormals-are-zero untouched.
  static constexpr uint32_t kAudioBits = 0x9F80u;

  RestoreFloatControl() {
#ifdef KESTIN_HAS_SSE_CONTROL
    saved_ = _mm_getcsr();
    if ((saved_ & kAudioBits) != kAudioBits) {
      _mm_setcsr(saved_ | kAudioBits);
      changed_ = true;
    }
#endif
  }
  ~RestoreFloatControl() {
#ifdef KESTIN_HAS_SSE_CONTROL
    if (changed_) _mm_setcsr(saved_);
#endif
  }
  bool Changed() const {
    return changed_;
  }

  RestoreFloatControl(const RestoreFloatControl&) = delete;
  RestoreFloatControl& operator=(const RestoreFloatControl&) = delete;

 private:
  uint32_t saved_ = 0;
  bool changed_ = false;
};

}  // namespace kestin
