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
# missing; only the program and the host tools are built, with the build's
# progress on standard error, so that standard output holds the report alone.
# Peak memory is measured with GNU time (/usr/bin/time).
#
# The boot-volume scan starts the host tools one at a time: esxcfg-info,
# esxcfg-scsidevs and one esxcli per controller, so their processes grow with
# the controllers by design. The benchmark times those tool runs on their own,
# right after each run, and reports them as a figure apart; the program's own
# part of a run with the tools is the median of the runs' wall times less
# theirs. That is an estimate: at 64 controllers the tools take some twenty
# times the program's own part, so it reads a few ms either way (0 when the
# tools ran slower on their own); the runs without tools show the program's
# own part alone.
# Goals, on the program's own part: 64 controllers cost at most three times
# one controller, with and without the tools; no run needs more than 16 MiB.
# On the default host, `pcie -i 0` costs at most 1.5 times `version`.
# `event -c 0` and `log -a show` cost at most 1.2 times `version` on the same
# host (the default one and the one of 64 controllers) and need at most 8 MiB.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
runs=${2:-10}

if [ ! -x "$build/cli/qtz_cli" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target programs >&2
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

# Runs with the host tools: `runs` runs of qtz_cli with the words, each
# followed by one run of the host tools as the boot-volume scan starts them
# on a host of n controllers (one after the other, each output read through
# a pipe to its end), so that both see the same load.
# Prints the mean microseconds of both and of the program's own part, then
# the peak KiB of one more run of qtz_cli under GNU time.
measure_with_tools() {
  local host=$1 n=$2; shift 2
  python3 - "$build/cli/qtz_cli" "$host" "$n" "$runs" "$with_tools" "$@" <<'PYTHON'
import os, statistics, sys, time
program, host, n, runs, path = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
words = sys.argv[6:]
tooldir = path.split(":")[0]
env = dict(os.environ, QTZEMU_HOST=host, PATH=path)
tools = [["esxcfg-info", "-b"], ["esxcfg-scsidevs", "-f"]]
tools += [["esxcli", "nvme", "device", "namespace", "list", "-A", "vmhba%d" % (i + 2)] for i in range(n)]
null = os.open(os.devnull, os.O_WRONLY)
quiet = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
def tool(argv):
    r, w = os.pipe()
    pid = os.posix_spawn(os.path.join(tooldir, argv[0]), argv, env, file_actions=[(os.POSIX_SPAWN_DUP2, w, 1),
                          (os.POSIX_SPAWN_DUP2, null, 2), (os.POSIX_SPAWN_CLOSE, r)])
    os.close(w)
    while os.read(r, 512):
        pass
    os.close(r)
    os.waitpid(pid, 0)
with_ns, tools_ns = [], []
for _ in range(runs):
    start = time.monotonic_ns()
    os.waitpid(os.posix_spawn(program, [program] + words, env, file_actions=quiet), 0)
    middle = time.monotonic_ns()
    for argv in tools:
        tool(argv)
    end = time.monotonic_ns()
    with_ns.append(middle - start)
    tools_ns.append(end - middle)
# The means, and the program's own part: the median of the runs' differences
# (a mean of differences this small beside the tools' time follows outliers).
own = statistics.median(max(w - t, 0) for w, t in zip(with_ns, tools_ns))
print(sum(with_ns) // runs // 1000, sum(tools_ns) // runs // 1000, int(own) // 1000)
PYTHON
  QTZEMU_HOST=$host PATH=$with_tools /usr/bin/time -f %M -o "$work/mem" "$build/cli/qtz_cli" "$@" >/dev/null 2>&1
  tail -n 1 "$work/mem"
}

with_tools="$build/platform/tools:$PATH"
without_tools="$PATH"
declare -A us kib tools
for n in 1 8 64; do
  make_host "$n"
  # A first run makes the host's semaphores and warms the file cache.
  QTZEMU_HOST="$work/host-$n.json" PATH=$with_tools "$build/cli/qtz_cli" version >/dev/null 2>&1
  for c in "${!commands[@]}"; do
    read -r -a words <<<"${commands[$c]}"
    { read -r us[t${c}_$n] tools[${c}_$n] us[o${c}_$n]; read -r kib[t${c}_$n]; } \
      < <(measure_with_tools "$work/host-$n.json" "$n" "${words[@]}")
    # Without the host tools the boot-volume scan ends at its first tool: what
    # is left is discovery and the controller information read.
    read -r us[n${c}_$n] kib[n${c}_$n] < <(measure "$work/host-$n.json" "$without_tools" "${words[@]}")
  done
done

# pcie -i 0 beside version on the default host (made in a state directory
# of this run's own): a few dozen register commands through a backend
# device's PIO window.
export XDG_STATE_HOME=$work/state
QTZEMU_HOST= PATH=$with_tools "$build/cli/qtz_cli" version >/dev/null 2>&1
read -r us[dv] kib[dv] < <(measure "" "$with_tools" version)
read -r us[dp] kib[dp] < <(measure "" "$with_tools" pcie -i 0)
# event (sixteen text windows) and log -a show (page after page) beside
# version, on the default host and on the host of 64 controllers.
read -r us[de] kib[de] < <(measure "" "$with_tools" event -c 0)
read -r us[dl] kib[dl] < <(measure "" "$with_tools" log -a show)
read -r us[gv] kib[gv] < <(measure "$work/host-64.json" "$with_tools" version)
read -r us[ge] kib[ge] < <(measure "$work/host-64.json" "$with_tools" event -c 0)
read -r us[gl] kib[gl] < <(measure "$work/host-64.json" "$with_tools" log -a show)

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
  echo "host tools of the boot-volume scan, $n controller(s): $(ms "${tools[0_$n]}") ms ($((n + 2)) processes, one at a time)"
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
printf '| %-28s | %8s | %11s | %8s |\n' "event and log" "mean ms" "x version" "peak KiB"
printf '|%s|%s|%s|%s|\n' "------------------------------" "----------" "-------------" "----------"
for cmd in dv de dl gv ge gl; do
  case $cmd in
    d?) host="default host"; base=dv ;;
    g?) host="64 controllers"; base=gv ;;
  esac
  case $cmd in
    ?v) label="version, $host" ;;
    ?e) label="event -c 0, $host" ;;
    ?l) label="log -a show, $host" ;;
  esac
  printf '| %-28s | %8s | %11s | %8d |\n' "$label" "$(ms "${us[$cmd]}")" "$(ratio "${us[$cmd]}" "${us[$base]}")" \
    "${kib[$cmd]}"
  ((kib[$cmd] > 8192)) && fail=1
  ((5 * us[$cmd] > 6 * us[$base])) && fail=1
done
echo
if ((fail)); then
  echo "goal missed: the program's own part within 3 x one controller at 64, with and without tools;" \
    "pcie -i 0 within 1.5 x version; at most 16 MiB per run;" \
    "event and log -a show within 1.2 x version on the same host, at most 8 MiB"
  exit 1
fi
echo "goals met: the program's own part within 3 x one controller at 64, with and without tools;" \
  "pcie -i 0 within 1.5 x version; at most 16 MiB per run;" \
  "event and log -a show within 1.2 x version on the same host, at most 8 MiB"
