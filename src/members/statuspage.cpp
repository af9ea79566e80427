/*
 * The fee-status page. Picking a head in cb_status loads that household's last fee date, fee year
 * and membership status into the page. bt_ubah_st writes the typed year and the chosen status,
 * with today's date, through RegisterStore::setFeeStatus, and then clears the page. m_icKetua
 * carries the chosen head from the pick to the write. It is emptied after a successful write and
 * by Button9, so every write needs a fresh pick. A store failure is shown through Failure::show
 * and returns before the page changes.
 */
#include "statuspage.h"

#include "core/clock.h"
#include "core/datetext.h"
#include "members/headliststore.h"
#include "members/registerstore.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/statusnotice.h"

#include "ui_statuspage.h"

#include <QStackedWidget>

namespace {
constexpr int NameShown = 30; // characters of the entry after the "/"
} // namespace

StatusPage::StatusPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::StatusPage)
{
    ui->setupUi(this);
    ui->ComboBox2->setCurrentIndex(-1);
    connect(ui->cb_status, &PopupComboBox::popupClosed, this, &StatusPage::cb_statusClosePopup);
    connect(ui->ComboBox2, &PopupComboBox::popupClosed, this, &StatusPage::ComboBox2ClosePopup);
    connect(ui->bt_ubah_st, &QPushButton::clicked, this, &StatusPage::bt_ubah_stClick);
    connect(ui->Button9, &QPushButton::clicked, this, &StatusPage::Button9Click);
    PageButtons::apply(this);
}

StatusPage::~StatusPage()
{
    delete ui;
}

void StatusPage::cb_statusClosePopup()
{
    const int index = ui->cb_status->currentIndex();
    if (index < 0)
        return;
    const QString entry = ui->cb_status->itemText(index);
    const QVariant ic = ui->cb_status->itemData(index, HeadListStore::IcRole);
    // The IC comes from the item's IcRole data when that is set, and otherwise from the text
    // before the first '/'. For example, an entry "123 / ABC" gives "123" after trimming.
    const QString icKetua = (ic.isValid() ? ic.toString() : entry.section(u'/', 0, 0)).trimmed();
    const int slash = entry.indexOf(u'/');

    std::optional<RegisterStore::FeeStatus> status;
    try {
        status = RegisterStore(m_context.db).feeStatusOf(icKetua);
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. rekod ahli tidak dapat dibaca."),
                      e.message());
        // A read failure returns before m_icKetua or any field is touched.
        return;
    }
    m_icKetua = icKetua;
    // The label shows the text after the first '/', at most NameShown characters. An entry without
    // a '/' leaves it empty.
    ui->Label44->setText(slash >= 0 ? entry.mid(slash + 1, NameShown) : QString());
    // When no akaun row matches, an empty FeeStatus is used. The label then shows today, the year
    // is empty and no status is chosen.
    const RegisterStore::FeeStatus s = status.value_or(RegisterStore::FeeStatus{});
    ui->Label8->setText(s.lastyuran.isEmpty() ? DateText::shortDate(Clock::today())
                                              : DateText::shown(s.lastyuran));
    ui->Edit8->setText(s.tahunyuran);
    // A stored status that is not in ComboBox2 gives findText -1, so nothing is selected.
    // bt_ubah_st is still enabled here, but its click refuses a missing status.
    ui->ComboBox2->setCurrentIndex(s.statuskeahlianid.isEmpty() ? -1 : ui->ComboBox2->findText(s.statuskeahlianid));
    ui->bt_ubah_st->setEnabled(true);
}

void StatusPage::ComboBox2ClosePopup()
{
    // Picking a status again re-enables the write, and clearing it disables the write.
    ui->bt_ubah_st->setEnabled(ui->ComboBox2->currentIndex() >= 0);
}

void StatusPage::bt_ubah_stClick()
{
    // Without a head chosen here the write would land on whichever household was shown before.
    if (m_icKetua.isEmpty() || ui->Edit8->text().isEmpty() || ui->ComboBox2->currentIndex() < 0) {
        m_context.messages->information(QStringLiteral("Isikan data TAHUN YURAN dan STATUS AHLI..."));
        return;
    }
    const QString today = DateText::shortDate(Clock::today());
    try {
        RegisterStore(m_context.db)
            .setFeeStatus(m_icKetua, {today, ui->Edit8->text(), ui->ComboBox2->currentText()});
    } catch (const DbError &e) {
        // The inputs stay for another try.
        Failure::show(m_context.messages, QStringLiteral("RALAT!..Gagal kemaskini status..Hubungi Admin."),
                      e.message());
        return;
    }
    // The message is built before m_icKetua and ComboBox2 are cleared below, because it reads
    // both.
    const QString changed =
        QStringLiteral("Status ahli %1 kini %2.").arg(m_icKetua, ui->ComboBox2->currentText());
    m_icKetua.clear();
    ui->bt_ubah_st->setEnabled(false);
    ui->ComboBox2->setCurrentIndex(-1);
    ui->Label8->setText(today);
    ui->cb_status->setCurrentIndex(-1);
    ui->Edit8->clear();
    m_context.messages->information(QStringLiteral("Status Ahli Telah DiKemaskini.."));
    StatusNotice::show(this, changed);
}

void StatusPage::Button9Click()
{
    m_icKetua.clear();
    ui->cb_status->setCurrentIndex(-1);
    ui->ComboBox2->setCurrentIndex(-1);
    ui->Edit8->clear();
    // Inside a QStackedWidget the page returns to page 0. Anywhere else it is only cleared.
    if (auto *pages = qobject_cast<QStackedWidget *>(parentWidget()))
        pages->setCurrentIndex(0);
}
