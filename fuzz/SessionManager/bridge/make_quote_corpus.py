#!/usr/bin/env python3
"""Writes the seed answers of the bridge_quote_*_fuzz targets into
fuzz/corpus/, from the record tables of the quote functions: one whole
answer per decoder, a copy cut in half, and one whose count runs past its
rows. The first byte of a seed picks the decoder of its target."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "corpus")


def field(text, width):
    return text[:width] + b"\0" * (width - len(text[:width]))


def i16(n):
    return struct.pack("<h", n)


def i32(n):
    return struct.pack("<i", n)


def f32(f):
    return struct.pack("<f", f)


def tick2(count, items):
    b = i16(1) + field(b"600000", 22) + i32(42) + b"\0" * 5 + i16(count)
    for s, p, v, flag in items:
        b += struct.pack("<Iii", s, p, v) + b"\0" + struct.pack("<b", flag)
    return b


def comb(m1, m2, count, rows):
    b = struct.pack("<II", m1, m2) + b"\0" * 16 + i16(count)
    for market, code, name, values in rows:
        b += i16(market) + field(code, 22) + field(name, 44) + b"".join(values)
    return b


def tick_list(market, count, n):
    b = i16(market) + field(b"00700", 22) + i32(20241213) + b"\1" + i16(count) + i32(0) + i32(n)
    for i in range(n):
        b += i32(93000 + i) + f32(10.5) + i32(300) + i32(-2) + b"\x02\xff"
    return b


def hq_info(flags, rows):
    head = bytes(flags) + bytes([rows & 0xFF]) + b"\0\0" + i16(1) + field(b"600000", 22)
    head += field(b"\xd6\xd0\xb9\xfa", 44) + b"\3" + b"\0" * 19
    sizes = [120, 80, 240, 240, 240]
    body = b"".join(b"\x41" * sizes[i] for i in range(5) if flags[i])
    return head + body + (f32(10.0) + i32(100) + b"\1\0" + f32(10.1) + i32(200) + b"\1\0") * max(rows, 0)


def calendar(count, n):
    row = i16(1) + field(b"732001", 11) + field(b"\xd6\xd0", 11) + i32(20241213) + f32(9.5) * 11 + b"\0" * 8
    return i16(count) + i32(20241213) + b"\0" * 4 + row * n


def symbol(count, matches):
    area = b"".join(bytes([m]) + c + b"\0" + nm + b"\0py\0" + b"\0" * 4 for m, c, nm in matches)
    return bytes([count, 0]) + struct.pack("<H", len(area)) + area


def queue(buy, sell, n):
    head = i16(1) + field(b"600000", 22) + i32(11) + i32(12) + i16(buy) + i16(sell)
    return head + (f32(10.0) + i32(100) + b"\1" + i16(3)) * n


def volumes(count, n):
    return i16(1) + field(b"600000", 22) + i32(77) + i16(count) + i16(500) * n


def warn_record(wtype, sub, values, market=1, code=b"600000"):
    return i16(market) + field(code, 7) + i16(wtype) + i16(1) + b"\0\0" + bytes([sub]) + values + b"\x09" + i16(3105)


def warnings(count, records, names):
    return i16(count) + b"".join(records) + names


def key_line(result, count, n):
    row = i16(1) + field(b"600000", 9) + field(b"\xd6\xd0", 15) + f32(93.5)
    return i32(result) + b"\0\0" + i16(count) + row * n


def tip(text):
    return i16(1) + field(b"600000", 22) + b"\1" + i16(len(text)) + text


def seats():
    return i16(1) + field(b"600000", 22) + b"\2\3" + field(b"12345", 5) * 80 + field(b"\xd6\xd0", 11) * 80


def market_change(get, n):
    row = b"\3" + i32(93005) + field(b"\xd6\xd0", 30) + field(b"up", 10) + b"\1" + i32(880001) + f32(1.5)
    row += (b"\1" + field(b"600000123", 9) + f32(0.1) + field(b"Z" * 12, 10)) * 2
    row += b"\1" + field(b"600000", 9) + f32(0.1) + field(b"Z" * 12, 12)
    return b"\0" * 20 + i32(999) + i32(get) + row * n


def minutes(count, n):
    head = i16(1) + field(b"600000", 22) + i32(20241213) + b"\0" + f32(10.0) + i16(count)
    return head + (i16(1) + f32(10.5) + f32(10.2) + struct.pack("<I", 4000000000) + b"\0" * 4) * n


def bars(count, n):
    head = i16(1) + field(b"600000", 22) + i16(4) + b"\0" + i16(count) + i32(70000)
    return head + (i32(20241213) + i32(0) + f32(10.0) * 5 + i32(123456) + f32(10.5)) * n


def xml_block(length, text):
    return b"\2\3" + field(b"BK01", 19) + i16(9) + i32(length) + text


def search(count, n):
    return i16(count) + (i16(1) + field(b"600000", 22)) * n


def dates(count, n):
    return i16(count) + i32(20241216) * n


def hot(count, n):
    row = i16(1) + field(b"600000", 23) + field(b"\xd6\xd0", 45) + i32(70000)
    return i32(20241213) + i16(count) + row * n


def option_list(length, text):
    return i16(0) + i16(length) + text


ANSWERS = {
    "tick2": [(0, "tick", tick2(2, [(93000, 1050, 200, 1), (93003, 1049, 5, -1)])),
              (0, "tick_overcount", tick2(300, [(1, 2, 3, 4)]))],
    "comb": [(0, "comb", comb(1 | 1 << 5 | 1 << 29, 1 << 30, 2,
                              [(1, b"600000", b"\xd6\xd0\xb9\xfa", [f32(10.5), i32(300), f32(-1.25), i32(7)]),
                               (0, b"3" * 22, b"N" * 44, [f32(2.0), i32(-1), i32(0), i32(1)])])),
             (0, "comb_overcount", comb(0xFFFFFFFF, 0xFFFFFFFF, 1000, []))],
    "ticks": [(0, "tick_list_hk", tick_list(31, 2, 2)), (0, "tick_list_overcount", tick_list(0, 50, 1)),
              (1, "hq_info_all", hq_info([1, 1, 1, 1, 1], 2)), (1, "hq_info_cw", hq_info([0, 0, 0, 1, 0], 0))],
    "shares": [(0, "calendar", calendar(3, 2)),
               (1, "counts", comb(0x400000, 0, 1, [(1, b"999999", b"", [i32(7003021)])])),
               (2, "symbol", symbol(2, [(1, b"600000", b"\xd6\xd0"), (31, b"00700", b"TX")])),
               (2, "symbol_overcount", symbol(9, [(1, b"600000", b"N")])),
               (3, "queue", queue(1, 2, 3)), (4, "volumes", volumes(3, 2))],
    "warnings": [(2 * 4, "warn_stock", warnings(3, [warn_record(1, 0, f32(12.5) + b"\3" + i32(100) + i32(50)),
                                                    warn_record(20, 1, b"\2" + f32(9.0) + f32(1.0) + b"\0" * 4),
                                                    warn_record(11, 0, f32(3.5) + f32(0.02) + f32(0) + b"\0")],
                                                b"\xd6\xd0,B,C")),
                 (2 * 2 + 1, "warn_index", warnings(5, [warn_record(21, 3, f32(0.015) + f32(800) + f32(0) + b"\0")], b"A")),
                 (0x80, "key_line", key_line(1, 3, 2))],
    "tips": [(0, "tip", tip(b"hello")), (1, "seats", seats()), (2, "market_change", market_change(2, 2)),
             (2, "market_change_overcount", market_change(200, 1))],
    "charts": [(0, "minutes", minutes(3, 2)), (1, "bars", bars(2, 2)), (2, "xml_block", xml_block(5, b"<x/>!")),
               (2, "xml_block_long", xml_block(5000, b"<x/>"))],
    "search": [(0, "search", search(3, 2)), (1, "dates", dates(2, 2)), (2, "hot", hot(2, 2)),
               (3, "options", option_list(8, b"1,600000")), (3, "options_long", option_list(5000, b"1," + b"9" * 2000)),
               (3, "options_negative", option_list(-1, b"1,600000"))],
    "cached": [(0, "cached_comb", comb(1, 0, 1, [(1, b"600000", b"N", [f32(3.5)])]))],
}


def main():
    for target, seeds in ANSWERS.items():
        folder = os.path.join(ROOT, "bridge_quote_%s_fuzz" % target)
        os.makedirs(folder, exist_ok=True)
        for pick, name, answer in seeds:
            for suffix, data in (("", answer), ("_cut", answer[: len(answer) // 2])):
                with open(os.path.join(folder, name + suffix), "wb") as f:
                    f.write(bytes([pick]) + data)


if __name__ == "__main__":
    main()
