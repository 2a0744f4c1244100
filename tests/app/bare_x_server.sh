#!/bin/sh
# Runs the program under test on an X server of its own without a window manager, as in a
# kiosk session or under xvfb-run. SIGTERM is passed on to the program; the server goes
# with it.
set -u
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>display 2>xvfb.log &
server=$!
i=0
while [ ! -s display ] && [ "$i" -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
if [ ! -s display ]; then kill "$server"; exit 125; fi
DISPLAY=":$(cat display)" QT_QPA_PLATFORM=xcb "$TOLVANE_UNDER_TEST" &
program=$!
trap 'kill -TERM "$program"' TERM
wait "$program"
status=$?
if kill -0 "$program" 2>/dev/null; then wait "$program"; status=$?; fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
