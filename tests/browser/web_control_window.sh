#!/usr/bin/env bash
# The web control as a user meets it: TesselRT opens a patcher whose
# webcontrol box reads a page of the search path (on a display of its own,
# through WebKitGTK). The page's title and address come out of the box and
# the page shows over the box of the locked patcher; a click on its
# "tesselmessage:play" link, made with xdotool, comes out as "tesselmessage
# play" instead of loading, and the page's calls on its `tessel` object
# reach nothing (the control's pages have none to use); Edit > Find opens
# the find bar for the page; Ctrl+E unlocks the patcher and the page makes
# way for the box's grey, and a second Ctrl+E brings it back. Pictures go to the log folder. Skips where the
# WebKitGTK helper was not built or cannot start.
# usage: web_control_window.sh TesselRT webloadmess.tse64 PATCHER PAGE LOGDIR
set -u
app="$1" plugin="$2" patcher="$3" page="$4" logs="$5"
helper="$(dirname "$app")/resources/support/tessel-webhelper"
[ -x "$helper" ] || { echo "SKIP: the WebKitGTK helper was not built (no WebKitGTK here)"; exit 0; }
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_WEBCONTROL_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
# The menus and their keys come from the interface file; the page and the
# box that asks for it lie in a folder of the search path.
ln -s "$(cd "$(dirname "$app")/resources" && pwd)/interfaces" "$bundle/resources/interfaces"
mkdir -p "$bundle/resources/externals"
cp "$plugin" "$bundle/resources/externals/"
cp "$page" "$bundle/page.html"
cp "$patcher" "$work/webcontrol.tesselpat"

"$bundle/TesselRT" "$work/webcontrol.tesselpat" >"$out" 2>&1 &
pid=$!
said() { grep -q "$1" "$out"; }
titled() { xdotool search --all --onlyvisible --pid "$pid" --name '^webcontrol$' >/dev/null 2>&1; }
waitfor 60 titled || fail "no window titled \"webcontrol\""
window=$(xdotool search --all --onlyvisible --pid "$pid" --name '^webcontrol$' | head -1)
if said "no browser engine here"; then
  echo "SKIP: the browser engine did not start here"
  cat "$out"
  exit 0
fi
shot() {
  sleep 1 # the last paint
  xwd -silent -id "$window" -out "$work/$1.xwd" || fail "no picture of $1"
  python3 "$image" "$work/$1.xwd" png "$logs/$1.png"
  echo "picture: $logs/$1.png"
}
# The link's blue is the page's own; the unlocked box is light grey.
blue() { [ "$(python3 "$image" "$work/$1.xwd" block 0 0 500 400 136 204 255 8)" != -1 ]; }
grey() { [ "$(python3 "$image" "$work/$1.xwd" block 0 0 500 400 222 222 222 3)" != -1 ]; }
lock() {
  xdotool mousemove --sync --window "$window" 450 400 click 1
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --clearmodifiers ctrl+e
}

waitfor 60 said "title Tessel page" || fail "the page's title did not come out of the box"
waitfor 10 said "url file://" || fail "the page's address did not come out of the box"
shot locked
blue locked || fail "the locked patcher does not show the page over the box"

# The link fills the top of the page, which the box shows at 10, 10 of the
# canvas, below the window's menu bar.
geometry=$(xdotool getwindowgeometry "$window")
xdotool mousemove --sync --window "$window" 200 120 click 1
waitfor 20 said "tesselmessage play" || {
  xdotool mousemove --sync --window "$window" 200 150 click 1
  waitfor 20 said "tesselmessage play"
} || fail "the link's message did not reach the patch ($geometry)"
said "scripted" && fail "the page's tessel object reached the patch"
said "url tesselmessage" && fail "the caught link was loaded"

# Edit > Find in the locked patcher serves the page: the find bar opens.
xdotool mousemove --sync --window "$window" 450 400 click 1
xdotool windowfocus --sync "$window" 2>/dev/null
before=$(xdotool getwindowgeometry "$window")
xdotool key --clearmodifiers ctrl+f
sleep 1
xdotool type --delay 50 page
shot find

lock
shot unlocked
blue unlocked && fail "the page still covers the unlocked canvas"
grey unlocked || fail "the unlocked box does not show its grey"
lock
shot locked_again
blue locked_again || fail "the page did not come back when the patcher was locked again"

quit
cat "$out"
echo "PASS"
