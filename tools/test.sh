#!/usr/bin/env bash
# The project's test command: installs what is missing, builds both configurations and runs every
# test, natively (sanitizers) and under Wine (private Xvfb and a fresh private prefix).
# Exits non-zero on any failure.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# One locale for every run, whatever the caller's: UTF-8 (Wine needs it for file names outside
# ASCII) and C (messages and formats the tests expect). C.UTF-8 exists on every Debian 12.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

bash tools/setup-debian.sh || exit 1

step() { echo "== $*"; }
step "configure and build: host (native, sanitizers)"
cmake --preset host >/dev/null && cmake --build --preset host || exit 1
step "configure and build: windows (mingw-w64)"
cmake --preset windows >/dev/null && cmake --build --preset windows || exit 1

status=0
step "host tests"
ctest --preset host -j2 || status=1
step "windows tests under Wine"
QUENBREL_FRESH_PREFIX=1 tools/with-wine-env.sh build/windows/wine-prefix \
  ctest --preset windows || status=1
exit $status
