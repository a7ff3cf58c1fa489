#!/usr/bin/env bash
# Runs a test program with a configuration folder of its own, emptied first:
# fresh_config.sh FOLDER PROGRAM [ARGS...]. The preference files a run's
# start-up reads are then never the ones an earlier run's shutdown wrote.
#
# Where a display is wanted, the program also gets an X server of its own:
# the suites run side by side, and on one shared display a window of one
# suite can take the keyboard focus from, or lie over, another's (an editor
# that loses its focus closes in the middle of a typing test).
# TESSEL_SHARED_DISPLAY=1 keeps the display given.
set -eu
dir="$1"
shift
rm -rf "$dir"
mkdir -p "$dir"
export XDG_CONFIG_HOME="$dir"

# Without a display named the toolkit tries ":0", which on a machine running
# other X servers (another suite's private one among them) may be one that
# goes away mid-run; a name that parses as no display at all keeps the
# program on its no-display road.
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=no-display
  exec "$@"
fi
if [ -n "${TESSEL_SHARED_DISPLAY:-}" ] || ! command -v Xvfb >/dev/null; then
  exec "$@"
fi

exec "$(dirname "$0")/on_private_display.sh" -screen 0 1280x1024x24 -nolisten tcp -- "$@"
