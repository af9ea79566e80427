/*
 * Shared ways to send a report out: a maximized preview window, a printer chosen in the print
 * dialog, or a PDF file written under a progress dialog that can cancel it. writeChosenPdf asks
 * before replacing an existing file and passes the outcome to its callback. folderName, folder and
 * pathIn put output files in the configured folder, or in the documents folder when none is set.
 */
#include "reportoutput.h"

#include "reports/reportpreview.h"
#include "reports/reportrenderer.h"
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/filedialogs.h"
#include "ui/messageservice.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStandardPaths>

namespace ReportOutput {

ReportPreview *preview(AppContext &context, const ReportTemplate &layout, ReportData data, QWidget *parent)
{
    auto *window = new ReportPreview(context, layout, std::move(data), parent);
    // Opened small, the page is unreadable and the tool bar hides "Tutup" in its overflow.
    window->showMaximized();
    window->raise();
    window->activateWindow();
    return window;
}

PdfExport::Result writePdf(AppContext &context, const ReportTemplate &layout, const ReportData &data,
                           const QString &path, QWidget *parent)
{
    // The range is the page count, so the page numbers from the callback move the bar directly.
    QProgressDialog progress(QStringLiteral("Menulis PDF..."), QStringLiteral("Batal"), 0,
                             ReportRenderer(layout, data).pageCount(), parent);
    progress.setObjectName(QStringLiteral("pdfProgress"));
    progress.setWindowTitle(QStringLiteral("Export ke PDF"));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog is window-modal and appears only if writing lasts longer than 400 ms.
    progress.setMinimumDuration(400);
    progress.setValue(0);
    // The callback returns false once Batal is pressed.
    const PdfExport::Result result = PdfExport::write(layout, data, path, [&progress](int page, int) {
        progress.setValue(page);
        return !progress.wasCanceled();
    });
    // The dialog is closed before any failure message appears.
    progress.reset();
    // A cancel is not a failure and shows nothing.
    if (!result.written && !result.cancelled)
        Failure::show(context.messages, QStringLiteral("Ralat!.. export ke PDF gagal."), result.error);
    return result;
}

void writeChosenPdf(AppContext &context, const ReportTemplate &layout, ReportData data, const QString &path,
                    QWidget *parent, std::function<void(const PdfExport::Result &)> done)
{
    // data and path are copied into the callback, and parent is watched through QPointer, which
    // becomes null if the widget is deleted meanwhile. context and layout are held by reference,
    // so they must outlive the confirmation.
    const auto write = [&context, &layout, data = std::move(data), path, parent = QPointer<QWidget>(parent),
                        done = std::move(done)](bool yes) {
        PdfExport::Result result;
        // A refusal reports cancelled, with nothing written.
        result.cancelled = !yes;
        if (yes)
            result = writePdf(context, layout, data, path, parent);
        done(result);
    };
    // A file that does not exist yet is written at once, without asking.
    if (!QFileInfo::exists(path)) {
        write(true);
        return;
    }
    context.messages->confirm(
        QStringLiteral("Fail %1 telah ada. Gantikan fail ini?").arg(QDir::toNativeSeparators(path)), write);
}

QString folderName(const AppSettings &settings)
{
    if (!settings.outputFolder.isEmpty())
        return settings.outputFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString folder(const AppContext &context)
{
    const QString dir = folderName(context.settings);
    // Creates the folder and any missing parents; a failure is not reported here.
    QDir().mkpath(dir);
    return dir;
}

QString pathIn(const AppContext &context, const QString &fileName)
{
    return QDir(folder(context)).filePath(fileName);
}

QString doneMessage()
{
    return QStringLiteral("Export ke PDF siap...");
}

} // namespace ReportOutput

void ReportOutput::print(AppContext &context, const ReportTemplate &layout, const ReportData &data,
                         QWidget *parent, const QString &failureText)
{
    QPrinter printer(QPrinter::HighResolution);
    // The page layout is set before the dialog, so the dialog opens with the report's paper.
    printer.setPageLayout(ReportRenderer::pageLayout(layout));
    QPrintDialog dialog(&printer, parent);
    FileDialogs::guard(&dialog); // its file-name completer lists a folder
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A rendering failure shows the caller's own text.
    if (!ReportRenderer(layout, data).render(&printer))
        context.messages->error(failureText);
}

QLabel *ReportOutput::heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(14);
    label->setFont(f);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}
