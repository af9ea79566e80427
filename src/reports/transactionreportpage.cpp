/*
 * Builds the cash book's report of receipts or payments between two chosen dates and opens its
 * preview. The constructor puts both date edits on today in the short date format and leaves the
 * kind unchosen, and c_transaksiChange enables the generate button whenever a kind is selected. On
 * a click, the rows come from ReportStore and are summed with Money. The date texts and totals
 * then go into the report's variables before ReportOutput previews the matching template. A
 * database or money error is shown through Failure and stops the report before any preview.
 */
#include "transactionreportpage.h"

#include "core/clock.h"
#include "core/datetext.h"
#include "core/money.h"
#include "reports/reportoutput.h"
#include "reports/reportstore.h"
#include "reports/reporttemplates.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"

#include "ui_transactionreportpage.h"

namespace {
// Index of receipts in c_transaksi; every other selected index is taken as payments.
constexpr int Receipts = 0; // "KEMASUKKAN"
const QString ReceiptPattern = QStringLiteral("#,###,#00.00");
const QString PaymentPattern = QStringLiteral("#,###,000.00");
} // namespace

TransactionReportPage::TransactionReportPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::TransactionReportPage)
{
    ui->setupUi(this);
    for (QDateEdit *edit : {ui->Datedari, ui->datehingga}) {
        edit->setDisplayFormat(DateText::shortDateFormat());
        edit->setDate(Clock::today());
    }
    // Set before the signal is connected, so this reset does not run c_transaksiChange.
    ui->c_transaksi->setCurrentIndex(-1);
    connect(ui->c_transaksi, &QComboBox::currentIndexChanged, this,
            &TransactionReportPage::c_transaksiChange);
    connect(ui->bt_janakeluarmasuk, &QPushButton::clicked, this,
            &TransactionReportPage::bt_janakeluarmasukClick);
    // Called after setupUi so that apply finds every button of the form.
    PageButtons::apply(this);
}

TransactionReportPage::~TransactionReportPage()
{
    delete ui;
}

void TransactionReportPage::c_transaksiChange()
{
    // Index -1, nothing chosen, disables the button, so a click always has a kind.
    ui->bt_janakeluarmasuk->setEnabled(ui->c_transaksi->currentIndex() >= 0);
}

void TransactionReportPage::bt_janakeluarmasukClick()
{
    const bool receipts = ui->c_transaksi->currentIndex() == Receipts;
    const QDate from = ui->Datedari->date();
    const QDate to = ui->datehingga->date();
    ReportData data;
    // A failed read returns before any total is made or any message about empty data is shown.
    try {
        const ReportStore store(m_context.db);
        data = receipts ? store.receipts(from, to) : store.payments(from, to);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. lapuran tidak dapat dijana."),
                      e.message());
        return;
    }
    // No rows gives an information message naming the direction and no preview.
    if (data.isEmpty()) {
        m_context.messages->information(receipts ? QStringLiteral("Tiada rekod transaksi masuk..")
                                                 : QStringLiteral("Tiada rekod transaksi keluar.."));
        return;
    }

    Money total;
    Money bank;
    try {
        const int amount = data.column(receipts ? QStringLiteral("masuk") : QStringLiteral("keluar"));
        const int bankColumn = data.column(QStringLiteral("bank"));
        for (int r = 0; r < data.rowCount(); ++r) {
            const Money value = Money::fromDb(data.value(r, amount));
            total += value;
            // Only receipts split by bank: a row marked "B" adds to both total and bank. Example:
            // 100.00 marked "B" and 50.00 unmarked give jum 150.00, t_bank -100.00, t_bal 50.00.
            if (receipts && data.value(r, bankColumn) == QLatin1String("B"))
                bank += value;
        }
    } catch (const MoneyError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. lapuran tidak dapat dijana."),
                      QString::fromUtf8(e.what()));
        return;
    }

    // The edits' display texts, so the report shows the dates as the page does.
    data.variables.insert(QStringLiteral("dari"), ui->Datedari->text());
    data.variables.insert(QStringLiteral("hingga"), ui->datehingga->text());
    if (receipts) {
        data.variables.insert(QStringLiteral("jum"), total.format(ReceiptPattern));
        data.variables.insert(QStringLiteral("t_bank"), QStringLiteral("-") + bank.format(ReceiptPattern));
        data.variables.insert(QStringLiteral("t_bal"), (total - bank).format(ReceiptPattern));
        // data is moved into the preview and not touched afterwards.
        ReportOutput::preview(m_context, ReportTemplates::receipts(), std::move(data), window());
    } else {
        // Payments get only the grand total, in their own pattern.
        data.variables.insert(QStringLiteral("jum"), total.format(PaymentPattern));
        ReportOutput::preview(m_context, ReportTemplates::payments(), std::move(data), window());
    }
}
