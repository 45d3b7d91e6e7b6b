#!/usr/bin/env bash
# scripts/fuzz.sh check gives the same verdict and the same output each time
# it runs on one tree:
# - on a small project of its own layout with two toy targets, one with a
#   fault that no seed holds but the fixed runs reach: the same finding (the
#   same input, the target's own message) twice, and the clean one clean;
# - on the host_file target of the real sanitizer build: the same lines twice.
#
#   fuzz_check_test.sh SOURCE_ROOT BUILD_DIR CXX_COMPILER
set -euo pipefail
root=$1
build=$2
cxx=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}

# The toy project: fuzz_broken aborts on inputs that begin "QTZ!", which its
# seed ("QTZ?") is one byte away from; fuzz_clean has no fault.
mkdir -p "$work/scripts" "$work/tests/fuzz/corpus/broken" "$work/tests/fuzz/corpus/clean"
cp "$root/scripts/fuzz.sh" "$work/scripts/"
printf 'QTZ?' >"$work/tests/fuzz/corpus/broken/seed"
printf 'hello' >"$work/tests/fuzz/corpus/clean/seed"
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(fuzz_check_toy CXX)
foreach(name broken clean)
  add_executable(fuzz_${name} ${name}.cpp)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/tests/fuzz/targets.txt "broken\nclean\n")
file(WRITE ${CMAKE_BINARY_DIR}/tests/fuzz/check_runs.txt "broken 200000\nclean 2000\n")
CMAKE
cat >"$work/broken.cpp" <<'CPP'
#include <cstdint>
#include <cstdio>
#include <cstdlib>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n) {
    if (n >= 4 && d[0] == 'Q' && d[1] == 'T' && d[2] == 'Z' && d[3] == '!') {
        std::fprintf(stderr, "toy promise broken\n");
        std::abort();
    }
    return 0;
}
CPP
cat >"$work/clean.cpp" <<'CPP'
#include <cstdint>
#include <cstddef>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n) { return n > 2 && d[0] == d[1] ? 1 : 0; }
CPP
if ! cmake -S "$work" -B "$work/build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  exit 1
fi

# What a check says, without the fuzzer's own report, which names process
# ids and temporary folders: the verdict lines, the target's message and the
# input found.
steady() {
  awk '/^-- the report:/ { skip = 1; next } /^-- the input / { skip = 0 } !skip' "$1" |
    sed "s|$work|WORK|g"
}

# Runs a command twice, run N's outputs in $work/<tag>N.out and .err, the two
# statuses in $rcs; neither run may write to standard error.
twice() {  # tag, command...
  local tag=$1 i rc
  shift
  rcs=""
  for i in 1 2; do
    rc=0
    "$@" >"$work/$tag$i.out" 2>"$work/$tag$i.err" || rc=$?
    rcs="$rcs${rcs:+ }$rc"
  done
  check "$tag: standard error" "" "$(cat "$work/${tag}1.err" "$work/${tag}2.err")"
}

twice toy "$work/scripts/fuzz.sh" check all "$work/build"
check "toy: exit status" "1 1" "$rcs"
check "toy: the same output twice" "$(steady "$work/toy1.out")" "$(steady "$work/toy2.out")"
first=$(steady "$work/toy1.out")
check "toy: the verdict lines" \
  "checking 2 fuzz targets from their seeds (seed 1, fixed runs), 2 at a time
fuzz_clean: 2000 runs, no finding
fuzz check: faults found in 1 of 2 targets: broken" \
  "$(grep -E '^(checking|fuzz_|fuzz check)' <<<"$first" | sed -E 's/, [0-9]+ at a time$/, 2 at a time/')"
check "toy: the finding and the target's own message" \
  "== fuzz_broken: FINDING
-- what the target said on this input:
toy promise broken" \
  "$(grep -A2 '^== fuzz_broken: FINDING' <<<"$first")"
found=$(ls "$work/build/fuzz-findings")
check "toy: one input kept" "1" "$(wc -l <<<"$found")"
check "toy: the input found begins QTZ!" "QTZ!" "$(head -c 4 "$work/build/fuzz-findings/$found")"

# The real target, as the test run's fuzz stage runs it.
twice host_file "$root/scripts/fuzz.sh" check host_file "$build"
check "host_file: exit status" "0 0" "$rcs"
check "host_file: the same output twice" "$(cat "$work/host_file1.out")" "$(cat "$work/host_file2.out")"
check "host_file: its lines" "fuzz_host_file: $(awk '$1 == "host_file" { print $2 }' \
  "$build/tests/fuzz/check_runs.txt") runs, no finding
fuzz check: 1 target, no finding" "$(cat "$work/host_file1.out")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "fuzz.sh check gives the same verdict and output twice"
