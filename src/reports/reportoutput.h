#pragma once

#include "reports/pdfexport.h"
#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

#include <QString>
#include <functional>

class QLabel;
class QWidget;
class ReportPreview;
struct AppContext;
struct AppSettings;

// What the report handlers share: the preview over a window, and a PDF written under a
// progress window.
namespace ReportOutput {
// The preview window, shown over parent; it keeps its rows until it is closed.
ReportPreview *preview(AppContext &context, const ReportTemplate &layout, ReportData data, QWidget *parent);

// Writes the PDF with a progress window; failures are shown through the message service.
PdfExport::Result writePdf(AppContext &context, const ReportTemplate &layout, const ReportData &data,
                           const QString &path, QWidget *parent);

// Writes the PDF to a file the clerk chose, asking first when a file of that name exists;
// done runs afterwards with what came of it (cancelled when the clerk kept the old file).
void writeChosenPdf(AppContext &context, const ReportTemplate &layout, ReportData data, const QString &path,
                    QWidget *parent, std::function<void(const PdfExport::Result &)> done);

// Prints on a printer the clerk chooses in the system print dialog; a failure is shown with
// failureText.
void print(AppContext &context, const ReportTemplate &layout, const ReportData &data, QWidget *parent,
           const QString &failureText);
// The bold centred heading a report window opens with.
QLabel *heading(const QString &text, QWidget *parent);

// The folder of the report files: the setting, else the user's documents folder.
QString folderName(const AppSettings &settings);
// The same folder, made when it is missing.
QString folder(const AppContext &context);
QString pathIn(const AppContext &context, const QString &fileName);

// The message after an export.
QString doneMessage();
} // namespace ReportOutput
