#!/usr/bin/env python3
"""Checks that the libraries form layers.

    scripts/check_layers.py [GRAPH.dot]

1. Every library folder (a CMakeLists.txt that calls qim_add_library) says in
   a line "# May use: a, b." (or "# May use: nothing.") which other libraries
   it may use, and its sources include headers of those libraries only.
2. A library whose CMakeLists.txt has an "#   order: a b c" line keeps its
   inner folders in that order: a file includes headers of its own folder and
   of the folders before it. Ties against the order are listed below it as
   "#   tie: H1 H2" (headers any folder may include) or "#   tie: F -> H"
   (one file may include one header); a header of the first kind includes
   no header of its library but others of that kind.
3. With GRAPH.dot (CMake's --graphviz output), the dependency graph of the
   build targets has no cycle.

Exits 1 and names every fault; prints nothing when all holds.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inc")
NOT_LIBRARIES = ("tests", "fuzz", "bench", "build", "scripts", "cmake", ".git")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.M)


def tree_files():
    """The files of the tree, relative to the root: git's view when there is one."""
    try:
        out = subprocess.run(
            ["git", "ls-files", "--cached", "--others", "--exclude-standard"],
            cwd=ROOT, check=True, capture_output=True, text=True).stdout
        return [f for f in out.splitlines() if os.path.isfile(os.path.join(ROOT, f))]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, dirs, names in os.walk(ROOT):
            dirs[:] = [d for d in dirs if os.path.relpath(os.path.join(folder, d), ROOT)
                       not in NOT_LIBRARIES]
            files += [os.path.relpath(os.path.join(folder, n), ROOT) for n in names]
        return files


def owner(path, folders):
    """The library folder a path lies in (the longest that holds it), or None."""
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
        return f.read()


def library_folders(files, faults):
    """folder -> (library name, allowed folders, inner order, ties)."""
    found = {}
    for path in files:
        if os.path.basename(path) != "CMakeLists.txt":
            continue
        folder = os.path.dirname(path)
        if not folder or folder.split("/")[0] in NOT_LIBRARIES:
            continue
        text = read(path)
        call = re.search(r"qim_add_library\(\s*([A-Za-z0-9_]+)", text)
        if call:
            found[folder] = (call.group(1), text)
    names = {name: folder for folder, (name, _) in found.items()}
    libraries = {}
    for folder, (name, text) in found.items():
        uses = re.search(r"^#\s*May use:\s*(.*?)\.?\s*$", text, re.M)
        allowed = set()
        if uses is None:
            faults.append("%s/CMakeLists.txt: no '# May use: ...' line" % folder)
        elif uses.group(1).strip() != "nothing":
            for item in re.split(r"[,\s]+", uses.group(1).strip()):
                if item not in names:
                    faults.append("%s/CMakeLists.txt: '%s' in '# May use:' is no library"
                                  % (folder, item))
                else:
                    allowed.add(names[item])
        order = re.search(r"^#\s+order:\s*(.*)$", text, re.M)
        inner = order.group(1).split() if order else []
        ties = []
        for tie in re.findall(r"^#\s+tie:\s*(.*)$", text, re.M):
            if "->" in tie:
                source, header = (part.strip() for part in tie.split("->", 1))
                ties.append((source, header))
            else:
                ties += [("*", header) for header in tie.split()]
        libraries[folder] = (name, allowed, inner, ties)
    return libraries


def check_includes(files, libraries, faults):
    folders = list(libraries)
    for path in files:
        if not path.endswith(SOURCE_SUFFIXES):
            continue
        home = owner(path, folders)
        if home is None:
            continue
        name, allowed, inner, ties = libraries[home]
        text = read(path)
        for match in INCLUDE.finditer(text):
            header = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            target = owner(header, folders)
            if target is None or target == home:
                pass
            elif target not in allowed:
                faults.append("%s:%d: %s includes %s of library %s, which it may not use"
                              % (path, line, name, header, libraries[target][0]))
                continue
            if target != home or not inner:
                continue
            here = path[len(home) + 1:].split("/")[0]
            there = header[len(home) + 1:].split("/")[0]
            if here not in inner or there not in inner:
                continue
            if inner.index(there) <= inner.index(here):
                continue
            if any(h == header and s in ("*", path) for s, h in ties):
                continue
            faults.append("%s:%d: %s/%s includes %s, which stands after it in the order %s"
                          % (path, line, home, here, header, " ".join(inner)))


def check_ties(libraries, faults):
    """A header any folder may include includes nothing of its library but such headers."""
    for folder, (name, _, _, ties) in libraries.items():
        floor = {h for s, h in ties if s == "*"}
        for header in sorted(floor):
            if not os.path.isfile(os.path.join(ROOT, header)):
                faults.append("%s/CMakeLists.txt: tie header %s does not exist" % (folder, header))
                continue
            for match in INCLUDE.finditer(read(header)):
                included = match.group(1)
                if included.startswith(folder + "/") and included not in floor:
                    faults.append("%s: a tie of %s, but it includes %s" % (header, name, included))


def check_graph(dot, faults):
    """No cycle in the target graph of CMake's --graphviz output."""
    labels = {}
    edges = {}
    with open(dot, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for line in lines:
        node = re.match(r'\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"', line)
        if node:
            labels[node.group(1)] = node.group(2)
            continue
        edge = re.match(r'\s*"(node\d+)"\s*->\s*"(node\d+)"', line)
        if edge:
            edges.setdefault(edge.group(1), set()).add(edge.group(2))
    state = {}
    for start in labels:
        if state.get(start):
            continue
        # Iterative depth-first walk; state 1 on the path, 2 done.
        path = [(start, iter(sorted(edges.get(start, ()))))]
        state[start] = 1
        while path:
            node, children = path[-1]
            child = next(children, None)
            if child is None:
                state[node] = 2
                path.pop()
            elif state.get(child) == 1:
                cycle = [n for n, _ in path]
                cycle = cycle[cycle.index(child):] + [child]
                faults.append("build graph cycle: " + " -> ".join(labels.get(n, n) for n in cycle))
                state[child] = 2
            elif not state.get(child):
                state[child] = 1
                path.append((child, iter(sorted(edges.get(child, ())))))


def main():
    faults = []
    files = tree_files()
    libraries = library_folders(files, faults)
    check_includes(files, libraries, faults)
    check_ties(libraries, faults)
    if len(sys.argv) > 1:
        check_graph(sys.argv[1], faults)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
