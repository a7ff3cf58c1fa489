#!/usr/bin/env bash
# Undo, redo and save as a user meets them: two boxes and a cord made on the
# canvas of an empty patcher with xdotool, Ctrl+Z until the patcher is empty
# again, Shift+Ctrl+Z until it is back, and Ctrl+S, which writes the file;
# the file reads back equal, and a second run saves it again unchanged.
# Then a run killed with an unsaved edit: the next run brings the edit back.
# usage: undo_keys.sh TesselRT
set -u
app="$1"
. "$(dirname "$0")/../support/desktop_session.sh"
desktop_session TESSEL_UNDO_KEYS_UNDER_XVFB "$@"

# The application in a folder of its own with its interface file (its menus
# and their keys), without a container: it opens the patcher it is given.
bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
file="$work/edit.tesselpat"
cat >"$file" <<'EOF'
{"patcher": {"fileversion": 1, "rect": [50, 50, 600, 400], "boxes": [], "lines": [], "locked": 0}}
EOF

# "boxes lines" of a patcher file, or "unreadable".
counts() {
  python3 -c 'import json,sys
p=json.load(open(sys.argv[1]))["patcher"]
print(len(p.get("boxes",[])), len(p.get("lines",[])))' "$1" 2>/dev/null || echo unreadable
}
# The boxes and cords of a patcher file as canonical JSON text.
contents() {
  python3 -c 'import json,sys
p=json.load(open(sys.argv[1]))["patcher"]
print(json.dumps([p.get("boxes",[]),p.get("lines",[])],sort_keys=True))' "$1"
}
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$1"
  sleep 0.2
}
# One step of the history from its key: the step leaves the patcher unlike
# its file again, which the window's title shows (a key a loaded machine
# lost is pressed once more); then saved, the file holds what is expected.
step() {
  key "$1"
  # A key pressed again too soon would take a second step: a slow machine
  # gets its time first.
  waitfor 15 titled "^edit\*$" || { key "$1"; waitfor 10 titled "^edit\*$"; } || fail "$1 changed nothing"
  saved "$2"
}
holds() { [ "$(counts "$file")" = "$1" ] && titled "^edit$"; }
# Saves with Ctrl+S and waits until the window has no unsaved mark and the
# file holds the boxes and cords expected. A key a loaded machine lost is
# pressed once more (saving twice writes the same file).
saved() {
  for _ in 1 2; do
    key ctrl+s
    waitfor 6 holds "$1" && return 0
  done
  fail "Ctrl+S left the file with $(counts "$file") boxes and cords, not $1"
}
start() {
  "$bundle/TesselRT" "$file" >"$out" 2>&1 &
  pid=$!
  # A run that restores unsaved edits opens with the unsaved mark.
  waitfor 30 titled '^edit\*?$' || fail "no window titled \"edit\""
  window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^edit\*?$' | head -1)
  sleep 0.5 # the first paint
}

# Each change of the patcher is written to its edit log at once (the log
# goes when nothing is left to save), which tells when an edit has been
# taken: a loaded machine can take seconds.
logs="$XDG_CONFIG_HOME/Hollowbrook/Tessel 7 Preferences Files/TesselEditorLogFiles"
logsize() { cat "$logs"/stack-*.log 2>/dev/null | wc -c; }
logholds() { grep -qF -- "$1" "$logs"/stack-*.log 2>/dev/null; }
logchanged() { [ "$(logsize)" != "$1" ]; }

start
# Two object boxes typed where a quick double click makes them, their tops
# at the points, and a cord from the first's outlet to the second's inlet.
# The text is typed once the box is made, and is in the log before the next.
box() {
  local before
  before=$(logsize)
  # A double click a loaded machine took for two single clicks is made again.
  local tries
  for tries in 1 2 3; do
    xdotool mousemove --sync --window "$window" "$1" "$2" click --repeat 2 --delay 80 1
    waitfor 5 logchanged "$before" && break
    [ "$tries" = 3 ] && fail "a double click at $1,$2 made no box"
  done
  sleep 0.3
  xdotool type --delay 30 "$3"
  xdotool key Return
  waitfor 10 logholds "\"$3\"" || fail "the text \"$3\" reached no box"
}
box 100 150 "t b"
box 100 250 "print undone"
xdotool mousemove --sync --window "$window" 400 350 click 1
sleep 0.2
saved "2 0"
# Where the canvas lies in the window: the first box's top left is where
# it was made. The cord goes from the first box's outlet (its bottom left)
# to the second's inlet (its top left).
read -r from_x from_y to_x to_y < <(python3 -c 'import json,sys
b={x["box"]["id"]:x["box"]["patching_rect"] for x in json.load(open(sys.argv[1]))["patcher"]["boxes"]}
a,c=b["obj-1"],b["obj-2"]
dx,dy=100-a[0],150-a[1]
print(int(a[0]+dx+4),int(a[1]+a[3]+dy-2),int(c[0]+dx+6),int(c[1]+dy+3))' "$file")
# A drag a loaded machine lost is made once more.
cord() {
  xdotool mousemove --sync --window "$window" "$from_x" "$from_y" mousedown 1
  xdotool mousemove --sync --window "$window" "$from_x" $((from_y + 20))
  xdotool mousemove --sync --window "$window" "$to_x" "$to_y"
  sleep 0.2
  xdotool mouseup 1
  waitfor 10 titled "^edit\*$"
}
cord || cord || fail "the cord left the window without its unsaved mark"
saved "2 1"
cp "$file" "$work/built.tesselpat"
titled "^edit$" || fail "the save left the unsaved mark"

# Each box is two steps (making it and typing into it), the cord one.
for counts in "2 0" "2 0" "1 0" "1 0" "0 0"; do step ctrl+z "$counts"; done
for counts in "1 0" "1 0" "2 0" "2 0" "2 1"; do step shift+ctrl+z "$counts"; done
[ "$(contents "$file")" = "$(contents "$work/built.tesselpat")" ] ||
  fail "redo brought back a different patch: $(contents "$file") after $(contents "$work/built.tesselpat")"
quit

# The saved file reads back as it was written: saved again unchanged.
cp "$file" "$work/first.tesselpat"
start
saved "2 1"
[ "$(contents "$file")" = "$(contents "$work/first.tesselpat")" ] || fail "the file read back differs"
quit

# A run that ends without quitting leaves the patcher's edit log named in
# its workspace: the next run reopens the patcher with the unsaved edits.
start
box 300 150 "t b b"
xdotool mousemove --sync --window "$window" 400 350 click 1
waitfor 10 titled "^edit\*$" || fail "the new box left the window without its unsaved mark"
# The log holds the box's making and its typing.
waitfor 10 logholds '"t b b"' || fail "no edit log for the unsaved edits"
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=
start
waitfor 10 titled "^edit\*$" || fail "the next run did not bring the unsaved edits back"
saved "3 1"
grep -q '"t b b"' "$file" || fail "the restored box lost its text"
quit
echo "undo, redo and save from the keys: the patch undone, redone and saved whole; unsaved edits outlive a crash"
exit 0
