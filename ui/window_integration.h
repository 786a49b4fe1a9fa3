#pragma once
// The editor's hold on its Windows window: the display scale (with the process-wide test
// override), the window procedure that takes dropped preset files, the subclass that paints
// only the window's update region, and the keyboard hook that keeps keys typed into a text
// entry away from the host's message loop. Everything runs on the host's UI thread, except
// SetTestScaleOverride, which any thread may call. On other platforms only the scale override
// and do-nothing forms of the hook calls exist.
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

// The override KestinSetTestScale writes (atomic exchange): above 0 it replaces every editor
// window's scale from the next scale query on; 0 or less gives the system's scale back.
void SetTestScaleOverride(float scale);
float TestScaleOverride();

// The text-entry hook: a control calls Install right after it opened the framework's text
// entry (editorWindow: the editor's native window) and Remove when the entry ends.
void InstallTextEntryHook(const framework::Control* owner, void* editorWindow);
void RemoveTextEntryHook(const framework::Control* owner);

// Logical rectangle of a device rectangle: left and top to the floor, right and bottom to the
// ceiling of the value divided by f (device pixels per logical unit), appended to list.
void AddUpdateRect(graphics::RectList& list, float left, float top, float right, float bottom,
                   float f);

// The editor's scale query: GetWindowScale of the graphics object's window (Windows), the
// override or the system's scale elsewhere. MakeEditorGraphics installs it.
void UseWindowScale(framework::EditorGraphics& graphics);

#if defined(_WIN32)
float GetWindowScale(HWND window);
// For tests: how many times the GetDpiForWindow lookup ran in this process (at most once).
int DpiLookupCount();

LRESULT CALLBACK DropWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditorSubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR refData);
LRESULT CALLBACK TextEntryHookProc(int code, WPARAM wParam, LPARAM lParam);
// Draws the window's update region (its rectangles, or its box when there are more than fit
// kRegionDataBytes), presents the frame and validates the whole window.
void PaintUpdateRegion(HWND window, framework::EditorGraphics& graphics);
// The logical rectangles of a region, as PaintUpdateRegion takes them.
void CollectUpdateRects(HRGN region, float f, graphics::RectList& list);

// Puts DropWindowProc in place with target as the drop target, unless the window already has
// the drop procedure property. False when nothing was changed.
bool InstallDropWindowProc(HWND window, framework::Control* target);
// The hook state for tests: the text-entry window remembered (null when no hook).
HWND TextEntryHookWindow();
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
