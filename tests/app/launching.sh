#!/usr/bin/env bash
# Launching TesselRT while it runs, as a user does: a second launch on the
# same display hands its file to the running one, says so in one line and
# ends; a launch on another display runs on its own there, with temporary
# folders of its own, so that neither its start nor its end takes a file
# from the first one's.
# usage: launching.sh TesselRT PATCHER
set -u
app="$1" patcher="$2"
. "$(dirname "$0")/../support/desktop_session.sh"
desktop_session TESSEL_LAUNCH_UNDER_XVFB "$@"
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 0; }

bundle_application "$app"
cp "$patcher" "$work/handed.tesselpat"
export TESSEL_DEBUG_OUTPUT=1

# A second display, on a server of its own.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/other_display" 2>/dev/null &
other_server=$!
other=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "$other" ] && kill -9 "$other" 2>/dev/null;
      kill "$other_server" 2>/dev/null; rm -rf "$work"' EXIT
waitfor 10 test -s "$work/other_display" || fail "the second display did not start"
other_display=":$(cat "$work/other_display")"

started() { grep -q "Tessel .* started" "$1"; }

"$bundle/TesselRT" >"$out" 2>&1 &
pid=$!
waitfor 30 started "$out" || fail "the first instance did not start"

# Files of the first instance in the temporary folders named after it.
run_temp="$XDG_CONFIG_HOME/Hollowbrook/Tessel 7 Preferences Files/temp64-TesselRT"
[ -d "$run_temp" ] || fail "no temporary folder $run_temp"
echo kept >"$run_temp/first_instance_file"
mkdir -p "$TMPDIR/TesselRT64"
echo kept >"$TMPDIR/TesselRT64/first_instance_file"

# The same display: the file goes to the running instance, one line says so.
second_out="$work/second"
timeout 20 "$bundle/TesselRT" "$work/handed.tesselpat" >"$second_out" 2>/dev/null
rc=$?
[ "$rc" = 0 ] || fail "the second launch ended with $rc"
lines=$(wc -l <"$second_out")
[ "$lines" = 1 ] || { cat "$second_out"; fail "the second launch printed $lines lines"; }
grep -q "^Tessel: the arguments went to the instance already running on display $DISPLAY" "$second_out" || {
  cat "$second_out"
  fail "the second launch did not say where its arguments went"
}
waitfor 20 titled "^handed$" || fail "the running instance did not open the file in a window"

# Another display: an instance of its own, which must leave the first's
# temporary files alone when it starts and when it ends.
other_out="$work/other"
DISPLAY="$other_display" "$bundle/TesselRT" >"$other_out" 2>&1 &
other=$!
waitfor 30 started "$other_out" || { cat "$other_out"; fail "the instance on $other_display did not start"; }
grep -q "the arguments went" "$other_out" && fail "the launch on $other_display handed over to the first display's"
[ -d "$run_temp-$other" ] || fail "the instance on $other_display has no temporary folder of its own"
for f in "$run_temp/first_instance_file" "$TMPDIR/TesselRT64/first_instance_file"; do
  [ -f "$f" ] || fail "the start on $other_display removed $f"
done
other_pid=$other
kill -TERM "$other"
wait "$other"
other=
[ -d "$run_temp-$other_pid" ] && fail "the instance on $other_display left its temporary folder"
for f in "$run_temp/first_instance_file" "$TMPDIR/TesselRT64/first_instance_file"; do
  [ -f "$f" ] || fail "the end on $other_display removed $f"
done
kill -0 "$pid" 2>/dev/null || fail "the first instance ended"

kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "the first instance ended with $rc"
echo "PASS"
