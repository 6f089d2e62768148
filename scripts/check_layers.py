#!/usr/bin/env python3
"""Layers only look down: fails when a source includes a higher layer or a
library's CMake DEPS name one.

    check_layers.py [ROOT]     ROOT is the source tree (default: this one)

A file may include its own layer and any lower one; system and third-party
headers are not ours and pass. Upward calls go through the hook tables, not
through includes.
"""

import os
import re
import sys

# Low to high.
LAYERS = ["common", "host", "foundation", "platform", "graphics", "window", "wm", "controls", "dialogs",
          "page_tool", "engine", "wizard", "program"]
RANK = {name: i for i, name in enumerate(LAYERS)}
# The layers an include can name by its first folder; the program is
# included by nobody.
INCLUDABLE = set(LAYERS) - {"program"}
INSTALLER_LAYERS = {"engine", "wizard"}
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
ADD_LIBRARY = re.compile(r"\bvexo_add_library\s*\(([^)]*)\)", re.S)
CMAKE_KEYWORDS = {"SOURCES", "DEPS"}


def layer_of(root, path):
    """The layer a file under root belongs to; None for a file outside the
    layered folders, or a "?name" for a code folder not in LAYERS."""
    parts = os.path.relpath(path, root).split(os.sep)
    if len(parts) < 2:
        return None
    if parts[0] == "code":
        if len(parts) < 3:
            return None
        return parts[1] if parts[1] in RANK and parts[1] != "program" else "?" + parts[1]
    if parts[0] == "installer":
        return parts[1] if len(parts) > 2 and parts[1] in INSTALLER_LAYERS else "program"
    return None


def source_files(root):
    for top in ("code", "installer"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def include_lines(path):
    """(line number, include text) of each include outside comments."""
    in_comment = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            if in_comment:
                end = line.find("*/")
                if end < 0:
                    continue
                line, in_comment = line[end + 2:], False
            line = re.sub(r"/\*.*?\*/", " ", line)
            start = line.find("/*")
            if start >= 0:
                line, in_comment = line[:start], True
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def included_layer(root, path, quote, name):
    """The layer an include reaches; None when it is not ours."""
    first = name.split("/")[0]
    if first in INCLUDABLE:
        return first
    if quote == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
        if os.path.isfile(beside):
            return layer_of(root, beside)
    return None


def check_includes(root, faults):
    count = 0
    for path in source_files(root):
        count += 1
        rel = os.path.relpath(path, root)
        own = layer_of(root, path)
        if own is None:
            continue
        if own.startswith("?"):
            faults.append(f"{rel}:1: folder code/{own[1:]} is not in the layer order")
            continue
        for number, quote, name in include_lines(path):
            target = included_layer(root, path, quote, name)
            if target is None or target.startswith("?"):
                continue
            if RANK[target] > RANK[own]:
                faults.append(f'{rel}:{number}: {own} includes {target} ("{name}"), a higher layer')
    return count


def strip_cmake_comments(text):
    # Keeps the line breaks so that offsets still give line numbers.
    return re.sub(r"#[^\n]*", lambda m: " " * len(m.group(0)), text)


def check_libraries(root, faults):
    count = 0
    lists = []
    for top in ("code", "installer"):
        base = os.path.join(root, top)
        if os.path.isdir(base):
            for sub in sorted(os.listdir(base)):
                path = os.path.join(base, sub, "CMakeLists.txt")
                if os.path.isfile(path):
                    lists.append(path)
    for path in lists:
        rel = os.path.relpath(path, root)
        folder_layer = layer_of(root, path)
        with open(path, encoding="utf-8") as f:
            text = strip_cmake_comments(f.read())
        for m in ADD_LIBRARY.finditer(text):
            count += 1
            tokens = [(t.group(0), m.start(1) + t.start()) for t in re.finditer(r"\S+", m.group(1))]
            if not tokens:
                continue
            lib, lib_at = tokens[0]
            lib_line = text.count("\n", 0, lib_at) + 1
            own = lib[len("vexo_"):] if lib.startswith("vexo_") else None
            if own not in INCLUDABLE:
                faults.append(f"{rel}:{lib_line}: library {lib} is not named after a layer")
                continue
            if own != folder_layer:
                faults.append(f"{rel}:{lib_line}: library {lib} of layer {own} is declared in the folder of "
                              f"layer {folder_layer}")
            section = None
            for token, at in tokens[1:]:
                if token in CMAKE_KEYWORDS:
                    section = token
                    continue
                if section != "DEPS" or not token.startswith("vexo_"):
                    continue
                line = text.count("\n", 0, at) + 1
                dep = token[len("vexo_"):]
                if dep not in INCLUDABLE:
                    faults.append(f"{rel}:{line}: {lib} links {token}, which is not a layer's library")
                elif RANK[dep] >= RANK[own]:
                    faults.append(f"{rel}:{line}: {own} links {dep} ({token}), not a lower layer")
    return count


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    if not os.path.isdir(os.path.join(root, "code")):
        print(f"check_layers: {root} has no code folder", file=sys.stderr)
        return 2
    faults = []
    files = check_includes(root, faults)
    libraries = check_libraries(root, faults)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"check_layers: {len(faults)} upward reach(es); order, low to high: {', '.join(LAYERS)}",
              file=sys.stderr)
        return 1
    print(f"check_layers: {files} files and {libraries} libraries look only down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
