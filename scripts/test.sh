#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# then the sanitizer build (skip it with TESSEL_SKIP_SANITIZE=1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

# GUI tests need a display: start a private Xvfb when there is none.
if [ -z "${DISPLAY:-}" ]; then
  display=":$((90 + RANDOM % 500))"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY="$display"
fi

jobs=$(nproc)
"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

if [ "${TESSEL_SKIP_SANITIZE:-0}" != 1 ]; then
  "$root/scripts/build.sh" "$root/build-sanitize" -DTESSEL_SANITIZE=ON -DTESSEL_BUILD_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"
fi
echo "all tests passed"
