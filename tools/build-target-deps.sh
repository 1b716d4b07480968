#!/usr/bin/env bash
# Builds the static libjpeg-turbo and libpng of the Windows target from Debian's source packages,
# once per build tree: build/windows/deps/install holds the result and a stamp file.
# zlib comes prebuilt from libz-mingw-w64-dev. Nothing else is downloaded.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:?usage: build-target-deps.sh <deps-dir>}
install="$deps/install"
stamp="$install/.quenbrel-deps-v1"
[ -f "$stamp" ] && exit 0

# Progress goes to stderr, which the test command does not hide; the tools' output goes to logs.
progress() { echo "build-target-deps: $*" >&2; }

mkdir -p "$deps/src" "$deps/build"
cd "$deps/src"
progress "fetching the sources of libjpeg-turbo and libpng (apt-get source)"
for pkg in libjpeg-turbo libpng1.6; do
  if ! ls ./*.orig.tar.* >/dev/null 2>&1 || ! ls | grep -q "^${pkg}_.*orig"; then
    apt-get source --tar-only "$pkg" >/dev/null 2>&1 || {
      echo "build-target-deps: 'apt-get source $pkg' failed; run tools/setup-debian.sh (it adds deb-src entries)" >&2
      exit 1
    }
  fi
done

unpack() { # <package> -> prints the unpacked folder
  local tarball
  tarball=$(ls "$deps/src/$1"_*.orig.tar.* | grep -v '\.asc$' | head -n 1)
  local dir="$deps/src/$1"
  rm -rf "$dir" && mkdir -p "$dir"
  tar -xf "$tarball" -C "$dir" --strip-components=1
  echo "$dir"
}

toolchain="$root/cmake/mingw-i686.cmake"
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$install" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)

progress "building libjpeg-turbo (log: $deps/jpeg-build.log)"
jpeg_src=$(unpack libjpeg-turbo)
cmake -S "$jpeg_src" -B "$deps/build/jpeg" "${common[@]}" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_SIMD=ON \
  -DREQUIRE_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm >"$deps/jpeg-configure.log" 2>&1 \
  || { cat "$deps/jpeg-configure.log" >&2; exit 1; }
cmake --build "$deps/build/jpeg" --target install >"$deps/jpeg-build.log" 2>&1 \
  || { tail -50 "$deps/jpeg-build.log" >&2; exit 1; }

progress "building libpng (log: $deps/png-build.log)"
png_src=$(unpack libpng1.6)
cmake -S "$png_src" -B "$deps/build/png" "${common[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF \
  -DZLIB_INCLUDE_DIR=/usr/i686-w64-mingw32/include -DZLIB_LIBRARY=/usr/i686-w64-mingw32/lib/libz.a \
  -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >"$deps/png-configure.log" 2>&1 \
  || { cat "$deps/png-configure.log" >&2; exit 1; }
cmake --build "$deps/build/png" --target install >"$deps/png-build.log" 2>&1 \
  || { tail -50 "$deps/png-build.log" >&2; exit 1; }

touch "$stamp"
echo "build-target-deps: libjpeg-turbo and libpng built into $install"
