#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QWidget;

namespace tess::imaging {
class LayeredImage;
}

namespace tess::editor {

// The file named `name` in `folder`, letter case disregarded (the exact name
// first), as the case-blind file system the editor's sample pictures were
// named on would find it; empty when there is none.
QString findFileIgnoringCase(const QString &folder, const QString &name);

// A picture file read as the format its extension names; null when it cannot
// be read.
QImage readByExtension(const QString &path);
// Loads a picture file into the current layer of `image`, its format told by
// the file's extension; false (and the layer untouched) when it cannot be read.
bool loadByExtension(imaging::LayeredImage &image, const QString &path);

// The editor's open-picture dialog, offering every picture format that can be
// read. The one dialog serves every loading button, so they all start in the
// folder a picture was last taken from. Empty when cancelled.
QString askPictureFile(QWidget *parent);

// The picture encoded as JPEG, as "Merge All" weighs it.
QByteArray encodeJpeg(const QImage &picture);

// Where "Merge All"'s diagnostic file goes in `folder`: "test.jpg" there.
QString diagnosticFilePath(const QString &folder);
// "Merge All"'s diagnostic file: `bytes` written to diagnosticFilePath(folder),
// `folder` being the system's temporary folder. The file is replaced by
// renaming a new one over it, so that a link planted under that name in a
// shared folder is never written through. Returns the file's path, or empty
// when it was not written, as for an empty or relative `folder`.
QString writeDiagnosticFile(const QByteArray &bytes, const QString &folder);

} // namespace tess::editor
