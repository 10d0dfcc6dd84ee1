/*
 * Implements the scan window test helpers. WindowUnderTest points the program at its temporary
 * application folder before it builds the window, and clears that setting after the window is
 * destroyed. The free functions find controls by name, click them, and work out where the
 * colour-copy stamp belongs. cropTo and turnBy return ScriptedDialogs handlers, which act on the
 * dialog the window opens and return its result code.
 */
#include "ScanWindowTesting.h"

#include "ClickControl.h"
#include "FaceViewState.h"

#include "platform/app/AppFolder.h"
#include "platform/effects/PreviewPane.h"
#include "platform/textlayer/TextLayer.h"
#include "platform/views/ImageView.h"
#include "scan_capture/ScanAndPrint.h"
#include "TestEnv.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QTransform>

namespace scanwindow {

WindowUnderTest::WindowUnderTest(const QStringList &appFiles)
{
    // ready is false if either folder is invalid or a named file fails to copy; with no names,
    // nothing is copied. The window is built regardless, so tests check ready first.
    ready = app.isValid() && docs.isValid() && (appFiles.isEmpty() || testenv::copyAppData(app.path(), appFiles));
    // The folder is set before the form is constructed, so the form looks for its data in app.
    tess::app::setApplicationFolderForTesting(app.path());
    form = std::make_unique<tess::TfrmScanAndPrint>();
}

WindowUnderTest::~WindowUnderTest()
{
    // The form is destroyed first, while the folder setting still points at app; the empty string
    // then clears the setting.
    form.reset();
    tess::app::setApplicationFolderForTesting(QString());
}

tess::views::ImageView *cardView(const QWidget &window, bool front)
{
    return control<tess::views::ImageView>(window, front ? "ieFront" : "ieBack");
}

void click(const QWidget &window, const char *name)
{
    testenv::clickControl(window, name);
}

void openFace(WindowUnderTest &w, bool front, const QString &path)
{
    w.dialogs.openAnswers.push_back(path);
    click(*w.form, front ? "btnOpenImageFront" : "btnOpenImageBack");
}

QString writeCard(const QString &path, QSize size, const printjobtest::Quarters &card, const char *format)
{
    return printjobtest::quarterCard(size, card).save(path, format) ? path : QString();
}

ScriptedDialogs::ExecHandler cropTo(const QRect &rect)
{
    // Returns Rejected when the dialog has no cropView; otherwise it sets the rectangle, accepts,
    // and returns the Accepted result.
    return [rect](QDialog &dialog) {
        auto *crop = dialog.findChild<tess::effects::CropView *>(QStringLiteral("cropView"));
        if (!crop)
            return int(QDialog::Rejected);
        crop->setCropRect(rect);
        dialog.accept();
        return dialog.result();
    };
}

ScriptedDialogs::ExecHandler turnBy(double degrees)
{
    return [degrees](QDialog &dialog) {
        auto *angle = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("spnAngle"));
        if (!angle)
            return int(QDialog::Rejected);
        // The spin box takes the angle before OK, so the dialog reads it when accepted.
        angle->setValue(degrees);
        dialog.accept();
        return dialog.result();
    };
}

QImage turnedStamp()
{
    return tess::textlayer::renderTextLayer(QStringLiteral("This is Color Copy...")).transformed(QTransform().rotate(-90));
}

QRect stampPlace(int faceWidth)
{
    const QSize stamp = turnedStamp().size();
    // E.g. a face 1000 wide and a 40 x 200 stamp give left 1000 - 40 - 25 = 935 and top 200 + 5 =
    // 205.
    return QRect(QPoint(faceWidth - stamp.width() - 25, stamp.height() + 5), stamp);
}

QString newFaceState(const tess::views::ImageView &view)
{
    // Checks run in order and the first difference is returned: the layers, then the mouse mode,
    // then the fit.
    if (const QString face = testenv::singleFaceDifference(view.image()); !face.isEmpty())
        return face;
    if (view.mouseInteractions() != tess::views::MouseInteractions(tess::views::miSelect))
        return QStringLiteral("the mouse does not draw selections");
    return testenv::fitDifference(view);
}

} // namespace scanwindow
