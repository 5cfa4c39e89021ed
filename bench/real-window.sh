#!/bin/sh
# Speed in the real window beside Chromium: interactions, CPU per key, idle CPU and a memory soak. Prints figures;
# never fails a build.
#   bench/real-window.sh [build folder] [--figures] [--soak <minutes>]    (both when neither is given; the soak is 60)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ $# -gt 0 ] && shift
cmake --build "$build" --target vestrand bare_view -j3 >/dev/null
exec xvfb-run -a -n $(( $$ % 800 + 3000 )) -s "-screen 0 1920x1080x24 -nolisten tcp" \
  node --experimental-websocket --no-warnings "$here/real-window/real-window.mjs" "$build" "$@"
