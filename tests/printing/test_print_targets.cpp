// The program's table of print targets against the targets as described,
// written down once in TargetValues.h.
#include "printing/PrintTarget.h"
#include "TargetValues.h"

#include <QTest>

using namespace tess::printing;

namespace {

// Writes a card source as the expected tables do. A whole face is F or B. Otherwise it is r, the
// one-based row, then l for layer 1, r for layer 2 or ? for anything else. E.g. row 0, layer 2
// gives "r1r".
QString sourceName(const CardSource &source)
{
    if (source.kind == CardSource::Kind::Face)
        return source.side == CardSide::Front ? QStringLiteral("F") : QStringLiteral("B");
    const QString side = source.layer == 1 ? QStringLiteral("l") : source.layer == 2 ? QStringLiteral("r")
                                                                                     : QStringLiteral("?");
    return QStringLiteral("r%1").arg(source.row + 1) + side;
}

// The routine's slots written as the table writes them.
QString slotsOf(const PrintRoutine &routine)
{
    // Fills on one page are joined by spaces and pages by " | ". E.g. slot 1 from the front on
    // page one and slot 2 from row 0, layer 1 on page two reads "1=F | 2=r1l".
    QStringList pages;
    for (const std::vector<SlotFill> &page : routine.pages) {
        QStringList fills;
        for (const SlotFill &fill : page)
            fills << QStringLiteral("%1=").arg(fill.slot) + sourceName(fill.from);
        pages << fills.join(QLatin1Char(' '));
    }
    return pages.join(QStringLiteral(" | "));
}

QString flattenOf(FlattenMoment moment)
{
    switch (moment) {
    case FlattenMoment::AtSlot: return QStringLiteral("at slot");
    case FlattenMoment::AfterPrinterDialog: return QStringLiteral("after printer dialog");
    case FlattenMoment::OpaqueBeforePrinterDialog: return QStringLiteral("opaque before printer dialog");
    case FlattenMoment::Never: return QStringLiteral("never");
    }
    // Reached only for a value outside the four enumerators, which then shows as "unknown" in the
    // compare.
    return QStringLiteral("unknown");
}

} // namespace

class TestPrintTargets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void codesAreTheTargets();
    void buttonsAsDescribed();
    void routinesAsDescribed_data();
    void routinesAsDescribed();
};

void TestPrintTargets::codesAreTheTargets()
{
    // Zero, negatives and codes above 11 have no target.
    for (const int notATarget : {-1, 0, 12, 1000})
        QVERIFY2(!printTargetOfCode(notATarget), qPrintable(QString::number(notATarget)));
    QCOMPARE(int(printTargets().size()), 11);
    // Each code maps to a target and back to the same code, and the target's info names that same
    // target. Together with the size of 11, this means each code from 1 to 11 has its own target.
    for (int code = 1; code <= 11; ++code) {
        const std::optional<PrintTarget> target = printTargetOfCode(code);
        QVERIFY(target);
        QCOMPARE(printToCode(*target), code);
        QCOMPARE(printTargetInfo(*target).target, *target);
    }
}

void TestPrintTargets::buttonsAsDescribed()
{
    for (const targetvalues::Target &expected : targetvalues::kTargets) {
        // Each described target's button name and caption must match the program's entry for that
        // code.
        const ChooserButton &button = printTargetInfo(PrintTarget(expected.code)).button;
        QCOMPARE(QString::fromLatin1(button.name), QString::fromLatin1(expected.button));
        QCOMPARE(QString::fromLatin1(button.caption), QString::fromLatin1(expected.caption));
    }
}

void TestPrintTargets::routinesAsDescribed_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("pdf");
    // Every target is checked twice, against its PDF window routine and its scan window routine.
    for (const targetvalues::Target &target : targetvalues::kTargets)
        for (const bool pdf : {true, false})
            QTest::addRow("%d %s", target.code, pdf ? "PDF window" : "scan window") << target.code << pdf;
}

void TestPrintTargets::routinesAsDescribed()
{
    QFETCH(int, code);
    QFETCH(bool, pdf);

    const targetvalues::Target &target = targetvalues::target(code);
    // The description keeps one routine per window, but turn and margins once per target, so those
    // are compared against the target's values for both windows.
    const targetvalues::Routine &expected = pdf ? target.pdf : target.scan;
    const PrintRoutine &routine =
        printTargetInfo(PrintTarget(code)).routine(pdf ? PrintingWindow::Pdf : PrintingWindow::Scan);

    QCOMPARE(routine.templ.fileName, QString::fromLatin1(expected.templateFile));
    QCOMPARE(routine.templ.layers, expected.layers);
    QCOMPARE(routine.templ.missingMessage, QString::fromLatin1(expected.missingMessage));
    // The slots are compared as text in slotsOf's format, so a failure prints both slot layouts in
    // full.
    QCOMPARE(slotsOf(routine), QString::fromLatin1(expected.fills));
    QCOMPARE(flattenOf(routine.flatten), QString::fromLatin1(expected.flatten));
    QCOMPARE(routine.turn, target.turn);
    QCOMPARE(routine.margins.left, target.margins.left);
    QCOMPARE(routine.margins.top, target.margins.top);
    QCOMPARE(routine.margins.right, target.margins.right);
    QCOMPARE(routine.margins.bottom, target.margins.bottom);
    QCOMPARE(routine.rowCheckMessage, QString::fromLatin1(expected.rowCheck));
    // Only whether the fit is TwoStep is described; any other fit value counts as false.
    QCOMPARE(routine.fit == SlotFit::TwoStep, expected.twoStepFit);
    QCOMPARE(routine.letEventsRunBeforeFlatten, expected.eventsBeforeFlatten);
}

QTEST_GUILESS_MAIN(TestPrintTargets)
#include "test_print_targets.moc"
