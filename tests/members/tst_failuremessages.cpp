#include "core/log.h"
#include "db/transactionguard.h"
#include "members/headliststore.h"
#include "members/heirpage.h"
#include "members/newhouseholdpage.h"
#include "members/registerstore.h"
#include "registertestdata.h"
#include "support/pagedesk.h"
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/popupcombobox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace registertest;

// What the registration pages tell when the database refuses a save: a record another desk
// holds, and a person another desk registered between the page's check and its save. The log
// written meanwhile holds no IC number, name or address of the persons.
class TestFailureMessages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase() { Log::setFile(m_logDir.filePath(QStringLiteral("khairat.log"))); }
    void cleanupTestCase();
    void heldTotalsAreToldPlainly();
    void householdRegisteredMeanwhileGetsTheCheckMessage();
    void heirRegisteredMeanwhileGetsTheCheckMessage();

private:
    QTemporaryDir m_logDir;
};

namespace {
const QString NewIc = QStringLiteral("850101-10-5011");
const QString HeadIc = QStringLiteral("700101-10-5000");
const QString HouseholdFailed = QStringLiteral("RALAT!..Gagal simpan rekod ahli baru..Sila hubungi Admin.");

// One desk with a page shown and active, on a test database with one household.
template <typename Page> struct Desk : PageDesk<Page> {
    using PageDesk<Page>::t;
    using PageDesk<Page>::w;

    explicit Desk(const QString &backend) : PageDesk<Page>(backend, QDateTime({2024, 3, 15}, {11, 0}))
    {
        this->context.session = clerkIn(2024, 3);
        setCounters(t.db(), 1, 1, 0);
        t.db().exec(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                                   "values (?,?,?,?,?)"),
                    {HeadIc, 1, "HJ OSMAN", "KETUA", HeadIc});
        this->showPage();
    }

    // The new-household page up to its save: IC checked on entering the name, address typed.
    void fillNewHousehold() const
    {
        w("e_ic")->setFocus();
        QTest::keyClicks(w("e_ic"), NewIc);
        QTest::keyClick(w("e_ic"), Qt::Key_Tab);
        QTest::keyClicks(w("e_nama"), QStringLiteral("ali"));
        QTest::keyClicks(w("e_alamat"), QStringLiteral("lot 12 kg bukit tambirah"));
    }
};

// Another desk in a transaction that holds what a posting needs: the totals row on MariaDB,
// the write lock on SQLite.
void holdTotals(const Database &other)
{
    other.exec(QStringLiteral("select last_seqno from params") +
               (other.isMysql() ? QStringLiteral(" for update") : QString()));
}
} // namespace

void TestFailureMessages::heldTotalsAreToldPlainly()
{
    Desk<NewHouseholdPage> d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.fillNewHousehold();
    QVERIFY(d.w<QPushButton>("bt_saveahli")->isEnabled());
    // This desk gives up waiting soon.
    d.t.db().exec(d.t.isMysql() ? QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1")
                                : QStringLiteral("PRAGMA busy_timeout = 200"));
    Database other = d.t.openAnother(QStringLiteral("other_desk"));
    {
        TransactionGuard held(other);
        holdTotals(other);
        d.messages.clear();
        QTest::mouseClick(d.w<QPushButton>("bt_saveahli"), Qt::LeftButton);
        QCOMPARE(d.messages.texts(),
                 QStringList{HouseholdFailed + QLatin1Char('\n') + Failure::recordLocked()});
        QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    }
    QCOMPARE(count(d.t.db(), QStringLiteral("akaun")), 0);
    QCOMPARE(d.w("e_ic")->text(), NewIc);

    // The other desk done, the same inputs save.
    d.messages.clear();
    QTest::mouseClick(d.w<QPushButton>("bt_saveahli"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("Rekod Ahli Baru Selamat Di Simpan...")});
    other.close();
}

// The other desk registers the same person while this desk's save waits for the totals: the
// clerk is told what the IC check tells, not that the save failed.
void TestFailureMessages::householdRegisteredMeanwhileGetsTheCheckMessage()
{
    Desk<NewHouseholdPage> d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.fillNewHousehold();
    const QVariantMap before = row(d.t.db(), QStringLiteral("select * from params"));

    std::atomic<bool> holding{false}, saving{false};
    std::thread otherDesk([&] {
        Database other = d.t.openAnother(QStringLiteral("racing_desk"));
        {
            TransactionGuard guard(other);
            holdTotals(other);
            other.exec(
                QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                               "values (?,?,?,?,?)"),
                {NewIc, 2, "ALI DARI MEJA LAIN", "KETUA", NewIc});
            holding = true;
            while (!saving)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The save has checked the IC number (not yet committed here) and waits for us.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            guard.commit();
        }
        other.close();
    });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d.messages.clear();
    saving = true;
    QTest::mouseClick(d.w<QPushButton>("bt_saveahli"), Qt::LeftButton);
    otherDesk.join();

    QCOMPARE(d.messages.texts(),
             QStringList{QStringLiteral("Rekod Ahli Ini Telah Ada..Sila Ke Menu Lain Untuk Selenggara.")});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Information);
    QCOMPARE(d.page->focusWidget(), d.w("e_ic"));
    QCOMPARE(count(d.t.db(), QStringLiteral("akaun")), 0);
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
    QCOMPARE(row(d.t.db(), QStringLiteral("select * from params")), before);
}

// The heir page checks on entering the name; another desk registers the person before the save.
void TestFailureMessages::heirRegisteredMeanwhileGetsTheCheckMessage()
{
    Desk<HeirPage> d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.t.db().exec(QStringLiteral("insert into akaun (id, iclink) values (?,?)"), {1, HeadIc});
    auto *heads = d.w<QComboBox>("cb_ketua");
    heads->addItem(QStringLiteral("700101-10-5000 / HJ OSMAN | 1"));
    heads->setItemData(0, HeadIc, HeadListStore::IcRole);
    heads->setItemData(0, QStringLiteral("1"), HeadListStore::AkaunIdRole);
    heads->setCurrentIndex(-1);
    heads->setCurrentIndex(0);
    d.w("ic_waris")->setFocus();
    QTest::keyClicks(d.w("ic_waris"), QStringLiteral("150505-10-5022"));
    QTest::keyClick(d.w("ic_waris"), Qt::Key_Tab);
    QTest::keyClicks(d.w("nama_waris"), QStringLiteral("siti"));
    auto *relationship = d.w<PopupComboBox>("cb_hubungan");
    relationship->showPopup();
    relationship->view()->setCurrentIndex(relationship->model()->index(1, 0));
    QTest::keyClick(relationship->view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(d.messages.texts().isEmpty());
    QVERIFY(d.w<QPushButton>("bt_sav_waris")->isEnabled());

    Database other = d.t.openAnother(QStringLiteral("other_desk"));
    RegisterStore(other).addHeir({QStringLiteral("150505-10-5022"), QStringLiteral("1"),
                                  QStringLiteral("SITI"), QStringLiteral("9"), QStringLiteral("ANAK"),
                                  HeadIc});
    other.close();

    QTest::mouseClick(d.w<QPushButton>("bt_sav_waris"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("Rekod Waris Ini Telah Ada...")});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Information);
    QVERIFY(d.w("ic_waris")->text().isEmpty());
    QCOMPARE(d.page->focusWidget(), d.w("ic_waris"));
    QVERIFY(!d.w<QPushButton>("bt_sav_waris")->isEnabled());
    QCOMPARE(count(d.t.db(), QStringLiteral("ahli")), 2);
}

void TestFailureMessages::cleanupTestCase()
{
    Log::setFile(QString());
    QFile f(m_logDir.filePath(QStringLiteral("khairat.log")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    QVERIFY(!log.isEmpty()); // the held totals were logged on both backends
    for (const QString &data :
         {NewIc, HeadIc, QStringLiteral("150505-10-5022"), QString(NewIc).remove(u'-'),
          QString(HeadIc).remove(u'-'), QStringLiteral("HJ OSMAN"), QStringLiteral("ALI DARI MEJA LAIN"),
          QStringLiteral("SITI"), QStringLiteral("LOT 12"), QStringLiteral("BUKIT TAMBIRAH")})
        QVERIFY2(!log.contains(data, Qt::CaseInsensitive), qPrintable(data));
}

QTEST_MAIN(TestFailureMessages)
#include "tst_failuremessages.moc"
