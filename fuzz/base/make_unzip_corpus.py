#!/usr/bin/env python3
"""Writes the seed archives of unzip_fuzz into fuzz/corpus/unzip_fuzz/."""
import io
import os
import zipfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus", "unzip_fuzz")


def archive(entries, method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
    return buf.getvalue()


SEEDS = {
    "benign": archive([("a/", b""), ("a/b.txt", b"hello"), ("c.txt", b"x" * 300)]),
    "stored": archive([("s.bin", bytes(range(256)))], zipfile.ZIP_STORED),
    "empty_entry": archive([("e", b"")]),
    "empty_archive": archive([]),
    "backslash": archive([("d\\f.txt", b"v")]),
    "traversal": archive([("ok.txt", b"1"), ("../evil.txt", b"evil")]),
    "absolute": archive([("/tmp/evil.txt", b"evil")]),
    "drive": archive([("C:\\evil.txt", b"evil")]),
    "zeros": archive([("z.bin", bytes(200000))]),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
