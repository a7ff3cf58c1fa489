#!/usr/bin/env bash
# The status bar's zoom menu as a user meets it: TesselRT shows the sample's
# pad in a window with the editor's toolbars on a display of its own. A
# click right of the pad is not the pad's; the zoom menu at the right end
# of the status bar is opened and its "150%" entry clicked; the pad has
# grown under the same point, and the same click is now answered. Pictures
# before and after go to the log folder.
# usage: toolbar_zoom.sh TesselRT tesselpack samplepad.tse64 samplereport.tse64 PATCHER LOGDIR
set -u
app="$1" pack="$2" pad="$3" report="$4" patcher="$5" logs="$6"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_ZOOM_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
cp "$patcher" "$work/zoomclick.tesselpat"
"$pack" -o "$bundle/TesselRT.tsf" --open zoomclick.tesselpat --main zoomclick.tesselpat \
  --type samplepad.tse64=ts64 --type samplereport.tse64=ts64 \
  "$work/zoomclick.tesselpat" "$pad" "$report" >"$work/pack" 2>&1 || { cat "$work/pack"; fail "no container"; }

start_bundle zoomclick
sleep 0.5 # the first paint
picture() { xwd -silent -id "$window" -out "$work/$1.xwd" 2>/dev/null && python3 "$image" "$work/$1.xwd" png "$logs/$1.png"; }
picture before

answers() { grep -c "samplereport: bang" "$out"; }
# The pad covers 20..220 x 40..190 of the canvas, which starts at most 40
# pixels right of the window's left edge and 70 below its top: a click at
# (300, 200) of the window lies right of the pad at 100% and on it at 150%.
xdotool mousemove --sync --window "$window" 300 200 click 1
sleep 1
[ "$(answers)" = 0 ] || fail "a click right of the pad was answered before the zoom"

# The zoom menu is the status bar's last item, at the window's bottom right.
eval "$(xdotool getwindowgeometry --shell "$window")"
before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort)
xdotool mousemove --sync --window "$window" $((WIDTH - 40)) $((HEIGHT - 17)) click 1
menu=
opened() {
  menu=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort) | head -1)
  [ -n "$menu" ]
}
waitfor 10 opened || fail "the zoom menu did not open"
sleep 0.3
xwd -silent -id "$menu" -out "$work/menu.xwd" 2>/dev/null && python3 "$image" "$work/menu.xwd" png "$logs/menu.png"
# Nine entries from 25% to 400%: the sixth is 150%.
eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/MENU_/')"
xdotool mousemove --sync $((MENU_X + MENU_WIDTH / 2)) $((MENU_Y + MENU_HEIGHT * 11 / 18)) click 1
closed() { ! xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$menu"; }
waitfor 10 closed || fail "the zoom menu stayed open"
sleep 0.5
picture after

xdotool mousemove --sync --window "$window" 300 200 click 1
waitfor 10 grep -q "samplereport: bang" "$out" || fail "at 150% the pad does not lie under the click"
echo "pictures: $logs/before.png $logs/menu.png $logs/after.png"

kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit status $rc"
echo "PASS"
