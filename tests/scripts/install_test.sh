#!/usr/bin/env bash
# The installed tree runs on its own: qtz_cli in bin/ loads the management
# library from lib/ and, with a normal PATH plus bin/, finds the host tools, so
# that on a fresh default host `vd -a delete -i 0` is refused for the boot
# volume and VD 0 stays.
#
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null

failures=0
fail() { echo "FAIL $*" >&2; failures=$((failures + 1)); }

for f in bin/qtz_cli bin/esxcfg-info bin/esxcfg-scsidevs bin/esxcli bin/qtzemu-reset bin/qtzemu-image \
         lib/libvmkmgmt.so; do
  [ -e "$work/prefix/$f" ] || fail "not installed: $f"
done
lib=$(ldd "$work/prefix/bin/qtz_cli" | awk '/libvmkmgmt/ {print $3}')
[ "$lib" = "$work/prefix/bin/../lib/libvmkmgmt.so" ] || fail "libvmkmgmt.so loaded from '$lib'"

run() {
  env -u QTZEMU_HOST -u QTZEMU_LOG -u LD_LIBRARY_PATH HOME="$work/home" XDG_STATE_HOME="$work/state" \
    PATH="$work/prefix/bin:/usr/local/bin:/usr/bin:/bin" qtz_cli "$@"
}
out=$(run vd -a delete -i 0) || fail "vd -a delete -i 0 exited with $?"
expected=$'\nUnable to delete VD 0. Because it contains a OS volume.'
[ "$out" = "$expected" ] || fail "vd -a delete -i 0 printed:" "$out"
run info -o vd | grep -q '^VD ID: *0$' || fail "VD 0 is gone after the refused delete"

[ "$failures" -eq 0 ] && echo "installed tree checks passed"
exit "$failures"
