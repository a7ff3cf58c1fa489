#!/usr/bin/env bash
# The Parameters window as a user meets it: TesselRT opens a patcher of two
# dials of a plug-in (parameters "cutoff" and "gain"), Window > Parameters
# opens the window listing them in their order (a picture goes to the log
# folder), and the round button of the "cutoff" row opens its menu, whose
# "Set to Initial Value" gives the dial its initial value 3, as the dial
# posts on the console.
# usage: parameters_window.sh TesselRT tesselpack pdial.tse64 PATCHER LOGDIR
set -u
app="$1" pack="$2" plugin="$3" patcher="$4" logs="$5"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_PARAMETERS_WINDOW_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
cp "$patcher" "$work/pdial.tesselpat"
"$pack" -o "$bundle/TesselRT.tsf" --open pdial.tesselpat --main pdial.tesselpat --type pdial.tse64=ts64 \
  "$work/pdial.tesselpat" "$plugin" >"$work/pack" 2>&1 || { cat "$work/pack"; fail "no container"; }

titled() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
shot() {
  xwd -silent -id "$1" -out "$work/$2.xwd" && python3 "$image" "$work/$2.xwd" png "$logs/$2.png"
}

start_bundle pdial
sleep 0.5
shot "$window" patcher

# Window > Parameters: the menu bar's "Window", then its fourth item.
params=
for _ in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool mousemove --sync --window "$window" 292 12 click 1
  if waitfor 5 titled "^menu$"; then
    sleep 0.3
    menu=$(xdotool search --onlyvisible --name "^menu$" | head -1)
    xdotool mousemove --sync --window "$menu" 40 72 click 1
    waitfor 5 titled "^Parameter Objects in" &&
      { params=$(xdotool search --onlyvisible --name "^Parameter Objects in" | head -1); break; }
  fi
  xdotool key Escape
  sleep 0.3
done
[ -n "$params" ] || fail "Window > Parameters opened no window titled \"Parameter Objects in ...\""
sleep 0.8
shot "$params" parameters

# The rows: the tool column's circles (61, 164, 181) down the window's
# left edge; "gain" (order 0) above "cutoff" (order 1).
first=$(python3 "$image" "$work/parameters.xwd" find 10 0 400 61 164 181 10)
[ "$first" -ge 0 ] || fail "no row with a tool button in the Parameters window"
second=$(python3 "$image" "$work/parameters.xwd" find 10 $((first + 14)) 400 61 164 181 10)
[ "$second" -ge 0 ] || fail "only one row in the Parameters window"

# The "cutoff" row's tool menu: Set to Initial Value (the third item, after
# the separator).
before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort)
xdotool mousemove --sync --window "$params" 10 $((second + 4)) click 1
popup=
for _ in $(seq 1 50); do
  popup=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort) | head -1)
  [ -n "$popup" ] && break
  sleep 0.1
done
[ -n "$popup" ] || fail "the tool button opened no menu"
sleep 0.3
shot "$popup" tool_menu
# The load gave the dial its initial value once already.
set_twice() { [ "$(grep -c "pdial: cutoff 3.00" "$out")" -ge 2 ]; }
xdotool key Down Down Return
waitfor 5 set_twice || {
  eval "$(xdotool getwindowgeometry --shell "$popup")"
  xdotool mousemove --sync --window "$popup" 40 $((HEIGHT / 2 + 4)) click 1
  waitfor 5 set_twice
} || fail "Set to Initial Value did not reach the dial"
echo "parameters window: two rows, the tool menu set \"cutoff\" to its initial value"
