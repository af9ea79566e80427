/*
 * Drives one cash entry page through the widgets handed in with Setup. The constructor readies the
 * fields, the page forwards its key, popup and button events, and save checks the amount before
 * posting through CashBook with the context's session. A successful post empties the form; a
 * failure leaves it as typed.
 */
#include "cashentryform.h"

#include "core/clock.h"
#include "core/datetext.h"
#include "core/money.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/popupcombobox.h"
#include "ui/statusnotice.h"
#include "ui/uppercasevalidator.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Key releases that edit nothing (Tab arriving, arrows) count as well: the amount may have been
// typed before the fields it depends on were filled.
class KeyReleaseWatcher : public QObject {
public:
    // Parented to the watched object, so it is deleted along with it.
    KeyReleaseWatcher(QObject *watched, std::function<void()> handler)
        : QObject(watched), m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease)
            m_handler();
        // Returning false lets the key event carry on to the field.
        return false;
    }

private:
    std::function<void()> m_handler;
};
} // namespace

CashEntryForm::CashEntryForm(AppContext &context, const Setup &setup, QObject *parent)
    : QObject(parent), m_context(context), m_setup(setup)
{
    UpperCaseValidator::apply(m_setup.description);
    UpperCaseValidator::apply(m_setup.amount);
    // No kind is chosen at the start, so kindChosen stays false until the clerk picks one.
    m_setup.kind->setCurrentIndex(-1);
    m_setup.date->setDisplayFormat(DateText::shortDateFormat());
    m_setup.date->setDate(Clock::today());
}

void CashEntryForm::onAmountKey(std::function<void()> handler)
{
    // A typed character runs the handler twice: once on textEdited and once on its release.
    connect(m_setup.amount, &QLineEdit::textEdited, this, handler);
    new KeyReleaseWatcher(m_setup.amount, std::move(handler));
}

bool CashEntryForm::kindChosen() const
{
    return m_setup.kind->currentIndex() >= 0;
}

void CashEntryForm::kindClosed()
{
    m_setup.cancel->setEnabled(kindChosen());
}

void CashEntryForm::save()
{
    const int index = m_setup.kind->currentIndex();
    if (index < 0 || index >= m_setup.codes.size())
        return; // the save button is enabled only with a kind chosen
    Money amount;
    try {
        amount = Money::parse(m_setup.amount->text());
    } catch (const MoneyError &) {
        m_context.messages->error(QStringLiteral("Nilai jumlah RM tidak sah."));
        m_setup.amount->setFocus();
        return;
    }
    if (amount <= Money()) {
        m_context.messages->error(QStringLiteral("Jumlah RM mesti lebih daripada 0."));
        m_setup.amount->setFocus();
        return;
    }

    CashBook::Posting p;
    p.direction = m_setup.direction;
    p.kod = m_setup.codes.at(index);
    // An empty field is passed on as an empty, non-null string.
    p.keterangan =
        m_setup.description->text().isNull() ? QString(QLatin1String("")) : m_setup.description->text();
    p.amount = amount;
    p.tarikh = m_setup.date->date();
    if (m_setup.direction == CashBook::Direction::Receipt) {
        post(p);
        return;
    }
    Money balance;
    try {
        // The balance is read without a lock, only to decide whether to ask; post reads it again
        // under the lock.
        balance = CashBook(m_context.db).readTotals().bakisemasa;
    } catch (const DbError &e) {
        Failure::show(m_context.messages, m_setup.failedMessage, e.message());
        return;
    }
    // With a balance of 50.00 and a payment of 80.00 the result would be -30.00, so the clerk is
    // asked first. A result of exactly zero posts without asking.
    if (balance - amount < Money()) {
        // The posting is captured by value, so it outlives save while the question is open.
        m_context.messages->confirm(CashBook::negativeBalanceQuestion(), [this, p](bool yes) {
            if (yes)
                post(p);
        });
        return;
    }
    post(p);
}

void CashEntryForm::post(const CashBook::Posting &p)
{
    const CashBook::Result r = CashBook(m_context.db).post(p, m_context.session);
    if (!r.committed) {
        // The page keeps what was entered for another try.
        Failure::show(m_context.messages, m_setup.failedMessage, r.error);
        return;
    }
    clear();
    m_context.messages->information(m_setup.savedMessage);
    StatusNotice::show(m_setup.date, m_setup.notice.arg(r.seqno));
}

void CashEntryForm::clear()
{
    // The date keeps its value, so several entries on one day need it set only once.
    m_setup.kind->setCurrentIndex(-1);
    m_setup.description->clear();
    m_setup.amount->clear();
    m_setup.cancel->setEnabled(false);
    m_setup.save->setEnabled(false);
    m_setup.kind->setFocus();
}
