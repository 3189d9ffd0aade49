#!/usr/bin/env bash
# Makes sure the Debian packages of the named sets are installed:
#   build  what building and running Quor needs (make demo, make install)
#   deb    build, and the Debian packaging tools and lintian (make deb)
#   windows  the Windows cross-builds: the mingw-w64 compilers for x86-64 and
#          i686 (win32 threads), GoogleTest's source for them, and wine, with
#          its 32-bit half from Debian's i386 packages, to run what they
#          build (make windows)
#   test   deb, windows, the test libraries, clang with libFuzzer
#          (libclang-rt-dev carries it) for the fuzz targets, groff for the
#          manual page's check, strace for the example service's (make
#          test, make fuzz)
#   bench  test and the benchmark library (make bench)
# No set named: all of them. As root it installs what is missing, otherwise
# it prints the apt-get line and fails.
set -eu
build=(cmake ninja-build g++ make pkg-config libncurses-dev)
deb=(debhelper dpkg-dev lintian)
windows=(cmake ninja-build make g++-mingw-w64-x86-64-win32 g++-mingw-w64-i686-win32 googletest wine wine32:i386)
test=(libgtest-dev libvterm-dev clang libclang-rt-dev groff-base strace)
bench=(libbenchmark-dev)

packages=()
[ $# -eq 0 ] && set -- bench
for set in "$@"; do
  case "$set" in
    build) packages+=("${build[@]}") ;;
    deb) packages+=("${build[@]}" "${deb[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    test) packages+=("${build[@]}" "${deb[@]}" "${windows[@]}" "${test[@]}") ;;
    bench) packages+=("${build[@]}" "${deb[@]}" "${windows[@]}" "${test[@]}" "${bench[@]}") ;;
    *) echo "deps.sh: no set named $set (build, deb, windows, test, bench)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    case " ${missing[*]-} " in *" $p "*) ;; *) missing+=("$p") ;; esac
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
# wine32 comes from Debian's i386 packages, which the machine must know of.
needs_i386=0
case " ${missing[*]} " in *":i386 "*) dpkg --print-foreign-architectures | grep -qx i386 || needs_i386=1 ;; esac
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  [ $needs_i386 -eq 0 ] || dpkg --add-architecture i386
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "Missing Debian packages. Install them with:" >&2
  [ $needs_i386 -eq 0 ] || echo "  sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
