#!/usr/bin/env bash
# Builds Ravlin with AddressSanitizer and UndefinedBehaviorSanitizer in a tree of its own and runs
# the test suites there. Any report from any of our processes (the tests, the program they start,
# its helpers) fails the run, even when the test that started it passed: the reports go to files,
# which are printed at the end of the suite.
#   scripts/test-sanitize.sh [--build-only] [BUILD_DIR] [SUITES]
# SUITES: a comma-separated choice of unit, media and e2e (all three by default).
# --build-only: builds the tree those suites need and runs nothing (CI builds it beside its other
# tests, then calls this again to run them).
# CMAKE_FLAGS and JOBS from the environment are passed to CMake and to the build and CTest.
set -euo pipefail
build_only=false
if [ "${1:-}" = "--build-only" ]; then
  build_only=true
  shift
fi
build=${1:-build-sanitize}
suites=${2:-unit,media,e2e}
jobs=${JOBS:-$(nproc)}
cd "$(dirname "$0")/.."
root=$PWD

for suite in ${suites//,/ }; do
  case $suite in
    unit | media | e2e) ;;
    *) echo "test-sanitize: unknown suite '$suite' (unit, media, e2e)" >&2; exit 2 ;;
  esac
done

# The end-to-end programs are built only when their suite runs.
e2e=OFF
[[ ,$suites, == *,e2e,* ]] && e2e=ON

started=$SECONDS
# shellcheck disable=SC2086 # CMAKE_FLAGS holds several options
cmake -S . -B "$build" -G Ninja -DRAVLIN_SANITIZE=ON -DRAVLIN_BENCH=OFF -DRAVLIN_E2E=$e2e \
  ${CMAKE_FLAGS:-} >/dev/null
cmake --build "$build" -j "$jobs"
echo "sanitize build: $((SECONDS - started)) s"
$build_only && exit 0

reports="$root/$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# log_exe_name names each report file after the process that wrote it. The slow unwinder walks
# through the libraries built without frame pointers (GLib, GStreamer, FFmpeg), so a leak's
# stack shows who asked for the memory, which the suppressions need to tell theirs from ours.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_init_order=1:fast_unwind_on_malloc=0:log_path=$reports/report:log_exe_name=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/sanitizers/ubsan.supp:log_path=$reports/report:log_exe_name=1"
export LSAN_OPTIONS="suppressions=$root/sanitizers/lsan.supp:print_suppressions=0"
# Without a session bus libdbus forks to launch one for the X display; a fork while another
# thread holds AddressSanitizer's allocator lock leaves a child spinning for good, holding the
# program's single-instance lock, and every later start then finds "a running copy". The suites
# that need a bus (the tray, the desktops) start their own and say where it is.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-disabled:}"

failed=0
for suite in ${suites//,/ }; do
  case $suite in
    # Everything that is neither media nor end-to-end: the unit programs, the guide, the fuzz
    # targets over their corpora. The package's own check belongs with the e2e test that starts it.
    unit) select=(-LE 'media|e2e' -E '^package\.') ;;
    media) select=(-L media) ;;
    # The end-to-end suites start sessions of their own and run one at a time (RUN_SERIAL).
    e2e) select=(-L e2e) ;;
  esac
  suite_started=$SECONDS
  status=0
  (cd "$build" && ctest --no-tests=error --output-on-failure -j "$jobs" "${select[@]}") || status=$?
  echo "sanitize $suite: $((SECONDS - suite_started)) s"
  # A desktop that cannot start on the machine skips its suite; say why.
  grep -h '^e2e: SKIPPED' "$build/Testing/Temporary/LastTest.log" 2>/dev/null || true
  if compgen -G "$reports/report*" >/dev/null; then
    echo "sanitize $suite: sanitizer reports:"
    for report in "$reports"/report*; do
      echo "==== $(basename "$report")"
      cat "$report"
    done
    mkdir -p "$reports/$suite"
    mv "$reports"/report* "$reports/$suite/"
    status=1
  fi
  [ "$status" -eq 0 ] || failed=1
done
exit $failed
