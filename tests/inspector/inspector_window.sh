#!/usr/bin/env bash
# The inspector as a user meets it: a patcher with one object box opened in
# TesselRT on a display of its own; Select All and Ctrl+I (the Window menu's
# Inspect Object) open the inspector window on the box; its tab bar shows
# the Basic view, a part of the All view; there the box's
# font size is typed in its value cell (found by typing the start of its
# name) and
# its background colour chosen in the colour popup of its colour cell, the
# one row left by the toolbar's search field.
# Saved, the file holds both; each Ctrl+Z in the patcher window takes one of
# the two edits back, the number first. Pictures go to the log folder.
# usage: inspector_window.sh TesselRT LOGDIR
set -u
app="$1" logs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_INSPECTOR_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
ln -s "$(cd "$(dirname "$app")/resources/externals" && pwd)" "$bundle/resources/externals"
file="$work/insp.tesselpat"
cat >"$file" <<'EOF'
{"patcher": {"fileversion": 1, "rect": [50, 50, 500, 360], "locked": 0, "boxes": [
  {"box": {"id": "obj-1", "tesselclass": "newobj", "text": "t b", "patching_rect": [100.0, 120.0, 60.0, 22.0],
           "fontsize": 12.0, "bgcolor": [1.0, 1.0, 1.0, 1.0]}}], "lines": []}}
EOF

# "fontsize r g b a" of the box in the saved file.
values() {
  python3 -c 'import json,sys
b=json.load(open(sys.argv[1]))["patcher"]["boxes"][0]["box"]
c=b.get("bgcolor",[1,1,1,1])
print("%g %g %g %g %g" % (b.get("fontsize",12), c[0], c[1], c[2], c[3]))' "$1" 2>/dev/null || echo unreadable
}
titled() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1; }
key() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool key --clearmodifiers "$2"
  sleep 0.3
}
shot() {
  xwd -silent -id "$1" -out "$work/$2.xwd" && python3 "$image" "$work/$2.xwd" png "$logs/$2.png"
}
holds() { [ "$(values "$file")" = "$1" ]; }
# Ctrl+S in the patcher window until the file holds what is expected.
trysave() {
  for _ in 1 2 3; do
    key "$window" ctrl+s
    waitfor 4 holds "$1" && return 0
  done
  return 1
}
saved() { trysave "$1" || fail "the saved box holds \"$(values "$file")\", not \"$1\""; }

"$bundle/TesselRT" "$file" >"$out" 2>&1 &
pid=$!
waitfor 30 titled '^insp$' || fail "no window titled \"insp\""
window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^insp$' | head -1)
sleep 0.5

# The box selected, then the menu's key opens the inspector on it.
key "$window" ctrl+a
key "$window" ctrl+i
inspector=
found() { inspector=$(xdotool search --all --onlyvisible --pid "$pid" --name 'inspector$' 2>/dev/null | head -1); [ -n "$inspector" ]; }
waitfor 10 found || { key "$window" ctrl+i; waitfor 10 found; } || fail "Ctrl+I opened no inspector window"
# Tall enough for every row of the box.
xdotool windowsize --sync "$inspector" 520 900 2>/dev/null
sleep 0.8
shot "$inspector" inspector

# The tab bar under the toolbar: Basic shows some of the sections All
# shows (the sections counted by their headers); All stays for the edits.
header="224 224 224"
sections() {
  local y=34 n=0
  while y=$(python3 "$image" "$1" find 5 "$y" 2000 $header 1) && [ "$y" -ge 0 ]; do
    n=$((n + 1))
    y=$((y + 24))
  done
  echo "$n"
}
xdotool mousemove --sync --window "$inspector" 65 49 click 1
sleep 0.8
shot "$inspector" basic
xdotool mousemove --sync --window "$inspector" 455 49 click 1
sleep 0.8
shot "$inspector" all
basic=$(sections "$work/basic.xwd") all=$(sections "$work/all.xwd")
[ "$basic" -ge 1 ] && [ "$basic" -lt "$all" ] || fail "Basic shows $basic sections, All $all"

# The font size: "Font Name" selected by typing the start of its name, and
# the row below it, "Font Size", opened by a double click on its name.
selected="196 214 236"
xdotool mousemove --sync --window "$inspector" 60 140 click 1 # the table takes the keys
sleep 1.2 # a pause starts a new name
xdotool type --delay 40 "Font"
sleep 0.5
shot "$inspector" fontname
y=$(python3 "$image" "$work/fontname.xwd" find 5 0 2000 $selected 8)
[ "$y" -ge 0 ] || fail "typing a name selected no row"
xdotool mousemove --sync --window "$inspector" 60 $((y + 24 + 10)) click --repeat 2 --delay 80 1
sleep 0.8
shot "$inspector" editing
key "$inspector" ctrl+a
xdotool type --delay 40 "18"
key "$inspector" Return
saved "18 1 1 1 1"
shot "$inspector" number

# The background colour: the toolbar's search field (right of the
# toolbar) leaves its one row, under the first and only section header.
# The toolbar takes clicks once its window is active.
xdotool windowfocus --sync "$inspector" 2>/dev/null
sleep 0.8
xdotool mousemove --sync --window "$inspector" 445 17 click 1
sleep 0.5
xdotool type --delay 40 "Background Color"
sleep 1
shot "$inspector" colourrow
top=$(python3 "$image" "$work/colourrow.xwd" find 5 34 2000 $header 1)
[ "$top" -ge 0 ] || fail "the search left no section"
more=$(python3 "$image" "$work/colourrow.xwd" find 5 $((top + 24)) 2000 $header 1)
[ "$more" -lt 0 ] || fail "the search left a second section at $more"
y=$((top + 24))
windows_before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort)
xdotool mousemove --sync --window "$inspector" 210 $((y + 10)) click 1
popup=
for _ in $(seq 1 50); do
  popup=$(comm -13 <(echo "$windows_before") <(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort) | head -1)
  [ -n "$popup" ] && break
  sleep 0.1
done
[ -n "$popup" ] || fail "the colour cell opened no colour popup"
shot "$popup" popup
# The first cell of the standard palette (179, 106, 226): the popup's grid
# begins under its palette's name row.
xdotool mousemove --sync --window "$popup" 12 34 click 1
sleep 0.5
saved "18 0.701961 0.415686 0.886275 1"
shot "$inspector" coloured

# Each edit is one step of the patcher's history.
key "$window" ctrl+z
saved "18 1 1 1 1"
key "$window" ctrl+z
saved "12 1 1 1 1"

kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit status $rc"
echo "the inspector opened on the selected box with Ctrl+I; Basic shows $basic of All's $all sections; its font size and colour (found by the search) set there and undone"
echo "pictures: $logs"
exit 0
