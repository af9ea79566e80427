/*
 * Registers a new household head in stages. The IC number is checked when the name field gains
 * focus, and only a number that is free and has readable year digits unlocks the address, contact
 * and state fields. icIsFree refuses a wrong length or a number already in the register, and
 * lockAfterRefusal then closes everything except the IC and name fields. A number found in the
 * death register needs a Yes before the form unlocks. The save repeats the IC checks, builds a
 * NewHousehold from the fields and passes it with the session to RegisterStore::registerHousehold,
 * resetting the form only when that commits.
 */
#include "newhouseholdpage.h"

#include "ui/failure.h"
#include "ui/focusinwatcher.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/uppercasevalidator.h"
#include "core/clock.h"
#include "core/icnumber.h"
#include "members/registerstore.h"
#include "ui/statusnotice.h"

#include "ui_newhouseholdpage.h"

#include <QPointer>

namespace {
constexpr int SelangorIndex = 6;
constexpr int ShortestAddress = 5; // an address must be longer than this to save
} // namespace

NewHouseholdPage::NewHouseholdPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::NewHouseholdPage)
{
    ui->setupUi(this);
    for (QLineEdit *edit :
         {ui->e_ic, ui->e_nama, ui->e_phone, ui->e_alamat, ui->e_bandar, ui->e_poskod, ui->e_umur})
        UpperCaseValidator::apply(edit);
    // No state is chosen at first, so ComboBox3ClosePopup keeps the save button off until a state
    // is picked.
    ui->ComboBox3->setCurrentIndex(-1);
    ui->e_poskod->setText(m_context.settings.societyPostcode);

    // Focus entering the name field runs the IC checks, so the clerk's path from the IC field to
    // the name field is the gate to the rest of the form.
    new FocusInWatcher(ui->e_nama, [this] { e_namaEnter(); });
    // Any typing by the clerk makes the name the clerk's own, so e_namaEnter will not clear it.
    connect(ui->e_nama, &QLineEdit::textEdited, this, [this] { m_nameFromLookUp = false; });
    connect(ui->e_alamat, &QLineEdit::textEdited, this, &NewHouseholdPage::e_alamatKeyUp);
    connect(ui->ComboBox3, &PopupComboBox::popupClosed, this, &NewHouseholdPage::ComboBox3ClosePopup);
    connect(ui->bt_saveahli, &QPushButton::clicked, this, &NewHouseholdPage::bt_saveahliClick);
    connect(ui->bt_cancelahli, &QPushButton::clicked, this, &NewHouseholdPage::bt_cancelahliClick);
    PageButtons::apply(this);
}

NewHouseholdPage::~NewHouseholdPage()
{
    delete ui;
}

std::optional<QString> NewHouseholdPage::getumur(const QString &ic, bool head, MessageService *messages)
{
    // When IcNumber::age gives no age, the first two characters of the number are quoted back in
    // the error.
    const std::optional<int> age = IcNumber::age(ic, Clock::today().year(), head);
    if (!age) {
        messages->error(
            QStringLiteral("'%1' bukan tahun lahir yang sah: dua aksara pertama No Kad Pengenalan "
                           "mesti nombor.")
                .arg(ic.left(2)));
        return std::nullopt;
    }
    return QString::number(*age);
}

std::optional<QString> NewHouseholdPage::getumur(const QString &ic)
{
    // The page only works out ages for heads, so head is always true here.
    return getumur(ic, true, m_context.messages);
}

bool NewHouseholdPage::icIsFree(const QString &failureMessage)
{
    const QString ic = ui->e_ic->text();
    // A wrong length is refused before any database read, and lockAfterRefusal(false) leaves the
    // focus where it is.
    if (!IcNumber::hasPersonLength(ic)) {
        m_context.messages->information(QStringLiteral("Sila Semak No Kad Pengenalan."));
        lockAfterRefusal(false);
        return false;
    }
    std::optional<RegisterStore::Person> person;
    try {
        person = RegisterStore(m_context.db).findPerson(ic);
    } catch (const DbError &e) {
        Failure::show(m_context.messages,
                      failureMessage.isEmpty() ? QStringLiteral("Ralat!.. rekod ahli tidak dapat dibaca.")
                                               : failureMessage,
                      e.message());
        return false; // nothing refused: what was typed stays for another try
    }
    if (!person)
        return true;
    // A taken number shows the registered person's name, flagged so that the next free number
    // clears it again.
    ui->e_nama->setText(person->nama);
    m_nameFromLookUp = true;
    lockAfterRefusal();
    if (person->pertalianid == QLatin1String("KETUA")) {
        m_context.messages->information(
            QStringLiteral("Rekod Ahli Ini Telah Ada..Sila Ke Menu Lain Untuk Selenggara."));
        // For a head, Batal is enabled again after lockAfterRefusal disabled it, so the clerk can
        // reset the page.
        ui->bt_cancelahli->setEnabled(true);
    } else {
        m_context.messages->information(QStringLiteral("Penama ini adalah waris ahli dalam sistem!"));
    }
    return false;
}

void NewHouseholdPage::e_namaEnter()
{
    if (!icIsFree())
        return;
    // A name the look-up of another number put here is not this person's.
    if (m_nameFromLookUp) {
        ui->e_nama->clear();
        m_nameFromLookUp = false;
    }
    const QString ic = ui->e_ic->text();
    // Checked before the death register, so a number whose year cannot be read locks the form
    // instead of unlocking it with no age.
    if (!IcNumber::age(ic, Clock::today().year(), true)) {
        getumur(ic); // tells the cause
        lockAfterRefusal();
        return;
    }
    bool dead = false;
    try {
        dead = RegisterStore(m_context.db).isInDeathRegister(ic);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. rekod ahli tidak dapat dibaca."),
                      e.message());
        lockAfterRefusal();
        return;
    }
    if (!dead) {
        unlock();
        return;
    }
    // The answer to the confirmation comes later, possibly after the page is gone, and the
    // QPointer turns that case into no action.
    QPointer<NewHouseholdPage> page(this);
    m_context.messages->confirm(QStringLiteral("No KP ini tercatat dalam rekod kematian. Teruskan?"),
                                [page, ic](bool yes) {
                                    if (!page)
                                        return;
                                    // Only the number asked about, still typed.
                                    if (yes && page->ui->e_ic->text() == ic)
                                        page->unlock();
                                    else
                                        page->lockAfterRefusal();
                                });
}

void NewHouseholdPage::unlock()
{
    ui->e_phone->setEnabled(true);
    ui->e_alamat->setEnabled(true);
    ui->e_bandar->setEnabled(true);
    ui->ck_bank->setEnabled(true);
    // Town and postcode are reset to the society's own on every unlock, replacing whatever an
    // earlier entry left there.
    ui->e_bandar->setText(m_context.settings.societyTown);
    ui->e_poskod->setEnabled(true);
    ui->e_poskod->setText(m_context.settings.societyPostcode);
    ui->e_umur->setEnabled(true);
    // The age stays empty if getumur fails; getumur has already shown the error in that case.
    if (const std::optional<QString> age = getumur(ui->e_ic->text()))
        ui->e_umur->setText(*age);
    ui->bt_cancelahli->setEnabled(true);
    ui->e_catatan->setEnabled(true);
    ui->ComboBox3->setEnabled(true);
    // The state list starts on SelangorIndex, which also makes currentIndex non-negative when the
    // save reads negeriid.
    ui->ComboBox3->setCurrentIndex(SelangorIndex);
}

void NewHouseholdPage::e_alamatKeyUp()
{
    // Saving needs an address longer than ShortestAddress, so at least 6 characters, and an IC
    // number typed.
    ui->bt_saveahli->setEnabled(ui->e_alamat->text().size() > ShortestAddress && !ui->e_ic->text().isEmpty());
}

void NewHouseholdPage::ComboBox3ClosePopup()
{
    // Enables saving on the state alone, independently of the address rule in e_alamatKeyUp;
    // whichever handler ran last decides.
    ui->bt_saveahli->setEnabled(ui->ComboBox3->currentIndex() >= 0);
}

void NewHouseholdPage::bt_saveahliClick()
{
    // The list-closing rule can enable "Simpan" before the name is typed.
    if (ui->e_nama->text().trimmed().isEmpty()) {
        m_context.messages->information(QStringLiteral("Sila masukkan NAMA."));
        ui->e_nama->setFocus();
        return;
    }
    const QString failed = QStringLiteral("RALAT!..Gagal simpan rekod ahli baru..Sila hubungi Admin.");
    // The save's own failure text is passed in, so a failed look-up reads to the clerk as a failed
    // save.
    if (!icIsFree(failed))
        return;
    // The number may have been edited after the name field unlocked the form.
    if (!IcNumber::age(ui->e_ic->text(), Clock::today().year(), true)) {
        getumur(ui->e_ic->text());
        lockAfterRefusal();
        return;
    }
    RegisterStore::NewHousehold h;
    h.ic = ui->e_ic->text();
    h.nama = ui->e_nama->text();
    h.umur = ui->e_umur->text();
    h.notelefon = ui->e_phone->text();
    h.alamatrumah = ui->e_alamat->text();
    h.bandar = ui->e_bandar->text();
    // An empty state text is written when no state is chosen.
    h.negeriid = ui->ComboBox3->currentIndex() >= 0 ? ui->ComboBox3->currentText() : QString();
    h.poskod = ui->e_poskod->text();
    h.catat = ui->e_catatan->text();
    h.bank = ui->ck_bank->isChecked();

    // The outcome comes back in saved: committed, the error kind and text, and the new noahli on
    // success.
    const RegisterStore::Saved saved = RegisterStore(m_context.db).registerHousehold(h, m_context.session);
    if (!saved.committed) {
        // Another desk registered the person first: the IC check says so in its own words.
        if (saved.kind == DbError::Kind::Duplicate && !icIsFree(failed))
            return;
        // The inputs stay so the clerk can try again once the cause is dealt with.
        Failure::show(m_context.messages, failed, saved.error);
        return;
    }
    m_context.messages->information(QStringLiteral("Rekod Ahli Baru Selamat Di Simpan..."));
    StatusNotice::show(this, QStringLiteral("No ahli %1 didaftarkan.").arg(saved.noahli));
    // Clears the form for the next household and disables the note field, whose enabled state
    // toEntryState leaves as it was.
    clearAfterSave();
}

void NewHouseholdPage::clearAfterSave()
{
    toEntryState();
    ui->e_catatan->setEnabled(false);
}

// Back to the entry state; the town and postcode keep their texts, the note its enabled state.
void NewHouseholdPage::toEntryState()
{
    ui->bt_cancelahli->setEnabled(false);
    ui->bt_saveahli->setEnabled(false);
    ui->ck_bank->setChecked(false);
    ui->ck_bank->setEnabled(false);
    ui->e_nama->clear();
    ui->e_ic->clear();
    ui->e_phone->clear();
    ui->e_phone->setEnabled(false);
    ui->e_alamat->clear();
    ui->e_alamat->setEnabled(false);
    ui->e_bandar->setEnabled(false);
    ui->e_poskod->setEnabled(false);
    ui->e_umur->clear();
    ui->e_umur->setEnabled(false);
    ui->e_catatan->clear();
    ui->ComboBox3->setEnabled(false);
    ui->e_ic->setFocus();
}

void NewHouseholdPage::lockAfterRefusal(bool focusIc)
{
    // Unlike toEntryState, this keeps the typed IC and name so the clerk can correct the number,
    // and it also empties the town and postcode.
    ui->bt_cancelahli->setEnabled(false);
    ui->bt_saveahli->setEnabled(false);
    ui->ck_bank->setChecked(false);
    ui->ck_bank->setEnabled(false);
    for (QLineEdit *edit :
         {ui->e_phone, ui->e_alamat, ui->e_bandar, ui->e_poskod, ui->e_umur, ui->e_catatan}) {
        edit->clear();
        edit->setEnabled(false);
    }
    ui->ComboBox3->setCurrentIndex(-1);
    ui->ComboBox3->setEnabled(false);
    ui->e_ic->setEnabled(true);
    ui->e_nama->setEnabled(true);
    if (focusIc)
        ui->e_ic->setFocus();
}

// Cancel discards everything typed, including the IC number and the name.
void NewHouseholdPage::bt_cancelahliClick() { toEntryState(); }
