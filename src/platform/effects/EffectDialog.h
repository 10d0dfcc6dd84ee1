#pragma once

#include "platform/effects/ApplyEffect.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace tess::imaging {
class LayeredImage;
}

namespace tess::effects {

class CropView;
class PreviewPane;

// The interactive effect dialog, opened on one page: the picture beside the
// result of the page's settings. While "Lock Preview" is ticked (as it is when
// the dialog opens) the result follows every change at once; it is worked out
// on a scaled-down copy of a large picture, so that it keeps up with a slider.
// The dialog changes nothing itself: the caller reads params() after OK.
//
// Controls, by object name: sldContrast, sldBrightness (contrast page);
// spnAngle, sldAngle, chkFlipHorizontal, chkFlipVertical, btnBackground
// (rotate page); cropView (crop page); chkLockPreview, imgOriginal, imgResult,
// buttonBox.
class EffectDialog : public QDialog
{
    Q_OBJECT
public:
    // `picture` is what the effect will work on: the current layer's bitmap or
    // the selected region of it. `initial` gives the page and starting settings.
    EffectDialog(const QImage &picture, const EffectParams &initial, QWidget *parent = nullptr);

    // The settings the controls hold, in pixels of the full-size picture.
    EffectParams params() const { return m_params; }
    // The picture the preview works on and its scale against the full one.
    const QImage &previewPicture() const { return m_previewPicture; }
    double previewScale() const { return m_previewScale; }
    // The settings as they apply to previewPicture().
    EffectParams previewParams() const;

private:
    void buildContrastPage(QFormLayout *form);
    void buildRotatePage(QFormLayout *form);
    void buildCropPage();
    QSlider *addSlider(QFormLayout *form, const QString &caption, const QString &name, int value);
    void settingsChanged();
    void updatePreview();
    void chooseBackground();
    void showBackground();
    void placeOnScreen();

    QImage m_picture;
    QImage m_previewPicture;
    double m_previewScale = 1.0;
    EffectParams m_params;

    PreviewPane *m_original = nullptr;
    PreviewPane *m_result = nullptr;
    CropView *m_cropView = nullptr;
    QCheckBox *m_lockPreview = nullptr;
    QSlider *m_contrast = nullptr;
    QSlider *m_brightness = nullptr;
    QDoubleSpinBox *m_angle = nullptr;
    QSlider *m_angleSlider = nullptr;
    QCheckBox *m_flipHorizontal = nullptr;
    QCheckBox *m_flipVertical = nullptr;
    QPushButton *m_backgroundButton = nullptr;
};

// Runs the effect dialog on `page` over the current layer of `image` (over its
// selected region when it has a selection) through the dialog seam, and on OK
// applies the effect with applyEffect(). Opens nothing when effectArea() is empty.
// Returns whether the layer changed.
bool runEffectDialog(QWidget *parent, imaging::LayeredImage &image, EffectPage page);

} // namespace tess::effects
