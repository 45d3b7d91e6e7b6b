#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# when missing, with apt-get (as root, or through sudo).
#
# Everything it and apt-get print goes to standard error, so that a script
# that runs it first (scripts/run.sh) keeps its standard output for the
# program it starts.
#
# libclang-rt-dev brings the sanitizer and fuzzer runtimes of the clang that
# the clang package installs (on Debian 12, clang 14), so no clang version is
# named here.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-dev libedit-dev libgtest-dev libgmock-dev
          nlohmann-json3-dev time python3)

missing_packages() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -eq 0 ] && exit 0

exec >&2
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! { $sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
       { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; }; }; then
  mapfile -t missing < <(missing_packages)
  [ ${#missing[@]} -eq 0 ] && exit 0
  echo "install-deps: apt-get failed; still missing: ${missing[*]}"
  echo "install-deps: install them (apt-get install ${missing[*]}, as root or through sudo) and run again"
  exit 1
fi
