#!/usr/bin/env bash
# What an installer and a packager get, checked after the tests (make test):
#   - `make install` into a DESTDIR gives the program, its manual page and
#     the docs, and nothing else; the installed program runs;
#   - the example service runs as a user of its own, in a sandbox that keeps
#     the board writable for --pending's check (systemd-analyze security at
#     OK or better, its system call filter letting every call of --pending
#     through, where systemd-analyze and strace can run);
#   - `make uninstall` removes exactly what the install put there;
#   - the manual page formats without a warning;
#   - the examples' systemd units pass `systemd-analyze verify`, where
#     systemd is present;
#   - `make deb` builds the Debian package (lintian finds no error and no
#     lack of hardening), which holds the same files, in the section its
#     licence asks for, built with the distribution's hardening flags;
#     unpacked, its program gives its version and counts the waiting
#     messages of the demo board.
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

skip() {
  echo "package-check: skipped: $*"
}

# The files below a directory, one a line, sorted.
files_below() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
}

# Everything below a directory, directories too.
entries_below() {
  (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
}

# The same tree for both, apart from the prefix and what Debian adds.
expect_tree() {
  local found=$1 prefix=$2 extra=$3 expected
  expected=$(printf '%s\n' "$prefix/bin/quor" \
    "$prefix/share/doc/quor/examples/quor-list-mail.service" \
    "$prefix/share/doc/quor/examples/quor-pending.cron" \
    "$prefix/share/doc/quor/examples/quor-pending.service" \
    "$prefix/share/doc/quor/examples/quor-pending.timer" \
    $extra | LC_ALL=C sort)
  if [ "$found" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$found") >&2 || true
    fail "the tree under $prefix is not the program, its manual page and docs alone (above: < missing, > extra)"
  fi
}

# The system calls that systemd's groups (@system-service, ...) name, one
# a line, groups within groups followed.
syscalls_of() {
  systemd-analyze syscall-filter 2>/dev/null | awk -v wanted="$*" '
    /^@/ { group = $1; next }
    /^[[:space:]]*(#|$)/ { next }
    { members[group] = members[group] " " $1 }
    function take(name,   list, n, k) {
      if (name in taken) return
      taken[name] = 1
      if (name !~ /^@/) { print name; return }
      n = split(members[name], list, " ")
      for (k = 1; k <= n; k++) take(list[k])
    }
    END { n = split(wanted, names, " "); for (k = 1; k <= n; k++) take(names[k]) }' | LC_ALL=C sort -u
}

echo "package-check: make install into a DESTDIR"
root="$work/root"
make --no-print-directory install DESTDIR="$root" PREFIX=/usr/local JOBS="$JOBS" >/dev/null
expect_tree "$(files_below "$root")" usr/local \
  "usr/local/share/doc/quor/README.md usr/local/share/man/man1/quor.1"
[ "$("$root/usr/local/bin/quor" --version)" = "Quor 1.01" ] || fail "the installed program's --version"
service="$root/usr/local/share/doc/quor/examples/quor-pending.service"
grep -q '^ExecStart=/usr/local/bin/quor --pending ' "$service" ||
  fail "the installed service does not name the installed program"
build/tests/quor-MakeDemoBoard "$work/demo" >/dev/null

echo "package-check: the example service's user and sandbox"
# A setting's values, the last line of it.
setting() { sed -n "s/^$1=//p" "$service" | tail -1; }
board=$(setting ExecStart | sed 's/.* --pending //')
user=$(setting User)
case "$user" in '' | root | 0) fail "the service runs as root (User=$user)" ;; esac
[ "$(setting ProtectSystem)" = strict ] || fail "the service's system is not read-only (ProtectSystem=$(setting ProtectSystem))"
# --pending opens each header file with messages waiting for update, to
# tell whether the review could save decisions: read-only, the board would
# have every such base reported each morning.
writable=no
for dir in $(setting ReadWritePaths); do
  dir=${dir#-}
  case "${board%/}/" in "${dir%/}/"*) writable=yes ;; esac
done
[ "$writable" = yes ] || fail "the service's board $board is not under its ReadWritePaths="
! grep -Eq '^(ReadOnlyPaths|InaccessiblePaths|TemporaryFileSystem)=' "$service" ||
  fail "the service hides or makes read-only paths beyond the system: the board's may be among them"
case "$board" in
  /home/* | /root/* | /run/user/*) fail "the example's board lies where ProtectHome= hides it" ;;
esac

if command -v systemd-analyze >/dev/null; then
  echo "package-check: the examples' units"
  # Verified where the program they run is: the DESTDIR's copy.
  mkdir "$work/units"
  cp "$root/usr/local/share/doc/quor/examples/quor-"{pending.service,pending.timer,list-mail.service} "$work/units/"
  sed -i "s|^ExecStart=/usr/local/bin/quor|ExecStart=$root/usr/local/bin/quor|" "$work/units/quor-pending.service"
  MANPATH="$root/usr/local/share/man" systemd-analyze verify "$work/units/quor-pending.service" \
    "$work/units/quor-pending.timer" "$work/units/quor-list-mail.service" || fail "systemd-analyze verify"

  report=$(systemd-analyze security --offline=yes "$work/units/quor-pending.service" 2>&1) || true
  exposure=$(echo "$report" | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]* [A-Z]*\).*/\1/p')
  case "$exposure" in
    '') skip "systemd-analyze security --offline=yes gives no rating here: $(echo "$report" | head -1)" ;;
    *' OK' | *' SAFE' | *' PERFECT') echo "package-check: the service's exposure: $exposure" ;;
    *) fail "the service's exposure is $exposure (systemd-analyze security), OK or better wanted" ;;
  esac

  echo "package-check: the service's system call filter and --pending"
  allowed="" denied=""
  while IFS= read -r filter; do
    case "$filter" in \~*) denied+=" ${filter#\~}" ;; *) allowed+=" $filter" ;; esac
  done < <(sed -n 's/^SystemCallFilter=//p' "$service")
  # The calls of a count that finds messages waiting, each header file
  # opened for update to tell whether decisions could be saved.
  [ -n "$allowed$denied" ] || fail "the service filters no system calls"
  if command -v strace >/dev/null; then
    strace -qq -o "$work/calls" "$root/usr/local/bin/quor" --pending "$work/demo/RG" >/dev/null 2>&1 || true
  fi
  if ! command -v strace >/dev/null; then
    skip "no strace here to list the system calls of --pending"
  elif ! grep -q '^execve(' "$work/calls" 2>/dev/null; then
    skip "strace cannot trace here (no ptrace)"
  else
    used=$(sed -n 's/^\([a-z0-9_]*\)(.*/\1/p' "$work/calls" | LC_ALL=C sort -u)
    let_through=$(LC_ALL=C comm -23 <(syscalls_of $allowed) <(syscalls_of $denied))
    refused=$(LC_ALL=C comm -23 <(echo "$used") <(echo "$let_through"))
    [ -z "$refused" ] || fail "the service's SystemCallFilter= would end --pending at:" $refused
    echo "package-check: --pending made $(echo "$used" | wc -l) kinds of system call, all let through"
  fi
else
  skip "no systemd-analyze here to verify the units and rate the service"
fi

echo "package-check: make uninstall"
# Another program's files beside ours, and a note the sysop left among our
# docs, stay; so do the shared directories, and ours while not empty.
mkdir -p "$root/usr/local/share/doc/other"
touch "$root/usr/local/bin/other" "$root/usr/local/share/doc/other/README" "$root/usr/local/share/doc/quor/NOTES"
before=$(entries_below "$root")
make --no-print-directory uninstall DESTDIR="$root" PREFIX=/usr JOBS="$JOBS" >/dev/null
[ "$(entries_below "$root")" = "$before" ] || fail "make uninstall with another PREFIX removed what is not under it"
expected=$(printf '%s\n' usr usr/local usr/local/bin usr/local/bin/other usr/local/share \
  usr/local/share/doc usr/local/share/doc/other usr/local/share/doc/other/README \
  usr/local/share/doc/quor usr/local/share/doc/quor/NOTES usr/local/share/man usr/local/share/man/man1 | LC_ALL=C sort)
for run in 1 2; do
  make --no-print-directory uninstall DESTDIR="$root" PREFIX=/usr/local JOBS="$JOBS" >/dev/null ||
    fail "make uninstall (run $run)"
  if [ "$(entries_below "$root")" != "$expected" ]; then
    diff <(echo "$expected") <(entries_below "$root") >&2 || true
    fail "make uninstall (run $run) left or removed other than what make install put there (above: < gone, > left)"
  fi
done
rm "$root/usr/local/share/doc/quor/NOTES"
make --no-print-directory install DESTDIR="$root" PREFIX=/usr/local JOBS="$JOBS" >/dev/null
make --no-print-directory uninstall DESTDIR="$root" PREFIX=/usr/local JOBS="$JOBS" >/dev/null
[ ! -e "$root/usr/local/share/doc/quor" ] || fail "make uninstall left the program's own empty directories"

echo "package-check: the manual page"
warnings=$(groff -man -ww -z doc/quor.1 2>&1)
[ -z "$warnings" ] || fail "groff -man -ww: $warnings"

echo "package-check: make deb"
make --no-print-directory deb JOBS="$JOBS" >"$work/deb.log" 2>&1 || { tail -40 "$work/deb.log" >&2; fail "make deb"; }
grep -E '^[EW]: ' "$work/deb.log" || true
if grep -E '^[EWI]: .*hardening-' "$work/deb.log"; then fail "lintian: the package lacks hardening (above)"; fi
deb=$(ls build-deb/quor_1.01-1_*.deb)
dpkg -x "$deb" "$work/pkg"
expect_tree "$(files_below "$work/pkg")" usr \
  "usr/share/doc/quor/README.md.gz usr/share/man/man1/quor.1.gz usr/share/doc/quor/copyright usr/share/doc/quor/changelog.Debian.gz"
bin="$work/pkg/usr/bin/quor"
[ "$("$bin" --version)" = "Quor 1.01" ] || fail "the packaged program's --version"
status=0
counts=$("$bin" --pending "$work/demo/RG") || status=$?
[ "$status" -eq 0 ] || fail "the packaged program's --pending on the demo board: exit $status"
case "$counts" in *"total "[1-9]*) ;; *) fail "the packaged program's --pending gave: $counts" ;; esac

echo "package-check: the package's hardening, section and licence"
# What dpkg-buildflags' hardening=+all gives: a position-independent
# program, relocations read-only and bound at start, the stack protector,
# and the C library's checked calls (-D_FORTIFY_SOURCE: its open is __open_2).
elf=$(readelf -h -d -lW "$bin")
symbols=$(nm -D "$bin")
grep -q 'Type: *DYN' <<<"$elf" || fail "the packaged program is not position-independent"
grep -q 'BIND_NOW' <<<"$elf" || fail "the packaged program is not linked with -z now"
grep -q 'GNU_RELRO' <<<"$elf" || fail "the packaged program is not linked with -z relro"
grep -q ' U __stack_chk_fail@' <<<"$symbols" || fail "the packaged program has no stack protector"
grep -Eq ' U __[a-z0-9_]+(_chk|_2)@' <<<"$symbols" || fail "the packaged program has no fortified call (CPPFLAGS lost)"
# The notice lets the program be used and passed on unchanged at no
# charge, and nothing more: not free software, so Debian's non-free.
[ "$(dpkg-deb -f "$deb" Section)" = non-free/comm ] || fail "the package's section: $(dpkg-deb -f "$deb" Section)"
copyright="$work/pkg/usr/share/doc/quor/copyright"
grep -q '^License: ' "$copyright" || fail "debian/copyright has no License: field"
grep -q 'non-free' "$copyright" || fail "debian/copyright does not say why the package is non-free"
for line in "Copyright (c) the Quor authors; all rights reserved" "Free to use and to pass on unchanged, at no charge"; do
  grep -aqF "$line" "$bin" || fail "the program's notice no longer says \"$line\": debian/copyright quotes it"
  grep -qF " $line" "$copyright" || fail "debian/copyright does not quote the program's notice: \"$line\""
done
echo "package-check: passed ($deb)"
