/*
 * Reads a PDF's words for tests by running pdftotext -bbox and parsing its output with regular
 * expressions. Each page tag gives a page size and each word tag gives a word with its box,
 * converted from points to millimetres. pageText, find, all and lineOf then search that flat word
 * list. PdfTools::run returns a tool's standard output followed by its error output.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <algorithm>

namespace {
// A point is 1/72 inch and an inch is 25.4 mm, so a 595-point A4 width becomes about 209.9 mm.
constexpr double MmPerPoint = 25.4 / 72.0;

QString unescape(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // &amp; is undone last, so a text of &amp;lt; ends as &lt; and is not turned further into <.
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}
} // namespace

QString PdfTools::run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    // Waits up to 120 seconds; the output is read whether or not the tool finished.
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

QString PdfTools::encryption(const QString &file)
{
    return run(QStringLiteral("qpdf"), {"--show-encryption", file});
}

PdfText PdfText::read(const QString &file)
{
    PdfText out;
    const QString html = PdfTools::run(QStringLiteral("pdftotext"), {"-bbox", file, "-"});
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    // Splitting on the page tag leaves any text before the first page in chunk 0, which is
    // skipped. Chunk i is then page i counted from 1, matching PdfWord::page.
    const QStringList chunks = html.split(QStringLiteral("<page "));
    for (int i = 1; i < chunks.size(); ++i) {
        // The split removed the tag's start, so it is put back for pageRe to match.
        const QString chunk = QStringLiteral("<page ") + chunks[i];
        const auto pm = pageRe.match(chunk);
        if (pm.hasMatch())
            out.pages.append(
                QSizeF(pm.captured(1).toDouble() * MmPerPoint, pm.captured(2).toDouble() * MmPerPoint));
        auto it = wordRe.globalMatch(chunk);
        while (it.hasNext()) {
            const auto m = it.next();
            out.words.append({unescape(m.captured(5)), i, m.captured(1).toDouble() * MmPerPoint,
                              m.captured(2).toDouble() * MmPerPoint, m.captured(3).toDouble() * MmPerPoint,
                              m.captured(4).toDouble() * MmPerPoint});
        }
    }
    return out;
}

QString PdfText::pageText(int page) const
{
    // Lines top to bottom (words whose tops lie within a millimetre), each left to right.
    QList<PdfWord> onPage;
    for (const PdfWord &w : words)
        if (w.page == page)
            onPage.append(w);
    std::sort(onPage.begin(), onPage.end(), [](const PdfWord &a, const PdfWord &b) { return a.top < b.top; });
    QStringList parts;
    for (qsizetype i = 0; i < onPage.size();) {
        qsizetype end = i + 1;
        // The distance is measured from the line's first word, not from the previous one. For
        // example, tops of 10.0, 10.6 and 11.2 give two lines, since 11.2 - 10.0 is not under 1.
        while (end < onPage.size() && onPage[end].top - onPage[i].top < 1.0)
            ++end;
        QList<PdfWord> line = onPage.mid(i, end - i);
        std::sort(line.begin(), line.end(),
                  [](const PdfWord &a, const PdfWord &b) { return a.left < b.left; });
        for (const PdfWord &w : line)
            parts.append(w.text);
        i = end;
    }
    return parts.join(u' ');
}

const PdfWord *PdfText::find(const QString &text, int page) const
{
    for (const PdfWord &w : words)
        if (w.text == text && (page == 0 || w.page == page))
            return &w;
    return nullptr;
}

QList<PdfWord> PdfText::all(const QString &text) const
{
    QList<PdfWord> found;
    for (const PdfWord &w : words)
        if (w.text == text)
            found.append(w);
    return found;
}

QStringList PdfText::lineOf(const PdfWord &word) const
{
    QList<PdfWord> line;
    for (const PdfWord &w : words)
        if (w.page == word.page && qAbs(w.top - word.top) < 1.0)
            line.append(w);
    std::sort(line.begin(), line.end(), [](const PdfWord &a, const PdfWord &b) { return a.left < b.left; });
    QStringList texts;
    for (const PdfWord &w : line)
        texts.append(w.text);
    return texts;
}
