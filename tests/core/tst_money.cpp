/*
 * Pins down Money's rules, with amounts held as whole counts of ten-thousandths in a qint64. parse
 * reads typed text with a point as the only decimal separator, whatever the default locale. fromDb
 * reads stored text, including a decimal comma, or an integer, and toDb writes the shortest text.
 * format lays an amount out by a pattern for a given locale, and arithmetic that leaves the qint64
 * range throws MoneyError. Tests that switch the default QLocale set it back to C afterwards so
 * later rows see the same default.
 */
#include "core/money.h"

#include <QTest>

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void refuses_data();
    void refuses();
    void formats_data();
    void formats();
    void dbTextRoundTrip_data();
    void dbTextRoundTrip();
    void readsOlderBooksDecimalComma_data();
    void readsOlderBooksDecimalComma();
    void arithmeticOverflowIsRefused();
};

void TestMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("units");
    // Units are ten-thousandths: 50 becomes 50 × 10000 = 500000.
    QTest::newRow("whole") << "50" << qint64(500000);
    QTest::newRow("half") << "12.5" << qint64(125000);
    QTest::newRow("proposal") << "50.00" << qint64(500000);
    QTest::newRow("negative") << "-12.5" << qint64(-125000);
    QTest::newRow("plus and blanks") << "  +7.25 " << qint64(72500);
    QTest::newRow("zero") << "0" << qint64(0);
    QTest::newRow("fraction only") << ".5" << qint64(5000);
    // Only four decimals are kept and the fifth rounds: 0.00005 is half a unit and gives 1, while
    // 0.00004 gives 0.
    QTest::newRow("fifth decimal rounds up") << "0.00005" << qint64(1);
    QTest::newRow("fifth decimal rounds down") << "0.00004" << qint64(0);
    // -1.23455 is -12345.5 units and rounds away from zero to -12346.
    QTest::newRow("negative rounds away from zero") << "-1.23455" << qint64(-12346);
    // The largest text is the qint64 maximum 9223372036854775807 with the point four places from
    // the right.
    QTest::newRow("largest") << "922337203685477.5807" << qint64(9223372036854775807LL);
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(qint64, units);
    // The workstation's format plays no part: a desk with a comma decimal separator reads the
    // page's proposal "50.00" as fifty.
    for (const char *name : {"en_US", "de_DE", "ms_MY", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        QCOMPARE(Money::parse(text).units(), units);
    }
    // The default locale is process-wide, so it goes back to C before the next row.
    QLocale::setDefault(QLocale::c());
}

void TestMoney::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    QTest::newRow("trailing letters") << "12x";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("sign only") << "-";
    QTest::newRow("point only") << ".";
    // 922337203685478 × 10000 is above the qint64 maximum. The next row is just above it once its
    // fifth decimal rounds the last unit up to ...5808.
    QTest::newRow("overflow") << "922337203685478";
    QTest::newRow("overflow by rounding") << "922337203685477.58079";
    QTest::newRow("exponent") << "1e5";
    // Commas are refused in every role, so neither a decimal comma nor grouping passes parse, even
    // under de_DE.
    QTest::newRow("decimal comma") << "12,50";
    QTest::newRow("decimal comma of a payout") << "500,00";
    QTest::newRow("grouping comma") << "1,234.56";
    QTest::newRow("comma only") << ",5";
    QTest::newRow("grouping point and decimal comma") << "1.234,5";
    QTest::newRow("blank inside") << "1 000";
    // Blanks are allowed only around the number. A space or no-break space inside is refused, as
    // are digits outside ASCII.
    QTest::newRow("no-break space inside") << QString::fromUtf8("1\u00a0000");
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0665\u0660");
}

void TestMoney::refuses()
{
    QFETCH(QString, text);
    for (const char *name : {"en_US", "de_DE", "ms_MY"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        // The row fails unless parse throws MoneyError itself; any other exception type does not
        // count.
        QVERIFY_THROWS_EXCEPTION(MoneyError, Money::parse(text));
    }
    QLocale::setDefault(QLocale::c());
}

void TestMoney::formats_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // In these patterns a 0 forces a digit and a # allows one. g3 keeps at least three integer
    // digits, g2 two, p3 three without grouping, and f is a printf-style two-decimal form.
    const QString g3 = "#,###,000.00", g2 = "#,###,#00.00", p3 = "#000.00", f = "%2.2f";
    QTest::newRow("g3 small") << qint64(125000) << g3 << "012.50";
    QTest::newRow("g3 grouped") << qint64(12345678900) << g3 << "1,234,567.89";
    QTest::newRow("g3 zero") << qint64(0) << g3 << "000.00";
    // The minus sign goes before the grouped digits: -12345000 units is -1234.5.
    QTest::newRow("g3 negative") << qint64(-12345000) << g3 << "-1,234.50";
    QTest::newRow("g2 small") << qint64(50000) << g2 << "05.00";
    QTest::newRow("g2 thousands") << qint64(10000000) << g2 << "1,000.00";
    QTest::newRow("p3 fifty") << qint64(500000) << p3 << "050.00";
    QTest::newRow("p3 twelve and a half") << qint64(125000) << p3 << "012.50";
    QTest::newRow("p3 no grouping") << qint64(12345000) << p3 << "1234.50";
    QTest::newRow("f zero") << qint64(0) << f << "0.00";
    QTest::newRow("f negative") << qint64(-125000) << f << "-12.50";
    QTest::newRow("round half away") << qint64(125) << f << "0.01";
    QTest::newRow("round half away negative") << qint64(-125) << f << "-0.01";
    // -49 units is -0.0049, which shows as 0.00 with no minus sign.
    QTest::newRow("rounds to zero has no sign") << qint64(-49) << f << "0.00";
}

void TestMoney::formats()
{
    QFETCH(qint64, units);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // The locale is passed in, not taken from the default, so grouping here is the en_US comma.
    QCOMPARE(Money::fromUnits(units).format(pattern, QLocale(QStringLiteral("en_US"))), expected);
}

void TestMoney::dbTextRoundTrip_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("text");
    QTest::newRow("fifty") << qint64(500000) << "50";
    QTest::newRow("twelve and a half") << qint64(125000) << "12.5";
    QTest::newRow("negative") << qint64(-125000) << "-12.5";
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("four decimals") << qint64(1) << "0.0001";
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-922337203685477.5808";
}

void TestMoney::dbTextRoundTrip()
{
    QFETCH(qint64, units);
    QFETCH(QString, text);
    const Money m = Money::fromUnits(units);
    // toDb drops trailing zeros, and the point too when nothing follows it: 500000 units gives
    // "50" and 125000 gives "12.5".
    QCOMPARE(m.toDb(), text);
    // The workstation's decimal separator never reaches the database text.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    QCOMPARE(Money::fromUnits(125000).toDb(), QStringLiteral("12.5"));
    QLocale::setDefault(QLocale::c());
    if (units != std::numeric_limits<qint64>::min())
        QCOMPARE(Money::fromDb(text).units(), units);
    // MariaDB hands DECIMAL(19,4) out as padded text.
    QCOMPARE(Money::fromDb(QStringLiteral("12.5000")).units(), qint64(125000));
    // An integer QVariant is read as whole money, not as units: 60 becomes 600000.
    QCOMPARE(Money::fromDb(QVariant(qlonglong(60))).units(), qint64(600000));
}

void TestMoney::readsOlderBooksDecimalComma_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("units");
    QTest::newRow("twelve and a half") << "12,5" << qint64(125000);
    QTest::newRow("negative") << "-2744,8" << qint64(-27448000);
    QTest::newRow("four decimals") << "0,0001" << qint64(1);
}

void TestMoney::readsOlderBooksDecimalComma()
{
    QFETCH(QString, stored);
    QFETCH(qint64, units);
    // Unlike parse, fromDb accepts a single decimal comma from books stored earlier: "-2744,8"
    // gives -27448000 units.
    QCOMPARE(Money::fromDb(stored).units(), units);
    // A comma beside a point, or a second comma, is still refused.
    QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromDb(QStringLiteral("1,234.5")));
    QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromDb(QStringLiteral("1,2,3")));
}

void TestMoney::arithmeticOverflowIsRefused()
{
    const Money big = Money::fromUnits(std::numeric_limits<qint64>::max());
    // Adding one unit to the qint64 maximum would leave the range, so + throws MoneyError.
    QVERIFY_THROWS_EXCEPTION(MoneyError, big + Money::fromUnits(1));
    // Going below zero is allowed: 10 - 25 gives -15.
    QCOMPARE((Money::fromWhole(10) - Money::fromWhole(25)).toDb(), QStringLiteral("-15"));
}

// No application object is created, since none of these tests needs one.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
