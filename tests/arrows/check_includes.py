#!/usr/bin/env python3
"""Reads the #include lines of every source folder and sub-folder and fails on an include that the
layer table does not allow. Prints file:line for each."""
import os
import re
import sys

# Folder -> what its files may include besides their own folder: folders (with what lies below
# them) or exact headers. The longest folder that holds a file decides for it.
MAY_USE = {
    "dsp": ["dsp"],
    "dsp/design": ["dsp/params.h", "dsp/layout.h"],
    "sdk": ["sdk"],
    "resources": [],
    "framework/core": [],
    "framework/graphics": [],
    "framework/editor": ["framework/core", "framework/graphics"],
    "framework/window": ["framework/core", "framework/editor", "framework/graphics"],
    "framework/vst3": ["framework/core", "framework/editor", "framework/graphics",
                       "framework/window", "sdk/vst3"],
    "framework/clap": ["framework/core", "framework/editor", "framework/graphics",
                       "framework/window", "sdk/clap"],
    # The plug-in reaches its editor only through the base (framework/core).
    "plugin": ["plugin", "dsp", "framework/core", "framework/vst3", "sdk"],
    "plugin/params": ["dsp", "framework/core"],
    # Joined to the editor by the module's build, never by an include.
    "plugin/vst3": ["plugin", "framework/vst3", "sdk/vst3"],
    # Creation, layout and chrome use every room; the rooms use the layers below and the rooms
    # named here.
    "ui": ["ui", "plugin", "dsp", "framework", "sdk", "resources"],
    "ui/text": ["framework/graphics", "resources"],
    "ui/analyzer": ["plugin", "dsp", "framework/graphics", "ui/graph/frequency_axis.h"],
    "ui/graph": ["plugin", "dsp", "framework/editor", "framework/graphics", "ui/analyzer",
                 "ui/controls/edit_gestures.h", "ui/text"],
    "ui/controls": ["plugin", "dsp", "framework/core", "framework/editor", "framework/graphics",
                    "ui/graph", "ui/text"],
    "ui/panel": ["plugin", "dsp", "framework/core", "framework/editor", "framework/graphics",
                 "ui/graph", "ui/controls", "ui/text", "ui/editor_layout.h"],
    "ui/header": ["plugin", "dsp", "framework/core", "framework/editor", "framework/graphics",
                  "ui/controls", "ui/text", "ui/editor_layout.h"],
    "ui/module": ["ui", "framework/vst3", "sdk/module_export.h"],
    "clap": ["clap", "plugin", "ui", "dsp", "framework", "sdk"],
}

# Folders whose files include no platform header (the standard library and the compiler's
# intrinsics are not the platform).
NO_PLATFORM = ["dsp", "resources", "framework/core", "framework/graphics", "framework/editor",
               "plugin/params", "plugin/state", "ui", "clap"]
PLATFORM = re.compile(r"^(windows|windowsx|winuser|wingdi|winbase|shellapi|shlobj|shlwapi|"
                      r"commctrl|commdlg|objbase|ole2|oleidl|unknwn|dwmapi|shellscalingapi|"
                      r"knownfolders|imm|winerror|io|direct|unistd|fcntl|dlfcn|pthread|"
                      r"libgen|dirent|pwd)\.h$|^(sys|X11|xcb|GL|linux)/", re.IGNORECASE)

PROJECT_TOPS = {"dsp", "sdk", "framework", "resources", "plugin", "ui", "clap", "tools", "tests",
                "bench", "fuzz"}
SOURCES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')

# What a folder may not include although its table entry would let it.
FORBIDDEN = {"ui": ["framework/window/win32"]}
# The Win32 window: only the window factory and what the Windows build alone compiles (the
# window folder itself and the windowed tests) include it.
WIN32_WINDOW = "framework/window/win32"
WIN32_WINDOW_USERS = ["framework/window/win32", "framework/window/editor_window_factory.cpp",
                      "tests/window"]


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def deciding(path, folders):
    best = None
    for folder in folders:
        if under(path, folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check_file(rel, lines):
    failures = []
    rule = deciding(rel, MAY_USE)
    quiet = deciding(rel, NO_PLATFORM)
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        target = m.group(1)
        if target.split("/")[0] not in PROJECT_TOPS:
            if quiet and PLATFORM.search(target):
                failures.append(f"{rel}:{number}: includes the platform header {target}, "
                                f"which {quiet}/ may not use")
            continue
        if rule is None or under(target, rule):
            continue
        if not any(under(target, entry) for entry in MAY_USE[rule]):
            failures.append(f"{rel}:{number}: includes {target}, which {rule}/ may not use")
    return failures


def sources(root, tops):
    """(path relative to root, open file) of every source file under the given top folders."""
    for top in sorted(tops):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = sorted(d for d in dirnames if d not in ("build", "CMakeFiles"))
            for name in sorted(filenames):
                if not name.endswith(SOURCES):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    yield rel, f


def check(root):
    failures = []
    for rel, f in sources(root, {folder.split("/")[0] for folder in MAY_USE}):
        failures += check_file(rel, f)
    return failures


def check_win32_window(root):
    """The forbidden includes and the Win32 window's users, over every project folder."""
    failures = []
    for rel, f in sources(root, PROJECT_TOPS):
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            where = f"{rel}:{number}: includes {target}"
            for folder, banned in FORBIDDEN.items():
                if under(rel, folder) and any(under(target, b) for b in banned):
                    failures.append(f"{where}, which {folder}/ may not use")
            if under(target, WIN32_WINDOW) and not any(under(rel, u) for u in WIN32_WINDOW_USERS):
                failures.append(f"{where}: only the window factory and the Windows build include "
                                "the Win32 window")
    return failures


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    failures = check(os.path.abspath(root)) + check_win32_window(os.path.abspath(root))
    for failure in failures:
        print(failure)
    print(f"include arrows: {len(failures)} forbidden includes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
