#pragma once

#include "cashbook/cashbook.h"
#include "core/money.h"
#include "support/testdatabase.h"

#include <QThread>

// Another desk posting to the same books on a connection of its own: receipts and payments of
// 1.25 in turn, each through the cash book's own posting with its trail line.
class OtherDesk : public QThread {
public:
    OtherDesk(const TestDatabase &t, int count) : m_t(t), m_count(count) {}
    void run() override
    {
        Database db = m_t.openAnother(QStringLiteral("other_desk"));
        Session s;
        s.tahunsemasa = 2024;
        s.bulan = 3;
        s.userLogin = QStringLiteral("DESK 2");
        for (int i = 0; i < m_count; ++i) {
            CashBook::Posting p;
            p.direction = i % 3 ? CashBook::Direction::Receipt : CashBook::Direction::Payment;
            p.kod = i % 3 ? QStringLiteral("DRMA") : QStringLiteral("UPAH");
            p.keterangan = QStringLiteral("SERENTAK");
            p.amount = Money::parse(QStringLiteral("1.25"));
            p.tarikh = QDate(2024, 3, 4);
            if (CashBook(db).post(p, s).committed)
                ++posted;
        }
        db.close();
    }
    int posted = 0; // read once the thread has finished

private:
    const TestDatabase &m_t;
    int m_count;
};
