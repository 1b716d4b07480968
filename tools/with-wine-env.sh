#!/usr/bin/env bash
# Runs a command inside a private Wine environment: its own Xvfb display (with GLX) and its own
# Wine prefix, so nothing touches the user's display or ~/.wine, and with its caches and temporary
# files kept in the build tree or removed at the end (see the README's promise).
#   with-wine-env.sh <prefix-dir> <command...>
# QUENBREL_FRESH_PREFIX=1 deletes the prefix first, so the run starts from a known registry.
# QUENBREL_SCREEN sets the screen (default 1024x768x24).
# On exit it ends that prefix's wineserver and the Xvfb it started, nothing else.
set -euo pipefail
prefix=${1:?usage: with-wine-env.sh <prefix-dir> <command...>}
shift
mkdir -p "$(dirname "$prefix")"
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")

# Wine maps file names through the locale's character set: names outside ASCII need UTF-8.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LANG=C.UTF-8 LC_ALL=C.UTF-8
# No Mono or Gecko installers, and no menu builder (it would write under ~/.config and
# ~/.local/share).
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Caches that would go under ~/.cache (Mesa's shaders, fontconfig's) stay beside the prefix.
export XDG_CACHE_HOME="$(dirname "$prefix")/cache"
# Wine keeps its server's folder under $TMPDIR: one of this run's own, removed at the end.
run_tmp=$(mktemp -d)
export TMPDIR="$run_tmp"

xvfb_pid=""
display_file="$run_tmp/display"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$run_tmp"
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 3 -screen 0 "${QUENBREL_SCREEN:-1024x768x24}" +extension GLX -nolisten tcp 3>"$display_file" \
  >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  sleep 0.05
done
[ -s "$display_file" ] || { echo "with-wine-env: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"

if [ "${QUENBREL_FRESH_PREFIX:-0}" = 1 ]; then
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
fi
if [ ! -f "$prefix/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  # Xvfb has no window manager; unmanaged windows spare Wine's wait for one on every close.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  # Programs that Wine starts from within (the file chooser's recent documents start the menu
  # builder) do not see WINEDLLOVERRIDES: the prefix itself turns the menu builder off.
  wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /d '' /f \
    >/dev/null 2>&1 || true
  wineserver -w
fi
echo "with-wine-env: display $DISPLAY, prefix $WINEPREFIX" >&2
"$@"
