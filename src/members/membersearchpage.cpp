/*
 * Finds household heads whose names start with a typed prefix and lists the persons of the chosen
 * household, reading through RegisterStore and writing nothing. Typing in Edit2 enables the search
 * once three characters are there. Button2Click fills strgrd1 with the heads and selects the first
 * row, and strgrd1CellClick then fills strgrd2 with that household's persons. The history button
 * is enabled only while a head row is current, and it sends that head's IC from column 0 through
 * historyRequested.
 */
#include "membersearchpage.h"
#include "core/datetext.h"

#include "members/registerstore.h"
#include "members/resultgrid.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/uppercasevalidator.h"

#include "ui_membersearchpage.h"

#include <QSignalBlocker>

MemberSearchPage::MemberSearchPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::MemberSearchPage)
{
    ui->setupUi(this);
    UpperCaseValidator::apply(ui->Edit2);
    ResultGrid::setWidths(ui->strgrd1, {120, 240, 250, 90, 110, 100});
    ResultGrid::setWidths(ui->strgrd2, {120, 240, 150});

    // The clerk's typing only: the page change empties the field and leaves "CARI" as it was.
    connect(ui->Edit2, &QLineEdit::textEdited, this, &MemberSearchPage::Edit2KeyUp);
    // Enter searches only when the button would, so a prefix shorter than three characters never
    // reaches the database.
    connect(ui->Edit2, &QLineEdit::returnPressed, this, [this] {
        if (ui->Button2->isEnabled())
            Button2Click();
    });
    connect(ui->Button2, &QPushButton::clicked, this, &MemberSearchPage::Button2Click);
    connect(ui->bt_sejarahcari, &QPushButton::clicked, this, &MemberSearchPage::bt_sejarahcariClick);
    // The history is of the head chosen in the grid: none once the grid is emptied.
    connect(ui->strgrd1->model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        ui->bt_sejarahcari->setEnabled(ui->strgrd1->currentRow() >= 0 && ui->strgrd1->rowCount() > 0);
    });
    connect(ui->strgrd1, &QTableWidget::cellClicked, this, [this](int row, int) { strgrd1CellClick(row); });
    // Moving through the rows with the keyboard shows each household as a click does.
    connect(ui->strgrd1, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetSelectionRange> ranges = ui->strgrd1->selectedRanges();
        if (!ranges.isEmpty())
            strgrd1CellClick(ranges.first().topRow());
    });
    PageButtons::apply(this);
}

MemberSearchPage::~MemberSearchPage()
{
    delete ui;
}

void MemberSearchPage::Edit2KeyUp()
{
    // Three characters is the shortest prefix searched: for example "AB" leaves the button off and
    // "ABD" turns it on.
    ui->Button2->setEnabled(ui->Edit2->text().size() >= 3);
}

void MemberSearchPage::Button2Click()
{
    QList<RegisterStore::NameMatch> heads;
    try {
        heads = RegisterStore(m_context.db).findHeadsByPrefix(ui->Edit2->text());
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!..carian ahli gagal.."), e.message());
        return;
    }
    // The grid's signals stay blocked while its rows are replaced, so itemSelectionChanged does
    // not load a household for each passing selection. The first row is loaded explicitly below.
    const QSignalBlocker quiet(ui->strgrd1);
    ui->strgrd1->clearSelection();
    ResultGrid::setRows(ui->strgrd1, int(heads.size()), [&heads](int row) {
        const RegisterStore::NameMatch &h = heads.at(row);
        return QStringList{h.ic, h.nama, h.alamatrumah, h.noahli, h.statuskeahlianid, DateText::shown(h.tarikhdaftar)};
    });
    // With no heads, the persons grid and the history button are cleared too, since they would
    // otherwise still show the previous search's household.
    if (heads.isEmpty()) {
        ui->strgrd2->setRowCount(0);
        ui->bt_sejarahcari->setEnabled(false);
        m_context.messages->information(QStringLiteral("Tiada Nama Ketua Rumah ini.."));
        return;
    }
    // The first head is made current and its household is loaded by hand, because the blocker is
    // still in scope and keeps the selection change silent.
    ui->strgrd1->setCurrentCell(0, 0);
    strgrd1CellClick(0);
}

void MemberSearchPage::strgrd1CellClick(int row)
{
    // Ignores a row that a late signal reports after the grid has shrunk or been emptied.
    if (row < 0 || row >= ui->strgrd1->rowCount())
        return;
    ui->bt_sejarahcari->setEnabled(true);
    QList<RegisterStore::Relative> persons;
    try {
        // Column 0 holds the head's IC, which is the key used to look up the household's persons.
        persons = RegisterStore(m_context.db).relativesOfHead(ResultGrid::cell(ui->strgrd1, row, 0));
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!..carian ahli gagal.."), e.message());
        return;
    }
    ResultGrid::setRows(ui->strgrd2, int(persons.size()), [&persons](int i) {
        return QStringList{persons.at(i).ic, persons.at(i).nama, persons.at(i).pertalianid};
    });
}

void MemberSearchPage::bt_sejarahcariClick()
{
    const int row = ui->strgrd1->currentRow();
    if (row < 0 || row >= ui->strgrd1->rowCount())
        return;
    emit historyRequested(ResultGrid::cell(ui->strgrd1, row, 0));
}
