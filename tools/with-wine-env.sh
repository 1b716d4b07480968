#!/usr/bin/env bash
# Runs a command inside a private Wine environment: its own Xvfb display (with GLX) and its own
# Wine prefix, so nothing touches the user's display or ~/.wine.
#   with-wine-env.sh <prefix-dir> <command...>
# QUENBREL_FRESH_PREFIX=1 deletes the prefix first, so the run starts from a known registry.
# QUENBREL_SCREEN sets the screen (default 1024x768x24).
# On exit it ends that prefix's wineserver and the Xvfb it started, nothing else.
set -euo pipefail
prefix=${1:?usage: with-wine-env.sh <prefix-dir> <command...>}
shift
mkdir -p "$(dirname "$prefix")"
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")

export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=""
display_file=$(mktemp)
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -f "$display_file"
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
  wineserver -w
fi
echo "with-wine-env: display $DISPLAY, prefix $WINEPREFIX" >&2
"$@"
