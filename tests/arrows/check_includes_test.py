#!/usr/bin/env python3
"""The include-arrow check itself, on a scratch tree: each case is one file with one include, and
whether the check lets it through."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

CASES = [
    # file, include line, allowed
    ("ui/graph/graph.cpp", "#include <windows.h>", False),
    ("ui/panel/band_panel.cpp", "#include <shellapi.h>", False),
    ("ui/text/text_drawing.cpp", "#include <X11/Xlib.h>", False),
    ("ui/graph/graph.cpp", '#include "framework/window/win32_window.h"', False),
    ("ui/text/text_drawing.cpp", '#include "ui/graph/graph.h"', False),
    ("ui/analyzer/analyzer.cpp", '#include "ui/panel/band_panel.h"', False),
    ("ui/analyzer/analyzer.cpp", '#include "ui/graph/frequency_axis.h"', True),
    ("ui/analyzer/analyzer.cpp", '#include "ui/graph/graph.h"', False),
    ("ui/panel/band_panel.cpp", '#include "ui/editor_layout.h"', True),
    ("ui/panel/band_panel.cpp", '#include "ui/editor_build.h"', False),
    ("ui/panel/band_panel.cpp", '#include "clap/kestin_clap.h"', False),
    ("ui/graph/graph.cpp", "#include <cmath>", True),
    ("ui/editor_build.cpp", '#include "ui/panel/band_panel.h"', True),
    ("plugin/params/param_ids.h", '#include "framework/editor/control.h"', False),
    ("plugin/params/param_ids.h", '#include "plugin/presets/preset_slots.h"', False),
    ("plugin/params/param_ids.h", "#include <windows.h>", False),
    ("plugin/presets/preset_folder.cpp", "#include <windows.h>", True),
    ("plugin/kestin_eq.cpp", '#include "ui/editor_build.h"', False),
    ("plugin/kestin_eq.cpp", '#include "framework/window/editor_window.h"', False),
    ("plugin/vst3/module.cpp", '#include "ui/kestin_view.h"', False),
    ("plugin/vst3/module.cpp", '#include "sdk/clap/entry.h"', False),
    ("dsp/design/fit.cpp", '#include "dsp/params.h"', True),
    ("dsp/design/fit.cpp", '#include "dsp/engine.h"', False),
    ("dsp/engine.cpp", '#include "dsp/design/response.h"', True),
    ("dsp/engine.cpp", '#include "framework/core/plugin_base.h"', False),
    ("framework/graphics/canvas.cpp", '#include "framework/editor/control.h"', False),
    ("framework/editor/control.cpp", '#include "framework/window/editor_window.h"', False),
    ("framework/editor/control.cpp", '#include "framework/graphics/graphics.h"', True),
    ("framework/core/plugin_base.cpp", '#include "sdk/vst3/base.h"', False),
    ("framework/vst3/vst3_view.cpp", '#include "sdk/clap/entry.h"', False),
    ("framework/vst3/vst3_view.cpp", '#include "framework/window/editor_window.h"', True),
    ("framework/window/win32_window.cpp", "#include <windows.h>", True),
    ("clap/kestin_clap.cpp", '#include "ui/editor_build.h"', True),
    ("clap/kestin_clap.cpp", '#include "tools/hosting/hosted_plugin.h"', False),
]


def main():
    wrong = 0
    for rel, line, allowed in CASES:
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path))
            with open(path, "w", encoding="utf-8") as f:
                f.write("// scratch\n" + line + "\n")
            failures = check_includes.check(root)
        if (not failures) != allowed:
            wrong += 1
            print(f"{rel}: {line}: expected {'allowed' if allowed else 'refused'}, got {failures}")
    print(f"include arrow cases: {len(CASES) - wrong} of {len(CASES)} as expected")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
