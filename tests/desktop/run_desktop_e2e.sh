#!/bin/sh
# Runs the desktop test on its own virtual display. The search for a free display starts at a number
# taken from the process id, so parallel runs (another build folder, CI) do not race for :99.
set -eu
here=$(dirname "$0")
exec xvfb-run -a -n $(( $$ % 800 + 100 )) -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" node "$here/desktop_e2e.mjs" "$@"
