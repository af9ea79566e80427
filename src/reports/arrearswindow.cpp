/*
 * Shows the arrears list for the session's working year in a grid. From there it sends the list to
 * preview, print, PDF or workbook, and sends reminder letters to one household or every household
 * listed. bt_paparClick() rebuilds m_list from the filters and refills the grid in the list's own
 * order, so a grid row index is also an index into m_list->rows. Every output reads m_list, not
 * the grid. enableOutputs() runs after each rebuild, on selection changes and on the checkbox for
 * all households, so the buttons follow what there is to output.
 */
#include "arrearswindow.h"

#include "core/clock.h"
#include "reports/registerworkbook.h"
#include "reports/reportoutput.h"
#include "reports/reportpreview.h"
#include "reports/reportstore.h"
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"

#include "ui_arrearswindow.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {
// The combo text that means no filter. bt_paparClick() maps it to an empty filter field.
const QString all = QStringLiteral("SEMUA");
}

ArrearsWindow::ArrearsWindow(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), ui(new Ui::ArrearsWindow)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    ui->sg_tertunggak->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    connect(ui->bt_papar, &QPushButton::clicked, this, &ArrearsWindow::bt_paparClick);
    connect(ui->bt_pratonton, &QPushButton::clicked, this, &ArrearsWindow::bt_pratontonClick);
    connect(ui->bt_cetak, &QPushButton::clicked, this, &ArrearsWindow::bt_cetakClick);
    connect(ui->bt_pdf, &QPushButton::clicked, this, &ArrearsWindow::bt_pdfClick);
    connect(ui->bt_excel, &QPushButton::clicked, this, &ArrearsWindow::bt_excelClick);
    connect(ui->bt_surat, &QPushButton::clicked, this, &ArrearsWindow::bt_suratClick);
    connect(ui->bt_suratpdf, &QPushButton::clicked, this, &ArrearsWindow::bt_suratpdfClick);
    connect(ui->bt_tutup, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->sg_tertunggak, &QTableWidget::itemSelectionChanged, this, &ArrearsWindow::enableOutputs);
    connect(ui->ck_semua, &QCheckBox::toggled, this, &ArrearsWindow::enableOutputs);
    PageButtons::apply(this);

    // If the towns cannot be read, the window stays open but empty, with no list built.
    try {
        ui->c_bandartunggak->addItems(ReportStore(m_context.db).towns());
    } catch (const std::exception &e) {
        Failure::show(m_context.messages,
                      QStringLiteral("Ralat!.. senarai yuran tertunggak tidak dapat dibaca."),
                      QString::fromStdString(e.what()));
        return;
    }
    // The list as it stands, at once: the filters narrow it afterwards.
    bt_paparClick();
}

ArrearsWindow::~ArrearsWindow()
{
    delete ui;
}

void ArrearsWindow::enableOutputs()
{
    const bool any = m_list && !m_list->rows.isEmpty();
    for (QPushButton *b : {ui->bt_pratonton, ui->bt_cetak, ui->bt_pdf, ui->bt_excel})
        b->setEnabled(m_list.has_value());
    const bool letters = any && !letterRows().isEmpty();
    ui->bt_surat->setEnabled(letters);
    ui->bt_suratpdf->setEnabled(letters);
}

QList<int> ArrearsWindow::letterRows() const
{
    QList<int> rows;
    if (!m_list)
        return rows;
    if (ui->ck_semua->isChecked()) {
        for (int r = 0; r < m_list->rows.size(); ++r)
            rows << r;
    } else if (const int r = ui->sg_tertunggak->currentRow();
               r >= 0 && r < m_list->rows.size() && !ui->sg_tertunggak->selectedItems().isEmpty()) {
        rows << r;
    }
    return rows;
}

ReportData ArrearsWindow::letters() const
{
    // The letters are dated today by the application's clock.
    return m_list ? m_list->letters(m_context.settings, Clock::today(), letterRows()) : ReportData();
}

void ArrearsWindow::bt_paparClick()
{
    ArrearsList::Filter filter;
    // The "SEMUA" entry maps to empty text, which the list reads as every status or every town.
    filter.status =
        ui->c_statustunggak->currentText() == all ? QString() : ui->c_statustunggak->currentText();
    filter.town = ui->c_bandartunggak->currentText() == all ? QString() : ui->c_bandartunggak->currentText();
    filter.minYears = ui->sp_mintahun->value();
    try {
        m_list = ArrearsList::build(ReportStore(m_context.db), m_context.session.tahunsemasa,
                                    m_context.settings.feeRenewal, filter);
    } catch (const std::exception &e) {
        // On failure every trace of the old list goes, so no output can run on stale rows.
        m_list.reset();
        ui->sg_tertunggak->setRowCount(0);
        ui->l_jumlahtunggak->clear();
        enableOutputs();
        Failure::show(m_context.messages,
                      QStringLiteral("Ralat!.. senarai yuran tertunggak tidak dapat dibaca."),
                      QString::fromStdString(e.what()));
        return;
    }
    QTableWidget *grid = ui->sg_tertunggak;
    // Cleared before the row count changes, so no selection carries over to a row that now holds
    // another household.
    grid->clearSelection();
    grid->setRowCount(int(m_list->rows.size()));
    for (int r = 0; r < m_list->rows.size(); ++r) {
        const QStringList cells = m_list->cells(r);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // Years and amount are right-aligned, as in the printed layout.
            if (c >= 8)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
    grid->resizeColumnsToContents();
    // Selecting the first row gives a single letter a target at once.
    if (grid->rowCount() > 0)
        grid->selectRow(0);
    ui->l_jumlahtunggak->setText(QStringLiteral("Jumlah isi rumah : %1     Jumlah tertunggak : RM %2")
                                     .arg(m_list->rows.size())
                                     .arg(ArrearsList::amountText(m_list->total)));
    enableOutputs();
}

void ArrearsWindow::bt_pratontonClick()
{
    if (m_list)
        ReportOutput::preview(m_context, ArrearsList::layout(), m_list->reportData(m_context.settings), this);
}

void ArrearsWindow::bt_cetakClick()
{
    if (!m_list)
        return;
    ReportOutput::print(m_context, ArrearsList::layout(), m_list->reportData(m_context.settings), this,
                        QStringLiteral("Ralat!.. senarai tidak dapat dicetak."));
}

void ArrearsWindow::bt_pdfClick()
{
    if (!m_list)
        return;
    const QString path =
        ReportOutput::pathIn(m_context, QStringLiteral("Senarai_yuran_tertunggak_%1.pdf").arg(m_list->year));
    const PdfExport::Result r = ReportOutput::writePdf(m_context, ArrearsList::layout(),
                                                       m_list->reportData(m_context.settings), path, this);
    if (r.written)
        m_context.messages->information(QStringLiteral("Senarai disimpan dalam PDF.  NAMA FAIL : ") + path);
}

void ArrearsWindow::bt_excelClick()
{
    if (!m_list)
        return;
    const QString path =
        ReportOutput::pathIn(m_context, QStringLiteral("Senarai_yuran_tertunggak_%1.xlsx").arg(m_list->year));
    QList<QStringList> rows;
    for (int r = 0; r < m_list->rows.size(); ++r)
        rows << m_list->cells(r);
    try {
        // Ten widths, one per heading, in the same order.
        RegisterWorkbook::saveTable(path, QStringLiteral("yuran tertunggak"), ArrearsList::headings(),
                                    {10, 40, 60, 20, 15, 12, 10, 24, 8, 12}, rows);
    } catch (const RegisterWorkbook::Error &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. senarai tidak dapat disimpan."),
                      e.message());
        return;
    }
    m_context.messages->information(QStringLiteral("Senarai disimpan dalam Excel.  NAMA FAIL : ") + path);
}

void ArrearsWindow::bt_suratClick()
{
    const ReportData data = letters();
    // The preview's default PDF name carries the working year.
    if (!data.isEmpty())
        ReportOutput::preview(m_context, ArrearsList::letterLayout(), data, this)
            ->setPdfName(QStringLiteral("Surat_peringatan_%1.pdf").arg(m_list->year));
}

void ArrearsWindow::bt_suratpdfClick()
{
    const ReportData data = letters();
    if (data.isEmpty())
        return;
    // A single letter is named by its member number, and several letters by the working year.
    const QString name =
        data.rowCount() == 1
            ? QStringLiteral("Surat_peringatan_%1.pdf").arg(data.value(0, data.column("noahli")))
            : QStringLiteral("Surat_peringatan_%1.pdf").arg(m_list->year);
    const QString path = ReportOutput::pathIn(m_context, name);
    const PdfExport::Result r =
        ReportOutput::writePdf(m_context, ArrearsList::letterLayout(), data, path, this);
    if (r.written)
        m_context.messages->information(QStringLiteral("Surat peringatan disimpan dalam PDF.  NAMA FAIL : ") +
                                        path);
}
