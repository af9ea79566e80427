#pragma once

#include "reports/reportdata.h"
#include "reports/reportrenderer.h"
#include "reports/reporttemplate.h"

#include <QString>

// A report written as a PDF file: painted by QPdfWriter, then given the layout's permissions and
// viewer settings. The file is replaced only once the whole document is ready.
namespace PdfExport {
struct Result {
    bool written = false;
    bool cancelled = false;
    QString error; // the cause when neither written nor cancelled
};

Result write(const ReportTemplate &layout, const ReportData &data, const QString &path,
             const ReportRenderer::Progress &progress = {});

// The document's bytes with the permissions and viewer settings applied; throws std::exception.
QByteArray applySettings(const QByteArray &pdf, const PdfSettings &settings);
} // namespace PdfExport
