#!/usr/bin/env bash
# Installs what building and testing Quenbrel needs on Debian 12, as root (or through sudo).
# Idempotent: when everything is present it only checks and returns within a second or two.
set -euo pipefail

packages=(
  # cross toolchain and resources for the 32-bit Windows program
  mingw-w64 g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev nasm
  # build and host tests
  cmake ninja-build bison g++ clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev
  libbenchmark-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev pkg-config python3
  # the scene's picture generators and their checks
  python3-numpy python3-pil fonts-dejavu-core libjpeg-turbo-progs
  # benchmarks only: reference block compressors
  libsquish-dev libstb-dev
  # sources of the target's libjpeg-turbo and libpng
  dpkg-dev
  # running and driving the program
  wine wine32:i386 libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386
  xvfb xauth x11-utils imagemagick
  # picture reader conformance: cjpeg and djpeg
  libjpeg-turbo-progs
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi

# apt-get source needs deb-src entries for the same suites as the deb entries.
src_list=/etc/apt/sources.list.d/quenbrel-deb-src.sources
if [ ! -f "$src_list" ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ \
   && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/quenbrel-deb-src.list >/dev/null
  fi
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  echo "setup: installing ${missing[*]:-(package lists only)}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi
echo "setup: all build and test packages present"
