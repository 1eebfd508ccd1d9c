#!/usr/bin/env python3
"""Runs a small ctest project through a pass and a rerun as scripts/test.sh
does and checks what scripts/test-summary.py makes of it: a test ctest did
not run is a failure, a test that skipped itself is skipped, one that
passed only when run again is named and counted as retried."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SUMMARY = os.path.join(HERE, "test-summary.py")

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(summarydemo NONE)
enable_testing()
add_test(NAME Demo.Passes COMMAND true)
add_test(NAME Demo.Fails COMMAND false)
# Fails while the marker file is missing and makes it: passes when run again.
add_test(NAME Demo.FailsOnce COMMAND sh -c "test -f marker || {{ touch marker; exit 1; }}")
add_test(NAME Demo.SkipsByCode COMMAND sh -c "exit 77")
set_tests_properties(Demo.SkipsByCode PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME Demo.SkipsByText COMMAND sh -c "echo '[  SKIPPED ] no display'")
set_tests_properties(Demo.SkipsByText PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED")
add_test(NAME Demo.SwitchedOff COMMAND true)
set_tests_properties(Demo.SwitchedOff PROPERTIES DISABLED TRUE)
add_test(NAME Demo.ProgramMissing COMMAND {missing})
add_test(NAME Demo.FileMissing COMMAND true)
set_tests_properties(Demo.FileMissing PROPERTIES REQUIRED_FILES {missing})
"""


def run(args, cwd):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True)


def main():
    failures = []

    def expect(what, condition):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        src, build = os.path.join(tmp, "src"), os.path.join(tmp, "build")
        os.makedirs(src)
        with open(os.path.join(src, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT.format(missing=os.path.join(tmp, "no-such-program")))
        r = run(["cmake", "-S", src, "-B", build], tmp)
        if r.returncode != 0:
            print(r.stdout + r.stderr)
            return 1
        first, again = os.path.join(tmp, "first.xml"), os.path.join(tmp, "again.xml")
        r = run(["ctest", "--output-junit", first], build)
        expect("ctest fails on the first pass", r.returncode != 0)
        run(["ctest", "--output-junit", again, "--rerun-failed"], build)

        r = run([sys.executable, SUMMARY, f"{first}:{again}"], tmp)
        out = r.stdout
        lines = out.splitlines()
        # Passes, FailsOnce; Fails, ProgramMissing, FileMissing; the three skips.
        expect("the closing line counts a not-run test as failed", "Tests: 2 passed, 3 failed, 3 skipped" in lines)
        expect("every test that failed first was run again", "Retried: 4" in lines)
        expect("the exit code says a test failed", r.returncode == 1)
        for name in ("Demo.Fails", "Demo.ProgramMissing (not run)", "Demo.FileMissing (not run)"):
            expect(f"{name} is named as failed", f"    {name}" in lines)
        passed_again = out.partition("Passed only when run again")[2].partition("Failed")[0]
        expect("the test that passed only when run again is named", "Demo.FailsOnce" in passed_again)

        # A clean pass, with no rerun.
        clean = os.path.join(tmp, "clean.xml")
        run(["ctest", "--output-junit", clean, "-R", "Passes|Skips"], build)
        r = run([sys.executable, SUMMARY, clean], tmp)
        expect("a clean pass ends with 0", r.returncode == 0)
        expect("a clean pass counts its tests",
               "Tests: 1 passed, 0 failed, 2 skipped" in r.stdout.splitlines() and "Retried: 0" in r.stdout)

        # Results that cannot be read never read as a clean run.
        r = run([sys.executable, SUMMARY, os.path.join(tmp, "none.xml")], tmp)
        expect("missing results count as a failure",
               r.returncode == 1 and "Tests: 0 passed, 1 failed, 0 skipped" in r.stdout.splitlines())

    for f in failures:
        print(f"FAILED: {f}")
    if failures:
        print(out)
        return 1
    print("test-summary: every case as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
