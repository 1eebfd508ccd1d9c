#!/usr/bin/env python3
"""Draws who uses whom: the libraries and the include edges between them.

Reads what the include check reads (BUILD_DIR/qv-layers.json from the
configure step, BUILD_DIR/compile_commands.json) and resolves every
#include "X" of every library the same way, so an edge here is an include
the compiler follows. Writes two files:

  docs/include-graph.txt  every library, its layer, and every library it
                          includes from directly (the whole graph, as text);
  docs/include-graph.svg  the same libraries drawn layer by layer, the
                          programs at the top, each arrow pointing from a
                          library to one it uses, with the edges a reader needs: an edge
                          that another path already implies (a uses b, b
                          uses c, so a -> c adds nothing to the picture) is
                          left out; the text keeps it.

The test-support libraries stand above everything and include from nearly
everything, so they are left out of both.

Usage: include-graph.py BUILD_DIR [--check]
  --check  write nothing; exit 1 when docs/include-graph.txt differs from
           what the tree gives now.
The picture needs Graphviz's dot (scripts/install-deps.sh installs it).
"""
import importlib.util
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
_spec = importlib.util.spec_from_file_location("check_layers", os.path.join(HERE, "check-layers.py"))
check_layers = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layers)


def is_test_support(name):
    return name.startswith("qv_test")


def edges(layers, targets, paths, read=None):
    """(from, to) for every library pair with an include from the one into
    the other, test support left out."""
    # check() with every pair treated as upward reports each pair that has an
    # include at all: a layer order with all libraries on one line.
    flat = [[name for line in layers for name in line]]
    found = check_layers.check(flat, set(), targets, paths, read=read)
    return sorted({(a, b) for a, b, _ in found if not is_test_support(a) and not is_test_support(b)})


def reduce(nodes, pairs):
    """The pairs no longer path implies (the graph's transitive reduction; the
    layer order keeps it free of cycles)."""
    out = {n: set() for n in nodes}
    for a, b in pairs:
        out[a].add(b)

    def reach(start, skip):
        seen, stack = set(), [n for n in out[start] if n != skip]
        while stack:
            n = stack.pop()
            if n not in seen:
                seen.add(n)
                stack.extend(out[n])
        return seen

    return sorted((a, b) for a, b in pairs if b not in reach(a, b))


def text_form(layers, pairs):
    uses = {}
    for a, b in pairs:
        uses.setdefault(a, []).append(b)
    lines = ["# Who uses whom: each library (its layer, 0 lowest) and the libraries",
             "# its files include from directly. Written by scripts/include-graph.py.", ""]
    for i, line in enumerate(layers):
        for name in line:
            if is_test_support(name):
                continue
            lines.append("%s (layer %d): %s" % (name, i, " ".join(sorted(uses.get(name, []))) or "-"))
    return "\n".join(lines) + "\n"


def dot_form(layers, pairs):
    names = [n for line in layers for n in line if not is_test_support(n)]
    out = ["digraph includes {", "  rankdir=TB; newrank=true; nodesep=0.25; ranksep=0.45;",
           '  node [shape=box, style="rounded,filled", fillcolor="#eef3fb", fontname="DejaVu Sans", fontsize=10];',
           '  edge [color="#5a6b85", arrowsize=0.6];']
    for i, line in enumerate(layers):
        members = [n for n in line if not is_test_support(n)]
        if members:
            out.append("  { rank=same; %s }" % " ".join('"%s";' % n for n in members))
    # Invisible edges between consecutive layers keep the rows in the layer order.
    rows = [[n for n in line if not is_test_support(n)] for line in layers]
    rows = [r for r in rows if r]
    for low, high in zip(rows, rows[1:]):
        out.append('  "%s" -> "%s" [style=invis];' % (high[0], low[0]))
    for a, b in reduce(names, pairs):
        out.append('  "%s" -> "%s";' % (a, b))
    out.append("}")
    return "\n".join(out) + "\n"


def main(argv):
    args = [a for a in argv[1:] if a != "--check"]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[-4], file=sys.stderr)
        return 2
    data, commands = None, None
    import json
    with open(os.path.join(args[0], "qv-layers.json"), encoding="utf-8") as fh:
        data = json.load(fh)
    with open(os.path.join(args[0], "compile_commands.json"), encoding="utf-8") as fh:
        commands = json.load(fh)
    targets = data["targets"]
    pairs = edges(data["layers"], targets, check_layers.include_paths(targets, commands))
    text = text_form(data["layers"], pairs)
    txt_path = os.path.join(ROOT, "docs", "include-graph.txt")
    if "--check" in argv:
        try:
            with open(txt_path, encoding="utf-8") as fh:
                old = fh.read()
        except FileNotFoundError:
            old = ""
        if old != text:
            print("docs/include-graph.txt is out of date; run scripts/include-graph.py %s" % args[0])
            return 1
        print("docs/include-graph.txt matches the tree.")
        return 0
    with open(txt_path, "w", encoding="utf-8") as fh:
        fh.write(text)
    svg = subprocess.run(["dot", "-Tsvg"], input=dot_form(data["layers"], pairs), capture_output=True,
                         text=True, check=True).stdout
    with open(os.path.join(ROOT, "docs", "include-graph.svg"), "w", encoding="utf-8") as fh:
        fh.write(svg)
    print("%d libraries, %d include edges (%d drawn)" % (
        len(text.splitlines()) - 3, len(pairs),
        len(reduce([n for line in data["layers"] for n in line if not is_test_support(n)], pairs))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
