#pragma once

#include "Controls.h"

#include "platform/scanner/SourceDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QRectF>
#include <QTest>
#include <QTimer>

// The operator's part in "Select Source" and the scan dialog, for tests that
// answer them through the scripted dialog seam.
namespace testenv {

// Waits for "Select Source" to finish its search.
inline bool searched(QDialog &dialog)
{
    return QTest::qWaitFor([&] { return !static_cast<tess::scanner::SourceDialog &>(dialog).isSearching(); }, 5000);
}

// "Select Source" answered once its search is over: the device in row `pick`
// (-1 keeps the preselected one), then OK or Cancel.
inline int answerSource(QDialog &dialog, bool accept, int pick = -1)
{
    if (!searched(dialog))
        return QDialog::Rejected;
    if (pick >= 0)
        control<QListWidget>(dialog, "lstDevices")->setCurrentRow(pick);
    return accept ? QDialog::Accepted : QDialog::Rejected;
}

// The operator's settings in the scan dialog, as the mouse and keyboard give them.
inline void chooseInScanDialog(QDialog &dialog, const QString &mode, double dpi, const QRectF &area)
{
    auto *modes = control<QComboBox>(dialog, "cboMode");
    modes->setCurrentText(mode);
    Q_EMIT modes->activated(modes->currentIndex());
    control<QDoubleSpinBox>(dialog, "spnResolution")->setValue(dpi);
    control<QDoubleSpinBox>(dialog, "spnLeft")->setValue(area.left());
    control<QDoubleSpinBox>(dialog, "spnTop")->setValue(area.top());
    control<QDoubleSpinBox>(dialog, "spnRight")->setValue(area.right());
    control<QDoubleSpinBox>(dialog, "spnBottom")->setValue(area.bottom());
}

// Presses `button` ("btnScan", "btnCancel") once the dialog runs, and runs it.
inline int pressAndRun(QDialog &dialog, const char *button)
{
    QTimer::singleShot(0, control<QPushButton>(dialog, button), &QPushButton::click);
    return dialog.exec();
}

} // namespace testenv
