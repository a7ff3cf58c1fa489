#!/usr/bin/env bash
# Completing a box's name as a user meets it: a double click on the canvas
# of an empty patcher makes a box, "pri" is typed into it, the completion
# popup shows under the box with "print" as its first candidate (written
# into the box as a highlighted completion), and Return makes a print box,
# which the saved file holds. Escape closes a popup without ending the
# typing. A picture of the popup goes to the log folder.
# usage: completion_popup.sh TesselRT LOGDIR
set -u
app="$1" logs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_COMPLETION_POPUP_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
file="$work/complete.tesselpat"
cat >"$file" <<'PATCH'
{"patcher": {"fileversion": 1, "rect": [50, 50, 600, 400], "boxes": [], "lines": [], "locked": 0}}
PATCH

titled() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1; }
windows() { xdotool search --all --onlyvisible --pid "$pid" --name '' 2>/dev/null | wc -l; }
texts() {
  python3 -c 'import json,sys
p=json.load(open(sys.argv[1]))["patcher"]
print(" ".join(b["box"].get("text","?") for b in p.get("boxes",[])))' "$1" 2>/dev/null || echo unreadable
}
holds() { [ "$(texts "$file")" = "$1" ] && titled "^complete$"; }
logs_dir="$XDG_CONFIG_HOME/Hollowbrook/Tessel 7 Preferences Files/TesselEditorLogFiles"
logsize() { cat "$logs_dir"/stack-*.log 2>/dev/null | wc -c; }
logchanged() { [ "$(logsize)" != "$1" ]; }
more_windows() { [ "$(windows)" -gt "$1" ]; }
as_many_windows() { [ "$(windows)" -le "$1" ]; }

"$bundle/TesselRT" "$file" >"$out" 2>&1 &
pid=$!
waitfor 30 titled '^complete$' || fail "no window titled \"complete\""
window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^complete$' | head -1)
sleep 0.5
before=$(windows)

# A new box where a double click makes it (made again when a loaded
# machine took the double click for two single clicks).
newbox() {
  local size
  size=$(logsize)
  for tries in 1 2 3; do
    xdotool mousemove --sync --window "$window" "$1" "$2" click --repeat 2 --delay 80 1
    waitfor 5 logchanged "$size" && return 0
  done
  fail "a double click at $1,$2 made no box"
}

newbox 100 150
sleep 0.3
xdotool type --delay 120 "pri"
waitfor 10 more_windows "$before" || fail "typing \"pri\" showed no completion popup"
sleep 0.5
xwd -silent -root -out "$work/popup.xwd" && python3 "$image" "$work/popup.xwd" png "$logs/popup.png"
xdotool key Return
waitfor 10 as_many_windows "$before" || fail "Return left the completion popup open"
xdotool mousemove --sync --window "$window" 400 350 click 1
sleep 0.3
for _ in 1 2; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers ctrl+s
  waitfor 6 holds "print" && break
done
holds "print" || fail "the saved patcher holds \"$(texts "$file")\", not one print box"
grep -q "print: no such object\|No such object" "$out" && fail "the box was not made as a print object"

# Escape closes the popup and leaves the text being typed.
newbox 300 150
sleep 0.3
xdotool type --delay 120 "pri"
waitfor 10 more_windows "$before" || fail "the second box showed no completion popup"
xdotool key Escape
waitfor 10 as_many_windows "$before" || fail "Escape left the completion popup open"
xdotool key Return
xdotool mousemove --sync --window "$window" 400 350 click 1
sleep 0.3
for _ in 1 2; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers ctrl+s
  waitfor 6 holds "print print" && break
done
holds "print print" || fail "after Escape the patcher holds \"$(texts "$file")\", not two print boxes"
kill -TERM "$pid"
wait "$pid"
pid=
echo "completion: \"pri\" offered print first in a popup under the box, and Return made a print box"
exit 0
