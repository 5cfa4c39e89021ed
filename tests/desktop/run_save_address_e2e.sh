#!/bin/sh
# Runs the save address desktop test on its own virtual display, numbered from the process id as the others are.
set -eu
here=$(dirname "$0")
exec xvfb-run -a -n $(( $$ % 800 + 9600 )) -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" node --experimental-websocket --no-warnings "$here/save_address_e2e.mjs" "$@"
