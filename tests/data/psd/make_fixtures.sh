#!/bin/sh
# Regenerates the PSD fixtures in this folder and the seed corpus of the PSD fuzz
# target with third-party tools: Debian's ImageMagick 6 (/usr/bin/convert) and
# python3-psd-tools (for /usr/bin/python3). README says what each file is.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seeds=$here/../../../fuzz/psd/seeds
IM=/usr/bin/convert
PY=/usr/bin/python3
cd "$here"

# The layered file of the README, verbatim.
$IM -size 1200x800 xc:white -set label Background \( -size 400x250 xc:red -set page +40+60 -set label Red \) \( -size 300x300 xc:blue -set page +600+100 -set label Blue \) \( -clone 0--1 -background white -flatten \) -insert 0 -set colorspace:auto-grayscale false -depth 8 -endian MSB -compress RLE imagemagick_layers.psd

# Small RGB layers with gradients (rows of the background differ, columns of the
# ramp differ) and a layer with transparency, ZIP-compressed.
$IM -size 48x32 gradient:yellow-navy -set label Background \
  \( -size 13x21 gradient:red-blue -rotate 90 -set page +7+5 -set label Ramp \) \
  \( -size 17x11 xc:none -fill 'rgba(0,128,255,0.5)' -draw 'circle 8,5 8,1' -fill lime -draw 'point 0,0' -set page +25+15 -set label Disc \) \
  \( -clone 0--1 -background white -flatten \) -insert 0 \
  -set colorspace:auto-grayscale false -depth 8 -endian MSB -compress Zip imagemagick_zip.psd
# Greyscale layers, RLE.
$IM -size 40x24 gradient:white-black -set label Background \
  \( -size 9x15 gradient:black-white -rotate 90 -set page +3+4 -set label Ramp \) \
  \( -clone 0--1 -background white -flatten \) -insert 0 \
  -colorspace Gray -depth 8 -endian MSB -compress RLE imagemagick_grey.psd
# 300 ppi stored by a writer that displays it in pixels per centimetre.
$IM -size 10x10 xc:white -units PixelsPerCentimeter -density 118.11 -depth 8 -endian MSB -compress RLE imagemagick_ppcm.psd

# psd-tools saves every layer as PNG (the pixels an independent reader sees,
# which the tests compare ours with), recodes the ZIP file's layer channels as
# raw and as ZIP with prediction, and writes a flattened file (no layers).
$PY - <<'PYEOF'
from PIL import Image
from psd_tools import PSDImage
from psd_tools.constants import Compression
from psd_tools.psd import PSD

for name in ('imagemagick_zip', 'imagemagick_grey'):
    for index, layer in enumerate(PSDImage.open(name + '.psd')):
        layer.topil().save('%s_layer%d.png' % (name, index))

def recode(source, target, compression):
    with open(source, 'rb') as f:
        psd = PSD.read(f)
    info = psd.layer_and_mask_information.layer_info
    for record, channels in zip(info.layer_records, info.channel_image_data):
        for channel in channels:
            pixels = channel.get_data(record.width, record.height, 8)
            channel.compression = compression
            channel.set_data(pixels, record.width, record.height, 8)
    with open(target, 'wb') as f:
        psd.write(f)

recode('imagemagick_zip.psd', 'psdtools_predicted.psd', Compression.ZIP_WITH_PREDICTION)
recode('imagemagick_zip.psd', 'psdtools_raw.psd', Compression.RAW)
PSDImage.frompil(Image.open('imagemagick_zip_layer1.png'), compression=Compression.RLE).save('psdtools_flat.psd')
PYEOF

# Seeds: tiny files of every kind the reader takes.
mkdir -p "$seeds"
cp imagemagick_zip.psd imagemagick_grey.psd imagemagick_ppcm.psd psdtools_predicted.psd psdtools_raw.psd psdtools_flat.psd "$seeds/"
$IM -size 6x4 xc:white -set label Background \( -size 3x2 xc:red -set page +1+1 -set label Red \) \
  \( -clone 0--1 -background white -flatten \) -insert 0 -set colorspace:auto-grayscale false \
  -depth 8 -endian MSB -compress RLE "$seeds/rle_small.psd"
