/*
 * Builds the scan dialog from the device's options held in ScanOptions, and keeps the controls and
 * the options in step. Each operator change is written to the options and then refresh() rereads
 * every control from them, under signal blockers so the rereading sends nothing back. Preview and
 * Scan both run through the one ScanJob, whose finished signal brings control back to
 * transferEnded(). A preview first saves the operator's settings in m_chosen and changes preview
 * flag, resolution and area; transferEnded() puts the saved settings back. While a transfer runs,
 * reject() and closeEvent() only cancel it, and the dialog closes once the job has ended.
 */
#include "platform/scanner/ScanDialog.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/effects/PreviewPane.h"
#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/ScanOptions.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace tess::scanner {

using namespace options;

namespace {

// Pane pixels of the full area per unit of the area options (tenths of a millimetre).
constexpr double kViewScale = 10.0;

// Units other than millimetres, pixels and DPI get no suffix.
QString unitSuffix(int unit)
{
    switch (unit) {
    case SANE_UNIT_MM:
        return QStringLiteral(" mm");
    case SANE_UNIT_PIXEL:
        return QStringLiteral(" px");
    case SANE_UNIT_DPI:
        return QStringLiteral(" dpi");
    default:
        return QString();
    }
}

QDoubleSpinBox *areaSpin(const char *name, QWidget *parent)
{
    // Keyboard tracking is off, so valueChanged comes once the typing is done (Enter or focus
    // leaving), not for each keystroke, and a half-typed number never reaches the device.
    auto *spin = new QDoubleSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setKeyboardTracking(false);
    return spin;
}

} // namespace

ScanDialog::ScanDialog(std::shared_ptr<SaneDevice> device, ScanOptions &options, QWidget *parent)
    : QDialog(parent), m_options(options), m_job(std::move(device))
{
    setWindowTitle(QStringLiteral("Scan"));
    buildControls();
    connect(&m_job, &ScanJob::progressChanged, this, [this](int percent) {
        // A negative percent means the size is not known: range 0..0 turns the bar into a busy
        // indicator and the value is clamped to 0; for example -1 gives range 0..0 and value 0.
        m_progress->setRange(0, percent < 0 ? 0 : 100);
        m_progress->setValue(std::max(percent, 0));
    });
    connect(&m_job, &ScanJob::finished, this, &ScanDialog::transferEnded);
    refresh();
}

ScanDialog::~ScanDialog() = default;

void ScanDialog::buildControls()
{
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("cboMode"));
    m_resolutionList = new QComboBox(this);
    m_resolutionList->setObjectName(QStringLiteral("cboResolution"));
    m_resolutionRange = new QDoubleSpinBox(this);
    m_resolutionRange->setObjectName(QStringLiteral("spnResolution"));
    m_resolutionRange->setKeyboardTracking(false);

    m_areaBox = new QGroupBox(QStringLiteral("Scan area"), this);
    m_areaBox->setObjectName(QStringLiteral("grpArea"));
    m_left = areaSpin("spnLeft", m_areaBox);
    m_top = areaSpin("spnTop", m_areaBox);
    m_right = areaSpin("spnRight", m_areaBox);
    m_bottom = areaSpin("spnBottom", m_areaBox);
    auto *areaForm = new QFormLayout(m_areaBox);
    areaForm->addRow(QStringLiteral("Left:"), m_left);
    areaForm->addRow(QStringLiteral("Top:"), m_top);
    areaForm->addRow(QStringLiteral("Right:"), m_right);
    areaForm->addRow(QStringLiteral("Bottom:"), m_bottom);

    auto *settings = new QWidget(this);
    m_form = new QFormLayout(settings);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->addRow(QStringLiteral("Mode:"), m_mode);
    // Both resolution rows exist at once; refreshResolution() shows at most one of them, so
    // chooseResolution() can tell by visibility which one is live.
    m_form->addRow(QStringLiteral("Resolution:"), m_resolutionList);
    m_form->addRow(QStringLiteral("Resolution:"), m_resolutionRange);
    m_form->addRow(m_areaBox);

    m_areaView = new effects::CropView(this);
    m_areaView->setObjectName(QStringLiteral("areaView"));
    m_areaView->setMinimumSize(300, 300);

    auto *top = new QHBoxLayout;
    top->addWidget(settings);
    top->addWidget(m_areaView, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buildButtonRow());
    showTransferring(false);

    // Combo boxes use activated, which only the operator's choice emits; the spin boxes'
    // valueChanged is also emitted by refresh, which blocks their signals while it sets them.
    connect(m_mode, &QComboBox::activated, this, &ScanDialog::chooseMode);
    connect(m_resolutionList, &QComboBox::activated, this, &ScanDialog::chooseResolution);
    connect(m_resolutionRange, &QDoubleSpinBox::valueChanged, this, &ScanDialog::chooseResolution);
    for (QDoubleSpinBox *spin : {m_left, m_top, m_right, m_bottom})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &ScanDialog::typeArea);
    connect(m_areaView, &effects::CropView::cropRectChanged, this, &ScanDialog::drawArea);
}

QHBoxLayout *ScanDialog::buildButtonRow()
{
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgTransfer"));
    m_previewButton = new QPushButton(QStringLiteral("Preview"), this);
    m_previewButton->setObjectName(QStringLiteral("btnPreview"));
    // Enter is Scan's alone: a button that took the focus, as Cancel does
    // when Preview is disabled for its transfer, must not take Enter with it.
    m_previewButton->setAutoDefault(false);
    m_scanButton = new QPushButton(QStringLiteral("Scan"), this);
    m_scanButton->setObjectName(QStringLiteral("btnScan"));
    m_scanButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnCancel"));
    m_cancelButton->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(m_progress, 1);
    row->addWidget(m_previewButton);
    row->addWidget(m_scanButton);
    row->addWidget(m_cancelButton);
    connect(m_previewButton, &QPushButton::clicked, this, &ScanDialog::startPreview);
    connect(m_scanButton, &QPushButton::clicked, this, &ScanDialog::startScan);
    connect(m_cancelButton, &QPushButton::clicked, this, &ScanDialog::reject);
    return row;
}

// ---- Controls from the device's options ----

void ScanDialog::refresh()
{
    refreshMode();
    refreshResolution();
    refreshArea();
}

void ScanDialog::refreshMode()
{
    const QSignalBlocker block(m_mode);
    const ScanOption *mode = m_options.find(kMode);
    const bool shown = m_options.usable(kMode) && mode->constraint == ScanOption::Strings;
    m_form->setRowVisible(m_mode, shown);
    if (!shown)
        return;
    m_mode->clear();
    m_mode->addItems(mode->strings);
    m_mode->setCurrentText(m_options.value(kMode).toString());
}

void ScanDialog::refreshResolution()
{
    const QSignalBlocker blockList(m_resolutionList);
    const QSignalBlocker blockRange(m_resolutionRange);
    const ScanOption *resolution = m_options.usable(kResolution) ? m_options.find(kResolution) : nullptr;
    const bool list = resolution && resolution->constraint == ScanOption::Numbers;
    m_form->setRowVisible(m_resolutionList, list);
    m_form->setRowVisible(m_resolutionRange, resolution && !list);
    if (!resolution)
        return;
    const double value = m_options.value(kResolution).toDouble();
    const QString suffix = unitSuffix(resolution->unit);
    if (list) {
        m_resolutionList->clear();
        for (double n : resolution->numbers)
            m_resolutionList->addItem(QString::number(n) + suffix, n);
        // A value missing from the list gives index -1, which leaves the combo box with no current
        // item.
        m_resolutionList->setCurrentIndex(m_resolutionList->findData(value));
        return;
    }
    const bool range = resolution->constraint == ScanOption::Range;
    m_resolutionRange->setDecimals(resolution->kind == ScanOption::Fixed ? 1 : 0);
    // Without a Range constraint the box accepts 1 to 100000, and a step that is zero or less
    // becomes 1.
    m_resolutionRange->setRange(range ? resolution->minimum : 1, range ? resolution->maximum : 100000);
    m_resolutionRange->setSingleStep(range && resolution->step > 0 ? resolution->step : 1);
    m_resolutionRange->setSuffix(suffix);
    m_resolutionRange->setValue(value);
}

void ScanDialog::refreshArea()
{
    const QRectF limits = m_options.areaLimits();
    const bool shown = !limits.isEmpty();
    m_areaBox->setVisible(shown);
    m_areaView->setVisible(shown);
    m_previewButton->setVisible(shown);
    // With no area limits, the area controls, the pane and Preview are all hidden, since a preview
    // exists only to draw an area on.
    if (!shown)
        return;
    const QRectF area = m_options.area();
    const ScanOption *left = m_options.find(kLeft);
    const std::pair<QDoubleSpinBox *, double> spins[] = {
        {m_left, area.left()}, {m_top, area.top()}, {m_right, area.right()}, {m_bottom, area.bottom()}};
    for (const auto &[spin, value] : spins) {
        const QSignalBlocker block(spin);
        const bool across = spin == m_left || spin == m_right;
        // All four boxes take their decimals and unit from the left edge's option.
        spin->setDecimals(left->kind == ScanOption::Fixed ? 1 : 0);
        spin->setSuffix(unitSuffix(left->unit));
        spin->setRange(across ? limits.left() : limits.top(), across ? limits.right() : limits.bottom());
        spin->setValue(value);
    }
    // The pane's picture is replaced only when the limits change, not on every refresh.
    if (limits != m_shownLimits) {
        m_shownLimits = limits;
        showAreaPicture();
    }
    const QSignalBlocker block(m_areaView);
    // The area, moved so the limits start at 0 and scaled to pane pixels; QRect's right and bottom
    // are inclusive, hence the -1. With limits left 0, area left 10.5 and right 100 give x 105 to
    // 999.
    const QRectF inView = area.translated(-limits.topLeft());
    m_areaView->setCropRect(QRect(QPoint(int(std::lround(inView.left() * kViewScale)),
                                         int(std::lround(inView.top() * kViewScale))),
                                  QPoint(int(std::lround(inView.right() * kViewScale)) - 1,
                                         int(std::lround(inView.bottom() * kViewScale)) - 1)));
}

// The preview when there is one, else a blank bed of the area's shape.
void ScanDialog::showAreaPicture()
{
    // The blank bed is small, fitted into 300x300 with its shape kept and never under 1x1, while
    // full gives the full-scale size that drawArea() divides back by kViewScale. Limits 216 x 297
    // give full 2160 x 2970 and a 218 x 300 picture.
    const QSize full(int(std::lround(m_shownLimits.width() * kViewScale)),
                     int(std::lround(m_shownLimits.height() * kViewScale)));
    QImage picture = m_preview;
    if (picture.isNull()) {
        picture = QImage(full.scaled(300, 300, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        picture.fill(Qt::white);
    }
    const QSignalBlocker block(m_areaView);
    m_areaView->setPicture(picture, full);
}

// ---- The operator's changes, passed to the device ----

void ScanDialog::chooseMode()
{
    // refresh() afterwards shows what the device made of the choice, which may differ from what
    // was asked or change other options.
    m_options.set(kMode, m_mode->currentText());
    refresh();
}

void ScanDialog::chooseResolution()
{
    // isVisibleTo(this) answers correctly even before the dialog itself is shown.
    const bool list = m_resolutionList->isVisibleTo(this);
    m_options.set(kResolution, list ? m_resolutionList->currentData() : QVariant(m_resolutionRange->value()));
    refresh();
}

void ScanDialog::typeArea()
{
    // normalized() swaps edges typed in reverse: left 100 and right 50 become the span 50 to 100.
    m_options.setArea(QRectF(QPointF(m_left->value(), m_top->value()), QPointF(m_right->value(), m_bottom->value()))
                          .normalized());
    refresh();
}

void ScanDialog::drawArea(const QRect &viewRect)
{
    const QRectF limits = m_options.areaLimits();
    // The inverse of refreshArea()'s mapping: a pane x of 105 over limits starting at 0 gives
    // 10.5.
    m_options.setArea(QRectF(limits.left() + viewRect.x() / kViewScale, limits.top() + viewRect.y() / kViewScale,
                             viewRect.width() / kViewScale, viewRect.height() / kViewScale));
    refresh();
}

// ---- Transfers ----

void ScanDialog::startPreview()
{
    // Saved before anything is changed, so that transferEnded() can restore the operator's own
    // settings.
    m_chosen = m_options.dialogValues();
    if (m_options.usable(kPreview))
        m_options.set(kPreview, true);
    if (m_options.usable(kResolution))
        m_options.set(kResolution, m_options.previewResolution());
    m_options.setArea(m_options.areaLimits());
    startTransfer(Transfer::Preview);
}

void ScanDialog::startScan()
{
    m_chosen = m_options.dialogValues();
    // Read before the transfer starts, so the picture's resolution is the one the scan was made
    // with.
    m_scanResolution = m_options.value(kResolution).toDouble();
    startTransfer(Transfer::Scan);
}

void ScanDialog::startTransfer(Transfer transfer)
{
    m_transfer = transfer;
    showTransferring(true);
    m_job.start();
}

void ScanDialog::transferEnded()
{
    const ScanOutcome outcome = m_job.outcome();
    const Transfer ended = m_transfer;
    // Cleared first, so that isTransferring() is false for the accept or reject below, and
    // reject() no longer takes the cancel path.
    m_transfer = Transfer::None;
    if (m_job.isAbandoned()) {
        // The device is still its transfer's: nothing here may touch it again.
        QDialog::reject();
        return;
    }
    showTransferring(false);
    if (ended == Transfer::Preview) {
        // The operator's own settings come back for the scan itself.
        if (m_options.usable(kPreview))
            m_options.set(kPreview, false);
        // The restore happens whatever the preview's outcome, cancelled or failed ones included.
        m_options.restore(m_chosen);
        if (outcome.status == ScanOutcome::Scanned) {
            m_preview = outcome.picture;
            showAreaPicture();
        }
    }
    if (ended == Transfer::Scan && outcome.status == ScanOutcome::Scanned) {
        m_picture = outcome.picture;
        m_pictureResolution = m_scanResolution;
        accept();
        return;
    }
    // A cancelled preview leaves the dialog open, unless the window's close was what cancelled it.
    if (m_closeWhenStopped || (ended == Transfer::Scan && outcome.status == ScanOutcome::Cancelled)) {
        QDialog::reject();
        return;
    }
    if (outcome.status == ScanOutcome::Failed)
        dialogs().message(this, QStringLiteral("The scan failed: %1").arg(outcome.error));
    // The controls are reread because a transfer and the restore may both have changed the
    // options.
    refresh();
}

void ScanDialog::showTransferring(bool on)
{
    m_progress->setVisible(on);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    // Cancel is not in this list, so it stays usable to stop the transfer.
    for (QWidget *w : std::initializer_list<QWidget *>{m_mode, m_resolutionList, m_resolutionRange, m_areaBox,
                                                      m_areaView, m_previewButton, m_scanButton})
        w->setEnabled(!on);
}

QVariantMap ScanDialog::chosenSettings() const
{
    // An abandoned job's device may not be touched again, so the settings saved when its transfer
    // began stand in for the device's.
    return m_job.isAbandoned() ? m_chosen : m_options.dialogValues();
}

void ScanDialog::reject()
{
    // Both the Cancel button and Escape come here; while a transfer runs, it only asks the job to
    // stop, and transferEnded() decides whether the dialog closes.
    if (isTransferring()) {
        // The dialog closes, or stays, once the worker has stopped.
        m_job.cancel();
        return;
    }
    QDialog::reject();
}

void ScanDialog::closeEvent(QCloseEvent *event)
{
    if (isTransferring()) {
        // The close is refused for now and remembered, so transferEnded() closes the dialog once
        // the worker has stopped or been left behind.
        m_closeWhenStopped = true;
        m_job.cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace tess::scanner
