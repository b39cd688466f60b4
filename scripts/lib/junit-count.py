#!/usr/bin/env python3
"""Counts the test cases of JUnit XML reports: prints "<passed> <failed>".

A case with a <failure> or <error> child failed, and so did one that ctest could not run
(status="notrun", which ctest counts as failed too); one with only a <skipped> child counts as
neither. A report that is missing or unreadable prints nothing and exits 1, so the caller can
tell a suite that never reported from one that reported no cases.
"""
import sys
import xml.etree.ElementTree as ET


def count(path):
    passed = failed = 0
    for case in ET.parse(path).getroot().iter("testcase"):
        if case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        elif case.get("status") == "notrun":
            failed += 1
        elif case.find("skipped") is not None:
            continue
        else:
            passed += 1
    return passed, failed


def main(paths):
    passed = failed = 0
    for path in paths:
        try:
            p, f = count(path)
        except (OSError, ET.ParseError):
            return 1
        passed += p
        failed += f
    print(passed, failed)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
