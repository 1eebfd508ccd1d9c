#!/usr/bin/env python3
"""Every #include "X" of every library's files points down the layer order.

The configure step writes build/qv-layers.json (the layers of
cmake/QVLayers.cmake, the allowed upward pairs and each library's files);
compile_commands.json gives each library's include path. An include is
resolved as the compiler does (the including file's folder first, then the
library's include path in order) to the file it means, and the library
that holds that file must stand on a lower layer. This catches what the
link check cannot: an include that compiles only because a higher
library's folder reached the path through some other link.

Usage: check-layers.py BUILD_DIR     (exit 1 and one line per offending pair)
"""
import json
import os
import re
import shlex
import sys

INCLUDE_RE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.MULTILINE)


def read_include_path(command):
    """The -I / -iquote folders of one compile command, in order."""
    args = shlex.split(command)
    dirs = []
    i = 0
    while i < len(args):
        a = args[i]
        for flag in ("-I", "-iquote", "-isystem"):
            if a == flag and i + 1 < len(args):
                dirs.append(args[i + 1])
                i += 1
                break
            if a.startswith(flag) and len(a) > len(flag):
                dirs.append(a[len(flag):])
                break
        i += 1
    return dirs


def include_paths(targets, compile_commands):
    """Each library's include path, from the compile command of any of its
    .cpp files (they share one per library)."""
    by_file = {}
    for entry in compile_commands:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        command = entry.get("command") or " ".join(shlex.quote(a) for a in entry["arguments"])
        by_file[path] = [os.path.normpath(os.path.join(entry["directory"], d)) for d in read_include_path(command)]
    paths = {}
    for target, files in targets.items():
        for f in files:
            if f in by_file:
                paths[target] = by_file[f]
                break
        else:
            paths[target] = []
    return paths


def resolve(name, including_file, include_path, exists=os.path.isfile):
    for d in [os.path.dirname(including_file)] + include_path:
        candidate = os.path.normpath(os.path.join(d, name))
        if exists(candidate):
            return candidate
    return None


def check(layers, allow, targets, paths, read=None, exists=os.path.isfile):
    """The upward includes: one (from, to, example) a library pair, sorted.

    layers: list of lists of library names, lowest first; allow: set of
    (from, to); targets: library -> its files (absolute); paths: library ->
    its include path; read(path) -> the file's text."""
    if read is None:
        def read(p):
            with open(p, encoding="utf-8", errors="replace") as fh:
                return fh.read()
    rank = {name: i for i, line in enumerate(layers) for name in line}
    # A file two libraries build (the two test mains) belongs to both.
    owners = {}
    for target, files in targets.items():
        for f in files:
            owners.setdefault(f, set()).add(target)
    found = {}
    for target, files in sorted(targets.items()):
        if target not in rank:
            continue
        for f in files:
            if not f.endswith((".h", ".hpp", ".cpp", ".cc")):
                continue
            text = read(f)
            for m in INCLUDE_RE.finditer(text):
                hit = resolve(m.group(1), f, paths.get(target, []), exists)
                held = {t for t in owners.get(hit, ()) if t in rank}
                if not held or target in held:
                    continue
                to = min(held, key=lambda t: (rank[t], t))
                if rank[to] < rank[target] or (target, to) in allow:
                    continue
                line = text.count("\n", 0, m.start()) + 1
                found.setdefault((target, to), "%s:%d includes %s" % (f, line, hit))
    return sorted((a, b, ex) for (a, b), ex in found.items())


def describe(layers, problems):
    rank = {name: i for i, line in enumerate(layers) for name in line}
    out = []
    for a, b, ex in problems:
        how = "a peer on the same layer" if rank[a] == rank[b] else "a higher layer"
        out.append("%s (layer %d) includes from %s (layer %d), %s: %s" % (a, rank[a], b, rank[b], how, ex))
    return out


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build = argv[1]
    with open(os.path.join(build, "qv-layers.json"), encoding="utf-8") as fh:
        data = json.load(fh)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as fh:
        commands = json.load(fh)
    targets = data["targets"]
    allow = {tuple(p) for p in data["allow"]}
    problems = check(data["layers"], allow, targets, include_paths(targets, commands))
    for line in describe(data["layers"], problems):
        print(line)
    used = {(a, b) for a, b, _ in check(data["layers"], set(), targets, include_paths(targets, commands))}
    for a, b in sorted(allow - used):
        print("note: %s %s is allowed upward but no include uses it any more" % (a, b))
    if problems:
        print("%d library pair(s) include upward; see cmake/QVLayers.cmake" % len(problems))
        return 1
    print("Every include of %d libraries points down the layers." % len(targets))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
