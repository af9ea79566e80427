/*
 * Tests RegisterStore's name searches, relative lists and head changes. initTestCase_data adds
 * backend rows, so every test function runs once per backend, each time on a fresh TestDatabase
 * filled by fill(). The search tests check which names a prefix returns and how "%", "_", quotes,
 * backslashes and bars are treated. prefixIsServedByIndex asks each backend's planner to show that
 * the name index is used. The changeHead tests check the handover itself and its refusal when
 * another connection changed the household first. They also check that a failing statement undoes
 * every earlier one and leaves autocommit on.
 */
#include "members/registerstore.h"
#include "registertestdata.h"
#include "searchtestdata.h"
#include "support/testdatabase.h"

#include <QRegularExpression>
#include <QTest>
#include <algorithm>

using namespace searchtest;

namespace {
// Returns the relatives' ICs sorted, so comparisons ignore the order in which the store returns
// them.
QStringList ics(const QList<RegisterStore::Relative> &list)
{
    QStringList out;
    for (const auto &r : list)
        out << r.ic;
    std::sort(out.begin(), out.end());
    return out;
}

// Keeps the store's order, unlike ics(), so a test that compares this result unsorted also checks
// the order the search applies.
QStringList names(const QList<RegisterStore::NameMatch> &list)
{
    QStringList out;
    for (const auto &m : list)
        out << m.nama;
    return out;
}

// Takes the list by value and sorts the copy, for results whose order is not under test.
QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// Makes every delete from a table fail, as a broken table would.
void refuseDeletes(const Database &db, const QString &table)
{
    // MySQL stops the row with SIGNAL and SQLite with RAISE(ABORT); on both, the DELETE fails with
    // the text "delete refused". The table name is part of the trigger name, so triggers on
    // different tables do not clash.
    if (db.isMysql())
        db.exec(QStringLiteral("CREATE TRIGGER refuse_delete_%1 BEFORE DELETE ON %1 FOR EACH ROW "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'delete refused'")
                    .arg(table));
    else
        db.exec(QStringLiteral("CREATE TRIGGER refuse_delete_%1 BEFORE DELETE ON %1 BEGIN "
                               "SELECT RAISE(ABORT, 'delete refused'); END")
                    .arg(table));
}
} // namespace

class TestRegisterSearch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void headsFoundByPrefix_data();
    void headsFoundByPrefix();
    void heirsFoundByPrefixSortedByName_data();
    void heirsFoundByPrefixSortedByName();
    void backslashIsALetter_data();
    void backslashIsALetter();
    void matchCarriesHouseholdDetails();
    void relativesOfHeadAndOfHeir();
    void prefixIsServedByIndex_data();
    void prefixIsServedByIndex();
    void changeHandsHouseholdToHeir_data();
    void changeHandsHouseholdToHeir();
    void changeRefusedWhenHeirNoLongerBelongs_data();
    void changeRefusedWhenHeirNoLongerBelongs();
    void failingStatementLeavesHouseholdUntouched();
};

void TestRegisterSearch::headsFoundByPrefix_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("prefix, not a later word, not without household")
        << "ALI" << QStringList{"ALIAS BIN OMAR"};
    QTest::newRow("two letters") << "MO" << QStringList{"MOHD ALI BIN HASSAN"};
    QTest::newRow("quote is a letter") << "O'A" << QStringList{"O'ALI BIN SAMAD"};
    // The leading "%" matches AL anywhere in the name, so all three heads containing it come back;
    // "%" is passed to LIKE as a wildcard, not escaped.
    QTest::newRow("percent is a wildcard")
        << "%AL" << QStringList{"ALIAS BIN OMAR", "MOHD ALI BIN HASSAN", "O'ALI BIN SAMAD"};
    // "_" stands for exactly one character, so "_LI" matches "ALIAS BIN OMAR" but not "MOHD ALI
    // BIN HASSAN", whose LI is not at the second position.
    QTest::newRow("underscore is one letter") << "_LI" << QStringList{"ALIAS BIN OMAR"};
    QTest::newRow("heirs are not heads") << "SIT" << QStringList{};
    QTest::newRow("nothing") << "ZZZ" << QStringList{};
}

void TestRegisterSearch::headsFoundByPrefix()
{
    QFETCH(QString, letters);
    QFETCH(QStringList, expected);
    TestDatabase t(KHAIRAT_BACKEND());
    fill(t.db());
    QCOMPARE(sorted(names(RegisterStore(t.db()).findHeadsByPrefix(letters))), expected);
}

void TestRegisterSearch::heirsFoundByPrefixSortedByName_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QStringList>("expected");
    // Order is by name: "ALI BIN ALIAS" comes before "ALIAA BINTI ALIAS" because the space after
    // "ALI" sorts before "A".
    QTest::newRow("prefix, without household left out")
        << "ALI" << QStringList{"ALI BIN ALIAS", "ALIAA BINTI ALIAS", "ALIYA BINTI MOHD"};
    QTest::newRow("percent is a wildcard")
        << "%BI" << QStringList{"ALI BIN ALIAS", "ALIAA BINTI ALIAS", "ALIYA BINTI MOHD", "SITI BINTI AHMAD"};
    QTest::newRow("heads are not heirs") << "MOH" << QStringList{};
    // A leading quote finds no heir; the search returns an empty list rather than failing.
    QTest::newRow("quote") << "'AL" << QStringList{};
}

void TestRegisterSearch::heirsFoundByPrefixSortedByName()
{
    QFETCH(QString, letters);
    QFETCH(QStringList, expected);
    TestDatabase t(KHAIRAT_BACKEND());
    fill(t.db());
    // Written last, so its place in the list comes from the search.
    person(t.db(), QStringLiteral("010101-10-0001"), 57, QStringLiteral("ALIAA BINTI ALIAS"), "ANAK",
           AliasIc);
    // names() is not sorted here, so this checks the order that findHeirsByPrefix itself returns.
    QCOMPARE(names(RegisterStore(t.db()).findHeirsByPrefix(letters)), expected);
}

void TestRegisterSearch::backslashIsALetter_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QStringList>("heads");
    QTest::addColumn<QStringList>("heirs");
    QTest::newRow("backslash") << "A\\B" << QStringList{"A\\B BIN OMAR"} << QStringList{"A\\B BINTI ALIAS"};
    // The backslash is a plain letter and "%" is still a wildcard, so "A\%" matches "A\B ..." just
    // as "A\B" does. If the backslash acted as an escape, "%" would be literal and nothing would
    // match.
    QTest::newRow("backslash before a wildcard")
        << "A\\%" << QStringList{"A\\B BIN OMAR"} << QStringList{"A\\B BINTI ALIAS"};
    // The bar rows expect no heirs because household 62 is given only a head.
    QTest::newRow("bar") << "C|D" << QStringList{"C|D BIN OMAR"} << QStringList{};
    QTest::newRow("bar before underscore") << "C|_" << QStringList{"C|D BIN OMAR"} << QStringList{};
}

// On both backends a backslash (and the bar) stands for itself; "%" and "_" stay wildcards.
void TestRegisterSearch::backslashIsALetter()
{
    QFETCH(QString, letters);
    QFETCH(QStringList, heads);
    QFETCH(QStringList, heirs);
    TestDatabase t(KHAIRAT_BACKEND());
    fill(t.db());
    // On top of fill()'s data, household 61 gets a head and an heir whose names contain a
    // backslash, and household 62 gets a head whose name contains a bar.
    household(t.db(), 61, QStringLiteral("770101-10-0001"), QStringLiteral("LOT 9"), QStringLiteral("AKTIF"));
    person(t.db(), QStringLiteral("770101-10-0001"), 61, QStringLiteral("A\\B BIN OMAR"), "KETUA",
           QStringLiteral("770101-10-0001"));
    person(t.db(), QStringLiteral("010101-10-0002"), 61, QStringLiteral("A\\B BINTI ALIAS"), "ANAK",
           QStringLiteral("770101-10-0001"));
    household(t.db(), 62, QStringLiteral("770101-10-0003"), QStringLiteral("LOT 10"),
              QStringLiteral("AKTIF"));
    person(t.db(), QStringLiteral("770101-10-0003"), 62, QStringLiteral("C|D BIN OMAR"), "KETUA",
           QStringLiteral("770101-10-0003"));
    QCOMPARE(sorted(names(RegisterStore(t.db()).findHeadsByPrefix(letters))), heads);
    QCOMPARE(names(RegisterStore(t.db()).findHeirsByPrefix(letters)), heirs);
}

void TestRegisterSearch::matchCarriesHouseholdDetails()
{
    TestDatabase t(KHAIRAT_BACKEND());
    fill(t.db());
    // One store serves both searches; each match carries its household's fields (address, member
    // number, status, registration date) along with the person.
    const RegisterStore store(t.db());
    const QList<RegisterStore::NameMatch> heads = store.findHeadsByPrefix(QStringLiteral("MOH"));
    QCOMPARE(heads.size(), 1);
    QCOMPARE(heads[0].ic, MohdIc);
    QCOMPARE(heads[0].alamatrumah, QStringLiteral("LOT 2 JALAN MASJID"));
    QCOMPARE(heads[0].noahli, QStringLiteral("K0000058"));
    QCOMPARE(heads[0].statuskeahlianid, QStringLiteral("TIDAK AKTIF"));
    QCOMPARE(heads[0].tarikhdaftar, QStringLiteral("2024-03-01"));
    // For an heir, icketua and the household fields come from the household the heir belongs to,
    // here the one Mohd heads.
    const QList<RegisterStore::NameMatch> heirs = store.findHeirsByPrefix(QStringLiteral("ALIY"));
    QCOMPARE(heirs.size(), 1);
    QCOMPARE(heirs[0].ic, AliyaIc);
    QCOMPARE(heirs[0].icketua, MohdIc);
    QCOMPARE(heirs[0].noahli, QStringLiteral("K0000058"));
    QCOMPARE(heirs[0].alamatrumah, QStringLiteral("LOT 2 JALAN MASJID"));
}

void TestRegisterSearch::relativesOfHeadAndOfHeir()
{
    TestDatabase t(KHAIRAT_BACKEND());
    fill(t.db());
    const RegisterStore store(t.db());
    // The head's household without the head; the heir's household with the head, without him.
    QCOMPARE(ics(store.relativesOfHead(AliasIc)), sorted({SitiIc, AliIc}));
    // A head with no relatives gives an empty list, not an error.
    QCOMPARE(ics(store.relativesOfHead(OaliIc)), QStringList());
    QCOMPARE(ics(store.relativesOfHeir(AliasIc, AliIc)), sorted({AliasIc, SitiIc}));
    // Aliya is Mohd's only heir (checked below), so her relatives are just the head.
    QCOMPARE(ics(store.relativesOfHeir(MohdIc, AliyaIc)), QStringList{MohdIc});
    const QList<RegisterStore::Relative> heirs = store.relativesOfHead(MohdIc);
    QCOMPARE(heirs.size(), 1);
    QCOMPARE(heirs[0].nama, QStringLiteral("ALIYA BINTI MOHD"));
    QCOMPARE(heirs[0].pertalianid, QStringLiteral("ANAK"));
}

void TestRegisterSearch::prefixIsServedByIndex_data()
{
    QTest::addColumn<bool>("heads");
    QTest::newRow("member search") << true;
    QTest::newRow("heir search") << false;
}

void TestRegisterSearch::prefixIsServedByIndex()
{
    QFETCH(bool, heads);
    TestDatabase t(KHAIRAT_BACKEND());
    const Database &db = t.db();
    fill(db);
    // A register large enough that reading all of it costs more than the index.
    for (int i = 0; i < 600; ++i) {
        const QString ic = QStringLiteral("800101-10-%1").arg(i, 4, 10, QChar(u'0'));
        const int id = 100 + i / 3;
        const QString nama =
            QStringLiteral("%1%2 BIN ABU").arg(QChar(u'A' + i % 26)).arg(i, 4, 10, QChar(u'0'));
        if (i % 3 == 0) {
            household(db, id, ic, QStringLiteral("LOT %1").arg(i), QStringLiteral("AKTIF"));
            person(db, ic, id, nama, QStringLiteral("KETUA"), ic);
        } else {
            person(db, ic, id, nama, QStringLiteral("ANAK"),
                   QStringLiteral("800101-10-%1").arg(i - i % 3, 4, 10, QChar(u'0')));
        }
    }
    const QString sql = heads ? RegisterStore::headSearchSql(db) : RegisterStore::heirSearchSql(db);
    // Both statements are explained with the same two bound values, the prefix already ending in
    // "%".
    const std::initializer_list<QVariant> values{QStringLiteral("ALI%"), QStringLiteral("KETUA")};
    QStringList plan;
    if (db.isMysql()) {
        // ANALYZE refreshes MySQL's statistics, so the planner weighs the 600 added rows when
        // choosing between the index and a full read.
        db.exec(QStringLiteral("ANALYZE TABLE ahli, akaun"));
        QSqlQuery q = db.exec(QStringLiteral("EXPLAIN ") + sql, values);
        while (q.next())
            plan << q.value(QStringLiteral("table")).toString() + QLatin1Char(' ') +
                        q.value(QStringLiteral("type")).toString() + QLatin1Char(' ') +
                        q.value(QStringLiteral("key")).toString();
        // A range over the name: alone, or after the relationship's equality.
        QVERIFY2(plan.contains(QStringLiteral("ahli range ix_ahli_nama")) ||
                     plan.contains(QStringLiteral("ahli range ix_ahli_pertalianid_nama")),
                 qPrintable(plan.join(u';')));
    } else {
        // SQLite reports its plan as text in the detail column; a prefix LIKE served by an index
        // shows as a nama>? AND nama<? range, optionally after a pertalianid equality.
        QSqlQuery q = db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
        while (q.next())
            plan << q.value(QStringLiteral("detail")).toString();
        static const QRegularExpression nameRange(
            QStringLiteral(R"(^SEARCH ahli USING INDEX \S+ \((pertalianid=\? AND )?nama>\? AND nama<\?\)$)"));
        QVERIFY2(!plan.filter(nameRange).isEmpty(), qPrintable(plan.join(u';')));
    }
    // Neither table is read whole.
    QVERIFY2(plan.filter(QStringLiteral("SCAN")).isEmpty() && plan.filter(QStringLiteral(" ALL ")).isEmpty(),
             qPrintable(plan.join(u';')));
}

void TestRegisterSearch::changeHandsHouseholdToHeir_data()
{
    QTest::addColumn<QString>("newIc");
    QTest::addColumn<QVariant>("generasi");
    QTest::newRow("wife of a household of three") << SitiIc << QVariant();
    QTest::newRow("son keeps his generation") << AliIc << QVariant(1);
}

void TestRegisterSearch::changeHandsHouseholdToHeir()
{
    QFETCH(QString, newIc);
    QFETCH(QVariant, generasi);
    TestDatabase t(KHAIRAT_BACKEND());
    const Database &db = t.db();
    fill(db);
    using registertest::row;
    // The household row, the heir's row and the other households are captured first, to compare
    // with afterwards.
    const QVariantMap householdBefore = row(db, QStringLiteral("select * from akaun where id = 57"));
    const QVariantMap heirBefore =
        row(db, QStringLiteral("select * from ahli where nokadpengenalan = ?"), {newIc});
    const QStringList othersBefore = snapshot(db, 57);

    // The household id is passed as text; true means the handover committed.
    QVERIFY(RegisterStore(db).changeHead(QStringLiteral("57"), AliasIc, newIc));

    // Autocommit is back on, so no transaction is left open on the connection.
    QVERIFY(t.autoCommitOn());
    QVERIFY(row(db, QStringLiteral("select * from ahli where nokadpengenalan = ?"), {AliasIc}).isEmpty());
    QSqlQuery q = db.exec(QStringLiteral("select icketua from ahli where akaunid = ?"), {57});
    int persons = 0;
    while (q.next()) {
        ++persons;
        QCOMPARE(q.value(0).toString(), newIc);
    }
    // Household 57 had three persons; with the former head's row deleted, two remain, both
    // pointing at the new head.
    QCOMPARE(persons, 2);
    const QVariantMap heirAfter =
        row(db, QStringLiteral("select * from ahli where nokadpengenalan = ?"), {newIc});
    QCOMPARE(heirAfter.value("pertalianid").toString(), QStringLiteral("KETUA"));
    // generasi is kept as it was even though the heir becomes KETUA: NULL for the wife stays NULL,
    // and 1 for the son stays 1.
    QCOMPARE(heirAfter.value("generasi").isNull(), generasi.isNull());
    if (!generasi.isNull())
        QCOMPARE(heirAfter.value("generasi").toString(), generasi.toString());
    QCOMPARE(heirAfter.value("trkpindahmilik"), heirBefore.value("trkpindahmilik"));
    QVariantMap householdAfter = row(db, QStringLiteral("select * from akaun where id = 57"));
    QCOMPARE(householdAfter.value("iclink").toString(), newIc);
    // Putting back the old iclink lets the whole-row comparison prove that iclink is the only
    // household column that changed.
    householdAfter.insert("iclink", householdBefore.value("iclink"));
    QCOMPARE(householdAfter, householdBefore); // fee year, status, note and the rest unchanged
    // The other households are untouched.
    QCOMPARE(snapshot(db, 57), othersBefore);
}

void TestRegisterSearch::changeRefusedWhenHeirNoLongerBelongs_data()
{
    QTest::addColumn<QString>("akaunid");
    QTest::addColumn<QString>("formerIc");
    QTest::addColumn<QString>("newIc");
    QTest::addColumn<QString>("otherDesk");
    // Aliya's household is headed by Mohd, not by the former head of 57.
    QTest::newRow("heir of another household") << "57" << AliasIc << AliyaIc << "";
    // Handing the household to the person who already heads it is refused.
    QTest::newRow("head of his own household") << "57" << AliasIc << AliasIc << "";
    QTest::newRow("heir deleted at another desk")
        << "57" << AliasIc << SitiIc
        << QStringLiteral("delete from ahli where nokadpengenalan = '%1'").arg(SitiIc);
    // After this update, the ahli rows of 57 no longer name the former head as icketua.
    QTest::newRow("household handed over at another desk")
        << "57" << AliasIc << SitiIc
        << QStringLiteral("update ahli set icketua = '%1' where akaunid = 57").arg(AliIc);
    QTest::newRow("heir moved to another household")
        << "57" << AliasIc << SitiIc
        << QStringLiteral("update ahli set akaunid = 58, icketua = '%1' where nokadpengenalan = '%2'")
               .arg(MohdIc, SitiIc);
}

void TestRegisterSearch::changeRefusedWhenHeirNoLongerBelongs()
{
    QFETCH(QString, akaunid);
    QFETCH(QString, formerIc);
    QFETCH(QString, newIc);
    QFETCH(QString, otherDesk);
    TestDatabase t(KHAIRAT_BACKEND());
    fill(t.db());
    // The other connection runs its statement and closes before changeHead, so changeHead reads
    // the household as already changed. An empty statement skips this step.
    if (!otherDesk.isEmpty()) {
        Database other = t.openAnother(QStringLiteral("other_desk"));
        other.exec(otherDesk);
        other.close();
    }
    // The whole register is captured, so a refusal must leave every household untouched, not just
    // 57.
    const QStringList before = snapshot(t.db());
    QVERIFY(!RegisterStore(t.db()).changeHead(akaunid, formerIc, newIc));
    QCOMPARE(snapshot(t.db()), before);
    QVERIFY(t.autoCommitOn());
}

void TestRegisterSearch::failingStatementLeavesHouseholdUntouched()
{
    TestDatabase t(KHAIRAT_BACKEND());
    fill(t.db());
    refuseDeletes(t.db(), QStringLiteral("ahli")); // the last of the four statements fails
    const QStringList before = snapshot(t.db());
    // Here the failure comes as a DbError, not a false return. The snapshot still matches, so the
    // earlier statements were rolled back, and autocommit is restored even though the call ended
    // with an exception.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             RegisterStore(t.db()).changeHead(QStringLiteral("57"), AliasIc, SitiIc));
    QCOMPARE(snapshot(t.db()), before);
    QVERIFY(t.autoCommitOn());
}

QTEST_GUILESS_MAIN(TestRegisterSearch)
#include "tst_registersearch.moc"
