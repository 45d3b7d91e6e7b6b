#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz, in one of two ways.
#
#   scripts/fuzz.sh check TARGET|all [build directory]
#     The reproducible check (the fuzz stage of scripts/test.sh): each target
#     runs from its seeds with one fixed random seed for its fixed number of
#     runs (CHECK_RUNS in tests/fuzz/CMakeLists.txt), never against a clock,
#     so the same tree always gives the same verdict and the same output.
#   scripts/fuzz.sh TARGET|all SECONDS [build directory]
#     Open-ended fuzzing for a given time, from a new random seed each time:
#     what a person runs for longer to find what the check does not reach.
#
# TARGET is a name from tests/fuzz/CMakeLists.txt (shell_line, commands, ...);
# `all` runs every target, a few at a time. The build directory defaults to
# build/clang-san (scripts/test.sh makes it); the targets are built there
# first. Each run starts from the target's seeds in tests/fuzz/corpus/TARGET,
# which also keep every input that ever found a fault (the tree stays as it
# is: new inputs go to a temporary folder), with its dictionary
# tests/fuzz/TARGET.dict when there is one.
#
# A finding (a crash, a sanitizer report, a broken invariant, a hang or
# runaway memory) ends the run with status 1 and prints what the target
# itself said on that input, the report and the input, which is kept in
# <build>/fuzz-findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  echo "usage: scripts/fuzz.sh check TARGET|all [build directory]" >&2
  echo "       scripts/fuzz.sh TARGET|all SECONDS [build directory]" >&2
  exit 2
}
if [ "${1:-}" = check ]; then
  [ $# -ge 2 ] && [ $# -le 3 ] || usage
  mode=check
  target=$2
  build=${3:-$root/build/clang-san}
else
  [ $# -ge 2 ] && [ $# -le 3 ] && [[ $2 =~ ^[0-9]+$ ]] || usage
  mode=time
  target=$1
  seconds=$2
  build=${3:-$root/build/clang-san}
fi
# The check's one random seed; its hang limit is generous, so that a slow
# machine does not turn a slow input into a finding.
check_seed=1
check_timeout=60
# The check runs its targets with address randomization off: the fuzzer
# learns from the values the code compares, pointers among them, and takes
# its next inputs from those, so random addresses would make two runs of one
# tree try different inputs.
fixed=()
if [ "$mode" = check ]; then
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed=(setarch "$(uname -m)" -R)
  else
    echo "fuzz.sh: setarch -R is refused here: with random addresses two checks may try different inputs" >&2
  fi
fi
list=$build/tests/fuzz/targets.txt
if [ ! -f "$list" ]; then
  echo "fuzz.sh: no fuzz targets in $build: they are built in the clang sanitizer build" >&2
  echo "  (cmake -S . -B build/clang-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang" >&2
  echo "   -DCMAKE_CXX_COMPILER=clang++ -DQTZ_SANITIZE=ON; clang's fuzzer runtime: libclang-rt-dev)" >&2
  exit 1
fi
mapfile -t targets < "$list"
if [ "$target" != all ] && ! printf '%s\n' "${targets[@]}" | grep -qx "$target"; then
  echo "fuzz.sh: no target '$target'; the targets: ${targets[*]}" >&2
  exit 2
fi
[ "$target" = all ] || targets=("$target")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cmake --build "$build" --target "${targets[@]/#/fuzz_}" >"$work/build.log" 2>&1; then
  grep -v '^\[[0-9]*/[0-9]*\] ' "$work/build.log" >&2 || true
  echo "fuzz.sh: building the fuzz targets in $build failed" >&2
  exit 1
fi

# The fixed number of runs of a target's check.
check_runs() {
  local runs
  runs=$(awk -v t="$1" '$1 == t { print $2 }' "$build/tests/fuzz/check_runs.txt" 2>/dev/null)
  if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz.sh: no run count for $1 in $build/tests/fuzz/check_runs.txt (configure $build again)" >&2
    exit 1
  fi
  echo "$runs"
}
if [ "$mode" = check ]; then
  declare -A runs_of
  for name in "${targets[@]}"; do runs_of[$name]=$(check_runs "$name"); done
fi

# One target; its output stays in $work/<target>.log, its status in .rc.
run_one() {
  local name=$1 dir=$work/$1 dict=() how=() rc=0
  mkdir -p "$dir/corpus" "$dir/artifacts"
  [ -f "$root/tests/fuzz/$name.dict" ] && dict=(-dict="$root/tests/fuzz/$name.dict")
  if [ "$mode" = check ]; then
    # Nothing is read back while it runs (-reload=0), so the runs follow
    # from the seed and the seeds alone.
    how=(-seed="$check_seed" -runs="${runs_of[$name]}" -reload=0 -timeout="$check_timeout")
  else
    how=(-max_total_time="$seconds" -timeout=10)
  fi
  # The program's own output is closed (-close_fd_mask); the fuzzer's report
  # still comes through, and a finding is run once more to show the rest.
  # New inputs go to the first folder; the seeds are only read.
  "${fixed[@]}" "$build/tests/fuzz/fuzz_$name" "${how[@]}" -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" "${dict[@]}" "$dir/corpus" "$root/tests/fuzz/corpus/$name" \
    >"$work/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$work/$name.rc"
}

# What the target printed on the input before the sanitizer's or the
# fuzzer's own report began (its own message of a broken promise).
own_output() {
  awk '/^==[0-9]+==|: runtime error: |^MS: [0-9]/ { exit }
       /^INFO: |^Running: |^Executed |: Running [0-9]+ inputs |^\*\*\* / { next }
       { print }' "$1" | tail -n 40
}

report() {
  local name=$1 dir=$work/$1 input kept timeout=10
  [ "$mode" = check ] && timeout=$check_timeout
  echo "== fuzz_$name: FINDING"
  mkdir -p "$build/fuzz-findings"
  for input in "$dir/artifacts"/*; do
    [ -f "$input" ] || continue
    kept=$build/fuzz-findings/$name-$(basename "$input")
    cp "$input" "$kept"
    "${fixed[@]}" "$build/tests/fuzz/fuzz_$name" -timeout="$timeout" -rss_limit_mb=2048 "$kept" \
      >"$dir/again.log" 2>&1 || true
    echo "-- what the target said on this input:"
    if [ -n "$(own_output "$dir/again.log")" ]; then own_output "$dir/again.log"; else echo "(nothing)"; fi
  done
  echo "-- the report:"
  grep -v '^#[0-9]' "$work/$name.log" | tail -n 60
  for input in "$dir/artifacts"/*; do
    [ -f "$input" ] || continue
    kept=$build/fuzz-findings/$name-$(basename "$input")
    echo "-- the input ($(wc -c <"$input") bytes), kept as $kept:"
    od -A x -t x1z -v "$input" | head -n 64
    echo "-- run it again: $build/tests/fuzz/fuzz_$name $kept"
  done
}

jobs=$(nproc 2>/dev/null || echo 2)
((jobs > 4)) && jobs=4
((jobs < 2)) && jobs=2
if [ ${#targets[@]} -gt 1 ]; then
  if [ "$mode" = check ]; then
    echo "checking ${#targets[@]} fuzz targets from their seeds (seed $check_seed, fixed runs), $jobs at a time"
  else
    echo "fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time"
  fi
fi
failed=()
for name in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_one "$name" &
done
wait
for name in "${targets[@]}"; do
  if [ "$(cat "$work/$name.rc" 2>/dev/null)" = 0 ]; then
    runs=$(grep -o 'Done [0-9]* runs' "$work/$name.log" | tail -n 1 | cut -d' ' -f2)
    echo "fuzz_$name: ${runs:-?} runs, no finding"
  else
    report "$name"
    failed+=("$name")
  fi
done
what="fuzzing"
[ "$mode" = check ] && what="fuzz check"
counted="${#targets[@]} targets"
[ ${#targets[@]} = 1 ] && counted="1 target"
if [ ${#failed[@]} -gt 0 ]; then
  echo "$what: faults found in ${#failed[@]} of $counted: ${failed[*]}"
  exit 1
fi
echo "$what: $counted, no finding"
