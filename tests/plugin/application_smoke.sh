#!/usr/bin/env bash
# Starts TesselRT on a display (a private Xvfb when there is none), waits for
# its start-up report, hands it a second launch's arguments, asks it to quit
# with SIGTERM, and expects a clean exit with its preference file written.
# Configuration and runtime folders are private to the run.
set -u
app="$1"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null && [ -z "${TESSEL_SMOKE_UNDER_XVFB:-}" ]; then
  TESSEL_SMOKE_UNDER_XVFB=1 exec xvfb-run -a "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
out="$work/out"

fail() { echo "$1"; cat "$out"; kill -9 "$pid" 2>/dev/null; exit 1; }

"$app" >"$out" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  grep -q "Tessel .* started" "$out" && break
  sleep 0.1
done
grep -q "Tessel .* started" "$out" || fail "TesselRT did not report its start"
grep -q "unable to load TesselAudio.dll!" "$out" && fail "the audio engine did not load"

# A second launch hands its arguments to the running instance and ends at once.
"$app" "a file with blanks.tesselpat" >"$work/second" 2>&1
second=$?
[ "$second" = 0 ] || { cat "$work/second"; fail "the second launch ended with $second"; }
kill -0 "$pid" 2>/dev/null || fail "the first instance ended"

kill -TERM "$pid"
wait "$pid"
rc=$?
cat "$out"
[ "$rc" = 0 ] || { echo "exit status $rc"; exit 1; }
grep -q "Tessel stopping" "$out" || { echo "no clean shutdown"; exit 1; }
prefs="$XDG_CONFIG_HOME/Hollowbrook/Tessel 7 Preferences Files/tesselpreferences.tesselpref"
grep -q '"preferences"' "$prefs" || { echo "no preference file written"; exit 1; }
exit 0
