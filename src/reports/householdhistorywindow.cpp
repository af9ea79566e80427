/*
 * Reads the history of one head's household through HouseholdHistory::build, shows it in a table,
 * and offers the same data for preview, print and PDF. showHousehold keeps the history only when
 * it was read and found. The three output slots do nothing until then, and each rebuilds the
 * ReportData from the kept history with the current settings. The grid is drawn from the same
 * ReportData as the printout, mapping its tajuk, t, k, nama and perkara columns onto five grid
 * columns with spans.
 */
#include "householdhistorywindow.h"

#include "reports/reportoutput.h"
#include "reports/reportpreview.h"
#include "reports/reportstore.h"
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"

#include "ui_householdhistorywindow.h"
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

HouseholdHistoryWindow::HouseholdHistoryWindow(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), ui(new Ui::HouseholdHistoryWindow)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    connect(ui->bt_pratonton, &QPushButton::clicked, this, &HouseholdHistoryWindow::bt_pratontonClick);
    connect(ui->bt_cetak, &QPushButton::clicked, this, &HouseholdHistoryWindow::bt_cetakClick);
    connect(ui->bt_pdf, &QPushButton::clicked, this, &HouseholdHistoryWindow::bt_pdfClick);
    connect(ui->bt_tutup, &QPushButton::clicked, this, &QDialog::close);
    PageButtons::apply(this);
}

HouseholdHistoryWindow::~HouseholdHistoryWindow()
{
    delete ui;
}

bool HouseholdHistoryWindow::showHousehold(const QString &iclink)
{
    std::optional<HouseholdHistory> history;
    try {
        history = HouseholdHistory::build(ReportStore(m_context.db), iclink.trimmed());
    } catch (const std::exception &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. sejarah isi rumah tidak dapat dibaca."),
                      QString::fromStdString(e.what()));
        return false;
    }
    // On failure or not found, the earlier household and m_history stay as they were.
    if (!history->found) {
        m_context.messages->information(QStringLiteral("Tiada rekod isi rumah bagi ketua ini."));
        return false;
    }
    m_history = history;
    const ReportData d = m_history->reportData(m_context.settings);
    ui->l_ahlisejarah->setText(d.variables.value("ahli") + u'\n' + d.variables.value("alamat") + u'\n' +
                               d.variables.value("status"));
    ui->l_notasejarah->setText(d.variables.value("nota"));
    QTableWidget *grid = ui->sg_sejarah;
    // Spans are cleared first, because reused rows would otherwise keep the spans of the household
    // shown before.
    grid->clearSpans();
    grid->setRowCount(d.rowCount());
    const int tajuk = d.column("tajuk"), t1 = d.column("t1"), k1 = d.column("k1"), nama = d.column("nama"),
              perkara = d.column("perkara");
    for (int r = 0; r < d.rowCount(); ++r) {
        const auto put = [&](int column, const QString &text, bool bold) {
            auto *item = new QTableWidgetItem(text);
            if (bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            grid->setItem(r, column, item);
        };
        // Each of the five cells first gets a fresh empty item, so a cell this row leaves empty
        // does not keep earlier text.
        for (int c = 0; c < 5; ++c)
            grid->setItem(r, c, new QTableWidgetItem);
        // A title row shows its text in bold across all five columns and skips the rest of the
        // loop.
        if (!d.value(r, tajuk).isEmpty()) {
            put(0, d.value(r, tajuk), true);
            grid->setSpan(r, 0, 1, 5);
            continue;
        }
        // In each column a bold caption is shown in preference to a value. A row from reportData
        // fills only one of the two.
        for (int c = 0; c < 5; ++c) {
            if (!d.value(r, t1 + c).isEmpty())
                put(c, d.value(r, t1 + c), true);
            else if (!d.value(r, k1 + c).isEmpty())
                put(c, d.value(r, k1 + c), false);
        }
        // nama spans grid columns 1 and 2, like its printed field; perkara spans columns 1 to 4.
        if (!d.value(r, nama).isEmpty()) {
            put(1, d.value(r, nama), false);
            grid->setSpan(r, 1, 1, 2);
        } else if (!d.value(r, perkara).isEmpty()) {
            put(1, d.value(r, perkara), false);
            grid->setSpan(r, 1, 1, 4);
        }
    }
    grid->resizeColumnsToContents();
    // After fitting to contents, column 1 is kept at least 160 pixels wide.
    grid->setColumnWidth(1, qMax(grid->columnWidth(1), 160));
    for (QPushButton *b : {ui->bt_pratonton, ui->bt_cetak, ui->bt_pdf})
        b->setEnabled(true);
    return true;
}

void HouseholdHistoryWindow::bt_pratontonClick()
{
    // The preview's suggested PDF name carries the member number, matching the file bt_pdfClick
    // writes.
    if (m_history)
        ReportOutput::preview(m_context, HouseholdHistory::layout(),
                              m_history->reportData(m_context.settings), this)
            ->setPdfName(QStringLiteral("Sejarah_isi_rumah_%1.pdf").arg(m_history->noahli));
}

void HouseholdHistoryWindow::bt_cetakClick()
{
    if (!m_history)
        return;
    ReportOutput::print(m_context, HouseholdHistory::layout(), m_history->reportData(m_context.settings),
                        this, QStringLiteral("Ralat!.. sejarah isi rumah tidak dapat dicetak."));
}

void HouseholdHistoryWindow::bt_pdfClick()
{
    if (!m_history)
        return;
    // pathIn gives the full path in the output folder, and the file name carries the member
    // number.
    const QString path =
        ReportOutput::pathIn(m_context, QStringLiteral("Sejarah_isi_rumah_%1.pdf").arg(m_history->noahli));
    const PdfExport::Result r = ReportOutput::writePdf(m_context, HouseholdHistory::layout(),
                                                       m_history->reportData(m_context.settings), path, this);
    // Only a written file is announced, together with its path.
    if (r.written)
        m_context.messages->information(
            QStringLiteral("Sejarah isi rumah disimpan dalam PDF.  NAMA FAIL : ") + path);
}
