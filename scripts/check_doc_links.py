#!/usr/bin/env python3
"""Checks that README.md and docs/ name only files and folders that exist.

Every relative link ([text](path) or [text](path#anchor)) must name a file
or folder of the tree, and every `path/like/this` in backticks whose first
folder is a folder of the tree (build output under build/ is left out) must
name one too. A path with a placeholder (`tests/ui/<folder>/`, `*`, `$`) is
checked up to the placeholder. Exit status 1 with one line per dead name.
"""
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
CODE = re.compile(r"`([^`\s]+)`")
PLACEHOLDER = re.compile(r"[<*${\[]")


def tracked_top_folders():
    out = subprocess.run(["git", "-C", str(ROOT), "ls-files"], capture_output=True, text=True,
                         check=True).stdout
    return {line.split("/", 1)[0] for line in out.splitlines() if "/" in line}


def documents():
    yield ROOT / "README.md"
    yield from sorted((ROOT / "docs").glob("**/*.md"))


def check_path(base: pathlib.Path, text: str):
    """The part of text that names a path, or None when it names nothing to check."""
    text = text.split("#", 1)[0]
    text = re.sub(r":\d+(?:[-–]\d+)?$", "", text)  # file:line
    m = PLACEHOLDER.search(text)
    if m:
        text = text[:m.start()]
        text = text[:text.rfind("/") + 1] if "/" in text else ""
    if not text:
        return None
    return (base / text).resolve()


def main():
    tops = tracked_top_folders() - {"build"}
    dead = []
    for doc in documents():
        lines = doc.read_text(encoding="utf-8").splitlines()
        for number, line in enumerate(lines, 1):
            for target in LINK.findall(line):
                if re.match(r"[a-z]+:", target):
                    continue  # a URL
                path = check_path(doc.parent, target)
                if path is not None and not path.exists():
                    dead.append(f"{doc.relative_to(ROOT)}:{number}: link {target}")
            for code in CODE.findall(line):
                if "/" not in code or code.split("/", 1)[0] not in tops:
                    continue
                path = check_path(ROOT, code)
                if path is not None and not path.exists():
                    dead.append(f"{doc.relative_to(ROOT)}:{number}: path {code}")
    for line in dead:
        print(line)
    if dead:
        print(f"{len(dead)} names in README.md and docs/ name nothing in the tree.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
