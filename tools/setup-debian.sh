#!/usr/bin/env bash
# Installs what building and testing Quenbrel needs on Debian 12. Steps that change the system
# run as root (directly, or through sudo when it is there); when everything is present the script
# only checks, needs no root and returns within a second or two.
# QUENBREL_APT_DIR (default /etc/apt) lets the tests point it at a scratch copy of the sources.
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
  # two monitors for the end-to-end test: Xorg's dummy driver, and Wine's view of its outputs
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  libxrandr2:i386 libxinerama1:i386 libxrender1:i386
  # picture reader conformance: cjpeg and djpeg
  libjpeg-turbo-progs
)

apt_dir=${QUENBREL_APT_DIR:-/etc/apt}
main_list="$apt_dir/sources.list"
parts="$apt_dir/sources.list.d"

# Runs a command as root; says how to get there when neither root nor sudo is at hand.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "setup: packages or package sources are missing and installing them needs root." >&2
    echo "setup: run it once as root, for example: su - -c 'bash $(realpath "$0")'" >&2
    exit 1
  fi
}

# True when some enabled source, in the one-line form (sources.list, *.list) or in the deb822
# form (*.sources), offers source packages: the entry this script writes counts like any other.
has_deb_src() {
  local one_line=("$main_list") deb822=()
  local f
  for f in "$parts"/*.list; do [ -f "$f" ] && one_line+=("$f"); done
  for f in "$parts"/*.sources; do [ -f "$f" ] && deb822+=("$f"); done
  grep -Eqs '^[[:space:]]*deb-src[[:space:]]' "${one_line[@]}" && return 0
  [ ${#deb822[@]} -gt 0 ] && grep -Eqis '^Types:.*[[:space:]]deb-src([[:space:]]|$)' "${deb822[@]}"
}

# The deb-src counterpart of the machine's binary sources, in the form the machine uses.
write_deb_src() {
  if [ -f "$parts/debian.sources" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$parts/debian.sources" \
      | as_root tee "$parts/quenbrel-deb-src.sources" >/dev/null
  else
    grep -E '^[[:space:]]*deb[[:space:]]' "$main_list" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' \
      | as_root tee "$parts/quenbrel-deb-src.list" >/dev/null
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  need_update=1
fi

# apt-get source needs deb-src entries for the same suites as the deb entries.
if ! has_deb_src; then
  echo "setup: adding deb-src entries for the machine's suites"
  write_deb_src
  need_update=1
fi

# Installs packages and prints a line at each tenth of the download and of the installation, from
# apt's machine-readable status; apt's and dpkg's own output goes to a log shown only on failure.
# sudo clears the environment, so the quiet front end is passed on the command line.
install_packages() {
  local log status
  log=$(mktemp)
  set +e
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      -o APT::Status-Fd=1 -o Dpkg::Use-Pty=0 "$@" 2>&1 | awk -F: -v logfile="$log" '
    $1 == "dlstatus" || $1 == "pmstatus" {
      step = $1 == "dlstatus" ? "downloading" : "installing"
      tenth = int($3 / 10) * 10
      if (step != last || tenth > shown) {
        printf "setup: %s packages, %d%%\n", step, tenth
        fflush()
        last = step
        shown = tenth
      }
      next
    }
    { print > logfile }'
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "setup: apt-get install failed; its output:" >&2
    cat "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  echo "setup: reading the package lists"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]} and what they need (several minutes on a new machine)"
    install_packages "${missing[@]}"
  fi
fi
echo "setup: all build and test packages present"
