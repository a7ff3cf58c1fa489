#!/usr/bin/env python3
"""Lists the #include lines that cross subsystem folders and reports each one
that runs up the layer order, so the rule "a layer calls only the layers
below it" is checked rather than only written down.

The order is the folder layout of the runtime, from the bottom up. platform/
is below everything. kernel/ and object/ are one layer by design: outlets,
inlets and typed dispatch read class records, and classes, the registry and
dictionaries are built from the kernel's collections, so each needs the other.
Every other folder is a layer of its own: a folder may include only folders
listed before it (or its own). The later subsystems (builtins/ onwards) are ordered the
same way, by the order they are built in; none of them is a peer of another.

The public headers count as part of their layer: include/tessel/<folder>/ and
include/tessel/<folder>.h belong to <folder>; include/tessel/export.h (the
linkage macros) belongs to platform/; include/tessel/tessel.h, which includes
every subsystem, is above them all. Tests, benchmarks, tools and plug-ins sit
above the runtime and are not checked, nor is the stand-in audio engine
(platform/tesselaudio/), which links the plug-in interface as a plug-in does.

Usage: check_layers.py [--list | --arrows | --all | --count] [--report-only]
  (default)      print each upward include; exit 1 when there is one
  --list         the same list, one "file:line: from -> to  include" a line
  --arrows       the folder-to-folder arrows with their counts, upward marked
  --all          every include that crosses folders, upward or not
  --count        only the summary line
  --report-only  print as asked but always exit 0 (for CI while the list
                 is not empty yet)
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# From the bottom up; folders in one group are one layer.
LAYERS = [
    ["platform"],
    ["kernel", "object"],
    ["runtime"],
    ["files"],
    ["app"],
    ["patcher"],
    ["graphics"],
    ["box"],
    ["patcherview"],
    ["builtins"],
    ["editing"],
    ["params"],
    ["uikit"],
    ["inspector"],
    ["dataview"],
    ["media"],
    ["browser"],
    ["projects"],
]
TOP = "tessel.h"  # the umbrella header: above every layer

LEVEL = {folder: level for level, group in enumerate(LAYERS) for folder in group}
LEVEL[TOP] = len(LAYERS)

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp", ".inc")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
# Where quoted and angled includes are looked for, after the including file's
# own folder (the same search the build's include directories make).
SEARCH_DIRS = [ROOT, os.path.join(ROOT, "include"),
               os.path.join(ROOT, "platform", "tesselaudio", "include")]


def folder_of(path):
    """The layer folder a file belongs to, or None when it is outside them."""
    rel = os.path.relpath(path, ROOT).split(os.sep)
    if rel[0] in LEVEL:
        return rel[0]
    if rel[0] == "include" and len(rel) >= 3 and rel[1] == "tessel":
        name = rel[2]
        if len(rel) == 3:
            if name == TOP:
                return TOP
            if name == "export.h":
                return "platform"
            name = name[:-2] if name.endswith(".h") else name
        return name if name in LEVEL else None
    return None


def resolve(including_file, text, quoted):
    dirs = ([os.path.dirname(including_file)] if quoted else []) + SEARCH_DIRS
    for d in dirs:
        candidate = os.path.normpath(os.path.join(d, text))
        if os.path.isfile(candidate):
            return candidate
    return None


OUTSIDE = [os.path.join(ROOT, "platform", "tesselaudio")]


def checked_files():
    roots = [os.path.join(ROOT, f) for group in LAYERS for f in group]
    roots.append(os.path.join(ROOT, "include", "tessel"))
    for top in roots:
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames[:] = sorted(d for d in dirnames if os.path.join(dirpath, d) not in OUTSIDE)
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(dirpath, name)


def crossings():
    """Yields (file, line, from folder, to folder, included text)."""
    for path in checked_files():
        source = folder_of(path)
        if source is None or source == TOP:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_LINE.match(line)
                if not m:
                    continue
                target_file = resolve(path, m.group(2), m.group(1) == '"')
                if target_file is None:
                    continue  # a system or toolkit header
                target = folder_of(target_file)
                if target is None or target == source:
                    continue
                yield os.path.relpath(path, ROOT), number, source, target, m.group(2)


def is_upward(source, target):
    return LEVEL[target] > LEVEL[source]


def main(argv):
    mode = "list"
    report_only = False
    for arg in argv:
        if arg == "--report-only":
            report_only = True
        elif arg in ("--list", "--arrows", "--all", "--count"):
            mode = arg[2:]
        else:
            print(__doc__, file=sys.stderr)
            return 2
    found = list(crossings())
    upward = [c for c in found if is_upward(c[2], c[3])]
    if mode in ("list", "all"):
        for path, number, source, target, text in (upward if mode == "list" else found):
            mark = "  UP" if is_upward(source, target) and mode == "all" else ""
            print(f"{path}:{number}: {source} -> {target}  {text}{mark}")
    elif mode == "arrows":
        arrows = {}
        for _, _, source, target, _ in found:
            arrows[(source, target)] = arrows.get((source, target), 0) + 1
        for (source, target), n in sorted(arrows.items(), key=lambda a: (LEVEL[a[0][0]], a[0][0], LEVEL[a[0][1]], a[0][1])):
            print(f"{source:12} -> {target:12} {n:5}{'  UP' if is_upward(source, target) else ''}")
    files = len({c[0] for c in upward})
    summary = f"{len(upward)} upward includes in {files} files ({len(found)} crossing folders)"
    print(summary, file=sys.stdout if mode == "count" else sys.stderr)
    if upward and not report_only:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
