#!/usr/bin/env bash
# A preset box as a user meets it: in a locked patcher opened in TesselRT on
# a display of its own, a shift-click stores the pack's state into the one
# cell the box has, a click recalls it, Ctrl+S writes the slot into the
# file, and after a restart a click on the cell recalls it again.
# usage: preset_clicks.sh TesselRT
set -u
app="$1"
. "$(dirname "$0")/../support/desktop_session.sh"
desktop_session TESSEL_PRESET_CLICKS_UNDER_XVFB "$@"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
file="$work/presets.tesselpat"
# One cell as large as the box (a click anywhere in it is on the cell); the
# pack's list goes out on recall, the preset's numbers to two prints.
cat >"$file" <<'JSON'
{"patcher": {"fileversion": 1, "rect": [50, 50, 600, 500], "locked": 1, "boxes": [
  {"box": {"id": "obj-1", "tesselclass": "preset", "patching_rect": [20, 60, 300, 300], "bubblesize": 280}},
  {"box": {"id": "obj-2", "tesselclass": "newobj", "text": "pack 7 8", "patching_rect": [400, 60, 80, 22]}},
  {"box": {"id": "obj-3", "tesselclass": "newobj", "text": "print packed", "patching_rect": [400, 120, 90, 22]}},
  {"box": {"id": "obj-4", "tesselclass": "newobj", "text": "print recalled", "patching_rect": [400, 180, 90, 22]}},
  {"box": {"id": "obj-5", "tesselclass": "newobj", "text": "print stored", "patching_rect": [400, 240, 90, 22]}}],
 "lines": [
  {"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}},
  {"patchline": {"source": ["obj-2", 0], "destination": ["obj-3", 0]}},
  {"patchline": {"source": ["obj-1", 1], "destination": ["obj-4", 0]}},
  {"patchline": {"source": ["obj-1", 3], "destination": ["obj-5", 0]}}]}}
JSON

titled() { xdotool search --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1; }
# The console's lines on standard output carry the posted text alone: the
# prints' numbers are told apart by how many there are.
posted() { grep -q "$1" "$out"; }
numbers() { grep -c '^1$' "$out"; }
has_numbers() { [ "$(numbers)" -ge "$1" ]; }
start() {
  "$bundle/TesselRT" "$file" >"$out" 2>&1 &
  pid=$!
  waitfor 30 titled "^presets$" || fail "no window titled \"presets\""
  window=$(xdotool search --onlyvisible --pid "$pid" --name "^presets$" | head -1)
  sleep 0.5 # the first paint
}
quit() {
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" = 0 ] || fail "exit status $rc"
}
# A click on the cell, well inside the box whatever lies above the canvas,
# until the console holds that many numbers (a click a loaded machine lost
# is made once more).
click() {
  for _ in 1 2; do
    xdotool mousemove --sync --window "$window" 150 250
    [ -n "$1" ] && xdotool keydown "$1"
    xdotool click 1
    [ -n "$1" ] && xdotool keyup "$1"
    waitfor 6 has_numbers "$2" && return 0
  done
  fail "after the click the console holds $(numbers) numbers, not $2"
}
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$1"
}

start
click shift 1
posted "7 8" && fail "the store sent the pack's state out"
click "" 2
waitfor 6 posted "7 8" || fail "the recall sent the pack no state"
for _ in 1 2; do
  key ctrl+s
  waitfor 6 grep -q '"preset_data"' "$file" && break
done
grep -q '"preset_data"' "$file" || fail "Ctrl+S wrote no slot into the file"
quit

# The next run reads the slot from the file and a click recalls it.
start
click "" 1
waitfor 6 posted "7 8" || fail "the slot read back recalled no state"
quit
echo "preset box: stored with a shift-click, recalled with a click, saved and recalled after a restart"
exit 0
