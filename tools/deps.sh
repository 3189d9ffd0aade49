#!/usr/bin/env bash
# Makes sure the Debian packages that the build and the tests need are installed:
# as root it installs what is missing, otherwise it prints the apt-get line and fails.
set -eu
# clang and libclang-rt-dev (libFuzzer and the sanitizer runtimes) build the fuzz targets.
packages=(cmake ninja-build g++ make pkg-config libncurses-dev libgtest-dev libvterm-dev libbenchmark-dev
          clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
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
