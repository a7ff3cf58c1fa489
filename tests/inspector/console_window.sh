#!/usr/bin/env bash
# The console as a user meets it: TesselRT shows the sample's pad on a
# display of its own; Ctrl+M in the patcher's window opens the console
# window ("Tessel Runtime"), a click on the pad is answered by the object
# behind it, and the answer is read back from the console window's rows:
# Select All and Copy there put the rows, object and message, on the
# clipboard, which a small client of the same display reads. A picture of
# the console goes to the log folder.
# usage: console_window.sh TesselRT tesselpack samplepad.tse64 samplereport.tse64 PATCHER LOGDIR
set -u
app="$1" pack="$2" pad="$3" report="$4" patcher="$5" logs="$6"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_CONSOLE_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"
python3 -c "import tkinter" 2>/dev/null || { echo "SKIP: python3 has no tkinter to read the clipboard"; exit 0; }

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
cp "$patcher" "$work/click.tesselpat"
"$pack" -o "$bundle/TesselRT.tsf" --open click.tesselpat --main click.tesselpat \
  --type samplepad.tse64=ts64 --type samplereport.tse64=ts64 \
  "$work/click.tesselpat" "$pad" "$report" >"$work/pack" 2>&1 || { cat "$work/pack"; fail "no container"; }

start_bundle click
sleep 0.5

# The Window menu's key opens the console.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" ctrl+m
console=
found() { console=$(xdotool search --onlyvisible --name "^Tessel Runtime$" 2>/dev/null | head -1); [ -n "$console" ]; }
waitfor 10 found || fail "Ctrl+M opened no console window"

# A click on the pad (20..220 x 40..190 of the canvas) is answered.
# On a loaded machine a click made while the new console window is still
# being shown can be lost before the patcher sees it; a user clicks again.
clicked() {
  xdotool mousemove --sync --window "$window" 100 140 click 1
  waitfor 5 grep -q "samplereport: bang" "$out"
}
clicked || clicked || clicked || fail "the click was not answered"
sleep 0.5 # the console's drain comes at its next pass

# Every row copied from the console window, read from the clipboard.
clipboard() {
  python3 - <<'EOF' 2>/dev/null
import tkinter
root = tkinter.Tk()
root.withdraw()
try:
    print(root.clipboard_get())
except tkinter.TclError:
    pass
EOF
}
copied=
copy_rows() {
  xdotool windowfocus --sync "$console" 2>/dev/null
  xdotool key --window "$console" ctrl+a
  sleep 0.2
  xdotool key --window "$console" ctrl+c
  sleep 0.2
  copied=$(clipboard)
  case "$copied" in *"samplereport: bang"*) return 0 ;; esac
  return 1
}
waitfor 10 copy_rows || { echo "copied: $copied"; fail "the console's rows do not hold the pad's answer"; }
xwd -silent -id "$console" -out "$work/console.xwd" 2>/dev/null &&
  python3 "$image" "$work/console.xwd" png "$logs/console.png"
echo "console rows: $(echo "$copied" | tr '\r\n' '  ')"

kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit status $rc"
echo "PASS"
