#!/usr/bin/env bash
# A text file as a user edits it in the runtime's editor: File > Open of a
# .txt from an empty patcher's window opens it in a text editor window
# titled with its name; typed text marks the window unsaved, Ctrl+S writes
# the file with CR LF line ends and clears the mark. With the file's folder
# made read-only a save fails: the old file stays as it was and the window
# keeps its name and its unsaved mark (the save-as dialog that follows the
# failure is cancelled). Pictures in the log folder.
# usage: text_editor_window.sh TesselRT LOGDIR
set -u
app="$1" logs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_TEXT_EDITOR_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
ln -s "$(cd "$(dirname "$app")/resources/interfaces" && pwd)" "$bundle/resources/interfaces"
patcher="$work/start.tesselpat"
cat >"$patcher" <<'PAT'
{"patcher": {"fileversion": 1, "rect": [50, 50, 500, 300], "boxes": [], "lines": [], "locked": 0}}
PAT
docs="$work/docs"
mkdir -p "$docs"
printf 'hello\r\nworld\r\n' >"$docs/notes.txt"

# A read-only folder holds even for root once the program runs without the
# capability that overrides file permissions.
run=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "SKIP: running as root without setpriv to drop the override"; exit 0; }
  run=(setpriv --inh-caps=-all --bounding-set=-all)
fi

# The first visible window of the run with a title matching, or false.
titled() {
  local w
  w=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1)
  [ -n "$w" ] && echo "$w"
}
shot() { xwd -silent -id "$1" -out "$work/$2.xwd" && python3 "$image" "$work/$2.xwd" png "$logs/$2.png"; }
key() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool key --clearmodifiers "$2"
  sleep 0.3
}

(cd "$docs" && exec "${run[@]}" "$bundle/TesselRT" "$patcher") >"$out" 2>&1 &
pid=$!
waitfor 30 titled '^start$' >/dev/null || fail "no window titled \"start\""
window=$(titled '^start$')
sleep 0.5

# File > Open: the dialog starts in the folder the program was started in,
# and a double click on the file's row opens it.
key "$window" ctrl+o
waitfor 15 titled '^Open$' >/dev/null || { key "$window" ctrl+o; waitfor 10 titled '^Open$' >/dev/null; } ||
  fail "Ctrl+O showed no open dialog"
dialog=$(titled '^Open$')
sleep 0.5
shot "$dialog" open_dialog
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool mousemove --sync --window "$dialog" 75 50 click --repeat 2 --delay 80 1
waitfor 15 titled '^notes\.txt$' >/dev/null || fail "the text file did not open in a window titled notes.txt"
editor=$(titled '^notes\.txt$')
sleep 0.5
shot "$editor" opened

# Typed at the start of the text: the window shows the unsaved mark.
xdotool windowfocus --sync "$editor" 2>/dev/null
xdotool mousemove --sync --window "$editor" 300 300 2>/dev/null
xdotool key --clearmodifiers ctrl+Home
xdotool type --delay 40 "abc "
waitfor 10 titled '^notes\.txt\*$' >/dev/null || fail "typing did not mark the window unsaved"
shot "$(titled '^notes\.txt\*$')" typed
key "$editor" ctrl+s
waitfor 10 titled '^notes\.txt$' >/dev/null || { key "$editor" ctrl+s; waitfor 10 titled '^notes\.txt$' >/dev/null; } ||
  fail "Ctrl+S left the window marked unsaved"
expected=$(printf 'abc hello\r\nworld\r\n' | od -An -c)
[ "$(od -An -c "$docs/notes.txt")" = "$expected" ] ||
  fail "the saved bytes are $(od -An -c "$docs/notes.txt"), not $expected"

# The folder made read-only: the save fails and loses nothing.
chmod 555 "$docs"
xdotool type --delay 40 "more "
waitfor 10 titled '^notes\.txt\*$' >/dev/null || fail "typing did not mark the window unsaved again"
key "$editor" ctrl+s
# The save-as dialog that offers another place is cancelled.
if waitfor 15 titled '^Save As$' >/dev/null; then
  shot "$(titled '^Save As$')" save_as_after_failure
  xdotool windowfocus --sync "$(titled '^Save As$')" 2>/dev/null
  xdotool key Escape
  waitfor 10 sh -c "[ -z \"\$(xdotool search --all --onlyvisible --pid $pid --name '^Save As\$' 2>/dev/null)\" ]" ||
    fail "the save-as dialog did not close"
fi
chmod 755 "$docs"
grep -q "notes.txt: error" "$out" || fail "the failed save was not told on the console"
[ "$(od -An -c "$docs/notes.txt")" = "$expected" ] || fail "the failed save changed the file"
[ "$(ls -A "$docs")" = "notes.txt" ] || fail "the failed save left files behind: $(ls -A "$docs")"
[ -n "$(titled '^notes\.txt\*$')" ] || fail "the failed save changed the window's title or unsaved mark"
shot "$(titled '^notes\.txt\*$')" after_failure

echo "pictures: $logs"
# The unsaved text would ask before a quit: the run is ended at exit.
exit 0
