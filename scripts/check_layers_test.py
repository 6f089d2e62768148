#!/usr/bin/env python3
"""The layer check on small trees: a tree that only looks down passes, and
each kind of upward reach fails, named by file, line and both layers."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

CLEAN = {
    "code/common/vexo_types.h": "#include <cstdint>\n",
    "code/host/linux/sdl_backend.cpp": '#include "host/host.h"\n#include "common/vexo_types.h"\n#include <SDL2/SDL.h>\n',
    "code/host/host.h": "",
    "code/host/CMakeLists.txt": "vexo_add_library(vexo_host SOURCES host.cpp DEPS ${CMAKE_DL_LIBS})\n",
    "code/graphics/image.h": '#include "platform/input.h"\n// #include "wm/focus.h"\n/* #include "wm/focus.h"\n'
                             '   #include "dialogs/table.h" */\n',
    "code/graphics/CMakeLists.txt": "# DEPS vexo_wm in a comment\nvexo_add_library(vexo_graphics\n  SOURCES image.cpp\n"
                                    "  DEPS vexo_platform PNG::PNG)\n",
    "code/platform/input.h": '#include "beside.h"\n',
    "code/platform/beside.h": "",
    "code/dialogs/table.h": '#include "controls/grid.h"\n#include "wm/focus.h"\n',
    "installer/engine/database.h": '#include "page_tool/app_info.h"\n',
    "installer/wizard/CMakeLists.txt": "vexo_add_library(vexo_wizard SOURCES w.cpp DEPS vexo_engine vexo_dialogs)\n",
    "installer/main.cpp": '#include "wizard/installer_window.h"\n',
    "installer/tools/append_package.cpp": '#include "engine/database.h"\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stderr.splitlines()


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_looks_down_passes(self):
        code, errors = run(CLEAN)
        self.assertEqual((code, errors), (0, []))

    def test_each_upward_reach_is_named(self):
        cases = [
            ("code/platform/input.h", '#include <cstdio>\n#include "graphics/image.h"\n',
             'code/platform/input.h:2: platform includes graphics ("graphics/image.h"), a higher layer'),
            ("code/host/linux/sdl_backend.cpp", '#include "foundation/folder.h"\n',
             'code/host/linux/sdl_backend.cpp:1: host includes foundation ("foundation/folder.h"), a higher layer'),
            ("code/graphics/image.h", '\n#include "../dialogs/table.h"\n',
             'code/graphics/image.h:2: graphics includes dialogs ("../dialogs/table.h"), a higher layer'),
            ("installer/engine/database.h", '#  include <wizard/page.h>\n',
             'installer/engine/database.h:1: engine includes wizard ("wizard/page.h"), a higher layer'),
            ("code/graphics/CMakeLists.txt", "vexo_add_library(vexo_graphics SOURCES a.cpp\n  DEPS vexo_platform\n"
             "    vexo_window)\n",
             "code/graphics/CMakeLists.txt:3: graphics links window (vexo_window), not a lower layer"),
            ("code/graphics/CMakeLists.txt", "vexo_add_library(vexo_graphics SOURCES a.cpp DEPS vexo_graphics)\n",
             "code/graphics/CMakeLists.txt:1: graphics links graphics (vexo_graphics), not a lower layer"),
            ("code/graphics/CMakeLists.txt", "vexo_add_library(vexo_window SOURCES w.cpp DEPS vexo_graphics)\n",
             "code/graphics/CMakeLists.txt:1: library vexo_window of layer window is declared in the folder of "
             "layer graphics"),
            ("code/gadgets/gadget.h", "",
             "code/gadgets/gadget.h:1: folder code/gadgets is not in the layer order"),
        ]
        for name, text, expected in cases:
            with self.subTest(name=name, expected=expected):
                code, errors = run({**CLEAN, name: text})
                self.assertEqual(code, 1)
                self.assertEqual(errors[:-1], [expected])
                self.assertIn("upward reach", errors[-1])


if __name__ == "__main__":
    unittest.main()
