#!/usr/bin/env bash
# scripts/test.sh on a small project of its own layout (two tests in a tiny
# CMake project, built with g++ and clang++; stand-ins for install-deps.sh and
# fuzz.sh): each stage prints one line with its outcome, its time and its log
# under build/logs/; a failing build shows the compiler's error, failing tests
# show their output, a fuzz finding shows its report, and each failure exits
# with 1 after naming the stage and its log. -v shows the stages' output.
#
#   test_script_test.sh SOURCE_ROOT
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$root/scripts/test.sh" "$work/scripts/"
# install-deps.sh: says it installs what state/missing names, as the real one
# does (to standard error), apt-get's chatter included.
cat >"$work/scripts/install-deps.sh" <<'SH'
#!/usr/bin/env bash
missing=$(cat "$(dirname "$0")/../state/missing" 2>/dev/null || true)
[ -z "$missing" ] && exit 0
{ echo "Installing: $missing"; echo "Reading package lists..."; echo "Setting up $missing ..."; } >&2
SH
# fuzz.sh: only the reproducible check of every target is expected; a finding
# when state/finding exists.
cat >"$work/scripts/fuzz.sh" <<'SH'
#!/usr/bin/env bash
[ "$*" = "check all build/clang-san" ] || { echo "fuzz.sh called as: $*" >&2; exit 2; }
echo "fuzz target host_file: 1000 runs from 3 seeds, seed 1"
if [ -e "$(dirname "$0")/../state/finding" ]; then
  echo "host file refusal is not one line" >&2
  echo "==42==ERROR: AddressSanitizer: deadly signal"
  exit 1
fi
SH
chmod +x "$work/scripts/"*.sh
mkdir "$work/state"
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(test_script_check CXX)
enable_testing()
add_executable(check main.cpp)
add_test(NAME first COMMAND check first)
add_test(NAME second COMMAND check second)
# The fuzz stage runs only where the fuzz targets are listed.
file(WRITE ${CMAKE_BINARY_DIR}/tests/fuzz/targets.txt "host_file\n")
CMAKE
good_main='#include <cstdio>
#include <cstring>
int main(int, char **argv) { std::printf("output of %s\n", argv[1]); return 0; }'
printf '%s\n' "$good_main" >"$work/main.cpp"

source "$(dirname "$0")/checks.sh"

run() {  # arguments of test.sh; sets out, err (times shown as N), rc
  rc=0
  (cd "$work" && env -u CTEST_PARALLEL_LEVEL -u CMAKE_BUILD_PARALLEL_LEVEL scripts/test.sh "$@") \
    >"$work/out" 2>"$work/err" || rc=$?
  out=$(sed -E 's/\([0-9]+ s\)/(N s)/' "$work/out")
  err=$(sed -E 's/[0-9.]+ sec/N sec/g' "$work/err")
}

head_line="Each stage's full output goes to build/logs/ (scripts/test.sh -v shows it here)."
configured="configure in build/gcc: done (N s), log build/logs/gcc-configure.log"
configured_san="configure in build/clang-san: done (N s), log build/logs/clang-san-configure.log"
tested="tests in build/gcc: 2 passed, 0 failed (N s), log build/logs/gcc-ctest.log
tests in build/clang-san: 2 passed, 0 failed (N s), log build/logs/clang-san-ctest.log"
fuzzed="fuzz in build/clang-san: no finding (N s), log build/logs/fuzz.log
All tests passed."

echo "cmake ninja-build" >"$work/state/missing"
run
check "first run: exit status" 0 "$rc"
check "first run: standard output" "$head_line
dependencies: installing cmake ninja-build ... done (N s), log build/logs/deps.log
$configured
build in build/gcc: done, 2 steps (N s), log build/logs/gcc-build.log
$configured_san
build in build/clang-san: done, 2 steps (N s), log build/logs/clang-san-build.log
$tested
$fuzzed" "$out"
check "first run: standard error" "" "$err"
check "first run: the installer's output is kept" $'Installing: cmake ninja-build\nReading package lists...\nSetting up cmake ninja-build ...' \
  "$(cat "$work/build/logs/deps.log")"
has "first run: the build log" "Linking CXX executable check" "$(cat "$work/build/logs/gcc-build.log")"
has "first run: the test log" "100% tests passed, 0 tests failed out of 2" "$(cat "$work/build/logs/clang-san-ctest.log")"
check "first run: the fuzz log" "fuzz target host_file: 1000 runs from 3 seeds, seed 1" \
  "$(cat "$work/build/logs/fuzz.log")"

: >"$work/state/missing"
run
check "nothing to install or build: exit status" 0 "$rc"
check "nothing to install or build: standard output" "$head_line
$configured
build in build/gcc: up to date (N s), log build/logs/gcc-build.log
$configured_san
build in build/clang-san: up to date (N s), log build/logs/clang-san-build.log
$tested
$fuzzed" "$out"

printf '%s\n' "$good_main" 'int broken() { return undeclared_in_main; }' >"$work/main.cpp"
run
check "broken build: exit status" 1 "$rc"
check "broken build: standard output" "$head_line
$configured
build in build/gcc: failed (N s), log build/logs/gcc-build.log" "$out"
has "broken build: the compiler's error" "error: " "$err"
has "broken build: the compiler's error names the fault" "undeclared_in_main" "$err"
has "broken build: the failed step" "FAILED: CMakeFiles/check.dir/main.cpp.o" "$err"
if grep -q '^\[[0-9]*/[0-9]*\] ' <<<"$err"; then
  echo "FAIL broken build: progress lines shown" >&2
  failures=$((failures + 1))
fi
check "broken build: last line" "test.sh: build in build/gcc failed; the full output is in build/logs/gcc-build.log" \
  "$(tail -n 1 <<<"$err")"

printf '%s\n' '#include <cstdio>' '#include <cstring>' \
  'int main(int, char **argv) { std::printf("output of %s\n", argv[1]); return std::strcmp(argv[1], "second") == 0; }' \
  >"$work/main.cpp"
run
check "failing test: exit status" 1 "$rc"
check "failing test: standard output" "$head_line
$configured
build in build/gcc: done, 2 steps (N s), log build/logs/gcc-build.log
$configured_san
build in build/clang-san: done, 2 steps (N s), log build/logs/clang-san-build.log
tests in build/gcc: 1 passed, 1 failed (N s), log build/logs/gcc-ctest.log" "$out"
# The failing test with its output and the summary, nothing of the test that
# passed; ctest's own numbering of the runs depends on the order they end.
failing=$(sed -E 's/^ *[0-9]+\/2 Test +#2: second \.+\*\*\*Failed +N sec$/Test #2: second ***Failed/' <<<"$err" |
  sed '/^Total Test time/d' | cat -s)
check "failing test: standard error" "---- the failing part of build/logs/gcc-ctest.log:
Test #2: second ***Failed
output of second

50% tests passed, 1 tests failed out of 2

The following tests FAILED:
	  2 - second (Failed)
Errors while running CTest
----
test.sh: tests in build/gcc failed; the full output is in build/logs/gcc-ctest.log" "$failing"

printf '%s\n' "$good_main" >"$work/main.cpp"
touch "$work/state/finding"
run
check "fuzz finding: exit status" 1 "$rc"
check "fuzz finding: last line of standard output" "fuzz in build/clang-san: a finding (N s), log build/logs/fuzz.log" \
  "$(tail -n 1 <<<"$out")"
has "fuzz finding: the target's message" "host file refusal is not one line" "$err"
has "fuzz finding: the sanitizer report" "==42==ERROR: AddressSanitizer: deadly signal" "$err"
check "fuzz finding: last line" "test.sh: fuzz in build/clang-san failed; the full output is in build/logs/fuzz.log" \
  "$(tail -n 1 <<<"$err")"

rm "$work/state/finding"
touch "$work/main.cpp"
run -v
check "-v: exit status" 0 "$rc"
has "-v: the build's own output" "Linking CXX executable check" "$out"
has "-v: ctest's own output" "100% tests passed, 0 tests failed out of 2" "$out"
has "-v: the stage lines" "tests in build/clang-san: 2 passed, 0 failed (N s), log build/logs/clang-san-ctest.log" "$out"
check "-v: last line" "All tests passed." "$(tail -n 1 <<<"$out")"

run -x
check "unknown option: exit status" 2 "$rc"
check "unknown option: standard error" "usage: scripts/test.sh [-v]" "$err"

[ "$failures" -eq 0 ] && echo "test.sh checks passed"
exit "$failures"
