#!/usr/bin/env bash
# Start-up benchmark: every run of qtz_cli discovers all controllers, reads
# their information and runs the boot-volume scan before its command. This
# times whole runs of `qtz_cli version` and `qtz_cli info -o hba` on emulated
# hosts of 1, 8 and 64 controllers, and `qtz_cli pcie -i 0` beside
# `qtz_cli version` on the default host, and reports the mean wall time and
# the peak resident memory of each.
#
#   scripts/bench-startup.sh [build-dir] [runs]
#
# The build directory (default build/bench, built with the project's default
# flags, as the test builds are) is configured and built when its qtz_cli is
# missing; only the program and the host tools are built. Peak memory is measured with GNU time
# (/usr/bin/time). Goals: 64 controllers cost at most three times one
# controller, pcie -i 0 at most 1.5 times version, and no run needs more
# than 16 MiB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
runs=${2:-10}

if [ ! -x "$build/cli/qtz_cli" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target qtz_cli esxcfg-info esxcfg-scsidevs esxcli
fi
[ -x /usr/bin/time ] || { echo "bench-startup: GNU time (/usr/bin/time) is needed for peak memory" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset QTZEMU_LOG

# A host of n RAID controllers, each with four PDs, a mirrored VD and a
# namespace on it; the boot disk is on the first one.
make_host() {
  local n=$1 i sep=""
  {
    echo '{"adapters": ['
    for ((i = 0; i < n; i++)); do
      printf '%s{"name": "vmhba%d", "signature": "nvmeMgmt-vmhba%d",\n' "$sep" $((i + 2)) $((i + 2))
      printf ' "pci": {"bus": %d}, "identify": {"cntlid": 1, "subnqn": "nqn.2026-01.example:bench-%d"},\n' \
        $((i + 1)) "$i"
      printf ' "info": {"firmware_version": "1.0.2.1042", "port_count": 4, "max_pd_per_vd": 4, "max_vd": 4,\n'
      printf '  "max_pd": 4, "max_ns_per_vd": 8, "max_ns": 32, "support_raid_mode": "0x1F", "features": "0x0E",\n'
      printf '  "pcie": [{"type": 0, "id": 0, "speed": 3, "width": 8}]},\n'
      printf ' "pds": [{"id": 0, "status": 1, "lba": 3750748848}, {"id": 1, "status": 1, "lba": 3750748848},\n'
      printf '         {"id": 2, "lba": 3750748848}, {"id": 3, "lba": 3750748848}],\n'
      printf ' "vds": [{"id": 0, "raid_mode": 1, "members": [0, 1], "lba": 3750748160, "name": "mirror"}],\n'
      printf ' "namespaces": [{"nsid": 1, "device_type": 1, "parent": 0, "lba": 3750748160}]}\n'
      sep=","
    done
    echo '],'
    echo ' "boot": {"adapter": "vmhba2", "nsid": 1, "uuid": "6553a1f2-8c4e07b9-3d1a-0c42a1f0b4d1"}}'
  } >"$work/host-$n.json"
}

# Microseconds since the epoch, without starting a process.
now_us() { local t=${EPOCHREALTIME/./}; echo "$t"; }

# Mean microseconds of `runs` runs of qtz_cli with the words, then the peak
# KiB of one more run under GNU time (kept apart so that its own cost is not
# timed). The first argument is the host, the second the PATH of the runs.
measure() {
  local host=$1 path=$2; shift 2
  local total=0 start end r
  for ((r = 0; r < runs; r++)); do
    start=$(now_us)
    QTZEMU_HOST=$host PATH=$path "$build/cli/qtz_cli" "$@" >/dev/null 2>&1
    end=$(now_us)
    total=$((total + end - start))
  done
  QTZEMU_HOST=$host PATH=$path /usr/bin/time -f %M -o "$work/mem" "$build/cli/qtz_cli" "$@" >/dev/null 2>&1
  echo "$((total / runs)) $(tail -n 1 "$work/mem")"
}

with_tools="$build/platform/tools:$PATH"
without_tools="$PATH"
declare -A us kib
for n in 1 8 64; do
  make_host "$n"
  # A first run makes the host's semaphores and warms the file cache.
  QTZEMU_HOST="$work/host-$n.json" PATH=$with_tools "$build/cli/qtz_cli" version >/dev/null 2>&1
  read -r us[v$n] kib[v$n] < <(measure "$work/host-$n.json" "$with_tools" version)
  read -r us[i$n] kib[i$n] < <(measure "$work/host-$n.json" "$with_tools" info -o hba)
  # Without the host tools the boot-volume scan ends at its first tool: what
  # is left is discovery and the controller information read.
  read -r us[s$n] kib[s$n] < <(measure "$work/host-$n.json" "$without_tools" version)
done

# pcie -i 0 on the default host (made in a state directory of this run's
# own): a few dozen register commands through a backend device's PIO window.
export XDG_STATE_HOME=$work/state
QTZEMU_HOST= PATH=$with_tools "$build/cli/qtz_cli" version >/dev/null 2>&1
read -r us[dv] kib[dv] < <(measure "" "$with_tools" version)
read -r us[dp] kib[dp] < <(measure "" "$with_tools" pcie -i 0)

ms() { printf '%d.%02d' $(($1 / 1000)) $(($1 % 1000 / 10)); }
ratio() { printf '%d.%02d' $(($1 / $2)) $(($1 * 100 / $2 % 100)); }

echo "runs per cell: $runs; build: $build"
printf '| %-18s | %11s | %8s | %11s | %8s |\n' "command" "controllers" "mean ms" "x 1 ctrl" "peak KiB"
printf '|%s|%s|%s|%s|%s|\n' "--------------------" "-------------" "----------" "-------------" "----------"
fail=0
for cmd in v i s; do
  case $cmd in
    v) label="version" ;;
    i) label="info -o hba" ;;
    s) label="version, no tools" ;;
  esac
  for n in 1 8 64; do
    printf '| %-18s | %11d | %8s | %11s | %8d |\n' "$label" "$n" "$(ms "${us[$cmd$n]}")" \
      "$(ratio "${us[$cmd$n]}" "${us[${cmd}1]}")" "${kib[$cmd$n]}"
    ((kib[$cmd$n] > 16384)) && fail=1
  done
  [ $cmd = s ] || { ((us[${cmd}64] > 3 * us[${cmd}1])) && fail=1; }
done
echo
printf '| %-18s | %8s | %11s | %8s |\n' "default host" "mean ms" "x version" "peak KiB"
printf '|%s|%s|%s|%s|\n' "--------------------" "----------" "-------------" "----------"
for cmd in dv dp; do
  case $cmd in
    dv) label="version" ;;
    dp) label="pcie -i 0" ;;
  esac
  printf '| %-18s | %8s | %11s | %8d |\n' "$label" "$(ms "${us[$cmd]}")" "$(ratio "${us[$cmd]}" "${us[dv]}")" \
    "${kib[$cmd]}"
  ((kib[$cmd] > 16384)) && fail=1
done
((2 * us[dp] > 3 * us[dv])) && fail=1
if ((fail)); then
  echo "goal missed: 64 controllers within 3 x one controller, pcie -i 0 within 1.5 x version, at most 16 MiB per run"
  exit 1
fi
echo "goals met: 64 controllers within 3 x one controller, pcie -i 0 within 1.5 x version, at most 16 MiB per run"
