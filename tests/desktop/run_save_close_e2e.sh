#!/bin/sh
# Runs the save-and-close desktop test on its own virtual display, numbered from the process id as the others are.
set -eu
here=$(dirname "$0")
exec xvfb-run -a -n $(( $$ % 800 + 1800 )) -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" node --experimental-websocket --no-warnings "$here/save_close_e2e.mjs" "$@"
