#!/usr/bin/env bash
# The dictionary window as a user opens it: a double click on a "dvwindow"
# box of a locked patcher opens the window titled "Dictionary" with the
# tree of its sample dictionary (rows striped in the viewer's colours), and
# a second double click brings the same window to the front. A picture of
# the window goes to the log folder.
# usage: dictionary_window.sh TesselRT LOGDIR
set -u
app="$1" logs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_DICTIONARY_WINDOW_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
file="$work/dv.tesselpat"
cat >"$file" <<'PATCH'
{"patcher": {"fileversion": 1, "rect": [50, 50, 500, 300], "locked": 1, "lines": [],
 "boxes": [{"box": {"id": "obj-1", "tesselclass": "newobj", "text": "dvwindow", "patching_rect": [100, 100, 80, 22]}}]}}
PATCH

titled() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1; }
count() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | wc -l; }

"$bundle/TesselRT" "$file" >"$out" 2>&1 &
pid=$!
waitfor 30 titled '^dv$' || fail "no window titled \"dv\""
window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^dv$' | head -1)
sleep 0.5
grep -q "No such object" "$out" && fail "the dvwindow box was not made"
# The box's middle, below the window's menu bar (24 high).
for _ in 1 2 3; do
  xdotool mousemove --sync --window "$window" 130 135 click --repeat 2 --delay 80 1
  waitfor 5 titled "^Dictionary$" && break
done
titled "^Dictionary$" || fail "a double click on the dvwindow box opened no window titled \"Dictionary\""
sleep 0.5
dv=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Dictionary$" | head -1)
xwd -silent -id "$dv" -out "$work/dv.xwd" && python3 "$image" "$work/dv.xwd" png "$logs/dictionary.png"
# Rows are striped: the stripe colour of the even rows stands left of the
# first row's text.
[ "$(python3 "$image" "$work/dv.xwd" find 4 24 120 242 242 242 4)" -ge 0 ] || fail "the window shows no striped rows"
xdotool mousemove --sync --window "$window" 130 135 click --repeat 2 --delay 80 1
sleep 1
[ "$(count "^Dictionary$")" = 1 ] || fail "a second double click made another dictionary window"
kill -TERM "$pid"
wait "$pid"
pid=
echo "a double click on a dvwindow box shows its dictionary as a striped tree in one window"
exit 0
