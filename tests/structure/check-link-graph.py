#!/usr/bin/env python3
"""Checks the project's link graph as `cmake --graphviz` draws it.

- No cycle: no library of ours needs, directly or through others, a library
  that needs it.
- The tools link only what they use: no window system (fltk and the X and font
  libraries under it) for kespack, kesinfo and kesmachine, no terminal library
  (the text driver, ncurses, terminfo) for any of them nor kesinstall, and no
  SQLite for kespack and kesinfo. Their built programs are looked at with ldd
  as well.

usage: check-link-graph.py SOURCE_DIR BUILD_DIR [CMAKE_ARGS...]
BUILD_DIR is the configured build whose programs ldd reads; the graph comes
from a fresh configuration of SOURCE_DIR in a temporary folder, made again
only when a build file (CMakeLists.txt, cmake/*.cmake) or the arguments
changed since the graph kept in BUILD_DIR was drawn.
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile

WINDOW_SYSTEM = re.compile(r"fltk|X11|libX|Xft|fontconfig|freetype", re.IGNORECASE)
SQLITE = re.compile(r"sqlite", re.IGNORECASE)
TERMINAL = re.compile(r"driver_text|curses|tinfo", re.IGNORECASE)
FORBIDDEN = {
    "kespack": [WINDOW_SYSTEM, SQLITE, TERMINAL],
    "kesinfo": [WINDOW_SYSTEM, SQLITE, TERMINAL],
    "kesmachine": [WINDOW_SYSTEM, TERMINAL],
    "kesinstall": [WINDOW_SYSTEM, TERMINAL],
}
PROGRAM_PATHS = {
    "kespack": "tools/kespack/kespack",
    "kesinfo": "tools/kesinfo/kesinfo",
    "kesmachine": "tools/kesmachine/kesmachine",
    "kesinstall": "tools/kesinstall/kesinstall",
}


def read_graph(dot_text):
    labels = dict(re.findall(r'^\s*"(node\d+)" \[ label = "([^"]*)"', dot_text, re.MULTILINE))
    edges = {name: set() for name in labels.values()}
    for source, target in re.findall(r'^\s*"(node\d+)" -> "(node\d+)"', dot_text, re.MULTILINE):
        edges[labels[source]].add(labels[target])
    return edges


def cycles(edges):
    """The strongly connected components with more than one member (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in sorted(edges.get(node, ())):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1 or node in edges.get(node, ()):
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def reachable(edges, start):
    seen, todo = set(), [start]
    while todo:
        node = todo.pop()
        for target in edges.get(node, ()):
            if target not in seen:
                seen.add(target)
                todo.append(target)
    return seen


def build_files_digest(source, cmake_args):
    """A digest of every build file of the tree and of the arguments."""
    digest = hashlib.sha256("\0".join(cmake_args).encode())
    for folder, subfolders, files in os.walk(source):
        subfolders[:] = sorted(d for d in subfolders
                               if not d.startswith(".") and not d.startswith("build"))
        for name in sorted(files):
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                path = os.path.join(folder, name)
                digest.update(os.path.relpath(path, source).encode() + b"\0")
                with open(path, "rb") as build_file:
                    digest.update(build_file.read())
    return digest.hexdigest()


def link_graph(source, build, cmake_args):
    """The graph's text: kept in BUILD_DIR for the build files it was drawn from."""
    kept = os.path.join(build, "link-graph.dot")
    stamp = "// build files " + build_files_digest(source, cmake_args) + "\n"
    if os.path.exists(kept):
        with open(kept, encoding="utf-8") as graph:
            text = graph.read()
        if text.startswith(stamp):
            return text
    with tempfile.TemporaryDirectory() as scratch:
        dot = os.path.join(scratch, "graph.dot")
        subprocess.run(["cmake", "-S", source, "-B", scratch, "--graphviz=" + dot,
                        "-DKES_BUILD_TESTS=OFF", *cmake_args],
                       check=True, stdout=subprocess.DEVNULL)
        with open(dot, encoding="utf-8") as graph:
            text = stamp + graph.read()
    with open(kept + ".new", "w", encoding="utf-8") as graph:
        graph.write(text)
    os.replace(kept + ".new", kept)
    return text


def main():
    source, build, cmake_args = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    edges = read_graph(link_graph(source, build, cmake_args))

    for component in cycles(edges):
        failures.append("cycle among " + ", ".join(component))
    for program, patterns in FORBIDDEN.items():
        if program not in edges:
            failures.append(program + " is not in the graph")
            continue
        for library in sorted(reachable(edges, program)):
            if any(pattern.search(library) for pattern in patterns):
                failures.append(program + " links " + library)
        path = os.path.join(build, PROGRAM_PATHS[program])
        shared = subprocess.run(["ldd", path], check=True, capture_output=True, text=True).stdout
        for line in shared.splitlines():
            name = line.split()[0] if line.split() else ""
            if any(pattern.search(name) for pattern in patterns):
                failures.append(program + " needs " + name + " at run time")

    for failure in failures:
        print(failure)
    if not failures:
        print(f"{len(edges)} targets and libraries, no cycle; the tools link only what they use")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
