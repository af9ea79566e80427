/*
 * The household-correction page. Choosing a head in cb_ubah loads the household's contact fields
 * and its heirs into sgrid, with each heir's row id in a hidden column. Clicking or activating a
 * row copies its name, IC and relationship into Edit1, Edit9 and ComboBox1. Edits made there are
 * written straight back into grid row m_row, so the grid, not the editors, holds what is saved.
 * bt_ubahahli gathers every grid row and the contact fields into one
 * RegisterStore::updateHousehold call, and then batalubah resets the page. m_icKetua and m_row are
 * the state these slots share.
 */
#include "updatepage.h"

#include "members/headliststore.h"
#include "members/registerstore.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/statusnotice.h"
#include "ui/uppercasevalidator.h"

#include "ui_updatepage.h"

#include <QHeaderView>

namespace {
// The column order matches the setItem calls below. IdColumn holds the ahli row id that the save
// sends back to the store.
enum Column { IcColumn, NameColumn, RelationshipColumn, IdColumn };
constexpr int NameShown = 30; // characters of the entry after the "/"
} // namespace

UpdatePage::UpdatePage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::UpdatePage)
{
    ui->setupUi(this);
    for (QLineEdit *edit : {ui->ubah_tel, ui->ubah_almt, ui->ubah_bandar, ui->ubah_poskod, ui->Edit12, ui->Edit1})
        UpperCaseValidator::apply(edit);
    ui->ComboBox1->setCurrentIndex(-1);
    ui->sgrid->setColumnWidth(IcColumn, 170);
    ui->sgrid->setColumnWidth(NameColumn, 471);
    ui->sgrid->setColumnWidth(RelationshipColumn, 157);
    // The id column stays in the grid so bt_ubahahliClick can read it, but it is never shown.
    ui->sgrid->setColumnWidth(IdColumn, 1);
    ui->sgrid->setColumnHidden(IdColumn, true);

    connect(ui->cb_ubah, &QComboBox::currentIndexChanged, this, &UpdatePage::cb_ubahChange);
    // Qt passes (row, column) while the slot takes (column, row), so the lambdas swap the two.
    connect(ui->sgrid, &QTableWidget::cellClicked, this, [this](int row, int column) { sgridCellClick(column, row); });
    // Enter on a row picks it too, for the clerk at the keyboard.
    connect(ui->sgrid, &QTableWidget::cellActivated, this,
            [this](int row, int column) { sgridCellClick(column, row); });
    connect(ui->Edit1, &QLineEdit::textEdited, this, &UpdatePage::Edit1KeyUp);
    connect(ui->Edit9, &QLineEdit::textEdited, this, &UpdatePage::Edit9KeyUp);
    connect(ui->ComboBox1, &PopupComboBox::popupClosed, this, &UpdatePage::ComboBox1ClosePopup);
    connect(ui->bt_ubahahli, &QPushButton::clicked, this, &UpdatePage::bt_ubahahliClick);
    connect(ui->batalubah, &QPushButton::clicked, this, &UpdatePage::batalubahClick);
    connect(ui->bt_sejarahubah, &QPushButton::clicked, this, &UpdatePage::bt_sejarahubahClick);
    PageButtons::apply(this);
}

UpdatePage::~UpdatePage()
{
    delete ui;
}

void UpdatePage::cb_ubahChange()
{
    const int index = ui->cb_ubah->currentIndex();
    if (index < 0)
        return;
    const QString entry = ui->cb_ubah->itemText(index);
    const QVariant ic = ui->cb_ubah->itemData(index, HeadListStore::IcRole);
    const QString icKetua = (ic.isValid() ? ic.toString() : entry.section(u'/', 0, 0)).trimmed();
    const int slash = entry.indexOf(u'/');

    std::optional<RegisterStore::Contact> contact;
    QList<RegisterStore::HeirRow> heirs;
    try {
        const RegisterStore store(m_context.db);
        contact = store.contactOf(icKetua);
        heirs = store.heirsOf(icKetua);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. rekod ahli tidak dapat dibaca."),
                      e.message());
        return;
    }
    m_icKetua = icKetua;
    // Resetting m_row keeps the editors from writing into a row of the newly loaded household
    // until a row is clicked.
    m_row = -1;
    ui->ubah_nama->setText(slash >= 0 ? entry.mid(slash + 1, NameShown) : QString());
    const RegisterStore::Contact c = contact.value_or(RegisterStore::Contact{});
    // Shown as stored: the upper case applies to what is typed, so a note kept in small letters
    // is saved unchanged when the clerk changed something else.
    const auto show = [](QLineEdit *edit, const QString &text) {
        const QValidator *validator = edit->validator();
        edit->setValidator(nullptr);
        edit->setText(text);
        edit->setValidator(validator);
    };
    show(ui->ubah_tel, c.notelefon);
    show(ui->ubah_almt, c.alamatrumah);
    show(ui->ubah_bandar, c.bandar);
    show(ui->ubah_poskod, c.poskod);
    show(ui->Edit12, c.catat);
    ui->Edit1->clear();
    ui->Edit9->clear();
    ui->ComboBox1->setCurrentIndex(-1);

    ui->sgrid->clearSelection();
    ui->sgrid->setRowCount(int(heirs.size()));
    // With no heirs there is no row to edit, so the relationship picker stays disabled.
    ui->ComboBox1->setEnabled(!heirs.isEmpty());
    for (int row = 0; row < heirs.size(); ++row) {
        const RegisterStore::HeirRow &h = heirs.at(row);
        ui->sgrid->setItem(row, IcColumn, new QTableWidgetItem(h.ic));
        ui->sgrid->setItem(row, NameColumn, new QTableWidgetItem(h.nama));
        ui->sgrid->setItem(row, RelationshipColumn, new QTableWidgetItem(h.pertalianid));
        // The id is kept as text and parsed back with toLongLong when saving.
        ui->sgrid->setItem(row, IdColumn, new QTableWidgetItem(QString::number(h.id)));
    }
    ui->sgrid->setFocus();
    ui->batalubah->setEnabled(true);
    ui->bt_ubahahli->setEnabled(true);
    ui->bt_sejarahubah->setEnabled(true);
}

void UpdatePage::sgridCellClick(int, int row)
{
    if (row < 0 || row >= ui->sgrid->rowCount())
        return;
    m_row = row;
    const auto cell = [this, row](int column) {
        const QTableWidgetItem *item = ui->sgrid->item(row, column);
        return item ? item->text() : QString();
    };
    ui->Edit1->setText(cell(NameColumn));
    ui->Edit9->setText(cell(IcColumn));
    // A relationship that is not in the list gives index -1 and an empty combo.
    // ComboBox1ClosePopup writes back only a real choice, so the grid keeps the old value until
    // one is picked.
    ui->ComboBox1->setCurrentIndex(ui->ComboBox1->findText(cell(RelationshipColumn), Qt::MatchExactly));
}

// setCell writes into the row last clicked. If that cell has no item yet, it creates one.
void UpdatePage::setCell(int column, const QString &text)
{
    if (m_row < 0 || m_row >= ui->sgrid->rowCount())
        return;
    if (QTableWidgetItem *item = ui->sgrid->item(m_row, column))
        item->setText(text);
    else
        ui->sgrid->setItem(m_row, column, new QTableWidgetItem(text));
}

// textEdited fires only for typing, not for the setText calls in sgridCellClick. Picking a row
// therefore never writes the row back onto itself.
void UpdatePage::Edit1KeyUp() { setCell(NameColumn, ui->Edit1->text()); }

void UpdatePage::Edit9KeyUp() { setCell(IcColumn, ui->Edit9->text()); }

void UpdatePage::ComboBox1ClosePopup()
{
    if (ui->ComboBox1->currentIndex() >= 0)
        setCell(RelationshipColumn, ui->ComboBox1->currentText());
}

void UpdatePage::bt_ubahahliClick()
{
    if (m_icKetua.isEmpty())
        return; // nothing chosen here; the button is disabled then
    QList<RegisterStore::HeirRow> heirs;
    for (int row = 0; row < ui->sgrid->rowCount(); ++row) {
        const auto cell = [this, row](int column) {
            const QTableWidgetItem *item = ui->sgrid->item(row, column);
            return item ? item->text() : QString();
        };
        heirs.append({cell(IdColumn).toLongLong(), cell(IcColumn), cell(NameColumn), cell(RelationshipColumn)});
    }
    // An heir's name emptied in the editor would be saved blank.
    for (int row = 0; row < heirs.size(); ++row) {
        // Trimming first means a name of only spaces counts as empty. The first such row is
        // selected and nothing is saved.
        if (heirs.at(row).nama.trimmed().isEmpty()) {
            m_context.messages->information(QStringLiteral("Sila masukkan NAMA."));
            ui->sgrid->selectRow(row);
            return;
        }
    }
    // The contact fields are read exactly as shown. Text loaded in lower case stays lower case
    // unless the clerk retyped it.
    const RegisterStore::Contact contact{ui->ubah_tel->text(), ui->ubah_almt->text(), ui->ubah_bandar->text(),
                                         ui->ubah_poskod->text(), ui->Edit12->text()};
    try {
        RegisterStore(m_context.db).updateHousehold(m_icKetua, contact, heirs);
    } catch (const DbError &e) {
        // Nothing of the save remains; the page keeps what was typed for another try.
        Failure::show(m_context.messages, QStringLiteral("RALAT..Gagal Ubah Data.. Sila hubungi Admin.."),
                      e.message());
        return;
    }
    ui->ComboBox1->setCurrentIndex(-1);
    ui->ComboBox1->setEnabled(false);
    m_context.messages->information(QStringLiteral("Rekod Berjaya Dikemaskini"));
    StatusNotice::show(this, QStringLiteral("Data ahli %1 dikemaskini.").arg(m_icKetua));
    // The reset empties m_icKetua and the grid, so the next save needs a new head chosen.
    batalubahClick();
}

void UpdatePage::batalubahClick()
{
    ui->batalubah->setEnabled(false);
    ui->ubah_nama->clear();
    ui->cb_ubah->setCurrentIndex(-1);
    ui->sgrid->setRowCount(0);
    ui->Edit1->clear();
    ui->Edit9->clear();
    ui->bt_ubahahli->setEnabled(false);
    ui->ubah_tel->clear();
    ui->ubah_almt->clear();
    ui->ubah_bandar->clear();
    ui->ubah_poskod->clear();
    ui->Edit12->clear();
    ui->ComboBox1->setCurrentIndex(-1);
    ui->ComboBox1->setEnabled(false);
    m_icKetua.clear();
    m_row = -1;
    ui->bt_sejarahubah->setEnabled(false);
}

void UpdatePage::bt_sejarahubahClick()
{
    // The signal goes out only while a head is chosen on the page.
    if (!m_icKetua.isEmpty())
        emit historyRequested(m_icKetua);
}
