#!/usr/bin/env bash
# Installs what is missing, checks that the C++ sources are laid out as .clang-format says,
# builds, and runs every test: the release build, then the whole suite again under
# AddressSanitizer + UndefinedBehaviorSanitizer, then the game-logic tests under ThreadSanitizer.
# Tests that draw run under Xvfb with Mesa's software renderer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh

echo "== format"
tools/check-format.sh

jobs=$(nproc)
source tools/display.sh
start_display

# intercept_tls_get_addr=0: LeakSanitizer misreads the layout of this glibc's dynamic TLS blocks
# and its tracer then crashes scanning them (ScanRangeForPointers, "Tracer caught signal 11"),
# after the tests have passed; without the interception it scans everything else as before.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

echo "== release build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELAN_SANITIZE=address >/dev/null
cmake --build build-asan -j"$jobs"
# LeakSanitizer's own tracer now and then crashes while it stops a program's threads at exit
# ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error"), after the tests
# have passed and before any leak is looked for. When that crash is all that went wrong, the
# tests it hit run once more; a leak report, a sanitizer error or a failed test is never retried.
if ! ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 900 \
    | tee build-asan/ctest.log; then
  failed=$(sed -n '/The following tests FAILED:/,$p' build-asan/ctest.log | grep -c ' - ' || true)
  crashed=$(grep -c 'LeakSanitizer has encountered a fatal error' build-asan/ctest.log || true)
  if [ "$failed" -gt 0 ] && [ "$crashed" -ge "$failed" ] &&
    ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:|\[  FAILED  \]|Traceback|Timeout' \
      build-asan/ctest.log; then
    echo "== LeakSanitizer's tracer crashed in $failed test(s): running them again"
    ctest --test-dir build-asan --output-on-failure --rerun-failed --timeout 900
  else
    exit 1
  fi
fi

echo "== ThreadSanitizer (game logic)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVELAN_SANITIZE=thread \
  -DKORVELAN_GRAPHICS=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target korvelan_game_label_tests
# Only the programs of the game-labelled tests are built here; a test program left out of that
# list would bring no tests at all, so the count must be the release build's.
count_game_tests() { ctest --test-dir "$1" -N -L game | sed -n 's/^Total Tests: //p'; }
if [ "$(count_game_tests build-tsan)" != "$(count_game_tests build)" ]; then
  echo "ThreadSanitizer build: $(count_game_tests build-tsan) game tests, the release build has" \
    "$(count_game_tests build); a program of a game test is missing from KORVELAN_GAME_TEST_TARGETS"
  exit 1
fi
ctest --test-dir build-tsan --output-on-failure -j"$jobs" --timeout 900 -L game

echo "All tests passed."
