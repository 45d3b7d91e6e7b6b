#!/usr/bin/env bash
# Installs what is missing, builds, and starts qtz_cli on the emulated host.
# Arguments are passed to qtz_cli; with none it opens the interactive shell.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/gcc" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ >/dev/null
cmake --build "$root/build/gcc" -j "$(nproc 2>/dev/null || echo 4)" >/dev/null
# The host tools of the emulated host stand where the platform keeps its own.
export PATH="$root/build/gcc/platform/tools:$PATH"
exec "$root/build/gcc/cli/qtz_cli" "$@"
