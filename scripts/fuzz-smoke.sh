#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer in their own tree and runs each for a short,
# bounded time. `make test` runs it with a few seconds per target; run it by hand with more:
#   scripts/fuzz-smoke.sh [SECONDS_PER_TARGET] [BUILD_DIR]
# FUZZ_TARGETS="recording_profile kept_drawings" runs only those (the names of fuzz/corpus's
# folders; all of them when unset). FUZZ_CORPUS_DIR=DIR keeps each target's grown corpus in
# DIR/<target> (emptied and seeded from fuzz/corpus at the start), for scripts/fuzz-coverage.sh;
# without it the corpus grows in a temporary folder that goes at the end.
# Inputs that crash or hang are kept as BUILD_DIR/findings/<target>-crash-... and the like.
set -euo pipefail
seconds=${1:-10}
build=${2:-build-fuzz}
cd "$(dirname "$0")/.."

all=$(cd fuzz/corpus && ls)
targets=${FUZZ_TARGETS:-$all}
for t in $targets; do
  if [ ! -d "fuzz/corpus/$t" ]; then
    echo "fuzz: no target \"$t\"; there are: $(echo $all)" >&2
    exit 2
  fi
done

# Every library of this tree carries coverage and sanitizer instrumentation, so the build is the
# larger part of a short run: say how long it took.
started=$SECONDS
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DRAVLIN_FUZZ=ON \
  -DRAVLIN_TESTS=OFF -DRAVLIN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done) >/dev/null
echo "fuzz build: $((SECONDS - started)) s"
mkdir -p "$build/findings"

failed=0
for t in $targets; do
  if [ -n "${FUZZ_CORPUS_DIR:-}" ]; then
    work="$FUZZ_CORPUS_DIR/$t"
    rm -rf "$work"
    mkdir -p "$work"
  else
    work=$(mktemp -d)
  fi
  log=$(mktemp)
  cp -r "fuzz/corpus/$t/." "$work/"
  seeds=$(ls "fuzz/corpus/$t" | wc -l)
  if QT_QPA_PLATFORM=offscreen "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
       "$work" >"$log" 2>&1; then
    runs=$(grep -Eo 'Done [0-9]+ runs' "$log" | grep -Eo '[0-9]+' || echo '?')
    echo "fuzz $t: $runs runs in ${seconds}s, corpus $seeds -> $(ls "$work" | wc -l) inputs," \
      "$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true), no crash"
  else
    echo "fuzz $t: FAILED"; tail -30 "$log"; failed=1
  fi
  [ -n "${FUZZ_CORPUS_DIR:-}" ] || rm -rf "$work"
  rm -f "$log"
done
exit $failed
