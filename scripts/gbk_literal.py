#!/usr/bin/env python3
"""Prints a C string literal holding the GBK bytes of each text given.

The core keeps its fixed Chinese texts as GBK bytes; source files are UTF-8,
so such texts are written as byte escapes with the readable text beside them:

    scripts/gbk_literal.py '数据字典缓冲区溢出!(1)'
    "\xca\xfd\xbe\xdd\xd7\xd6\xb5\xe4\xbb\xba\xb3\xe5\xc7\xf8\xd2\xe7\xb3\xf6" "!(1)"  // 数据字典缓冲区溢出!(1)
"""
import sys


def literal(text: str) -> str:
    parts, run, escaped = [], "", None
    for ch in text:
        data = ch.encode("gbk")
        is_escape = len(data) > 1 or data[0] >= 0x80
        if escaped is not None and is_escape != escaped:
            parts.append(run)
            run = ""
        escaped = is_escape
        if is_escape:
            run += "".join("\\x%02x" % b for b in data)
        else:
            run += {"\\": "\\\\", '"': '\\"'}.get(ch, ch)
    if run:
        parts.append(run)
    # Separate literals keep a hex escape from swallowing a following digit.
    return " ".join('"%s"' % p for p in parts)


if __name__ == "__main__":
    for arg in sys.argv[1:]:
        print("%s  // %s" % (literal(arg), arg))
