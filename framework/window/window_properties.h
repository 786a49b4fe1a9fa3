#pragma once
// The named values an editor window carries (its properties), named here once for every
// window and every reader. The Win32 window uses the drop names in wide characters, as the
// system stores them; the frame count is written with its 8-bit name.
// Any thread may read these constants.
#include <cstddef>

namespace kestin::framework {

// The window procedure that the drop procedure replaced (the Win32 window only).
inline constexpr char kDropProcProperty[] = "KestinEQ.dropProc";
// The control that receives dropped files.
inline constexpr char kDropTargetProperty[] = "KestinEQ.dropTarget";
// The background's draw count, as the property's value.
inline constexpr char kFramesProperty[] = "KestinEQ.frames";

// A property name in wide characters (the names are ASCII).
template <std::size_t N>
struct WidePropertyName {
  wchar_t text[N] = {};
};
template <std::size_t N>
constexpr WidePropertyName<N> Widened(const char (&name)[N]) {
  WidePropertyName<N> w;
  for (std::size_t i = 0; i < N; ++i) w.text[i] = static_cast<wchar_t>(name[i]);
  return w;
}

}  // namespace kestin::framework
