#!/usr/bin/env bash
# Copy, paste, cut and duplicate as a user meets them, from the Edit menu's
# keys on the canvas of a patcher with two connected boxes: Ctrl+A, Ctrl+C
# and three Ctrl+V put the copies 15, 30 and 45 units away with their cord;
# Ctrl+Z takes away the third copy only; Ctrl+X and Ctrl+V put the boxes back
# where they were; Ctrl+D duplicates them 15 units away. Each state is read
# from the file that Ctrl+S writes.
# usage: clipboard_keys.sh TesselRT
set -u
app="$1"
. "$(dirname "$0")/../support/desktop_session.sh"
desktop_session TESSEL_CLIPBOARD_KEYS_UNDER_XVFB "$@"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
file="$work/copies.tesselpat"
cat >"$file" <<'PATCH'
{"patcher": {"fileversion": 1, "rect": [50, 50, 700, 500], "locked": 0,
 "boxes": [{"box": {"id": "obj-1", "tesselclass": "newobj", "text": "t b", "patching_rect": [100, 100, 60, 22], "numinlets": 1, "numoutlets": 1}},
           {"box": {"id": "obj-2", "tesselclass": "newobj", "text": "t b", "patching_rect": [100, 160, 60, 22], "numinlets": 1, "numoutlets": 1}}],
 "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}}
PATCH

# "boxes cords" of the file, then each box's top-left corner "x,y", sorted.
state() {
  python3 -c 'import json,sys
p=json.load(open(sys.argv[1]))["patcher"]
b=sorted("%g,%g" % tuple(x["box"]["patching_rect"][:2]) for x in p.get("boxes",[]))
print(len(b), len(p.get("lines",[])), " ".join(b))' "$1" 2>/dev/null || echo unreadable
}
titled() { xdotool search --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1; }
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$1"
  sleep 0.3
}
holds() { [ "$(state "$file")" = "$1" ] && titled "^copies$"; }
# Saves with Ctrl+S until the file holds the state expected (a key a loaded
# machine lost is pressed once more: saving twice writes the same file).
saved() {
  for _ in 1 2 3; do
    key ctrl+s
    waitfor 6 holds "$1" && return 0
  done
  fail "after $2 the file holds \"$(state "$file")\", not \"$1\""
}
# A key that changes the patcher: its window shows the unsaved mark.
edit() {
  key "$1"
  waitfor 6 titled "^copies\*$" || fail "$1 changed nothing"
}

"$bundle/TesselRT" "$file" >"$out" 2>&1 &
pid=$!
waitfor 30 titled "^copies$" || fail "no window titled \"copies\""
window=$(xdotool search --onlyvisible --pid "$pid" --name "^copies$" | head -1)
sleep 0.5 # the first paint
xdotool mousemove --sync --window "$window" 500 400 click 1
sleep 0.2

key ctrl+a
key ctrl+c
edit ctrl+v
saved "4 2 100,100 100,160 115,115 115,175" "the first paste"
edit ctrl+v
edit ctrl+v
saved "8 4 100,100 100,160 115,115 115,175 130,130 130,190 145,145 145,205" "three pastes"
edit ctrl+z
saved "6 3 100,100 100,160 115,115 115,175 130,130 130,190" "undoing the third paste"

key ctrl+a
edit ctrl+x
saved "0 0 " "cutting everything"
edit ctrl+v
saved "6 3 100,100 100,160 115,115 115,175 130,130 130,190" "pasting the cut boxes"
# The pasted boxes are selected: Ctrl+D duplicates them 15 units away.
edit ctrl+d
saved "12 6 100,100 100,160 115,115 115,115 115,175 115,175 130,130 130,130 130,190 130,190 145,145 145,205" \
  "duplicating the pasted boxes"

quit
echo "copy, paste, cut and duplicate from the keys: each paste 15 further, a cut pasted back in place, each step undoable"
exit 0
