#include "core/datetext.h"
#include "core/icnumber.h"
#include "support/testclock.h"

#include <QTest>

class TestDateText : public QObject {
    Q_OBJECT
private slots:
    void shortDateKeepsTheCentury_data();
    void shortDateKeepsTheCentury();
    void isoAndDateTime();
    void clockCanBeFixed();
    void icAge_data();
    void icAge();
};

void TestDateText::shortDateKeepsTheCentury_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("day first") << "en_GB"
                               << "03/03/2025";
    QTest::newRow("month first, two-digit year") << "en_US"
                                                 << "03/03/2025";
    QTest::newRow("malay") << "ms_MY"
                           << "03/03/2025";
}

void TestDateText::shortDateKeepsTheCentury()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    const QString text = DateText::shortDate(QDate(2025, 3, 3), QLocale(locale));
    QVERIFY2(text.contains(QLatin1String("2025")), qPrintable(text));
    QCOMPARE(text, expected);
}

void TestDateText::isoAndDateTime()
{
    QCOMPARE(DateText::iso(QDate(2024, 12, 1)), QStringLiteral("2024-12-01"));
    const QString text =
        DateText::shortDateTime(QDateTime(QDate(2024, 12, 1), QTime(14, 5, 9)), QLocale(QStringLiteral("en_GB")));
    QCOMPARE(text, QStringLiteral("01/12/2024 14:05:09"));
    // The Malay long time has a morning or afternoon mark: the program keeps 24 hours.
    QCOMPARE(DateText::shortDateTime(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 9)),
                                     QLocale(QStringLiteral("ms_MY"))),
             QStringLiteral("13/12/2026 09:05:09"));
    QCOMPARE(DateText::longTime(QTime(21, 5, 9), QLocale(QStringLiteral("en_US"))),
             QStringLiteral("21:05:09"));
}

void TestDateText::clockCanBeFixed()
{
    {
        TestClock clock(2024, 10, 1);
        QCOMPARE(Clock::today(), QDate(2024, 10, 1));
    }
    QVERIFY(Clock::today() != QDate(2024, 10, 1));
}

void TestDateText::icAge_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<bool>("child");
    QTest::addColumn<int>("age");
    QTest::newRow("85 head") << "850101-10-1234" << false << 39;
    QTest::newRow("05 head") << "050101-10-1234" << false << 119;
    QTest::newRow("05 child") << "050101-10-1234" << true << 19;
    QTest::newRow("15 child") << "150101-10-1234" << true << 9;
    QTest::newRow("30 child") << "300101-10-1234" << true << -6;
    QTest::newRow("40 child is 1900s") << "400101-10-1234" << true << 84;
}

void TestDateText::icAge()
{
    QFETCH(QString, ic);
    QFETCH(bool, child);
    QFETCH(int, age);
    QCOMPARE(IcNumber::age(ic, 2024, child), std::optional<int>(age));
    QVERIFY(!IcNumber::age(QStringLiteral("A50101-10-1234"), 2024, false).has_value());
    QVERIFY(!IcNumber::age(QString(), 2024, false).has_value());
}

QTEST_APPLESS_MAIN(TestDateText)
#include "tst_datetext.moc"
