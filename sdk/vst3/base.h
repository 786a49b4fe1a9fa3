#pragma once
// The VST3 binary interface, written by us from the format's published behaviour: scalar types,
// result codes, 16-byte ids and FUnknown. Plain declarations, usable from any thread; nothing here
// allocates.
#include <cstddef>
#include <cstdint>
#include <cstring>

// Windows x64 has one calling convention; the keyword documents what the format asks for there.
#if defined(_WIN32)
#define KESTIN_VST3_CALL __stdcall
#define KESTIN_VST3_COM_ORDER 1
#else
#define KESTIN_VST3_CALL
#define KESTIN_VST3_COM_ORDER 0
#endif

namespace kestin::vst3 {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using tresult = std::int32_t;
using TBool = std::uint8_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = TChar[128];
using FIDString = const char8*;
using CString = const char8*;
using TUID = char[16];

// Result codes. On Windows the format reuses COM's HRESULT values (S_OK, S_FALSE, E_NOINTERFACE
// and so on); everywhere else it numbers them from -1 upwards.
#if KESTIN_VST3_COM_ORDER
inline constexpr tresult kNoInterface = static_cast<tresult>(0x80004002);      // E_NOINTERFACE
inline constexpr tresult kResultOk = 0;                                        // S_OK
inline constexpr tresult kResultTrue = 0;                                      // S_OK
inline constexpr tresult kResultFalse = 1;                                     // S_FALSE
inline constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057);  // E_INVALIDARG
inline constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001);   // E_NOTIMPL
inline constexpr tresult kInternalError = static_cast<tresult>(0x80004005);    // E_FAIL
inline constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFF);   // E_UNEXPECTED
inline constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000E);      // E_OUTOFMEMORY
#else
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte interface or class id. The format writes ids as four 32-bit words; on Windows the
// bytes follow COM's GUID layout (first word little-endian, the next two 16-bit halves swapped
// within the second word, the last eight bytes in order), elsewhere all four words big-endian.
// The text of an id is those four words in hexadecimal, the same on every platform.
// Aligned to 16 bytes: hosts built on the published interfaces compare ids as 64-bit words.
struct alignas(16) Uid {
  char bytes[16];
};

constexpr Uid MakeUid(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
  auto b = [](uint32 word, int shift) { return static_cast<char>((word >> shift) & 0xFFu); };
  Uid u{};
#if KESTIN_VST3_COM_ORDER
  const char head[8] = {b(l1, 0),  b(l1, 8),  b(l1, 16), b(l1, 24),
                        b(l2, 16), b(l2, 24), b(l2, 0),  b(l2, 8)};
#else
  const char head[8] = {b(l1, 24), b(l1, 16), b(l1, 8), b(l1, 0),
                        b(l2, 24), b(l2, 16), b(l2, 8), b(l2, 0)};
#endif
  const char tail[8] = {b(l3, 24), b(l3, 16), b(l3, 8), b(l3, 0),
                        b(l4, 24), b(l4, 16), b(l4, 8), b(l4, 0)};
  for (int i = 0; i < 8; ++i) {
    u.bytes[i] = head[i];
    u.bytes[8 + i] = tail[i];
  }
  return u;
}

inline bool SameUid(const char* a, const Uid& b) {
  return a != nullptr && std::memcmp(a, b.bytes, 16) == 0;
}
inline bool SameUid(const char* a, const char* b) {
  return a != nullptr && b != nullptr && std::memcmp(a, b, 16) == 0;
}

// The root of every interface. vtable: queryInterface, addRef, release. addRef and release return
// the new reference count; an object deletes itself when release brings the count to 0. A
// successful queryInterface hands out a reference that the caller releases.
class FUnknown {
 public:
  virtual tresult KESTIN_VST3_CALL queryInterface(const TUID queriedId, void** obj) = 0;
  virtual uint32 KESTIN_VST3_CALL addRef() = 0;
  virtual uint32 KESTIN_VST3_CALL release() = 0;
  // COM's IUnknown id, which the format keeps for its root interface.
  static constexpr Uid iid = MakeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

 protected:
  ~FUnknown() = default;
};

static_assert(sizeof(Uid) == 16 && alignof(Uid) == 16);
static_assert(sizeof(TChar) == 2);
static_assert(sizeof(String128) == 256);

}  // namespace kestin::vst3
