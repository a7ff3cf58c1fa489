#!/usr/bin/env python3
"""Fails when a layer's archive calls a layer above it.

The build runs this before it links libTesselAPI.so, with the layer archives
from the bottom up (cmake/layers.txt). An include that runs up is refused by
the compiler already, since a lower archive sees only the folders up to its
own; this finds the call made through a declaration of its own: a symbol an
archive leaves undefined that neither it nor an archive below it defines,
but one above it does.

Usage: check_layer_calls.py NAME=ARCHIVE ... (bottom up)
"""

import subprocess
import sys


def symbols(archive):
    """The global symbols an archive defines and those it leaves undefined."""
    out = subprocess.run(["nm", "-g", "-P", archive], check=True, capture_output=True,
                         text=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        # Member headers ("lib.a[x.o]:") have no type letter.
        if len(fields) < 2 or len(fields[1]) != 1:
            continue
        (undefined if fields[1] in "Uw" else defined).add(fields[0])
    return defined, undefined - defined


def demangle(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), check=True,
                             capture_output=True, text=True).stdout
        return out.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return list(names)


def main(argv):
    layers = []
    for arg in argv:
        name, sep, path = arg.partition("=")
        if not sep:
            print(__doc__, file=sys.stderr)
            return 2
        layers.append((name, *symbols(path)))
    failures = 0
    below = set()
    for i, (name, defined, undefined) in enumerate(layers):
        below |= defined
        for upper, upper_defined, _ in layers[i + 1:]:
            calls = sorted((undefined - below) & upper_defined)
            for symbol, readable in zip(calls, demangle(calls)):
                print(f"{name} calls {upper}, a layer above it: {readable}", file=sys.stderr)
            failures += len(calls)
    if failures:
        print(f"{failures} upward calls; a lower layer must reach an upper one through a service "
              "it declares and the upper layer installs", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
