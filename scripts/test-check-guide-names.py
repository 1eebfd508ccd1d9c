#!/usr/bin/env python3
"""Shows that check-guide-names.py fails on a guide naming what no program
has, and passes the same guide's real names, placeholders included."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-guide-names.py")

CASES = [
    # (guide text, whether the check passes)
    ('Open the mailbox; "Add selected E-Mail to Quorvane" files the mail.', True),
    # A quote broken over two lines, and a mnemonic's "&".
    ('Press "Add selected E-Mail\nto Quorvane" or "&Refresh".', True),
    # A placeholder where the program writes its "%1".
    ('The title reads "Mailbox of <name>".', True),
    ('The menu "Frobnicate All Contacts" does it.', False),
    ('The window "Mailbox of <name> and more" opens.', False),
    # Code is no quote of the program's.
    ('Run `echo "Frobnicate All Contacts"` to see.', True),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for text, passes in CASES:
            guide = os.path.join(tmp, "guide.md")
            with open(guide, "w", encoding="utf-8") as f:
                f.write("# A guide\n\n" + text + "\n")
            r = subprocess.run([sys.executable, CHECK, guide], capture_output=True, text=True)
            if (r.returncode == 0) != passes:
                failures.append(f"{text!r}: exit {r.returncode}, expected {'0' if passes else '1'}\n{r.stdout}")
            elif not passes and "not in any program: " not in r.stdout:
                failures.append(f"{text!r}: the missing text is not named\n{r.stdout}")
    for f in failures:
        print(f"FAILED: {f}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
