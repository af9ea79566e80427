#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

// A report layout as data. Positions and sizes are millimetres: left edges from the left margin,
// tops from the top of the band.
struct ReportItem {
    enum class Kind {
        Text,     // the text itself
        Field,    // the value of the column named by text
        Variable, // the variable named by text, as the handler set it
        LineNo,   // the running number of the row, from 1, across pages
        Date,     // today's date in the short date format
    };
    enum class Format { Plain, TwoDecimals, Date }; // Date: a stored ISO date shown as the short date

    Kind kind = Kind::Text;
    QString text;
    double left = 0;
    double width = 0;
    double pointSize = 0; // 0: the template's size
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    double top = 0;
    double height = 5;
    Format format = Format::Plain;
    bool clip = false; // data that may run long is cut at its width
    bool shrink = false; // made smaller to fit its width rather than cut (the amount in words)

    // An item as the report layouts place them, `height` high; a field's value is cut at its
    // width.
    static ReportItem at(double height, Kind kind, const QString &text, double left, double width, double top,
                         double pointSize = 0, bool bold = false, Qt::Alignment align = Qt::AlignLeft)
    {
        ReportItem i;
        i.kind = kind;
        i.text = text;
        i.left = left;
        i.width = width;
        i.top = top;
        i.height = height;
        i.pointSize = pointSize;
        i.bold = bold;
        i.align = align;
        i.clip = kind == Kind::Field;
        return i;
    }
};

// A horizontal rule from left to right at top; a double rule adds a second line under it.
struct ReportRule {
    double left = 0;
    double right = 0;
    double top = 0;
    bool doubleRule = false;
};

struct ReportBand {
    double height = 0; // 0: the band is absent
    QList<ReportItem> items;
    QList<ReportRule> rules;
    bool present() const { return height > 0; }
};

// What a PDF of the report allows its reader, and how a viewer opens it.
struct PdfSettings {
    bool encrypt = false; // permissions apply only to an encrypted document
    bool allowPrint = true;
    bool allowModify = true;
    bool allowCopy = true;
    bool allowAnnotate = true;
    bool hideToolbar = false;
    bool hideMenubar = false;
    bool hideWindowUI = false;
    bool fitWindow = false;
};

struct ReportTemplate {
    QString name;
    QString pdfName; // the file name the PDF export proposes
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};
    QString fontFamily = QStringLiteral("Arial");
    double pointSize = 10;

    ReportBand title;   // once, at the top of the first page
    ReportBand header;  // at the top of every page, under the title on the first
    ReportBand data;    // once per row
    ReportBand summary; // once, after the last row

    PdfSettings pdf;
};
