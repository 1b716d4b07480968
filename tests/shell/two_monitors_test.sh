#!/usr/bin/env bash
# The real Quenbrel.scr /s on two monitors: a primary and one left of and above it, so at negative
# x and y on the Windows desktop. Xvfb cannot show Wine two monitors; Xorg with its dummy driver
# can. The root window is painted a colour the saver never shows, then both monitors are taken
# from the screen while the saver runs: the other monitor must be black (its window), the primary
# must not show the root window anywhere.
#   two_monitors_test.sh <Quenbrel.scr> <work-dir>
# Exits 77 (ctest's skip) when Xorg with the dummy driver cannot run on this machine.
set -euo pipefail
program=${1:?usage: two_monitors_test.sh <Quenbrel.scr> <work-dir>}
work=${2:?usage: two_monitors_test.sh <Quenbrel.scr> <work-dir>}
mkdir -p "$work"
work=$(cd "$work" && pwd)

skip() {
  echo "two_monitors_test: SKIPPED: $*" >&2
  exit 77
}

for tool in Xorg xrandr xsetroot xwininfo import python3 wine wineserver; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (tools/setup-debian.sh)"
done
[ -f /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
  skip "Xorg's dummy driver is not installed (xserver-xorg-video-dummy)"

# X layout: the left monitor at (0, 0), the primary right of it and 120 rows lower. Wine puts the
# primary at its origin, so the left one lies at (-640, -120).
cat >"$work/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
  Option "AllowMouseOpenFail" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
  Option "Monitor-DUMMY0" "primary"
  Option "Monitor-DUMMY1" "left"
EndSection
Section "Monitor"
  Identifier "primary"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "qbprimary800" 40.00 800 840 968 1056 600 601 605 628
  Option "PreferredMode" "qbprimary800"
  Option "Position" "640 120"
  Option "Primary" "true"
  Option "Enable" "true"
EndSection
Section "Monitor"
  Identifier "left"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "qbleft640" 25.18 640 656 752 800 480 490 492 525
  Option "PreferredMode" "qbleft640"
  Option "Position" "0 0"
  Option "Enable" "true"
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "primary"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2048
  EndSubSection
EndSection
EOF
# Monitor areas in X coordinates: name left top width height.
monitors="left 0 0 640 480
primary 640 120 800 600"

prefix="$work/prefix"
xorg_pid=""
display_file="$work/display"
cleanup() {
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  if [ -n "$xorg_pid" ]; then kill "$xorg_pid" 2>/dev/null || true; wait "$xorg_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT INT TERM

rm -f "$display_file"
Xorg -displayfd 3 -config "$work/xorg.conf" -noreset -nolisten tcp +extension GLX \
  -logfile "$work/xorg.log" 3>"$display_file" >"$work/xorg.out" 2>&1 &
xorg_pid=$!
for _ in $(seq 1 200); do
  [ -s "$display_file" ] && break
  kill -0 "$xorg_pid" 2>/dev/null || break
  sleep 0.05
done
[ -s "$display_file" ] ||
  skip "Xorg with the dummy driver did not start here: $(tail -n 3 "$work/xorg.out" | tr '\n' ' ')"
export DISPLAY=":$(head -n 1 "$display_file")"
echo "two_monitors_test: Xorg on $DISPLAY" >&2
# The dummy driver leaves an output off unless its monitor section enables it.
if [ "$(xrandr --listmonitors | head -n 1)" != "Monitors: 2" ]; then
  echo "two_monitors_test: FAILED: Xorg shows $(xrandr --listmonitors | head -n 1), not two" >&2
  exit 1
fi

# Its own Wine prefix: a wineserver keeps the monitors of the display it first met, and the other
# tests' one lives on Xvfb. Made once and kept in the build tree.
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  wineserver -w
fi

# Magenta everywhere on the root window: the saver's windows and its scene show none of it.
xsetroot -solid '#ff00ff'

# Share of each monitor's pixels that are the root colour, and that are dark.
measure() {
  python3 - "$1" "$monitors" <<'EOF'
import sys
# A binary PPM: "P6", width, height, maximum, then RGB bytes.
data = open(sys.argv[1], "rb").read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
at += 1
assert fields[0] == b"P6" and fields[3] == b"255", fields
width = int(fields[1])
pixels = data[at:]
for line in sys.argv[2].splitlines():
    name, left, top, w, h = line.split()
    left, top, w, h = int(left), int(top), int(w), int(h)
    root = dark = 0
    for y in range(top, top + h):
        row = pixels[(y * width + left) * 3:(y * width + left + w) * 3]
        for x in range(0, w * 3, 3):
            r, g, b = row[x], row[x + 1], row[x + 2]
            root += r == 255 and g == 0 and b == 255
            dark += max(r, g, b) <= 16
    print(name, f"{root / (w * h):.4f}", f"{dark / (w * h):.4f}")
EOF
}

import -window root -depth 8 "$work/before.ppm"
measure "$work/before.ppm" >"$work/before.txt"
cat "$work/before.txt" >&2
# The picture is really there to be covered: both monitors show nothing but the root colour.
while read -r name root dark; do
  if [ "$root" != "1.0000" ]; then
    echo "two_monitors_test: FAILED: the root colour does not fill the $name monitor before the run" >&2
    exit 1
  fi
done <"$work/before.txt"

wine "$program" /s >"$work/saver.out" 2>&1 &
saver_pid=$!
shown=0
for _ in $(seq 1 300); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Quenbrel"'; then shown=1; break; fi
  sleep 0.1
done
if [ "$shown" != 1 ]; then
  echo "two_monitors_test: FAILED: no saver window within 30 s" >&2
  exit 1
fi
# Past the start-up: the scene draws on the main window by now.
sleep 4
import -window root -depth 8 "$work/during.ppm"
kill -0 "$saver_pid" 2>/dev/null || { echo "two_monitors_test: FAILED: the saver ended early" >&2; exit 1; }
measure "$work/during.ppm" >"$work/during.txt"
cat "$work/during.txt" >&2

status=0
while read -r name root dark; do
  if python3 -c "import sys; sys.exit(0 if float('$root') <= 0.001 else 1)"; then :; else
    echo "two_monitors_test: FAILED: the $name monitor still shows the desktop ($root of it);" \
      "Wine sees each monitor only with libxrandr2:i386 and libxinerama1:i386 installed" >&2
    status=1
  fi
  if [ "$name" = left ] && ! python3 -c "import sys; sys.exit(0 if float('$dark') >= 0.999 else 1)"; then
    echo "two_monitors_test: FAILED: the left monitor is not black ($dark of it dark)" >&2
    status=1
  fi
done <"$work/during.txt"
[ "$status" = 0 ] && echo "two_monitors_test: both monitors covered" >&2
exit "$status"
