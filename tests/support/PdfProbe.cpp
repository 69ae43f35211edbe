/*
 * Reads facts back from a PDF by running poppler's command-line tools and zbarimg and parsing
 * their standard output. A tool that is missing or fails gives empty output, so each function then
 * returns its empty or invalid result.
 */
#include "PdfProbe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Output is read whether or not the tool finished within 60 s.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

namespace PdfProbe {

QList<PdfWord> words(const QString& pdf) {
    QList<PdfWord> words;
    QXmlStreamReader xml(run("pdftotext", {"-bbox", pdf, "-"}));
    int page = -1;
    // pdftotext -bbox writes XHTML with a page element per page and a word element per word; page
    // starts at -1 so the first page becomes 0.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            PdfWord w;
            w.page = page;
            const double x0 = a.value("xMin").toDouble(), y0 = a.value("yMin").toDouble();
            w.box = QRectF(QPointF(x0, y0), QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
            // Takes the word's text and moves past its end element.
            w.text = xml.readElementText();
            words.append(w);
        }
    }
    return words;
}

QSizeF pageSize(const QString& pdf) {
    const auto m = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

int pageCount(const QString& pdf) {
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

PdfWord find(const QList<PdfWord>& words, const QString& text, int page) {
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text)
            return w;
    PdfWord none;
    none.page = -1;
    return none;
}

QString renderPng(const QString& pdf, int page, int dpi, const QString& outBase) {
    // Pages here count from 0 and pdftoppm's from 1; -singlefile writes outBase.png with no page
    // number added, the path returned.
    run("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page + 1), "-l",
                     QString::number(page + 1), "-singlefile", pdf, outBase});
    return outBase + ".png";
}

QStringList barcodes(const QString& png) {
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), png});
    zbar.waitForFinished(30000);
    // One line per symbol read, empty lines dropped.
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace PdfProbe
