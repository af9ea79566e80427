/*
 * Looks a person up by IC number, shows the household, and records the death with its burial plot,
 * cemetery and payout. A search first resets the page through forgetPerson, then fills m_found. A
 * member who is not the head can be saved at once. For a head, ComboBox4 lists the successors, and
 * save stays off until ComboBox4ClosePopup turns a pick into m_kpbaru. A save checks the payout
 * and the cash balance, may ask before letting the balance go negative, then hands one
 * Registration to DeathStore; after success the page resets through bt_btl_matiClick.
 */
#include "deathpage.h"

#include "cashbook/cashbook.h"
#include "core/money.h"
#include "members/headliststore.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/statusnotice.h"
#include "ui/uppercasevalidator.h"

#include "ui_deathpage.h"

#include <QPointer>

namespace {
// The successor's IC number rides on his entry, as on the head lists, so that a name with a
// "/" in it cannot mislead the reading.
constexpr int IcRole = HeadListStore::IcRole;
} // namespace

DeathPage::DeathPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::DeathPage)
{
    ui->setupUi(this);
    UpperCaseValidator::apply(ui->Edit6);
    UpperCaseValidator::apply(ui->Edit7);

    connect(ui->Button3, &QPushButton::clicked, this, &DeathPage::Button3Click);
    // Enter in the IC box searches only while the search button is enabled, just as a click would.
    connect(ui->Edit5, &QLineEdit::returnPressed, this, [this] {
        if (ui->Button3->isEnabled())
            Button3Click();
    });
    connect(ui->ComboBox4, &PopupComboBox::popupClosed, this, &DeathPage::ComboBox4ClosePopup);
    connect(ui->bt_sav_mati, &QPushButton::clicked, this, &DeathPage::bt_sav_matiClick);
    connect(ui->bt_btl_mati, &QPushButton::clicked, this, &DeathPage::bt_btl_matiClick);
    PageButtons::apply(this);
}

DeathPage::~DeathPage()
{
    delete ui;
}

void DeathPage::forgetPerson()
{
    m_found.reset();
    m_kpbaru.clear();
    ui->bt_sav_mati->setEnabled(false);
    ui->ComboBox4->clear();
    ui->ComboBox4->setEnabled(false);
}

void DeathPage::clearShown()
{
    for (QLabel *label :
         {ui->Label50, ui->lb_m_almt, ui->lb_m_bdr, ui->lb_m_noahli, ui->Label66, ui->lb_m_st})
        label->clear();
}

void DeathPage::Button3Click()
{
    // Reset before the query, so a failed or empty search leaves nothing of the previous person
    // that a save could act on.
    forgetPerson();
    std::optional<DeathStore::Found> found;
    try {
        found = DeathStore(m_context.db).find(ui->Edit5->text());
    } catch (const DbError &e) {
        // The labels are cleared on a failed search as well as an empty one, so old details never
        // stay beside an error.
        clearShown();
        ui->Label67->clear();
        Failure::show(m_context.messages, QStringLiteral("Ralat!..carian ahli gagal.."), e.message());
        return;
    }
    if (!found) {
        m_context.messages->information(QStringLiteral("Tiada Ahli Khairat NO KP Ini..."));
        // Nothing of the previous person may stay on show for nobody.
        clearShown();
        ui->Label67->clear();
        ui->Edit5->selectAll();
        ui->Edit5->setFocus();
        return;
    }

    const DeathStore::Person &person = found->person;
    ui->Label50->setText(person.nama);
    ui->lb_m_almt->setText(found->household.alamatrumah);
    ui->lb_m_bdr->setText(found->household.bandar);
    ui->lb_m_noahli->setText(found->household.noahli);
    ui->Label66->setText(found->household.notelefon);
    ui->lb_m_st->setText(found->household.statuskeahlianid);
    ui->bt_btl_mati->setEnabled(true);
    // m_found is set only here, after a successful search, and it is what a later save registers.
    m_found = person;

    // A member who is not the head needs no successor, so save is enabled now. For a head, save
    // waits for a pick from the list.
    if (!person.isHead()) {
        ui->Label67->setText(person.pertalianid + QStringLiteral(" KEPADA ") + found->headName);
        ui->bt_sav_mati->setEnabled(true);
    } else {
        ui->Label67->setText(QStringLiteral("KETUA KHAIRAT."));
        ui->ComboBox4->setEnabled(true);
        for (const DeathStore::Successor &s : found->successors) {
            ui->ComboBox4->addItem(s.entry());
            // The successor's IC goes into the item data, so the pick is read from there and never
            // parsed out of the shown text.
            ui->ComboBox4->setItemData(ui->ComboBox4->count() - 1, s.ic, IcRole);
        }
        // No successor starts selected, so the clerk must choose one before save is enabled.
        ui->ComboBox4->setCurrentIndex(-1);
    }
    ui->Edit6->setFocus();
}

void DeathPage::ComboBox4ClosePopup()
{
    const int index = ui->ComboBox4->currentIndex();
    // Closing the list with nothing picked, or after a search that found someone who is not a
    // head, changes nothing.
    if (index < 0 || !m_found || !m_found->isHead())
        return;
    m_kpbaru = ui->ComboBox4->itemData(index, IcRole).toString();
    // An entry that carries no IC keeps save disabled.
    ui->bt_sav_mati->setEnabled(!m_kpbaru.isEmpty());
}

void DeathPage::bt_sav_matiClick()
{
    const QString invalid = QStringLiteral("Masukkan nilai sumbangan dgn betul num 0 hingga 9");
    Money payout;
    try {
        payout = Money::parse(ui->Edit11->text());
    } catch (const MoneyError &) {
        m_context.messages->information(invalid);
        return;
    }
    // Text that parses but is zero or less, such as "0.00", is refused like unreadable text.
    if (payout <= Money()) {
        m_context.messages->information(QStringLiteral("Jumlah RM mesti lebih daripada 0."));
        return;
    }
    if (!m_found || (m_found->isHead() && m_kpbaru.isEmpty()))
        return; // nothing found, or no new head picked from this search's list

    DeathStore::Registration r;
    r.deceased = *m_found;
    r.newHead = m_kpbaru;
    r.lotkubor = ui->Edit6->text();
    r.perkuburan = ui->Edit7->text();
    r.payout = payout;
    const QString failed = QStringLiteral("RALAT!..gagal kemaskini kematian..sila hubungi Admin..");
    Money balance;
    try {
        // The balance is read at save time, so it reflects postings made from other desks since
        // the search.
        balance = CashBook(m_context.db).readTotals().bakisemasa;
    } catch (const DbError &e) {
        Failure::show(m_context.messages, failed, e.message());
        return;
    }
    // For example, a balance of 30.00 and a payout of 50.00 gives -20.00, so the clerk is asked
    // before saving.
    if (balance - payout < Money()) {
        // The registration is captured by value, so a yes saves exactly what was checked. The
        // QPointer skips the save if the page was destroyed before the answer.
        QPointer<DeathPage> page(this);
        m_context.messages->confirm(CashBook::negativeBalanceQuestion(), [page, r](bool yes) {
            if (yes && page)
                page->registerDeath(r);
        });
        return;
    }
    registerDeath(r);
}

void DeathPage::registerDeath(const DeathStore::Registration &r)
{
    const DeathStore::Result result = DeathStore(m_context.db).registerDeath(r, m_context.session);
    if (!result.committed) {
        // The page keeps its contents so the clerk can save again once the cause is dealt with.
        Failure::show(m_context.messages,
                      QStringLiteral("RALAT!..gagal kemaskini kematian..sila hubungi Admin.."), result.error);
        return;
    }
    m_context.messages->information(QStringLiteral("Rekod Kematian Selamat Dikemaskini..."));
    StatusNotice::show(
        this, QStringLiteral("Kematian %1 direkodkan. Baucar %2.").arg(r.deceased.nama, result.seqno));
    // The page is reset only after a committed save, so the next save needs a fresh search.
    bt_btl_matiClick();
}

// Edit5 and Label67 keep their texts.
void DeathPage::bt_btl_matiClick()
{
    forgetPerson();
    clearShown();
    ui->Edit6->clear();
    ui->Edit7->clear();
    ui->Edit11->clear();
    ui->Edit5->selectAll();
    ui->Edit5->setFocus();
    ui->bt_btl_mati->setEnabled(false);
}
