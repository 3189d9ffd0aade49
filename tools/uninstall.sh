#!/usr/bin/env bash
# make uninstall: removes what `make install` puts under DESTDIR and PREFIX,
# and nothing else. The list is CMake's install_manifest.txt of an install
# with the same PREFIX into a scratch directory, so it is what `make
# install` gives today, whatever PREFIX the tree was last configured or
# installed with. The program's own directories (those below PREFIX at or
# below one named quor: share/doc/quor and its examples) go once empty; the
# shared ones (bin, the manual's section, share/doc) stay, as other
# programs use them. Needs the build directory of `make install`.
#   tools/uninstall.sh PREFIX [DESTDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${1:?PREFIX}
destdir=${2:-}
case "$prefix" in
  /*) ;;
  *) echo "uninstall: PREFIX must be an absolute path, not '$prefix'" >&2; exit 2 ;;
esac
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install build --prefix "$prefix" >/dev/null
manifest=build/install_manifest.txt
[ -s "$manifest" ] || { echo "uninstall: no list of installed files in $manifest" >&2; exit 1; }

dirs=()
while IFS= read -r staged || [ -n "$staged" ]; do
  # The manifest names the files under PREFIX, without the DESTDIR.
  path=${staged#"$stage"}
  [[ "$path" == "${prefix%/}"/* ]] || { echo "uninstall: $staged lies outside PREFIX $prefix" >&2; exit 1; }
  if [ -e "$destdir$path" ] || [ -L "$destdir$path" ]; then
    echo "-- Removing: $destdir$path"
    rm -f -- "$destdir$path"
  fi
  # Below PREFIX only: a prefix of the program's own name is the sysop's.
  dir=$(dirname "$path")
  while [[ "$dir" == "${prefix%/}"/* && "${dir#"${prefix%/}"}/" == */quor/* ]]; do
    dirs+=("$dir")
    dir=$(dirname "$dir")
  done
done <"$manifest"

# Deepest first, each only when nothing else is left in it.
if [ ${#dirs[@]} -gt 0 ]; then
  while IFS= read -r dir; do
    [ -d "$destdir$dir" ] && rmdir --ignore-fail-on-non-empty -- "$destdir$dir"
  done < <(printf '%s\n' "${dirs[@]}" | LC_ALL=C sort -ru)
fi
exit 0
