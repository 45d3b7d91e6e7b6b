#!/usr/bin/env bash
# Runs a fuzz target of tests/fuzz for a given time.
#
#   scripts/fuzz.sh TARGET SECONDS [build directory]
#   scripts/fuzz.sh all SECONDS [build directory]
#
# TARGET is a name from tests/fuzz/CMakeLists.txt (shell_line, commands, ...);
# `all` runs every target, a few at a time (the CI fuzz stage). The build
# directory defaults to build/clang-san (scripts/test.sh makes it); the target
# is built there first. Each run starts from the target's seeds in
# tests/fuzz/corpus/TARGET (copied, so the tree stays as it is) with its
# dictionary tests/fuzz/TARGET.dict when there is one.
#
# A finding (a crash, a sanitizer report, a broken invariant, a hang or
# runaway memory) ends the run with status 1 and prints the report and the
# input that caused it, which is kept in <build>/fuzz-findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 2 ] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS [build directory]" >&2
  exit 2
fi
target=$1
seconds=$2
build=${3:-$root/build/clang-san}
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

# One target; its output stays in $work/<target>.log, its status in .rc.
run_one() {
  local name=$1 dir=$work/$1 dict=() rc=0
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp "$root/tests/fuzz/corpus/$name"/* "$dir/corpus/"
  [ -f "$root/tests/fuzz/$name.dict" ] && dict=(-dict="$root/tests/fuzz/$name.dict")
  # The program's own output is closed (-close_fd_mask); the fuzzer's report
  # still comes through.
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "${dict[@]}" "$dir/corpus" \
    >"$work/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$work/$name.rc"
}

report() {
  local name=$1 dir=$work/$1 input
  echo "== fuzz_$name: FINDING"
  grep -v '^#[0-9]' "$work/$name.log" | tail -n 60
  mkdir -p "$build/fuzz-findings"
  for input in "$dir/artifacts"/*; do
    [ -f "$input" ] || continue
    cp "$input" "$build/fuzz-findings/$name-$(basename "$input")"
    echo "-- the input ($(wc -c <"$input") bytes), kept as $build/fuzz-findings/$name-$(basename "$input"):"
    od -A x -t x1z -v "$input" | head -n 64
    echo "-- run it again: $build/tests/fuzz/fuzz_$name $build/fuzz-findings/$name-$(basename "$input")"
  done
}

jobs=$(nproc 2>/dev/null || echo 2)
((jobs > 4)) && jobs=4
((jobs < 2)) && jobs=2
[ ${#targets[@]} -gt 1 ] && echo "fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time"
failed=()
for name in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_one "$name" &
done
wait
for name in "${targets[@]}"; do
  if [ "$(cat "$work/$name.rc" 2>/dev/null)" = 0 ]; then
    echo "fuzz_$name: $(grep -o 'Done [0-9]* runs' "$work/$name.log" | tail -n 1 | cut -d' ' -f2) runs, no finding"
  else
    report "$name"
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}"
  exit 1
fi
