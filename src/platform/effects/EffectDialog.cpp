/*
 * Builds the modal dialog for one effect page: the controls of that page, a picture beside the
 * result, the Lock Preview box and OK/Cancel. Each control change goes through settingsChanged
 * into m_params, and while the preview is locked, updatePreview renders it with renderEffect on a
 * copy no longer than kPreviewSide on its longest side. runEffectDialog opens the dialog on the
 * current layer's effect area through the dialog seam and, once it has closed, hands the accepted
 * parameters to applyEffect.
 */
#include "platform/effects/EffectDialog.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/effects/Effects.h"
#include "platform/effects/PreviewPane.h"
#include "platform/imaging/LayeredImage.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tess::effects {

namespace {

// Longest side of the picture the live preview works on.
constexpr int kPreviewSide = 640;
// Shrunk to the screen's available area in placeOnScreen.
const QSize kDefaultSize(780, 560);

// Gives both the window title and the caption of the settings group.
QString pageTitle(EffectPage page)
{
    switch (page) {
    case peContrast: return EffectDialog::tr("Contrast");
    case peRotate: return EffectDialog::tr("Rotate");
    case peCrop: return EffectDialog::tr("Crop");
    }
    return QString();
}

// A rectangle of the full picture in pixels of a copy scaled by `scale`,
// grown to whole pixels so that it never vanishes.
QRect scaledRect(const QRect &rect, double scale)
{
    // A null crop means the whole picture and must stay null, and an unshrunk preview needs no
    // scaling.
    if (rect.isNull() || scale == 1.0)
        return rect;
    // Edges round outwards: (3,3,1,1) at scale 0.1 gives left floor(0.3)=0 and right ceil(0.4)=1,
    // so the rectangle keeps a width of 1.
    const int left = int(std::floor(rect.x() * scale));
    const int top = int(std::floor(rect.y() * scale));
    const int right = int(std::ceil((rect.x() + rect.width()) * scale));
    const int bottom = int(std::ceil((rect.y() + rect.height()) * scale));
    return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

QString describeCrop(const QRect &rect)
{
    // For example "10, 20 - 300 x 200": left, top, width and height.
    return EffectDialog::tr("%1, %2 - %3 x %4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

EffectDialog::EffectDialog(const QImage &picture, const EffectParams &initial, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_picture(imaging::toLayerFormat(picture))
    , m_params(initial)
{
    setWindowTitle(pageTitle(initial.page));
    setSizeGripEnabled(true);

    // A 1280x960 picture gets scale 640/1280 = 0.5 and a 640x480 preview; each side is clamped to
    // at least 1, so 6400x3 gives 640x1, not 640x0.
    const int longest = std::max(m_picture.width(), m_picture.height());
    if (longest > kPreviewSide) {
        m_previewScale = double(kPreviewSide) / longest;
        const int w = std::max(1, int(std::lround(m_picture.width() * m_previewScale)));
        const int h = std::max(1, int(std::lround(m_picture.height() * m_previewScale)));
        // The scaled copy is converted to the layer format again, so the preview has the same
        // format as the full picture.
        m_previewPicture = imaging::toLayerFormat(m_picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        m_previewPicture = m_picture;
    }

    auto *panes = new QHBoxLayout;
    // The crop page shows the crop view instead of the original picture; the result pane is on
    // every page.
    if (initial.page == peCrop) {
        buildCropPage();
        panes->addWidget(m_cropView);
    } else {
        m_original = new PreviewPane(this);
        m_original->setObjectName(QStringLiteral("imgOriginal"));
        m_original->setImage(m_previewPicture);
        panes->addWidget(m_original);
    }
    m_result = new PreviewPane(this);
    m_result->setObjectName(QStringLiteral("imgResult"));
    panes->addWidget(m_result);

    auto *group = new QGroupBox(pageTitle(initial.page), this);
    auto *form = new QFormLayout(group);
    if (initial.page == peContrast)
        buildContrastPage(form);
    else if (initial.page == peRotate)
        buildRotatePage(form);
    else {
        // The label follows every change of the crop rectangle.
        auto *area = new QLabel(describeCrop(m_cropView->cropRect()), group);
        area->setObjectName(QStringLiteral("lblCropArea"));
        connect(m_cropView, &CropView::cropRectChanged, area, [area](const QRect &r) { area->setText(describeCrop(r)); });
        form->addRow(tr("Area:"), area);
    }

    m_lockPreview = new QCheckBox(tr("Lock Preview"), this);
    m_lockPreview->setObjectName(QStringLiteral("chkLockPreview"));
    // Checked at the start, so changes show at once; rechecking it renders the preview straight
    // away to catch up on changes made while it was off.
    m_lockPreview->setChecked(true);
    connect(m_lockPreview, &QCheckBox::toggled, this, [this](bool locked) {
        if (locked)
            updatePreview();
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_lockPreview);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addWidget(group);
    layout->addLayout(bottom);

    // Runs after all controls exist, so the first preview shows the initial settings.
    updatePreview();
    placeOnScreen();
}

QSlider *EffectDialog::addSlider(QFormLayout *form, const QString &caption, const QString &name, int value)
{
    auto *slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(name);
    slider->setRange(kAdjustMin, kAdjustMax);
    slider->setPageStep(10);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(25);
    // The value is set before the signal is connected, so the starting value causes no preview.
    slider->setValue(std::clamp(value, kAdjustMin, kAdjustMax));
    auto *number = new QLabel(QString::number(slider->value()), this);
    // Wide enough for the widest value, "-100", so the row does not jump as the slider moves.
    number->setMinimumWidth(number->fontMetrics().horizontalAdvance(QStringLiteral("-100")) + 4);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(slider, &QSlider::valueChanged, this, [this, number](int v) {
        number->setNum(v);
        settingsChanged();
    });
    auto *row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(number);
    form->addRow(caption, row);
    return slider;
}

void EffectDialog::buildContrastPage(QFormLayout *form)
{
    m_contrast = addSlider(form, tr("Contrast:"), QStringLiteral("sldContrast"), m_params.contrast);
    m_brightness = addSlider(form, tr("Brightness:"), QStringLiteral("sldBrightness"), m_params.brightness);
}

void EffectDialog::buildRotatePage(QFormLayout *form)
{
    m_angle = new QDoubleSpinBox(this);
    m_angle->setObjectName(QStringLiteral("spnAngle"));
    m_angle->setRange(-180.0, 180.0);
    m_angle->setDecimals(1);
    m_angle->setSuffix(QStringLiteral("\u00B0"));
    m_angle->setValue(m_params.angle);
    m_angleSlider = new QSlider(Qt::Horizontal, this);
    m_angleSlider->setObjectName(QStringLiteral("sldAngle"));
    m_angleSlider->setRange(-180, 180);
    m_angleSlider->setPageStep(15);
    m_angleSlider->setValue(int(std::lround(m_angle->value())));
    // Slider moves go through the spin box, so settingsChanged runs once for each change.
    connect(m_angleSlider, &QSlider::valueChanged, m_angle, [this](int v) { m_angle->setValue(v); });
    connect(m_angle, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // Blocking keeps the rounded slider from writing back into the spin box: typing 12.4 would
        // otherwise set the slider to 12, and its signal would reset the spin box to 12.0.
        const QSignalBlocker quiet(m_angleSlider);
        m_angleSlider->setValue(int(std::lround(v)));
        settingsChanged();
    });
    auto *angleRow = new QHBoxLayout;
    angleRow->addWidget(m_angleSlider, 1);
    angleRow->addWidget(m_angle);
    form->addRow(tr("Angle:"), angleRow);

    m_flipHorizontal = new QCheckBox(tr("Flip horizontal"), this);
    m_flipHorizontal->setObjectName(QStringLiteral("chkFlipHorizontal"));
    m_flipHorizontal->setChecked(m_params.flipHorizontal);
    m_flipVertical = new QCheckBox(tr("Flip vertical"), this);
    m_flipVertical->setObjectName(QStringLiteral("chkFlipVertical"));
    m_flipVertical->setChecked(m_params.flipVertical);
    connect(m_flipHorizontal, &QCheckBox::toggled, this, &EffectDialog::settingsChanged);
    connect(m_flipVertical, &QCheckBox::toggled, this, &EffectDialog::settingsChanged);
    auto *flips = new QHBoxLayout;
    flips->addWidget(m_flipHorizontal);
    flips->addWidget(m_flipVertical);
    flips->addStretch(1);
    form->addRow(QString(), flips);

    m_backgroundButton = new QPushButton(this);
    m_backgroundButton->setObjectName(QStringLiteral("btnBackground"));
    m_backgroundButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_backgroundButton, &QPushButton::clicked, this, &EffectDialog::chooseBackground);
    // Paints the initial swatch before the button is shown.
    showBackground();
    form->addRow(tr("Background:"), m_backgroundButton);
}

void EffectDialog::buildCropPage()
{
    m_cropView = new CropView(this);
    m_cropView->setObjectName(QStringLiteral("cropView"));
    m_cropView->setPicture(m_previewPicture, m_picture.size());
    // Without a stored rectangle the crop view keeps its own starting rectangle.
    if (!m_params.crop.isNull())
        m_cropView->setCropRect(m_params.crop);
    // Connected after the initial rectangle is set, so setting it causes no preview.
    connect(m_cropView, &CropView::cropRectChanged, this, &EffectDialog::settingsChanged);
}

void EffectDialog::settingsChanged()
{
    // Only the current page's controls were built, so only they are read.
    switch (m_params.page) {
    case peContrast:
        m_params.contrast = m_contrast->value();
        m_params.brightness = m_brightness->value();
        break;
    case peRotate:
        m_params.angle = m_angle->value();
        m_params.flipHorizontal = m_flipHorizontal->isChecked();
        m_params.flipVertical = m_flipVertical->isChecked();
        break;
    case peCrop:
        m_params.crop = m_cropView->cropRect();
        break;
    }
    // m_lockPreview is created after the page's controls, and the check covers any change that
    // arrives before it exists.
    if (m_lockPreview && m_lockPreview->isChecked())
        updatePreview();
}

EffectParams EffectDialog::previewParams() const
{
    EffectParams params = m_params;
    // The crop is held in full-picture pixels and scaled into preview pixels here; one that
    // shrinks to nothing becomes null, so the preview keeps the whole picture instead of cropping
    // it away.
    params.crop = scaledRect(params.crop, m_previewScale).intersected(m_previewPicture.rect());
    if (params.crop.isEmpty())
        params.crop = QRect();
    return params;
}

void EffectDialog::updatePreview()
{
    m_result->setImage(renderEffect(m_previewPicture, previewParams()));
}

void EffectDialog::chooseBackground()
{
    QColorDialog dialog(m_params.background, this);
    // Alpha can be chosen only for pictures that have an alpha channel.
    if (m_picture.hasAlphaChannel())
        dialog.setOption(QColorDialog::ShowAlphaChannel);
    // Goes through the dialog seam, so tests can answer the colour dialog.
    if (tess::dialogs().exec(dialog) != QDialog::Accepted)
        return;
    m_params.background = dialog.currentColor();
    showBackground();
    if (m_lockPreview->isChecked())
        updatePreview();
}

void EffectDialog::showBackground()
{
    // A 40x14 patch of the colour with a one-pixel frame; the tooltip gives the colour as ARGB
    // hex, for example "#ffffffff" for opaque white.
    QPixmap swatch(40, 14);
    swatch.fill(m_params.background);
    {
        QPainter painter(&swatch);
        painter.setPen(palette().color(QPalette::WindowText));
        // Shrinking by one pixel keeps the right and bottom edges of the frame inside the pixmap.
        painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    }
    m_backgroundButton->setIcon(QIcon(swatch));
    m_backgroundButton->setIconSize(swatch.size());
    m_backgroundButton->setToolTip(m_params.background.name(QColor::HexArgb));
}

void EffectDialog::placeOnScreen()
{
    QSize size = kDefaultSize;
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without any screen the dialog only takes its default size.
    if (!screen) {
        resize(size);
        return;
    }
    const QRect available = screen->availableGeometry();
    // The size is bounded to the available area first, then the window is centred on that area.
    size = size.boundedTo(available.size());
    resize(size);
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

bool runEffectDialog(QWidget *parent, imaging::LayeredImage &image, EffectPage page)
{
    const QRect area = effectArea(image);
    // Nothing to work on means no dialog, and the result is false, the same as a cancel.
    if (area.isEmpty())
        return false;
    const imaging::Layer &layer = image.currentLayer();
    EffectParams chosen;
    chosen.page = page;
    // Alpha layers start with transparent corners, others with the image's background colour.
    chosen.background = layer.hasAlpha() ? QColor(Qt::transparent) : image.background();
    {
        EffectDialog dialog(area == layer.bitmap().rect() ? layer.bitmap() : layer.bitmap().copy(area), chosen, parent);
        if (tess::dialogs().exec(dialog) != QDialog::Accepted)
            return false;
        // Read while the dialog still exists, before the closing brace destroys it.
        chosen = dialog.params();
    }
    // The dialog is gone by now, so the layer's bitmap is no longer shared and
    // the effect can work on it in place.
    return applyEffect(image, chosen);
}

} // namespace tess::effects
