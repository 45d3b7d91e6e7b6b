# The scripts' tests share these checks; each failed one is counted in
# `failures` and shown on standard error.
failures=0

check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}

has() {  # name, text that the actual holds, actual
  if ! grep -qF -- "$2" <<<"$3"; then
    printf 'FAIL %s: no "%s" in\n%s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}
