#!/bin/sh
# Runs the text-field keys desktop test on its own virtual display, numbered from the process id as the others are.
set -eu
here=$(dirname "$0")
exec xvfb-run -a -n $(( $$ % 800 + 10400 )) -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" node --experimental-websocket --no-warnings "$here/text_field_keys_e2e.mjs" "$@"
