// mktemplates <layout file> <output folder>
//
// Draws every print template that the layout file describes and writes it as a
// layered Photoshop file under its name into the output folder. The build runs
// it, so the shipped templates always follow data/templates.layout.

#include "Draw.h"
#include "Layout.h"

#include "printing/TemplateList.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mktemplates <layout file> <output folder>\n");
        return 2;
    }
    const QString layoutPath = QString::fromLocal8Bit(argv[1]);
    const QDir output(QString::fromLocal8Bit(argv[2]));
    QFile layout(layoutPath);
    if (!layout.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "mktemplates: cannot read %s\n", qPrintable(layoutPath));
        return 1;
    }
    std::vector<tess::tools::TemplateSpec> templates;
    QString error;
    if (!tess::tools::parseLayout(QString::fromUtf8(layout.readAll()), templates, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(layoutPath), qPrintable(error));
        return 1;
    }
    // A template whose layer count the program refuses would print nothing, so
    // the whole layout is checked before any file is written.
    for (const tess::tools::TemplateSpec &spec : templates) {
        const auto listed = tess::printing::templateInfo(spec.fileName);
        const int layers = int(spec.cardSlots.size()) + 1;
        if (!listed || listed->layers != layers) {
            std::fprintf(stderr, "%s: line %d: %s has %d layers; the template list wants %s\n", qPrintable(layoutPath),
                         spec.line, qPrintable(spec.fileName), layers,
                         listed ? qPrintable(QString::number(listed->layers)) : "no such template");
            return 1;
        }
    }
    if (!output.exists() && !QDir().mkpath(output.path())) {
        std::fprintf(stderr, "mktemplates: cannot create %s\n", qPrintable(output.path()));
        return 1;
    }
    for (const tess::tools::TemplateSpec &spec : templates) {
        if (!tess::imaging::writePsd(output.filePath(spec.fileName), tess::tools::drawTemplate(spec), &error)) {
            std::fprintf(stderr, "mktemplates: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
