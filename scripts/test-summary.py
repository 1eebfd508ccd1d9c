#!/usr/bin/env python3
"""Sums up the test runs of scripts/test.sh from ctest's JUnit files.

Each argument is a pass: the first run of a set of tests, then (after a
colon) the run again of the ones that failed, e.g.
    test-summary.py first.xml:again.xml [first2.xml[:again2.xml] ...]
A test that failed and then passed counts as passed and is named on a line
of its own, so a race that a second run hides is never silent. The closing
line is "Tests: N passed, N failed, N skipped" (a results file that cannot be
read counts as one failed); the exit code is 1 when any test failed, 0
otherwise.
"""
import sys
import xml.etree.ElementTree as ET


def outcomes(path):
    """Test name -> 'passed', 'failed' or 'skipped'."""
    result = {}
    for case in ET.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        if case.find("failure") is not None or case.find("error") is not None or case.get("status") == "fail":
            result[name] = "failed"
        elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            result[name] = "skipped"
        else:
            result[name] = "passed"
    return result


def main(passes):
    passed = skipped = 0
    failed, retried = [], []
    for run in passes:
        first_path, _, again_path = run.partition(":")
        try:
            first = outcomes(first_path)
            again = outcomes(again_path) if again_path else {}
        except (OSError, ET.ParseError) as e:
            # Counted as a failure, so that the closing line never reads as
            # a clean run when a pass left no results.
            print(f"The test results could not be read: {e}")
            failed.append(f"(the results in {first_path})")
            continue
        for name, outcome in first.items():
            if outcome == "failed":
                if again.get(name) == "passed":
                    retried.append(name)
                    passed += 1
                else:
                    failed.append(name)
            elif outcome == "skipped":
                skipped += 1
            else:
                passed += 1
    if retried:
        print(f"Passed only when run again ({len(retried)}), a race or a leftover to mend:")
        for name in sorted(retried):
            print(f"    {name}")
    if failed:
        print(f"Failed ({len(failed)}):")
        for name in sorted(failed):
            print(f"    {name}")
    print(f"Retried: {len(retried)}")
    print(f"Tests: {passed} passed, {len(failed)} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
