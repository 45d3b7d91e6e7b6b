#!/usr/bin/env bash
# scripts/run.sh on a small project of its own layout (one program in
# build/gcc/cli/qtz_cli behind the target `programs`): a good build says what
# it does and passes the arguments and standard input to the program; a broken
# source file shows the compiler's error and exits non-zero.
#
#   run_script_test.sh SOURCE_ROOT
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$root/scripts/run.sh" "$root/scripts/install-deps.sh" "$work/scripts/"
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(run_script_check CXX)
add_executable(qtz_cli main.cpp)
set_target_properties(qtz_cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/cli)
add_executable(not_for_running unbuilt.cpp)
add_custom_target(programs)
add_dependencies(programs qtz_cli)
CMAKE
cat >"$work/main.cpp" <<'CPP'
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iostream>
#include <string>
int main(int argc, char **argv) {
    std::string line;
    std::getline(std::cin, line);
    std::printf("args:");
    for (int i = 1; i < argc; i++) std::printf(" %s", argv[i]);
    std::printf("\nstdin: %s\n", line.c_str());
    const char *path = std::getenv("PATH");
    std::printf("tools on PATH: %s\n", path != nullptr && std::strstr(path, "/build/gcc/platform/tools:") ? "yes" : "no");
    return 3;
}
CPP
# A target that running does not need; it must not be built.
echo 'int main() { return not_declared_anywhere; }' >"$work/unbuilt.cpp"

source "$(dirname "$0")/checks.sh"

run() {  # stdin text, arguments...; sets out, err, rc
  local input=$1; shift
  rc=0
  out=$(printf '%s\n' "$input" | "$work/scripts/run.sh" "$@" 2>"$work/err") || rc=$?
  err=$(cat "$work/err")
  # Whether the build says that it builds depends on how long it takes.
  rest=$(grep -v '^Building qtz_cli in build/gcc \.\.\.$' "$work/err" || true)
}

run "typed line" info -o hba
check "first run: exit status of the program" 3 "$rc"
check "first run: standard output" $'args: info -o hba\nstdin: typed line\ntools on PATH: yes' "$out"
check "first run: standard error" "Configuring build/gcc ..." "$rest"

run "" version
check "up to date: exit status" 3 "$rc"
check "up to date: standard output" $'args: version\nstdin: \ntools on PATH: yes' "$out"
check "up to date: nothing more on standard error" "" "$rest"

echo 'int main() { return undeclared_in_main; }' >"$work/main.cpp"
run "" version
check "broken: exit status" 1 "$rc"
check "broken: no program output" "" "$out"
grep -q "error: .*undeclared_in_main" <<<"$err" || { echo "FAIL broken: no compiler error shown:" >&2; echo "$err" >&2; failures=$((failures + 1)); }
check "broken: last line" "run.sh: building qtz_cli in build/gcc failed (see the lines above)" "$(tail -n 1 <<<"$err")"
if grep -q '^\[[0-9]*/[0-9]*\] ' <<<"$err"; then
  echo "FAIL broken: build progress lines shown" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "run.sh checks passed"
exit "$failures"
