#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// An identity document as operators download it: an A4 page of text with the
// card's front and back side by side, a photo, security lines and a 2D code;
// or that page printed and scanned back.
namespace benchdoc {

// Where the two card faces lie on page 1 rendered at 300 DPI.
inline constexpr QRect kFront(150, 2000, 1011, 638);
inline constexpr QRect kBack(1318, 2000, 1011, 638);

enum class Document {
    LosslessFaces, ///< the card pictures stored losslessly (Flate)
    JpegFaces,     ///< the card pictures stored as JPEG
    Scan,          ///< the whole page one 300-ppi JPEG picture, as a scanner makes it
};
const char *documentName(Document kind);

bool makeIdentityPdf(const QString &path, Document kind = Document::JpegFaces);

// Page 1 of the document as the PDF window holds it, at 300 DPI: the page drawn
// as it is in the PDF (the same for lossless and JPEG faces), or the scan.
QImage pageImage(Document kind);

} // namespace benchdoc
