/*
 * Sets up the other-income page as a receipt CashEntryForm over its designer widgets. The source
 * list, amount field and two buttons are wired to that form.
 */
#include "otherincomepage.h"

#include "cashbook/cashentryform.h"
#include "ui/pagebuttons.h"

#include "ui_otherincomepage.h"

OtherIncomePage::OtherIncomePage(AppContext &context, QWidget *parent)
    : QWidget(parent), ui(new Ui::OtherIncomePage)
{
    ui->setupUi(this);
    CashEntryForm::Setup setup;
    setup.direction = CashBook::Direction::Receipt;
    // The codes pair with the source list's entries by position, so the third entry posts KBNK.
    setup.codes = {QStringLiteral("DRMA"), QStringLiteral("JBRG"), QStringLiteral("KBNK"),
                   QStringLiteral("LAIN")};
    setup.kind = ui->c_dari;
    setup.description = ui->e_ktrgn;
    setup.amount = ui->e_nilai;
    setup.date = ui->dt_terima;
    setup.cancel = ui->Button5;
    setup.save = ui->bt_simpanderma;
    setup.savedMessage = QStringLiteral("Rekod kemasukkan berjaya disimpan.");
    setup.notice = QStringLiteral("Resit %1 direkodkan.");
    setup.failedMessage = QStringLiteral("Ralat..transaksi masuk Gagal dikemaskini..");
    m_form = new CashEntryForm(context, setup, this);

    connect(ui->c_dari, &PopupComboBox::popupClosed, this, &OtherIncomePage::c_dariClosePopup);
    m_form->onAmountKey([this] { e_nilaiKeyUp(); });
    connect(ui->bt_simpanderma, &QPushButton::clicked, this, &OtherIncomePage::bt_simpandermaClick);
    connect(ui->Button5, &QPushButton::clicked, this, &OtherIncomePage::Button5Click);
    PageButtons::apply(this);
}

OtherIncomePage::~OtherIncomePage()
{
    // The form is the page's child, so only ui needs deleting.
    delete ui;
}

void OtherIncomePage::c_dariClosePopup()
{
    m_form->kindClosed();
}

// Source and description first, the amount last: only the amount field decides.
void OtherIncomePage::e_nilaiKeyUp()
{
    // Enabled once a source is chosen and the description has text. The amount's text is not
    // looked at here; save parses and checks it.
    ui->bt_simpanderma->setEnabled(m_form->kindChosen() && !ui->e_ktrgn->text().isEmpty());
}

void OtherIncomePage::bt_simpandermaClick()
{
    m_form->save();
}

void OtherIncomePage::Button5Click()
{
    m_form->clear();
}
