#!/usr/bin/env bash
# A code box as a user edits it: TesselRT shows a patcher holding one, a
# click between its title and bottom bars puts the caret in its code, typed
# code marks the patcher unsaved, and Ctrl+S writes the code into the box's
# "code" in the file. A picture of the box in the log folder.
# usage: codebox_window.sh TesselRT LOGDIR
set -u
app="$1" logs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_CODEBOX_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
file="$work/code.tesselpat"
cat >"$file" <<'PAT'
{"patcher": {"fileversion": 1, "rect": [50, 50, 500, 360], "locked": 0, "lines": [],
 "boxes": [{"box": {"id": "obj-1", "tesselclass": "codebox", "patching_rect": [20, 20, 300, 200],
                    "code": "var a = 1;"}}]}}
PAT

titled() {
  local w
  w=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1)
  [ -n "$w" ] && echo "$w"
}
code() {
  python3 -c 'import json,sys
b=json.load(open(sys.argv[1]))["patcher"]["boxes"][0]["box"]
print(b.get("code","(none)"))' "$1" 2>/dev/null || echo unreadable
}
shot() { xwd -silent -id "$window" -out "$work/$1.xwd" && python3 "$image" "$work/$1.xwd" png "$logs/$1.png"; }

"$bundle/TesselRT" "$file" >"$out" 2>&1 &
pid=$!
waitfor 30 titled '^code$' >/dev/null || fail "no window titled \"code\""
window=$(titled '^code$')
sleep 0.8
shot shown

# The patcher's canvas starts below the window's menu bar and toolbar: the
# box's code lies 16 pixels below its top edge, so a click well inside it,
# at the end of its first line, is in the code.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool windowfocus --sync "$window" 2>/dev/null
top=$(python3 "$image" "$work/shown.xwd" find 60 0 300 125 127 132 12)
[ "$top" -ge 0 ] || fail "no code box frame in the frame colour"
xdotool mousemove --sync --window "$window" 250 $((top + 24)) click 1
sleep 0.3
xdotool key --clearmodifiers End
xdotool type --delay 40 " a++;"
sleep 0.3
shot typed
waitfor 10 titled '^code\*$' >/dev/null || fail "typing into the code box did not mark the patcher unsaved"
xdotool key --clearmodifiers ctrl+s
waitfor 10 sh -c "[ \"\$(python3 -c 'import json,sys
print(json.load(open(sys.argv[1]))[\"patcher\"][\"boxes\"][0][\"box\"].get(\"code\",\"\"))' '$file' 2>/dev/null)\" = 'var a = 1; a++;' ]" ||
  fail "Ctrl+S saved the code as \"$(code "$file")\", not \"var a = 1; a++;\""

echo "pictures: $logs"
exit 0
