#include "statementwindow.h"

#include "reports/reportoutput.h"
#include "reports/reportstore.h"
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

StatementWindow::StatementWindow(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("PenyataTahunan"));
    setWindowTitle(QStringLiteral("PENYATA PENERIMAAN DAN PEMBAYARAN"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ReportOutput::heading(QStringLiteral("PENYATA PENERIMAAN DAN PEMBAYARAN"), this));

    auto *row = new QHBoxLayout;
    m_year = new QLineEdit(QString::number(context.session.tahunsemasa), this);
    m_year->setObjectName(QStringLiteral("e_tahunpenyata"));
    m_year->setMaxLength(4);
    m_year->setValidator(new QIntValidator(1900, 9999, m_year));
    m_year->setMaximumWidth(80);
    auto *show = new QPushButton(QStringLiteral("PAPAR"), this);
    show->setObjectName(QStringLiteral("bt_papar"));
    row->addWidget(new QLabel(QStringLiteral("TAHUN"), this));
    row->addWidget(m_year);
    row->addWidget(show);
    row->addStretch();
    layout->addLayout(row);

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("sg_penyata"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("PERKARA"), QStringLiteral("RM")});
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
    m_check = new QLabel(this);
    m_check->setObjectName(QStringLiteral("l_semakan"));
    m_check->setWordWrap(true);
    layout->addWidget(m_check);

    auto *buttons = new QHBoxLayout;
    m_preview = new QPushButton(QStringLiteral("PRATONTON"), this);
    m_preview->setObjectName(QStringLiteral("bt_pratonton"));
    m_print = new QPushButton(QStringLiteral("CETAK"), this);
    m_print->setObjectName(QStringLiteral("bt_cetak"));
    m_pdf = new QPushButton(QStringLiteral("SIMPAN PDF"), this);
    m_pdf->setObjectName(QStringLiteral("bt_pdf"));
    auto *close = new QPushButton(QStringLiteral("TUTUP"), this);
    close->setObjectName(QStringLiteral("bt_tutup"));
    buttons->addStretch();
    for (QPushButton *b : {m_preview, m_print, m_pdf, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(720, 600);

    connect(show, &QPushButton::clicked, this, &StatementWindow::bt_paparClick);
    connect(m_year, &QLineEdit::returnPressed, this, &StatementWindow::bt_paparClick);
    connect(m_year, &QLineEdit::textEdited, this, [this] {
        // A statement belongs to the year it was made for.
        m_statement.reset();
        for (QPushButton *b : {m_preview, m_print, m_pdf})
            b->setEnabled(false);
    });
    connect(m_preview, &QPushButton::clicked, this, &StatementWindow::bt_pratontonClick);
    connect(m_print, &QPushButton::clicked, this, &StatementWindow::bt_cetakClick);
    connect(m_pdf, &QPushButton::clicked, this, &StatementWindow::bt_pdfClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    PageButtons::apply(this);
    for (QPushButton *b : {m_preview, m_print, m_pdf})
        b->setEnabled(false);
}

void StatementWindow::bt_paparClick()
{
    bool ok = false;
    const int year = m_year->text().toInt(&ok);
    if (!ok || m_year->text().size() != 4) {
        m_context.messages->information(QStringLiteral("Sila masukkan tahun (4 digit)."));
        return;
    }
    try {
        m_statement = AnnualStatement::build(ReportStore(m_context.db), year);
    } catch (const std::exception &e) {
        m_statement.reset();
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. penyata tidak dapat dibuat."),
                      QString::fromStdString(e.what()));
        return;
    }
    const ReportData d = m_statement->reportData(m_context.settings);
    m_grid->setRowCount(d.rowCount());
    for (int r = 0; r < d.rowCount(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(d.value(r, 0)));
        auto *amount = new QTableWidgetItem(d.value(r, 1));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, 1, amount);
    }
    m_check->setText(d.variables.value(QStringLiteral("semakan")));
    m_check->setStyleSheet(m_statement->agrees() ? QStringLiteral("color: #1a6b1a;")
                                                 : QStringLiteral("color: #b00000; font-weight: bold;"));
    for (QPushButton *b : {m_preview, m_print, m_pdf})
        b->setEnabled(true);
}

void StatementWindow::bt_pratontonClick()
{
    if (m_statement)
        ReportOutput::preview(m_context, AnnualStatement::layout(), m_statement->reportData(m_context.settings), this);
}

void StatementWindow::bt_cetakClick()
{
    if (!m_statement)
        return;
    ReportOutput::print(m_context, AnnualStatement::layout(), m_statement->reportData(m_context.settings), this,
                        QStringLiteral("Ralat!.. penyata tidak dapat dicetak."));
}

void StatementWindow::bt_pdfClick()
{
    if (!m_statement)
        return;
    const QString path =
        ReportOutput::pathIn(m_context, QStringLiteral("Penyata_penerimaan_pembayaran_%1.pdf").arg(m_statement->year));
    const PdfExport::Result r =
        ReportOutput::writePdf(m_context, AnnualStatement::layout(), m_statement->reportData(m_context.settings), path, this);
    if (r.written)
        m_context.messages->information(QStringLiteral("Penyata disimpan dalam PDF.  NAMA FAIL : ") + path);
}
