#!/usr/bin/env bash
# The sidebar's reference bar as a user meets it: TesselRT shows a patcher
# of a "print" and a "pack" box on a display of its own. Window ▸ Reference
# (Ctrl+Shift+R) opens the Reference tab beside the canvas: with nothing
# selected it lists the patcher's classes first, and a double click on the
# first, "pack", opens its help (this runtime has none for it, and says
# so). The letter strip at the bar's right scrolls the bar to a letter's
# section. A click on the "print" box makes the bar show that class, and a
# double click on its row opens the shipped print help patcher; the row
# dragged onto the canvas makes a print box there. Pictures of each step
# go to the log folder.
# usage: reference_bar_window.sh TesselRT PATCHER LOGDIR
set -u
app="$1" patcher="$2" logs="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_REFBAR_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
resources="$(cd "$(dirname "$app")/resources" && pwd)"
# The interface file holds the command, its key and the colours; the help
# folder the shipped help patchers.
ln -s "$resources/interfaces" "$bundle/resources/interfaces"
ln -s "$resources/help" "$bundle/resources/help"
cp "$patcher" "$work/refer.tesselpat"

open_patcher "$work/refer.tesselpat" refer
said() { waitfor 10 grep -q "$1" "$out"; }

# The door: Window ▸ Reference, whose key is Ctrl+Shift+R.
xdotool key --clearmodifiers ctrl+shift+r
sleep 2
shot "$window" opened
eval "$(xdotool getwindowgeometry --shell "$window")"

# The first section's header: its disclosure triangle, the first dark
# filled shape right of the canvas's middle.
read -r tx ty <<<"$(python3 "$image" "$work/opened.xwd" block $((WIDTH / 2)) 0 $((WIDTH - 40)) $((HEIGHT / 2)) 30 30 30 40)"
[ "${tx:--1}" -ge 0 ] 2>/dev/null || fail "the Reference tab shows no section"
row() { echo $((ty + 1 + 24 * $1)); }

# Nothing selected: the patcher's classes come first, "pack" before
# "print"; a double click on "pack" opens its help, which is not there.
xdotool mousemove --sync --window "$window" $((tx + 80)) "$(row 1)" click --repeat 2 --delay 80 1
said "no help file found for pack" || fail "a double click on the first row did not open the help of pack"

# The letter strip along the bar's right edge: "S" (the 20th of
# "*A..Z-") scrolls the bar to the classes beginning with S, the first of
# which is now the first row; none of them has a help patcher here.
# The strip stands beside the bar, from the top of its first header (the
# triangle is centred in the header's 24 rows) to the window's bottom.
# The canvas begins below the menu bar.
top=$((HEIGHT - 480))
strip=$((ty - 8))
cell=$(((HEIGHT - strip) * 100 / 28))
xdotool mousemove --sync --window "$window" $((WIDTH - 10)) $((strip + (19 * cell + cell / 2) / 100)) click 1
sleep 0.8
shot "$window" letter
xdotool mousemove --sync --window "$window" $((tx + 80)) "$(row 1)" click --repeat 2 --delay 80 1
said "no help file found for s" || fail "the strip's S did not bring the classes beginning with S to the top"

# The print box selected: the bar shows its class, messages and
# attributes, and a double click on the class opens the print help patcher.
windows_before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort)
xdotool mousemove --sync --window "$window" 85 $((top + 71)) click 1
sleep 0.8
shot "$window" selected
# The class's section has one row; the messages' header follows it.
[ "$(python3 "$image" "$work/selected.xwd" block $((tx - 6)) $((ty + 40)) $((tx + 10)) $((ty + 56)) 30 30 30 40)" != -1 ] ||
  fail "the bar shows no messages under the selected box's class"
xdotool mousemove --sync --window "$window" $((tx + 80)) "$(row 1)" click --repeat 2 --delay 80 1
help=
for _ in $(seq 1 50); do
  help=$(comm -13 <(echo "$windows_before") <(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort) | head -1)
  [ -n "$help" ] && break
  sleep 0.1
done
[ -n "$help" ] || fail "a double click on the selected box's class opened no help patcher"
xdotool getwindowname "$help" | grep -q print || fail "the window opened is not the print help: $(xdotool getwindowname "$help")"
sleep 0.5
shot "$help" help
xdotool windowfocus --sync "$help" 2>/dev/null
xdotool key --clearmodifiers ctrl+w
waitfor 5 bash -c "! xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -qx $help" ||
  fail "Ctrl+W did not close the help patcher"

# The class's row dragged onto the canvas makes a box of the class there,
# which the saved patcher holds.
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.3
xdotool mousemove --sync --window "$window" $((tx + 80)) "$(row 1)" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --sync --window "$window" $((tx + 80 - step * 6)) $(($(row 1) + step * 4))
  sleep 0.05
done
for step in 1 2 3 4 5; do
  xdotool mousemove --sync --window "$window" $((tx - step * 80)) $((top + 300 + step * 5))
  sleep 0.1
done
xdotool mouseup 1
# The new box opens with the class typed in; a click beside it ends the
# typing.
sleep 0.5
xdotool mousemove --sync --window "$window" 500 $((top + 60)) click 1
sleep 0.3
texts() {
  python3 -c 'import json,sys
print(" | ".join(b["box"].get("text", "") for b in json.load(open(sys.argv[1]))["patcher"]["boxes"]))' "$work/refer.tesselpat" 2>/dev/null
}
two_prints() { [ "$(texts | grep -o 'print' | wc -l)" -ge 2 ]; }
for _ in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.3
  xdotool key --clearmodifiers ctrl+s
  waitfor 6 two_prints && break
done
two_prints || { cp "$work/refer.tesselpat" "$logs/"; fail "the dragged row made no print box: $(texts)"; }
xdotool key --clearmodifiers ctrl+a
sleep 0.5
shot "$window" dropped

echo "pictures: $logs"
quit
exit 0
