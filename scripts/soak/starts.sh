#!/usr/bin/env bash
# Start-and-exit soak: the real program started N times (default 500) in a private session
# (1920 x 1080 Xvfb, xcompmgr, a session bus, a tray and a PulseAudio server), each start waited
# for until its tray icon is in the tray, then ended in order with SIGTERM (as a logout ends it)
# and its exit status checked. Before and after: SysV shared memory (ipcs -m), socket files under
# /tmp, $TMPDIR and $XDG_RUNTIME_DIR, the files of the private home, runtime and temporary
# folders, and the settings file's checksum. Prints the differences; exits 1 on a leak, a start
# that did not come up, an exit that was not clean, or a changed settings file. Not a test.
#   scripts/soak/starts.sh BUILD_DIR
# RAVLIN_STARTS (default 500), RAVLIN_STARTS_KEEP (a folder to keep the snapshots in).
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
starts=${RAVLIN_STARTS:-500}
here=$(cd "$(dirname "$0")/.." && pwd)

# shellcheck source=scripts/recording-session.sh
source "$here/recording-session.sh"
# shellcheck source=scripts/desktop-session.sh
source "$here/desktop-session.sh"
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
trayer --edge bottom --align right --widthtype request --height 32 --SetDockType false \
  --SetPartialStrut false --transparent false >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdotool search --name '^panel$' >/dev/null 2>&1 && break; sleep 0.1; done
panel=$(xdotool search --name '^panel$' | head -1)
[ -n "$panel" ] || { echo "starts: the tray did not come up" >&2; exit 1; }
settings=$XDG_CONFIG_HOME/Norvane/Ravlin.conf
started_pids=$work/started-pids
: >"$started_pids"

tray_icon() { xwininfo -tree -id "$panel" 2>/dev/null | grep -q '"ravlin"'; }

# One start and orderly exit; on failure $why says what went wrong. The seconds it took go
# to $took.
one_run() {
  local t0 ravlin
  t0=$(date +%s.%N)
  "$bin/ravlin" >>"$work/ravlin.out" 2>&1 &
  ravlin=$!
  echo "$ravlin" >>"$started_pids"
  local up=0
  for _ in $(seq 300); do
    if tray_icon; then up=1; break; fi
    kill -0 "$ravlin" 2>/dev/null || break
    sleep 0.05
  done
  if [ "$up" = 0 ]; then
    why="no tray icon within 15 s$(kill -0 "$ravlin" 2>/dev/null || echo ' (the program ended)')"
    kill -9 "$ravlin" 2>/dev/null || true
    wait "$ravlin" 2>/dev/null || true
    return 1
  fi
  kill -TERM "$ravlin"
  local status=0 waited=0
  while kill -0 "$ravlin" 2>/dev/null && [ $waited -lt 200 ]; do sleep 0.05; waited=$((waited + 1)); done
  if kill -0 "$ravlin" 2>/dev/null; then
    why="still running 10 s after SIGTERM"
    kill -9 "$ravlin" 2>/dev/null || true
    wait "$ravlin" 2>/dev/null || true
    return 1
  fi
  wait "$ravlin" || status=$?
  [ "$status" = 0 ] || { why="exit status $status"; return 1; }
  # The icon leaves the tray with the program.
  for _ in $(seq 100); do tray_icon || break; sleep 0.05; done
  took=$(echo "$(date +%s.%N) - $t0" | bc -l)
}

# What is compared before and after: files (not folders) with their type, in the private home,
# runtime and temporary folders; socket files under /tmp; the shared memory segments.
snapshot() {
  local out=$1
  find "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" -mindepth 1 ! -type d -printf '%y %p\n' 2>/dev/null |
    grep -v -e "^s $XDG_RUNTIME_DIR/bus$" -e "^. $work/ravlin.out$" | sort >"$out.files"
  find "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" -type f ! -path "$work/ravlin.out" -printf '%p %s\n' \
    2>/dev/null | sort >"$out.sizes"
  find /tmp -maxdepth 3 -type s -printf '%p\n' 2>/dev/null | sort >"$out.tmp-sockets"
  ipcs -m -p | awk '$1 ~ /^[0-9]+$/ {print $1, $3, $4}' | sort >"$out.shm"
  ipcs -m | awk '$2 ~ /^[0-9]+$/ {n++; b+=$5} END{printf "%d segments, %d bytes\n", n, b}' >"$out.shm-total"
  sha256sum "$settings" 2>/dev/null | cut -d' ' -f1 >"$out.settings" || : >"$out.settings"
}

# A first start makes the settings and whatever else a first run leaves; it is the baseline.
echo "A first start and exit, which writes the settings the others must keep as they are"
why=""
one_run || { echo "starts: the first start failed: $why" >&2; exit 1; }
[ -s "$settings" ] || { echo "starts: the first exit wrote no settings file at $settings" >&2; exit 1; }
snapshot "$work/before"
echo "$starts starts and exits, 1920x1080 Xvfb + xcompmgr + trayer + PulseAudio," \
  "started $(date -u +%H:%M) UTC, load $(cut -d' ' -f1 /proc/loadavg)"
failures=0
times=$work/times
: >"$times"
for i in $(seq 1 "$starts"); do
  took="" why=""
  if ! one_run; then
    failures=$((failures + 1))
    echo "start $i: $why"
  fi
  [ -n "$took" ] && echo "$took" >>"$times"
  if [ $((i % 50)) = 0 ]; then
    echo "  $i done, $failures failed, shared memory now: $(ipcs -m | awk '$2 ~ /^[0-9]+$/ {n++} END{print n+0}') segments, load $(cut -d' ' -f1 /proc/loadavg)"
  fi
done
snapshot "$work/after"

leaks=0
# Segments created or last attached by one of our starts.
ours=$(awk 'NR==FNR {p[$1]=1; next} (p[$2] || p[$3]) {print}' "$started_pids" "$work/after.shm")
echo "SysV shared memory: before $(cat "$work/before.shm-total"), after $(cat "$work/after.shm-total")"
if [ -n "$ours" ]; then
  echo "  segments left by our starts (shmid cpid lpid):"; echo "$ours" | sed 's/^/    /'
  leaks=1
fi
new_shm=$(comm -13 "$work/before.shm" "$work/after.shm")
[ -z "$new_shm" ] || echo "  other new segments (other programs on this machine too; shmid cpid lpid): $(echo "$new_shm" | wc -l)"
new_files=$(comm -13 "$work/before.files" "$work/after.files")
gone_files=$(comm -23 "$work/before.files" "$work/after.files")
echo "Files in the private home, runtime and temporary folders: $(wc -l <"$work/before.files") before, $(wc -l <"$work/after.files") after"
if [ -n "$new_files" ]; then echo "  new (type path):"; echo "$new_files" | sed 's/^/    /'; leaks=1; fi
if [ -n "$gone_files" ]; then echo "  gone:"; echo "$gone_files" | sed 's/^/    /'; fi
new_tmp=$(comm -13 "$work/before.tmp-sockets" "$work/after.tmp-sockets")
echo "Socket files under /tmp: $(wc -l <"$work/before.tmp-sockets") before, $(wc -l <"$work/after.tmp-sockets") after"
if [ -n "$new_tmp" ]; then
  echo "  new:"; echo "$new_tmp" | sed 's/^/    /'
  # Other programs on a shared machine make sockets too; ours would carry the program's name.
  if echo "$new_tmp" | grep -qi ravlin; then leaks=1; fi
fi
# What grows with every start: the files whose size changed, before and after.
echo "Files whose size changed over the starts (bytes before -> after):"
join "$work/before.sizes" "$work/after.sizes" | awk '$2 != $3 {printf "    %s -> %s  %s\n", $2, $3, $1; n++}
  END{if (!n) print "    none"}'
if [ "$(cat "$work/before.settings")" = "$(cat "$work/after.settings")" ]; then
  echo "Settings file $settings: unchanged (sha256 $(cut -c1-16 "$work/after.settings")...)"
else
  echo "Settings file $settings: CHANGED (sha256 $(cat "$work/before.settings") -> $(cat "$work/after.settings"))"
  leaks=1
fi
left=$(awk '{print $1}' "$started_pids" | while read -r p; do kill -0 "$p" 2>/dev/null && echo "$p"; done || true)
[ -z "$left" ] || { echo "Still running: $left"; leaks=1; }
awk '{s+=$1; if (NR==1||$1>m) m=$1} END{if (NR) printf "Each start to its icon in the tray and exit: mean %.2f s, longest %.2f s (%d runs)\n", s/NR, m, NR}' "$times"
echo "Starts that failed: $failures of $starts"
if [ -n "${RAVLIN_STARTS_KEEP:-}" ]; then
  mkdir -p "$RAVLIN_STARTS_KEEP"
  cp "$work"/before.* "$work"/after.* "$work/ravlin.out" "$times" "$RAVLIN_STARTS_KEEP/"
fi
[ "$failures" = 0 ] && [ "$leaks" = 0 ]
