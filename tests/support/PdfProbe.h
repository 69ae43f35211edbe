#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// Reads back a PDF through poppler's command-line tools: each word with its box in
// points, per page.
struct PdfWord {
    int page = 0; // from 0
    QString text;
    QRectF box; // points from the page's top-left corner
};

namespace PdfProbe {
QList<PdfWord> words(const QString& pdf);
// "Page size" of pdfinfo, in points.
QSizeF pageSize(const QString& pdf);
int pageCount(const QString& pdf);
// First word of that text, or an empty word with page -1.
PdfWord find(const QList<PdfWord>& words, const QString& text, int page = 0);
// Page rendered to a picture (pdftoppm) at that resolution.
QString renderPng(const QString& pdf, int page, int dpi, const QString& outBase);
// What zbarimg reads in a picture: "CODE-128:…", "QR-Code:…".
QStringList barcodes(const QString& png);
} // namespace PdfProbe
