#!/bin/sh
# Runs the page-process-end desktop test on its own virtual display, numbered from the process id as the others are.
set -eu
here=$(dirname "$0")
exec xvfb-run -a -n $(( $$ % 800 + 8800 )) -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" node "$here/page_process_end_e2e.mjs" "$@"
