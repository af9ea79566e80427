#pragma once

#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

#include <functional>

class QPagedPaintDevice;

// Paints a report layout filled with its rows on any paged device: the preview's and the
// system's printers and the PDF writer all go through render(). A row that does not fit starts a
// new page, under the column header again; the row numbers count on across pages.
class ReportRenderer {
public:
    // The data must outlive the renderer.
    ReportRenderer(const ReportTemplate &layout, const ReportData &data);

    static QPageLayout pageLayout(const ReportTemplate &layout);

    int pageCount() const;

    // Called after each page with its number from 1 and the page count; false stops the report.
    using Progress = std::function<bool(int page, int pages)>;

    // Sets the device's page layout and paints every page; false when it could not paint or the
    // progress callback stopped it.
    bool render(QPagedPaintDevice *device, const Progress &progress = {}) const;

private:
    struct Placement {
        int firstPageRows = 0;
        int otherPageRows = 0;
        bool summaryOnNewPage = false;
    };
    Placement placement() const;
    QString fixedText(const ReportItem &item) const;

    const ReportTemplate &m_layout;
    const ReportData &m_data;
    // Money columns printed with two decimals, formatted once per value: by item index.
    QList<QList<QString>> m_formatted;
};
