#pragma once
// Scoped floating-point control for the audio path: while a ScopedAudioFloatControl lives, its
// thread runs with flush-to-zero and all exceptions masked; its end restores the caller's
// control word. Per thread (the control word is thread state); no allocation.
#include <cstdint>

#if defined(__SSE__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define KESTIN_HAS_SSE_CONTROL 1
#endif

namespace kestin {

class ScopedAudioFloatControl {
 public:
  // Flush-to-zero (0x8000) and the six exception masks (0x1F80); denormals-are-zero untouched.
  static constexpr uint32_t kAudioBits = 0x9F80u;

  ScopedAudioFloatControl() {
#ifdef KESTIN_HAS_SSE_CONTROL
    saved_ = _mm_getcsr();
    if ((saved_ & kAudioBits) != kAudioBits) {
      _mm_setcsr(saved_ | kAudioBits);
      changed_ = true;
    }
#endif
  }
  ~ScopedAudioFloatControl() {
#ifdef KESTIN_HAS_SSE_CONTROL
    if (changed_) _mm_setcsr(saved_);
#endif
  }
  bool Changed() const {
    return changed_;
  }

  ScopedAudioFloatControl(const ScopedAudioFloatControl&) = delete;
  ScopedAudioFloatControl& operator=(const ScopedAudioFloatControl&) = delete;

 private:
  uint32_t saved_ = 0;
  bool changed_ = false;
};

}  // namespace kestin
