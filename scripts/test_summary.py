#!/usr/bin/env python3
"""Says what one CTest run ran, from the JUnit file that CTest writes
(ctest --output-junit FILE):

  first line   "P passed, F failed, S skipped"
  then         one line per skipped test with the reason it gave,
               one line per failed test (a program that could not run too)

CTest counts a skipped test among the tests that did not fail; here a skip
is reported with its reason and, on a machine that scripts/dev.sh prepared,
counts against the run: exit status 1 when any test failed or was skipped,
2 when the file cannot be read.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree

# What CTest writes for a test whose output matched its skip expression (the
# "[  SKIPPED ]" of GoogleTest); any other reason not to run is a failure,
# such as a test program that was not built.
SKIP_MATCHED = "SKIP_REGULAR_EXPRESSION_MATCHED"

# GoogleTest's report of GTEST_SKIP(): "file:line: Skipped", the message,
# then "[  SKIPPED ] name".
SKIP_REASON = re.compile(r":\d+: Skipped\n(.*?)\n*\[  SKIPPED \]", re.S)


def skip_reason(output):
    found = SKIP_REASON.search(output or "")
    reason = " ".join(found.group(1).split()) if found else ""
    return reason or "no reason given"


def outcomes(path):
    """The tests of one run: passed (names), failed ((name, why)) and
    skipped ((name, reason))."""
    cases = ElementTree.parse(path).getroot().iter("testcase")
    passed, failed, skipped = [], [], []
    for case in cases:
        name = case.get("name", "?")
        status = case.get("status", "")
        skip = case.find("skipped")
        output = case.findtext("system-out", default="")
        if status == "run":
            passed.append(name)
        elif status in ("notrun", "disabled") and skip is not None and skip.get("message") == SKIP_MATCHED:
            skipped.append((name, skip_reason(output)))
        elif status == "disabled":
            skipped.append((name, "disabled"))
        else:
            why = skip.get("message") if skip is not None else ""
            failed.append((name, why or ("failed" if status == "fail" else status)))
    return passed, failed, skipped


def summarize(path):
    passed, failed, skipped = outcomes(path)
    lines = ["%d passed, %d failed, %d skipped" % (len(passed), len(failed), len(skipped))]
    lines += ["  skipped: %s: %s" % entry for entry in skipped]
    lines += ["  failed:  %s (%s)" % entry for entry in failed]
    return lines, bool(failed or skipped)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        lines, bad = summarize(sys.argv[1])
    except (OSError, ElementTree.ParseError) as error:
        print("no test results: %s" % error)
        return 2
    print("\n".join(lines))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
