#!/usr/bin/env python3
"""Sums up the rounds of a soak in one build tree, from the JUnit files that
CTest wrote, one per round (ctest --output-junit FILE):

  soak_summary.py TITLE ROUNDS FILE...

  first line   "TITLE: R rounds of T tests, F failures"
  then         one line per test that failed at least once: how often, and
               the name

A round without its file counts as a failure of the whole round, a skip as a
failure of its test (this machine was prepared for every test). Exit status
1 when anything failed, 2 on wrong arguments.
"""

import collections
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_summary  # noqa: E402


def main():
    if len(sys.argv) < 3 or not sys.argv[2].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    title, rounds, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    failures = collections.Counter()
    tests = set()
    lost = rounds - len(files)
    for path in files:
        try:
            passed, failed, skipped = test_summary.outcomes(path)
        except (OSError, ElementTree.ParseError):
            lost += 1
            continue
        tests.update(passed)
        for name, _ in failed + skipped:
            tests.add(name)
            failures[name] += 1
    total = sum(failures.values())
    print("%s: %d rounds of %d tests, %d failures" % (title, rounds, len(tests), total))
    if lost:
        print("  %d round(s) left no results" % lost)
    for name, count in sorted(failures.items(), key=lambda item: (-item[1], item[0])):
        print("  %d/%d  %s" % (count, rounds, name))
    return 1 if total or lost else 0


if __name__ == "__main__":
    sys.exit(main())
