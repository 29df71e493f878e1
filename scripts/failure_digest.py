#!/usr/bin/env python3
"""Prints, for every test that did not pass in CTest's last run of the given
build folders, its sanitizer reports (first line, stacks, summary) and its
failed assertions, in a few lines each.

A CI log is often cut in the middle; the whole output of a failed test is
printed by CTest long before the end, while this digest comes last, where
the cut leaves it.

Usage: failure_digest.py BUILD_DIR [BUILD_DIR...]
"""
import pathlib
import re
import sys

MAX_LINES_PER_TEST = 150
MAX_FRAMES = 24

REPORT_START = re.compile(
    r"(==\d+==ERROR: |WARNING: ThreadSanitizer|runtime error: |"
    r"ERROR: LeakSanitizer|Direct leak of|Indirect leak of)")
SECTION = re.compile(
    r"^\s*(READ|WRITE|freed by|.* is located |previously allocated|Previous|Location is|"
    r"Mutex|Thread T\d+ .*created|Atomic)")
FRAME = re.compile(r"^\s*#\d+ ")
ASSERTION = re.compile(r":\d+: Failure$")
ASSERTION_LINES = 5  # the assertion's line and its message


def failed_tests(log):
    """Yields (name, output lines) for each test of a LastTest.log that did
    not pass."""
    name, lines, in_output = None, [], False
    for line in log.splitlines():
        m = re.match(r"^\d+/\d+ Testing: (.*)$", line)
        if m:
            name, lines, in_output = m.group(1), [], False
        elif name is None or line.startswith("Test time ="):
            continue
        elif line.startswith("Test Passed."):
            name = None
        elif line.startswith("Test Failed"):
            yield name, lines
            name = None
        elif line == "Output:":
            in_output = True
        elif in_output:
            lines.append(line)
    if name is not None and lines:
        yield name, lines


def taken_alone(line):
    """The lines the digest takes on their own, which end an assertion's
    message."""
    return bool(REPORT_START.search(line) or line.startswith("SUMMARY: ") or
                ASSERTION.search(line) or line.startswith("[  FAILED  ]") or
                line.startswith("[ RUN      ]"))


def digest(lines):
    out, frames = [], 0
    in_report = False
    i = 0
    while i < len(lines) and len(out) < MAX_LINES_PER_TEST * 4:
        line = lines[i]
        i += 1
        if REPORT_START.search(line) or line.startswith("SUMMARY: "):
            out.append(line)
            in_report, frames = True, 0
        elif in_report and SECTION.match(line):
            out.append(line)
            frames = 0
        elif in_report and FRAME.match(line):
            if frames < MAX_FRAMES:
                out.append(line)
            frames += 1
        elif ASSERTION.search(line):
            # The assertion and the few lines of its message, each taken once.
            out.append(line)
            end = min(i + ASSERTION_LINES - 1, len(lines))
            while i < end and not taken_alone(lines[i]):
                out.append(lines[i])
                i += 1
        elif line.startswith("[  FAILED  ]") and "listed below" not in line:
            out.append(line)
        elif line.startswith("[ RUN      ]"):
            # The test that was running when a report came.
            out.append(line)
    # Keep only the RUN lines that come right before something of interest.
    kept = []
    for j, line in enumerate(out):
        if line.startswith("[ RUN      ]") and (j + 1 == len(out) or
                                                 out[j + 1].startswith("[ RUN      ]")):
            continue
        kept.append(line)
    return kept[:MAX_LINES_PER_TEST]


def main(argv):
    failed = 0
    for folder in argv[1:]:
        log_path = pathlib.Path(folder) / "Testing" / "Temporary" / "LastTest.log"
        if not log_path.exists():
            continue
        text = log_path.read_text(errors="replace")
        for name, lines in failed_tests(text):
            failed += 1
            print(f"--- {name} ({folder})")
            for line in digest(lines):
                print(line[:300])
    if failed:
        print(f"--- {failed} failed test(s) above")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
