/*
 * Records a household's yearly fee as a cash-book receipt. Closing the head list's popup looks up
 * the household, shows its details and holds the head's IC, name and last paid year; choosing a
 * fee kind proposes an amount, possibly next year, and enables saving. Saving checks the amount
 * and year, asks before paying a year already paid, then post builds a receipt whose hooks read
 * the head's row and mark the fee paid inside the posting. After any posting the page is cleared
 * by the cancel handler.
 */
#include "feepaymentpage.h"

#include "cashbook/cashbook.h"
#include "core/clock.h"
#include "core/datetext.h"
#include "core/money.h"
#include "members/headliststore.h"
#include "members/registerstore.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "ui/statusnotice.h"

#include "ui_feepaymentpage.h"

#include <QPointer>
#include <QRegularExpression>

namespace {
constexpr int RenewalIndex = 0; // "YURAN SAMBUNGAN"; 1 is "YURAN SAMBUNGAN DAN AKTIFKAN"
// Indexed by the fee-kind combo's index, so post expects 0 or 1.
const char *const descriptions[] = {"YURAN KHAIRAT TAHUNAN (SAMB)", "YURAN KHAIRAT TAHUNAN (AKTIF)"};
} // namespace

FeePaymentPage::FeePaymentPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), ui(new Ui::FeePaymentPage)
{
    ui->setupUi(this);
    ui->c_icketua->setCurrentIndex(-1);
    ui->c_jenisyuran->setCurrentIndex(-1);

    connect(ui->c_icketua, &PopupComboBox::popupClosed, this, &FeePaymentPage::c_icketuaClosePopup);
    connect(ui->c_jenisyuran, &PopupComboBox::popupClosed, this, &FeePaymentPage::c_jenisyuranClosePopup);
    connect(ui->bt_saveyuran, &QPushButton::clicked, this, &FeePaymentPage::bt_saveyuranClick);
    connect(ui->bt_batalyuran, &QPushButton::clicked, this, &FeePaymentPage::bt_batalyuranClick);
    PageButtons::apply(this);
}

FeePaymentPage::~FeePaymentPage()
{
    delete ui;
}

void FeePaymentPage::c_icketuaClosePopup()
{
    const int index = ui->c_icketua->currentIndex();
    if (index < 0)
        return;
    // The head lists carry IC number and name as item data, so an IC number of another length
    // cannot shift the name; an entry without them is read as "IC / NAME".
    const QString text = ui->c_icketua->itemText(index);
    const QVariant icData = ui->c_icketua->itemData(index, HeadListStore::IcRole);
    const QVariant nama = ui->c_icketua->itemData(index, HeadListStore::NameRole);
    // Item data first; without it the text before the first " / " is the IC.
    const QString ic =
        icData.isValid() ? icData.toString() : text.section(QStringLiteral(" / "), 0, 0).trimmed();

    std::optional<RegisterStore::FeeHousehold> household;
    try {
        household = RegisterStore(m_context.db).feeHousehold(ic);
    } catch (const DbError &e) {
        // On failure the list goes back to the household already shown, so the labels and the held
        // head still agree.
        showHeldHead();
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. rekod ahli tidak dapat dibaca."),
                      e.message());
        return;
    }
    if (!household) {
        showHeldHead();
        m_context.messages->information(QStringLiteral("Tiada rekod"));
        return;
    }
    // Held only now that his household is on show: the save pays for what the labels show.
    m_icKetua = ic;
    // Without item data the name is everything after the first " / ".
    m_namaAhli = nama.isValid() ? nama.toString() : text.section(QStringLiteral(" / "), 1);
    bool isYear = false;
    const int lastPaid = household->tahunyuran.toInt(&isYear);
    // Only a four-digit integer is a last paid year; a non-number, an empty text or a two-digit
    // one give 0, which turns off the already-paid question.
    m_lastPaidYear = isYear && household->tahunyuran.size() == 4 ? lastPaid : 0;
    ui->Label88->setText(household->noahli);
    ui->Label91->setText(household->alamatrumah);
    ui->Label92->setText(household->statuskeahlianid);
    ui->Label93->setText(household->notelefon);
    ui->Label94->setText(DateText::shown(household->lastyuran));
    ui->l_tahunakhir->setText(household->tahunyuran);
    ui->bt_batalyuran->setEnabled(true);
    ui->c_jenisyuran->setEnabled(true);
    ui->e_nilaiyuran->setEnabled(true);
    ui->e_tahunyuran->setEnabled(true);
    ui->ck_bnk->setEnabled(true);
}

// After a look-up that found nothing the list goes back to the head whose household is shown.
void FeePaymentPage::showHeldHead()
{
    int held = -1;
    // With no head held the loop does not run and the list ends with no selection.
    for (int i = 0; !m_icKetua.isEmpty() && i < ui->c_icketua->count(); ++i) {
        const QVariant ic = ui->c_icketua->itemData(i, HeadListStore::IcRole);
        const QString icText =
            ic.isValid() ? ic.toString()
                         : ui->c_icketua->itemText(i).section(QStringLiteral(" / "), 0, 0).trimmed();
        if (icText == m_icKetua) {
            held = i;
            break;
        }
    }
    ui->c_icketua->setCurrentIndex(held);
}

void FeePaymentPage::c_jenisyuranClosePopup()
{
    const int index = ui->c_jenisyuran->currentIndex();
    if (index >= 0) {
        const Money proposed =
            index == RenewalIndex ? m_context.settings.feeRenewal : m_context.settings.feeActivation;
        ui->e_nilaiyuran->setText(proposed.format(QStringLiteral("%2.2f"), QLocale::c()));
    }
    // Only a renewal of a household that is active now runs on into next year.
    if (index == RenewalIndex && ui->Label92->text() == QLatin1String("AKTIF"))
        ui->e_tahunyuran->setText(QString::number(m_context.session.tahunsemasa + 1));
    ui->bt_saveyuran->setEnabled(index >= 0);
}

void FeePaymentPage::bt_saveyuranClick()
{
    const int index = ui->c_jenisyuran->currentIndex();
    if (index < 0)
        return; // the save button is enabled only with a kind chosen
    if (ui->e_tahunyuran->text().isEmpty() || ui->e_nilaiyuran->text().isEmpty()) {
        m_context.messages->information(QStringLiteral("Maklumat pembayaran yuran tidak lengkap."));
        return;
    }
    Money amount;
    try {
        // A text Money cannot read is reported, not thrown on.
        amount = Money::parse(ui->e_nilaiyuran->text());
    } catch (const MoneyError &) {
        m_context.messages->information(QStringLiteral("Nilai yuran tidak lengkap."));
        return;
    }
    if (amount <= Money()) {
        m_context.messages->information(QStringLiteral("Jumlah RM mesti lebih daripada 0."));
        return;
    }
    const QString year = ui->e_tahunyuran->text();
    const int working = m_context.session.tahunsemasa;
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // The year must be four digits and within W-10 to W+5 of working year W; for W=50 that is 40
    // to 55.
    if (!fourDigits.match(year).hasMatch() || year.toInt() < working - 10 || year.toInt() > working + 5) {
        m_context.messages->information(QStringLiteral("Tahun yuran tidak sah."));
        return;
    }
    // A year at or before the last paid one needs the clerk's yes; the callback gets copies and
    // checks the QPointer since the page may be gone by then.
    if (m_lastPaidYear > 0 && year.toInt() <= m_lastPaidYear) {
        QPointer<FeePaymentPage> page(this);
        m_context.messages->confirm(QStringLiteral("Yuran bagi tahun %1 telah dibayar. Teruskan?").arg(year),
                                    [page, index, amount, year](bool yes) {
                                        if (yes && page)
                                            page->post(index, amount, year);
                                    });
        return;
    }
    post(index, amount, year);
}

void FeePaymentPage::post(int index, Money amount, const QString &tahunyuran)
{
    const QDate today = Clock::today();
    const QString icKetua = m_icKetua;
    CashBook::Posting p;
    p.direction = CashBook::Direction::Receipt;
    p.kod = QStringLiteral("YRNT");
    p.keterangan = QString::fromLatin1(descriptions[index]);
    p.amount = amount;
    p.tarikh = today;
    // A null name is sent as the empty text, and the bank flag is "B" or empty.
    p.ahli = m_namaAhli.isNull() ? QString(QLatin1String("")) : m_namaAhli;
    p.bank = ui->ck_bnk->isChecked() ? QStringLiteral("B") : QString(QLatin1String(""));
    // The ledger row names the household; the head's row is read under the posting's lock, once
    // for its id and the trail's values before the payment.
    RegisterStore::FeeRow household;
    // The head's row is read inside the posting, and the posting's akaunid is filled from it
    // there, not from the page.
    p.before = [&](const Database &db, const CashBook::Totals &) {
        household = RegisterStore::feeRowOf(db, icKetua);
        p.akaunid = household.id;
    };
    TrailLine line;
    // Runs after before, so household holds the row just read; markFeePaid returns the trail line
    // the posting writes.
    p.between = [&](const Database &db, const CashBook::Totals &) {
        line = RegisterStore::markFeePaid(db, household, icKetua, DateText::shortDate(today), tahunyuran);
    };
    p.trail = [&] { return line; };
    const CashBook::Result r = CashBook(m_context.db).post(p, m_context.session);
    // Failed or not, the page starts again empty once the posting has run.
    bt_batalyuranClick();
    if (r.committed) {
        m_context.messages->information(QStringLiteral("Rekod yuran berjaya dikemaskini"));
        StatusNotice::show(this, QStringLiteral("Resit %1 direkodkan.").arg(r.seqno));
    } else {
        Failure::show(m_context.messages,
                      QStringLiteral("Ralat!.. simpan rekod yuran gagal..sila hubungi Admin."), r.error);
    }
}

void FeePaymentPage::bt_batalyuranClick()
{
    ui->e_tahunyuran->clear();
    ui->e_tahunyuran->setEnabled(false);
    ui->e_nilaiyuran->clear();
    ui->e_nilaiyuran->setEnabled(false);
    ui->c_jenisyuran->setCurrentIndex(-1);
    ui->c_jenisyuran->setEnabled(false);
    for (QLabel *label : {ui->Label88, ui->Label91, ui->Label92, ui->Label93, ui->Label94})
        label->clear();
    // Clears the head list and held values, so the save button needs a new head and kind first.
    ui->c_icketua->setCurrentIndex(-1);
    ui->bt_batalyuran->setEnabled(false);
    ui->bt_saveyuran->setEnabled(false);
    ui->ck_bnk->setChecked(false);
    ui->ck_bnk->setEnabled(false);
    ui->l_tahunakhir->clear();
    m_icKetua.clear();
    m_namaAhli.clear();
    // Back to 0, so the next household starts with the already-paid question off until its own
    // year is read.
    m_lastPaidYear = 0;
    ui->c_icketua->setFocus();
}
