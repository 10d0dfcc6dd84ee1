/*
 * Draws a single PDF page sized so that kPage's pixels map at 0.24 points each (72 points an inch
 * over 300 DPI), so 2480 by 3508 pixels become about 595 by 842 points. On it go a pale heading
 * band, a thin grey cut line and both cards, each split into four coloured quadrants. pixels turns
 * every top-left pixel rectangle into PDF points, card splits a rectangle into quadrants, and
 * write joins the fills into one page for minipdf. encrypt and haveQpdf depend on a qpdf program
 * on the PATH.
 */
#include "CardPdf.h"

#include "MiniPdf.h"

#include <QProcess>
#include <QStandardPaths>

namespace cardpdf {

const QColor kFrontColours[4] = {QColor(220, 30, 30), QColor(30, 160, 60), QColor(30, 60, 200), QColor(20, 20, 20)};
const QColor kBackColours[4] = {QColor(250, 150, 20), QColor(130, 40, 160), QColor(20, 190, 200),
                                QColor(120, 120, 120)};

namespace {

// 300-DPI pixels to points: 0.24 points a pixel, y counted from the bottom.
minipdf::Box pixels(const QRect &r)
{
    const double bottom = kPage.height();
    return {r.left() * 0.24, (bottom - r.top() - r.height()) * 0.24, (r.left() + r.width()) * 0.24,
            (bottom - r.top()) * 0.24};
}

QByteArray card(const QRect &r, const QColor colours[4])
{
    // For kFront's 998 by 615, w is 499 and h is 307. The right and bottom quadrants take the
    // remainder (499 and 308), so no pixel is left uncovered.
    const int w = r.width() / 2;
    const int h = r.height() / 2;
    return minipdf::fill(pixels(QRect(r.left(), r.top(), w, h)), colours[0])
        + minipdf::fill(pixels(QRect(r.left() + w, r.top(), r.width() - w, h)), colours[1])
        + minipdf::fill(pixels(QRect(r.left(), r.top() + h, w, r.height() - h)), colours[2])
        + minipdf::fill(pixels(QRect(r.left() + w, r.top() + h, r.width() - w, r.height() - h)), colours[3]);
}

} // namespace

bool write(const QString &path)
{
    minipdf::Page page;
    page.mediaBox = minipdf::Box{0, 0, kPage.width() * 0.24, kPage.height() * 0.24};
    // A heading band and a cut line, so that a face cut from the wrong place shows.
    page.content = minipdf::fill(pixels(QRect(100, 100, 2280, 160)), QColor(200, 210, 230))
        + minipdf::fill(pixels(QRect(60, 1850, 2360, 6)), QColor(90, 90, 90)) + card(kFront, kFrontColours)
        + card(kBack, kBackColours);
    return minipdf::write(path, {page});
}

bool haveQpdf()
{
    return !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty();
}

bool encrypt(const QString &plain, const QString &encrypted, const QString &password)
{
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), password, QStringLiteral("master-") + password,
                                        QStringLiteral("256"), QStringLiteral("--"), plain, encrypted});
    // Succeeds only if qpdf exits normally with code 0 within 30 seconds. If qpdf cannot start,
    // waitForFinished returns false.
    return qpdf.waitForFinished(30000) && qpdf.exitStatus() == QProcess::NormalExit && qpdf.exitCode() == 0;
}

} // namespace cardpdf
