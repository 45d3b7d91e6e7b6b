#!/usr/bin/env bash
# scripts/install-deps.sh with stand-in dpkg-query, apt-get, sudo and id first
# on PATH: packages reported missing are "installed" by the stand-in apt-get,
# which prints to standard output as the real one does. Whatever happens,
# install-deps.sh keeps standard output empty (scripts/run.sh runs the program
# right after it), its messages and apt-get's output reach standard error, and
# apt-get is asked for exactly the missing packages.
#
#   install_deps_test.sh SOURCE_ROOT
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# dpkg-query -W -f=... PACKAGE: installed unless the package is listed in
# state/missing; every query is logged.
cat >"$work/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
p=${!#}
echo "$p" >>"$FAKE_STATE/queried"
if grep -qx -- "$p" "$FAKE_STATE/missing"; then
  echo "dpkg-query: no packages found matching $p" >&2
  exit 1
fi
printf 'install ok installed'
SH
# apt-get: logs its words; fails while state/fail_installs is above 0 (each
# failing install counts it down) or always with state/fail_always; an install
# that passes removes its packages from state/missing.
cat >"$work/bin/apt-get" <<'SH'
#!/usr/bin/env bash
echo "${SUDO_BY:+$SUDO_BY }apt-get $*" >>"$FAKE_STATE/calls"
echo "Reading package lists..."
[ -e "$FAKE_STATE/fail_always" ] && { echo "E: Unable to locate package" >&2; exit 100; }
[ "$1" = update ] && { echo "Hit:1 http://deb.example stable InRelease"; exit 0; }
left=$(cat "$FAKE_STATE/fail_installs")
if [ "$left" -gt 0 ]; then
  echo $((left - 1)) >"$FAKE_STATE/fail_installs"
  echo "E: Failed to fetch" >&2
  exit 100
fi
shift 3
for p in "$@"; do
  echo "Setting up $p ..."
  grep -vx -- "$p" "$FAKE_STATE/missing" >"$FAKE_STATE/missing.new" || true
  mv "$FAKE_STATE/missing.new" "$FAKE_STATE/missing"
done
SH
cat >"$work/bin/sudo" <<'SH'
#!/usr/bin/env bash
SUDO_BY=sudo exec "$@"
SH
cat >"$work/bin/id" <<'SH'
#!/usr/bin/env bash
echo "$FAKE_UID"
SH
chmod +x "$work/bin/"*

source "$(dirname "$0")/checks.sh"

install_line="apt-get install -y --no-install-recommends"
fetch_failed=$'Reading package lists...\nE: Failed to fetch'
# name | uid | missing packages | failing installs (or "always") | exit status | apt-get calls | stderr
cases=(
  "nothing missing|0||0|0||"
  "root installs one package|0|time|0|0|$install_line time|Installing: time
Reading package lists...
Setting up time ..."
  "through sudo|1000|time python3|0|0|sudo $install_line time python3|Installing: time python3
Reading package lists...
Setting up time ...
Setting up python3 ..."
  "stale package lists are updated|0|cmake|1|0|$install_line cmake
apt-get update
$install_line cmake|Installing: cmake
$fetch_failed
Reading package lists...
Hit:1 http://deb.example stable InRelease
Reading package lists...
Setting up cmake ..."
  "apt-get fails|1000|clang time|always|1|sudo $install_line clang time
sudo apt-get update|Installing: clang time
Reading package lists...
E: Unable to locate package
Reading package lists...
E: Unable to locate package
install-deps: apt-get failed; still missing: clang time
install-deps: install them (apt-get install clang time, as root or through sudo) and run again"
)

for row in "${cases[@]}"; do
  IFS='|' read -r -d '' name uid missing fails status calls expected_err <<<"$row" || true
  expected_err=${expected_err%$'\n'}
  state=$work/state-${name// /_}
  mkdir "$state"
  : >"$state/calls"
  : >"$state/queried"
  tr ' ' '\n' <<<"$missing" | sed '/^$/d' >"$state/missing"
  if [ "$fails" = always ]; then touch "$state/fail_always"; echo 0 >"$state/fail_installs"
  else echo "$fails" >"$state/fail_installs"; fi
  rc=0
  FAKE_STATE=$state FAKE_UID=$uid PATH="$work/bin:$PATH" \
    bash "$root/scripts/install-deps.sh" >"$state/out" 2>"$state/err" || rc=$?
  check "$name: standard output" "" "$(cat "$state/out")"
  check "$name: standard error" "$expected_err" "$(cat "$state/err")"
  check "$name: exit status" "$status" "$rc"
  check "$name: apt-get calls" "$calls" "$(cat "$state/calls")"
done

# The benchmarks' tools are asked for; what nothing in the tree uses is not.
queried=$(sort -u "$work"/state-nothing_missing/queried)
for p in time python3 cmake ninja-build; do
  grep -qx "$p" <<<"$queried" || { echo "FAIL package not checked: $p" >&2; failures=$((failures + 1)); }
done
if grep -qx tmux <<<"$queried"; then
  echo "FAIL tmux is installed, but nothing uses it" >&2
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "install-deps.sh checks passed"
exit "$failures"
