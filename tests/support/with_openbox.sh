#!/usr/bin/env bash
# Runs a window test program under the openbox window manager on the
# current X display (inside xvfb-run): starts openbox, waits until it
# manages the screen, runs the program with its arguments, stops openbox
# and exits with the program's status. Windows then get their size and
# place as on a desktop: later, and from the window manager.
set -u

if [ $# -lt 1 ]; then
  echo "usage: with_openbox.sh PROGRAM [ARGS...]" >&2
  exit 2
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "with_openbox.sh: no X display (run it inside xvfb-run)" >&2
  exit 2
fi

ready=$(mktemp -u /tmp/texmill_openbox_XXXXXX)
# A home of its own: no user's openbox configuration, no session.
obhome=$(mktemp -d /tmp/texmill_openbox_home_XXXXXX)
HOME="$obhome" XDG_CONFIG_HOME="$obhome/.config" openbox --sm-disable --startup "touch $ready" \
  >"$obhome/openbox.log" 2>&1 &
wm=$!

stop_wm() {
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  rm -rf "$obhome" "$ready"
}
trap stop_wm EXIT

for _ in $(seq 1 200); do
  [ -e "$ready" ] && break
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "with_openbox.sh: openbox did not start:" >&2
    cat "$obhome/openbox.log" >&2
    exit 1
  fi
  sleep 0.05
done
if [ ! -e "$ready" ]; then
  echo "with_openbox.sh: openbox did not become ready" >&2
  exit 1
fi

"$@"
status=$?
exit "$status"
