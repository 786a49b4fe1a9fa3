#pragma once
// The keyboard hook that keeps keys typed into an editor's text entry away from the host: the
// host's message loop would otherwise translate and use them (accelerators, its own shortcuts).
// While a Win32 editor window's text entry is open, a WH_GETMESSAGE hook hands every keyboard
// message for the entry's window to it at once and leaves the loop WM_NULL in its place. One
// hook for the process at a time, used by the thread that installed it; a new entry in any
// editor replaces it.
// UI thread only.
#include <windows.h>

namespace kestin::framework {

// Replaces any hook; then, when the focused window is a child of editorWindow (the text
// entry's EDIT), remembers it with owner and hooks the thread's message retrieval.
void InstallTextEntryHook(const void* owner, HWND editorWindow);
// Removes the hook when owner installed it.
void RemoveTextEntryHook(const void* owner);
// A keyboard message for the remembered window is dispatched at once (return, escape, tab and
// line feed characters dropped; the keys that close the entry not translated) and the queued
// message becomes WM_NULL.
LRESULT CALLBACK TextEntryHookProc(int code, WPARAM wParam, LPARAM lParam);
// For tests: the text-entry window remembered (null without a hook).
HWND TextEntryHookWindow();

}  // namespace kestin::framework
