#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What poppler's tools read from a PDF file: the words with their boxes in millimetres, the
// page sizes, and qpdf's account of the permissions.
struct PdfWord {
    QString text;
    int page = 0; // from 1
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct PdfText {
    QList<PdfWord> words;
    QList<QSizeF> pages; // width x height in millimetres

    static PdfText read(const QString &file);
    // The words of one page in reading order, joined by blanks.
    QString pageText(int page) const;
    // The first word equal to text on the page (0: any page), searched from index from.
    const PdfWord *find(const QString &text, int page = 0) const;
    QList<PdfWord> all(const QString &text) const;
    // The words on the line of a word (same page, tops within a millimetre), left to right.
    QStringList lineOf(const PdfWord &word) const;
};

namespace PdfTools {
QString run(const QString &program, const QStringList &arguments);
QString encryption(const QString &file); // qpdf --show-encryption
} // namespace PdfTools
