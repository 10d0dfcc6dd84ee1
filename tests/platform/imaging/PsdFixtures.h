#pragma once

// Hand-made and deliberately broken PSD files for the PSD tests: every field is
// written here by hand, so that the product's own writer is not what checks its
// reader. And the pictures the tests put in layers.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace psdfixtures {

void put16(QByteArray &b, quint16 v);
void put32(QByteArray &b, quint32 v);
void put64(QByteArray &b, quint64 v);

// A length field (4 bytes, or 8 when `wide`) followed by `body`.
QByteArray lengthBlock(const QByteArray &body, bool wide = false);

struct LayerSpec
{
    qint32 top = 0, left = 0, bottom = 2, right = 3;
    QList<QPair<qint16, QByteArray>> channels; ///< id, data with its compression code
    QByteArray blendSignature = "8BIM";
    quint8 flags = 0;
    QByteArray name = "L";
    QByteArray taggedBlocks;
};

struct FileSpec
{
    QByteArray signature = "8BPS";
    quint16 version = 1, channels = 3, depth = 8, mode = 3;
    quint32 width = 3, height = 2;
    QByteArray resources;
    std::optional<qint16> layerCount;
    QList<LayerSpec> layers;
    // The layers go in a block after the global layer mask info ("Lr16", "Layr")
    // instead of the layer info, which is then empty.
    QByteArray layerBlockKey;
    bool zeroCountBeforeBlock = false; ///< that layer info holds a layer count of 0 instead of nothing
    QByteArray composite = QByteArray(2, '\0') + QByteArray(18, '\x7f'); // raw grey 3 x 2 RGB

    bool large() const { return version == 2; }
};

// The whole file. `layerSectionEnd`: where the layer section ends, before which
// any cut must fail the load.
QByteArray build(const FileSpec &s, int *layerSectionEnd = nullptr);

// Channel data, compression code first. `wide`: the 4-byte RLE row lengths of a
// large document.
QByteArray raw(const QByteArray &pixels);
// Literal packets only.
QByteArray rle(const QList<QByteArray> &rows, bool wide = false);
QByteArray rlePackets(const QList<QByteArray> &packedRows, bool wide = false);
// `predicted`: each byte stored as its difference from the one to its left.
QByteArray zip(QByteArray pixels, int width, bool predicted);
// 16-bit samples as big-endian bytes, and ZIP of them with each sample
// (`predicted`) stored as its difference from the one to its left.
QByteArray bigEndian16(const QList<quint16> &samples);
QByteArray zip16(const QList<quint16> &samples, int width, bool predicted);

// Additional layer information: signature, key, length (8 bytes when `wide`), data.
QByteArray tagged(const QByteArray &key, const QByteArray &data, const QByteArray &signature = "8BIM",
                  bool wide = false);

// A 3 x 2 RGB layer whose planes hold 10.., 40.., 70.. so every byte differs.
LayerSpec plainLayer(std::function<QByteArray(const QByteArray &)> code = raw);
QImage plainLayerPixels();

QByteArray resolutionResource(quint32 fixedX, quint16 unit);

// An asymmetric picture: every pixel differs, so any misplaced pixel shows.
QImage asymmetric(int w, int h, bool alpha);

QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

} // namespace psdfixtures
