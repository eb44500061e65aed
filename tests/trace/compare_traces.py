#!/usr/bin/env python3
# Compares a trace of the probe on our layer with one on real Win32 (Wine),
# line by line, after dropping the messages the layer does not model. Every
# remaining difference must match an accepted difference in the layer's list of
# departures (the table below "<!-- trace-departures -->" in platform/README.md);
# anything else fails. Relies on Python 3 only.
# usage: compare_traces.py DEPARTURES.md SCENARIO OURS.txt WIN32.txt
import difflib
import re
import sys

# What the layer models; any other message is written by number and dropped here.
MODELLED_PREFIX = re.compile(r"^( *)(msg|posted) (?!message 0x)")
UNMODELLED = re.compile(r"^( *)(msg|posted) message 0x[0-9a-f]+$")
RESULT = re.compile(r"^( *)-> (-?\d+)$")


def Departures(path):
    """Rows "| scenario | side | `pattern` | reason |" after the marker."""
    rows = []
    inside = False
    for line in open(path, encoding="utf-8"):
        if "<!-- trace-departures -->" in line:
            inside = True
            continue
        if inside and "<!-- /trace-departures -->" in line:
            break
        if not inside or not line.startswith("|"):
            continue
        # "\\|" inside a pattern is an alternation, not a cell border.
        cells = [cell.strip().replace("\0", "|") for cell in line.strip().strip("|").replace("\\|", "\0").split("|")]
        if len(cells) < 4 or not cells[2].startswith("`"):
            continue
        rows.append((cells[0], cells[1], re.compile(cells[2].strip("`")), cells[3]))
    return rows


def Normalised(path):
    """The trace without unmodelled messages; nesting counted over kept ones only."""
    kept = []
    stack = []  # (indent, kept?, index in kept) of the messages being handled
    for raw in open(path, encoding="utf-8"):
        line = raw.rstrip("\n")
        result = RESULT.match(line)
        if result:
            indent = len(result.group(1))
            while stack and stack[-1][0] > indent:
                stack.pop()
            if stack and stack[-1][0] == indent:
                _, keep, at = stack.pop()
                if keep and at == len(kept) - 1:
                    # Nothing kept was sent inside: the result joins its message.
                    kept[at] += " -> " + result.group(2)
                elif keep:
                    depth = sum(1 for entry in stack if entry[1])
                    kept.append("  " * (depth + 1) + "-> " + result.group(2))
                continue
            kept.append(line)
            continue
        message = UNMODELLED.match(line) or MODELLED_PREFIX.match(line)
        if message:
            indent = len(message.group(1))
            while stack and stack[-1][0] >= indent:
                stack.pop()
            keep = UNMODELLED.match(line) is None
            depth = sum(1 for entry in stack if entry[1])
            if message.group(2) == "msg":
                stack.append((indent, keep, len(kept)))
            if keep:
                kept.append("  " * (depth + 1) + line.lstrip())
            continue
        stack = []
        kept.append(line)
    return kept


def Accepted(rows, scenario, side, line):
    for row_scenario, row_side, pattern, reason in rows:
        if row_scenario not in ("any", scenario) or row_side not in ("both", side):
            continue
        if pattern.search(line):
            return reason
    return None


def main():
    if len(sys.argv) != 5:
        print("usage: compare_traces.py DEPARTURES.md SCENARIO OURS.txt WIN32.txt", file=sys.stderr)
        return 2
    rows = Departures(sys.argv[1])
    scenario = sys.argv[2]
    ours = Normalised(sys.argv[3])
    win32 = Normalised(sys.argv[4])
    failures = 0
    accepted = 0
    matcher = difflib.SequenceMatcher(None, ours, win32, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            continue
        for side, lines in (("ours", ours[i1:i2]), ("win32", win32[j1:j2])):
            for line in lines:
                reason = Accepted(rows, scenario, side, line)
                mark = "-" if side == "ours" else "+"
                if reason:
                    accepted += 1
                    print("%s %-5s %s\n        accepted: %s" % (mark, side, line, reason))
                else:
                    failures += 1
                    print("%s %-5s %s\n        NOT ACCEPTED" % (mark, side, line))
    same = sum(block.size for block in matcher.get_matching_blocks())
    print("trace %s: %d lines alike, %d accepted differences, %d not accepted"
          % (scenario, same, accepted, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
