#!/usr/bin/env python3
"""Checks that the links of the README and the guides resolve.

Every relative link of README.md, docs/*.md, docs/folders/*.md and
bench/README.md must name a file of the tree, and a link with "#anchor" a
heading of that file (as the usual Markdown hosts turn headings into
anchors). Code spans and indented code are skipped. Prints each broken
link with its file and line; exit code 1 when there is one.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def anchor(heading):
    text = re.sub(r"`", "", heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path):
    found = set()
    in_fence = False
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            in_fence = not in_fence
        if not in_fence and re.match(r"#{1,6} ", line):
            base = anchor(line.lstrip("#"))
            name, n = base, 1
            while name in found:
                name = f"{base}-{n}"
                n += 1
            found.add(name)
    return found


def links(path):
    in_fence = False
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("```"):
            in_fence = not in_fence
        if in_fence or line.startswith("    "):
            continue
        for match in LINK.finditer(re.sub(r"`[^`]*`", "", line)):
            yield number, match.group(1)


def check(files):
    broken = []
    for path in files:
        for number, target in links(path):
            if re.match(r"[a-z]+:", target):
                continue  # an outside address is not checked
            file_part, _, fragment = target.partition("#")
            dest = (path.parent / file_part).resolve() if file_part else path
            if not dest.exists():
                broken.append(f"{path.relative_to(ROOT)}:{number}: {target}: no such file")
            elif fragment and dest.suffix == ".md" and fragment not in anchors(dest):
                broken.append(f"{path.relative_to(ROOT)}:{number}: {target}: no such heading")
    return broken


def main(argv):
    files = [pathlib.Path(a).resolve() for a in argv] or (
        [ROOT / "README.md", ROOT / "bench" / "README.md"] + sorted((ROOT / "docs").glob("*.md"))
        + sorted((ROOT / "docs" / "folders").glob("*.md")))
    broken = check(files)
    for line in broken:
        print(line)
    print(f"{len(files)} files, {len(broken)} broken links")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
