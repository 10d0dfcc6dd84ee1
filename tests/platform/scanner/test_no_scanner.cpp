// A machine where SANE finds no scanner at all.
#include "platform/imaging/LayeredImage.h"
#include "platform/scanner/Acquisition.h"
#include "platform/scanner/SourceDialog.h"

#include "SaneTestBackend.h"
#include "ScriptedDialogs.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace tess::scanner;

class TestNoScanner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // SANE is configured with no scanners, and QSettings writes go to a temporary home. test:0 is
    // stored as the last device so the test can show it is kept.
    void initTestCase()
    {
        QVERIFY(m_config.isValid() && m_home.isValid());
        QVERIFY(testenv::useSaneWithoutScanners(m_config.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
        Acquisition::rememberDevice(QStringLiteral("test:0"));
    }

    void sourceSelectionSaysSoAndChangesNothing()
    {
        Acquisition acquisition;
        ScriptedDialogs scripted;
        QStringList items;
        bool okEnabled = true;
        // The scripted exec waits up to 5 seconds for the search to finish and rejects if it does
        // not. It then records the list and the OK button's state, and accepts anyway.
        scripted.execAnswers.push_back([&](QDialog &dialog) {
            auto &source = static_cast<SourceDialog &>(dialog);
            if (!QTest::qWaitFor([&] { return !source.isSearching(); }, 5000))
                return int(QDialog::Rejected);
            const auto *list = dialog.findChild<QListWidget *>(QStringLiteral("lstDevices"));
            for (int i = 0; i < list->count(); ++i)
                items << list->item(i)->text();
            okEnabled = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled();
            // Even an OK that got through chooses nothing.
            return int(QDialog::Accepted);
        });
        // No source is selected even though the dialog was accepted.
        QVERIFY(!acquisition.SelectAcquireSource(nullptr));
        QCOMPARE(items, QStringList{QStringLiteral("No scanner found")});
        QVERIFY(!okEnabled);
        // The remembered device survives the empty search.
        QCOMPARE(Acquisition::lastDevice(), QStringLiteral("test:0"));
    }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_home;
};

QTEST_MAIN(TestNoScanner)
#include "test_no_scanner.moc"
