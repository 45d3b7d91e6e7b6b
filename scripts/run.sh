#!/usr/bin/env bash
# Installs what is missing, builds what running needs (qtz_cli, the management
# library libvmkmgmt.so and the host tools; no test program) in build/gcc, and
# starts qtz_cli on the emulated host. Arguments are passed to qtz_cli; with
# none it opens the interactive shell.
#
# The build's own output is kept quiet while it succeeds; when it fails, its
# error lines are shown and the script exits non-zero. Progress messages go to
# standard error, so the program's standard output stays its own.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/gcc
"$root/scripts/install-deps.sh"

log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Shows the build output without ninja's progress lines, then gives up.
fail() {
  grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2 || true
  echo "run.sh: $1 failed (see the lines above)" >&2
  exit 1
}

if [ ! -f "$build/build.ninja" ]; then
  echo "Configuring build/gcc ..." >&2
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >"$log" 2>&1 || fail "configuring build/gcc"
fi
# Say so when the build takes more than a moment (the first one takes a while).
cmake --build "$build" --target programs -j "$(nproc 2>/dev/null || echo 4)" >"$log" 2>&1 &
builder=$!
for _ in 1 2 3 4 5 6 7 8; do
  kill -0 "$builder" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$builder" 2>/dev/null && echo "Building qtz_cli in build/gcc ..." >&2
wait "$builder" || fail "building qtz_cli in build/gcc"
rm -f "$log"
trap - EXIT

# The host tools of the emulated host stand where the platform keeps its own:
# without them the boot-volume scan finds nothing and the boot volume is not
# protected.
export PATH="$build/platform/tools:$PATH"
exec "$build/cli/qtz_cli" "$@"
