#!/bin/sh
# Runs the one-copy-per-folder desktop test on its own virtual display, numbered from the process id as the others are.
set -eu
here=$(dirname "$0")
exec xvfb-run -a -n $(( $$ % 800 + 8000 )) -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" node "$here/one_copy_per_folder_e2e.mjs" "$@"
