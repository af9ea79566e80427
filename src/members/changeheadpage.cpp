/*
 * Hands a household from its head to one of his heirs. Choosing a head in the list's popup records
 * its IC and household id and fills the grid with his relatives; clicking or keyboard-selecting a
 * row records that heir's IC and enables the change button. The change asks for confirmation, then
 * calls RegisterStore::changeHead with the three held values and returns the page to its entry
 * state. forgetChoice and toEntryState clear the grid, buttons and held values so a change can
 * only pair a head with an heir listed for him.
 */
#include "changeheadpage.h"

#include "members/headliststore.h"
#include "members/registerstore.h"
#include "members/resultgrid.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/statusnotice.h"

#include "ui_changeheadpage.h"

#include <QSignalBlocker>
#include <QPointer>

namespace {
const QString ChangeFailed = QStringLiteral("Ralat...pertukaran gagal..");
} // namespace

ChangeHeadPage::ChangeHeadPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::ChangeHeadPage)
{
    ui->setupUi(this);
    ResultGrid::setWidths(ui->StringGrid1, {150, 380, 150});

    connect(ui->cbox_ketua, &PopupComboBox::popupClosed, this, &ChangeHeadPage::cbox_ketuaClosePopup);
    // Opening the page again empties and refills the head list: the household chosen before is
    // no longer shown, so its heirs go too.
    connect(ui->cbox_ketua, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Only an emptied list clears the choice; toEntryState setting index -1 on a filled list
        // fails the count test and does not call forgetChoice twice.
        if (index < 0 && ui->cbox_ketua->count() == 0)
            forgetChoice();
    });
    connect(ui->StringGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int) { StringGrid1CellClick(row); });
    // Moving through the rows with the keyboard chooses as a click does.
    connect(ui->StringGrid1, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetSelectionRange> ranges = ui->StringGrid1->selectedRanges();
        if (!ranges.isEmpty())
            StringGrid1CellClick(ranges.first().topRow());
    });
    connect(ui->bttukar, &QPushButton::clicked, this, &ChangeHeadPage::bttukarClick);
    connect(ui->btbatal, &QPushButton::clicked, this, &ChangeHeadPage::btbatalClick);
    PageButtons::apply(this);
}

ChangeHeadPage::~ChangeHeadPage()
{
    delete ui;
}

void ChangeHeadPage::cbox_ketuaClosePopup()
{
    const int index = ui->cbox_ketua->currentIndex();
    if (index < 0)
        return;
    const QString text = ui->cbox_ketua->itemText(index);
    const QVariant ic = ui->cbox_ketua->itemData(index, HeadListStore::IcRole);
    const QVariant id = ui->cbox_ketua->itemData(index, HeadListStore::AkaunIdRole);
    // Item data wins; without it "900 / ALI | 7" gives IC "900" from before the first '/' and
    // household "7" from after the first '|'.
    m_icKetua = (ic.isValid() ? ic.toString() : text.section(u'/', 0, 0)).trimmed();
    m_akaunId = (id.isValid() ? id.toString() : text.section(u'|', 1)).trimmed();
    // An heir clicked for another household is no choice for this one.
    m_kpBaru.clear();
    ui->bttukar->setEnabled(false);

    // Blocks itemSelectionChanged while the grid is emptied and refilled, so no row is chosen as
    // an heir by the refill itself.
    const QSignalBlocker quiet(ui->StringGrid1);
    ui->StringGrid1->clearSelection();
    ui->StringGrid1->setRowCount(0);
    QList<RegisterStore::Relative> heirs;
    try {
        heirs = RegisterStore(m_context.db).relativesOfHead(m_icKetua);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. rekod ahli tidak dapat dibaca."),
                      e.message());
        return;
    }
    ResultGrid::setRows(ui->StringGrid1, int(heirs.size()), [&heirs](int row) {
        return QStringList{heirs.at(row).ic, heirs.at(row).nama, heirs.at(row).pertalianid};
    });
    // The cancel button stays disabled when the head has no relatives to list.
    if (heirs.isEmpty())
        return;
    ui->btbatal->setEnabled(true);
}

void ChangeHeadPage::StringGrid1CellClick(int row)
{
    // Rejects rows outside the grid, such as -1 from a cell click on an emptied grid.
    if (row < 0 || row >= ui->StringGrid1->rowCount())
        return;
    // Column 0 holds the IC, as setRows put it first.
    m_kpBaru = ResultGrid::cell(ui->StringGrid1, row, 0);
    ui->bttukar->setEnabled(true);
}

void ChangeHeadPage::bttukarClick()
{
    if (m_kpBaru.isEmpty() || m_akaunId.isEmpty())
        return;
    QString name;
    // The name shown in the question is that of the first row whose IC matches; it stays empty if
    // no row does.
    for (int row = 0; row < ui->StringGrid1->rowCount() && name.isEmpty(); ++row)
        if (ResultGrid::cell(ui->StringGrid1, row, 0) == m_kpBaru)
            name = ResultGrid::cell(ui->StringGrid1, row, 1);
    // The household is handed over only once the clerk has seen to whom.
    const QString akaunId = m_akaunId;
    const QString icKetua = m_icKetua;
    const QString kpBaru = m_kpBaru;
    // The answer may come after the page is gone or its choices changed, so the callback gets
    // copies of the values and checks the QPointer before acting.
    QPointer<ChangeHeadPage> self(this);
    m_context.messages->confirm(QStringLiteral("Tukar ketua rumah kepada %1?").arg(name),
                                [self, akaunId, icKetua, kpBaru, name](bool yes) {
                                    if (yes && self)
                                        self->changeHead(akaunId, icKetua, kpBaru, name);
                                });
}

void ChangeHeadPage::changeHead(const QString &akaunId, const QString &icKetua, const QString &kpBaru,
                                const QString &name)
{
    bool changed = false;
    try {
        changed = RegisterStore(m_context.db).changeHead(akaunId, icKetua, kpBaru);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, ChangeFailed, e.message());
        return;
    }
    if (!changed) {
        // The heir no longer belongs to this household (another desk changed it): nothing written.
        m_context.messages->error(ChangeFailed);
        return;
    }
    // The page is reset before the messages, so they appear over an empty page.
    toEntryState();
    m_context.messages->information(QStringLiteral("Pertukaaran berjaya dikemaskini.."));
    StatusNotice::show(this, QStringLiteral("Ketua rumah kini %1.").arg(name));
}

void ChangeHeadPage::btbatalClick()
{
    toEntryState();
}

void ChangeHeadPage::toEntryState()
{
    forgetChoice();
    // Also clears the head list's selection, which forgetChoice leaves alone.
    ui->cbox_ketua->setCurrentIndex(-1);
}

void ChangeHeadPage::forgetChoice()
{
    // Read before the buttons are disabled, since that takes focus away; focus then returns to the
    // head list.
    const bool hadFocus = ui->bttukar->hasFocus() || ui->btbatal->hasFocus();
    {
        const QSignalBlocker quiet(ui->StringGrid1);
        ui->StringGrid1->clearSelection();
        ui->StringGrid1->setRowCount(0);
    }
    ui->btbatal->setEnabled(false);
    ui->bttukar->setEnabled(false);
    m_icKetua.clear();
    m_akaunId.clear();
    m_kpBaru.clear();
    if (hadFocus)
        ui->cbox_ketua->setFocus();
}
