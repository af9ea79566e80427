/*
 * A dialog showing the four summary charts in a two-by-two grid, with a year selector, a hover
 * line, and print, PDF and PNG buttons. m_figures is the shared state. bt_paparClick reloads
 * everything. sb_tahunChange reloads only the year's months when figures are already loaded.
 * showCharts rebuilds the chosen views from m_figures and enables the outputs only while figures
 * are held. Hover text from the charts goes to showHover, which sets the label and a tooltip.
 * eventFilter answers Qt's own tooltip requests on the views with the same text. Printing and
 * saving use the loaded figures without reading the database again.
 */
#include "summarywindow.h"

#include "core/clock.h"
#include "reports/reportoutput.h"
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"

#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// Indexed by each Kind value, so the order must match the enum.
const char *const viewNames[] = {"cv_status", "cv_tahunan", "cv_bulanan", "cv_baki"};
}

SummaryWindow::SummaryWindow(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("RingkasanKhairat"));
    setWindowTitle(QStringLiteral("RINGKASAN KHAIRAT"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ReportOutput::heading(QStringLiteral("RINGKASAN KHAIRAT"), this));

    auto *row = new QHBoxLayout;
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("sb_tahun"));
    m_year->setRange(1900, 9999);
    // Uses the session's working year when one is set, else the current year.
    m_year->setValue(context.session.tahunsemasa > 0 ? context.session.tahunsemasa : Clock::today().year());
    // Read once the year is typed whole, not at every digit.
    m_year->setKeyboardTracking(false);
    auto *refresh = new QPushButton(QStringLiteral("PAPAR"), this);
    refresh->setObjectName(QStringLiteral("bt_papar"));
    row->addWidget(new QLabel(QStringLiteral("TAHUN PENERIMAAN DAN PEMBAYARAN"), this));
    row->addWidget(m_year);
    row->addWidget(refresh);
    row->addStretch();
    layout->addLayout(row);

    auto *grid = new QGridLayout;
    for (SummaryCharts::Kind kind : SummaryCharts::kinds) {
        auto *view = new QChartView(this);
        view->setObjectName(QString::fromLatin1(viewNames[kind]));
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(420, 260);
        // A chart view receives mouse and tooltip events on its viewport, so the filter is
        // installed there.
        view->viewport()->installEventFilter(this);
        m_views[kind] = view;
        grid->addWidget(view, kind / 2, kind % 2);
    }
    layout->addLayout(grid, 1);
    m_hover = new QLabel(this);
    m_hover->setObjectName(QStringLiteral("l_nilai"));
    // Keeps one text line of space, so the layout does not shift when hover text appears or
    // clears.
    m_hover->setMinimumHeight(m_hover->fontMetrics().height());
    layout->addWidget(m_hover);

    auto *buttons = new QHBoxLayout;
    m_print = new QPushButton(QStringLiteral("CETAK"), this);
    m_print->setObjectName(QStringLiteral("bt_cetak"));
    m_pdf = new QPushButton(QStringLiteral("SIMPAN PDF"), this);
    m_pdf->setObjectName(QStringLiteral("bt_pdf"));
    m_png = new QPushButton(QStringLiteral("SIMPAN PNG"), this);
    m_png->setObjectName(QStringLiteral("bt_png"));
    auto *close = new QPushButton(QStringLiteral("TUTUP"), this);
    close->setObjectName(QStringLiteral("bt_tutup"));
    buttons->addStretch();
    for (QPushButton *b : {m_print, m_pdf, m_png, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(1080, 780);

    connect(refresh, &QPushButton::clicked, this, &SummaryWindow::bt_paparClick);
    connect(m_year, &QSpinBox::valueChanged, this, &SummaryWindow::sb_tahunChange);
    connect(m_print, &QPushButton::clicked, this, &SummaryWindow::bt_cetakClick);
    connect(m_pdf, &QPushButton::clicked, this, &SummaryWindow::bt_pdfClick);
    connect(m_png, &QPushButton::clicked, this, &SummaryWindow::bt_pngClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    PageButtons::apply(this);
    // Loads and draws the charts before the dialog is first shown.
    bt_paparClick();
}

void SummaryWindow::bt_paparClick()
{
    try {
        // The status and year charts follow the session's working year. The money charts follow
        // the year in the spin box.
        m_figures = SummaryFigures::read(m_context.db, m_context.session.tahunsemasa, m_year->value(),
                                         Clock::today());
    } catch (const std::exception &e) {
        // After a failure the figures are dropped, which leaves empty charts and disables every
        // output button.
        m_figures.reset();
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. ringkasan tidak dapat dibuat."),
                      QString::fromStdString(e.what()));
    }
    showCharts({SummaryCharts::Status, SummaryCharts::Years, SummaryCharts::Months, SummaryCharts::Balance});
}

void SummaryWindow::sb_tahunChange()
{
    // With nothing loaded yet, a change of year needs the full read.
    if (!m_figures) {
        bt_paparClick();
        return;
    }
    try {
        m_figures->readMonths(m_context.db, m_year->value(), Clock::today());
    } catch (const std::exception &e) {
        m_figures.reset();
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. ringkasan tidak dapat dibuat."),
                      QString::fromStdString(e.what()));
        showCharts(
            {SummaryCharts::Status, SummaryCharts::Years, SummaryCharts::Months, SummaryCharts::Balance});
        return;
    }
    // The status and year charts do not depend on the chosen year, so they are left as they are.
    showCharts({SummaryCharts::Months, SummaryCharts::Balance});
}

void SummaryWindow::showCharts(std::initializer_list<SummaryCharts::Kind> kinds)
{
    for (SummaryCharts::Kind kind : kinds) {
        QChart *old = m_views[kind]->chart();
        if (m_figures)
            m_views[kind]->setChart(
                SummaryCharts::build(kind, *m_figures, [this](const QString &text) { showHover(text); }));
        else
            m_views[kind]->setChart(new QChart);
        delete old; // the view gives up a chart it no longer shows
    }
    // Clears text that referred to charts which have just been replaced.
    showHover(QString());
    for (QPushButton *b : {m_print, m_pdf, m_png})
        b->setEnabled(m_figures.has_value());
}

// The view asks for a tip of its own once the mouse rests; without an answer Qt would take away
// the value just shown.
bool SummaryWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (m_hover->text().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), m_hover->text(), qobject_cast<QWidget *>(watched));
        // The event is taken here, so the view's own tooltip handling never runs.
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SummaryWindow::showHover(const QString &text)
{
    m_hover->setText(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), text, this);
}

void SummaryWindow::bt_cetakClick()
{
    if (!m_figures)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, this);
    // A cancelled dialog prints nothing and shows no message.
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_context.messages->error(QStringLiteral("Ralat!.. ringkasan tidak dapat dicetak."));
        return;
    }
    // The painter starts at the printable area's corner.
    SummaryCharts::paintPage(painter, QRectF(0, 0, printer.width(), printer.height()), *m_figures,
                             m_context.settings.societyName, Clock::today());
    painter.end();
}

void SummaryWindow::bt_pdfClick()
{
    if (!m_figures)
        return;
    // The PDF is named by the chosen year and placed in the output folder.
    const QString path = ReportOutput::pathIn(m_context, SummaryCharts::pdfName(*m_figures));
    const QString error =
        SummaryCharts::writePdf(*m_figures, m_context.settings.societyName, Clock::today(), path);
    if (!error.isEmpty()) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. export ke PDF gagal."), error);
        return;
    }
    m_context.messages->information(QStringLiteral("Ringkasan disimpan dalam PDF.  NAMA FAIL : ") +
                                    QDir::toNativeSeparators(path));
}

void SummaryWindow::bt_pngClick()
{
    if (!m_figures)
        return;
    QStringList names;
    // Stops at the first picture that fails. Pictures already written stay on disk.
    for (SummaryCharts::Kind kind : SummaryCharts::kinds) {
        const QString name = SummaryCharts::pngName(kind, *m_figures);
        const QString error =
            SummaryCharts::writePng(kind, *m_figures, ReportOutput::pathIn(m_context, name));
        if (!error.isEmpty()) {
            Failure::show(m_context.messages, QStringLiteral("Ralat!.. carta tidak dapat disimpan."), error);
            return;
        }
        names << name;
    }
    // The message lists only the file names, under the folder they were written to.
    m_context.messages->information(
        QStringLiteral("Carta disimpan sebagai PNG dalam folder %1 :\n%2")
            .arg(QDir::toNativeSeparators(ReportOutput::folder(m_context)), names.join(u'\n')));
}
