/*
 * Builds a dialog with a list and OK/Cancel buttons, starts an asynchronous device search through
 * SaneLibrary, and polls it on a 50 ms timer until it finishes or its time limit passes. Either
 * outcome stops the timer and replaces the list. Device items carry the device name in
 * Qt::UserRole, while notice items cannot be selected and carry no name. updateOk() runs after
 * every list change and enables OK only while chosenDevice() is non-empty.
 */
#include "platform/scanner/SourceDialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tess::scanner {

namespace {

// How often the dialog looks whether the search has answered.
constexpr int kSearchCheckMs = 50;

// With no flags the item can be neither selected nor clicked, and it holds no UserRole data, so it
// never counts as a chosen device.
QListWidgetItem *notice(const QString &text)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(Qt::NoItemFlags);
    return item;
}

} // namespace

SourceDialog::SourceDialog(const QString &preferred, QWidget *parent, std::chrono::milliseconds searchLimit)
    : QDialog(parent), m_preferred(preferred), m_searchLimit(searchLimit)
{
    setWindowTitle(QStringLiteral("Select Source"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstDevices"));
    m_list->addItem(notice(QStringLiteral("Searching for scanners...")));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_buttons);
    resize(420, 260);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &SourceDialog::updateOk);
    // Double-clicking a notice does nothing, because it yields no device name.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (!chosenDevice().isEmpty())
            accept();
    });
    // OK starts disabled, since the list holds only the searching notice.
    updateOk();
    m_search = SaneLibrary::instance().findDevices();
    m_searchTime.start();
    connect(&m_searchCheck, &QTimer::timeout, this, &SourceDialog::checkSearch);
    m_searchCheck.start(kSearchCheckMs);
}

void SourceDialog::checkSearch()
{
    if (m_search->isDone()) {
        m_searchCheck.stop();
        showDevices(m_search->result());
    } else if (m_searchTime.hasExpired(m_searchLimit.count())) {
        m_searchCheck.stop();
        showNotice(QStringLiteral("The search for scanners took too long"),
                   QStringLiteral("A scanner on the network may not be answering."));
    }
}

QString SourceDialog::chosenDevice() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // The current item can be unselected, so selection is checked as well.
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

QStringList SourceDialog::captions(const std::vector<ScannerDevice> &devices)
{
    QStringList texts;
    for (const ScannerDevice &device : devices)
        texts << QStringLiteral("%1 %2 (%3)").arg(device.vendor, device.model, device.type).simplified();
    QStringList result = texts;
    // A caption that occurs more than once gets " - " and the device name appended. Two devices
    // both captioned "V M (flatbed)" become "V M (flatbed) - dev1" and "V M (flatbed) - dev2".
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts.count(texts[i]) > 1)
            result[i] += QStringLiteral(" - ") + devices[size_t(i)].name;
    return result;
}

// A list with nothing to choose, only `text`, and `why` in its tooltip.
void SourceDialog::showNotice(const QString &text, const QString &why)
{
    m_searching = false;
    m_list->clear();
    m_list->addItem(notice(text));
    m_list->item(0)->setToolTip(why);
    updateOk();
}

void SourceDialog::showDevices(const DeviceSearch &search)
{
    if (search.devices.empty()) {
        // search.error, which may be empty, becomes the notice's tooltip.
        showNotice(QStringLiteral("No scanner found"), search.error);
        return;
    }
    m_searching = false;
    m_list->clear();
    const QStringList texts = captions(search.devices);
    // Row 0 is selected unless the preferred device is listed; if several devices share that name,
    // the last one wins.
    int selected = 0;
    for (size_t i = 0; i < search.devices.size(); ++i) {
        auto *item = new QListWidgetItem(texts[qsizetype(i)], m_list);
        item->setData(Qt::UserRole, search.devices[i].name);
        item->setToolTip(search.devices[i].name);
        if (search.devices[i].name == m_preferred)
            selected = int(i);
    }
    m_list->setCurrentRow(selected);
    updateOk();
}

void SourceDialog::updateOk()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!chosenDevice().isEmpty());
}

} // namespace tess::scanner
