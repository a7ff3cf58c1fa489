#!/usr/bin/env bash
# The object explorer's list of classes by category, as a user reaches it:
# Window ▸ Object Explorer on an unlocked patcher, then the "View as List"
# button of the explorer's toolbar. The list shows the "Basic" category's
# header over its classes, the header's triangle closes the category, and a
# class dragged onto the patcher's canvas makes its box there. Pictures of
# each step go to the log folder.
# usage: explorer_list_window.sh TesselRT PATCHER LOGDIR
set -u
app="$1" patcher="$2" logs="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_EXPLORER_LIST_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
# The explorer's labels and buttons are plug-ins, as a container brings them.
ln -s "$(cd "$(dirname "$app")/resources/externals" && pwd)" "$bundle/resources/externals"
cp "$patcher" "$work/insert.tesselpat"

# Opens the menu bar's menu titled $1 and chooses its item $2, each found by
# its text: where the interface file lists it, on the pictures of the
# window's menu bar and of the open menu.
interface="$bundle/resources/interfaces/tesselinterface.json"
finder="$here/../support/menu_item.py"
choose() {
  local title="$1" item="$2" x y menu
  for _ in 1 2 3; do
    # A bar not painted yet shows no titles: its picture is taken again.
    xwd -silent -id "$window" -out "$work/bar.xwd" &&
      x=$(python3 "$finder" "$interface" bar "$title" "$work/bar.xwd") || { sleep 1; continue; }
    xdotool mousemove --sync --window "$window" "$x" 12 click 1
    if waitfor 5 titled "^menu$"; then
      sleep 0.3
      menu=$(xdotool search --all --onlyvisible --pid "$pid" --name "^menu$" | head -1)
      if ! xwd -silent -id "$menu" -out "$work/menu.xwd" ||
        ! y=$(python3 "$finder" "$interface" item "$title" "$item" "$work/menu.xwd"); then
        xdotool key Escape
        sleep 1
        continue
      fi
      xdotool mousemove --sync --window "$menu" 40 "$y" click 1
      sleep 0.3
      titled "^menu$" || return 0
    fi
    xdotool key Escape
  done
  return 1
}

open_patcher "$work/insert.tesselpat" insert

choose Window "Object Explorer" || fail "Window > Object Explorer could not be chosen"
waitfor 10 titled "^Object Explorer$" || fail "Window > Object Explorer opened no window titled \"Object Explorer\""
explorer=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Object Explorer$" | head -1)
sleep 1
# The floating explorer opens behind the patcher window's focus, its
# toolbar drawn inactive: focused, its buttons stand out of the toolbar.
xdotool windowfocus --sync "$explorer" 2>/dev/null
sleep 0.5
shot "$explorer" icons

# The toolbar at the top of the floating window (which has no menu bar)
# holds two buttons: icons, then list. The second run of ink along the
# toolbar's middle is the list button.
button=$(python3 - "$image" "$work/icons.xwd" <<'PY'
import runpy, sys
xwd = runpy.run_path(sys.argv[1])
img = xwd["read"](sys.argv[2])
for y in range(0, 70):
    back = xwd["pixel"](img, img["width"] - 2, y)
    if xwd["pixel"](img, 5, y) != back:
        continue
    inked = [x for x in range(img["width"]) if not xwd["close"](xwd["pixel"](img, x, y), back, 8)]
    # Runs of ink closer than a button's gap belong to one icon.
    icons = []
    for x in inked:
        if icons and x - icons[-1][-1] <= 8:
            icons[-1].append(x)
        else:
            icons.append([x])
    if len(icons) >= 2:
        print((icons[1][0] + icons[1][-1]) // 2, y)
        break
PY
)
[ -n "$button" ] || fail "the explorer shows no toolbar buttons"
set -- $button
# The list's category header is light grey (211, 211, 211) where the icon
# grid's is bluish.
listed() {
  xdotool windowfocus --sync "$explorer" 2>/dev/null
  xdotool mousemove --sync --window "$explorer" "$1" "$2" click 1
  sleep 1
  shot "$explorer" list
  header=$(python3 "$image" "$work/list.xwd" find 200 60 200 211 211 211 3)
  [ "$header" -ge 0 ]
}
header=-1
for _ in 1 2 3; do listed "$@" && break; done
[ "$header" -ge 0 ] || fail "the list button shows no list with a category header"

# Rows of the category stand under its header; a click on the header's
# triangle closes the category and its rows go.
row=$((header + 30))
[ "$(python3 "$image" "$work/list.xwd" find 200 "$row" "$row" 255 255 255 12)" -ge 0 ] ||
  fail "no rows under the category header"
xdotool mousemove --sync --window "$explorer" 8 $((header + 5)) click 1
closed() {
  shot "$explorer" closed
  [ "$(python3 "$image" "$work/closed.xwd" find 200 "$row" "$row" 255 255 255 12)" = -1 ]
}
waitfor 3 closed || fail "the header's triangle did not close the category"
grep -q "No such object\|no such object" "$out" && fail "the list asked for a class it cannot make"

# Opened again, its first class dragged onto the patcher's canvas (the
# patcher moved beside the explorer) makes an object box of that class,
# which the saved patcher holds.
xdotool mousemove --sync --window "$explorer" 8 $((header + 5)) click 1
sleep 1
xdotool windowmove --sync "$window" 620 60 2>/dev/null
sleep 1
xdotool mousemove --sync --window "$explorer" 60 "$row" mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --sync --window "$explorer" $((60 + step * 4)) $((row + step * 3))
  sleep 0.05
done
eval "$(xdotool getwindowgeometry --shell "$window")"
for step in 1 2 3 4 5; do
  xdotool mousemove --sync $((X + 150 + step * 10)) $((Y + 200 + step * 5))
  sleep 0.1
done
xdotool mouseup 1
sleep 1
texts() {
  python3 -c 'import json,sys
print(" | ".join(b["box"].get("text", "") for b in json.load(open(sys.argv[1]))["patcher"]["boxes"]))' "$work/insert.tesselpat" 2>/dev/null
}
holds_box() { texts | grep -q '!='; }
# The new box is being typed into: a click on the empty canvas ends that,
# then the patcher is saved; a loaded machine may take the window's focus
# late.
for _ in 1 2 3; do
  xdotool mousemove --sync --window "$window" 40 400 click 1
  sleep 0.3
  xdotool key --clearmodifiers ctrl+s
  waitfor 6 holds_box && break
done
holds_box || fail "the saved patcher holds no box of the dragged class: $(texts)"
shot "$window" dropped

echo "pictures: $logs"
quit
exit 0
