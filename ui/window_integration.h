#pragma once
// The editor's hold on its Windows window: the display scale per window, the window procedure
// that takes dropped preset files and the subclass that paints only the window's update region
// (the text-entry keyboard hook is in text_entry_hook.h, the test scale in window_scale.h).
// Everything runs on the host's UI thread. On other platforms only do-nothing forms exist.
#include <cstdint>

#include "framework/editor/editor_graphics.h"
#include "framework/graphics/graphics.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kestin::ui {

// Window property names (the first two wide, the third 8-bit, as the editor's chrome writes it).
inline constexpr wchar_t kDropProcProperty[] = L"KestinEQ.dropProc";
inline constexpr wchar_t kDropTargetProperty[] = L"KestinEQ.dropTarget";
inline constexpr char kFramesProperty[] = "KestinEQ.frames";
inline constexpr unsigned kEditorSubclassId = 1;
// DragQueryFileW's path, at most this many wide characters (longer paths are refused).
inline constexpr unsigned kMaxDropPathChars = 1024;
inline constexpr int kMaxDropPathBytes = 3072;
// Region data of a header and up to 64 rectangles; a region with more is drawn as its box.
inline constexpr unsigned kRegionDataBytes = 1060;

// Logical rectangle of a device rectangle: left and top to the floor, right and bottom to the
// ceiling of the value divided by f (device pixels per logical unit), appended to list.
void AddUpdateRect(graphics::RectList& list, float left, float top, float right, float bottom,
                   float f);

// The editor's scale query on Windows: GetWindowScale of the graphics object's window (the test
// override of window_scale.h first). Elsewhere the query MakeEditorGraphics set stays.
void UseWindowScale(framework::EditorGraphics& graphics);

#if defined(_WIN32)
// The override when set, else the window's DPI / 96 (1.0 at 96 dpi or without GetDpiForWindow,
// which is looked up once per process, present or not).
float GetWindowScale(HWND window);
// For tests: how many times the GetDpiForWindow lookup ran in this process (at most once).
int DpiLookupCount();

LRESULT CALLBACK DropWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditorSubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR refData);
// Draws the window's update region (its rectangles, or its box when there are more than fit
// kRegionDataBytes), presents the frame and validates the whole window.
void PaintUpdateRegion(HWND window, framework::EditorGraphics& graphics);
// The logical rectangles of a region, as PaintUpdateRegion takes them.
void CollectUpdateRects(HRGN region, float f, graphics::RectList& list);

// The text-entry hook (text_entry_hook.h): a keyboard message for the text entry is handed to
// it at once (return, escape, tab and line feed characters dropped) and the host's loop
// receives WM_NULL in its place.
LRESULT CALLBACK TextEntryHookProc(int code, WPARAM wParam, LPARAM lParam);
// For tests: the text-entry window remembered (null without a hook).
HWND TextEntryHookWindow();

// Makes target the drop target and puts DropWindowProc in place, unless the window already has
// the drop procedure property. False when the procedure was not replaced.
bool InstallDropWindowProc(HWND window, framework::Control* target);
#endif

// Puts the steps below into every Win32 editor window of the process: the scale query when the
// window is made; after the editor opened, the drop procedure (the preset browser, tag 3, as
// its target) and the subclass; before it closes, their removal. The modules call it once at
// load. Nothing elsewhere.
void InstallWindowIntegration();

// EditorOpened's window step: subclass the graphics object's window (EditorSubclassProc, id 1,
// reference data the graphics object).
void AttachEditorSubclass(framework::EditorGraphics& graphics);
// EditorClosed's window step: the subclass comes off first (it sits above the drop procedure),
// then the previous window procedure is restored and the properties removed.
void DetachWindowIntegration(framework::EditorGraphics& graphics);

}  // namespace kestin::ui
