#!/usr/bin/env python3
"""Writes the shipped colour schemes: the scheme lists
resources/bundle/colourInfo.dict and colourInfo_black.dict (XML property
lists) and the colour files resources/home/skin/white/color_set.xml and
resources/home/skin/black/color_set.xml.

Every key of ui/config/ColourInfoTable.def gets a colour, chosen by what its
name says it colours: a light scheme and a dark scheme, rises red and falls
green. Run it again after adding rows to the table; the files are data, so a
later hand edit is fine as long as every key keeps a colour."""
import os
import plistlib
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

# role -> (light, dark)
PALETTE = {
    "back": ((255, 255, 255), (18, 20, 24)),
    "altback": ((245, 247, 250), (26, 29, 35)),
    "titleback": ((236, 240, 245), (32, 36, 44)),
    "selback": ((218, 230, 248), (38, 56, 86)),
    "btnback": ((242, 243, 245), (36, 40, 48)),
    "upback": ((253, 232, 232), (70, 24, 24)),
    "downback": ((228, 244, 233), (18, 60, 34)),
    "text": ((34, 34, 34), (222, 222, 222)),
    "seltext": ((20, 80, 180), (255, 255, 255)),
    "subtext": ((110, 110, 110), (150, 150, 150)),
    "name": ((20, 20, 20), (235, 235, 235)),
    "code": ((40, 90, 180), (110, 170, 255)),
    "up": ((228, 0, 18), (255, 64, 64)),
    "down": ((0, 150, 60), (0, 200, 90)),
    "level": ((70, 70, 70), (200, 200, 200)),
    "levelback": ((150, 150, 150), (96, 96, 96)),
    "divide": ((221, 224, 228), (50, 54, 62)),
    "axis": ((150, 150, 150), (110, 110, 110)),
    "cross": ((90, 90, 90), (180, 180, 180)),
    "volume": ((170, 110, 0), (230, 180, 40)),
    "accent": ((40, 100, 210), (80, 150, 255)),
    "accent1": ((255, 140, 0), (255, 170, 40)),
    "accent2": ((40, 100, 210), (90, 160, 255)),
    "accent3": ((160, 60, 200), (200, 110, 240)),
    "accent4": ((0, 150, 150), (40, 200, 200)),
    "accent5": ((120, 120, 120), (170, 170, 170)),
    "accent6": ((200, 60, 120), (240, 110, 160)),
}


def role(name):
    n = name.lower()
    if "header_select" in n:
        return "selback"
    if "header_unselect" in n:
        return "titleback"
    n = n.replace("unsel", "")
    if "sel" in n and any(w in n for w in ("line", "frame")) and "sell" not in n.replace("selline", ""):
        return "accent"
    digit = re.search(r"(zb|zbcolor|djcolor)(\d)$", n)
    if digit:
        return "accent%d" % ((int(digit.group(2)) - 1) % 6 + 1)
    if "levelback" in n:
        return "levelback"
    if "updown" in n or "price" in n:
        return "level"
    is_back = "back" in n or n.endswith("singlecolor") or n.endswith("doublecolor")
    if re.search(r"gou|buy|p_kline|(^|_)up|up($|_)|colorup|hyup|^up", n) and "upline" not in n:
        return "upback" if is_back else "up"
    if re.search(r"(^|_)gu|sell|n_kline|down", n):
        return "downback" if is_back else "down"
    if "level" in n or "l_kline" in n or n.endswith("_non"):
        return "level"
    if "sel" in n and "sell" not in n:
        return "selback" if is_back else "seltext"
    if is_back:
        if "title" in n or "head" in n or "lab" in n:
            return "titleback"
        if "btn" in n or "button" in n:
            return "btnback"
        if "even" in n or "double" in n or "2row" in n:
            return "altback"
        return "back"
    if any(w in n for w in ("divide", "line", "border", "frame", "state_bar", "statebar")):
        return "divide"
    if "axis" in n:
        return "axis"
    if "cross" in n:
        return "cross"
    if "volum" in n or "mount" in n:
        return "volume"
    if "code" in n:
        return "code"
    if "name" in n:
        return "name"
    if any(w in n for w in ("arrow", "ctrl", "led", "tint", "arc", "focus", "newstock", "area",
                            "kdot", "hst", "gqr", "cbx")):
        return "accent"
    if any(w in n for w in ("note", "hint", "tip", "sub", "detail", "other", "more", "time",
                            "date")):
        return "subtext"
    return "text"


def read_table():
    text = open(os.path.join(ROOT, "ui/config/ColourInfoTable.def"), encoding="utf-8").read()
    file_keys = []  # (group, name)
    list_keys = []  # key
    for m in re.finditer(r"^QIM_(XML|SHARED|LIST)_COLOUR\(([^)]*)\)", text, re.M):
        args = [a.strip() for a in m.group(2).split(",")]
        if m.group(1) in ("XML", "SHARED"):
            file_keys.append((args[0], args[1]))
        if m.group(1) == "SHARED":
            list_keys.append(args[2])
        elif m.group(1) == "LIST":
            list_keys.append(args[2].strip('"'))
    return file_keys, list_keys


def colour_set(file_keys, dark):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<Nodes>"]
    group = None
    for g, name in file_keys:
        if g != group:
            if group is not None:
                lines.append("  </%s>" % group)
            lines.append("  <%s>" % g)
            group = g
        r, gr, b = PALETTE[role(name)][1 if dark else 0]
        extra = ' Opacity="1"' if name.startswith("UnderlineColor") else ""
        lines.append('    <Node name="%s" R="%d" G="%d" B="%d"%s/>' % (name, r, gr, b, extra))
    lines.append("  </%s>" % group)
    lines.append("</Nodes>")
    return "\n".join(lines) + "\n"


def scheme_list(list_keys, dark):
    colours = {}
    for key in list_keys:
        r, g, b = PALETTE[role(key)][1 if dark else 0]
        colours[key] = "%03d%03d%03d" % (r, g, b)
    colours["breverse_redgreen"] = "0"
    return plistlib.dumps({"colorInfo": [colours]}, fmt=plistlib.FMT_XML, sort_keys=False)


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))


def main():
    file_keys, list_keys = read_table()
    if len(file_keys) + len(list_keys) != 501:
        sys.exit("the colour table should have 500 colours, one of them with two keys")
    write("resources/bundle/colourInfo.dict", scheme_list(list_keys, False))
    write("resources/bundle/colourInfo_black.dict", scheme_list(list_keys, True))
    write("resources/home/skin/white/color_set.xml", colour_set(file_keys, False))
    write("resources/home/skin/black/color_set.xml", colour_set(file_keys, True))


if __name__ == "__main__":
    main()
