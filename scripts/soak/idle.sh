#!/usr/bin/env bash
# Idle soak: the real program left alone for a long while with its tray icon in a tray and the
# webcam window showing a live picture, on a private 1920 x 1080 Xvfb with a compositing
# manager, a session bus and a private PulseAudio server whose microphone plays a tone (the
# webcam window's level strip listens to it). The webcam is a stand-in: GStreamer writes a
# 640 x 480, 30 frames/s picture into shared memory and the program reads it with shmsrc.
# Every sample (each minute by default) prints the program's CPU time since the last sample
# (from /proc/PID/stat), its RSS, and the X server's CPU; at the end a table and the slopes of
# CPU per minute and of RSS after the first sample (the start-up). Not a test.
#   scripts/soak/idle.sh BUILD_DIR
# RAVLIN_IDLE_MINUTES (default 60), RAVLIN_IDLE_SAMPLE_S (default 60),
# RAVLIN_IDLE_KEEP (a folder to keep the samples, the program's output and screenshots in).
# Exits non-zero when the program ends during the soak, or its tray icon or webcam picture is
# missing at the start or the end; the figures themselves are for a reader to judge.
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
minutes=${RAVLIN_IDLE_MINUTES:-60}
period=${RAVLIN_IDLE_SAMPLE_S:-60}
here=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=scripts/recording-session.sh
source "$here/recording-session.sh"
# shellcheck source=scripts/desktop-session.sh
source "$here/desktop-session.sh"
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
size=$(xdpyinfo | awk '/dimensions:/{print $2}')
width=${size%x*}

trayer --edge bottom --align right --widthtype request --height 32 --SetDockType false \
  --SetPartialStrut false --transparent false >/dev/null 2>&1 &
pids+=($!)

socket=$work/webcam.sock
gst-launch-1.0 -q videotestsrc is-live=true pattern=solid-color foreground-color=0xFFFF8000 ! \
  video/x-raw,format=RGB,width=640,height=480,framerate=30/1 ! \
  shmsink socket-path="$socket" wait-for-connection=false shm-size=10000000 sync=true \
  >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$socket" ] && break; sleep 0.1; done
[ -S "$socket" ] || { echo "idle: the stand-in webcam did not start" >&2; exit 1; }
export RAVLIN_WEBCAM_SOURCE="shmsrc socket-path=$socket is-live=true do-timestamp=true ! video/x-raw,format=RGB,width=640,height=480,framerate=30/1"

"$bin/ravlin" >"$work/ravlin.out" 2>&1 &
ravlin=$!
pids+=("$ravlin")
sleep 4
kill -0 "$ravlin" 2>/dev/null || { echo "idle: the program did not start" >&2; cat "$work/ravlin.out" >&2; exit 1; }
"$bin/ravlin" --command webcam >/dev/null 2>&1 || { echo "idle: the webcam command failed" >&2; exit 1; }
sleep 5

# What must be on the screen: our icon inside trayer's panel, and the stand-in's orange in the
# webcam window (Medium, 10 pixels from the right and 32 from the top).
tray_icon() {
  local panel
  panel=$(xdotool search --name '^panel$' 2>/dev/null | head -1)
  [ -n "$panel" ] && xwininfo -tree -id "$panel" 2>/dev/null | grep -q '"ravlin"'
}
webcam_picture() {
  local shot=$1
  import -window root "$shot"
  local pixel
  pixel=$(convert "$shot" -format "%[fx:int(255*p{$((width - 250 + 120)),72}.r)],%[fx:int(255*p{$((width - 250 + 120)),72}.g)],%[fx:int(255*p{$((width - 250 + 120)),72}.b)]" info:)
  IFS=, read -r r g b <<<"$pixel"
  [ "$r" -gt 230 ] && [ "$g" -gt 100 ] && [ "$g" -lt 150 ] && [ "$b" -lt 30 ]
}
check_shown() {
  local when=$1 ok=0
  tray_icon || { echo "idle: no tray icon $when" >&2; ok=1; }
  webcam_picture "$work/$when.png" || { echo "idle: the webcam window shows no live picture $when" >&2; ok=1; }
  return $ok
}
check_shown start

clk=$(getconf CLK_TCK)
cpu_ticks() { awk '{s=$0; sub(/^.*\) /, "", s); split(s, f, " "); print f[12] + f[13]}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/{print $2}' "/proc/$1/status"; }
xserver=$(tr -d ' ' <"/tmp/.X${DISPLAY#:}-lock")

echo "Idle for $minutes min, sample every $period s, $size Xvfb + xcompmgr, tray (trayer) and the" \
  "webcam window (640 x 480 at 30 frames/s stand-in), started $(date -u +%H:%M) UTC," \
  "load $(cut -d' ' -f1 /proc/loadavg), program pid $ravlin"
samples=$work/samples
printf '%6s %14s %10s %14s %6s\n' minute cpu_ms/sample rss_mb xserver_ms load | tee "$samples.txt"
prev=$(cpu_ticks "$ravlin")
prevx=$(cpu_ticks "$xserver")
start=$(date +%s)
total=$((minutes * 60 / period))
for i in $(seq 1 "$total"); do
  while [ $(($(date +%s) - start)) -lt $((i * period)) ]; do sleep 1; done
  kill -0 "$ravlin" 2>/dev/null || { echo "idle: the program ended during the soak" >&2; cat "$work/ravlin.out" >&2; exit 1; }
  now=$(cpu_ticks "$ravlin")
  nowx=$(cpu_ticks "$xserver")
  rss=$(rss_kb "$ravlin")
  t=$(echo "$i * $period / 60" | bc -l)
  line=$(printf '%6.1f %14.0f %10.1f %14.0f %6s' "$t" "$(((now - prev) * 1000 / clk))" \
    "$(echo "$rss / 1024" | bc -l)" "$(((nowx - prevx) * 1000 / clk))" "$(cut -d' ' -f1 /proc/loadavg)")
  echo "$line" | tee -a "$samples.txt"
  echo "$t $(((now - prev) * 1000 / clk)) $rss" >>"$samples"
  prev=$now prevx=$nowx
done
check_shown end

# Least-squares slopes from the second sample on (the first holds the start-up's settling).
awk -v period="$period" 'NR>1 {n++; sx+=$1; sxx+=$1*$1; sc+=$2; sxc+=$1*$2; sr+=$3; sxr+=$1*$3;
     if (n==1 || $3<rmin) rmin=$3; if ($3>rmax) rmax=$3}
     END{if (n<2) {print "too few samples for a slope"; exit}
         d=n*sxx-sx*sx; cs=(n*sxc-sx*sc)/d; rs=(n*sxr-sx*sr)/d;
         printf "cpu: mean %.0f ms per %d s sample (%.2f %% of a core), slope %+.2f ms per sample per hour\n",
           sc/n, period, sc/n/(period*10), cs*60;
         printf "rss: %.1f-%.1f MB after the first sample, slope %+.2f MB per hour\n",
           rmin/1024, rmax/1024, rs*60/1024}' "$samples"
if [ -n "${RAVLIN_IDLE_KEEP:-}" ]; then
  mkdir -p "$RAVLIN_IDLE_KEEP"
  cp "$samples" "$samples.txt" "$work/ravlin.out" "$work/start.png" "$work/end.png" "$RAVLIN_IDLE_KEEP/"
fi
