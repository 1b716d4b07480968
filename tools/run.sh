#!/usr/bin/env bash
# The project's run command: installs what is missing, builds Quenbrel.scr when needed and starts it
# under Wine. Arguments go to the program (default /s, the full-screen saver), e.g. tools/run.sh /t
#
# It runs on $DISPLAY when there is one; otherwise on a private Xvfb, where nobody can press a key:
# then it takes a screenshot after QUENBREL_RUN_SECONDS (default 10) seconds into
# build/windows/run-screenshot.png and ends the program.
# Wine prefix: build/windows/run-prefix, or QUENBREL_WINEPREFIX; ~/.wine is never used by accident.
# It is not the test command's prefix, which each test run makes anew and plants stand-in runtimes
# in: settings chosen here stay, and no test leftover reaches the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Wine maps file names through the locale's character set: names outside ASCII need UTF-8.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LANG=C.UTF-8 LC_ALL=C.UTF-8

bash tools/setup-debian.sh
cmake --preset windows >/dev/null
echo "run: building Quenbrel.scr"
cmake --build --preset windows --target Quenbrel >/dev/null

program="$root/build/windows/Quenbrel.scr"
prefix=${QUENBREL_WINEPREFIX:-$root/build/windows/run-prefix}
args=("$@")
[ ${#args[@]} -gt 0 ] || args=(/s)

if [ -n "${DISPLAY:-}" ]; then
  echo "run: Quenbrel.scr ${args[*]} on display $DISPLAY, Wine prefix $prefix"
  # As tools/with-wine-env.sh does: no installers or menu builder, caches in the build tree, and
  # Wine's server folder in a temporary folder of this run, removed at the end.
  run_tmp=$(mktemp -d)
  export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export XDG_CACHE_HOME="$root/build/windows/cache" TMPDIR="$run_tmp"
  if [ ! -f "$prefix/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /d '' /f \
      >/dev/null 2>&1 || true
  fi
  status=0
  wine "$program" "${args[@]}" || status=$?
  wineserver -w || true
  rm -rf "$run_tmp"
  exit "$status"
fi

seconds=${QUENBREL_RUN_SECONDS:-10}
shot="$root/build/windows/run-screenshot.png"
echo "run: no DISPLAY; Quenbrel.scr ${args[*]} on a private Xvfb (1024x768), Wine prefix $prefix"
tools/with-wine-env.sh "$prefix" bash -c '
  wine "$1" "${@:4}" &
  sleep "$2"
  import -window root "$3"
  echo "run: screenshot after $2 s: $3"
' run "$program" "$seconds" "$shot" "${args[@]}"
