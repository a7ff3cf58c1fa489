#!/usr/bin/env bash
# Quitting TesselRT with unsaved work, as a user meets it: a patcher is
# edited on its canvas with xdotool, the system asks the program to quit, the
# window's save question is answered with Return (Save), and the program
# writes the patcher to its file and ends.
# usage: quit_unsaved.sh TesselRT PATCHER
set -u
app="$1" patcher="$2"
. "$(dirname "$0")/../support/desktop_session.sh"
desktop_session TESSEL_QUIT_UNDER_XVFB "$@"

# The application in a folder of its own, without a container: it opens
# the patcher it is given.
bundle_application "$app"
cp "$patcher" "$work/edit.tesselpat"


"$bundle/TesselRT" "$work/edit.tesselpat" >"$out" 2>&1 &
pid=$!
waitfor 30 titled "^edit$" || fail "no window titled \"edit\""
window=$(xdotool search --all --onlyvisible --pid "$pid" --name "^edit$" | head -1)
sleep 0.5 # the first paint

# A new object box, typed and made: the title gains its unsaved mark.
xdotool mousemove --sync --window "$window" 100 250 click --repeat 2 --delay 80 1
sleep 0.3
xdotool type --delay 30 "print unsaved_work"
xdotool key Return
sleep 0.3
xdotool mousemove --sync --window "$window" 400 300 click 1
waitfor 10 titled "^edit\*$" || fail "the edit left the window without its unsaved mark"

kill -TERM "$pid"
waitfor 15 titled "^Tessel$" || fail "no save question"
question=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Tessel$" | head -1)
# The question takes keys once it has the focus, which a loaded machine may
# give it late: Return is pressed again while it stays open.
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$question" 2>/dev/null
  xdotool key Return
  waitfor 3 bash -c "! xdotool search --all --onlyvisible --pid $pid --name '^Tessel\$' >/dev/null 2>&1" && break
done
ended() { ! kill -0 "$pid" 2>/dev/null; }
if ! waitfor 15 ended; then
  titled "^Tessel$" && fail "the save question is still open"
  titled "^edit" && fail "the window is still open after the save question"
  fail "TesselRT is still running after its windows closed"
fi
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit status $rc"
grep -q "print unsaved_work" "$work/edit.tesselpat" || fail "the answer Save left the file without the new box"
echo "quit with unsaved work: saved and ended"
exit 0
