#pragma once

#include "platform/scanner/SaneLibrary.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <memory>

class QDialogButtonBox;
class QListWidget;

namespace tess::scanner {

// "Select Source": the scanners SANE finds, for the operator to choose one. It
// shows at once, saying it is searching, and fills its list when the search
// (on a worker thread) ends: the preferred device selected when it is there,
// else the first. With no scanner the list says "No scanner found" and OK stays
// disabled. A search that has not ended within its time limit (a network
// backend waiting on a scanner that does not answer) is given up: the list says
// so, and the search ends, or not, on its own.
//
// Controls, by object name: lstDevices (each item's Qt::UserRole holds the
// device name), buttonBox.
class SourceDialog : public QDialog
{
    Q_OBJECT
public:
    // Long enough for network backends to find their scanners.
    static constexpr std::chrono::milliseconds kSearchLimit{20000};

    explicit SourceDialog(const QString &preferred, QWidget *parent = nullptr,
                          std::chrono::milliseconds searchLimit = kSearchLimit);

    bool isSearching() const { return m_searching; }
    // The device selected in the list; empty while none is.
    QString chosenDevice() const;

    // What the list shows for each device: vendor, model and kind, with the
    // device name added where two would otherwise read the same.
    static QStringList captions(const std::vector<ScannerDevice> &devices);

private:
    void checkSearch();
    void showNotice(const QString &text, const QString &why);
    void showDevices(const DeviceSearch &search);
    void updateOk();

    QString m_preferred;
    std::chrono::milliseconds m_searchLimit;
    QElapsedTimer m_searchTime;
    bool m_searching = true;
    QListWidget *m_list = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    std::shared_ptr<DeviceSearchTask> m_search;
    QTimer m_searchCheck;
};

} // namespace tess::scanner
