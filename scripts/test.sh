#!/usr/bin/env bash
# Builds with g++ and with clang++ (the latter under AddressSanitizer and
# UndefinedBehaviorSanitizer), runs the whole test suite in both builds, then
# every fuzz target of the clang build for 20 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 4)
build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build/gcc -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
build build/clang-san -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQTZ_SANITIZE=ON

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for dir in build/gcc build/clang-san; do
  echo "== tests in $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
done
# The fuzz stage: every fuzz target of the sanitizer build for a short
# while; a finding fails the run and shows its input.
if [ -f build/clang-san/tests/fuzz/targets.txt ]; then
  echo "== fuzz stage in build/clang-san"
  scripts/fuzz.sh all 20 build/clang-san
else
  echo "== no fuzz targets: clang's fuzzer runtime is missing (libclang-rt-dev)" >&2
  exit 1
fi
echo "All tests passed."
