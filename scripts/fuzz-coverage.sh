#!/usr/bin/env bash
# How much of each parser the fuzzers' grown corpora reach: builds the fuzz targets with clang's
# source-based coverage in their own tree (the replay mains, no libFuzzer, no sanitizers), runs
# each once over its corpus, and reports the regions, functions, lines and branches of the
# parser's own source files, file by file and then function by function (what of those files
# the target never calls, a writer beside its reader, shows as a function never run).
#   scripts/fuzz-coverage.sh BUILD_DIR CORPUS_DIR [TARGET...]
# CORPUS_DIR/<target> is a grown corpus (FUZZ_CORPUS_DIR of scripts/fuzz-smoke.sh); a target
# without one is measured over its seeds in fuzz/corpus. No targets: all of them.
set -euo pipefail
build=${1:?usage: fuzz-coverage.sh BUILD_DIR CORPUS_DIR [TARGET...]}
corpora=${2:?usage: fuzz-coverage.sh BUILD_DIR CORPUS_DIR [TARGET...]}
shift 2
cd "$(dirname "$0")/.."
root=$PWD
targets=${*:-$(cd fuzz/corpus && ls)}

# The files each target's input is parsed by; the rest of what a target links (Qt, the
# program's other classes it touches) says nothing about the parser.
parser_files() {
  case $1 in
    recording_profile) echo src/recording/CRecordingProfiles.cpp ;;
    kept_drawings) echo src/overlay/CKeptDrawings.cpp src/graphics/CPackedImage.cpp ;;
    hotkey_settings) echo src/shortcuts/CHotKeySettings.cpp ;;
    instance_request) echo src/app/CSingleInstance.cpp ;;
    menu_resource) echo src/platform/CMenuResource.cpp ;;
    toolbar_definition) echo src/toolbar/CToolbarDefinition.cpp ;;
    *) echo "fuzz coverage: no parser files named for \"$1\"" >&2; return 1 ;;
  esac
}
for t in $targets; do parser_files "$t" >/dev/null; done

started=$SECONDS
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DRAVLIN_COVERAGE=ON \
  -DRAVLIN_TESTS=OFF -DRAVLIN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done) >/dev/null
echo "fuzz coverage build: $((SECONDS - started)) s"

build=$(cd "$build" && pwd)
profiles="$build/profiles"
# A compiler cache with a base folder hands the compiler paths relative to the build folder,
# which the coverage records as <build>/../src/...: seen as the same files as <root>/src/...
same=(-path-equivalence="$build/..,$root")
for t in $targets; do
  corpus="$corpora/$t"
  [ -d "$corpus" ] || corpus="fuzz/corpus/$t"
  rm -rf "${profiles:?}/$t"
  mkdir -p "$profiles/$t"
  # No mutations: the coverage is the corpus's own.
  LLVM_PROFILE_FILE="$profiles/$t/%p.profraw" QT_QPA_PLATFORM=offscreen \
    "$build/bin/fuzz_$t" "$corpus" 0 >/dev/null
  llvm-profdata-14 merge -sparse -o "$profiles/$t.profdata" "$profiles/$t"/*.profraw
  echo
  echo "fuzz coverage $t: $(ls "$corpus" | wc -l) inputs of $corpus"
  sources=()
  for f in $(parser_files "$t"); do sources+=("$root/$f"); done
  report=(llvm-cov-14 report "$build/bin/fuzz_$t" -instr-profile="$profiles/$t.profdata"
          "${same[@]}")
  "${report[@]}" "${sources[@]}"
  echo
  "${report[@]}" -show-functions -Xdemangler=c++filt "${sources[@]}"
done
