#include "userpage.h"

#include "core/icnumber.h"
#include "ui/failure.h"
#include "ui/focusinwatcher.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/statusnotice.h"
#include "ui/uppercasevalidator.h"
#include "users/userstore.h"

#include "ui_userpage.h"

namespace {
constexpr int ShortestIc = 5; // "Batal" comes with the sixth character

const QString OwnUser = QStringLiteral("User sendiri..");
const QString IcTaken = QStringLiteral("No kad pengenalan user ini telah ada...anda boleh padam user ini.");
} // namespace

UserPage::UserPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::UserPage)
{
    ui->setupUi(this);
    for (QLineEdit *edit : {ui->e_icuser, ui->e_namauser, ui->e_email, ui->e_tel})
        UpperCaseValidator::apply(edit);
    ui->c_jawatanuser->setCurrentIndex(-1);
    ui->Label78->setText(m_context.settings.initialPassword);

    connect(ui->e_icuser, &QLineEdit::textEdited, this, &UserPage::e_icuserKeyUp);
    // Run once the name field has taken the focus: its message box and focus move would
    // otherwise come before the field's own focus handling, which then keeps a cursor it
    // no longer owns.
    new FocusInWatcher(ui->e_namauser, [this] {
        QMetaObject::invokeMethod(this, &UserPage::e_namauserEnter, Qt::QueuedConnection);
    });
    connect(ui->c_jawatanuser, &PopupComboBox::popupClosed, this, &UserPage::c_jawatanuserClosePopup);
    connect(ui->btusersimpan, &QPushButton::clicked, this, &UserPage::btusersimpanClick);
    connect(ui->btpadamuser, &QPushButton::clicked, this, &UserPage::btpadamuserClick);
    connect(ui->btuserbatal, &QPushButton::clicked, this, &UserPage::btuserbatalClick);
    PageButtons::apply(this);
}

UserPage::~UserPage()
{
    delete ui;
}

// The IC number is compared without the blanks around it, as it is looked up and deleted:
// a blank typed after one's own number must not open one's own row to deletion.
bool UserPage::isOwnIc(const QString &ic) const
{
    return !ic.trimmed().isEmpty() && IcNumber::bare(ic) == IcNumber::bare(m_context.session.userIc);
}

void UserPage::e_icuserKeyUp()
{
    // Another number than the one looked up: nothing to delete until it is looked up too.
    if (!m_foundIc.isEmpty()) {
        m_foundIc.clear();
        ui->btpadamuser->setEnabled(false);
    }
    if (ui->e_icuser->text().size() > ShortestIc)
        ui->btuserbatal->setEnabled(true);
}

void UserPage::e_namauserEnter()
{
    if (isOwnIc(ui->e_icuser->text())) {
        m_context.messages->information(OwnUser);
        m_sendiri = true;
        // A deletion offered by an earlier look-up must not reach one's own row.
        ui->btpadamuser->setEnabled(false);
        ui->btusersimpan->setEnabled(false);
        ui->e_icuser->selectAll();
        ui->e_icuser->setFocus();
        return;
    }
    m_sendiri = false;
    m_foundIc.clear();
    ui->btpadamuser->setEnabled(false);

    std::optional<UserStore::Account> found;
    try {
        found = UserStore(m_context.db).lookUp(ui->e_icuser->text());
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("RALAT!..Gagal semak user..Sila hubungi Admin."),
                      e.message());
        return;
    }
    if (!found)
        return; // the IC number is free
    showExisting(*found);
}

void UserPage::showExisting(const UserStore::Account &account)
{
    const QString &nama = account.nama;
    const QString &jawatan = account.jawatan;
    m_foundIc = account.ic;
    ui->btpadamuser->setEnabled(!isOwnIc(account.ic));
    ui->btusersimpan->setEnabled(false);
    ui->btuserbatal->setEnabled(true);
    ui->e_namauser->setText(nama);
    ui->c_jawatanuser->setCurrentIndex(ui->c_jawatanuser->findText(jawatan, Qt::MatchExactly));
    m_context.messages->information(IcTaken);
}

void UserPage::c_jawatanuserClosePopup()
{
    ui->btusersimpan->setEnabled(!m_sendiri);
}

void UserPage::btusersimpanClick()
{
    if (m_sendiri)
        return;
    UserStore::NewUser user;
    user.ic = ui->e_icuser->text().trimmed();
    user.nama = ui->e_namauser->text();
    if (user.ic.isEmpty() || user.nama.isEmpty()) {
        m_context.messages->information(QStringLiteral("Penuhkan maklumat user."));
        return;
    }
    if (ui->c_jawatanuser->currentIndex() < 0) {
        m_context.messages->information(QStringLiteral("Sila pilih jawatan."));
        return;
    }
    user.jawatan = ui->c_jawatanuser->currentText();
    user.notel = ui->e_tel->text();
    user.email = ui->e_email->text();

    const UserStore store(m_context.db);
    try {
        if (store.add(user, m_context.settings.initialPassword) == UserStore::AddResult::IcTaken) {
            // Another user holds the number (added after the look-up, or at another desk):
            // show him as the look-up does.
            const std::optional<UserStore::Account> holder = store.lookUp(user.ic);
            showExisting(holder ? *holder : UserStore::Account{user.ic, user.nama, user.jawatan});
            return;
        }
    } catch (const DbError &e) {
        // The inputs stay for another try once the cause is dealt with.
        Failure::show(m_context.messages, QStringLiteral("RALAT!..Gagal simpan user baru..Sila hubungi Admin."),
                      e.message());
        return;
    }
    btuserbatalClick();
    StatusNotice::show(this, QStringLiteral("Pengguna %1 didaftarkan.").arg(user.ic));
}

void UserPage::btpadamuserClick()
{
    const QString ic = m_foundIc;
    if (ic.isEmpty())
        return; // nobody looked up since the number was edited
    // One's own row stays, whatever was looked up.
    if (m_sendiri || isOwnIc(ic) || isOwnIc(ui->e_icuser->text())) {
        m_context.messages->information(OwnUser);
        return;
    }
    m_context.messages->confirm(QStringLiteral("Padam user ini?"), [this, ic](bool yes) {
        if (yes)
            deleteUser(ic);
    });
}

void UserPage::deleteUser(const QString &ic)
{
    try {
        UserStore(m_context.db).remove(ic);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("RALAT!..Gagal padam user..Sila hubungi Admin."),
                      e.message());
        return;
    }
    btuserbatalClick();
    StatusNotice::show(this, QStringLiteral("Pengguna %1 dipadam.").arg(ic));
}

void UserPage::btuserbatalClick()
{
    m_sendiri = false;
    m_foundIc.clear();
    ui->btusersimpan->setEnabled(false);
    ui->btpadamuser->setEnabled(false);
    ui->e_icuser->clear();
    ui->e_namauser->clear();
    ui->c_jawatanuser->setCurrentIndex(-1);
    ui->e_email->clear();
    ui->e_tel->clear();
    ui->btuserbatal->setEnabled(false);
    ui->e_icuser->setFocus();
}
