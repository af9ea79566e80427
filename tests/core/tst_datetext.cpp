/*
 * Unit tests for date formatting, the fixed test clock and identity-card numbers, run without an
 * application object. Short dates must keep four-digit years and otherwise match what QLocale
 * writes with the format shortDateFormat returns; date-times keep 24 hours. IcNumber turns the
 * first two digits into a birth year relative to a given current year, choosing the century
 * differently for a head and an heir. It also strips separators and decides which forms a number
 * may take.
 */
#include "core/datetext.h"
#include "core/icnumber.h"
#include "support/testclock.h"

#include <QTest>

class TestDateText : public QObject {
    Q_OBJECT
private slots:
    void shortDateKeepsTheCentury_data();
    void shortDateKeepsTheCentury();
    void shortDateAsTheLocaleWritesIt();
    void isoAndDateTime();
    void clockCanBeFixed();
    void icAge_data();
    void icAge();
    void icBareNumber_data();
    void icBareNumber();
    void icAcceptedForms_data();
    void icAcceptedForms();
};

void TestDateText::shortDateKeepsTheCentury_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // 3 March looks the same day-first and month-first, so only the year shows whether the century
    // is kept; en_US's short format otherwise writes two digits.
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

// Dates are written without QLocale where the format allows: every locale's short date must come
// out as QLocale writes it with the same format, for years of four digits and the others.
void TestDateText::shortDateAsTheLocaleWritesIt()
{
    // Includes years that are not four digits long (999 and 10000) and an invalid QDate, so
    // padding and the empty case are compared too.
    const QList<QDate> dates = {QDate(2025, 3, 3),   QDate(1999, 12, 31), QDate(2024, 2, 29), QDate(1000, 1, 1),
                                QDate(9999, 12, 31), QDate(999, 7, 4),    QDate(10000, 1, 1), QDate()};
    int checked = 0;
    for (const QLocale &locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString format = DateText::shortDateFormat(locale);
        for (const QDate &date : dates) {
            const QString written = DateText::shortDate(date, locale);
            QVERIFY2(written == locale.toString(date, format),
                     qPrintable(QStringLiteral("%1, %2: %3").arg(locale.name(), date.toString(Qt::ISODate), written)));
            ++checked;
        }
    }
    // Eight dates per locale: more than 100 checks means more than twelve locales were visited, so
    // an empty locale list cannot pass.
    QVERIFY(checked > 100);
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
    // The same 24-hour form holds for en_US, whose long time would otherwise carry an AM or PM
    // mark.
    QCOMPARE(DateText::longTime(QTime(21, 5, 9), QLocale(QStringLiteral("en_US"))),
             QStringLiteral("21:05:09"));
}

void TestDateText::clockCanBeFixed()
{
    {
        // The fixed date lasts only while clock exists; the check after the block relies on the
        // real date not being 1 October 2024.
        TestClock clock(2024, 10, 1);
        QCOMPARE(Clock::today(), QDate(2024, 10, 1));
    }
    QVERIFY(Clock::today() != QDate(2024, 10, 1));
}

void TestDateText::icAge_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<bool>("head");
    QTest::addColumn<int>("age");
    // With current year 2024, 85 gives 1985 and age 39, for head and heir alike.
    QTest::newRow("85 head") << "850101-10-1234" << true << 39;
    QTest::newRow("85 heir") << "850101-10-1234" << false << 39;
    // A head is put in the 2000s only if that makes them at least 18. So 06 gives 2006 and age 18,
    // but 07 would give 17 and becomes 1907, age 117.
    QTest::newRow("05 head, 19") << "050101-10-1234" << true << 19;
    QTest::newRow("06 head, just 18") << "060101-10-1234" << true << 18;
    QTest::newRow("07 head would be 17: 1907") << "070101-10-1234" << true << 117;
    QTest::newRow("05 heir") << "050101-10-1234" << false << 19;
    // For an heir, two-digit years up to the current one count as 2000s: 24 gives 2024 and age 0,
    // while 25 gives 1925 and age 99.
    QTest::newRow("15 heir") << "150101-10-1234" << false << 9;
    QTest::newRow("24 heir born this year") << "240101-10-1234" << false << 0;
    QTest::newRow("25 heir is 1900s") << "250101-10-1234" << false << 99;
    QTest::newRow("30 heir is 1900s") << "300101-10-1234" << false << 94;
    // Hyphens are optional: the bare form gives the same age as 150101-10-1234.
    QTest::newRow("without hyphens") << "150101101234" << false << 9;
}

void TestDateText::icAge()
{
    QFETCH(QString, ic);
    QFETCH(bool, head);
    QFETCH(int, age);
    QCOMPARE(IcNumber::age(ic, 2024, head), std::optional<int>(age));
    // A non-digit year or an empty number gives no age at all.
    QVERIFY(!IcNumber::age(QStringLiteral("A50101-10-1234"), 2024, head).has_value());
    QVERIFY(!IcNumber::age(QString(), 2024, head).has_value());
}

void TestDateText::icBareNumber_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QString>("bare");
    // Hyphens and blanks are removed; an already bare number comes back unchanged.
    QTest::newRow("hyphens") << "700101-10-5001"
                             << "700101105001";
    QTest::newRow("typed bare") << "700101105001"
                                << "700101105001";
    QTest::newRow("blanks") << "700101 10 5001"
                            << "700101105001";
    QTest::newRow("user number") << "850101105011"
                                 << "850101105011";
}

void TestDateText::icBareNumber()
{
    QFETCH(QString, ic);
    QFETCH(QString, bare);
    QCOMPARE(IcNumber::bare(ic), bare);
}

void TestDateText::icAcceptedForms_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<bool>("head");
    QTest::addColumn<bool>("accepted");
    // A head's number needs all twelve digits, while an heir's may come without hyphens. Letters
    // in the year are refused for both, and so is an heir's empty number.
    QTest::newRow("head") << "850101-10-5011" << true << true;
    QTest::newRow("head too short") << "850101-10-501" << true << false;
    QTest::newRow("head letters for the year") << "AB0312-10-5123" << true << false;
    QTest::newRow("heir without hyphens") << "700101105001" << false << true;
    QTest::newRow("heir letters for the year") << "AB0312-10-5123" << false << false;
    QTest::newRow("heir empty") << "" << false << false;
}

void TestDateText::icAcceptedForms()
{
    QFETCH(QString, ic);
    QFETCH(bool, head);
    QFETCH(bool, accepted);
    QCOMPARE(IcNumber::isAcceptedPerson(ic, head), accepted);
}

QTEST_APPLESS_MAIN(TestDateText)
#include "tst_datetext.moc"
