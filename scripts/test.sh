#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# then the sanitizer build (skip it with TESSEL_SKIP_SANITIZE=1) and the
# fuzz runs (TESSEL_SKIP_FUZZ=1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

# No include may run up the layer order (cmake/layers.txt); the list of any
# that does is printed before the build starts.
python3 "$root/scripts/check_layers.py"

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

# The sanitizer tree is built by clang and also carries the fuzzer's
# coverage, so the fuzz targets link the same instrumented core the tests
# run. The toolkit is not instrumented there: the normal build's archive of
# it is linked instead of compiling it again.
san="$root/build-sanitize"
if [ "${TESSEL_SKIP_SANITIZE:-0}" != 1 ] || [ "${TESSEL_SKIP_FUZZ:-0}" != 1 ]; then
  cmake -S "$root" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTESSEL_SANITIZE=ON -DTESSEL_BUILD_BENCH=OFF -DTESSEL_PREBUILT_JUCE="$root/build/libtessel_juce.a" >/dev/null
fi
if [ "${TESSEL_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake --build "$san"
  # Leaks count as failures; the system libraries' own lifetime allocations
  # are listed in the suppressions file.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
    LSAN_OPTIONS="suppressions=$root/tests/support/leak_suppressions.txt" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$san" --output-on-failure -j "$jobs"
fi
# The fuzz targets, each for a bounded time from its seed corpus (skip with
# TESSEL_SKIP_FUZZ=1). New inputs go to a scratch folder; a crash leaves its
# input in build-sanitize/artifacts.
if [ "${TESSEL_SKIP_FUZZ:-0}" != 1 ]; then
  # One target per tests/fuzz/*_fuzz.cpp, its seeds in corpus/<name>.
  targets=()
  for source in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" _fuzz.cpp)"); done
  cmake --build "$san" --target "${targets[@]/%/_fuzz}"
  mkdir -p "$san/artifacts"
  # The runs are independent: as many at once as there are processors.
  run_fuzz_target() {
    local target="$1" scratch status=0
    scratch="$(mktemp -d)"
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$san/fuzz/${target}_fuzz" -max_total_time=30 -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$san/artifacts/${target}-" "$scratch" "$root/tests/fuzz/corpus/$target" \
      >"$san/artifacts/${target}.log" 2>&1 || status=$?
    rm -rf "$scratch"
    if [ "$status" -ne 0 ]; then
      tail -n 60 "$san/artifacts/${target}.log"
      echo "fuzz target ${target} failed (exit $status); its log: build-sanitize/artifacts/${target}.log"
    else
      echo "fuzz target ${target}: $(grep -o 'Done [0-9]* runs' "$san/artifacts/${target}.log" || echo done)"
    fi
    return "$status"
  }
  export -f run_fuzz_target
  export root san
  printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_fuzz_target "$@"' _ {}
fi
echo "all tests passed"
