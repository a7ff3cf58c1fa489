#!/usr/bin/env bash
# The colour panel as a user meets it: an object box of an unlocked patcher
# is selected with a click, Window > Colors opens the panel on the box's
# colour (its picture goes to the log folder), a click on a swatch colours
# the box's bands, which repaint in it, and one Ctrl+Z takes the colour
# back, as the screen shows; selected again, the box's colour shows in the
# panel.
# usage: colour_panel_window.sh TesselRT LOGDIR
set -u
app="$1" logs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_COLOUR_PANEL_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
file="$work/colours.tesselpat"
cat >"$file" <<'EOF'
{"patcher": {"fileversion": 1, "rect": [50, 50, 400, 300], "locked": 0, "boxes": [
  {"box": {"id": "obj-1", "tesselclass": "newobj", "text": "t b", "patching_rect": [10, 10, 80, 22],
           "numinlets": 1, "numoutlets": 1, "outlettype": ["bang"]}}],
  "lines": []}}
EOF

# Windows by their exact title (the display is this test's own).
titled() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
key() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers "$1"
  sleep 0.3
}
# The colour of the box's top band (canvas y 10 to 12, under the menu bar's
# 24), clear of the panel, which opens to the right of it.
band() {
  xwd -silent -id "$window" -out "$work/band.xwd" && python3 "$image" "$work/band.xwd" pixel 40 35
}
band_is() { [ "$(band)" = "$1" ]; }
shot() {
  xwd -silent -id "$1" -out "$work/$2.xwd" && python3 "$image" "$work/$2.xwd" png "$logs/$2.png"
}

"$bundle/TesselRT" "$file" >"$out" 2>&1 &
pid=$!
waitfor 30 titled "^colours$" || fail "no window titled \"colours\""
window=$(xdotool search --onlyvisible --name "^colours$" | head -1)
sleep 0.5

# The box selected with a click on its edge (the canvas lies under the
# window's menu bar, 24 high).
before=$(band)
xdotool mousemove --sync --window "$window" 12 36 click 1
sleep 0.3
# Window > Colors: the menu bar's "Window", then its third item.
panel=
for _ in 1 2 3; do
  xdotool mousemove --sync --window "$window" 292 12 click 1
  if waitfor 5 titled "^menu$"; then
    sleep 0.3
    menu=$(xdotool search --onlyvisible --name "^menu$" | head -1)
    xdotool mousemove --sync --window "$menu" 40 54 click 1
    waitfor 5 titled "^Colors$" && { panel=$(xdotool search --onlyvisible --name "^Colors$" | head -1); break; }
  fi
  xdotool key Escape
  sleep 0.3
done
[ -n "$panel" ] || fail "Window > Colors opened no window titled \"Colors\""
sleep 0.5
shot "$panel" colour_panel
preview() {
  xwd -silent -id "$panel" -out "$work/preview.xwd" && python3 "$image" "$work/preview.xwd" pixel 150 15
}
preview_is() { [ "$(preview)" = "$1" ]; }
waitfor 5 preview_is "$before" || fail "the panel opened on $(preview), not on the selected box's $before"

# The ninth swatch (207, 95, 95): the second row's first, under the sliders
# and the buttons of a 300 by 400 panel.
xdotool mousemove --sync --window "$panel" 22 275 click 1
waitfor 5 band_is "207 95 95" || { shot "$window" uncoloured; fail "the box's band is $(band), not the swatch's 207 95 95"; }
shot "$window" coloured

key ctrl+z
waitfor 5 band_is "$before" || { key ctrl+z; waitfor 5 band_is "$before"; } ||
  fail "after one undo the band is $(band), not $before as before"
shot "$window" undone

# The panel follows the selection: the box selected again (after a click on
# the empty canvas) shows its colour in the panel's preview band.
xdotool mousemove --sync --window "$window" 20 200 click 1
sleep 0.3
xdotool mousemove --sync --window "$window" 12 36 click 1
waitfor 5 preview_is "$before" || { shot "$panel" preview; fail "the panel shows $(preview), not the box's $before"; }
echo "colour panel: the box took the swatch's colour, one undo took it back, the panel follows the selection"
