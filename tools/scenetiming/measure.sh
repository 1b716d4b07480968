#!/usr/bin/env bash
# Start-up figures of the saver against an empty Direct3D 8 program and the floor program (the
# saver's device, textures and shaders without its loaders; once with its minimal frame, once with
# the saver's whole first frame), side by side on one private Xvfb (1024 x 768) under Wine. Each
# program runs RUNS times (default 5), in turn; printed are every run's steps (milliseconds since
# the process was created).
#   tools/scenetiming/measure.sh   (after building QuenbrelFixedClock, empty_d3d8 and floor_d3d8)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
runs=${RUNS:-5}
saver=build/windows/tests/scene/QuenbrelFixedClock.scr
empty=build/windows/tools/scenetiming/empty_d3d8.exe
floor=build/windows/tools/scenetiming/floor_d3d8.exe
tools/with-wine-env.sh build/windows/timing-prefix bash -c '
  for i in $(seq 1 "$1"); do
    echo "== run $i: empty Direct3D 8 program"
    wine "$3" | tr -d "\r"
    echo "== run $i: floor program"
    wine "$4" | tr -d "\r"
    echo "== run $i: floor program, the saver'"'"'s whole frame"
    wine "$4" --whole-frame | tr -d "\r"
    echo "== run $i: saver (timing build, /s)"
    marks=$(mktemp)
    QUENBREL_TIMING_FILE=$(winepath -w "$marks") QUENBREL_TIMING_MS=12000 wine "$2" /s
    cat "$marks"; rm -f "$marks"
  done
' measure "$runs" "$saver" "$empty" "$floor"
