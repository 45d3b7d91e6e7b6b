#!/usr/bin/env bash
# Times `qtz_cli flash -o hba` of an 8 MiB controller image on the emulated
# host and reports the time the tool adds beyond the image transfer itself
# (from the first Firmware Image Download to the Firmware Commit, as the
# emulator's command log shows them) and its peak memory.
#
#   scripts/bench-flash.sh [build directory] [runs]
#
# The build directory defaults to build/gcc (scripts/run.sh and
# scripts/test.sh make it); runs defaults to 3.
# Goals: beyond the transfer, no more than the one-second polling interval
# (the command waits one second after its final line) plus 30 ms for start-up,
# the image check and seeing the job end (median of the runs); a peak resident
# size below twice the image size (worst run). The last line gives the
# verdict, and the exit status is 1 when a goal is missed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/gcc}" && pwd)
runs=${2:-3}
if [ ! -x /usr/bin/time ]; then
  echo "the benchmark needs /usr/bin/time (package time)" >&2
  exit 1
fi
if [ ! -x "$build/cli/qtz_cli" ]; then
  echo "no qtz_cli in $build: build it first (scripts/run.sh or scripts/test.sh)" >&2
  exit 1
fi
exec python3 - "$build" "$runs" <<'PYTHON'
import os, statistics, struct, subprocess, sys, tempfile, time

build, runs = sys.argv[1], int(sys.argv[2])
size = 8 << 20

def image():
    # The emulated controller takes images with its header: magic, revision
    # text, version numbers; the rest is a byte pattern.
    data = bytearray((i * 7 + 3) & 0xFF for i in range(size))
    data[0:24] = b"QTZFWIMG" + b"1.0.1045" + struct.pack("<4H", 1, 0, 3, 1045)
    return bytes(data)

def one_run(tmp, n):
    host = os.path.join(tmp, "host.json")
    log = os.path.join(tmp, "cmd.log")
    with open(host, "w") as f:
        f.write('{"adapters": [{"name": "vmhba2", "signature": "nvmeMgmt-vmhba2",'
                ' "identify": {"firmware": "1.0.1042"}}]}')
    open(log, "w").close()
    env = dict(os.environ, QTZEMU_HOST=host, QTZEMU_LOG=log,
               PATH=os.path.join(build, "platform", "tools") + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
    # /usr/bin/time reports the peak resident size of qtz_cli alone (a child
    # forked from this script would count the script's own pages).
    rss = os.path.join(tmp, "rss")
    argv = ["/usr/bin/time", "-f", "%M", "-o", rss, os.path.join(build, "cli", "qtz_cli"), "flash", "-o", "hba",
            "-f", os.path.join(tmp, "image.bin"), "-c", "1", "-s", "2"]
    start = time.monotonic()
    child = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    first_segment = commit = None
    seen = 0
    pending = b""
    with open(log, "rb") as f:
        while True:
            chunk = f.read()
            now = time.monotonic()
            if chunk:
                pending += chunk
                lines = pending.split(b"\n")
                pending = lines.pop()
                for line in lines:
                    if first_segment is None and b" opc=0x11 " in line:
                        first_segment = now
                    if commit is None and b" opc=0x10 " in line:
                        commit = now
                    seen += 1
            if child.poll() is not None and not chunk:
                break
            time.sleep(0.0005)
    end = time.monotonic()
    out, err = child.communicate()
    with open(rss) as f:
        peak = int(f.read().split()[-1])  # KiB
    if child.returncode != 0 or first_segment is None or commit is None:
        sys.exit("run %d failed: status %d\n%s%s" % (n, child.returncode, out.decode(), err.decode()))
    polls = out.decode().count("percentage")
    return end - start, commit - first_segment, peak, polls

with tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(tmp, "image.bin"), "wb") as f:
        f.write(image())
    results = [one_run(tmp, n) for n in range(runs)]

print("flash -o hba, %d MiB image, %d runs (%s)" % (size >> 20, runs, build))
print("%4s %10s %12s %10s %12s %6s" % ("run", "total s", "transfer s", "beyond s", "peak MiB", "polls"))
for n, (total, transfer, peak, polls) in enumerate(results):
    print("%4d %10.3f %12.3f %10.3f %12.1f %6d" % (n + 1, total, transfer, total - transfer, peak / 1024.0, polls))
beyond = [t - x for t, x, _, _ in results]
peak = max(p for _, _, p, _ in results) / 1024.0
print("beyond the transfer: median %.3f s, worst %.3f s (goal: at most 1.030 s, the 1 s polling interval"
      " and 30 ms)" % (statistics.median(beyond), max(beyond)))
print("peak resident size: %.1f MiB, %.2f x the image (goal: below 2 x)" % (peak, peak / (size >> 20)))
goals = "beyond the transfer at most the 1 s polling interval and 30 ms (median), peak below 2 x the image"
if statistics.median(beyond) > 1.030 or peak >= 2 * (size >> 20):
    print("goal missed: " + goals)
    sys.exit(1)
print("goals met: " + goals)
PYTHON
