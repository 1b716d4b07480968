#!/bin/sh
# Runs a Windows test executable under Wine for ctest. The test command (tools/test.sh) provides
# the private display and prefix; run alone, it falls back to the build tree's private prefix.
here=$(cd "$(dirname "$0")/.." && pwd)
: "${WINEPREFIX:=$here/build/windows/wine-prefix}"
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=;winemenubuilder.exe=d}"
: "${XDG_CACHE_HOME:=$here/build/windows/cache}"
: "${WINEARCH:=win32}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES WINEARCH XDG_CACHE_HOME
# Wine maps file names through the locale's character set: names outside ASCII need UTF-8.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LANG=C.UTF-8 LC_ALL=C.UTF-8
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-exec: no DISPLAY; run the tests through tools/test.sh, which starts a private Xvfb" >&2
  exit 2
fi
exec wine "$@"
