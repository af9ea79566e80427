/*
 * Finds heirs by the first three letters of their name and shows, for the heir selected, the other
 * people of his household. A search fills grid_nama with the matches, one row each, including a
 * seventh column, one pixel wide, holding the head's IC number. Selecting a row, by click or
 * keyboard, reads the household through relativesOfHeir using that hidden head IC and the heir's
 * own IC from column 0, and fills grid_waris. Nothing is written to the database.
 */
#include "heirsearchpage.h"
#include "core/datetext.h"

#include "members/registerstore.h"
#include "members/resultgrid.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/uppercasevalidator.h"

#include "ui_heirsearchpage.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {
// Index 6 is the seventh column, the last width in the list given to setWidths below.
constexpr int HeadIcColumn = 6; // hidden from the clerk: one pixel wide, no heading
} // namespace

HeirSearchPage::HeirSearchPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::HeirSearchPage)
{
    ui->setupUi(this);
    UpperCaseValidator::apply(ui->e_3abjad);
    // An empty heading item, so the hidden column shows no title.
    ui->grid_nama->setHorizontalHeaderItem(HeadIcColumn, new QTableWidgetItem(QString()));
    // Lowered to 1 so the one-pixel width set below is not raised to the header's default minimum.
    ui->grid_nama->horizontalHeader()->setMinimumSectionSize(1);
    ResultGrid::setWidths(ui->grid_nama, {120, 240, 250, 90, 110, 100, 1});
    ResultGrid::setWidths(ui->grid_waris, {120, 240, 150});

    connect(ui->e_3abjad, &QLineEdit::textEdited, this, &HeirSearchPage::e_3abjadKeyUp);
    connect(ui->e_3abjad, &QLineEdit::returnPressed, this, [this] {
        if (ui->bt_carisemua->isEnabled())
            bt_carisemuaClick();
    });
    connect(ui->bt_carisemua, &QPushButton::clicked, this, &HeirSearchPage::bt_carisemuaClick);
    connect(ui->grid_nama, &QTableWidget::cellClicked, this,
            [this](int row, int) { grid_namaCellClick(row); });
    // Moving through the rows with the keyboard shows each household as a click does.
    connect(ui->grid_nama, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetSelectionRange> ranges = ui->grid_nama->selectedRanges();
        if (!ranges.isEmpty())
            grid_namaCellClick(ranges.first().topRow());
    });
    PageButtons::apply(this);
}

HeirSearchPage::~HeirSearchPage()
{
    delete ui;
}

void HeirSearchPage::e_3abjadKeyUp()
{
    // Exactly three characters: two or four disable the search.
    ui->bt_carisemua->setEnabled(ui->e_3abjad->text().size() == 3);
}

void HeirSearchPage::bt_carisemuaClick()
{
    QList<RegisterStore::NameMatch> heirs;
    try {
        heirs = RegisterStore(m_context.db).findHeirsByPrefix(ui->e_3abjad->text());
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!..carian ahli gagal.."), e.message());
        return;
    }
    // Blocks selection signals while the grid is refilled and its first cell made current, so the
    // household is read once, by the explicit call at the end, rather than for each change.
    const QSignalBlocker quiet(ui->grid_nama);
    ui->grid_nama->clearSelection();
    ResultGrid::setRows(ui->grid_nama, int(heirs.size()), [&heirs](int row) {
        const RegisterStore::NameMatch &h = heirs.at(row);
        return QStringList{h.ic,     h.nama, h.alamatrumah, h.noahli, h.statuskeahlianid, DateText::shown(h.tarikhdaftar),
                           h.icketua};
    });
    // With no heirs found, the household grid from an earlier search is emptied as well.
    if (heirs.isEmpty()) {
        ui->grid_waris->setRowCount(0);
        m_context.messages->information(QStringLiteral("Tiada Nama Waris ini.."));
        return;
    }
    ui->grid_nama->setCurrentCell(0, 0);
    grid_namaCellClick(0);
}

void HeirSearchPage::grid_namaCellClick(int row)
{
    // A row outside the grid, as may come from a stale selection, is ignored.
    if (row < 0 || row >= ui->grid_nama->rowCount())
        return;
    // Set before the read, so a failed read leaves the plain heading rather than the previous
    // heir's name.
    ui->Label104->setText(QStringLiteral("Semua Ahli Keluarga Waris"));
    QList<RegisterStore::Relative> persons;
    try {
        // The household is looked up by the head's IC from the hidden column and the heir's IC
        // from column 0.
        persons = RegisterStore(m_context.db)
                      .relativesOfHeir(ResultGrid::cell(ui->grid_nama, row, HeadIcColumn),
                                       ResultGrid::cell(ui->grid_nama, row, 0));
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!..carian ahli gagal.."), e.message());
        return;
    }
    ui->Label104->setText(QStringLiteral("Berikut Semua Ahli Keluarga Waris ") +
                          ResultGrid::cell(ui->grid_nama, row, 1));
    ResultGrid::setRows(ui->grid_waris, int(persons.size()), [&persons](int i) {
        return QStringList{persons.at(i).ic, persons.at(i).nama, persons.at(i).pertalianid};
    });
}
