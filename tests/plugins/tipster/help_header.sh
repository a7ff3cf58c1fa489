#!/usr/bin/env bash
# A class's help as a user asks for it: in TesselRT's window, a click selects
# a print box and the Help key (F1) opens print's help patcher, whose tipster
# box builds its header out of the shipped box classes. The header is drawn:
# the top panel's gradient starts in its colour inside the panel's corners,
# and the title's light text lies on it. A picture goes to the log folder.
# usage: help_header.sh TesselRT LOGDIR
set -u
app="$1" logs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../../support/desktop_session.sh"
desktop_session TESSEL_HELP_HEADER_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../../support/xwd_image.py"

# The application with its interface file, its plug-ins and its help
# patchers, without a container: it opens the patcher it is given.
bundle_application "$app"
for folder in interfaces externals help; do
  ln -s "$(cd "$(dirname "$app")/resources/$folder" && pwd)" "$bundle/resources/$folder"
done
file="$work/edit.tesselpat"
cat >"$file" <<'JSON'
{"patcher": {"fileversion": 1, "rect": [50, 50, 500, 300], "locked": 0, "lines": [],
 "boxes": [{"box": {"id": "obj-1", "tesselclass": "newobj", "text": "print", "patching_rect": [100.0, 100.0, 50.0, 22.0],
                    "numinlets": 1, "numoutlets": 0}}]}}
JSON
"$bundle/TesselRT" "$file" >"$out" 2>&1 &
pid=$!
titled() { window=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1); [ -n "$window" ]; }
waitfor 30 titled '^edit$' || fail "no window titled \"edit\""
edit=$window
sleep 0.5 # the first paint

# The box's place in the window: the only white on the canvas is its fill.
xwd -silent -id "$edit" -out "$work/edit.xwd" || fail "no picture of the patcher window"
python3 "$image" "$work/edit.xwd" png "$logs/edit.png"
read -r bx by < <(python3 "$image" "$work/edit.xwd" block 0 0 499 299 255 255 255 3)
[ "${bx:--1}" != -1 ] || fail "the print box is not on the canvas"
xdotool mousemove --sync --window "$edit" "$((bx + 25))" "$((by + 6))" click 1
sleep 0.3
xdotool windowfocus --sync "$edit" 2>/dev/null
xdotool key F1
waitfor 20 titled '^print' || fail "F1 on the selected print box opened no help window"
help=$window

# The top panel: the gradient's first colour (0.27 0.35 0.47) fills a block
# just inside its corner; the title (0.93 0.93 0.97) is written on it. The
# header is made at load and laid out once more after its first paint.
header() {
  xwd -silent -id "$help" -out "$work/help.xwd" 2>/dev/null || return 1
  read -r px py < <(python3 "$image" "$work/help.xwd" block 0 0 200 200 69 89 120 14)
  [ "${px:--1}" != -1 ] || return 1
  read -r tx ty < <(python3 "$image" "$work/help.xwd" block "$px" "$py" $((px + 200)) $((py + 30)) 237 237 247 30)
  [ "${tx:--1}" != -1 ]
}
waitfor 10 header
python3 "$image" "$work/help.xwd" png "$logs/print_help.png"
[ "${px:--1}" != -1 ] || fail "no top panel in the header's colour"
[ "${tx:--1}" != -1 ] || fail "no title text on the top panel"
echo "help header: panel at $px,$py, title at $tx,$ty"

quit
echo "PASS"
