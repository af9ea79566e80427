/*
 * A dialog for a year's statement of receipts and payments. The Show button, or Return in the year
 * field, checks that four digits were typed and builds an AnnualStatement from a ReportStore. It
 * then fills a two-column grid, amounts right-aligned, and a check label coloured by whether the
 * statement agrees. Preview, print and PDF reuse that one statement's report data with the
 * statement layout. Typing in the year field drops the statement and disables those three buttons
 * until Show is pressed again.
 */
#include "statementwindow.h"

#include "reports/reportoutput.h"
#include "reports/reportstore.h"
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include "ui_statementwindow.h"

StatementWindow::StatementWindow(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), ui(new Ui::StatementWindow)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    m_year = ui->e_tahunpenyata;
    m_grid = ui->sg_penyata;
    m_check = ui->l_semakan;
    m_preview = ui->bt_pratonton;
    m_print = ui->bt_cetak;
    m_pdf = ui->bt_pdf;
    QPushButton *show = ui->bt_papar;
    QPushButton *close = ui->bt_tutup;
    // The field starts at the session's tahunsemasa.
    m_year->setText(QString::number(context.session.tahunsemasa));
    m_year->setValidator(new QIntValidator(1900, 9999, m_year));
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    connect(show, &QPushButton::clicked, this, &StatementWindow::bt_paparClick);
    connect(m_year, &QLineEdit::returnPressed, this, &StatementWindow::bt_paparClick);
    // textEdited fires only on the clerk's edits, not on the setText above, so the opening year
    // does not disable anything.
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
}

StatementWindow::~StatementWindow()
{
    delete ui;
}

void StatementWindow::bt_paparClick()
{
    bool ok = false;
    const int year = m_year->text().toInt(&ok);
    // The validator lets text such as "19" stay in the field while it is typed, and the Show
    // button reads the field as it is, so the four digits are checked here again.
    if (!ok || m_year->text().size() != 4) {
        m_context.messages->information(QStringLiteral("Sila masukkan tahun (4 digit)."));
        return;
    }
    try {
        m_statement = AnnualStatement::build(ReportStore(m_context.db), year);
    } catch (const std::exception &e) {
        // The buttons may still be enabled from an earlier statement; after this reset the
        // preview, print and PDF handlers find no statement and do nothing.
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
    // Green when the statement agrees, bold red otherwise; the label's text is the "semakan"
    // variable of the report data.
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
    // The message is shown only when writePdf reports the file written.
    if (r.written)
        m_context.messages->information(QStringLiteral("Penyata disimpan dalam PDF.  NAMA FAIL : ") + path);
}
