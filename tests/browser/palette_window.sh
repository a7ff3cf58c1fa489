#!/usr/bin/env bash
# The object palette as a user meets it: TesselRT shows an empty patcher on a
# display of its own. Ctrl+Shift+P (Window ▸ Palette) opens the "Palette"
# window: the classes the runtime knows, as icons in rows of 17 over a hover
# line, its size following the rows. The pointer over the first icon names
# its class on the hover line; releasing the mouse on it puts a box of that
# class into the patcher, which the saved file holds. Pictures of each step
# go to the log folder.
# usage: palette_window.sh TesselRT PATCHER LOGDIR
set -u
app="$1" patcher="$2" logs="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_PALETTE_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
resources="$(cd "$(dirname "$app")/resources" && pwd)"
# The interface file holds the command, its key and the placeholder icon;
# the hover line's labels are comments, a plug-in.
ln -s "$resources/interfaces" "$bundle/resources/interfaces"
mkdir -p "$bundle/resources/externals"
ln -s "$resources/externals/comment.tse64" "$bundle/resources/externals/"
cp "$patcher" "$work/insert.tesselpat"

open_patcher "$work/insert.tesselpat" insert

# The door: Window ▸ Palette, whose key is Ctrl+Shift+P.
# A loaded machine may give the patcher's window the focus late: the key is
# pressed again until the palette shows.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers ctrl+shift+p
  waitfor 10 titled '^Palette$' && break
done
titled '^Palette$' || fail "Ctrl+Shift+P opened no window titled \"Palette\""
palette=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Palette$' | head -1)
sleep 1
shot "$palette" opened

# More than 17 classes: rows of 17 cells of 32 (560 wide) over the 49-pixel
# hover line.
eval "$(xdotool getwindowgeometry --shell "$palette")"
[ "$WIDTH" = 560 ] || fail "the palette is $WIDTH wide, not 560"
rows=$(((HEIGHT - 49) / 32))
[ "$rows" -ge 1 ] && [ $((rows * 32 + 49)) = "$HEIGHT" ] || fail "the palette's height $HEIGHT is not rows of 32 and 49"
# The first icon, in the category's colour, in the top left cell.
blue="140 199 250"
[ "$(python3 "$image" "$work/opened.xwd" find 16 12 36 $blue 40)" -ge 0 ] || fail "no icon in the first cell"

# The pointer over the first icon names its class on the hover line: white
# text where only the window's grey was.
line=$((rows * 32 + 17))
[ "$(python3 "$image" "$work/opened.xwd" find 30 "$line" $((line + 20)) 255 255 255 60)" = -1 ] ||
  fail "the hover line shows text before the pointer is over an icon"
xdotool mousemove --sync --window "$palette" 24 24
named() {
  shot "$palette" hover
  for x in 12 16 20 24 28 32 36 40; do
    [ "$(python3 "$image" "$work/hover.xwd" find "$x" "$line" $((line + 20)) 255 255 255 60)" -ge 0 ] && return 0
  done
  return 1
}
waitfor 5 named || fail "the hover line names no class under the pointer"

# Releasing the mouse on it puts its box into the patcher.
xdotool click 1
texts() {
  python3 -c 'import json,sys
print(" ".join(b["box"].get("tesselclass", "?") for b in json.load(open(sys.argv[1]))["patcher"]["boxes"]))' "$work/insert.tesselpat" 2>/dev/null
}
has_box() { [ -n "$(texts)" ]; }
for _ in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.3
  xdotool key --clearmodifiers ctrl+s
  waitfor 6 has_box && break
done
has_box || fail "the saved patcher holds no box from the palette"
shot "$window" inserted

echo "pictures: $logs"
quit
exit 0
