#!/usr/bin/env python3
"""Writes the shipped colour schemes: the scheme lists
resources/bundle/colourInfo.dict and colourInfo_black.dict (XML property
lists), the colour files resources/home/skin/white/color_set.xml and
resources/home/skin/black/color_set.xml, and the chart colour file
resources/home/config/colorset.xml with a "white" and a "black" section.

Every key of ui/config/ColourInfoTable.def and every source of
ui/config/EQimColorTable.def gets a colour, chosen by what its name says it
colours: a light scheme and a dark scheme, rises red and falls green. A chart
field that both chart files set gets the same colour from each. Run it again after adding rows to the table; the files are data, so a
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


CHART_GROUPS = ("GGKLandscapeMode", "XSKX_K1", "Default", "CMFB", "GGK")


def read_chart_table():
    """(kind, field, node, key) rows of the chart colour record; arrays are
    expanded, a tint row gives its two nodes."""
    text = open(os.path.join(ROOT, "ui/config/EQimColorTable.def"), encoding="utf-8").read()
    rows = []
    for m in re.finditer(r"^QIM_CHART_(\w+)\(([^)]*)\)", text, re.M):
        kind = m.group(1)
        args = [a.strip().strip('"') for a in m.group(2).split(",")]
        if kind == "COLOURS":
            for i in range(1, int(args[1]) + 1):
                rows.append(("COLOUR", args[0], args[2] + str(i), args[3] + str(i)))
        elif kind == "TINT":
            rows.append(("COLOUR", args[0], args[1], ""))
            rows.append(("TINT7", args[0], args[2], ""))
        elif kind == "COLOUR":
            rows.append(("COLOUR", args[0], args[1], args[2]))
        elif kind in ("INT", "FLOAT"):
            rows.append((kind, args[0], args[1], ""))
    return rows


def split_key(key):
    for group in CHART_GROUPS:
        if key.startswith(group + "_"):
            return group, key[len(group) + 1:]
    sys.exit("chart key %s is in no group of the colour file" % key)


def chart_file_keys(file_keys, chart_rows):
    """The colour file's keys with the chart keys the scheme table lacks,
    each in its group."""
    keys = list(file_keys)
    known = set("%s_%s" % k for k in keys)
    for _, _, _, key in chart_rows:
        if key and key not in known:
            known.add(key)
            group, name = split_key(key)
            last = max((i for i, k in enumerate(keys) if k[0] == group), default=len(keys) - 1)
            keys.insert(last + 1, (group, name))
    return keys


# Items and attributes the interface asks the colour set for by name, beyond
# the scheme table's keys.
INTERFACE_KEYS = [
    ("SCGrid", "GGDivideColor"), ("SCGrid", "OtherColor"), ("SCGrid", "ScrollBarColor"),
    ("SCGridHead", "DownLineColor"), ("ZXGrid", "BackColor_GroupSel"),
    ("ZXGridHead", "DownLineColor"), ("GGHQ4", "LabTxtColorSel"),
    ("TradeBar", "BackColor"), ("TradeBar", "WtcdSelColor"), ("TradeBar", "SellTxtColor"),
    ("TradeList", "NoteTxtColor"),
]


def interface_file_keys(keys):
    """The keys with the interface's own that they lack, each in its group."""
    keys = list(keys)
    for group, name in INTERFACE_KEYS:
        if (group, name) in keys:
            continue
        last = max((i for i, k in enumerate(keys) if k[0] == group), default=len(keys) - 1)
        keys.insert(last + 1, (group, name))
    return keys


def chart_colour_file(chart_rows):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<colorset>", "  <colors>"]
    for style, dark in (("white", False), ("black", True)):
        lines.append('    <Nodes style="%s">' % style)
        for kind, field, node, key in chart_rows:
            if not node:
                continue
            if kind in ("INT", "FLOAT"):
                value = 1 if kind == "FLOAT" or dark else 0
                lines.append('      <Node name="%s" value="%d"/>' % (node, value))
                continue
            # The colour file's colour for a field it also sets.
            name = split_key(key)[1] if key else (field if kind == "COLOUR" else "SegTintColor")
            r, g, b = PALETTE[role(name)][1 if dark else 0]
            lines.append('      <Node name="%s" R="%d" G="%d" B="%d"/>' % (node, r, g, b))
        lines.append("    </Nodes>")
    lines += ["  </colors>", "</colorset>"]
    return "\n".join(lines) + "\n"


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
    chart_rows = read_chart_table()
    all_file_keys = interface_file_keys(chart_file_keys(file_keys, chart_rows))
    write("resources/home/skin/white/color_set.xml", colour_set(all_file_keys, False))
    write("resources/home/skin/black/color_set.xml", colour_set(all_file_keys, True))
    write("resources/home/config/colorset.xml", chart_colour_file(chart_rows))


if __name__ == "__main__":
    main()
