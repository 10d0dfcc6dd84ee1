#!/bin/sh
# Regenerates the picture-file fixtures in this folder and the seed corpus of
# the picture-file fuzz target, all with Debian's ImageMagick 6
# (/usr/bin/convert), so that our reader is checked against another writer and
# its expected pictures come from another decoder. README says what each is.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seeds=$here/../../../fuzz/imagefile/seeds
IM=/usr/bin/convert
cd "$here"

# An asymmetric picture: red grows to the right, green downwards, blue along the
# diagonal, so every pixel differs and a misplaced or turned pixel shows.
picture() { # <width> <height> <output>
  $IM -size "$1x$2" xc: -channel R -fx "i/w" -channel G -fx "j/h" -channel B -fx "(i+2*j)/(w+2*h)" +channel -depth 8 "$3"
}
# The same with transparency growing to the right, from fully transparent.
with_alpha() { # <input> <output>
  $IM "$1" \( +clone -fx "i/w" \) -alpha off -compose CopyOpacity -composite "$2"
}

picture 48 32 reference.png
with_alpha reference.png reference_alpha.png
$IM reference.png -colorspace Gray -depth 8 grey.png
$IM -size 64x8 gradient:black-white -depth 16 -define png:bit-depth=16 -define png:color-type=2 ramp16.png
$IM ramp16.png -depth 8 ramp16_8bit.png

$IM reference.png -quality 95 photo.jpg
$IM photo.jpg photo_decoded.png
$IM reference.png -colorspace CMYK -quality 95 cmyk.jpg
$IM cmyk.jpg -colorspace sRGB cmyk_decoded.png

$IM reference.png -type TrueColor bmp3:picture.bmp
$IM reference.png -compress LZW picture.tif
$IM reference_alpha.png -compress LZW picture_alpha.tif
$IM reference.png -define webp:lossless=true picture.webp
$IM reference_alpha.png -define webp:lossless=true -define webp:exact=true picture_alpha.webp
$IM reference.png picture.jp2
$IM reference.png picture.j2k
$IM reference_alpha.png picture_alpha.jp2
$IM grey.png grey.jp2
$IM reference.png -depth 16 picture16.jp2

# Small pictures of every format for the fuzzer to start from (the seeds the
# fuzzer found, kept as they are, stay).
mkdir -p "$seeds"
picture 12 8 "$seeds/small.png"
with_alpha "$seeds/small.png" "$seeds/small_alpha.png"
for f in jpg bmp tif webp jp2 j2k; do $IM "$seeds/small.png" "$seeds/small.$f"; done
$IM "$seeds/small_alpha.png" "$seeds/small_alpha.jp2"
$IM "$seeds/small.png" -colorspace CMYK "$seeds/cmyk.jpg"
