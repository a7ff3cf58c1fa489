#!/usr/bin/env bash
# The sound-file browser as a user meets it: TesselRT shows an empty patcher
# on a display of its own, with a file database (the user's
# "filedatabase.db" in the preferences folder) that lists two sound files.
# Ctrl+Shift+B (Window ▸ Browse ▸ Sound Files) opens the browser; its list shows
# both files, and typing part of a name into its search field leaves only
# the file that matches. The play circle of the row starts the preview
# (the stand-in player opens the file through the sound-file object) and a
# second press pauses it. A drag of the row onto the patcher's canvas makes
# the box a sound file's drop makes ("playlist~ @sources kick_drum.wav", a
# class this runtime does not have), which the saved patcher holds. Pictures of each step go to the log folder.
# usage: browser_window.sh TesselRT sfplay~.tse64 PATCHER LOGDIR
set -u
app="$1" standins="$2" patcher="$3" logs="$4"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/desktop_session.sh"
desktop_session TESSEL_BROWSER_UNDER_XVFB "$@"
mkdir -p "$logs"
image="$here/../support/xwd_image.py"

bundle_application "$app"
resources="$(cd "$(dirname "$app")/resources" && pwd)"
# The interface file holds the browser's command and colours; the database
# engine is a plug-in beside the application's resources.
ln -s "$resources/interfaces" "$bundle/resources/interfaces"
mkdir -p "$bundle/resources/externals"
for f in sqlite comment; do ln -s "$resources/externals/$f.tse64" "$bundle/resources/externals/"; done

# Two sound files of one second, in a folder of the search path, where the
# stand-in player is found by its class name.
media="$bundle/resources/externals"
cp "$standins" "$media/"
python3 - "$media" <<'EOF' || fail "no sound files"
import math, struct, sys, wave
for name, pitch in (("kick_drum.wav", 60.0), ("snare_hit.wav", 400.0)):
    with wave.open(sys.argv[1] + "/" + name, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(44100)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * pitch * i / 44100)))
                               for i in range(44100)))
EOF
# The patcher opens from the command line, so that it can be edited.
cp "$patcher" "$work/browse.tesselpat"

# The database the browser searches: one row per file, as a file database
# keeps them.
prefs="$XDG_CONFIG_HOME/Hollowbrook/Tessel 7 Preferences Files"
mkdir -p "$prefs"
python3 - "$prefs/filedatabase.db" "$media" <<'EOF' || fail "no file database"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
columns = ["_filename", "_path", "_name", "_kind", "_type", "_typedesc", "_status", "_package", "_tags", "_text",
           "_meta", "_desc"]
db.execute("CREATE TABLE _things (_id INTEGER PRIMARY KEY, %s)" % ", ".join(c + " TEXT" for c in columns))
for name in ("kick_drum.wav", "snare_hit.wav"):
    db.execute("INSERT INTO _things (_filename, _path, _name, _kind, _type, _status, _meta) VALUES (?, ?, ?, ?, ?, ?, ?)",
               (name, sys.argv[2], name, "audiofile", "WAVE", "",
                '{"duration": 1000, "format": "WAVE", "channels": 1}'))
db.commit()
EOF

open_patcher "$work/browse.tesselpat" browse
said() { waitfor 10 grep -q "$1" "$out"; }

# The door: the Window menu's Browse ▸ Sound Files, whose key is Ctrl+Shift+B.
windows_before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort)
xdotool key ctrl+shift+b
browser=
for _ in $(seq 1 50); do
  browser=$(comm -13 <(echo "$windows_before") <(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort) | head -1)
  [ -n "$browser" ] && break
  sleep 0.1
done
[ -n "$browser" ] || fail "Ctrl+Shift+B opened no browser window"
sleep 1
shot "$browser" opened

# The rows' colours (the interface file's), and the window's background.
light="66 69 74" dark="58 61 66"
top=$(python3 "$image" "$work/opened.xwd" find 300 0 300 $light 2)
[ "$top" -ge 0 ] || fail "the browser lists no row"
[ "$(python3 "$image" "$work/opened.xwd" find 300 $((top + 22)) $((top + 30)) $dark 2)" -ge 0 ] ||
  fail "the list does not show the second file"

# Part of a name in the search field: only kick_drum.wav is left.
# The search field is the white field above the list.
field=$(python3 "$image" "$work/opened.xwd" find 300 0 "$top" 255 255 255 2)
[ "$field" -ge 0 ] || fail "no search field above the list"
xdotool mousemove --sync --window "$browser" 300 $((field + 8)) click 1
sleep 0.3
xdotool type --delay 50 "kick"
sleep 1.5
shot "$browser" searched
[ "$(python3 "$image" "$work/searched.xwd" find 300 "$top" $((top + 8)) $light 2)" -ge 0 ] ||
  fail "the search left no row"
[ "$(python3 "$image" "$work/searched.xwd" find 300 $((top + 22)) $((top + 30)) $dark 2)" = -1 ] ||
  fail "the search left the second file in the list"

# The play circle at the row's left starts the preview; a second press
# pauses it.
xdotool mousemove --sync --window "$browser" 131 $((top + 11)) click 1
said "standin: sfplay~ open kick_drum.wav 44100 frames" || fail "the play circle did not open the file"
said "standin: sfplay~ int 1" || fail "the play circle did not start the preview"
# Well past the double-click time, so that a loaded machine handing both
# presses over at once does not make them one double click.
sleep 1
shot "$browser" playing
xdotool mousemove --sync --window "$browser" 131 $((top + 11)) click 1
said "standin: sfplay~ pause" || fail "the play circle did not stop the preview"

# The row dragged onto the patcher's canvas makes its box there.
xdotool mousemove --sync --window "$browser" 260 $((top + 11)) mousedown 1
for step in 1 2 3 4 5 6; do
  xdotool mousemove --sync --window "$browser" $((260 - step * 4)) $((top + 11 + step * 3))
  sleep 0.05
done
eval "$(xdotool getwindowgeometry --shell "$window")"
for step in 1 2 3 4 5; do
  xdotool mousemove --sync $((X + 100 + step * 10)) $((Y + 200 + step * 5))
  sleep 0.1
done
xdotool mouseup 1
said "playlist~: No such object" || fail "the drop made no playlist~ box"
# Saved, the patcher holds the box with the file's name.
texts() {
  python3 -c 'import json,sys
print(" | ".join(b["box"].get("text", "") for b in json.load(open(sys.argv[1]))["patcher"]["boxes"]))' "$work/browse.tesselpat" 2>/dev/null
}
holds_box() { texts | grep -q 'playlist~ @sources kick_drum.wav'; }
# A loaded machine may take the window's focus late: the key is pressed
# again until the file holds the box.
for _ in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 0.3
  xdotool key --clearmodifiers ctrl+s
  waitfor 6 holds_box && break
done
holds_box || fail "the saved patcher holds no playlist~ box of kick_drum.wav: $(texts)"
# Select All repaints the new box, selected, for the picture.
xdotool key --clearmodifiers ctrl+a
sleep 0.5
shot "$window" dropped

echo "pictures: $logs"
quit
exit 0
