/*
 * Removes an heir from the register in two steps. Button1Click searches by IC number, fills the
 * three labels and keeps the found person's IC in m_found; "PADAM" then asks for a confirmation,
 * and deleteFound deletes only that IC. Editing the field, "Batal", a search that finds no one and
 * a search that finds a head each clear m_found and disable "PADAM", so a deletion only ever
 * applies to the person the last search showed. Database errors are reported through
 * Failure::show, and a record that went away since the search returns the page to its empty state.
 */
#include "heirdeletionpage.h"

#include "members/registerstore.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/statusnotice.h"

#include "ui_heirdeletionpage.h"

#include <QPointer>

namespace {
// Six characters leave "Cari" disabled; seven enable it.
constexpr int ShortestIc = 7; // characters before "Cari" is offered
const QString NotFound = QStringLiteral("Waris ini Tidak Ditemui dalam Data..semak ic..");
const QString IsHead = QStringLiteral("Penama ini adalah ketua rumah...TIDAK BOLEH PADAM PENAMA INI..");
} // namespace

HeirDeletionPage::HeirDeletionPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::HeirDeletionPage)
{
    ui->setupUi(this);
    connect(ui->e_ic_del, &QLineEdit::textEdited, this, &HeirDeletionPage::e_ic_delKeyUp);
    connect(ui->Button1, &QPushButton::clicked, this, &HeirDeletionPage::Button1Click);
    connect(ui->bt_waris_padam, &QPushButton::clicked, this, &HeirDeletionPage::bt_waris_padamClick);
    connect(ui->bt_w_batal, &QPushButton::clicked, this, &HeirDeletionPage::bt_w_batalClick);
    // Enter in the field searches, as "Cari" beside it does.
    connect(ui->e_ic_del, &QLineEdit::returnPressed, this, [this] {
        // Enter runs the search only when "Cari" is enabled, so a number that is too short does
        // nothing.
        if (ui->Button1->isEnabled())
            Button1Click();
    });
    PageButtons::apply(this);
}

HeirDeletionPage::~HeirDeletionPage()
{
    delete ui;
}

void HeirDeletionPage::e_ic_delKeyUp()
{
    // The length is that of the untrimmed text, while the search itself trims it.
    ui->Button1->setEnabled(ui->e_ic_del->text().size() >= ShortestIc);
    // The person found no longer matches what the field holds: a new search must come first.
    m_found.clear();
    ui->bt_waris_padam->setEnabled(false);
}

void HeirDeletionPage::clearLabels()
{
    ui->Label31->clear();
    ui->Label37->clear();
    ui->Label38->clear();
}

void HeirDeletionPage::backToField()
{
    ui->e_ic_del->selectAll();
    ui->e_ic_del->setFocus();
}

void HeirDeletionPage::Button1Click()
{
    std::optional<RegisterStore::Found> found;
    try {
        // The IC number is trimmed before the search; m_found takes the IC the store returns, not
        // the typed text.
        found = RegisterStore(m_context.db).findForDeletion(ui->e_ic_del->text().trimmed());
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!..carian ahli gagal.."), e.message());
        return;
    }
    // Cleared once the search has answered, so a search that finds no one or finds a head leaves
    // nobody deletable from an earlier search.
    m_found.clear();
    if (!found) {
        clearLabels();
        ui->bt_waris_padam->setEnabled(false);
        backToField();
        m_context.messages->information(NotFound);
        return;
    }
    // "Batal" is disabled too: nothing is shown that could be cancelled.
    if (RegisterStore::isHead(found->pertalianid)) {
        clearLabels();
        ui->bt_waris_padam->setEnabled(false);
        ui->bt_w_batal->setEnabled(false);
        backToField();
        m_context.messages->information(IsHead);
        return;
    }
    m_found = found->ic;
    ui->Label31->setText(found->nama);
    ui->Label37->setText(found->pertalianid);
    ui->Label38->setText(found->icketua);
    ui->bt_w_batal->setEnabled(true);
    ui->bt_waris_padam->setEnabled(true);
}

void HeirDeletionPage::bt_waris_padamClick()
{
    if (m_found.isEmpty())
        return;
    // A copy, so the answer is checked against what m_found holds when it arrives.
    const QString ic = m_found;
    QPointer<HeirDeletionPage> self(this);
    // The QPointer lets the answer be ignored if the page has been destroyed while the question
    // was open.
    m_context.messages->confirm(QStringLiteral("Padam data ahli ini?"), [self, ic](bool yes) {
        // The answer may come after another search; it then no longer applies.
        if (yes && self && self->m_found == ic)
            self->deleteFound(ic);
    });
}

void HeirDeletionPage::deleteFound(const QString &ic)
{
    try {
        RegisterStore(m_context.db).deleteHeir(ic);
    } catch (const DbError &e) {
        if (e.kind() == DbError::Kind::RecordGone) {
            // Another desk removed the person or made them a head since the search: what is
            // shown is no longer so.
            m_found.clear();
            clearLabels();
            ui->bt_waris_padam->setEnabled(false);
            ui->bt_w_batal->setEnabled(false);
            backToField();
            Failure::show(m_context.messages, QString(), e.message());
            return;
        }
        // The IC number and the labels stay, and "PADAM" with them, for another try.
        Failure::show(m_context.messages, QStringLiteral("Ralat..Gagal padam waris ini..SIla hubungi Admin."),
                      e.message());
        return;
    }
    // The field is emptied, so "Cari" is disabled to match a field shorter than seven characters.
    m_found.clear();
    ui->bt_waris_padam->setEnabled(false);
    ui->Button1->setEnabled(false);
    ui->bt_w_batal->setEnabled(false);
    ui->e_ic_del->clear();
    clearLabels();
    ui->e_ic_del->setFocus();
    m_context.messages->information(QStringLiteral("Rokod Waris Telah Dipadamkan..."));
    StatusNotice::show(this, QStringLiteral("Waris %1 dipadam.").arg(ic));
}

void HeirDeletionPage::bt_w_batalClick()
{
    // The typed IC number stays, selected, so the clerk can type over it or search again; "Cari"
    // keeps its state.
    clearLabels();
    m_found.clear();
    backToField();
    ui->bt_w_batal->setEnabled(false);
    ui->bt_waris_padam->setEnabled(false);
}
