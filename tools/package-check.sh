#!/usr/bin/env bash
# What an installer and a packager get, checked after the tests (make test):
#   - `make install` into a DESTDIR gives the program, its manual page and
#     the docs, and nothing else; the installed program runs;
#   - the manual page formats without a warning;
#   - the examples' systemd units pass `systemd-analyze verify`, where
#     systemd is present;
#   - `make deb` builds the Debian package (lintian finds no error), which
#     holds the same files; unpacked, its program gives its version and
#     counts the waiting messages of the demo board.
# Needs the build of `make build` (for the demo board maker).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package-check: $*" >&2
  exit 1
}

# The files below a directory, one a line, sorted.
files_below() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

# The same tree for both, apart from the prefix and what Debian adds.
expect_tree() {
  local found=$1 prefix=$2 extra=$3 expected
  expected=$(printf '%s\n' "$prefix/bin/quor" \
    "$prefix/share/doc/quor/examples/quor-pending.cron" \
    "$prefix/share/doc/quor/examples/quor-pending.service" \
    "$prefix/share/doc/quor/examples/quor-pending.timer" \
    $extra | LC_ALL=C sort)
  if [ "$found" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$found") >&2 || true
    fail "the tree under $prefix is not the program, its manual page and docs alone (above: < missing, > extra)"
  fi
}

echo "package-check: make install into a DESTDIR"
root="$work/root"
make --no-print-directory install DESTDIR="$root" PREFIX=/usr/local JOBS="$JOBS" >/dev/null
expect_tree "$(files_below "$root")" usr/local \
  "usr/local/share/doc/quor/README.md usr/local/share/man/man1/quor.1"
[ "$("$root/usr/local/bin/quor" --version)" = "Quor 1.01" ] || fail "the installed program's --version"
grep -q '/usr/local/bin/quor --pending' "$root/usr/local/share/doc/quor/examples/quor-pending.service" ||
  fail "the installed service does not name the installed program"

# --pending tells of every base whose header file can't be opened for
# update: a sandbox that makes the board read-only would fill the journal
# with such lines every morning.
if grep -Eq '^(ProtectSystem=strict|ProtectHome=(yes|read-only|tmpfs)|ReadOnlyPaths=)' \
  "$root/usr/local/share/doc/quor/examples/quor-pending.service"; then
  fail "the service makes the board's files read-only"
fi

echo "package-check: the manual page"
warnings=$(groff -man -ww -z doc/quor.1 2>&1)
[ -z "$warnings" ] || fail "groff -man -ww: $warnings"

if command -v systemd-analyze >/dev/null; then
  echo "package-check: the examples' units"
  # Verified where the program they run is: the DESTDIR's copy.
  mkdir "$work/units"
  cp "$root/usr/local/share/doc/quor/examples/quor-pending."{service,timer} "$work/units/"
  sed -i "s|^ExecStart=/usr/local/bin/quor|ExecStart=$root/usr/local/bin/quor|" "$work/units/quor-pending.service"
  MANPATH="$root/usr/local/share/man" systemd-analyze verify "$work/units/quor-pending.service" \
    "$work/units/quor-pending.timer" || fail "systemd-analyze verify"
fi

echo "package-check: make deb"
make --no-print-directory deb JOBS="$JOBS" >"$work/deb.log" 2>&1 || { tail -40 "$work/deb.log" >&2; fail "make deb"; }
grep -E '^[EW]: ' "$work/deb.log" || true
deb=$(ls build-deb/quor_1.01-1_*.deb)
dpkg -x "$deb" "$work/pkg"
expect_tree "$(files_below "$work/pkg")" usr \
  "usr/share/doc/quor/README.md.gz usr/share/man/man1/quor.1.gz usr/share/doc/quor/copyright usr/share/doc/quor/changelog.Debian.gz"
[ "$("$work/pkg/usr/bin/quor" --version)" = "Quor 1.01" ] || fail "the packaged program's --version"
build/tests/quor-MakeDemoBoard "$work/demo" >/dev/null
status=0
counts=$("$work/pkg/usr/bin/quor" --pending "$work/demo/RG") || status=$?
[ "$status" -eq 0 ] || fail "the packaged program's --pending on the demo board: exit $status"
case "$counts" in *"total "[1-9]*) ;; *) fail "the packaged program's --pending gave: $counts" ;; esac
echo "package-check: passed ($deb)"
