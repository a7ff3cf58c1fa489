#!/usr/bin/env bash
# Configures and builds one build tree:
#   build.sh [build-dir] [extra cmake args...] [--target NAME...]
# Everything after --target names what to build (default: the whole tree).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
cmake_args=()
targets=()
while [ $# -gt 0 ]; do
  if [ "$1" = --target ]; then
    shift
    targets+=("$@")
    break
  fi
  cmake_args+=("$1")
  shift
done
# Line tables and function names only (-g1): enough for a profile and a
# stack trace, and about an eighth less compile time than full debug
# information, which a clean build on two cores feels. Extra arguments come
# last, so a tree for a debugger can still ask for -g.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  ${cmake_args[@]+"${cmake_args[@]}"} >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" --target "${targets[@]}"
else
  cmake --build "$dir"
fi
