# Sourced by the tests that drive TesselRT as a user does: on a display of
# its own (a private Xvfb, so that no other program's window lies over it),
# with a private configuration and an application folder of its own.
#
# desktop_session MARKER "$@"  re-runs the calling script on an X server
#                              of its own once (MARKER names the variable that says it
#                              already runs there), then sets up $work (gone
#                              at exit, with $pid killed), the configuration
#                              folders and $out, the console's file.
# fail TEXT                    reports the failure with the console so far.
# bundle_application APP       copies TesselRT into "$work/bundle" (its own
#                              path names that folder; its libraries come
#                              through its run path) and sets $bundle.
# waitfor SECONDS COMMAND...   true once the command succeeds, tried every
#                              tenth of a second.
# start_bundle TITLE           starts "$bundle/TesselRT" with its console in
#                              $out ($pid) and waits for its main patcher's
#                              window titled TITLE ($window) and its load.
# titled PATTERN               true while a visible window of $pid has a
#                              name matching PATTERN.
# open_patcher FILE TITLE      starts "$bundle/TesselRT" on FILE with its
#                              console in $out ($pid), waits for its window
#                              titled TITLE ($window) and gives it the focus.
# shot WINDOW NAME             a picture of WINDOW in $logs/NAME.png; its
#                              screen dump stays as $work/NAME.xwd.
# quit                         ends TesselRT ($pid) as the system asks a
#                              program to quit; fails unless it exits with 0.

desktop_session() {
  local marker="$1"
  shift
  if [ -z "${!marker:-}" ]; then
    command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 0; }
    export "$marker=1"
    exec "$(dirname "${BASH_SOURCE[0]}")/on_private_display.sh" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -- \
      "$0" "$@"
  fi
  command -v xdotool >/dev/null || { echo "FAIL: xdotool is not installed (scripts/setup.sh installs it)"; exit 1; }
  work=$(mktemp -d)
  pid=
  trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
  export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  out="$work/console"
}

fail() {
  echo "FAIL: $1"
  [ -f "$out" ] && cat "$out"
  exit 1
}

bundle_application() {
  bundle="$work/bundle"
  mkdir -p "$bundle/resources"
  cp "$1" "$bundle/TesselRT"
  ln -s "$(cd "$(dirname "$1")/resources/support" && pwd)" "$bundle/resources/support"
}

waitfor() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq 1 "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

start_bundle() {
  local title="$1"
  "$bundle/TesselRT" >"$out" 2>&1 &
  pid=$!
  # A click is only delivered to a window that is mapped and whose patcher
  # has finished loading; on a loaded machine either can come seconds after
  # the window has its title, so wait for both rather than for a fixed time.
  window=
  for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name "^$title$" 2>/dev/null | head -1)
    [ -n "$window" ] && grep -q "load-bang sent" "$out" && break
    kill -0 "$pid" 2>/dev/null || fail "TesselRT ended before its window showed"
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window titled \"$title\""
  grep -q "load-bang sent" "$out" || fail "the patcher did not finish loading"
}

titled() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" >/dev/null 2>&1; }

open_patcher() {
  local file="$1" title="$2"
  "$bundle/TesselRT" "$file" >"$out" 2>&1 &
  pid=$!
  waitfor 30 titled "^$title\$" || fail "no window titled \"$title\""
  window=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" | head -1)
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null
}

shot() {
  xwd -silent -id "$1" -out "$work/$2.xwd" || fail "no picture of $2"
  python3 "$(dirname "${BASH_SOURCE[0]}")/xwd_image.py" "$work/$2.xwd" png "$logs/$2.png"
}

quit() {
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  pid=
  [ "$rc" = 0 ] || fail "exit status $rc"
}
