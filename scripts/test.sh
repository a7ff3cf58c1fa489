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
  # The toolkit is not instrumented there, so the normal build's archive of
  # it is linked instead of compiling it again.
  "$root/scripts/build.sh" "$root/build-sanitize" -DTESSEL_SANITIZE=ON -DTESSEL_BUILD_BENCH=OFF \
    -DTESSEL_PREBUILT_JUCE="$root/build/libtessel_juce.a"
  # Leaks count as failures; the system libraries' own lifetime allocations
  # are listed in the suppressions file.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
    LSAN_OPTIONS="suppressions=$root/tests/support/leak_suppressions.txt" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"
fi
# The fuzz targets, instrumented by clang, each for a bounded time from its
# seed corpus (skip with TESSEL_SKIP_FUZZ=1). New inputs go to a scratch
# folder; a crash leaves its input in build-fuzz/artifacts.
if [ "${TESSEL_SKIP_FUZZ:-0}" != 1 ]; then
  # One target per tests/fuzz/*_fuzz.cpp, its seeds in corpus/<name>. Only
  # the targets are built: the instrumented shared library would not link.
  targets=()
  for source in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" _fuzz.cpp)"); done
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSEL_FUZZ=ON >/dev/null
  cmake --build "$root/build-fuzz" --target "${targets[@]/%/_fuzz}"
  mkdir -p "$root/build-fuzz/artifacts"
  # The runs are independent: as many at once as there are processors.
  run_fuzz_target() {
    local target="$1" scratch status=0
    scratch="$(mktemp -d)"
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$root/build-fuzz/fuzz/${target}_fuzz" -max_total_time=30 -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$root/build-fuzz/artifacts/${target}-" "$scratch" "$root/tests/fuzz/corpus/$target" \
      >"$root/build-fuzz/artifacts/${target}.log" 2>&1 || status=$?
    rm -rf "$scratch"
    if [ "$status" -ne 0 ]; then
      tail -n 60 "$root/build-fuzz/artifacts/${target}.log"
      echo "fuzz target ${target} failed (exit $status); its log: build-fuzz/artifacts/${target}.log"
    else
      echo "fuzz target ${target}: $(grep -o 'Done [0-9]* runs' "$root/build-fuzz/artifacts/${target}.log" || echo done)"
    fi
    return "$status"
  }
  export -f run_fuzz_target
  export root
  printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_fuzz_target "$@"' _ {}
fi
echo "all tests passed"
