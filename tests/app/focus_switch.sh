#!/usr/bin/env bash
# TesselRT going to the background and coming back, as a user meets it: the
# focus moves to another program's window and back to the patcher's window
# (xdotool, on a display of its own). Each change is told to the patcher
# windows' views; nothing on the console may complain about it.
# usage: focus_switch.sh TesselRT PATCHER
set -u
app="$1" patcher="$2"
. "$(dirname "$0")/../support/desktop_session.sh"
desktop_session TESSEL_FOCUS_UNDER_XVFB "$@"
command -v xlogo >/dev/null || { echo "SKIP: xlogo (another program's window) is not installed"; exit 0; }

bundle_application "$app"
cp "$patcher" "$work/focus.tesselpat"

found() { xdotool search --all --onlyvisible ${2:+--pid "$2"} --name "$1" >/dev/null 2>&1; }

"$bundle/TesselRT" "$work/focus.tesselpat" >"$out" 2>&1 &
pid=$!
waitfor 30 found "^focus$" "$pid" || fail "no window titled \"focus\""
window=$(xdotool search --all --onlyvisible --pid "$pid" --name "^focus$" | head -1)
xlogo -geometry 100x100+900+600 >/dev/null 2>&1 &
other=$!
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; kill "$other" 2>/dev/null; rm -rf "$work"' EXIT
waitfor 30 found "^xlogo$" || fail "no other program's window"
logo=$(xdotool search --onlyvisible --name "^xlogo$" | head -1)
sleep 0.5 # the first paint

for w in "$window" "$logo" "$window" "$logo" "$window"; do
  xdotool windowfocus --sync "$w" 2>/dev/null
  sleep 0.3
done
kill -0 "$pid" 2>/dev/null || fail "TesselRT ended while the focus moved"
if grep -q "processactive" "$out"; then fail "a change of foreground was refused"; fi
quit
echo "PASS"
