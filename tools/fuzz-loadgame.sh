#!/usr/bin/env bash
# Fuzzes the saved-game loader with libFuzzer (clang), AddressSanitizer and UBSan.
#   tools/fuzz-loadgame.sh [SECONDS] [BUILD-FOLDER] [WORKERS] [loadgame|readpgn]
# Seeds: tests/gamefuzz/corpus and the saved-game fixtures. New inputs collect in
# BUILD-FOLDER/fuzz-corpus; a crash leaves its input in BUILD-FOLDER/fuzz-artifacts. Copy an
# input worth keeping into tests/gamefuzz/corpus, where the game tests replay it.
# With "readpgn" the PGN reader and the paste are fuzzed instead, from tests/gamefuzz/pgn_corpus
# (and into BUILD-FOLDER/fuzz-pgn-corpus).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
build=${2:-build-fuzz}
workers=${3:-1}
target=${4:-loadgame}
case $target in
  loadgame) corpus=fuzz-corpus seeds=tests/gamefuzz/corpus max_len=2600 ;;
  readpgn) corpus=fuzz-pgn-corpus seeds=tests/gamefuzz/pgn_corpus max_len=4096 ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELAN_GRAPHICS=OFF -DKORVELAN_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)" --target "korvelan2-fuzz-$target"

mkdir -p "$build/$corpus" "$build/fuzz-artifacts"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
fork=()
if ((workers > 1)); then fork=(-fork="$workers"); fi
"$build/korvelan2-fuzz-$target" "${fork[@]}" -max_total_time="$seconds" -max_len="$max_len" \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
  "$build/$corpus" "$seeds" tests/game/fixtures
