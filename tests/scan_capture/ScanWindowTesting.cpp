#include "ScanWindowTesting.h"

#include "ClickControl.h"
#include "FaceViewState.h"

#include "platform/app/AppFolder.h"
#include "platform/views/ImageView.h"
#include "scan_capture/ScanAndPrint.h"
#include "TestEnv.h"

namespace scanwindow {

WindowUnderTest::WindowUnderTest(const QStringList &appFiles)
{
    ready = app.isValid() && docs.isValid() && (appFiles.isEmpty() || testenv::copyAppData(app.path(), appFiles));
    tess::app::setApplicationFolderForTesting(app.path());
    form = std::make_unique<tess::TfrmScanAndPrint>();
}

WindowUnderTest::~WindowUnderTest()
{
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

QString newFaceState(const tess::views::ImageView &view)
{
    if (const QString face = testenv::singleFaceDifference(view.image()); !face.isEmpty())
        return face;
    if (view.mouseInteractions() != tess::views::MouseInteractions(tess::views::miSelect))
        return QStringLiteral("the mouse does not draw selections");
    return testenv::fitDifference(view);
}

} // namespace scanwindow
