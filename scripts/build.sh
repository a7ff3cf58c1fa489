#!/usr/bin/env bash
# Configures and builds one build tree: build.sh [build-dir] [extra cmake args...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
# Line tables and function names only (-g1): enough for a profile and a
# stack trace, and about an eighth less compile time than full debug
# information, which a clean build on two cores feels. Extra arguments come
# last, so a tree for a debugger can still ask for -g.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "$@" >/dev/null
cmake --build "$dir"
