#!/usr/bin/env bash
# Watchpoints as a user meets them: a patch cord of an unlocked patcher is
# selected with a click, Edit > Add Watchpoint watches it, Window >
# Watchpoints opens the window titled
# "Watchpoints" with the watchpoint's row and its badge, and one Ctrl+Z in
# the patcher takes the watchpoint away again, which empties the window.
# Pictures go to the log folder.
# usage: watchpoints_window.sh TesselRT LOGDIR
set -u
app="$1" logs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_WATCHPOINTS_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
file="$work/watch.tesselpat"
# A vertical cord from a's outlet (canvas x 48) down to b's inlet.
cat >"$file" <<'JSON'
{"patcher": {"fileversion": 1, "rect": [50, 50, 400, 300], "locked": 0, "boxes": [
  {"box": {"id": "obj-1", "tesselclass": "newobj", "text": "t b", "patching_rect": [40, 30, 60, 22],
           "numinlets": 1, "numoutlets": 1, "outlettype": ["bang"]}},
  {"box": {"id": "obj-2", "tesselclass": "newobj", "text": "t b", "patching_rect": [40, 170, 60, 22],
           "numinlets": 1, "numoutlets": 1, "outlettype": ["bang"]}}],
  "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}}
JSON

titled() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
shot() {
  xwd -silent -id "$1" -out "$work/$2.xwd" && python3 "$image" "$work/$2.xwd" png "$logs/$2.png"
}
# The watch colour (235, 161, 88) as a filled shape in the rectangle.
orange_in() {
  xwd -silent -id "$1" -out "$work/find.xwd" &&
    [ "$(python3 "$image" "$work/find.xwd" block "$2" "$3" "$4" "$5" 235 161 88 12)" != "-1" ]
}
# Opens the menu bar's menu at x and chooses the item at y of it.
choose() {
  local x="$1" y="$2" menu
  for _ in 1 2 3; do
    xdotool mousemove --sync --window "$window" "$x" 12 click 1
    if waitfor 5 titled "^menu$"; then
      sleep 0.3
      menu=$(xdotool search --onlyvisible --name "^menu$" | head -1)
      xdotool mousemove --sync --window "$menu" 40 "$y" click 1
      sleep 0.3
      titled "^menu$" || return 0
    fi
    xdotool key Escape
    sleep 0.3
  done
  return 1
}

"$bundle/TesselRT" "$file" >"$out" 2>&1 &
pid=$!
waitfor 30 titled "^watch$" || fail "no window titled \"watch\""
window=$(xdotool search --onlyvisible --name "^watch$" | head -1)
sleep 0.5
shot "$window" patcher

# The cord selected with a click halfway down (the canvas lies under the
# window's menu bar, 24 high).
xdotool mousemove --sync --window "$window" 48 $((24 + 110)) click 1
sleep 0.3
# Edit (the menu bar's second) > Add Watchpoint, its item at the end.
choose 70 325 || fail "Edit > Add Watchpoint could not be chosen"
shot "$window" watched

# Window > Watchpoints, the seventh item.
choose 292 138 || fail "Window > Watchpoints could not be chosen"
waitfor 10 titled "^Watchpoints$" || fail "Window > Watchpoints opened no window titled \"Watchpoints\""
taps=$(xdotool search --onlyvisible --name "^Watchpoints$" | head -1)
sleep 0.5
waitfor 5 orange_in "$taps" 0 40 30 80 || { shot "$taps" taps_empty; fail "the Watchpoints window shows no row"; }
shot "$taps" watchpoints

xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --clearmodifiers ctrl+z
sleep 0.5
orange_gone() { ! orange_in "$taps" 0 40 30 80; }
waitfor 5 orange_gone || { shot "$taps" taps_kept; fail "after Ctrl+Z the Watchpoints window still shows the row"; }
shot "$taps" undone
echo "watchpoints: a cord watched from the Edit menu shows in the Watchpoints window; Ctrl+Z takes it away"
