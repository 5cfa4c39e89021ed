#!/bin/sh
# Runs the lost-database desktop test on its own virtual display; the display search starts at a number
# taken from the process id, in a range of its own, so runs side by side do not race for one display.
set -eu
here=$(dirname "$0")
exec xvfb-run -a -n $(( $$ % 800 + 11200 )) -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" node --experimental-websocket --no-warnings "$here/lost_database_e2e.mjs" "$@"
