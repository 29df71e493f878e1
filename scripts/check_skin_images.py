#!/usr/bin/env python3
"""Checks the program's image names against its image manifest.

    scripts/check_skin_images.py [ROOT]

ROOT is the source tree (by default the one holding this script). It holds:
- resources/artwork/manifest.tsv, one row per image (kind, group, name,
  width, height, surface, issue), "#" starting a comment line;
- resources/artwork/svg/<group>/<name>.svg, one source per row ("app" for
  the group of application rows; a name's ".png" ending is not part of its
  file name);
- ui/ and trade/, whose C++ files look images up;
- resources/home/syscfg/UIConfig.xml, whose Image attributes name tab icons.

It checks, in both directions:
1. every name passed as a literal to GetQimSkinImg2, GetQimSkinImg or
   QimimageNamed is a row of that group (GetQimSkinImg2's group is a literal
   or a "constexpr const char*" of the same file; GetQimSkinImg looks in the
   skin's own folder, group "-"; QimimageNamed names an application image);
2. every Image attribute of UIConfig.xml, and its "_p" form, is a row of the
   group QimController_Resource;
3. every row is well formed and has its source;
4. every source is drawn by the rules: the row's viewBox; no text, raster,
   script, style sheet or external reference; colours only "none" or
   "currentColor" with one of the stylesheet's classes, at most three
   classes; strokes 1.5 wide with round caps and joins.

Exits 1 and names every fault; prints nothing when all holds."""
import os
import re
import sys
import xml.etree.ElementTree as ET

import gen_skin_css

SCRIPT_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SVG_NS = "{http://www.w3.org/2000/svg}"
XLINK_HREF = "{http://www.w3.org/1999/xlink}href"

# The classes scripts/gen_skin_css.py writes.
CLASSES = {cls for cls, _, _ in gen_skin_css.CLASSES}
MAX_CLASSES = 3
TAB_GROUP = "QimController_Resource"
SELECTED_SUFFIX = "_p"
COLUMNS = ["kind", "group", "name", "width", "height", "surface", "issue"]
PLAIN_NAME = re.compile(r"^(?!\.\.)[^/\x00\s]+$")

FORBIDDEN_ELEMENTS = {"text", "tspan", "textPath", "image", "script", "style", "foreignObject",
                      "font", "font-face"}
SHAPES = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"}
COLOUR_ATTRIBUTES = ("fill", "stroke", "color", "stop-color", "flood-color", "lighting-color")
ALLOWED_COLOURS = {"none", "currentColor"}
INHERITED = ("fill", "stroke", "stroke-width", "stroke-linecap", "stroke-linejoin", "class")
SOURCE_SUFFIXES = (".cpp", ".h", ".inc", ".cc", ".hpp")

STRING = r'"((?:[^"\\\n]|\\.)*)"'
IDENT = r"([A-Za-z_]\w*)"
# The group a literal or any other expression (a constant's name, say).
CALL_SKIN2 = re.compile(r"\bGetQimSkinImg2\s*\(\s*(?:" + STRING + r"|([^,;\"]+?))\s*,\s*" + STRING +
                        r"\s*\)")
CALL_SKIN = re.compile(r"\bGetQimSkinImg\s*\(\s*" + STRING + r"\s*\)")
CALL_APP = re.compile(r"\bQimimageNamed\s*\(\s*" + STRING + r"\s*\)")
CONSTANT = re.compile(r"\bconstexpr\s+const\s+char\s*\*\s*(?:const\s+)?" + IDENT + r"\s*=\s*" +
                      STRING + r"\s*;")


def strip_comments(text):
    """The text with its comments blanked (line breaks kept), string and
    character literals left as they are."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def line_of(text, pos):
    return text.count("\n", 0, pos) + 1


def read_manifest(root, faults):
    """{(kind, group, name): row dict}, in file order."""
    path = os.path.join(root, "resources", "artwork", "manifest.tsv")
    rel = os.path.relpath(path, root)
    rows = {}
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError as error:
        faults.append("%s: cannot be read (%s)" % (rel, error.strerror))
        return rows
    for number, line in enumerate(lines, 1):
        if not line.strip() or line.startswith("#"):
            continue
        where = "%s:%d" % (rel, number)
        fields = line.split("\t")
        if len(fields) != len(COLUMNS):
            faults.append("%s: %d columns, not %d" % (where, len(fields), len(COLUMNS)))
            continue
        row = dict(zip(COLUMNS, fields))
        row["where"] = where
        problems = []
        if row["kind"] not in ("skin", "app"):
            problems.append("kind \"%s\" is neither skin nor app" % row["kind"])
        if row["kind"] == "app" and row["group"] != "-":
            problems.append("an app row has the group \"%s\", not \"-\"" % row["group"])
        if row["group"] != "-" and not PLAIN_NAME.match(row["group"]):
            problems.append("group \"%s\" is no plain folder name" % row["group"])
        if not PLAIN_NAME.match(row["name"]):
            problems.append("name \"%s\" is no plain file name" % row["name"])
        for size in ("width", "height"):
            if not re.match(r"^[1-9]\d{0,3}$", row[size]):
                problems.append("%s \"%s\" is no size in points" % (size, row[size]))
        if row["surface"] != "-" and not re.match(r"^\w+/\w+$", row["surface"]):
            problems.append("surface \"%s\" is neither \"-\" nor item/attribute" % row["surface"])
        if not row["issue"].strip():
            problems.append("no issue")
        key = (row["kind"], row["group"], row["name"])
        if key in rows:
            problems.append("a second row for %s/%s" % (row["group"], row["name"]))
        for problem in problems:
            faults.append("%s: %s" % (where, problem))
        if not problems:
            rows[key] = row
    return rows


def source_files(root):
    for top in ("ui", "trade"):
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def check_code(root, rows, faults):
    for path in source_files(root):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = strip_comments(f.read())
        except OSError:
            continue
        rel = os.path.relpath(path, root)
        constants = {m.group(1): m.group(2) for m in CONSTANT.finditer(text)}
        for m in CALL_SKIN2.finditer(text):
            group = m.group(1) if m.group(1) is not None else constants.get(m.group(2))
            where = "%s:%d" % (rel, line_of(text, m.start()))
            if group is None:
                faults.append("%s: GetQimSkinImg2 group %s is neither a literal nor a constexpr "
                              "const char* of the file" % (where, m.group(2)))
            elif ("skin", group, m.group(3)) not in rows:
                faults.append("%s: image %s/%s is not in the manifest" % (where, group, m.group(3)))
        for m in CALL_SKIN.finditer(text):
            if ("skin", "-", m.group(1)) not in rows:
                faults.append("%s:%d: image -/%s is not in the manifest" %
                              (rel, line_of(text, m.start()), m.group(1)))
        for m in CALL_APP.finditer(text):
            if ("app", "-", m.group(1)) not in rows:
                faults.append("%s:%d: application image %s is not in the manifest" %
                              (rel, line_of(text, m.start()), m.group(1)))


def check_ui_config(root, rows, faults):
    path = os.path.join(root, "resources", "home", "syscfg", "UIConfig.xml")
    rel = os.path.relpath(path, root)
    try:
        tree = ET.parse(path)
    except (OSError, ET.ParseError) as error:
        faults.append("%s: cannot be read (%s)" % (rel, error))
        return
    for element in tree.iter():
        image = element.get("Image")
        if not image:
            continue
        for name in (image, image + SELECTED_SUFFIX):
            if ("skin", TAB_GROUP, name) not in rows:
                faults.append("%s: Image %s/%s is not in the manifest" % (rel, TAB_GROUP, name))


def local(tag):
    return tag[len(SVG_NS):] if tag.startswith(SVG_NS) else tag


def check_svg(path, rel, row, faults):
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as error:
        faults.append("%s: no XML (%s)" % (rel, error))
        return
    if local(root.tag) != "svg":
        faults.append("%s: the root is no svg element" % rel)
        return
    view_box = "0 0 %s %s" % (row["width"], row["height"])
    if root.get("viewBox") != view_box:
        faults.append("%s: viewBox \"%s\", not \"%s\"" % (rel, root.get("viewBox"), view_box))
    used = set()
    reported = set()

    def fault(message):
        if message not in reported:
            reported.add(message)
            faults.append("%s: %s" % (rel, message))

    def walk(element, inherited):
        name = local(element.tag)
        if name in FORBIDDEN_ELEMENTS:
            fault("a <%s> element" % name)
            return
        attrs = dict(inherited)
        for key, value in element.attrib.items():
            if key == "style":
                fault("a style attribute")
            if key in ("href", XLINK_HREF) and not value.startswith("#"):
                fault("an external reference %s" % value)
            if "url(" in value and not re.search(r"url\(\s*#", value):
                fault("an external reference %s" % value)
            if key in COLOUR_ATTRIBUTES and value not in ALLOWED_COLOURS:
                fault("the colour %s=\"%s\" (only none and currentColor)" % (key, value))
            if key == "class":
                for cls in value.split():
                    if cls not in CLASSES:
                        fault("the class \"%s\" is not the stylesheet's" % cls)
                    used.add(cls)
            if key in INHERITED:
                attrs[key] = value
        if name in SHAPES:
            fill = attrs.get("fill", "black")
            stroke = attrs.get("stroke", "none")
            if fill not in ALLOWED_COLOURS or stroke not in ALLOWED_COLOURS:
                fault("a <%s> painted in a colour of its own" % name)
            if "currentColor" in (fill, stroke) and not attrs.get("class"):
                fault("a <%s> in currentColor without a class" % name)
            if stroke != "none":
                if attrs.get("stroke-width") != "1.5":
                    fault("a stroke %s wide, not 1.5" % attrs.get("stroke-width", "1"))
                for key in ("stroke-linecap", "stroke-linejoin"):
                    if attrs.get(key) != "round":
                        fault("%s is not round" % key)
        for child in element:
            walk(child, attrs)

    walk(root, {})
    if len(used) > MAX_CLASSES:
        fault("%d classes (%s), more than %d" % (len(used), " ".join(sorted(used)), MAX_CLASSES))


def check_sources(root, rows, faults):
    art = os.path.join(root, "resources", "artwork")
    for row in rows.values():
        folder = "app" if row["kind"] == "app" else row["group"]
        if row["kind"] == "skin" and folder == "-":
            folder = "skin"
        stem = row["name"][:-4] if row["name"].endswith(".png") else row["name"]
        path = os.path.join(art, "svg", folder, stem + ".svg")
        rel = os.path.relpath(path, root)
        if not os.path.isfile(path):
            faults.append("%s: row %s/%s has no source %s" % (row["where"], row["group"],
                                                             row["name"], rel))
            continue
        check_svg(path, rel, row, faults)


def main(argv):
    root = os.path.abspath(argv[1]) if len(argv) > 1 else SCRIPT_ROOT
    faults = []
    rows = read_manifest(root, faults)
    check_code(root, rows, faults)
    check_ui_config(root, rows, faults)
    check_sources(root, rows, faults)
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
