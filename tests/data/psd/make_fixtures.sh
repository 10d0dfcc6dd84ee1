#!/bin/sh
# Regenerates the PSD fixtures in this folder and the seed corpus of the PSD fuzz
# target with third-party tools: Debian's ImageMagick 6 (/usr/bin/convert),
# python3-psd-tools (for /usr/bin/python3), and the JavaScript library ag-psd
# (installed by npm into a scratch folder, never kept here). README says what
# each file is.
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

# One small template (page, opaque slot, slot with transparency; 300 ppi) in
# every kind the reader takes besides 8-bit RGB PSD, each with the 8-bit RGB
# twin it must load like. The source is made at 16 bits, so that its 16-bit
# files hold values that are no multiples of 257 and the scaling shows.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
$IM -size 48x32 gradient:yellow-navy -set label Background \
  \( -size 13x21 gradient:red-blue -rotate 90 -set page +7+5 -set label Ramp \) \
  \( -size 17x11 xc:none -fill 'rgba(0,128,255,0.5)' -draw 'circle 8,5 8,1' -fill lime -draw 'point 0,0' -set page +25+15 -set label Disc \) \
  \( -clone 0--1 -background white -flatten \) -insert 0 \
  -set colorspace:auto-grayscale false -units PixelsPerInch -density 300 -depth 16 "$scratch/template.miff"
psd() { $IM "$scratch/template.miff" "$@"; }
# ImageMagick 6 truncates when it lowers the depth to 8: colours downward, and
# transparency (which it keeps as opacity) upward. Half an 8-bit step (128 of
# 65535) added to the colours and taken from the transparency first makes both
# round to the nearest, as the reader does.
rounded8='-channel RGB -evaluate add 128 -channel A -evaluate subtract 128 +channel -depth 8'
psd $rounded8 -endian MSB -compress RLE imagemagick_rgb8.psd
psd -depth 16 -endian MSB -compress RLE imagemagick_rgb16.psd
psd -depth 16 -endian MSB -compress Zip imagemagick_rgb16_zip.psd
psd -colorspace Gray $rounded8 -endian MSB -compress RLE imagemagick_grey8.psd
psd -colorspace Gray -depth 16 -endian MSB -compress RLE imagemagick_grey16.psd
psd $rounded8 -endian MSB -compress RLE PSB:imagemagick_rgb8.psb
psd -depth 16 -endian MSB -compress RLE PSB:imagemagick_rgb16.psb
# CMYK, and as twin ImageMagick's own RGB of it, rounded as above (no colour
# profile either way).
for depth in 8 16; do
  psd -colorspace CMYK -depth $depth -endian MSB -compress RLE imagemagick_cmyk$depth.psd
  $IM imagemagick_cmyk$depth.psd -colorspace sRGB $rounded8 -endian MSB -compress RLE imagemagick_cmyk${depth}_rgb8.psd
done
# ag-psd's large documents, RLE (4-byte row lengths) and ZIP: make_psb.js.
npm install --prefix "$scratch" --no-save --silent ag-psd@31.0.2
NODE_PATH="$scratch/node_modules" node make_psb.js imagemagick_rgb8.psd agpsd_rle.psb
NODE_PATH="$scratch/node_modules" node make_psb.js imagemagick_rgb8.psd agpsd_zip.psb zip
# psd-tools recodes the 16-bit file's layer channels as ZIP with prediction (on
# 16-bit words), and moves its layers into an "Lr16" block as Photoshop stores them.
$PY - <<'PYEOF'
from psd_tools.constants import Compression, Tag
from psd_tools.psd import PSD
from psd_tools.psd.layer_and_mask import LayerInfo, LayerInfoBlock
from psd_tools.psd.tagged_blocks import TaggedBlock, TaggedBlocks

with open('imagemagick_rgb16.psd', 'rb') as f:
    psd = PSD.read(f)
info = psd.layer_and_mask_information.layer_info
for record, channels in zip(info.layer_records, info.channel_image_data):
    for channel in channels:
        pixels = channel.get_data(record.width, record.height, 16)
        channel.compression = Compression.ZIP_WITH_PREDICTION
        channel.set_data(pixels, record.width, record.height, 16)
with open('psdtools_rgb16_predicted.psd', 'wb') as f:
    psd.write(f)

def move_to_lr16(source, target, version):
    with open(source, 'rb') as f:
        psd = PSD.read(f)
    section = psd.layer_and_mask_information
    info = section.layer_info
    if version == 2:
        # A large document's RLE rows have 4-byte lengths: every channel is
        # decoded as the PSD stores it and encoded again as the PSB does.
        for record, channels in zip(info.layer_records, info.channel_image_data):
            for channel in channels:
                pixels = channel.get_data(record.width, record.height, 16, 1)
                channel.set_data(pixels, record.width, record.height, 16, 2)
        planes = psd.image_data.get_data(psd.header)
        psd.header.version = 2
        psd.image_data.set_data(planes, psd.header)
    section.layer_info = LayerInfo()
    if section.tagged_blocks is None:
        section.tagged_blocks = TaggedBlocks()
    section.tagged_blocks[Tag.LAYER_16] = TaggedBlock(
        key=Tag.LAYER_16, data=LayerInfoBlock(info.layer_count, info.layer_records, info.channel_image_data))
    with open(target, 'wb') as f:
        psd.write(f)

move_to_lr16('imagemagick_rgb16.psd', 'psdtools_rgb16_lr16.psd', 1)
# 16-bit CMYK as a large document with its layers in "Lr16", whose length is
# then 8 bytes long.
move_to_lr16('imagemagick_cmyk16.psd', 'psdtools_cmyk16_lr16.psb', 2)
PYEOF

# Seeds: tiny files of every kind the reader takes.
mkdir -p "$seeds"
cp imagemagick_zip.psd imagemagick_grey.psd imagemagick_ppcm.psd psdtools_predicted.psd psdtools_raw.psd psdtools_flat.psd "$seeds/"
cp imagemagick_cmyk8.psd imagemagick_grey16.psd imagemagick_rgb16_zip.psd psdtools_rgb16_predicted.psd \
  psdtools_rgb16_lr16.psd psdtools_cmyk16_lr16.psb imagemagick_rgb16.psb agpsd_rle.psb agpsd_zip.psb "$seeds/"
$IM -size 6x4 xc:white -set label Background \( -size 3x2 xc:red -set page +1+1 -set label Red \) \
  \( -clone 0--1 -background white -flatten \) -insert 0 -set colorspace:auto-grayscale false \
  -depth 8 -endian MSB -compress RLE "$seeds/rle_small.psd"
