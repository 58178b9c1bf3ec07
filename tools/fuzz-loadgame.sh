#!/usr/bin/env bash
# Fuzzes the saved-game loader with libFuzzer (clang), AddressSanitizer and UBSan.
#   tools/fuzz-loadgame.sh [SECONDS] [BUILD-FOLDER] [WORKERS]
# Seeds: tests/gamefuzz/corpus and the saved-game fixtures. New inputs collect in
# BUILD-FOLDER/fuzz-corpus; a crash leaves its input in BUILD-FOLDER/fuzz-artifacts. Copy an
# input worth keeping into tests/gamefuzz/corpus, where the game tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
build=${2:-build-fuzz}
workers=${3:-1}

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELAN_GRAPHICS=OFF -DKORVELAN_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"$(nproc)" --target korvelan2-fuzz-loadgame

mkdir -p "$build/fuzz-corpus" "$build/fuzz-artifacts"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
fork=()
if ((workers > 1)); then fork=(-fork="$workers"); fi
"$build/korvelan2-fuzz-loadgame" "${fork[@]}" -max_total_time="$seconds" -max_len=2600 -print_final_stats=1 \
  -artifact_prefix="$build/fuzz-artifacts/" \
  "$build/fuzz-corpus" tests/gamefuzz/corpus tests/game/fixtures
