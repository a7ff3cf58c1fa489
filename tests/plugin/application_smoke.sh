#!/usr/bin/env bash
# Starts TesselRT on a display (a private Xvfb when there is none) three
# ways and checks its console output and exit status each time:
#  1. on its own (no container beside it): a second launch hands its argument (blanks included) to the
#     running instance as one path; SIGTERM quits it cleanly and the
#     preference file is written;
#  2. beside a container of its name: the run is standalone, the container
#     opens without an error, its marked entry is copied out, and after the
#     quit the temporary folders are gone;
#  3. beside a container that is no container: the error is posted once and
#     the run goes on and quits cleanly.
# Configuration, runtime and temporary folders are private to the run.
# usage: application_smoke.sh TesselRT tesselpack
set -u
app="$1"
pack="$2"
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null && [ -z "${TESSEL_SMOKE_UNDER_XVFB:-}" ]; then
  TESSEL_SMOKE_UNDER_XVFB=1 exec "$(dirname "$0")/../support/on_private_display.sh" -screen 0 1280x1024x24 -nolisten tcp -- "$0" "$@"
fi

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" TESSEL_DEBUG_OUTPUT=1
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
out=

fail() {
  echo "FAIL: $1"
  [ -n "$out" ] && cat "$out"
  exit 1
}

# start EXECUTABLE OUTPUT: runs it in the background until it reports its
# start (a debugger-output line, shown on the standard error with
# TESSEL_DEBUG_OUTPUT=1; the console itself says nothing of it).
start() {
  out="$2"
  "$1" >"$out" 2>&1 &
  pid=$!
  for _ in $(seq 1 150); do
    grep -q "^Tessel .* started" "$out" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "$1 did not report its start"
}

# stop: asks the running instance to quit and expects a clean exit.
stop() {
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" = 0 ] || fail "exit status $rc"
  grep -q "^Tessel stopping" "$out" || fail "no clean shutdown"
}

count() { grep -c -F -- "$1" "$out"; }

# The executable is copied (not linked) into a folder of its own, so that
# its own path names that folder; the libraries are found through its run
# path.
bundle="$work/bundle"
mkdir -p "$bundle/resources"
cp "$app" "$bundle/TesselRT"
ln -s "$(cd "$(dirname "$app")/resources/support" && pwd)" "$bundle/resources/support"

# 1. On its own.
start "$bundle/TesselRT" "$work/alone"
grep -q "unable to load TesselAudio.dll!" "$out" && fail "the audio engine did not load"
"$bundle/TesselRT" "a file with blanks.tesselpat" >"$work/second" 2>&1
second=$?
[ "$second" = 0 ] || { cat "$work/second"; fail "the second launch ended with $second"; }
# The whole argument arrived as one path, resolved in the sender's folder:
# the loader reports that file (which does not exist) by its whole name.
for _ in $(seq 1 50); do
  grep -q "a file with blanks.tesselpat: can't load" "$out" && break
  sleep 0.1
done
grep -q "^error: a file with blanks.tesselpat: can't load" "$out" || fail "the handed-over argument was not one path"
stop
prefs="$XDG_CONFIG_HOME/Hollowbrook/Tessel 7 Preferences Files/tesselpreferences.tesselpref"
grep -q '"preferences"' "$prefs" || fail "no preference file written"

# 2. Standalone, beside its container.
# The run options hold two malformed lines between good ones.
printf 'tessel setoption cantclosetoplevelpatchers 1;\r\nnobody_bound_here setoption overdrive 1;\r\ntessel setoptoin overdrive 1;\r\ntessel setoption no_such_option 1;\r\ntessel setoption searchformissingfiles 1;\r\n' >"$work/init*runoptions.txt"
printf 'readme\n' >"$work/readme.txt"
"$pack" -o "$bundle/TesselRT.tsf" --copytotemp readme.txt "$work/init*runoptions.txt" "$work/readme.txt" \
  >"$work/pack" 2>&1 || { cat "$work/pack"; fail "the test container could not be written"; }
start "$bundle/TesselRT" "$work/standalone"
grep -q "error opening file\|making directory" "$out" && fail "the container did not open"
# The run options were read: each malformed line reported once, the
# unknown option silently ignored.
for _ in $(seq 1 50); do
  grep -q "setoptoin" "$out" && break
  sleep 0.1
done
[ "$(count "nobody_bound_here: no such object")" = 1 ] || fail "the line to an unbound receiver was not reported once"
[ "$(count "doesn't understand \"setoptoin\"")" = 1 ] || fail "the misspelt selector was not reported once"
grep -q "no_such_option" "$out" && fail "an unknown option was reported"
copied=$(find "$TMPDIR" -name readme.txt | head -1)
[ -n "$copied" ] || fail "the marked entry was not copied out"
[ "$(cat "$copied")" = readme ] || fail "the copied entry lost its bytes"
stop
[ -e "$copied" ] && fail "the container's temporary files outlived the run"
[ -z "$(find "$TMPDIR" -mindepth 1 -maxdepth 1 -name 'TesselRT*')" ] || fail "the global temporary folder outlived the run"

# 3. A container file that is no container.
printf 'this is not a container at all, only text\n' >"$bundle/TesselRT.tsf"
start "$bundle/TesselRT" "$work/corrupt"
stop
[ "$(count "TesselRT.tsf: error")" = 1 ] || fail "the unreadable container was not reported exactly once"

exit 0
