#!/usr/bin/env bash
# Fuzzes the UCI front end's line handling with libFuzzer: builds korvelan2-fuzz-uci with clang
# (ASan + UBSan) and runs it for a while over a working corpus seeded from tests/uci/fuzz_corpus.
#
#   tools/fuzz-uci.sh [seconds, default 300] [build folder, default build-fuzz]
#
# Inputs that crash are written as crash-* files into the build folder; after a fix, copy each
# into tests/uci/fuzz_corpus so that the regression test runs it in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
build=${2:-build-fuzz}

cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELAN_GRAPHICS=OFF -DKORVELAN_SANITIZE=address \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DKORVELAN_UCI_FUZZ=ON >/dev/null
cmake --build "$build" --target korvelan2-fuzz-uci -j"$(nproc)"

corpus="$build/fuzz-uci-corpus"
mkdir -p "$corpus"
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
exec "$build/korvelan2-fuzz-uci" -max_total_time="$seconds" -max_len=8192 -timeout=20 \
  -print_final_stats=1 -artifact_prefix="$build/" "$corpus" tests/uci/fuzz_corpus
