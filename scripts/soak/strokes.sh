#!/usr/bin/env bash
# Drawing soak: bench/DrawingSoak.cpp (the overlay's own code) on a private Xvfb with the
# xcompmgr compositing manager: 10,000 strokes over 20 pages with undo, redo, page and scene
# changes, the undo histories capped at 32 MB. Prints RSS and tick cost every 500 strokes and
# exits 1 when RSS goes above the start's plus the cap plus 10 MB, grows once the cap is
# reached, or the tick cost grows. Not a test.
#   scripts/soak/strokes.sh BUILD_DIR [drawing_soak's options: --strokes N --pages N
#                                      --cap-mb MB --slack-mb MB --every N]
# RAVLIN_SCREEN (default 1920x1080): the screen's size.
set -euo pipefail
build=${1:-build}
shift || true
bin=$build/bin
size=${RAVLIN_SCREEN:-1920x1080}

pids=()
work=$(mktemp -d)
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A home of its own: nothing the overlay keeps goes to the user's.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/home/.config
export XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

for n in $(seq 360 460); do
  if [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ]; then export DISPLAY=:$n; break; fi
done
Xvfb "$DISPLAY" -nolisten tcp +extension Composite +extension RENDER -screen 0 "${size}x24" \
  >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xcompmgr >/dev/null 2>&1 &
pids+=($!)
sleep 0.5
echo "load $(cut -d' ' -f1 /proc/loadavg) at the start, $(nproc) cores"
status=0
/usr/bin/time -f "whole run: %e s, %U s user + %S s system CPU, peak RSS %M KB" \
  "$bin/drawing_soak" "$@" || status=$?
echo "load $(cut -d' ' -f1 /proc/loadavg) at the end"
exit $status
