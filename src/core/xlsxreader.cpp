/*
 * Unpacks an .xlsx workbook held wholly in memory and turns its first sheet into rows of cells.
 * The constructor reads the file, and readZip indexes every zip entry by name. It then reads the
 * sheet names, the shared strings and the style tables from those entries, and hands the first
 * sheet's XML with these lookups to readSheet. A failure leaves its message in m_error. A broken
 * zip stops the constructor at once, while readSheet records a missing sheet or an XML error.
 */
#include "xlsxreader.h"

#include <QFile>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <zlib.h>

namespace {
// Whether a number format shows a date: one of the built-in date formats, or a format of the
// workbook's own with a day or a year in it (a month alone may be minutes), quoted texts,
// escaped characters and [colour] or [$-locale] parts left out.
bool isDateFormat(int id, const QHash<int, QString> &codes)
{
    // Ids in these ranges count as dates by number alone. Any other id absent from codes gives an
    // empty code and so false.
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    const QString code = codes.value(id);
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // For example, "[Red]0.00" skips the d of Red inside the brackets and gives false, while
        // "yyyy-mm" returns true at its first y.
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\')
            ++i;
        else if (c == u'[')
            ++bracket;
        else if (c == u']')
            bracket = std::max(0, bracket - 1);
        else if (bracket == 0 && (c.toLower() == u'd' || c.toLower() == u'y'))
            return true;
    }
    return false;
}
// Reads a little-endian unsigned value of `bytes` bytes from offset `at`, as zip fields store
// them: the bytes 0x50 0x4b give 0x4b50. The range at to at+bytes must lie inside b.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Negative window bits mean raw deflate data with no zlib header, as zip entries hold it. The call
// succeeds only if one Z_FINISH pass ends the stream and fills exactly outSize bytes.
bool inflateRaw(const QByteArray &in, qsizetype outSize, QByteArray &out)
{
    out.resize(outSize);
    z_stream s = {};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        return false;
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    inflateEnd(&s);
    return rc == Z_STREAM_END && s.total_out == uLong(outSize);
}

// "B12" -> row 11 and column 1, both from 0.
void cellOf(QStringView ref, int &row, int &col)
{
    col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].unicode() - 'A' + 1);
    --col;
    row = ref.mid(i).toInt() - 1;
}

// The text of the element the reader stands on, with its <t> runs joined; the phonetic
// reading of East Asian text (<rPh>) is not part of the cell's text.
QString textOf(QXmlStreamReader &x)
{
    QString text;
    // Stops at the end tag matching the element being read, so nested rich-text runs are walked
    // through on the way to their <t> elements.
    const QString endName = x.name().toString();
    while (!x.atEnd()) {
        x.readNext();
        // Skipping the whole phonetic element drops any <t> inside it as well.
        if (x.isStartElement() && x.name() == u"rPh")
            x.skipCurrentElement();
        else if (x.isStartElement() && x.name() == u"t")
            text += x.readElementText();
        else if (x.isEndElement() && x.name() == endName)
            break;
    }
    return text;
}
} // namespace

XlsxReader::XlsxReader(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = f.errorString();
        return;
    }
    // The whole file is read and every entry unpacked before any XML is parsed.
    readZip(f.readAll());
    if (!ok())
        return;

    QXmlStreamReader book(entry(QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == u"sheet")
            m_sheetNames << book.attributes().value(QLatin1String("name")).toString();
    }

    // Shared strings are kept by position, because a cell of type s names its string by number.
    QStringList shared;
    QXmlStreamReader sst(entry(QStringLiteral("xl/sharedStrings.xml")));
    while (!sst.atEnd()) {
        sst.readNext();
        if (sst.isStartElement() && sst.name() == u"si")
            shared << textOf(sst);
    }

    // Fills by index, then the fill of each cell style by index, and whether its number format
    // shows a date.
    QStringList fills;
    QList<QString> styleFills;
    QList<bool> styleDates;
    QHash<int, QString> formatCodes;
    // Styles are read in a single pass, and each xf looks up its fill and format at once. The
    // fills and numFmt codes must therefore come before cellXfs in the XML to be found.
    QXmlStreamReader styles(entry(QStringLiteral("xl/styles.xml")));
    bool inFills = false, inXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        const auto name = styles.name();
        // A fill keeps the last six digits of its fgColor rgb, dropping the alpha, so FFFF0000
        // gives FF0000. A fill without fgColor stays empty.
        if (styles.isStartElement()) {
            const auto a = styles.attributes();
            if (name == u"fills")
                inFills = true;
            else if (name == u"cellXfs")
                inXfs = true;
            else if (name == u"numFmt")
                formatCodes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                   a.value(QLatin1String("formatCode")).toString());
            else if (inFills && name == u"fill")
                fills << QString();
            else if (inFills && name == u"fgColor" && !fills.isEmpty())
                fills.last() = a.value(QLatin1String("rgb")).toString().right(6);
            else if (inXfs && name == u"xf") {
                // Each xf is appended at its own index, so a cell's s attribute indexes styleFills
                // and styleDates directly. A fillId outside fills gives an empty colour.
                styleFills << fills.value(a.value(QLatin1String("fillId")).toInt());
                styleDates << isDateFormat(a.value(QLatin1String("numFmtId")).toInt(), formatCodes);
            }
        } else if (styles.isEndElement()) {
            if (name == u"fills")
                inFills = false;
            else if (name == u"cellXfs")
                inXfs = false;
        }
    }

    readSheet(entry(firstSheetPath()), shared, styleFills, styleDates);
}

// The first sheet of the workbook is the one its relationships name for the first <sheet>;
// writers name the part as they like.
QString XlsxReader::firstSheetPath() const
{
    // This path is used when the workbook names no sheet id or when no relationship matches it.
    const QString fallback = QStringLiteral("xl/worksheets/sheet1.xml");
    QString relId;
    QXmlStreamReader book(entry(QStringLiteral("xl/workbook.xml")));
    // Only the first sheet is looked at. Its id attribute is matched by local name, whatever
    // namespace prefix it carries.
    while (!book.atEnd() && relId.isEmpty()) {
        book.readNext();
        if (book.isStartElement() && book.name() == u"sheet")
            for (const QXmlStreamAttribute &a : book.attributes())
                if (a.name() == u"id")
                    relId = a.value().toString();
    }
    QXmlStreamReader rels(entry(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd() && !relId.isEmpty()) {
        rels.readNext();
        if (!rels.isStartElement() || rels.name() != u"Relationship" ||
            rels.attributes().value(QLatin1String("Id")) != relId)
            continue;
        const QString target = rels.attributes().value(QLatin1String("Target")).toString();
        // An absolute target counts from the package root and a relative one from xl/, so
        // worksheets/sheet1.xml gives xl/worksheets/sheet1.xml.
        if (target.startsWith(u'/'))
            return target.mid(1);
        return QStringLiteral("xl/") + target;
    }
    return fallback;
}

void XlsxReader::readZip(const QByteArray &zip)
{
    // The end record, then the central directory it points to.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The end record needs 22 bytes, so a signature found nearer the end of the data than that is
    // rejected.
    if (end < 0 || end + 22 > zip.size()) {
        m_error = QStringLiteral("not a zip file");
        return;
    }
    // Offset 10 of the end record holds the total entry count, and offset 16 the offset where the
    // central directory starts.
    const quint32 count = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    for (quint32 i = 0; i < count; ++i) {
        // Each central header is at least 46 bytes long and must begin with its own signature.
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50) {
            m_error = QStringLiteral("broken central directory");
            return;
        }
        const quint32 method = le(zip, at + 10, 2);
        const quint32 packed = le(zip, at + 20, 4);
        const quint32 size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2);
        const quint32 extra = le(zip, at + 30, 2);
        const quint32 comment = le(zip, at + 32, 2);
        const quint32 local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        // The next central header follows this one's variable-length name, extra and comment
        // fields.
        at += 46 + nameLength + extra + comment;

        if (local + 30 > quint32(zip.size()) || le(zip, local, 4) != 0x04034b50) {
            m_error = QStringLiteral("broken entry %1").arg(name);
            return;
        }
        // The local header's own name and extra lengths are used here, since they may differ from
        // the central ones. The data starts right after them.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        const QByteArray raw = zip.mid(data, packed);
        QByteArray content;
        // Method 0 means stored and 8 means deflated. Any other method stops the whole read.
        if (method == 0)
            content = raw;
        else if (method != 8 || !inflateRaw(raw, size, content)) {
            m_error = QStringLiteral("cannot unpack %1").arg(name);
            return;
        }
        // A later entry with the same name replaces the earlier one.
        m_entries.insert(name, content);
    }
}

void XlsxReader::readSheet(const QByteArray &xml, const QStringList &shared, const QList<QString> &styleFills,
                           const QList<bool> &styleDates)
{
    // An empty sheet means its entry was missing from the zip.
    if (xml.isEmpty()) {
        m_error = QStringLiteral("no first sheet");
        return;
    }
    QXmlStreamReader x(xml);
    // Rows and cells may leave out their reference: they then follow the one before.
    int currentRow = -1;
    int nextCol = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            const auto r = x.attributes().value(QLatin1String("r"));
            // For example, r="5" gives row 4. A row without r follows the one before, so when the
            // first row has no r it becomes row 0.
            currentRow = r.isEmpty() ? currentRow + 1 : r.toInt() - 1;
            // Columns restart at A on every row, so cells without a reference count from column 0.
            nextCol = 0;
            continue;
        }
        if (x.name() == u"col") {
            // Excel keeps a width of n characters as the pixels of n digits of 7 pixels and 5 of
            // padding, in 1/256ths of a digit.
            const auto a = x.attributes();
            // Width 10.7109375 gives round(74.98) = 75 pixels, and (75-5)/7 = 10 characters.
            const double pixels = std::round(a.value(QLatin1String("width")).toDouble() * 7);
            // The 1-based, inclusive min and max set every column in the range to the same width.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt();
                 ++c)
                m_widths.insert(c, (pixels - 5) / 7);
        } else if (x.name() == u"c") {
            const auto a = x.attributes();
            // Cells met before any row element go to row 0. A cell's own reference overrides both
            // its row and its column.
            int row = std::max(currentRow, 0), col = nextCol;
            if (const auto ref = a.value(QLatin1String("r")); !ref.isEmpty())
                cellOf(ref, row, col);
            // The next cell without a reference falls just right of this one.
            nextCol = col + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            Cell cell;
            const int style = a.value(QLatin1String("s")).toInt();
            cell.fill = styleFills.value(style);
            cell.isText = type == u"inlineStr" || type == u"s" || type == u"str";
            // Only numeric cells, with no t or with t=n, can be dates, and only when their style's
            // format shows one. For example, a style with numFmtId 14 gives isDate.
            cell.isDate = (type.isEmpty() || type == u"n") && styleDates.value(style);
            QString value;
            // Reads to the cell's end tag, taking the <v> value or the inline <is> text. A
            // formula's <f> is passed over, so only its cached value is kept.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"v")
                    value = x.readElementText();
                else if (x.isStartElement() && x.name() == u"is")
                    value = textOf(x);
                else if (x.isEndElement() && x.name() == u"c")
                    break;
            }
            // A shared-string index outside the table gives an empty text.
            cell.text = type == u"s" ? shared.value(value.toInt()) : value;
            // Rows and cells are padded with empty ones, so a position in m_rows matches the
            // sheet's row and column from 0.
            while (m_rows.size() <= row)
                m_rows.append(QList<Cell>());
            QList<Cell> &cells = m_rows[row];
            while (cells.size() <= col)
                cells.append(Cell());
            cells[col] = cell;
        }
    }
    // When the XML is broken, the error is kept while the cells read before it stay in m_rows.
    if (x.hasError())
        m_error = x.errorString();
}

QStringList XlsxReader::rowTexts(int row, int columns) const
{
    QStringList texts;
    // A row past the end of m_rows gives an empty list, so every one of its texts comes back
    // empty.
    const QList<Cell> cells = m_rows.value(row);
    for (int c = 0; c < columns; ++c)
        texts << cells.value(c).text;
    return texts;
}
