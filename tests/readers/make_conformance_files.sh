#!/usr/bin/env bash
# Makes the conformance files in <folder>: pictures written by ImageMagick and by libjpeg-turbo's
# cjpeg, each with an independent decode beside it (djpeg for JPEG, ImageMagick's RGBA for the
# rest), a manifest that says which must load, and the PNG suite from Debian's libstb source
# package. Nothing here is kept in the repository. A missing tool leaves its files out; the
# test then skips what it cannot check.
set -uo pipefail
out=${1:?usage: make_conformance_files.sh <folder>}
mkdir -p "$out/files"
cd "$out"
out=$(pwd)

if [ ! -d pngsuite ]; then
  if ! ls libstb_*.orig.tar.* >/dev/null 2>&1; then
    apt-get source --tar-only libstb >/dev/null 2>&1 || echo "conformance: no libstb source package"
  fi
  tarball=$(ls libstb_*.orig.tar.* 2>/dev/null | head -n 1)
  if [ -n "$tarball" ]; then
    tar -xf "$tarball" --wildcards '*/tests/pngsuite/*' --strip-components=2
  fi
fi

manifest=$out/files/manifest.txt
: >"$manifest"
magick=/usr/bin/convert
if [ ! -x "$magick" ] || ! command -v cjpeg >/dev/null || ! command -v djpeg >/dev/null; then
  echo "conformance: ImageMagick, cjpeg or djpeg missing; no generated files"
  exit 0
fi
cd files
# Odd sizes, so that rows need padding and blocks are partly outside the picture.
"$magick" -seed 7 -size 67x45 plasma:red-blue source.ppm
"$magick" -size 67x45 gradient:white-black ramp.pgm
"$magick" source.ppm ramp.pgm -alpha off -compose CopyOpacity -composite PNG32:alpha.png

# name, expectation, then how to make it
jpeg() { # <name> <ok|fail> <command...>
  local name=$1 expect=$2; shift 2
  "$@" >"$name" || return
  if [ "$expect" = ok ]; then
    djpeg -pnm "$name" >"$name.pnm" && echo "$name ok pnm" >>"$manifest"
  else
    echo "$name fail -" >>"$manifest"
  fi
}
jpeg cjpeg-baseline.jpg ok cjpeg -quality 90 source.ppm
jpeg cjpeg-444.jpg ok cjpeg -quality 90 -sample 1x1 source.ppm
jpeg cjpeg-progressive.jpg ok cjpeg -progressive source.ppm
jpeg cjpeg-grey.jpg ok cjpeg -grayscale source.ppm
jpeg cjpeg-restart.jpg ok cjpeg -restart 1 source.ppm
jpeg cjpeg-progressive-restart.jpg ok cjpeg -progressive -restart 2B source.ppm
jpeg im-baseline.jpg ok "$magick" source.ppm -quality 85 JPEG:-
jpeg im-420.jpg ok "$magick" source.ppm -sampling-factor 2x2 JPEG:-
jpeg im-444.jpg ok "$magick" source.ppm -sampling-factor 1x1 JPEG:-
jpeg im-progressive.jpg ok "$magick" source.ppm -interlace Plane JPEG:-
jpeg im-grey.jpg ok "$magick" source.ppm -colorspace Gray JPEG:-
jpeg im-cmyk.jpg fail "$magick" source.ppm -colorspace CMYK JPEG:-

other() { # <name> <ok|fail|ok-alpha1> <output, with a format prefix where needed> <input, options>
  local name=$1 expect=$2 output=$3; shift 3
  "$magick" "$@" "$output" || return
  if [ "$expect" != fail ]; then
    local kind=rgba
    [ "$expect" = ok-alpha1 ] && kind=rgba-alpha1
    # ImageMagick's TGA reader only records a bottom-left origin; -auto-orient applies it.
    "$magick" "$name" -auto-orient -depth 8 "rgba:$name.$kind" && echo "$name ok $kind" >>"$manifest"
  else
    echo "$name fail -" >>"$manifest"
  fi
}
other bmp24.bmp ok BMP3:bmp24.bmp source.ppm -type TrueColor
other bmp8.bmp ok BMP3:bmp8.bmp source.ppm -colors 200 -type Palette
other bmp4.bmp ok BMP3:bmp4.bmp source.ppm -colors 16 -type Palette
other bmp1.bmp ok BMP3:bmp1.bmp source.ppm -type Bilevel
other bmp-rle8.bmp ok BMP3:bmp-rle8.bmp source.ppm -colors 200 -type Palette -compress RLE
other bmp32-alpha.bmp ok BMP:bmp32-alpha.bmp alpha.png
other bmp565.bmp ok BMP:bmp565.bmp source.ppm -define bmp:subtype=RGB565
other bmp555.bmp ok BMP:bmp555.bmp source.ppm -define bmp:subtype=RGB555
other bmp1555.bmp ok-alpha1 BMP:bmp1555.bmp alpha.png -define bmp:subtype=ARGB1555
other tga24.tga ok tga24.tga source.ppm
other tga-rle.tga ok tga-rle.tga source.ppm -compress RLE
other tga-map.tga ok tga-map.tga source.ppm -colors 200 -type Palette
other tga-map-rle.tga ok tga-map-rle.tga source.ppm -colors 200 -type Palette -compress RLE
other tga-grey.tga ok tga-grey.tga source.ppm -colorspace Gray
other tga32.tga ok tga32.tga alpha.png
other tga32-rle.tga ok tga32-rle.tga alpha.png -compress RLE
other ppm-p6.ppm ok ppm-p6.ppm source.ppm -depth 8
other ppm-p3.ppm ok ppm-p3.ppm source.ppm -depth 8 -compress none
other ppm-depth4.ppm ok ppm-depth4.ppm source.ppm -depth 4
other ppm-16bit.ppm fail ppm-16bit.ppm source.ppm -depth 16
other dds-argb.dds ok dds-argb.dds alpha.png -define dds:compression=none -define dds:mipmaps=0
other dds-mips.dds ok dds-mips.dds alpha.png -crop 64x32+0+0 +repage -define dds:compression=none -define dds:mipmaps=4
other dds-dxt1.dds ok dds-dxt1.dds source.ppm -define dds:compression=dxt1 -define dds:mipmaps=0
other dds-dxt3.dds ok dds-dxt3.dds alpha.png -define dds:compression=dxt3 -define dds:mipmaps=0
other dds-dxt5.dds ok dds-dxt5.dds alpha.png -define dds:compression=dxt5
echo "conformance: $(wc -l <"$manifest") generated files"
