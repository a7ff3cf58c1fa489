#!/usr/bin/env python3
"""Lists the #include lines that cross subsystem folders and reports each one
that runs up the layer order, so the rule "a layer calls only the layers
below it" is checked rather than only written down.

The order is cmake/layers.txt, from the bottom up, which the build reads too:
a folder may include only its own layer and the layers listed before it.
platform/ is below everything; kernel/ and object/ are one layer by design.
The build refuses an upward include only between layers whose archives
differ; this script checks every layer, those that still share the top
archive among them.

The public headers count as part of their layer: include/tessel/<folder>/ and
include/tessel/<folder>.h belong to <folder>; include/tessel/export.h (the
linkage macros) belongs to platform/; include/tessel/tessel.h, which includes
every subsystem, is above them all. Tests, benchmarks, tools and plug-ins sit
above the runtime and are not checked, nor is the stand-in audio engine
(platform/tesselaudio/), which links the plug-in interface as a plug-in does.

Usage: check_layers.py [--list | --arrows | --all | --count] [--report-only] [--quiet]
  (default)      print each upward include; exit 1 when there is one
  --list         the same list, one "file:line: from -> to  include" a line
  --arrows       the folder-to-folder arrows with their counts, upward marked
  --all          every include that crosses folders, upward or not
  --count        only the summary line
  --report-only  print as asked but always exit 0 (for CI while the list
                 is not empty yet)
  --quiet        print nothing when no include runs up (the build's check)
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))



def read_layers():
    """The layers from the bottom up, each a list of its folders."""
    layers = []
    with open(os.path.join(ROOT, "cmake", "layers.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                layers.append(fields[2:])
    return layers


LAYERS = read_layers()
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
    """The layer folder a file belongs to, or None when it is outside them. A
    layer may hold a subfolder of another layer's folder (app/startup): the
    longest folder that holds the file wins."""
    rel = os.path.relpath(path, ROOT).split(os.sep)
    for n in range(len(rel) - 1, 0, -1):
        folder = "/".join(rel[:n])
        if folder in LEVEL:
            return folder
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
            # A subfolder that is a layer's folder of its own is walked as one.
            dirnames[:] = sorted(d for d in dirnames if os.path.join(dirpath, d) not in OUTSIDE
                                 and os.path.join(dirpath, d) not in roots)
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
    quiet = False
    for arg in argv:
        if arg == "--report-only":
            report_only = True
        elif arg == "--quiet":
            quiet = True
        elif arg in ("--list", "--arrows", "--all", "--count"):
            mode = arg[2:]
        else:
            print(__doc__, file=sys.stderr)
            return 2
    found = list(crossings())
    upward = [c for c in found if is_upward(c[2], c[3])]
    if quiet and not upward:
        return 0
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
