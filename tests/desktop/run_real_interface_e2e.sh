#!/bin/sh
# Runs the real-interface desktop test on its own virtual display; the display search starts at a
# number taken from the process id, so runs side by side do not race for the same one.
set -eu
here=$(dirname "$0")
exec xvfb-run -a -n $(( $$ % 800 + 1000 )) -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" node "$here/real_interface_e2e.mjs" "$@"
