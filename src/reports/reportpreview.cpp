/*
 * Shows one report in a window-modal dialog built around a print preview widget, with a toolbar
 * for printing, PDF export, zoom, fit and page moves. The preview widget asks for pages through
 * paintRequested, and paint answers by running a fresh ReportRenderer over the kept layout and
 * rows. The page label is refreshed after each toolbar jump, after each preview change and after
 * scrolling. Printing reuses the same QPrinter the preview draws on, so the page layout set in the
 * constructor carries into the print dialog, while PDF export hands the rows to ReportOutput.
 */
#include "reportpreview.h"

#include "reports/reportoutput.h"
#include "reports/reportrenderer.h"
#include "reports/savefilechooser.h"
#include "ui/appcontext.h"
#include "ui/filedialogs.h"
#include "ui/messageservice.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

// The layout is held by reference and must outlive the dialog; the rows are moved in and kept, so
// every repaint and export sees the same data.
ReportPreview::ReportPreview(AppContext &context, const ReportTemplate &layout, ReportData data,
                             QWidget *parent)
    : QDialog(parent), m_context(context), m_layout(layout), m_data(std::move(data)),
      m_pdfName(layout.pdfName)
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(QStringLiteral("Pratonton Lapuran"));
    // With this flag the dialog deletes itself once closed, which is what ends the life of the
    // rows it keeps.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);

    // The printer must exist before the preview widget, which is built on it; it is not a child
    // object, so the destructor frees it.
    m_printer = new QPrinter(QPrinter::HighResolution);
    m_printer->setPageLayout(ReportRenderer::pageLayout(m_layout));
    m_printer->setDocName(m_layout.name);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewTools"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_view = new QPrintPreviewWidget(m_printer, this);
    m_view->setObjectName(QStringLiteral("previewPages"));
    // The widget emits paintRequested whenever it needs its pages, on first show and on layout
    // changes, so paint may run many times.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paint);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::showPage);
    // Scrolling moves the current page without telling: the page shown follows the scroll bar.
    if (auto *area = m_view->findChild<QAbstractScrollArea *>())
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::showPage,
                Qt::QueuedConnection);

    QStyle *s = style();
    // Adds one toolbar action; slot may be a member function pointer or a lambda, and an empty key
    // sequence leaves the action without a shortcut.
    const auto add = [&](const char *name, const QString &text, QStyle::StandardPixmap icon,
                         const QKeySequence &keys, auto slot) {
        QAction *action = bar->addAction(s->standardIcon(icon), text);
        action->setObjectName(QString::fromLatin1(name));
        if (!keys.isEmpty())
            action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("previewPrint", QStringLiteral("Cetak"), QStyle::SP_DialogOkButton, QKeySequence::Print,
        &ReportPreview::printReport);
    add("previewPdf", QStringLiteral("Export ke PDF"), QStyle::SP_DialogSaveButton, QKeySequence::Save,
        &ReportPreview::exportPdf);
    bar->addSeparator();
    add("previewZoomIn", QStringLiteral("Besarkan"), QStyle::SP_ArrowUp, QKeySequence::ZoomIn,
        [this] { m_view->zoomIn(); });
    add("previewZoomOut", QStringLiteral("Kecilkan"), QStyle::SP_ArrowDown, QKeySequence::ZoomOut,
        [this] { m_view->zoomOut(); });
    add("previewFitWidth", QStringLiteral("Muat Lebar"), QStyle::SP_TitleBarMaxButton, QKeySequence(),
        [this] { m_view->fitToWidth(); });
    add("previewFitPage", QStringLiteral("Muat Halaman"), QStyle::SP_TitleBarNormalButton, QKeySequence(),
        [this] { m_view->fitInView(); });
    bar->addSeparator();
    add("previewFirst", QStringLiteral("Pertama"), QStyle::SP_MediaSkipBackward, QKeySequence(Qt::Key_Home),
        [this] {
            // The label is refreshed directly after each jump rather than waiting on a signal from
            // the view.
            m_view->setCurrentPage(1);
            showPage();
        });
    add("previewPrevious", QStringLiteral("Sebelum"), QStyle::SP_MediaSeekBackward,
        QKeySequence(Qt::Key_PageUp), [this] {
            // Pages count from 1, so Previous stops at the first page; on page 1 it stays on 1.
            m_view->setCurrentPage(qMax(1, m_view->currentPage() - 1));
            showPage();
        });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("previewPage"));
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(m_pageLabel);
    add("previewNext", QStringLiteral("Seterusnya"), QStyle::SP_MediaSeekForward,
        QKeySequence(Qt::Key_PageDown), [this] {
            // Clamped to the page count, so Next on the last page stays there.
            m_view->setCurrentPage(qMin(pageCount(), m_view->currentPage() + 1));
            showPage();
        });
    add("previewLast", QStringLiteral("Akhir"), QStyle::SP_MediaSkipForward, QKeySequence(Qt::Key_End),
        [this] {
            m_view->setCurrentPage(pageCount());
            showPage();
        });
    bar->addSeparator();
    add("previewClose", QStringLiteral("Tutup"), QStyle::SP_DialogCloseButton, QKeySequence(),
        &QDialog::close);

    auto *layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(bar);
    layoutBox->addWidget(m_view, 1);

    // Most of the main window, or of the screen when there is none.
    QSize size(1100, 760);
    // The dialog takes 95% of the parent's window, else 85% of the screen, else 1100×760; for
    // example a 1000×700 window gives 950×665.
    if (parent)
        size = parent->window()->size() * 0.95;
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        size = screen->availableSize() * 0.85;
    // Never below 800×600: an 800×600 window gives 760×570, which is raised to 800×600.
    resize(size.expandedTo(QSize(800, 600)));
    m_view->fitToWidth();
}

ReportPreview::~ReportPreview()
{
    delete m_printer;
}

int ReportPreview::pageCount() const
{
    return m_view->pageCount();
}
int ReportPreview::currentPage() const
{
    return m_view->currentPage();
}

// A new renderer per request re-formats the money and date columns each time the preview repaints.
void ReportPreview::paint(QPrinter *printer)
{
    ReportRenderer(m_layout, m_data).render(printer);
}

void ReportPreview::showPage()
{
    m_pageLabel->setText(
        QStringLiteral("Halaman %1 / %2").arg(m_view->currentPage()).arg(m_view->pageCount()));
}

// The dialog edits m_printer itself, so the chosen printer and its settings stay for the next
// print and the preview.
void ReportPreview::printReport()
{
    QPrintDialog dialog(m_printer, this);
    FileDialogs::guard(&dialog); // its file-name completer lists a folder
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Prints through the view, which emits paintRequested again on the chosen printer, so the
    // printout comes from the same paint path as the preview.
    m_view->print();
}

void ReportPreview::exportPdf()
{
    const QString path = SaveFileChooser::choose(this, ReportOutput::pathIn(m_context, m_pdfName));
    // An empty path means the clerk cancelled the file chooser; nothing is written.
    if (path.isEmpty())
        return;
    // The callback captures the message service rather than the dialog; only a written file gets
    // the done message, and a kept old file or a failure shows nothing here.
    MessageService *messages = m_context.messages;
    ReportOutput::writeChosenPdf(m_context, m_layout, m_data, path, this,
                                 [messages](const PdfExport::Result &r) {
                                     if (r.written)
                                         messages->information(ReportOutput::doneMessage());
                                 });
}
