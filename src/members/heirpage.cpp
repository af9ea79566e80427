/*
 * Adds heirs to the household of a head chosen on this page, in steps. Choosing a head in cb_ketua
 * keeps his IC number and household id and unlocks the heir's fields while locking the head list.
 * Moving into the name field checks the heir's IC number against the register and the death
 * register. Closing the relationship list works out the age from the IC number and enables
 * "Simpan", which saves through RegisterStore::addHeir. toChoosingState then returns the page to
 * choosing a head. m_icKetua, m_akaunId and m_pertalian carry what these steps found to the save.
 */
#include "heirpage.h"

#include "ui/failure.h"
#include "ui/focusinwatcher.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/uppercasevalidator.h"
#include "members/headliststore.h"
#include "members/newhouseholdpage.h"
#include "members/registerstore.h"
#include "ui/statusnotice.h"

#include "ui_heirpage.h"

#include <QPointer>

HeirPage::HeirPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::HeirPage)
{
    ui->setupUi(this);
    // Each of the three fields holds upper-case text only.
    for (QLineEdit *edit : {ui->ic_waris, ui->nama_waris, ui->u_waris})
        UpperCaseValidator::apply(edit);
    // No relationship is preselected, so cb_hubunganClosePopup does nothing until the clerk picks
    // one.
    ui->cb_hubungan->setCurrentIndex(-1);

    connect(ui->cb_ketua, &QComboBox::currentIndexChanged, this, &HeirPage::cb_ketuaChange);
    new FocusInWatcher(ui->nama_waris, [this] { nama_warisEnter(); });
    connect(ui->cb_hubungan, &PopupComboBox::popupClosed, this, &HeirPage::cb_hubunganClosePopup);
    connect(ui->bt_sav_waris, &QPushButton::clicked, this, &HeirPage::bt_sav_warisClick);
    connect(ui->bt_waris_cl, &QPushButton::clicked, this, &HeirPage::bt_waris_clClick);
    PageButtons::apply(this);
}

HeirPage::~HeirPage()
{
    delete ui;
}

void HeirPage::cb_ketuaChange()
{
    const int index = ui->cb_ketua->currentIndex();
    // toChoosingState sets the index to -1, which calls this slot; returning here stops that from
    // unlocking the heir's fields again.
    if (index < 0)
        return; // a handler cleared the selection
    // The head lists carry the IC number and household id as item data; an entry without them
    // is read as "IC / NAME | ID".
    const QString text = ui->cb_ketua->itemText(index);
    const QVariant ic = ui->cb_ketua->itemData(index, HeadListStore::IcRole);
    const QVariant id = ui->cb_ketua->itemData(index, HeadListStore::AkaunIdRole);
    // When there is no item data, the text before "/" is taken with its trailing space; "9001 /
    // ALI | 12" gives an IC of "9001 " and an id of "12", and the save trims the IC.
    m_icKetua = ic.isValid() ? ic.toString() : text.section(u'/', 0, 0);
    // Everything after the first "|" is the household id.
    m_akaunId = id.isValid() ? id.toString().trimmed() : text.section(u'|', 1).trimmed();

    ui->ic_waris->setEnabled(true);
    ui->nama_waris->setEnabled(true);
    ui->cb_hubungan->setEnabled(true);
    ui->bt_waris_cl->setEnabled(true);
    // Disabled last, so the focus it gives up goes on to the heir's IC number.
    const bool hadFocus = ui->cb_ketua->hasFocus();
    ui->cb_ketua->setEnabled(false);
    if (hadFocus)
        ui->ic_waris->setFocus();
}

// Runs each time the name field gets the focus, through FocusInWatcher; with no IC number entered
// there is nothing to check.
void HeirPage::nama_warisEnter()
{
    const QString ic = ui->ic_waris->text();
    if (ic.isEmpty())
        return;
    bool registered = false;
    bool dead = false;
    try {
        const RegisterStore store(m_context.db);
        registered = store.isRegistered(ic);
        // The death register is read only for a number not already in the register.
        dead = !registered && store.isInDeathRegister(ic);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. rekod ahli tidak dapat dibaca."),
                      e.message());
        return;
    }
    if (registered) {
        refuseRegisteredHeir();
        return;
    }
    // A number in neither register lets the clerk go on.
    if (!dead) {
        ui->bt_waris_cl->setEnabled(true);
        return;
    }
    QPointer<HeirPage> page(this);
    m_context.messages->confirm(QStringLiteral("No KP ini tercatat dalam rekod kematian. Teruskan?"),
                                [page, ic](bool yes) {
                                    // The answer is ignored if the page is gone or the IC number
                                    // was changed while the question was open.
                                    if (!page || page->ui->ic_waris->text() != ic)
                                        return;
                                    if (yes) {
                                        page->ui->bt_waris_cl->setEnabled(true);
                                        return;
                                    }
                                    // Another number, as for one that is registered.
                                    page->ui->bt_sav_waris->setEnabled(false);
                                    page->ui->ic_waris->clear();
                                    page->ui->ic_waris->setFocus();
                                });
}

void HeirPage::refuseRegisteredHeir()
{
    m_context.messages->information(QStringLiteral("Rekod Waris Ini Telah Ada..."));
    ui->bt_waris_cl->setEnabled(false);
    ui->ic_waris->clear();
    ui->ic_waris->setFocus();
}

void HeirPage::cb_hubunganClosePopup()
{
    const int index = ui->cb_hubungan->currentIndex();
    if (index < 0)
        return;
    const QString ic = ui->ic_waris->text();
    if (!ic.isEmpty()) {
        // From the IC number alone: the relationship does not move the century.
        const std::optional<QString> age = NewHouseholdPage::getumur(ic, false, m_context.messages);
        if (!age)
            return;
        ui->u_waris->setText(*age);
    }
    // Stored even without an IC number, but "Simpan" is enabled only when one is there.
    m_pertalian = ui->cb_hubungan->currentText();
    if (!ic.isEmpty())
        ui->bt_sav_waris->setEnabled(true);
}

void HeirPage::bt_sav_warisClick()
{
    // Only the name is checked here; the IC number and relationship were handled by the earlier
    // steps.
    if (ui->nama_waris->text().trimmed().isEmpty()) {
        m_context.messages->information(QStringLiteral("Sila masukkan NAMA."));
        ui->nama_waris->setFocus();
        return;
    }
    RegisterStore::Heir heir;
    heir.ic = ui->ic_waris->text();
    heir.akaunid = m_akaunId;
    heir.nama = ui->nama_waris->text();
    heir.umur = ui->u_waris->text();
    heir.pertalianid = m_pertalian;
    // Trimmed because an IC number parsed from an entry's text keeps the space before "/".
    heir.icketua = m_icKetua.trimmed();
    try {
        RegisterStore(m_context.db).addHeir(heir);
    } catch (const DbError &e) {
        // The insert itself reports the duplicate, so the refusal matches the one the earlier
        // check gives.
        if (e.isDuplicate()) {
            // Another desk registered the person after the check: the check's own answer.
            ui->bt_sav_waris->setEnabled(false);
            refuseRegisteredHeir();
            return;
        }
        // The inputs stay for another try.
        Failure::show(m_context.messages, QStringLiteral("RALAT!..Gagal simpan data waris..Sila hubungi ADMIN."),
                      e.message());
        return;
    }
    // After a save the page goes back to choosing a head; m_akaunId keeps its value until the next
    // head is chosen.
    toChoosingState();
    m_context.messages->information(QStringLiteral("Rekod Waris Berjaya Disimpan.."));
    StatusNotice::show(this, QStringLiteral("Waris %1 didaftarkan.").arg(heir.nama));
}

void HeirPage::bt_waris_clClick()
{
    // Cleared here because toChoosingState leaves the household id as it is.
    m_akaunId.clear();
    toChoosingState();
}

void HeirPage::toChoosingState()
{
    ui->bt_waris_cl->setEnabled(false);
    ui->bt_sav_waris->setEnabled(false);
    ui->cb_ketua->setEnabled(true);
    // This fires cb_ketuaChange with index -1, which returns at once.
    ui->cb_ketua->setCurrentIndex(-1);
    ui->cb_hubungan->setCurrentIndex(-1);
    ui->cb_hubungan->setEnabled(false);
    ui->ic_waris->clear();
    ui->nama_waris->clear();
    ui->u_waris->clear();
    ui->ic_waris->setEnabled(false);
    ui->nama_waris->setEnabled(false);
    m_icKetua.clear();
    m_pertalian.clear();
}
