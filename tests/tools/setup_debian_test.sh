#!/usr/bin/env bash
# tools/setup-debian.sh against scratch package sources and stand-in package tools: it must find
# deb-src entries in the one-line and the deb822 form (its own included), need no root when
# nothing is missing, and say how to become root when something is missing and sudo is absent.
# usage: setup_debian_test.sh <setup-debian.sh>
set -uo pipefail
script=$(realpath "${1:?usage: setup_debian_test.sh <setup-debian.sh>}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# A bin folder with only what the script may use: real text tools, stand-ins for the package
# tools that write what they were asked to a log, and sudo only when asked for.
#   make_bin <dir> <uid> <with-sudo 0|1> <missing packages...>
make_bin() {
  local bin=$1 uid=$2 with_sudo=$3
  shift 3
  mkdir -p "$bin"
  for tool in bash grep sed tee realpath cat env awk mktemp rm; do ln -s "$(command -v $tool)" "$bin/$tool"; done
  printf '#!/bin/bash\n[ "$1" = -u ] && echo %s\n' "$uid" >"$bin/id"
  # dpkg-query -W -f=... <package>: installed unless listed as missing.
  printf '#!/bin/bash\ncase " %s " in *" ${@: -1} "*) exit 1;; esac\necho "install ok installed"\n' \
    "$*" >"$bin/dpkg-query"
  printf '#!/bin/bash\n[ "$1" = --print-foreign-architectures ] && { echo i386; exit 0; }\necho "dpkg $*" >>%s/log\n' \
    "$bin" >"$bin/dpkg"
  printf '#!/bin/bash\necho "apt-get $*" >>%s/log\n' "$bin" >"$bin/apt-get"
  if [ "$with_sudo" = 1 ]; then
    printf '#!/bin/bash\necho "sudo $*" >>%s/log\nexec "$@"\n' "$bin" >"$bin/sudo"
  fi
  chmod +x "$bin"/*
  : >"$bin/log"
}

# One-line and deb822 sources of a Debian 12 machine.
one_line() { echo "deb http://deb.debian.org/debian bookworm main"; echo "deb http://deb.debian.org/debian bookworm-updates main"; }
deb822() {
  printf 'Types: deb\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\n'
}

# run <case> <bin> <apt dir>: the script's exit code in $code, its output in $out.
run() {
  out=$(PATH="$2" QUENBREL_APT_DIR="$3" bash "$script" 2>&1)
  code=$?
}
check() { # <case> <condition text> <test...>
  local name=$1 what=$2
  shift 2
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $name: $what"
    echo "  output: $out"
    echo "  log: $(cat "$bin/log" 2>/dev/null)"
  fi
}
log_empty() { [ ! -s "$bin/log" ]; }
log_has() { grep -q -- "$1" "$bin/log"; }

# Everything present and the deb-src entry that the script wrote earlier: a user without root
# and without sudo runs it without a single root step.
for form in one-line deb822; do
  name="$form sources with the script's own deb-src entry, nothing missing, no root, no sudo"
  apt="$work/$form-present/apt"
  bin="$work/$form-present/bin"
  mkdir -p "$apt/sources.list.d"
  if [ $form = one-line ]; then
    one_line >"$apt/sources.list"
    one_line | sed 's/^deb /deb-src /' >"$apt/sources.list.d/quenbrel-deb-src.list"
  else
    deb822 >"$apt/sources.list.d/debian.sources"
    deb822 | sed 's/^Types:.*/Types: deb-src/' >"$apt/sources.list.d/quenbrel-deb-src.sources"
  fi
  make_bin "$bin" 1000 0
  run "$name" "$bin" "$apt"
  check "$name" "exits 0" [ "$code" -eq 0 ]
  check "$name" "runs no root step" log_empty
done

# No deb-src entry yet: root adds one in the machine's own form and reads the lists; a second
# run finds that entry and does nothing.
for form in one-line deb822 commented; do
  name="$form sources without deb-src, as root"
  apt="$work/$form-absent/apt"
  bin="$work/$form-absent/bin"
  mkdir -p "$apt/sources.list.d"
  case $form in
    one-line) one_line >"$apt/sources.list"; want="$apt/sources.list.d/quenbrel-deb-src.list" ;;
    commented) { one_line; echo "# deb-src http://deb.debian.org/debian bookworm main"; } >"$apt/sources.list"
               want="$apt/sources.list.d/quenbrel-deb-src.list" ;;
    deb822) deb822 >"$apt/sources.list.d/debian.sources"; want="$apt/sources.list.d/quenbrel-deb-src.sources" ;;
  esac
  make_bin "$bin" 0 0
  run "$name" "$bin" "$apt"
  check "$name" "exits 0" [ "$code" -eq 0 ]
  check "$name" "reads the package lists" log_has "apt-get update"
  if [ $form = deb822 ]; then
    check "$name" "writes a deb822 deb-src entry" grep -qx 'Types: deb-src' "$want"
  else
    check "$name" "writes one deb-src line per deb line" \
      [ "$(grep -c '^deb-src http://deb.debian.org/debian bookworm' "$want" 2>/dev/null)" = 2 ]
  fi
  : >"$bin/log"
  run "$name, second run" "$bin" "$apt"
  check "$name, second run" "exits 0" [ "$code" -eq 0 ]
  check "$name, second run" "runs no root step" log_empty
done

# Something missing: sudo when there is one, otherwise a message that names su.
name="a missing package, no root, sudo present"
apt="$work/sudo/apt"
bin="$work/sudo/bin"
mkdir -p "$apt/sources.list.d"
deb822 | sed 's/^Types:.*/Types: deb deb-src/' >"$apt/sources.list.d/debian.sources"
make_bin "$bin" 1000 1 nasm
run "$name" "$bin" "$apt"
check "$name" "exits 0" [ "$code" -eq 0 ]
check "$name" "installs through sudo" log_has "sudo .*apt-get"
check "$name" "installs the missing package" log_has "apt-get install .*nasm"

name="a missing package, no root, no sudo"
bin="$work/nosudo/bin"
make_bin "$bin" 1000 0 nasm
run "$name" "$bin" "$apt"
check "$name" "fails" [ "$code" -ne 0 ]
check "$name" "says how to run it as root" grep -q "su -" <<<"$out"
check "$name" "runs no root step" log_empty

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
