#!/usr/bin/env python3
"""Prints the formula texts written in the formula tests, one a line in hex.

Every string literal of tests/formula/*.cpp and *.h (adjacent literals joined)
that holds a ';' is taken as it stands; a literal without one that calls a
function ("NAME(") is also taken as the one line "X:<literal>;", since many
tests hand an expression to a helper that wraps it so. Texts that do not
compile are harmless: the outputs tool records them as such. The texts are
bytes (GBK where the tests write escapes), hence the hex.

Usage: collect_texts.py [tests/formula] > texts.hex
"""

import pathlib
import re
import sys

LITERAL = re.compile(rb'"((?:[^"\\\n]|\\.)*)"')
BETWEEN = re.compile(rb'\s*(?://[^\n]*\n\s*)*')
CALL = re.compile(rb'[A-Z][A-Z0-9_]*\(')


def decode(body):
    out = bytearray()
    i = 0
    simple = {ord('n'): 10, ord('r'): 13, ord('t'): 9, ord('0'): 0, ord('\\'): 92,
              ord('"'): 34, ord("'"): 39, ord('?'): 63, ord('a'): 7, ord('b'): 8,
              ord('f'): 12, ord('v'): 11}
    while i < len(body):
        c = body[i]
        if c != 92 or i + 1 >= len(body):
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e == ord('x'):
            j = i + 2
            while j < len(body) and chr(body[j]) in '0123456789abcdefABCDEF':
                j += 1
            out.append(int(body[i + 2:j], 16) & 0xFF)
            i = j
        elif ord('0') <= e <= ord('7'):
            j = i + 1
            while j < len(body) and j < i + 4 and ord('0') <= body[j] <= ord('7'):
                j += 1
            out.append(int(body[i + 1:j], 8) & 0xFF)
            i = j
        else:
            out.append(simple.get(e, e))
            i += 2
    return bytes(out)


def literals(data):
    """The literals of a source file, adjacent ones joined."""
    pos = 0
    while True:
        m = LITERAL.search(data, pos)
        if m is None:
            return
        # A character literal such as '"' is not the start of a string.
        if m.start() > 0 and data[m.start() - 1:m.start()] == b"'":
            pos = m.start() + 1
            continue
        text = decode(m.group(1))
        pos = m.end()
        while True:
            gap = BETWEEN.match(data, pos)
            nxt = LITERAL.match(data, gap.end())
            if nxt is None:
                break
            text += decode(nxt.group(1))
            pos = nxt.end()
        yield text


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else 'tests/formula')
    seen = set()
    for path in sorted(list(root.glob('*.cpp')) + list(root.glob('*.h'))):
        for text in literals(path.read_bytes()):
            if b';' not in text:
                if not CALL.search(text):
                    continue
                text = b'X:' + text + b';'
            if text in seen:
                continue
            seen.add(text)
            sys.stdout.write(text.hex() + '\n')


if __name__ == '__main__':
    main()
