#!/usr/bin/env python3
"""Checks that what the guides quote of the programs is in the programs.

Every text a guide puts in double quotes (a window's caption, a menu item,
a button, a message, a setting's name) must stand in the sources: in a
string literal (adjacent literals joined, "&" mnemonics dropped) or a file
the programs ship. A guide that names a window or menu item no program has
fails here, with the guide, its line and the text.

Placeholders in a quote stand for any text: "<name>", "...", "…" and a
lone N ("stopped after row N."), as the sources hold "%1" there. Quotes of
the guides' own headings (cross references) and the examples listed in
EXAMPLES (what a user types, sample names) are not looked for.

Usage: check-guide-names.py [guide.md ...]  (default: the README and docs/*-guide.md)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Texts a guide quotes that are no program's: what the user types or gets
# as an example, and names of other programs' things.
EXAMPLES = {
    "Ben Cole",
    "Sales Team",
    "QVCopy1",
    "QVCopy2",
    "Provider=PostgreSQL;Server=dbhost:5432;Database=qvpost;User ID=qvpost",
    "Bob Example: Accepted; Carol Example: Declined",
    "Quorvane Demo Database 2002-08-01 06:01:00 PM",
    "no such collation sequence: QV_NAMES",  # the engine's own message
    "<copy>.sqlite.unfinished",  # a file name the program composes
}

SOURCE_SUFFIXES = (".cpp", ".h", ".sql", ".json", ".ini", ".html", ".js", ".xml", ".py", ".cmake", ".txt")
# Test data sets and generated tables hold no captions and slow the search.
LARGEST_SOURCE = 1 << 20
SKIP_DIRS = {".git", "build", "docs"}


def sources_text():
    parts = []
    for folder, dirs, files in os.walk(ROOT):
        rel = os.path.relpath(folder, ROOT)
        dirs[:] = [d for d in dirs if not (rel == "." and (d in SKIP_DIRS or d.startswith("build")))]
        for name in files:
            path = os.path.join(folder, name)
            if (name.endswith(SOURCE_SUFFIXES) and name not in ("check-guide-names.py", "test-check-guide-names.py")
                    and os.path.getsize(path) <= LARGEST_SOURCE):
                with open(path, encoding="utf-8", errors="replace") as f:
                    parts.append(f.read())
    text = "\n".join(parts)
    text = re.sub(r'"\s*\n\s*(?:QStringLiteral\(|QLatin1String\(|tr\()?\s*"', "", text)  # "a" "b" -> "ab"
    text = re.sub(r'"\s*"', "", text)
    text = re.sub(r"\\u([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)
    text = text.replace('\\"', '"').replace("\\n", " ")
    text = text.replace("&&", "\0").replace("&", "").replace("\0", "&&")
    return re.sub(r"\s+", " ", text)


def headings(paths):
    found = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = re.match(r"#+\s+(.*\S)", line)
                if m:
                    found.add(re.sub(r"`", "", m.group(1)))
    return found


def quotes(path):
    """(line, text) of every double-quoted text outside code."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    # Whole paragraphs, so that a quote broken over two lines is one text.
    out, paragraph, start, fenced = [], [], 0, False
    for number, line in enumerate(lines + [""], 1):
        if line.startswith("```"):
            fenced = not fenced
            continue
        if fenced or line.startswith("    "):
            continue
        if line.strip() and not line.lstrip().startswith(("|", "#")):
            if not paragraph:
                start = number
            paragraph.append(line)
            continue
        if line.lstrip().startswith("|"):
            out += [(number, q) for q in re.findall(r'"([^"]+)"', re.sub(r"`[^`]*`", "", line))]
        if paragraph:
            text = re.sub(r"`[^`]*`", "", " ".join(paragraph))
            out += [(start, q) for q in re.findall(r'"([^"]+)"', text)]
            paragraph = []
    return out


def pattern(text):
    """The quote as a search: placeholders match any short text."""
    text = re.sub(r"\s+", " ", text.replace("&", "")).strip()
    pieces = re.split(r"(<[^>]+>|\.\.\.|…|\bN\b)", text)
    if len(pieces) == 1:
        return text, None
    regex = "".join(".{0,120}?" if i % 2 else re.escape(p) for i, p in enumerate(pieces))
    return text, re.compile(regex)


def search(regex, text, corpus):
    """The pattern near each place its longest fixed piece stands."""
    piece = max(re.split(r"<[^>]+>|\.\.\.|…|\bN\b", text), key=len)
    at = corpus.find(piece)
    while at >= 0:
        if regex.search(corpus, max(0, at - 400), at + len(text) + 400):
            return True
        at = corpus.find(piece, at + 1)
    return False


def main(guides):
    guides = guides or [os.path.join(ROOT, "README.md")] + sorted(
        os.path.join(ROOT, "docs", n) for n in os.listdir(os.path.join(ROOT, "docs")) if n.endswith("-guide.md"))
    corpus = sources_text()
    docs = [os.path.join(ROOT, "docs", n) for n in os.listdir(os.path.join(ROOT, "docs")) if n.endswith(".md")]
    titles = headings(guides + docs)
    skip = titles | EXAMPLES
    missing = []
    checked = 0
    for guide in guides:
        for line, quoted in quotes(guide):
            text, regex = pattern(quoted)
            if len(text) < 3 or text in skip or re.fullmatch(r"[\W\d_]*", text):
                continue
            # A cross reference whose heading holds code ("Other programs
            # driving `qv`") is quoted without the code.
            if any(t.startswith(text.strip()) for t in titles):
                continue
            # Only what a program could show: a text with a letter that is
            # not a placeholder alone.
            if regex is not None and not re.sub(r"<[^>]+>|\.\.\.|…|\bN\b", "", text).strip(" .:;,"):
                continue
            checked += 1
            found = text in corpus if regex is None else search(regex, text, corpus)
            if not found:
                missing.append(f"{os.path.relpath(guide, ROOT)}:{line}: \"{quoted}\"")
    for m in missing:
        print(f"not in any program: {m}")
    print(f"{checked} quoted texts of the guides checked, {len(missing)} not found in the sources")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
