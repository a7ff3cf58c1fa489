#!/usr/bin/env bash
# The text prompt answered with the keyboard, as a user answers it: TesselRT
# runs a patcher whose box asks the global object for "testdialog" twice;
# on a display of its own, xdotool types a reply into the first prompt and
# presses Return, then presses Escape in the second, and the console shows
# each answer. A screenshot of the first prompt goes to the log folder.
# usage: dialog_keys.sh TesselRT tesselpack uitdialog.tse64 PATCHER LOGDIR
set -u
app="$1" pack="$2" plugin="$3" patcher="$4" logs="$5"
. "$(dirname "$0")/../support/desktop_session.sh"
desktop_session TESSEL_DIALOG_UNDER_XVFB "$@"
mkdir -p "$logs"

bundle_application "$app"
cp "$patcher" "$work/dialog.tesselpat"
"$pack" -o "$bundle/TesselRT.tsf" --open dialog.tesselpat --main dialog.tesselpat \
  --type uitdialog.tse64=ts64 "$work/dialog.tesselpat" "$plugin" >"$work/pack" 2>&1 ||
  { cat "$work/pack"; fail "no container"; }

"$bundle/TesselRT" >"$out" 2>&1 &
pid=$!

# The window of a prompt, by its title.
prompt() { xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -1; }
said() { grep -q "$1" "$out"; }

window=
waitfor 30 bash -c "xdotool search --all --onlyvisible --pid $pid --name '^uitest first\$' >/dev/null 2>&1" ||
  fail "the first prompt did not show"
window=$(prompt "uitest first")
sleep 0.3 # its first paint
xwd -silent -id "$window" -out "$logs/dialog_keys_prompt.xwd" 2>/dev/null
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "typed reply"
xdotool key --clearmodifiers Return
waitfor 10 said "result is 1" || fail "Return did not answer the first prompt with OK"
waitfor 5 said "and text is typed reply" || fail "the typed text did not come back"

waitfor 20 bash -c "xdotool search --all --onlyvisible --pid $pid --name '^uitest second\$' >/dev/null 2>&1" ||
  fail "the second prompt did not show"
window=$(prompt "uitest second")
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --clearmodifiers Escape
waitfor 10 said "result is 0" || fail "Escape did not cancel the second prompt"
waitfor 5 said "uitdialog: done" || fail "the patch did not go on after the prompts"
echo "screenshot: $logs/dialog_keys_prompt.xwd"

quit
cat "$out"
exit 0
