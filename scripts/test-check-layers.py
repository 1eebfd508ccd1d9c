#!/usr/bin/env python3
"""The include check on small trees of its own: it must find an upward or
peer include, resolve as the compiler does, and honour the allowed pairs."""
import importlib.util
import io
import json
import os
import contextlib
import tempfile
import unittest

_spec = importlib.util.spec_from_file_location(
    "check_layers", os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-layers.py"))
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)

LAYERS = [["low"], ["mid_a", "mid_b"], ["high"]]

# One small tree: library -> {file name: text}. Every library has every
# other library's folder on its include path, as a long chain of PUBLIC
# links gives it; only the layers may decide.
TREE = {
    "low": {
        "low.h": "#pragma once\n",
        "low.cpp": '#include "low.h"\n// #include "high.h"\n#include "ui_form.h"\n#include <high.h>\n',
        "up.cpp": '#include "low.h"\n\n  #  include "high.h"\n',
    },
    "mid_a": {
        "a.h": '#pragma once\n#include "low.h"\n',
        "a.cpp": '#include "a.h"\n#include "b.h"\n',
    },
    "mid_b": {
        "b.h": "#pragma once\n",
        # Its own Services.h comes first, though high's folder holds one too.
        "Services.h": "#pragma once\n",
        "b.cpp": '#include "Services.h"\n#include "low.h"\n',
        "allowed.cpp": '#include "h.h"\n',
    },
    "high": {
        "h.h": '#pragma once\n#include "a.h"\n#include "b.h"\n',
        "high.h": "#pragma once\n",
        "Services.h": "#pragma once\n",
        "h.cpp": '#include "h.h"\n#include "Services.h"\n',
    },
}


def fake_tree(root, order=("high", "mid_b", "mid_a", "low")):
    files = {}
    targets = {}
    for lib, content in TREE.items():
        targets[lib] = []
        for name, text in content.items():
            path = os.path.join(root, lib, name)
            files[path] = text
            targets[lib].append(path)
    paths = {lib: [os.path.join(root, d) for d in order] for lib in TREE}
    return files, targets, paths


class IncludeCheck(unittest.TestCase):
    def run_check(self, allow):
        files, targets, paths = fake_tree("/t")
        return check_layers.check(LAYERS, allow, targets, paths, read=files.__getitem__,
                                  exists=files.__contains__)

    def test_finds_upward_and_peer_includes_only(self):
        found = self.run_check({("mid_b", "high")})
        self.assertEqual([(a, b) for a, b, _ in found], [("low", "high"), ("mid_a", "mid_b")])
        # The example names the file, its line and the file the include means.
        self.assertEqual(found[0][2], "/t/low/up.cpp:3 includes /t/high/high.h")

    def test_allowed_pair_is_reported_once_no_longer_allowed(self):
        found = self.run_check(set())
        self.assertIn(("mid_b", "high"), [(a, b) for a, b, _ in found])

    def test_a_file_two_libraries_build_is_their_own(self):
        files = {"/t/shared/s.h": "#pragma once\n", "/t/shared/s.cpp": '#include "s.h"\n'}
        targets = {"mid_a": list(files), "mid_b": list(files)}
        found = check_layers.check(LAYERS, set(), targets, {}, read=files.__getitem__, exists=files.__contains__)
        self.assertEqual(found, [])

    def test_resolves_in_the_including_folder_before_the_include_path(self):
        files, _, paths = fake_tree("/t")
        self.assertEqual(check_layers.resolve("Services.h", "/t/mid_b/b.cpp", paths["mid_b"], files.__contains__),
                         "/t/mid_b/Services.h")
        self.assertEqual(check_layers.resolve("Services.h", "/t/low/low.cpp", paths["low"], files.__contains__),
                         "/t/high/Services.h")
        self.assertIsNone(check_layers.resolve("ui_form.h", "/t/low/low.cpp", paths["low"], files.__contains__))

    def test_reads_the_include_path_of_a_compile_command(self):
        cmd = "/usr/bin/c++ -DX -I/a -I /b -iquote /c -isystem /usr/include/qt6 -o x.o -c x.cpp"
        self.assertEqual(check_layers.read_include_path(cmd), ["/a", "/b", "/c", "/usr/include/qt6"])


class WholeRun(unittest.TestCase):
    """main() on a build folder of its own: exit status and report."""

    def write_build(self, root, allow):
        layers_json = {"layers": LAYERS, "allow": [list(p) for p in allow], "targets": {}}
        commands = []
        order = ("high", "mid_b", "mid_a", "low")
        for lib, content in TREE.items():
            os.makedirs(os.path.join(root, lib), exist_ok=True)
            layers_json["targets"][lib] = []
            for name, text in content.items():
                path = os.path.join(root, lib, name)
                with open(path, "w", encoding="utf-8") as fh:
                    fh.write(text)
                layers_json["targets"][lib].append(path)
                if name.endswith(".cpp"):
                    flags = " ".join("-I" + os.path.join(root, d) for d in order)
                    commands.append({"directory": root, "file": path, "command": "c++ %s -c %s" % (flags, path)})
        with open(os.path.join(root, "qv-layers.json"), "w", encoding="utf-8") as fh:
            json.dump(layers_json, fh)
        with open(os.path.join(root, "compile_commands.json"), "w", encoding="utf-8") as fh:
            json.dump(commands, fh)

    def run_main(self, root):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            rc = check_layers.main(["check-layers.py", root])
        return rc, out.getvalue()

    def test_fails_on_an_upward_include_and_passes_once_it_is_gone(self):
        with tempfile.TemporaryDirectory() as root:
            self.write_build(root, [("mid_b", "high")])
            rc, out = self.run_main(root)
            self.assertEqual(rc, 1)
            self.assertIn("low (layer 0) includes from high (layer 2), a higher layer", out)
            self.assertIn("mid_a (layer 1) includes from mid_b (layer 1), a peer", out)
            for bad in ("low/up.cpp", "mid_a/a.cpp", "mid_b/allowed.cpp"):
                with open(os.path.join(root, bad), "w", encoding="utf-8") as fh:
                    fh.write("\n")
            rc, out = self.run_main(root)
            self.assertEqual(rc, 0, out)
            # The allowed pair no include needs any more is named for removal.
            self.assertIn("note: mid_b high is allowed upward but no include uses it any more", out)


if __name__ == "__main__":
    unittest.main()
