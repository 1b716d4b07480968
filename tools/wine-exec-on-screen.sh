#!/bin/sh
# Runs a Windows test executable under Wine on a private screen of its own size, in the prefix of
# the test command:  wine-exec-on-screen.sh <width>x<height>x<depth> <program> [arguments...]
# The prefix's session (its wineserver, and with it the desktop process made for the test
# command's screen) is let end first, so that a new session takes the new screen; it ends again
# afterwards, and the next test starts one on the test command's own screen.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
screen=${1:?usage: wine-exec-on-screen.sh <width>x<height>x<depth> <program> [arguments...]}
shift
: "${WINEPREFIX:=$here/build/windows/wine-prefix}"
export WINEPREFIX
# A session ends a few seconds after its last program; one that does not is ended.
timeout 30 wineserver -w || wineserver -k
QUENBREL_SCREEN=$screen QUENBREL_FRESH_PREFIX=0 \
  exec "$here/tools/with-wine-env.sh" "$WINEPREFIX" "$here/tools/wine-exec.sh" "$@"
