#!/usr/bin/env bash
# Start-up benchmark: every run of qtz_cli discovers all controllers, reads
# their information and runs the boot-volume scan before its command. This
# times whole runs of the commands listed below on emulated hosts of 1, 8 and
# 64 controllers, with the host tools on PATH and without them, and reports
# the mean wall time and the peak resident memory of each.
#
#   scripts/bench-startup.sh [build-dir] [runs]
#
# The build directory (default build/bench, built with the project's default
# flags, as the test builds are) is configured and built when its qtz_cli is
# missing; only the program and the host tools are built. Peak memory is
# measured with GNU time (/usr/bin/time).
#
# The boot-volume scan starts the host tools one at a time: esxcfg-info,
# esxcfg-scsidevs and one esxcli per controller, so their processes grow with
# the controllers by design. The benchmark times those tool runs on their own
# and reports them as a figure apart; the program's own part of a run with
# the tools is its wall time less theirs.
# Goals, on the program's own part: 64 controllers cost at most three times
# one controller, with and without the tools; no run needs more than 16 MiB.
# On the default host, `pcie -i 0` costs at most 1.5 times `version`.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
runs=${2:-10}

if [ ! -x "$build/cli/qtz_cli" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target programs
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

# The commands timed, one per line.
commands=(
  "version"
  "info -o hba"
)

# Mean microseconds of `runs` runs of the host tools as the boot-volume scan
# starts them on a host of n controllers: one after the other, each started
# with posix_spawn and waited for, as the program does.
measure_tools() {
  python3 - "$build/platform/tools" "$1" "$2" "$runs" <<'PYTHON'
import os, sys, time
tools, host, n, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
env = dict(os.environ, QTZEMU_HOST=host)
argvs = [["esxcfg-info", "-b"], ["esxcfg-scsidevs", "-f"]]
argvs += [["esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba%d" % (i + 2)] for i in range(n)]
null = os.open(os.devnull, os.O_WRONLY)
actions = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
total = 0
for _ in range(runs):
    start = time.monotonic_ns()
    for argv in argvs:
        pid = os.posix_spawn(os.path.join(tools, argv[0]), argv, env, file_actions=actions)
        os.waitpid(pid, 0)
    total += time.monotonic_ns() - start
print(total // runs // 1000)
PYTHON
}

with_tools="$build/platform/tools:$PATH"
without_tools="$PATH"
declare -A us kib tools
for n in 1 8 64; do
  make_host "$n"
  # A first run makes the host's semaphores and warms the file cache.
  QTZEMU_HOST="$work/host-$n.json" PATH=$with_tools "$build/cli/qtz_cli" version >/dev/null 2>&1
  tools[$n]=$(measure_tools "$work/host-$n.json" "$n")
  for c in "${!commands[@]}"; do
    read -r -a words <<<"${commands[$c]}"
    read -r us[t${c}_$n] kib[t${c}_$n] < <(measure "$work/host-$n.json" "$with_tools" "${words[@]}")
    # Without the host tools the boot-volume scan ends at its first tool: what
    # is left is discovery and the controller information read.
    read -r us[n${c}_$n] kib[n${c}_$n] < <(measure "$work/host-$n.json" "$without_tools" "${words[@]}")
    # The program's own part of the run with the tools.
    us[o${c}_$n]=$((us[t${c}_$n] > tools[$n] ? us[t${c}_$n] - tools[$n] : 0))
  done
done

# pcie -i 0 beside version on the default host (made in a state directory
# of this run's own): a few dozen register commands through a backend
# device's PIO window.
export XDG_STATE_HOME=$work/state
QTZEMU_HOST= PATH=$with_tools "$build/cli/qtz_cli" version >/dev/null 2>&1
read -r us[dv] kib[dv] < <(measure "" "$with_tools" version)
read -r us[dp] kib[dp] < <(measure "" "$with_tools" pcie -i 0)

ms() { printf '%d.%02d' $(($1 / 1000)) $(($1 % 1000 / 10)); }
ratio() { printf '%d.%02d' $(($1 / $2)) $(($1 * 100 / $2 % 100)); }

echo "runs per cell: $runs; build: $build"
printf '| %-24s | %11s | %8s | %8s | %11s | %8s |\n' "command" "controllers" "mean ms" "own ms" "own x 1" \
  "peak KiB"
printf '|%s|%s|%s|%s|%s|%s|\n' "--------------------------" "-------------" "----------" "----------" \
  "-------------" "----------"
fail=0
for c in "${!commands[@]}"; do
  for mode in t n; do
    if [ $mode = t ]; then label="${commands[$c]}"; own=o; else label="${commands[$c]}, no tools"; own=n; fi
    for n in 1 8 64; do
      printf '| %-24s | %11d | %8s | %8s | %11s | %8d |\n' "$label" "$n" "$(ms "${us[$mode${c}_$n]}")" \
        "$(ms "${us[$own${c}_$n]}")" "$(ratio "${us[$own${c}_$n]}" "$((us[$own${c}_1] > 0 ? us[$own${c}_1] : 1))")" \
        "${kib[$mode${c}_$n]}"
      ((kib[$mode${c}_$n] > 16384)) && fail=1
    done
    ((us[$own${c}_64] > 3 * us[$own${c}_1])) && fail=1
  done
done
echo
for n in 1 8 64; do
  echo "host tools of the boot-volume scan, $n controller(s): $(ms "${tools[$n]}") ms ($((n + 2)) processes, one at a time)"
done
echo
printf '| %-24s | %8s | %11s | %8s |\n' "default host" "mean ms" "x version" "peak KiB"
printf '|%s|%s|%s|%s|\n' "--------------------------" "----------" "-------------" "----------"
for cmd in dv dp; do
  if [ $cmd = dv ]; then label="version"; else label="pcie -i 0"; fi
  printf '| %-24s | %8s | %11s | %8d |\n' "$label" "$(ms "${us[$cmd]}")" "$(ratio "${us[$cmd]}" "${us[dv]}")" \
    "${kib[$cmd]}"
  ((kib[$cmd] > 16384)) && fail=1
done
((2 * us[dp] > 3 * us[dv])) && fail=1
echo
if ((fail)); then
  echo "goal missed: the program's own part within 3 x one controller at 64, with and without tools;" \
    "pcie -i 0 within 1.5 x version; at most 16 MiB per run"
  exit 1
fi
echo "goals met: the program's own part within 3 x one controller at 64, with and without tools;" \
  "pcie -i 0 within 1.5 x version; at most 16 MiB per run"
