#pragma once
// How the editor joins the plug-in without the plug-in including it: the editor registers an
// installer (once, when its module loads, or a test does it), and every new KestinEQ runs it
// to set its make-graphics and layout functions. Without one the plug-in has no editor.
// The installer pointer is written before any instance exists and read by constructors.
namespace kestin {

class KestinEQ;
using EditorInstaller = void (*)(KestinEQ& plugin);

void SetEditorInstaller(EditorInstaller installer);
EditorInstaller GetEditorInstaller();

}  // namespace kestin
