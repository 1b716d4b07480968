#!/bin/sh
# Runs a Windows test executable under Wine for ctest. The test command (tools/test.sh) provides
# the private display and prefix; run alone, it falls back to the build tree's private prefix.
here=$(cd "$(dirname "$0")/.." && pwd)
: "${WINEPREFIX:=$here/build/windows/wine-prefix}"
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
: "${WINEARCH:=win32}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINEARCH
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-exec: no DISPLAY; run the tests through tools/test.sh, which starts a private Xvfb" >&2
  exit 2
fi
exec wine "$@"
