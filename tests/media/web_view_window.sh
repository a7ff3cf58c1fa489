#!/usr/bin/env bash
# A web view as a user meets it: TesselRT runs a container whose main
# patcher shows the container's page in a jweb box (on a display of its
# own), onscreen (the engine's own window) or offscreen (the box draws the
# engine's pixels and hands it the clicks). The page's title comes out of the box, the page finds its `tessel`
# object (a trusted page), and a click on its "tesselmessage:play" link,
# made with xdotool, comes out as "tesselmessage play". Neither a page
# outside the search path nor a remote page framed by the trusted one
# (served from a local test server) reaches the patch. A screenshot of the
# window goes to the log folder. Skips where the WebKitGTK helper was not
# built or cannot start.
# usage: web_view_window.sh TesselRT tesselpack webloadmess.tse64 PATCHER PAGE OUTSIDE FRAME LOGDIR onscreen|offscreen
set -u
app="$1" pack="$2" plugin="$3" patcher="$4" page="$5" outside="$6" frame="$7" logs="$8" mode="$9"
helper="$(dirname "$app")/resources/support/tessel-webhelper"
[ -x "$helper" ] || { echo "SKIP: the WebKitGTK helper was not built (no WebKitGTK here)"; exit 0; }
. "$(dirname "$0")/../support/desktop_session.sh"
desktop_session TESSEL_WEB_UNDER_XVFB "$@"
mkdir -p "$logs"

bundle_application "$app"
mkdir -p "$work/outside"
cp "$outside" "$work/outside/outside.html"
# The container's page is the first box's, whose render mode the test sets.
rendermode=1
[ "$mode" = offscreen ] && rendermode=0
sed -e "s|@OUTSIDE@|file://$work/outside/outside.html|" \
  -e "0,/\"rendermode\": 1,/s//\"rendermode\": $rendermode,/" "$patcher" >"$work/web.tesselpat"
# The remote frame's server tells in its log that the frame's script ran.
command -v python3 >/dev/null || { echo "SKIP: python3 is not installed (the test serves the remote frame)"; exit 0; }
mkdir -p "$work/remote"
cp "$frame" "$work/remote/frame.html"
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/remote" >"$work/server" 2>&1 &
server=$!
port=
waitfor 20 grep -q "port [0-9]" "$work/server" || fail "the frame's server did not start"
port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server" | head -1)
sed "s|</body>|<iframe src=\"http://127.0.0.1:$port/frame.html\" width=\"300\" height=\"40\"></iframe></body>|" "$page" \
  >"$work/page.html"
"$pack" -o "$bundle/TesselRT.tsf" --open web.tesselpat --main web.tesselpat --copytotemp page.html \
  --type webloadmess.tse64=ts64 "$work/web.tesselpat" "$work/page.html" "$plugin" >"$work/pack" 2>&1 ||
  { cat "$work/pack"; fail "no container"; }

said() { grep -q "$1" "$out"; }
start_bundle web
if said "no browser engine here"; then
  echo "SKIP: the browser engine did not start here"
  cat "$out"
  exit 0
fi

waitfor 60 said "title Tessel page" || fail "the page's title did not come out of the box"
said "scripted 1" || waitfor 10 said "scripted 1" || fail "the trusted page had no tessel object"
waitfor 10 said "version 1" || fail "the page's version callback was not called"
waitfor 10 said "dict 0 x" || fail "the page's getDict callback did not get an empty object and its extra value"
waitfor 10 said "refused Invalid method arguments" || fail "a send with a number first was not refused"
waitfor 30 said "title no tessel" || fail "the outside page did not load, or it had the tessel object"
sleep 1 # the page's first paint
xwd -silent -id "$window" -out "$logs/web_view_window.xwd" 2>/dev/null
echo "screenshot: $logs/web_view_window.png"
# The page's link, light blue, where the box shows the top of the page.
image="$(dirname "$0")/../support/xwd_image.py"
python3 "$image" "$logs/web_view_window.xwd" png "$logs/web_view_window.png"
pixel=$(python3 "$image" "$logs/web_view_window.xwd" pixel 200 120)
[ "$pixel" = "136 204 255" ] || fail "the window's picture does not show the page's link at 200, 120 (it shows $pixel)"

# The link fills the top of the page, which the box shows at 10, 10 of
# the canvas, below the window's menu bar.
geometry=$(xdotool getwindowgeometry "$window")
xdotool mousemove --sync --window "$window" 200 120 click 1
waitfor 20 said "tesselmessage play" || {
  xdotool mousemove --sync --window "$window" 200 150 click 1
  waitfor 20 said "tesselmessage play"
} || fail "the link's message did not reach the patch ($geometry)"

waitfor 20 grep -q "GET /ran" "$work/server" || fail "the remote frame's script did not run"
sleep 1 # the outside page's and the frame's late attempts
if grep -q "evil" "$out"; then fail "an untrusted page reached the patch"; fi

kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit status $rc"
cat "$out"
echo "PASS"
