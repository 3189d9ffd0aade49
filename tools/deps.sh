#!/usr/bin/env bash
# Makes sure the Debian packages of the named sets are installed:
#   build  what building and running Quor needs (make demo)
#   test   build, the test libraries, and clang with libFuzzer (libclang-rt-dev
#          carries it) for the fuzz targets (make test, make fuzz)
#   bench  test, the benchmark library and strace (make bench)
# No set named: all of them. As root it installs what is missing, otherwise
# it prints the apt-get line and fails.
set -eu
build=(cmake ninja-build g++ make pkg-config libncurses-dev)
test=(libgtest-dev libvterm-dev clang libclang-rt-dev)
bench=(libbenchmark-dev strace)

packages=()
[ $# -eq 0 ] && set -- bench
for set in "$@"; do
  case "$set" in
    build) packages+=("${build[@]}") ;;
    test) packages+=("${build[@]}" "${test[@]}") ;;
    bench) packages+=("${build[@]}" "${test[@]}" "${bench[@]}") ;;
    *) echo "deps.sh: no set named $set (build, test, bench)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    case " ${missing[*]-} " in *" $p "*) ;; *) missing+=("$p") ;; esac
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
