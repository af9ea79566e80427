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
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

ReceiptWindow::ReceiptWindow(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("ResitBayaran"));
    setWindowTitle(QStringLiteral("RESIT BAYARAN"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ReportOutput::heading(QStringLiteral("RESIT BAYARAN"), this));

    auto *form = new QFormLayout;
    m_seqno = new QLineEdit(this);
    m_seqno->setObjectName(QStringLiteral("e_seqno"));
    m_seqno->setMaxLength(10);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("e_namaresit"));
    m_name->setMaxLength(60);
    UpperCaseValidator::apply(m_name);
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("dt_dari"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("dt_hingga"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(DateText::shortDateFormat());
    }
    const QDate today = Clock::today();
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
    auto *dates = new QHBoxLayout;
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("HINGGA"), this));
    dates->addWidget(m_to);
    dates->addStretch();
    form->addRow(QStringLiteral("NO RESIT (SEQNO)"), m_seqno);
    form->addRow(QStringLiteral("NAMA (HURUF AWAL)"), m_name);
    form->addRow(QStringLiteral("TARIKH DARI"), dates);
    layout->addLayout(form);
    auto *find = button(QStringLiteral("bt_cari"), QStringLiteral("CARI"), this);
    layout->addWidget(find, 0, Qt::AlignLeft);

    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("sg_resit"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("NO RESIT"), QStringLiteral("TARIKH"),
                                       QStringLiteral("DITERIMA DARIPADA"), QStringLiteral("KETERANGAN"),
                                       QStringLiteral("JUMLAH RM"), QStringLiteral("CARA")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);

    auto *row = new QHBoxLayout;
    m_all = new QCheckBox(QStringLiteral("Semua resit yang disenaraikan"), this);
    m_all->setObjectName(QStringLiteral("ck_semua"));
    m_preview = button(QStringLiteral("bt_pratonton"), QStringLiteral("PRATONTON"), this);
    m_print = button(QStringLiteral("bt_cetak"), QStringLiteral("CETAK"), this);
    m_pdf = button(QStringLiteral("bt_pdf"), QStringLiteral("SIMPAN PDF"), this);
    auto *close = button(QStringLiteral("bt_tutup"), QStringLiteral("TUTUP"), this);
    row->addWidget(m_all);
    row->addStretch();
    for (QPushButton *b : {m_preview, m_print, m_pdf, close})
        row->addWidget(b);
    layout->addLayout(row);
    resize(860, 560);

    connect(find, &QPushButton::clicked, this, &ReceiptWindow::bt_cariClick);
    connect(m_seqno, &QLineEdit::returnPressed, this, &ReceiptWindow::bt_cariClick);
    connect(m_name, &QLineEdit::returnPressed, this, &ReceiptWindow::bt_cariClick);
    connect(m_preview, &QPushButton::clicked, this, &ReceiptWindow::bt_pratontonClick);
    connect(m_print, &QPushButton::clicked, this, &ReceiptWindow::bt_cetakClick);
    connect(m_pdf, &QPushButton::clicked, this, &ReceiptWindow::bt_pdfClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &ReceiptWindow::enableOutputs);
    connect(m_all, &QCheckBox::toggled, this, &ReceiptWindow::enableOutputs);
    PageButtons::apply(this);
    enableOutputs();
}

void ReceiptWindow::enableOutputs()
{
    const bool any = !chosen().isEmpty();
    for (QPushButton *b : {m_preview, m_print, m_pdf})
        b->setEnabled(any);
}

ReportData ReceiptWindow::chosen() const
{
    ReportData rows;
    rows.columns = m_rows.columns;
    if (m_all->isChecked()) {
        rows.values = m_rows.values;
    } else if (const int r = m_grid->currentRow(); r >= 0 && r < m_rows.rowCount()
                                                      && !m_grid->selectedItems().isEmpty()) {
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
    filter.seqno.trimmed().toLongLong(&digits);
    if (!filter.seqno.trimmed().isEmpty() && !digits) {
        m_context.messages->information(QStringLiteral("No resit mesti nombor."));
        return;
    }
    ReportData shown;
    try {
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
    if (shown.rowCount() > 0)
        m_grid->selectRow(0);
    else
        m_context.messages->information(QStringLiteral("Tiada resit ditemui."));
    enableOutputs();
}

void ReceiptWindow::bt_pratontonClick()
{
    const ReportData data = chosen();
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
    const QString name = data.rowCount() == 1
                             ? QStringLiteral("Resit_%1.pdf").arg(data.value(0, data.column("seqno")))
                             : QStringLiteral("Resit_senarai.pdf");
    const QString path = ReportOutput::pathIn(m_context, name);
    const PdfExport::Result r = ReportOutput::writePdf(m_context, ReceiptReport::layout(), data, path, this);
    if (r.written)
        m_context.messages->information(QStringLiteral("Resit disimpan dalam PDF.  NAMA FAIL : ") + path);
}
