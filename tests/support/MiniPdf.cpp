/*
 * Builds small PDF files as bytes for test fixtures. fill() and drawPicture() make content-stream
 * operators that callers put into Page::content. pdf() writes the objects in order: the catalog,
 * the page tree, then each page with its content stream, then every page's pictures as image
 * objects. It ends with a cross-reference table built from offsets taken while writing, and
 * write() saves the result to a file. Pictures are named /Im0, /Im1… afresh on each page, while
 * their object numbers run on across pages.
 */
#include "MiniPdf.h"

#include <QFile>

namespace minipdf {

namespace {

QByteArray num(double v)
{
    // Fixed notation with four decimals, so 595.28 is written 595.2800 and no exponent form ever
    // appears, which PDF numbers do not allow.
    return QByteArray::number(v, 'f', 4);
}

QByteArray box(const Box &b)
{
    return '[' + num(b.x1) + ' ' + num(b.y1) + ' ' + num(b.x2) + ' ' + num(b.y2) + ']';
}

// A colour channel a quarter level above the wanted byte: renderers that round
// and renderers that cut off the fraction both give that byte.
QByteArray channel(int value)
{
    // For 128: 128.25 / 255 is written 0.5029, and 0.5029 × 255 = 128.24, which rounds and
    // truncates to 128 alike. 255 is written as 1, since the quarter level would pass 1.
    return value >= 255 ? QByteArray("1") : num((value + 0.25) / 255.0);
}

} // namespace

QByteArray fill(const Box &b, const QColor &color)
{
    // rg sets the fill colour and re takes a corner and a size, so the box {10, 20, 110, 70}
    // becomes 10 20 100 50 re f.
    return channel(color.red()) + ' ' + channel(color.green()) + ' ' + channel(color.blue()) + " rg " + num(b.x1)
        + ' ' + num(b.y1) + ' ' + num(b.x2 - b.x1) + ' ' + num(b.y2 - b.y1) + " re f\n";
}

QByteArray drawPicture(int index, const Box &b)
{
    // cm maps the image's unit square onto the box, with the first image row at the top of that
    // square. A box {0, 100, 50, 0} gives height −100 and so turns the picture over.
    return "q " + num(b.x2 - b.x1) + " 0 0 " + num(b.y2 - b.y1) + ' ' + num(b.x1) + ' ' + num(b.y1) + " cm /Im"
        + QByteArray::number(index) + " Do Q\n";
}

namespace {

QByteArray pictureObject(const Picture &picture)
{
    QByteArray dict = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(picture.width) + " /Height "
        + QByteArray::number(picture.height) + " /ColorSpace " + picture.colorSpace + " /BitsPerComponent "
        + QByteArray::number(picture.bitsPerComponent);
    if (!picture.filter.isEmpty())
        dict += " /Filter " + picture.filter;
    if (!picture.decodeParms.isEmpty())
        dict += " /DecodeParms " + picture.decodeParms;
    return dict + " /Length " + QByteArray::number(picture.data.size()) + " >>\nstream\n" + picture.data
        + "\nendstream";
}

} // namespace

QByteArray pdf(const QList<Page> &pages)
{
    // Objects: 1 catalog, 2 page tree, then a page and its content stream per
    // page, then the pictures of every page in turn.
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    QByteArray kids;
    for (qsizetype i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    objects << "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    qsizetype nextPicture = 3 + 2 * pages.size();
    QList<Picture> pictures;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const Page &page = pages[i];
        QByteArray names;
        for (qsizetype k = 0; k < page.pictures.size(); ++k)
            names += "/Im" + QByteArray::number(k) + ' ' + QByteArray::number(nextPicture++) + " 0 R ";
        pictures << page.pictures;
        // page.resources goes in exactly as given, after the XObject dictionary.
        QByteArray dict = "<< /Type /Page /Parent 2 0 R /Resources << /XObject << " + names + ">> " + page.resources
            + " >>";
        if (page.mediaBox)
            dict += " /MediaBox " + box(*page.mediaBox);
        if (page.cropBox)
            dict += " /CropBox " + box(*page.cropBox);
        // A rotation of 0 is left out rather than written.
        if (page.rotate)
            dict += " /Rotate " + QByteArray::number(page.rotate);
        dict += " /Contents " + QByteArray::number(4 + 2 * i) + " 0 R >>";
        objects << dict;
        objects << "<< /Length " + QByteArray::number(page.content.size()) + " >>\nstream\n" + page.content
                + "\nendstream";
    }
    for (const Picture &picture : pictures)
        objects << pictureObject(picture);

    QByteArray out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset of each "N 0 obj" line, counted from the file's first byte.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // Entry 0 is the head of the free list, hence Size is the object count plus one.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

bool write(const QString &path, const QList<Page> &pages)
{
    QFile file(path);
    // Stops at the first failure; QFile::write gives −1 on error.
    return file.open(QIODevice::WriteOnly) && file.write(pdf(pages)) >= 0 && file.flush();
}

} // namespace minipdf
