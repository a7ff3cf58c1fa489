#!/usr/bin/env bash
# Runs a program on an X server of its own:
# on_private_display.sh [XVFB OPTIONS...] -- PROGRAM [ARGS...]
# The server picks a free display number itself and writes it once it takes
# connections, so programs started at the same moment never meet on one
# display (choosing a number beforehand, as xvfb-run -a does, lets two of
# them pick the same one, and one test's keys reach the other's windows).
# Where no server can start, the program runs on the display it was given.
set -eu
options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  options+=("$1")
  shift
done
[ $# -gt 0 ] && shift

number_file=$(mktemp)
Xvfb -displayfd 3 "${options[@]}" 3>"$number_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$number_file"' EXIT
trap 'exit 143' TERM INT
for _ in $(seq 1 200); do
  [ -s "$number_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$number_file" ]; then
  echo "on_private_display: no private X server could start; using ${DISPLAY:-no display}" >&2
  kill "$xvfb" 2>/dev/null || true
  exec "$@"
fi
DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
