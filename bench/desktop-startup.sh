#!/bin/sh
# Desktop start-up, side by side in one run: exec to first paint of the program, and of a plain GTK
# web view loading the same first screen as a static page. Prints figures; never fails a build.
#   bench/desktop-startup.sh [build folder] [rounds]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
rounds=${2:-9}
cmake --build "$build" --target vestrand static_page paint_watch -j4 >/dev/null
# A black root, so nothing but the windows themselves shows on the screen.
exec xvfb-run -a -n $(( $$ % 800 + 2000 )) -s "-screen 0 1920x1080x24 -br -nolisten tcp" \
  node "$here/startup/desktop-startup.mjs" "$build" "$rounds"
