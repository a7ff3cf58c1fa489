#!/usr/bin/env bash
# TesselRT as a user meets it: started beside a small container of its name
# on a display of its own (a private Xvfb, so that no other program's window
# lies over it), its main patcher's window is found by its title, the pad in
# it is clicked with xdotool as the system delivers a click, and the
# object behind the pad answers on the console. A screenshot of the window
# goes to the log folder.
# usage: window_click.sh TesselRT tesselpack samplepad.tse64 samplereport.tse64 PATCHER LOGDIR
set -u
app="$1" pack="$2" pad="$3" report="$4" patcher="$5" logs="$6"
. "$(dirname "$0")/../support/desktop_session.sh"
desktop_session TESSEL_CLICK_UNDER_XVFB "$@"
mkdir -p "$logs"

# The application in a folder of its own, its container beside it: the
# clicked patcher as the main patcher, the two plug-ins its boxes need.
bundle_application "$app"
cp "$patcher" "$work/click.tesselpat"
"$pack" -o "$bundle/TesselRT.tsf" --open click.tesselpat --main click.tesselpat \
  --type samplepad.tse64=ts64 --type samplereport.tse64=ts64 \
  "$work/click.tesselpat" "$pad" "$report" >"$work/pack" 2>&1 || { cat "$work/pack"; fail "no container"; }

# Starts TesselRT and waits for its main patcher's window ($window).
start() { start_bundle click; }

start
sleep 0.5 # the first paint

# The pad covers 20..220 x 40..190 of the canvas; the window's menu bar
# lies above the canvas, so the click goes well inside it.
xwd -silent -id "$window" -out "$logs/window_click_before.xwd" 2>/dev/null
answered() {
  for _ in $(seq 1 "$1"); do
    grep -q "samplereport: bang" "$out" && return 0
    sleep 0.1
  done
  return 1
}
xdotool mousemove --sync --window "$window" 100 140 click 1
clicks=1
unanswered=
if ! answered 100; then
  # On a heavily loaded machine a click has once gone unanswered with the
  # window painted and the application alive. A second click tells a lost
  # event from an application that no longer answers; the first is
  # reported either way.
  echo "WARNING: the first click was not answered within 10 s; clicking again"
  xdotool mousemove --sync --window "$window" 110 150 click 1
  clicks=2
  answered 150 || unanswered=1
fi
xwd -silent -id "$window" -out "$logs/window_click_after.xwd" 2>/dev/null
echo "screenshots: $logs/window_click_before.xwd $logs/window_click_after.xwd"
if [ -n "$unanswered" ]; then
  if command -v gdb >/dev/null; then
    gdb -p "$pid" -batch -ex "thread apply all bt" >"$logs/window_click_threads.txt" 2>&1
    echo "threads: $logs/window_click_threads.txt"
    head -200 "$logs/window_click_threads.txt"
  fi
  fail "the click was not answered"
fi
# A first click answered late, after the second was made, is answered
# still once: never more answers than clicks.
[ "$(grep -c "samplereport: bang" "$out")" -le "$clicks" ] || fail "one click, one answer"

first_geometry=$(xdotool getwindowgeometry "$window" | tail -n +2)
quit
cat "$out"

# A second launch reopens the windows the first one left open: its main
# patcher's window again, where it stood and at its size, and no other.
ls "$XDG_CONFIG_HOME"/Hollowbrook/*/tesselworkspace-*.txt >/dev/null 2>&1 ||
  fail "the first run left no workspace for the next"
out="$work/console-again"
start
sleep 1 # the previous run's windows are reopened after the first shows
windows=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)
[ "$windows" = 1 ] || fail "the second launch shows $windows windows, not the main patcher's alone"
again_geometry=$(xdotool getwindowgeometry "$window" | tail -n +2)
[ "$again_geometry" = "$first_geometry" ] ||
  fail "the main patcher's window moved between launches: $first_geometry, then $again_geometry"
quit
exit 0
