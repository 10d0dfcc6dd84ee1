/*
 * Drives the effect dialog end to end through a layered image: each test either builds an
 * EffectDialog directly or calls runEffectDialog with ScriptedDialogs answers that set controls by
 * object name and then accept or reject in place of a modal exec. Results are checked against the
 * plain effect functions (renderEffect, brightnessContrast, copies of the picture) with
 * compareImages, whose empty string means the images match. setControls and expectedParams must
 * stay in step: the values one sets through the widgets are the values the other writes into
 * EffectParams.
 */
#include "platform/effects/EffectDialog.h"
#include "platform/effects/Effects.h"
#include "platform/effects/PreviewPane.h"
#include "platform/imaging/LayeredImage.h"

#include "Controls.h"
#include "CropViewMouse.h"
#include "ImageCompare.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

using namespace tess;
using namespace tess::effects;

namespace {

// Builds a test picture whose red, green and blue follow x, y and x + 3y with different steps, so
// flips, turns and crops give distinct pixels; alpha falls from 255 to 192 over every 64 columns.
QImage asymmetric(int w, int h, QImage::Format format = imaging::kOpaqueFormat)
{
    // Drawn in ARGB32 first so setPixel keeps the alpha, then converted to the requested format.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256, 255 - x % 64));
    return image.convertToFormat(format);
}

void loadPicture(imaging::LayeredImage &image, const QImage &picture)
{
    // Leaves the image with a single layer holding the picture.
    image.replaceLayers({imaging::Layer(picture)});
}

// What the scripted operator sets on each page, and the same as settings.
void setControls(QDialog &dialog, EffectPage page)
{
    // Only the controls of the given page are touched, with the same values expectedParams uses.
    switch (page) {
    case peContrast:
        control<QSlider>(dialog, "sldContrast")->setValue(40);
        control<QSlider>(dialog, "sldBrightness")->setValue(-20);
        break;
    case peRotate:
        control<QDoubleSpinBox>(dialog, "spnAngle")->setValue(30.0);
        control<QCheckBox>(dialog, "chkFlipVertical")->setChecked(true);
        break;
    case peCrop:
        control<CropView>(dialog, "cropView")->setCropRect(QRect(3, 4, 12, 8));
        break;
    }
}

// Sets the fields of all three pages at once while the dialog only changed the page's own
// controls, so the comparison holds only if the result depends on the fields of p.page alone.
EffectParams expectedParams(EffectPage page, const QColor &background)
{
    EffectParams p;
    p.page = page;
    p.background = background;
    p.contrast = 40;
    p.brightness = -20;
    p.angle = 30.0;
    p.flipVertical = true;
    p.crop = QRect(3, 4, 12, 8);
    return p;
}

} // namespace

class TestEffectDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void okAppliesAndCancelLeaves_data();
    void okAppliesAndCancelLeaves();
    void selectionLimitsDialogToRegion();
    void emptyLayerOpensNoDialog();
    void lockPreviewFollowsEveryChange();
    void largePictureGetsScaledPreviewButFullSizeResult();
    void cropRectangleFollowsMouse();
    void backgroundColourFillsUncoveredCorners();
    void alphaLayerTurnsOntoClearCorners();
    void dialogIsResizableAndCentred();
};

void TestEffectDialog::okAppliesAndCancelLeaves_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("ok");
    // Each page yields one accepted and one rejected row, six in all; the title is the window
    // title the scripted exec must see.
    const std::pair<EffectPage, const char *> pages[] = {{peContrast, "Contrast"}, {peRotate, "Rotate"}, {peCrop, "Crop"}};
    for (const auto &[page, title] : pages) {
        QTest::addRow("%s ok", title) << int(page) << QString::fromLatin1(title) << true;
        QTest::addRow("%s cancel", title) << int(page) << QString::fromLatin1(title) << false;
    }
}

void TestEffectDialog::okAppliesAndCancelLeaves()
{
    QFETCH(int, page);
    QFETCH(QString, title);
    QFETCH(bool, ok);
    const QImage picture = asymmetric(40, 30);
    imaging::LayeredImage image;
    loadPicture(image, picture);
    // A background other than the default, so the rotate rows check that the image's background
    // reaches the effect.
    image.setBackground(QColor(10, 200, 30));
    // Counts change notifications: one after OK, none after cancel.
    QSignalSpy changed(&image, &imaging::LayeredImage::changed);

    ScriptedDialogs dialogs;
    // Stands in for the exec of the first dialog opened: sets the page's controls, closes with the
    // row's choice and returns that as the exec result.
    dialogs.execAnswers.push_back([&](QDialog &dialog) {
        setControls(dialog, EffectPage(page));
        if (ok)
            dialog.accept();
        else
            dialog.reject();
        return dialog.result();
    });
    // The return value reports acceptance; the titles list shows exactly one dialog was opened,
    // titled after the page.
    QCOMPARE(runEffectDialog(nullptr, image, EffectPage(page)), ok);
    QCOMPARE(dialogs.execTitles, QStringList{title});

    // On cancel the layer must still equal the untouched picture.
    const QImage expected = ok ? renderEffect(picture, expectedParams(EffectPage(page), image.background())) : picture;
    const QImage &actual = image.currentLayer().bitmap();
    QVERIFY2(compareImages(actual, expected).isEmpty(), qPrintable(compareImages(actual, expected)));
    QCOMPARE(changed.count(), ok ? 1 : 0);
}

void TestEffectDialog::selectionLimitsDialogToRegion()
{
    const QImage picture = asymmetric(40, 30);
    const QRect region(10, 5, 15, 12);
    imaging::LayeredImage image;
    loadPicture(image, picture);
    image.setSelection(region);

    ScriptedDialogs dialogs;
    dialogs.execAnswers.push_back([&](QDialog &dialog) {
        // The dialog shows the selected region only.
        const QImage shown = control<PreviewPane>(dialog, "imgOriginal")->image();
        // Settings change only when the preview shows exactly the region, so a dialog showing the
        // whole picture leaves the result unadjusted and fails the check below.
        if (compareImages(shown, picture.copy(region)).isEmpty())
            setControls(dialog, peContrast);
        dialog.accept();
        return dialog.result();
    });
    QVERIFY(runEffectDialog(nullptr, image, peContrast));

    const QImage &after = image.currentLayer().bitmap();
    // Brightness -20 and contrast 40 are the values setControls uses on the contrast page.
    const QImage inside = brightnessContrast(picture.copy(region), -20, 40);
    QVERIFY2(compareImages(after.copy(region), inside).isEmpty(), qPrintable(compareImages(after.copy(region), inside)));
    // Every pixel outside the selection must keep its original value.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (!region.contains(x, y))
                QCOMPARE(after.pixel(x, y), picture.pixel(x, y));
}

void TestEffectDialog::emptyLayerOpensNoDialog()
{
    // No picture is loaded; every page must return false without opening a dialog, which the empty
    // title list confirms.
    imaging::LayeredImage image;
    ScriptedDialogs dialogs;
    for (const EffectPage page : {peContrast, peRotate, peCrop})
        QVERIFY(!runEffectDialog(nullptr, image, page));
    QVERIFY(dialogs.execTitles.isEmpty());
}

void TestEffectDialog::lockPreviewFollowsEveryChange()
{
    const QImage picture = asymmetric(40, 30);
    EffectParams initial;
    initial.page = peContrast;
    // Built directly rather than through runEffectDialog, so the test can keep changing controls
    // while the dialog lives.
    EffectDialog dialog(picture, initial);
    auto *lock = control<QCheckBox>(dialog, "chkLockPreview");
    auto *result = control<PreviewPane>(dialog, "imgResult");
    auto *brightness = control<QSlider>(dialog, "sldBrightness");
    QVERIFY(lock && result && brightness);
    // The lock starts checked and, with neutral settings, the result preview equals the picture.
    QVERIFY(lock->isChecked());
    QVERIFY(compareImages(result->image(), picture).isEmpty());

    // With the lock on, moving the slider alone updates the preview to brightness 40, contrast 0.
    brightness->setValue(40);
    const QImage lighter = brightnessContrast(picture, 40, 0);
    QVERIFY2(compareImages(result->image(), lighter).isEmpty(), qPrintable(compareImages(result->image(), lighter)));

    // Unlocked, the preview holds still; locking again brings it up to date.
    lock->setChecked(false);
    brightness->setValue(-60);
    QVERIFY(compareImages(result->image(), lighter).isEmpty());
    // The parameters still follow the slider while the preview is frozen.
    QCOMPARE(dialog.params().brightness, -60);
    lock->setChecked(true);
    QVERIFY(compareImages(result->image(), brightnessContrast(picture, -60, 0)).isEmpty());
}

void TestEffectDialog::largePictureGetsScaledPreviewButFullSizeResult()
{
    // 1600 x 900 previews at 640 x 360, a factor of 0.4; the 800 x 400 crop then previews at 320 x
    // 160, while the accepted result is cut from the full picture at full size.
    const QImage picture = asymmetric(1600, 900);
    imaging::LayeredImage image;
    loadPicture(image, picture);

    ScriptedDialogs dialogs;
    QSize previewSize;
    QSize resultPreviewSize;
    dialogs.execAnswers.push_back([&](QDialog &dialog) {
        control<CropView>(dialog, "cropView")->setCropRect(QRect(100, 200, 800, 400));
        // Read inside the answer, while the dialog is still open.
        previewSize = static_cast<EffectDialog &>(dialog).previewPicture().size();
        resultPreviewSize = control<PreviewPane>(dialog, "imgResult")->image().size();
        dialog.accept();
        return dialog.result();
    });
    QVERIFY(runEffectDialog(nullptr, image, peCrop));
    QCOMPARE(previewSize, QSize(640, 360));
    QCOMPARE(resultPreviewSize, QSize(320, 160));
    const QImage expected = picture.copy(100, 200, 800, 400);
    QVERIFY2(compareImages(image.currentLayer().bitmap(), expected).isEmpty(),
             qPrintable(compareImages(image.currentLayer().bitmap(), expected)));
}

void TestEffectDialog::cropRectangleFollowsMouse()
{
    const QImage picture = asymmetric(40, 30);
    const QSize full = picture.size();
    EffectParams initial;
    initial.page = peCrop;
    EffectDialog dialog(picture, initial);
    // Shown and exposed so mouse events reach the view at its laid-out size.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *view = control<CropView>(dialog, "cropView");
    QVERIFY(view);
    // The crop page starts with the whole picture selected.
    QCOMPARE(view->cropRect(), QRect(QPoint(0, 0), full));
    // Maps picture coordinates to points in the view, so drags are written in picture pixels.
    auto at = [&](double x, double y) { return cropViewPoint(*view, full, QPointF(x, y)); };
    // Allows one pixel on each edge for rounding between view and picture coordinates.
    auto near = [](const QRect &a, const QRect &b) {
        return std::abs(a.left() - b.left()) <= 1 && std::abs(a.top() - b.top()) <= 1
            && std::abs(a.right() - b.right()) <= 1 && std::abs(a.bottom() - b.bottom()) <= 1;
    };

    // Drawn from outside the current rectangle's handles: a new rectangle.
    view->setCropRect(QRect(0, 0, 4, 4));
    // The 4 x 4 rectangle's handles lie far from (10,10), so this drag draws a fresh rectangle
    // from (10,10) to (30,20), 20 x 10.
    dragWithMouse(view, at(10, 10), at(30, 20));
    QVERIFY2(near(view->cropRect(), QRect(10, 10, 20, 10)), qPrintable(QStringLiteral("%1,%2 %3x%4")
        .arg(view->cropRect().x()).arg(view->cropRect().y()).arg(view->cropRect().width()).arg(view->cropRect().height())));
    const QSize drawn = view->cropRect().size();

    // Dragged by its inside far past the corner: it stops at the picture's edge.
    dragWithMouse(view, at(20, 15), at(200, 200));
    QCOMPARE(view->cropRect().size(), drawn);
    QCOMPARE(view->cropRect().bottomRight(), QPoint(39, 29));

    // Its top-left handle pulled to the picture's corner: the whole picture.
    const QRect moved = view->cropRect();
    // The bottom-right corner already sits at the picture's corner, so pulling the top-left handle
    // past (0,0) gives the whole picture, which params().crop must report too.
    dragWithMouse(view, at(moved.left(), moved.top()), at(-50, -50));
    QCOMPARE(view->cropRect(), QRect(QPoint(0, 0), full));
    QCOMPARE(dialog.params().crop, QRect(QPoint(0, 0), full));

    // A click without a drag keeps the rectangle.
    view->setCropRect(QRect(5, 5, 10, 10));
    // (2,25) lies outside the 10 x 10 rectangle at (5,5); pressing and releasing there must not
    // replace it.
    dragWithMouse(view, at(2, 25), at(2, 25));
    QCOMPARE(view->cropRect(), QRect(5, 5, 10, 10));
}

void TestEffectDialog::backgroundColourFillsUncoveredCorners()
{
    imaging::LayeredImage image;
    loadPicture(image, asymmetric(40, 30));
    ScriptedDialogs dialogs;
    // The rotate dialog's answer; the button click opens a colour dialog from within, which takes
    // the second answer before accept runs.
    dialogs.execAnswers.push_back([&](QDialog &dialog) {
        control<QDoubleSpinBox>(dialog, "spnAngle")->setValue(45.0);
        control<QPushButton>(dialog, "btnBackground")->click();
        dialog.accept();
        return dialog.result();
    });
    dialogs.execAnswers.push_back([](QDialog &dialog) {
        // Anything but a colour dialog is rejected, leaving the background unchanged so the corner
        // checks fail.
        auto *colours = qobject_cast<QColorDialog *>(&dialog);
        if (!colours)
            return int(QDialog::Rejected);
        colours->setCurrentColor(QColor(200, 0, 0));
        colours->accept();
        return colours->result();
    });
    QVERIFY(runEffectDialog(nullptr, image, peRotate));
    // Two titles: the rotate dialog and the colour dialog opened inside it.
    QCOMPARE(dialogs.execTitles.size(), 2);
    const QImage &after = image.currentLayer().bitmap();
    // A 45 degree turn grows the canvas to rotatedSize; its corners lie outside the turned picture
    // and take the chosen red.
    QCOMPARE(after.size(), rotatedSize(QSize(40, 30), 45.0));
    QCOMPARE(after.pixelColor(0, 0), QColor(200, 0, 0));
    QCOMPARE(after.pixelColor(after.width() - 1, after.height() - 1), QColor(200, 0, 0));
}

void TestEffectDialog::alphaLayerTurnsOntoClearCorners()
{
    imaging::LayeredImage image;
    // Alpha format, with no background set on the image.
    loadPicture(image, asymmetric(40, 30, imaging::kAlphaFormat));
    ScriptedDialogs dialogs;
    dialogs.execAnswers.push_back([&](QDialog &dialog) {
        control<QDoubleSpinBox>(dialog, "spnAngle")->setValue(-20.0);
        dialog.accept();
        return dialog.result();
    });
    QVERIFY(runEffectDialog(nullptr, image, peRotate));
    const QImage &after = image.currentLayer().bitmap();
    // The alpha format survives the turn, and the uncovered top corners come out fully
    // transparent.
    QCOMPARE(after.format(), imaging::kAlphaFormat);
    QCOMPARE(qAlpha(after.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(after.pixel(after.width() - 1, 0)), 0);
}

void TestEffectDialog::dialogIsResizableAndCentred()
{
    EffectParams initial;
    initial.page = peRotate;
    EffectDialog dialog(asymmetric(40, 30), initial);
    // Maximize and close buttons, a size grip and a size range that is not fixed make the dialog
    // resizable.
    QVERIFY(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(dialog.isSizeGripEnabled());
    QVERIFY(dialog.minimumSize() != dialog.maximumSize());
    // Without being shown, its centre must lie within 2 pixels (Manhattan length) of the centre of
    // the primary screen's available area.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offCentre = dialog.geometry().center() - available.center();
    QVERIFY(offCentre.manhattanLength() <= 2);
}

// A full QApplication, which the widgets need.
QTEST_MAIN(TestEffectDialog)
#include "test_effect_dialog.moc"
