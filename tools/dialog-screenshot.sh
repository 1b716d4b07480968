#!/usr/bin/env bash
# Takes the README's picture of the configuration dialog: tools/run.sh /c on a private Xvfb, with a
# fresh Wine prefix of its own (so stored settings of other runs do not show) that is removed
# afterwards, then the dialog cut out of the black screen into docs/config-dialog.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
prefix="$root/build/windows/screenshot-prefix"
trap 'rm -rf "$prefix"' EXIT
env -u DISPLAY QUENBREL_RUN_SECONDS="${QUENBREL_RUN_SECONDS:-6}" QUENBREL_FRESH_PREFIX=1 \
  QUENBREL_WINEPREFIX="$prefix" tools/run.sh /c
mkdir -p docs
convert build/windows/run-screenshot.png -trim +repage -strip docs/config-dialog.png
echo "dialog-screenshot: docs/config-dialog.png"
