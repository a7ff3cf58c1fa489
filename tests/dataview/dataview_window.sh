#!/usr/bin/env bash
# A data view as a user meets it: TesselRT shows a plug-in's list of 1,000
# rows in a locked patcher window on a display of its own; the list is
# scrolled with the wheel, sorted by a click on a column header, a name is
# edited in place with Return, and a colour is chosen in the colour popup
# of a colour cell (closed again by a click beside it), each answered by
# the plug-in on the console. The rows'
# stripes, the selected row and the information button over a hovered cell
# are read back from the screen in the colours the plug-in gave. Pictures
# of each step go to the log folder.
# usage: dataview_window.sh TesselRT tesselpack dvlist.tse64 panel.tse64 PATCHER LOGDIR
# (panel.tse64: the stand-ins of the boxes the colour popup is built of)
set -u
app="$1" pack="$2" plugin="$3" standins="$4" patcher="$5" logs="$6"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_DATAVIEW_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
# The interface file names the colours the table paints its texts in.
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
cp "$patcher" "$work/dvlist.tesselpat"
"$pack" -o "$bundle/TesselRT.tsf" --open dvlist.tesselpat --main dvlist.tesselpat --type dvlist.tse64=ts64 \
  --type panel.tse64=ts64 "$work/dvlist.tesselpat" "$plugin" "$standins" >"$work/pack" 2>&1 ||
  { cat "$work/pack"; fail "no container"; }

start_bundle dvlist
sleep 0.5
xdotool windowfocus --sync "$window" 2>/dev/null

# A picture of the window, kept as a PNG; its name is the step's.
# The window first found by its title was seen gone by the first picture on
# a loaded machine: a failed picture looks the window up again.
shot() {
  xwd -silent -id "$window" -out "$work/$1.xwd" 2>/dev/null || {
    window=$(xdotool search --all --onlyvisible --pid "$pid" --name "^dvlist$" 2>/dev/null | head -1)
    xwd -silent -id "$window" -out "$work/$1.xwd"
  } || fail "no picture of the window"
  python3 "$image" "$work/$1.xwd" png "$logs/$1.png"
}
said() { waitfor 10 grep -q "$1" "$out"; }
# The colours the plug-in gives its rows, as the screen's bytes.
even="250 240 199" odd="199 219 250" selected="41 79 161" numbers="199 31 31"

shot initial
# The table's first row: the first line of the even rows' colour right of
# the columns (the columns end at x 320).
top=$(python3 "$image" "$work/initial.xwd" find 380 0 300 $even 3)
[ "$top" -ge 0 ] || fail "no row painted in the even rows' colour"
row() { echo $((top + 18 * $1 + 9)); } # the middle of row n
[ "$(python3 "$image" "$work/initial.xwd" find 380 "$(row 1)" "$(row 1)" $odd 3)" -ge 0 ] ||
  fail "the second row is not in the odd rows' colour"

# Scrolled: the wheel moves the rows up, so the first row shown is no
# longer the first of the list.
xdotool mousemove --sync --window "$window" 60 "$(row 5)"
for _ in $(seq 1 15); do xdotool click 5; done
sleep 0.3
shot scrolled
# The wheel's scroll may still be settling on a loaded machine, and a click
# made meanwhile can be lost; a user clicks again.
select_first() {
  xdotool mousemove --sync --window "$window" 60 "$(row 0)" click 1
  waitfor 5 grep -q "dvlist: selected item" "$out"
}
select_first || select_first || select_first || fail "a click on a row was not answered"
first=$(grep "dvlist: selected" "$out" | tail -1)
case "$first" in *"item 000"*) fail "the list did not scroll: $first" ;; esac
shot selected
[ "$(python3 "$image" "$work/selected.xwd" find 380 "$(row 0)" "$(row 0)" $selected 3)" -ge 0 ] ||
  fail "the selected row is not in the selection colour"

# Sorted by two clicks on the Number header (ascending, then descending);
# Home selects the first row, the largest number.
header=$((top - 11))
xdotool mousemove --sync --window "$window" 190 "$header" click 1
sleep 0.3
xdotool click 1 # where the pointer is (a move to it would wait for a motion)
sleep 0.3
xdotool key Home
said "dvlist: selected item [0-9]* 999" || fail "after sorting descending the first row is not the largest number"
shot sorted

# A name edited in place: Return opens the editor on the selected row.
xdotool key Return
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 30 "hello"
xdotool key Return
said "dvlist: name item [0-9]* -> hello" || fail "the edited name did not reach the plug-in"
shot edited

# A colour from the colour popup of the row's colour cell (x 230..320).
windows_before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort)
xdotool mousemove --sync --window "$window" 270 "$(row 0)" click 1
popup=
for _ in $(seq 1 50); do
  popup=$(comm -13 <(echo "$windows_before") <(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort) | head -1)
  [ -n "$popup" ] && break
  sleep 0.1
done
[ -n "$popup" ] || fail "no colour popup opened"
xwd -silent -id "$popup" -out "$work/popup.xwd" && python3 "$image" "$work/popup.xwd" png "$logs/popup.png"
# The first cell of the standard palette (179, 106, 226), its opacity the
# cell's own: the popup's grid begins under the palette's name row.
xdotool mousemove --sync --window "$popup" 12 34 click 1
said "dvlist: colour hello 0.70 0.42 0.89 1.00" || fail "the chosen colour did not reach the plug-in"
sleep 0.3
shot coloured
# The popup stays open for more choices; a click elsewhere on the table
# closes it.
xdotool mousemove --sync --window "$window" 100 "$(row 5)" click 1
waitfor 5 sh -c "! xdotool search --onlyvisible --pid $pid 2>/dev/null | grep -qx $popup" ||
  fail "a click beside the colour popup did not close it"

# Hovering a number cell of another row shows the information button in
# the cell's text colour, while the window is the active one.
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.2
xdotool mousemove --sync --window "$window" 160 "$(row 3)"
sleep 0.1
xdotool mousemove --sync --window "$window" 165 "$(row 3)"
sleep 0.8
xwd -silent -root -out "$work/hover.xwd" && python3 "$image" "$work/hover.xwd" png "$logs/hover.png"
eval "$(xdotool getwindowgeometry --shell "$window")"
# A filled patch of the colour (the number's own text has none), right of
# the number within the cell (x 150..230).
button=$(python3 "$image" "$work/hover.xwd" block $((X + 155)) $((Y + $(row 3) - 9)) $((X + 230)) $((Y + $(row 3) + 9)) $numbers 20)
[ "$button" != -1 ] || fail "no information button in the number's colour over the hovered cell"

echo "pictures: $logs"
kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit status $rc"
exit 0
