#!/usr/bin/env python3
"""Reads the #include lines of every source folder and fails on an include that the layer table
does not allow (folders may only include layers below them). Prints file:line for each."""
import os
import re
import sys

# Folder -> the top-level folders (or exact headers) its files may include, besides its own.
# The longest matching folder prefix decides.
ALLOWED = {
    "dsp/design": ["dsp/design", "dsp/params.h", "dsp/layout.h"],
    "dsp": ["dsp"],
    "sdk": ["sdk"],
    "framework": ["framework", "sdk"],
    "resources": ["resources"],
    "plugin": ["plugin", "dsp", "framework", "sdk"],
    "ui": ["ui", "plugin", "dsp", "framework", "sdk", "resources"],
    "clap": ["clap", "plugin", "ui", "dsp", "framework", "sdk"],
}
# plugin/vst3 is joined to the editor by the module's build, never by an include.
FORBIDDEN = {"plugin/vst3": ["ui"]}
EVERYTHING = ["tools", "tests", "bench", "fuzz", "examples"]
PROJECT_TOPS = {"dsp", "sdk", "framework", "resources", "plugin", "ui", "clap", "tools", "tests",
                "bench", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s*["<]([^">]+)[">]')

# Arrows below the top level: folder -> include paths (folders or files) its files may not use.
FORBIDDEN_PATHS = {
    "plugin": ["framework/editor", "framework/window"],
    "ui": ["framework/window/win32"],
}
# The Win32 window: only the window factory and what the Windows build alone compiles (the
# window folder itself and the windowed tests) include it.
WIN32_WINDOW = "framework/window/win32"
WIN32_WINDOW_USERS = ["framework/window/win32", "framework/window/editor_window_factory.cpp",
                      "tests/window"]
# Folders whose files include no platform header (and so name no platform type).
PLATFORM_FREE = ["ui"]
PLATFORM_HEADER = re.compile(
    r"^(windows|windowsx|winuser|wingdi|commctrl|shellapi|shlobj|shlwapi|objbase|ole2|dwmapi|"
    r"uxtheme|unistd|dlfcn)\.h$|^(X11|sys|Cocoa|AppKit)/", re.IGNORECASE)


def rule_for(path):
    best = None
    for folder in ALLOWED:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def allowed(rule, target):
    for entry in ALLOWED[rule]:
        if target == entry or target.startswith(entry + "/"):
            return True
    return False


def check(root):
    failures = []
    for top in sorted(ALLOWED):
        if "/" in top:
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if d not in ("build", "CMakeFiles")]
            for name in sorted(filenames):
                if not name.endswith((".h", ".hpp", ".c", ".cc", ".cpp", ".in")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                rule = rule_for(rel)
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if target.split("/")[0] not in PROJECT_TOPS:
                            continue  # the standard library, the platform, stb
                        bad = None if allowed(rule, target) else rule
                        for folder, banned in FORBIDDEN.items():
                            if rel.startswith(folder + "/") and target.split("/")[0] in banned:
                                bad = folder
                        if bad:
                            failures.append(f"{rel}:{number}: includes {target}, which {bad}/ may not use")
    return failures


def under(rel, prefix):
    return rel == prefix or rel.startswith(prefix + "/")


def check_paths(root):
    """The sub-folder arrows, the Win32 window's users and the platform-free folders."""
    failures = []
    for top in sorted(PROJECT_TOPS):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if d not in ("build", "CMakeFiles")]
            for name in sorted(filenames):
                if not name.endswith((".h", ".hpp", ".c", ".cc", ".cpp", ".in")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        where = f"{rel}:{number}: includes {target}"
                        for folder, banned in FORBIDDEN_PATHS.items():
                            if under(rel, folder) and any(under(target, b) for b in banned):
                                failures.append(f"{where}, which {folder}/ may not use")
                        if under(target, WIN32_WINDOW) and not any(
                                under(rel, u) for u in WIN32_WINDOW_USERS):
                            failures.append(f"{where}: only the window factory and the Windows "
                                            "build include the Win32 window")
                        if any(under(rel, p) for p in PLATFORM_FREE) and PLATFORM_HEADER.match(
                                target):
                            failures.append(f"{where}: a platform header")
    return failures


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    failures = check(os.path.abspath(root)) + check_paths(os.path.abspath(root))
    for failure in failures:
        print(failure)
    print(f"include arrows: {len(failures)} forbidden includes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
