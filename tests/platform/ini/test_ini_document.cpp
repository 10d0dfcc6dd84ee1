/*
 * Checks IniDocument, which holds INI text as raw bytes, looks up integers by section and key, and
 * rewrites single values, using tables of rows. readInteger returns the given default unless the
 * first matching section's first matching key holds a whole number inside the 32-bit range,
 * written in decimal or in 0x or $ hex with an optional sign. setInteger edits the value in place
 * or inserts the line or the section, using the file's own line ending. The written bytes are read
 * back to check that they give the stored values, and text that was never changed must come back
 * byte for byte.
 */
#include "platform/ini/IniDocument.h"

#include <QTest>

using tess::ini::IniDocument;

namespace {

// Returned whenever a lookup fails, so rows expecting it show that the text was rejected rather
// than read.
constexpr int kDefault = 1914;

// A byte string that may hold NUL bytes.
template<std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    // N - 1 drops only the literal's terminating NUL; QByteArray(const char *) alone would stop at
    // the first embedded NUL.
    return QByteArray(text, N - 1);
}

} // namespace

class TestIniDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readInteger_data();
    void readInteger();
    void setInteger_data();
    void setInteger();
    void unchangedTextIsKeptByteForByte_data();
    void unchangedTextIsKeptByteForByte();
};

void TestIniDocument::readInteger_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected");

    // Every row made here looks in section Loc; only the text, the key and the result vary.
    const auto loc = [](const char *name, const QByteArray &text, const char *key, int expected) {
        QTest::newRow(name) << text << QStringLiteral("Loc") << QString::fromLatin1(key) << expected;
    };
    // Values
    loc("decimal", "[Loc]\nFTop=2000\n", "FTop", 2000);
    loc("letters", "[Loc]\nFTop=abc\n", "FTop", kDefault);
    // Hex may be written 0x, 0X or $, with digits in either case.
    loc("0x hex", "[Loc]\nFTop=0x100\n", "FTop", 256);
    loc("0X hex mixed case", "[Loc]\nFTop=0XfF\n", "FTop", 255);
    loc("dollar hex", "[Loc]\nFTop=$1F\n", "FTop", 31);
    loc("negative", "[Loc]\nFTop=-5\n", "FTop", -5);
    loc("plus sign", "[Loc]\nFTop=+7\n", "FTop", 7);
    // The sign comes before the hex prefix.
    loc("negative hex", "[Loc]\nFTop=-$10\n", "FTop", -16);
    // Leading zeros are accepted in any number: 22 digits still read as 42.
    loc("leading zeros", "[Loc]\nFTop=0000000000000000000042\n", "FTop", 42);
    loc("empty value", "[Loc]\nFTop=\n", "FTop", kDefault);
    loc("blank value", "[Loc]\nFTop= \t \n", "FTop", kDefault);
    loc("trailing garbage", "[Loc]\nFTop=12abc\n", "FTop", kDefault);
    loc("inner space", "[Loc]\nFTop=12 34\n", "FTop", kDefault);
    // The whole trimmed value must be a number, and a ';' after it is part of the value, not a
    // comment.
    loc("inline comment is not stripped", "[Loc]\nFTop=12 ; note\n", "FTop", kDefault);
    loc("space after sign", "[Loc]\nFTop=- 5\n", "FTop", kDefault);
    loc("fraction", "[Loc]\nFTop=1.5\n", "FTop", kDefault);
    loc("prefix without digits 0x", "[Loc]\nFTop=0x\n", "FTop", kDefault);
    loc("prefix without digits $", "[Loc]\nFTop=$\n", "FTop", kDefault);
    loc("sign alone", "[Loc]\nFTop=-\n", "FTop", kDefault);
    loc("bad hex digit", "[Loc]\nFTop=0x1G\n", "FTop", kDefault);
    // Without a prefix, digits are read as decimal, so F is rejected.
    loc("hex digits without prefix", "[Loc]\nFTop=1F\n", "FTop", kDefault);
    loc("largest", "[Loc]\nFTop=2147483647\n", "FTop", 2147483647);
    // INT_MIN is written as -2147483647 - 1 because 2147483648 alone is not an int.
    loc("smallest", "[Loc]\nFTop=-2147483648\n", "FTop", -2147483647 - 1);
    // One past INT_MAX is rejected rather than wrapped.
    loc("overflow", "[Loc]\nFTop=2147483648\n", "FTop", kDefault);
    loc("underflow", "[Loc]\nFTop=-2147483649\n", "FTop", kDefault);
    loc("far overflow", "[Loc]\nFTop=99999999999999999999999\n", "FTop", kDefault);
    loc("largest hex", "[Loc]\nFTop=0x7FFFFFFF\n", "FTop", 2147483647);
    // 0x80000000 fits only with a minus sign, as the smallest-hex row shows.
    loc("hex overflow", "[Loc]\nFTop=$80000000\n", "FTop", kDefault);
    loc("smallest hex", "[Loc]\nFTop=-0x80000000\n", "FTop", -2147483647 - 1);
    // Where a key is found
    loc("only FLeft: FLeft", "[Loc]\nFLeft=200\n", "FLeft", 200);
    loc("only FLeft: FTop", "[Loc]\nFLeft=200\n", "FTop", kDefault);
    loc("empty file", "", "FTop", kDefault);
    loc("no such section", "[Other]\nFTop=5\n", "FTop", kDefault);
    // A key belongs to the section whose header comes before it, so FTop under Other is not seen
    // in Loc, nor is a key above every header.
    loc("key of the section above", "[Other]\nFTop=5\n[Loc]\nFLeft=1\n", "FTop", kDefault);
    loc("key above every section", "FTop=5\n[Loc]\nFLeft=1\n", "FTop", kDefault);
    // Key names compare without case, and the first match wins.
    loc("first of equal keys", "[Loc]\nFTop=7\nftop=8\n", "FTop", 7);
    // The first match decides even when its value is bad: the later FTop=8 is not tried.
    loc("first of equal keys even when not a number", "[Loc]\nFTop=abc\nFTop=8\n", "FTop", kDefault);
    // Section names also compare without case, and only the first of [Loc] and [LOC] is searched.
    loc("only the first equal section counts", "[Loc]\nFLeft=1\n[LOC]\nFTop=8\n", "FTop", kDefault);
    // Text form
    loc("byte order mark", "\xEF\xBB\xBF[Loc]\nFTop=7\n", "FTop", 7);
    loc("CRLF", "[Loc]\r\nFTop=7\r\n", "FTop", 7);
    loc("CRLF, last line unended", "[Loc]\r\nFTop=7", "FTop", 7);
    // A carriage return left before a line break spoils neither the header nor the value.
    loc("stray CR", "[Loc]\r\r\nFTop=7\r\r\n", "FTop", 7);
    loc("mixed line endings", "[Other]\nX=1\r\n[Loc]\nFTop=7\r\n", "FTop", 7);
    // Spaces and tabs around the brackets, the section name, the key, the '=' and the value are
    // ignored.
    loc("spaces and tabs", "  [ Loc ]\t \n \t FTop \t=\t 7 \t\n", "FTop", 7);
    loc("names in other case", "[lOC]\nftop=7\n", "FTop", 7);
    loc("text after the section's bracket", "[Loc] ; crop memory\nFTop=7\n", "FTop", 7);
    loc("comments", "; FTop=1\n[Loc]\n# FTop=2\n  ;FTop=3\nFTop=7\n", "FTop", 7);
    // None of junk, [unclosed, a line with an empty key or a line of binary bytes ends the
    // section, so the FTop after them is still found.
    loc("garbage lines stay in the section",
        bytes("[Loc]\njunk\n[unclosed\n=5\n\0\xFF\xFE\n\nFTop=7\n"), "FTop", 7);
    // The line splits at the first '=', so the value is =7, which is not a number.
    loc("equals sign in the value", "[Loc]\nFTop==7\n", "FTop", kDefault);
    // Names that are not ASCII: UTF-8, or Latin-1 when not valid UTF-8
    QTest::newRow("UTF-8 names") << QByteArray("[Gr\xC3\xB6\xC3\x9F" "e]\n\xC3\xA9=7\n") << QStringLiteral("GRÖße")
                                 << QStringLiteral("É") << 7;
    // The same names as Latin-1 bytes, which are not valid UTF-8, are decoded as Latin-1 and match
    // in the same way.
    QTest::newRow("Latin-1 names") << QByteArray("[Gr\xF6\xDF" "e]\n\xE9=7\n") << QStringLiteral("grÖße")
                                   << QStringLiteral("é") << 7;
}

void TestIniDocument::readInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, expected);
    QCOMPARE(IniDocument(text).readInteger(section, key, kDefault), expected);
}

void TestIniDocument::setInteger_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QByteArray>("after");

    const QStringList fTop{QStringLiteral("FTop")};
    // Only the value text is replaced: the key keeps its spelling fTop and the spacing before the
    // value, the space after the old 0x10 goes with it, and the same key under Other is untouched.
    QTest::newRow("in place, everything else kept")
        << QByteArray("; remembered boxes\n[Other]\nFTop=1\n\n[Loc]\nFLeft=5\n  fTop =  0x10 \n# note\nBLeft=9\n")
        << fTop << QList<int>{1914}
        << QByteArray("; remembered boxes\n[Other]\nFTop=1\n\n[Loc]\nFLeft=5\n  fTop =  1914\n# note\nBLeft=9\n");
    QTest::newRow("in place over a value that is not a number")
        << QByteArray("[Loc]\nFTop=abc\n") << fTop << QList<int>{-5} << QByteArray("[Loc]\nFTop=-5\n");
    // A new key goes after the section's last key line, ahead of the blank and comment lines that
    // lead to the next header.
    QTest::newRow("missing key, before the blank and comment lines that end the section")
        << QByteArray("[Loc]\nFLeft=1\n\n; next one\n[Other]\nX=1\n") << fTop << QList<int>{2}
        << QByteArray("[Loc]\nFLeft=1\nFTop=2\n\n; next one\n[Other]\nX=1\n");
    QTest::newRow("missing key in an empty section")
        << QByteArray("[Loc]\n[Other]\n") << fTop << QList<int>{2} << QByteArray("[Loc]\nFTop=2\n[Other]\n");
    // A missing section is appended at the end after one blank line, with its keys in the order
    // they were set.
    QTest::newRow("missing section, four keys in order")
        << QByteArray("[Other]\nX=1\n")
        << QStringList{QStringLiteral("FLeft"), QStringLiteral("FTop"), QStringLiteral("FWidth"), QStringLiteral("FHeight")}
        << QList<int>{1, 2, 3, 4} << QByteArray("[Other]\nX=1\n\n[Loc]\nFLeft=1\nFTop=2\nFWidth=3\nFHeight=4\n");
    // When the file already ends in a blank line, no second one is added.
    QTest::newRow("missing section after a blank line")
        << QByteArray("[Other]\nX=1\n\n") << fTop << QList<int>{2} << QByteArray("[Other]\nX=1\n\n[Loc]\nFTop=2\n");
    // In an empty file the section starts at the first byte, with no blank line before it.
    QTest::newRow("empty file") << QByteArray() << fTop << QList<int>{2} << QByteArray("[Loc]\nFTop=2\n");
    // New lines use the file's CRLF; FTop is added first, then FLeft is changed in place to 3.
    QTest::newRow("CRLF kept")
        << QByteArray("[Loc]\r\nFLeft=1\r\n") << QStringList{QStringLiteral("FTop"), QStringLiteral("FLeft")}
        << QList<int>{2, 3} << QByteArray("[Loc]\r\nFLeft=3\r\nFTop=2\r\n");
    QTest::newRow("byte order mark kept")
        << QByteArray("\xEF\xBB\xBF[Loc]\nFTop=1\n") << fTop << QList<int>{2} << QByteArray("\xEF\xBB\xBF[Loc]\nFTop=2\n");
    // Adding after an unended last line first ends that line with the file's line break.
    QTest::newRow("last line unended, key added")
        << QByteArray("[Loc]\r\nFLeft=1") << fTop << QList<int>{2} << QByteArray("[Loc]\r\nFLeft=1\r\nFTop=2\r\n");
    // A change in place leaves the last line unended.
    QTest::newRow("last line unended, changed in place")
        << QByteArray("[Loc]\nFTop=1") << fTop << QList<int>{2} << QByteArray("[Loc]\nFTop=2");
    // Only the first Loc section and its first FTop change; later duplicates keep their values.
    QTest::newRow("first of equal sections and keys")
        << QByteArray("[Loc]\nFTop=1\nFTop=9\n[LOC]\nFTop=5\n") << fTop << QList<int>{2}
        << QByteArray("[Loc]\nFTop=2\nFTop=9\n[LOC]\nFTop=5\n");
    QTest::newRow("first of equal sections, key added there")
        << QByteArray("[Loc]\nFLeft=1\n[Loc]\nFTop=5\n") << fTop << QList<int>{2}
        << QByteArray("[Loc]\nFLeft=1\nFTop=2\n[Loc]\nFTop=5\n");
    // Bytes elsewhere in the file that are not UTF-8 survive the edit, and INT_MIN is written as
    // plain decimal.
    QTest::newRow("bytes of another encoding kept")
        << QByteArray("[Loc]\n; caf\xE9 \xFF\nFTop=1\n") << fTop << QList<int>{-2147483647 - 1}
        << QByteArray("[Loc]\n; caf\xE9 \xFF\nFTop=-2147483648\n");
}

void TestIniDocument::setInteger()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, values);
    QFETCH(QByteArray, after);

    IniDocument document(before);
    for (qsizetype i = 0; i < keys.size(); ++i)
        document.setInteger(u"Loc", keys[i], values[i]);
    QCOMPARE(document.toBytes(), after);

    // Reading the written bytes back must give each stored value, so what setInteger writes parses
    // under readInteger's rules.
    const IniDocument reread(document.toBytes());
    for (qsizetype i = 0; i < keys.size(); ++i)
        QCOMPARE(reread.readInteger(u"Loc", keys[i], kDefault), values[i]);
}

void TestIniDocument::unchangedTextIsKeptByteForByte_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("line breaks only") << QByteArray("\n\r\n\n");
    // Lone carriage returns are kept as they are, not turned into line feeds.
    QTest::newRow("lone CRs") << QByteArray("\r[Loc]\r\r\nFTop=1\r");
    // Even text with NULs, brackets, a stray '=' and a byte order mark after the start comes back
    // unchanged.
    QTest::newRow("binary") << bytes("\0[\xFF]=\n\xEF\xBB\xBF=\r\n");
}

void TestIniDocument::unchangedTextIsKeptByteForByte()
{
    QFETCH(QByteArray, text);
    QCOMPARE(IniDocument(text).toBytes(), text);
}

QTEST_GUILESS_MAIN(TestIniDocument)
#include "test_ini_document.moc"
