#!/usr/bin/env bash
# The object explorer as a user opens it: Window > Object Explorer on an
# unlocked patcher shows the floating window titled "Object Explorer" with
# the icon grid of the registered classes; closed with Ctrl+W and chosen
# again, it comes back. Its "▼" button opens the category menu. Text typed
# into its search field, and its "UI
# Objects" button, choose the icons; a double click on the first puts that
# class into the patcher, which the saved file holds, and closes the
# explorer, as does dragging it onto the patcher's canvas. Pictures of the
# explorer go to the log folder.
# usage: explorer_window.sh TesselRT LOGDIR
set -u
app="$1" logs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_EXPLORER_WINDOW_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
# The comment and text button boxes the explorer is built of come as
# plug-ins, as an application's container brings them.
ln -s "$(cd "$(dirname "$app")/resources/externals" && pwd)" "$bundle/resources/externals"
file="$work/ex.tesselpat"
cat >"$file" <<'PATCH'
{"patcher": {"fileversion": 1, "rect": [50, 50, 500, 300], "boxes": [], "lines": [], "locked": 0}}
PATCH

titled() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1; }
gone() { ! titled "$1"; }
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

"$bundle/TesselRT" "$file" >"$out" 2>&1 &
pid=$!
waitfor 30 titled '^ex$' || fail "no window titled \"ex\""
window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^ex$' | head -1)
sleep 0.5

choose Window "Object Explorer" || fail "Window > Object Explorer could not be chosen"
waitfor 10 titled "^Object Explorer$" || fail "Window > Object Explorer opened no window titled \"Object Explorer\""
explorer=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Object Explorer$" | head -1)
sleep 1
xwd -silent -id "$explorer" -out "$work/explorer.xwd" && python3 "$image" "$work/explorer.xwd" png "$logs/explorer.png"
grep -q "No such object\|no such object" "$out" && fail "the explorer asked for a class it cannot make"
# The icons' grid stands on the palette's light grey (232, 232, 232).
[ "$(python3 "$image" "$work/explorer.xwd" find 200 80 300 232 232 232 3)" -ge 0 ] ||
  fail "the explorer shows no icon grid"

# Closed with Ctrl+W (File > Close) in its window, and chosen again, it
# comes back.
for _ in 1 2 3; do
  xdotool mousemove --sync --window "$explorer" 200 300 click 1
  xdotool windowfocus --sync "$explorer" 2>/dev/null
  xdotool key --clearmodifiers ctrl+w
  waitfor 5 gone "^Object Explorer$" && break
done
gone "^Object Explorer$" || fail "Ctrl+W did not close the explorer"
choose Window "Object Explorer" || fail "Window > Object Explorer could not be chosen again"
waitfor 10 titled "^Object Explorer$" || fail "the explorer did not come back"
explorer=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Object Explorer$" | head -1)
sleep 1

# The boxes of the saved patcher, sorted: their text, or their class when
# they show none.
texts() {
  python3 -c 'import json,sys
p=json.load(open(sys.argv[1]))["patcher"]
print(" ".join(sorted(b["box"].get("text") or b["box"].get("tesselclass","?") for b in p.get("boxes",[]))))' "$file" 2>/dev/null || echo unreadable
}
holds() { [ "$(texts)" = "$1" ] && titled "^ex$"; }
save() {
  for _ in 1 2; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --clearmodifiers ctrl+s
    waitfor 6 holds "$1" && return 0
  done
  return 1
}
# The search field stands right of the item count in the row under the
# category buttons; the first icon of the grid under the "Basic" header.
# The icons shown are chosen after the typing, on a loaded machine some time
# after it: the search waits until the grid's picture has changed and then
# stands still, and types again when the text did not reach the field.
grid() {
  xwd -silent -id "$explorer" -out "$work/grid.xwd" && python3 "$image" "$work/grid.xwd" digest 0 100 420 320
}
search() {
  local before now last
  before=$(grid)
  for _ in 1 2 3; do
    xdotool mousemove --sync --window "$explorer" 360 70 click 1
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 80 "$1"
    last=$before
    for _ in $(seq 40); do
      sleep 0.25
      now=$(grid)
      [ "$now" != "$before" ] && [ "$now" = "$last" ] && return 0
      last=$now
    done
  done
  return 0
}
first_icon() {
  xwd -silent -id "$explorer" -out "$work/$1.xwd" && python3 "$image" "$work/$1.xwd" png "$logs/$1.png"
  xdotool mousemove --sync --window "$explorer" 76 140 click --repeat 2 --delay 80 1
}

# The "▼" button beside "Category" opens the menu of the list's categories.
for _ in 1 2 3; do
  xdotool mousemove --sync --window "$explorer" 70 70 click 1
  waitfor 5 titled "^menu$" && break
done
titled "^menu$" || fail "the category button opened no menu"
xwd -silent -root -out "$work/menu.xwd" && python3 "$image" "$work/menu.xwd" png "$logs/category-menu.png"
xdotool key Escape
waitfor 5 gone "^menu$" || fail "Escape left the category menu open"

# "close" typed into the search field leaves "closebang" first: a double
# click on it puts it into the patcher window, not into the explorer, and
# the explorer closes.
search close
first_icon search
waitfor 10 gone "^Object Explorer$" || fail "a double click on the searched icon left the explorer open"
save "closebang" || fail "the searched icon made \"$(texts)\", not closebang"

# The "UI Objects" category leaves the interface classes: of the names
# with "close" only "closebutton".
choose Window "Object Explorer" || fail "Window > Object Explorer could not be chosen a third time"
waitfor 10 titled "^Object Explorer$" || fail "the explorer did not come back a third time"
explorer=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Object Explorer$" | head -1)
sleep 1
xdotool mousemove --sync --window "$explorer" 110 46 click 1
sleep 0.5
search close
first_icon category
waitfor 10 gone "^Object Explorer$" || fail "a double click on the UI icon left the explorer open"
save "closebang closebutton" || fail "the UI Objects category made \"$(texts)\", not closebutton"

# A searched icon dragged onto the patcher's canvas (the patcher moved
# beside the explorer) makes a box of its class, and the explorer closes.
choose Window "Object Explorer" || fail "Window > Object Explorer could not be chosen a fourth time"
waitfor 10 titled "^Object Explorer$" || fail "the explorer did not come back a fourth time"
explorer=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Object Explorer$" | head -1)
sleep 1
# The explorer keeps its categories: "All" lists every class again.
xdotool mousemove --sync --window "$explorer" 58 46 click 1
sleep 0.5
search bangbang
xdotool windowmove --sync "$window" 620 60 2>/dev/null
sleep 1
xdotool mousemove --sync --window "$explorer" 76 130 click 1
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --sync --window "$explorer" $((76 + step * 4)) $((130 + step * 3))
  sleep 0.05
done
eval "$(xdotool getwindowgeometry --shell "$window")"
for step in 1 2 3 4 5; do
  xdotool mousemove --sync $((X + 150 + step * 10)) $((Y + 200 + step * 5))
  sleep 0.1
done
xdotool mouseup 1
waitfor 10 gone "^Object Explorer$" || fail "the drag that made a box left the explorer open"
# The new object box holds the name typed into it until a click elsewhere.
xdotool mousemove --sync --window "$window" 40 250 click 1
sleep 0.3
save "bangbang closebang closebutton" || fail "the dragged icon made \"$(texts)\", not bangbang"
kill -TERM "$pid"
wait "$pid"
pid=
echo "Window > Object Explorer opens the explorer with its icon grid, and again after it was closed; its search and category buttons choose what a double click or a drag puts into the patcher"
exit 0
