/*
 * Sets up the expenditure page as a payment CashEntryForm over its designer widgets. The kind
 * list, amount field and two buttons are wired to that form.
 */
#include "expenditurepage.h"

#include "cashbook/cashentryform.h"
#include "ui/pagebuttons.h"

#include "ui_expenditurepage.h"

ExpenditurePage::ExpenditurePage(AppContext &context, QWidget *parent)
    : QWidget(parent), ui(new Ui::ExpenditurePage)
{
    ui->setupUi(this);
    CashEntryForm::Setup setup;
    setup.direction = CashBook::Direction::Payment;
    // The codes pair with the kind list's entries by position, so the second entry posts UPAH.
    setup.codes = {QStringLiteral("BBRG"), QStringLiteral("UPAH"), QStringLiteral("SUMB"),
                   QStringLiteral("LAIN")};
    setup.kind = ui->c_jenis;
    setup.description = ui->e_rujuk;
    setup.amount = ui->e_klr;
    setup.date = ui->DateEdit2;
    setup.cancel = ui->b_btl;
    setup.save = ui->b_klr;
    setup.savedMessage = QStringLiteral("Rekod pengeluaran wang berjaya disimpan...");
    setup.notice = QStringLiteral("Baucar %1 direkodkan.");
    setup.failedMessage = QStringLiteral("RALAT transaksi gagal..sila hubungi Admin..");
    m_form = new CashEntryForm(context, setup, this);

    connect(ui->c_jenis, &PopupComboBox::popupClosed, this, &ExpenditurePage::c_jenisClosePopup);
    m_form->onAmountKey([this] { e_klrKeyUp(); });
    connect(ui->b_klr, &QPushButton::clicked, this, &ExpenditurePage::b_klrClick);
    connect(ui->b_btl, &QPushButton::clicked, this, &ExpenditurePage::b_btlClick);
    PageButtons::apply(this);
}

ExpenditurePage::~ExpenditurePage()
{
    // Only ui is deleted here; the form is a child of the page and is deleted with it.
    delete ui;
}

void ExpenditurePage::c_jenisClosePopup()
{
    m_form->kindClosed();
}

// The description may stay empty; only the amount field decides.
void ExpenditurePage::e_klrKeyUp()
{
    // Save becomes available once the amount field has text and a kind is chosen; save itself then
    // parses and checks the amount.
    ui->b_klr->setEnabled(!ui->e_klr->text().isEmpty() && m_form->kindChosen());
}

void ExpenditurePage::b_klrClick()
{
    m_form->save();
}

void ExpenditurePage::b_btlClick()
{
    m_form->clear();
}
