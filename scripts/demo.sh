#!/usr/bin/env bash
# Writes a complete sample game directory into BUILD/demo, splits its host
# file into pair files, and shows it in the viewer's window.
#   scripts/demo.sh BUILD_DIR      (make demo does this for the build directory)
set -euo pipefail

build="${1:-build}"
if [ ! -d "$build/bin" ]; then
  echo "demo: no programs in $build/bin; build first (make build)" >&2
  exit 1
fi
bin="$(cd "$build/bin" && pwd)"
demo="$(cd "$build" && pwd)/demo"
for tool in kordemo pairhost korview; do
  if [ ! -x "$bin/$tool" ]; then
    echo "demo: $bin/$tool is missing; build first (make build)" >&2
    exit 1
  fi
done

"$bin/kordemo" "$demo"
# The splitter prints a line for every battle it saves.
"$bin/pairhost" "$demo"

cat <<MSG

Demo directory: $demo
  How every demo battle ends:      (cd $demo && $bin/korsim KOR.HST)
  Each battle's odds, all seeds:   (cd $demo && $bin/korsim --odds KOR.HST)
  Battle 4 as an animated GIF:     (cd $demo && $bin/korgif KOR.HST 4 battle4.gif)
  The arena at tick 300 as a PNG:  (cd $demo && $bin/korgif --still 300 KOR.HST 4 tick300.png)
MSG

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat <<MSG

The demo directory is ready: $demo
There is no display here (DISPLAY and WAYLAND_DISPLAY are empty), so the
viewer's window cannot open. To run it on a virtual X server instead:
  xvfb-run -a make demo
or, to look at it and drive it from another shell:
  Xvfb :99 -screen 0 1280x1024x24 &
  DISPLAY=:99 make demo &
  DISPLAY=:99 import -window root shot.png      # a screenshot of the window
  DISPLAY=:99 xdotool key Down                  # keys: Up, Down, p, Escape (quits)
On a machine with a display, start the viewer on the directory yourself:
  cd $demo && $bin/korview .
MSG
  exit 0
fi

echo "Starting the viewer on $demo (arrow keys page, P plays, Escape quits)"
cd "$demo"
exec "$bin/korview" .
