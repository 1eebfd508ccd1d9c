#!/usr/bin/env python3
"""Sums up the test runs of scripts/test.sh from ctest's JUnit files.

Each argument is a pass: the first run of a set of tests, then (after a
colon) the run again of the ones that failed, e.g.
    test-summary.py first.xml:again.xml [first2.xml[:again2.xml] ...]
A test that failed and then passed counts as passed and is named on a line
of its own, so a race that a second run hides is never silent. A test ctest
did not run ("Not Run": its program missing, a fixture or a file it needs
absent) counts as failed; only a test that skipped itself (its skip code or
skip text) or one switched off counts as skipped. The closing lines are
"Retried: N" (the tests run a second time) and
"Tests: N passed, N failed, N skipped" (a results file that cannot be read
counts as one failed); the exit code is 1 when any test failed, 0
otherwise.
"""
import sys
import xml.etree.ElementTree as ET


def outcomes(path):
    """Test name -> 'passed', 'failed', 'not run' or 'skipped'."""
    result = {}
    for case in ET.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        status = case.get("status")
        skipped = case.find("skipped")
        if case.find("failure") is not None or case.find("error") is not None or status == "fail":
            result[name] = "failed"
        elif status == "disabled":
            result[name] = "skipped"
        elif status == "notrun" or skipped is not None:
            # ctest writes its reason as the message: "SKIP_RETURN_CODE=77",
            # "SKIP_REGULAR_EXPRESSION_MATCHED" for a test that skipped
            # itself; anything else ("Unable to find executable", "Required
            # Files Missing", "Fixture dependency failed") is a test that
            # should have run and did not.
            message = skipped.get("message", "") if skipped is not None else ""
            result[name] = "skipped" if message.startswith("SKIP_") else "not run"
        else:
            result[name] = "passed"
    return result


def main(passes):
    passed = skipped = retried = 0
    failed, passed_again = [], []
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
            if outcome in ("failed", "not run"):
                if name in again:
                    retried += 1
                if again.get(name) == "passed":
                    passed_again.append(name)
                    passed += 1
                else:
                    failed.append(name if again.get(name, outcome) != "not run" else f"{name} (not run)")
            elif outcome == "skipped":
                skipped += 1
            else:
                passed += 1
    if passed_again:
        print(f"Passed only when run again ({len(passed_again)}), a race or a leftover to mend:")
        for name in sorted(passed_again):
            print(f"    {name}")
    if failed:
        print(f"Failed ({len(failed)}):")
        for name in sorted(failed):
            print(f"    {name}")
    print(f"Retried: {retried}")
    print(f"Tests: {passed} passed, {len(failed)} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
