#!/bin/sh
# What a shipped quor.exe is made of, checked from the file itself:
#   imports.sh EXE FORMAT ALLOWED
# FORMAT is objdump's name for the machine (pei-i386, pei-x86-64). The exe
# imports from KERNEL32 and msvcrt only, and only the functions ALLOWED
# lists ("DLL FUNCTION" a line): each of them one that Windows XP has, so
# that the program starts on the oldest host the README names. A function
# new to the list must be checked against that before it is added. It has
# no debug information.
set -eu
exe=$1 format=$2 allowed=$3
objdump=x86_64-w64-mingw32-objdump
fail() {
  echo "imports: $exe: $*" >&2
  exit 1
}
[ -f "$exe" ] || fail "not built"
$objdump -f "$exe" | grep -q "file format $format\$" || fail "not $format: $($objdump -f "$exe" | grep 'file format')"
# The import table: each DLL's name, then a line per function.
found=$($objdump -p "$exe" | awk '
  /DLL Name:/ { dll = $3; next }
  /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ { print dll, $3 }' | LC_ALL=C sort -u)
[ -n "$found" ] || fail "no import table read"
dlls=$(echo "$found" | cut -d' ' -f1 | sort -u | tr '\n' ' ')
[ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || fail "imports from $dlls(KERNEL32.dll and msvcrt.dll only)"
known=$(mktemp)
trap 'rm -f "$known"' EXIT
grep -v '^#' "$allowed" >"$known"
extra=$(echo "$found" | LC_ALL=C comm -23 - "$known")
[ -z "$extra" ] || fail "imports functions not known to be on Windows XP: $(echo $extra)"
if $objdump -h "$exe" | grep -q '\.debug_'; then fail "carries debug information (not stripped)"; fi
echo "imports: $exe: $format, $(echo "$found" | wc -l) functions of KERNEL32 and msvcrt, none past Windows XP"
