#!/usr/bin/env python3
"""Writes the stylesheet of one skin for the image sources of
resources/artwork: one class per colour role, each setting the colour that
the sources paint with ("currentColor"), taken from the skin's colour set.

Usage: gen_skin_css.py <skin>/color_set.xml <out.css>

An attribute the item lacks is taken from the item "Default", as the
program's colour set does; a class whose colour is found nowhere stops the
build with the key named, since an image drawn in a made-up colour would go
unnoticed."""
import os
import sys
import xml.etree.ElementTree as ET

# class -> (item, attribute) of the colour set
CLASSES = [
    ("fg", "BOTTOMBAR", "BtnTxtColor"),
    ("sel", "BOTTOMBAR", "BtnTxtColor_Sel"),
    ("muted", "Default", "SubTxtColor"),
    ("accent", "Default", "CtrlTxtColor"),
    ("up", "Default", "Up"),
    ("down", "Default", "Down"),
    ("level", "Default", "Level"),
]


def read_colours(path):
    """{item: {attribute: (r, g, b)}} of a colour set file."""
    root = ET.parse(path).getroot()
    colours = {}
    for item in root:
        nodes = colours.setdefault(item.tag, {})
        for node in item:
            name = node.get("name")
            if name is None:
                continue
            try:
                rgb = tuple(int(node.get(c, "")) for c in "RGB")
            except ValueError:
                continue
            if all(0 <= v <= 255 for v in rgb):
                nodes[name] = rgb
    return colours


def lookup(colours, item, attr):
    for source in (item, "Default"):
        rgb = colours.get(source, {}).get(attr)
        if rgb is not None:
            return rgb
    return None


def stylesheet(colours, origin):
    lines = ["/* Written by scripts/gen_skin_css.py from %s. */" % origin]
    for cls, item, attr in CLASSES:
        rgb = lookup(colours, item, attr)
        if rgb is None:
            raise ValueError("%s: no colour %s/%s for the class %s" % (origin, item, attr, cls))
        lines.append(".%s { color: rgb(%d, %d, %d); }" % ((cls,) + rgb))
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: gen_skin_css.py <color_set.xml> <out.css>\n")
        return 2
    source, target = argv[1], argv[2]
    origin = os.path.join(os.path.basename(os.path.dirname(source)), os.path.basename(source))
    try:
        text = stylesheet(read_colours(source), origin)
    except (OSError, ET.ParseError, ValueError) as error:
        sys.stderr.write("gen_skin_css.py: %s\n" % error)
        return 1
    part = target + ".part"
    with open(part, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(part, target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
