/*
 * A dialog that searches receipts through ReportStore, lists them in a grid and sends the selected
 * receipt, or all of them, to preview, print or PDF. bt_cariClick() keeps the store's rows in
 * m_rows and fills the grid from the converted rows, one grid row per m_rows row. chosen() later
 * reads m_rows by the grid's current row, so the two must stay in step. enableOutputs() reruns
 * chosen() on each selection or tick change, so the three output buttons work only when there is
 * something to print.
 */
#include "receiptwindow.h"

#include "core/clock.h"
#include "core/datetext.h"
#include "reports/receiptreport.h"
#include "reports/reportoutput.h"
#include "reports/reportstore.h"
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/uppercasevalidator.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include "ui_receiptwindow.h"

ReceiptWindow::ReceiptWindow(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), ui(new Ui::ReceiptWindow)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The designer widgets are kept under plain names; find and close need no field because they
    // are only connected here.
    m_seqno = ui->e_seqno;
    m_name = ui->e_namaresit;
    m_from = ui->dt_dari;
    m_to = ui->dt_hingga;
    m_grid = ui->sg_resit;
    m_all = ui->ck_semua;
    m_preview = ui->bt_pratonton;
    m_print = ui->bt_cetak;
    m_pdf = ui->bt_pdf;
    QPushButton *find = ui->bt_cari;
    QPushButton *close = ui->bt_tutup;
    UpperCaseValidator::apply(m_name);
    for (QDateEdit *d : {m_from, m_to})
        d->setDisplayFormat(DateText::shortDateFormat());
    // The range opens on the current month, from its first day to today.
    const QDate today = Clock::today();
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    // Column 2 holds the payer's name and takes the spare width.
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    connect(find, &QPushButton::clicked, this, &ReceiptWindow::bt_cariClick);
    // Enter in either text box runs the same search as the button.
    connect(m_seqno, &QLineEdit::returnPressed, this, &ReceiptWindow::bt_cariClick);
    connect(m_name, &QLineEdit::returnPressed, this, &ReceiptWindow::bt_cariClick);
    connect(m_preview, &QPushButton::clicked, this, &ReceiptWindow::bt_pratontonClick);
    connect(m_print, &QPushButton::clicked, this, &ReceiptWindow::bt_cetakClick);
    connect(m_pdf, &QPushButton::clicked, this, &ReceiptWindow::bt_pdfClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &ReceiptWindow::enableOutputs);
    connect(m_all, &QCheckBox::toggled, this, &ReceiptWindow::enableOutputs);
    PageButtons::apply(this);
    // Nothing is listed yet, so the dialog starts with all outputs disabled.
    enableOutputs();
}

ReceiptWindow::~ReceiptWindow()
{
    delete ui;
}

void ReceiptWindow::enableOutputs()
{
    // Runs the full conversion of the chosen rows only to learn whether any remain.
    const bool any = !chosen().isEmpty();
    for (QPushButton *b : {m_preview, m_print, m_pdf})
        b->setEnabled(any);
}

ReportData ReceiptWindow::chosen() const
{
    ReportData rows;
    rows.columns = m_rows.columns;
    // With Semua ticked the selection is ignored and every listed row is printed.
    if (m_all->isChecked()) {
        rows.values = m_rows.values;
    } else if (const int r = m_grid->currentRow(); r >= 0 && r < m_rows.rowCount()
                                                      && !m_grid->selectedItems().isEmpty()) {
        // This needs both a current row inside m_rows and a visible selection, because
        // clearSelection leaves the current row in place. The row is copied column by column, so
        // it keeps the store's column names.
        for (int c = 0; c < m_rows.columns.size(); ++c)
            rows.values << m_rows.value(r, c);
    }
    try {
        return ReceiptReport::data(rows, m_context.settings);
    } catch (const std::exception &) {
        return ReportData(); // the search showed the cause
    }
}

void ReceiptWindow::bt_cariClick()
{
    ReportStore::ReceiptFilter filter;
    filter.seqno = m_seqno->text();
    filter.name = m_name->text();
    filter.from = m_from->date();
    filter.to = m_to->date();
    bool digits = true;
    // toLongLong sets digits to false for text that is not a whole number. An empty field fails
    // too, so the test below lets it through as meaning no number was given.
    filter.seqno.trimmed().toLongLong(&digits);
    if (!filter.seqno.trimmed().isEmpty() && !digits) {
        m_context.messages->information(QStringLiteral("No resit mesti nombor."));
        return;
    }
    ReportData shown;
    try {
        // m_rows is replaced only together with a good conversion; on either failure it is
        // emptied, so chosen() returns nothing.
        m_rows = ReportStore(m_context.db).receiptRows(filter);
        shown = ReceiptReport::data(m_rows, m_context.settings);
    } catch (const std::exception &e) {
        m_rows = ReportData();
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. resit tidak dapat dibaca."),
                      QString::fromStdString(e.what()));
        return;
    }
    m_grid->clearSelection();
    m_grid->setRowCount(shown.rowCount());
    // Grid column c shows column columns[c] of shown; index 4 is the amount, aligned right.
    const int columns[] = {shown.column("seqno"), shown.column("tarikh"), shown.column("diterima"),
                           shown.column("keterangan"), shown.column("amaun"), shown.column("bayaran")};
    for (int r = 0; r < shown.rowCount(); ++r)
        for (int c = 0; c < 6; ++c) {
            auto *item = new QTableWidgetItem(shown.value(r, columns[c]));
            if (c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    m_grid->resizeColumnsToContents();
    // Selecting the first match enables the outputs through enableOutputs.
    if (shown.rowCount() > 0)
        m_grid->selectRow(0);
    else
        m_context.messages->information(QStringLiteral("Tiada resit ditemui."));
    // Also covers a search with no result, where no row gets selected.
    enableOutputs();
}

void ReceiptWindow::bt_pratontonClick()
{
    const ReportData data = chosen();
    // chosen() is empty when nothing is selected or the conversion failed, and then nothing opens.
    if (data.isEmpty())
        return;
    ReportOutput::preview(m_context, ReceiptReport::layout(), data, this);
}

void ReceiptWindow::bt_cetakClick()
{
    const ReportData data = chosen();
    if (data.isEmpty())
        return;
    ReportOutput::print(m_context, ReceiptReport::layout(), data, this,
                        QStringLiteral("Ralat!.. resit tidak dapat dicetak."));
}

void ReceiptWindow::bt_pdfClick()
{
    const ReportData data = chosen();
    if (data.isEmpty())
        return;
    // A single receipt is named by its number, for example Resit_1234.pdf; any larger set shares
    // one list name.
    const QString name = data.rowCount() == 1
                             ? QStringLiteral("Resit_%1.pdf").arg(data.value(0, data.column("seqno")))
                             : QStringLiteral("Resit_senarai.pdf");
    // pathIn creates the output folder if it does not exist.
    const QString path = ReportOutput::pathIn(m_context, name);
    const PdfExport::Result r = ReportOutput::writePdf(m_context, ReceiptReport::layout(), data, path, this);
    // writePdf reports failures itself, and a cancel shows nothing.
    if (r.written)
        m_context.messages->information(QStringLiteral("Resit disimpan dalam PDF.  NAMA FAIL : ") + path);
}
