#pragma once

#include "platform/effects/ApplyEffect.h"

#include <QImage>
#include <QString>

class QWidget;

namespace tess::imagefile {
class ImageFileIO;
}
namespace tess::imaging {
class LayeredImage;
}
namespace tess::scanner {
class Acquisition;
}
namespace tess::views {
class ImageView;
}

// What the scan window's buttons do to one face: each face view holds the
// scanned or opened card in layer 0, locked, and at most one layer above it, the
// colour-copy stamp. The window keeps one of each input and output per face and
// hands them in with the face's view and stamp flag.
namespace tess::scancapture {

// The stamp's text, fixed: it is never typed, trimmed or empty.
inline const QString kColourCopyText = QStringLiteral("This is Color Copy...");

// The face itself (layer 0) holds a card. A stamp alone, on a face that was
// never scanned or opened, is no card.
bool holdsFace(const imaging::LayeredImage &face);

// After a scan or an open: the face is fitted into its view and the mouse draws
// a selection on it; layers may still be dragged, the locked face cannot.
void showNewFace(views::ImageView &view);

// A face that holds no card looks as in a new window: the blank picture at its
// own size, and the mouse doing nothing in the view.
void showEmptyFace(views::ImageView &view);

// "Scan Front" / "Scan Back": the selection goes, the operator picks a scanner
// and scans. Only a scan that brings a picture changes the view: the earlier
// face goes with its stamp, the picture becomes the face and the stamp flag is
// cleared. A cancelled source choice, a cancelled scan dialog or a failed scan
// leave the face, its stamp and the flag as they were. True when a face came.
bool scanFace(QWidget *parent, views::ImageView &view, scanner::Acquisition &scanner, bool &stamped);

// "Open Image...": "Open Photo/Image" offers every picture format, and every
// file; once a file is chosen the view is cleared (the earlier face goes with
// its stamp) and the file is read by its content. A file that cannot be read
// leaves the face empty as in a new window, without a message. Nothing changes
// when the dialog is cancelled.
void openFace(QWidget *parent, views::ImageView &view, imagefile::ImageFileIO &files, bool &stamped);

// The face as the view shows it: the stamp drawn over the card through its
// transparency, cut to the card's rectangle, at the face's resolution. The
// view's layers stay as they are.
QImage faceAsShown(const imaging::LayeredImage &face);

// "Save Image...": "Save Photo/Image", then the face as shown written in the
// format the name's extension gives (else the last format read or written
// through this face, else JPEG). A save that fails keeps any earlier file whole
// and tells the operator why. Nothing happens on an empty face.
void saveFace(QWidget *parent, const imaging::LayeredImage &face, imagefile::ImageFileIO &files);

// "Crop...", "Rotate..." and "Light/Dark...": the effect dialog on the card
// (layer 0), even while the stamp is the current layer. Crop and Rotate drop the
// selection first and work on the whole card; Light/Dark keeps it and changes
// only the selected rectangle. When the card comes out of another size, the
// stamp goes back to its own place on it, as a new stamp would lie. Nothing
// happens on an empty face.
void runFaceEffect(QWidget *parent, imaging::LayeredImage &face, effects::EffectPage page);

// The colour-copy stamp: "This is Color Copy..." by the text-layer rule in its
// vertical form, replacing an earlier stamp, on any face, empty or not.
void stampColorCopy(imaging::LayeredImage &face);

// What follows a stamp on "Stamp Front" / "Stamp Back": the stamp flag set,
// and the mouse switched from drawing a selection to dragging the stamp.
void showStamp(views::ImageView &view, bool &stamped);

} // namespace tess::scancapture
