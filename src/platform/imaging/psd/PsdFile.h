#pragma once

#include "platform/imaging/Layer.h"

#include <QSize>
#include <QString>

#include <vector>

namespace tess::imaging {

class LayeredImage;

// What a layered Photoshop file holds, as far as this program uses it.
struct PsdDocument
{
    QSize canvas;               ///< the file's canvas size in pixels
    double dpiX = 0.0;          ///< pixels per inch; 0 when the file stores none
    double dpiY = 0.0;
    std::vector<Layer> layers;  ///< bottom-up, each with its bounds as PosX, PosY, Width, Height
};

// Reads the raster layers of a PSD file or of a large document (PSB). Returns
// false (and says why in `error`) for anything malformed or unsupported; never
// throws, never crashes.
//
// Read: RGB, CMYK and greyscale at 8 or 16 bits per channel; raw, PackBits (RLE)
// and ZIP channels (with or without prediction); the transparency channel as
// alpha (such layers are Format_ARGB32, others Format_RGB888); bounds, opacity,
// visibility and names; the resolution resource. 16-bit samples are scaled to 8
// bits with rounding, and their layers may sit in the layer section or in an
// "Lr16" block. CMYK becomes RGB without a colour profile (red is
// (255 - cyan) x (255 - black) / 255 in ink amounts, and so on). Not applied:
// blend modes, layer masks, effects. Group markers are not layers and are
// skipped; a layer without pixels (empty bounds) stays a layer, holding one
// transparent pixel at its corner, so that the layer count is the one an editor
// shows. A file without layers gives its composite image as the single layer.
// Everything else (32-bit, Lab, indexed, bitmap, duotone, multichannel) is
// refused. Sizes are checked against the file and a budget before anything is
// allocated.
bool readPsd(const QString &path, PsdDocument &document, QString *error = nullptr);
bool readPsd(const QByteArray &data, PsdDocument &document, QString *error = nullptr);

// The layered load: the file's layers replace those of `image` (the composite is
// not used). When the bottom layer does not start at the canvas origin, a blank,
// fully transparent, locked layer of the whole canvas goes beneath it as layer 0.
// The file's resolution becomes the image's (1 ppi when it stores none). On
// failure `image` is left exactly as it was.
bool loadPsdLayers(LayeredImage &image, const QString &path, QString *error = nullptr);

// Writes a layered PSD (RLE channels, resolution resource, layer records and a
// flattened composite) that other programs can read.
bool writePsd(const QString &path, const PsdDocument &document, QString *error = nullptr);

} // namespace tess::imaging
