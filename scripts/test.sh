#!/usr/bin/env bash
# Builds with g++ and with clang++ (the latter under AddressSanitizer and
# UndefinedBehaviorSanitizer), runs the whole test suite in both builds, then
# the fuzz stage: every fuzz target of the clang build from its seeds, with a
# fixed seed and number of runs, so that the same tree gives the same verdict.
#
#   scripts/test.sh [-v]
#
# Each stage (dependencies when some are installed, then configure, build and
# tests of each build, then fuzz) prints one line with its outcome and time;
# its full output goes to a log under build/logs/, named on that line. When a
# stage fails, its failing part is shown (the build's errors, the failing
# tests with their output, the fuzz report) and the script exits with 1.
# With -v every stage's full output is shown as it runs (and kept in the logs).
#
# The build and the tests run as many jobs as there are processors, or
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL when they are set.
set -euo pipefail
cd "$(dirname "$0")/.."

verbose=0
case "${1:-}" in
  "") ;;
  -v) verbose=1 ;;
  *) echo "usage: scripts/test.sh [-v]" >&2; exit 2 ;;
esac

logs=build/logs
mkdir -p "$logs"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 4)}
test_jobs=${CTEST_PARALLEL_LEVEL:-$jobs}

# The stage being run: its label (the start of its line) and its log.
label=""
log=""
elapsed=0

# Starts a stage with a fresh log. Without -v the stage's line starts now and
# is ended by `done_line`, so that a long build shows what it is doing.
begin() {
  label=$1
  log=$logs/$2.log
  : >"$log"
  if ((verbose)); then echo "== $label"; else printf '%s: ' "$label"; fi
}

# Ends the stage's line with its outcome, its time and its log.
done_line() {
  local text="$1 ($elapsed s), log $log"
  if ((verbose)); then echo "$label: $text"; else echo "$text"; fi
}

# Runs a command of the stage, its output (both streams) going to the log,
# and with -v to the terminal too; sets elapsed to its seconds.
run() {
  local start=$SECONDS rc=0
  if ((verbose)); then
    "$@" 2>&1 | tee -a "$log" || rc=$?
  else
    "$@" >>"$log" 2>&1 || rc=$?
  fi
  elapsed=$((SECONDS - start))
  return "$rc"
}

# Ends a failed stage: its outcome, then (without -v, which has shown it all)
# the failing part that the filter given picks from the log, and exit 1.
fail() {
  local outcome=$1; shift
  done_line "$outcome"
  if ((!verbose)); then
    echo "---- the failing part of $log:" >&2
    "$@" <"$log" >&2 || true
    echo "----" >&2
  fi
  echo "test.sh: $label failed; the full output is in $log" >&2
  exit 1
}

# The build's output without ninja's progress lines: the failed steps with
# their commands and the compiler's messages.
build_errors() { grep -v '^\[[0-9]*/[0-9]*\] '; }

# ctest's output cut to the tests that did not pass, each with its output,
# and the summary with the list of failed tests.
failed_tests() {
  awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { show = $0 !~ / Passed +[0-9.]+ sec$/ }
       /^[0-9]+% tests passed/ { show = 1; summary = 1 }
       /^ +Start +[0-9]+: / && !summary { next }
       show'
}

if ((verbose)); then
  echo "Full logs of every stage: $logs/"
else
  echo "Each stage's full output goes to $logs/ (scripts/test.sh -v shows it here)."
fi

# Dependencies: a line only when something is missing, started as soon as
# install-deps.sh says what it installs.
label="dependencies"
log=$logs/deps.log
: >"$log"
deps_line() {
  local first
  IFS= read -r first || return 0
  if ((!verbose)); then printf '%s: installing %s ... ' "$label" "${first#Installing: }"; fi
  { printf '%s\n' "$first"; cat; } >>"$log"
}
start=$SECONDS
rc=0
if ((verbose)); then
  scripts/install-deps.sh 2>&1 | tee -a "$log" || rc=$?
else
  scripts/install-deps.sh 2>&1 | deps_line || rc=$?
fi
elapsed=$((SECONDS - start))
if ((rc != 0)); then
  if ((!verbose)) && [ ! -s "$log" ]; then printf '%s: ' "$label"; fi
  fail "failed" cat
fi
if [ -s "$log" ]; then done_line "done"; fi

build() {
  local dir=$1 name=$2; shift 2
  begin "configure in $dir" "$name-configure"
  run cmake -S . -B "$dir" -G Ninja "$@" || fail "failed" cat
  done_line "done"

  begin "build in $dir" "$name-build"
  run cmake --build "$dir" -j "$jobs" || fail "failed" build_errors
  local steps
  steps=$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" | tail -n 1 | sed 's/^\[[0-9]*\/\([0-9]*\)\]$/\1/' || true)
  if [ -n "$steps" ]; then done_line "done, $steps steps"; else done_line "up to date"; fi
}

# Sets passed and failed from ctest's summary line in the log.
count_tests() {
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ $summary =~ ,\ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=${BASH_REMATCH[1]}
    passed=$((BASH_REMATCH[2] - failed))
  else
    failed=0
    passed=0
  fi
}

tests() {
  local dir=$1 name=$2
  begin "tests in $dir" "$name-ctest"
  if ! run ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" --timeout 300; then
    count_tests
    fail "$passed passed, $failed failed" failed_tests
  fi
  count_tests
  if ((passed == 0)); then fail "no test ran" cat; fi
  done_line "$passed passed, 0 failed"
}

build build/gcc gcc -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
build build/clang-san clang-san -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQTZ_SANITIZE=ON

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
tests build/gcc gcc
tests build/clang-san clang-san

# The fuzz stage: every fuzz target of the sanitizer build, reproducibly; a
# finding fails the run and shows its report and input.
begin "fuzz in build/clang-san" fuzz
if [ ! -f build/clang-san/tests/fuzz/targets.txt ]; then
  echo "no fuzz targets: clang's fuzzer runtime is missing (libclang-rt-dev)" >>"$log"
  fail "no fuzz targets" cat
fi
run scripts/fuzz.sh check all build/clang-san || fail "a finding" cat
done_line "no finding"
echo "All tests passed."
