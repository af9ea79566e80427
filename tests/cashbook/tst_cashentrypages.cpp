/*
 * Drives the other-income and expenditure entry pages of the main window with key and mouse
 * events. It then checks the widgets, the messages raised and the rows written to the transaksi
 * and params tables. Twin holds each page's widget names, texts and codes, and twin() returns one
 * of the two, so every data row names its page as "masuk" or "keluar". Desk builds a fresh window
 * per test on a signed-in session with a known balance and sequence counter, and opens the page.
 * It also offers the steps a clerk takes, which the test slots run before comparing the outcome.
 */
#include "app/mainwindow.h"
#include "core/money.h"
#include "members/registertestdata.h"
#include "support/pagedesk.h"
#include "ui/appcontext.h"
#include "ui/popupcombobox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <memory>
#include <QStatusBar>

using namespace registertest;

// The other-income and expenditure pages, twins: every case runs on both where it applies.
namespace {
// Object names are looked up on the page, so they must match the form exactly. items, codes and
// captions are compared in order, and codes[i] is the kod a save stores for items[i]. receipt
// selects income behaviour: the amount goes to the masuk column, is added to the balance and the
// status bar names a receipt. Otherwise the amount is subtracted and a voucher is named.
struct Twin {
    const char *entry;
    const char *page;
    const char *heading;
    const char *kind;
    const char *description;
    const char *amount;
    const char *date;
    const char *cancel;
    const char *save;
    int descriptionLength;
    QStringList items;
    QStringList codes;
    QStringList captions;
    // Focus stops in Tab order; pageAsOpened starts its walk at the first entry and collects
    // exactly this many names.
    QStringList tabOrder;
    QString saved;
    QString failed;
    bool receipt;
};

// Any name other than "masuk" yields the expenditure twin. Both records are function-local statics
// built on the first call and returned by reference, which Desk keeps.
const Twin &twin(const QString &name)
{
    static const Twin masuk{"MenuItem24",
                            "tc_masuk",
                            "KEMASUKKAN WANG SELAIN YURAN",
                            "c_dari",
                            "e_ktrgn",
                            "e_nilai",
                            "dt_terima",
                            "Button5",
                            "bt_simpanderma",
                            35,
                            {"SUMBANGAN DERMA", "JUALAN BARANGAN", "KEUNTUNGAN SIMPANAN BANK", "LAIN-LAIN"},
                            {"DRMA", "JBRG", "KBNK", "LAIN"},
                            {"SUMBER KEMASUKKAN", "KETERANGAN", "JUMLAH RM", "TARIKH"},
                            {"c_dari", "e_ktrgn", "e_nilai", "dt_terima", "bt_simpanderma", "Button5"},
                            "Rekod kemasukkan berjaya disimpan.",
                            "Ralat..transaksi masuk Gagal dikemaskini..",
                            true};
    static const Twin keluar{"MenuItem27",
                             "tc_keluar",
                             "PENGELUARAN WANG SELAIN SUMBANGAN KHAIRAT",
                             "c_jenis",
                             "e_rujuk",
                             "e_klr",
                             "DateEdit2",
                             "b_btl",
                             "b_klr",
                             30,
                             {"PEMBELIAN BARANGAN", "BAYARAN UPAH / BIL", "DERMA / SUMBANGAN", "LAIN-LAIN"},
                             {"BBRG", "UPAH", "SUMB", "LAIN"},
                             {"TARIKH", "JENIS PENGELUARAN", "KETERANGAN", "JUMLAH RM"},
                             {"DateEdit2", "c_jenis", "e_rujuk", "e_klr", "b_klr", "b_btl"},
                             "Rekod pengeluaran wang berjaya disimpan...",
                             "RALAT transaksi gagal..sila hubungi Admin..",
                             false};
    return name == QLatin1String("masuk") ? masuk : keluar;
}

// Matches the date given to the Desk clock; the date fields are expected to open on it.
const QDate Today(2024, 6, 3);

// A treasurer's main window, balance 1000, with the page opened from its menu entry, shown and
// active.
struct Desk : PageDesk<> {
    // Seeds the database before showing the window. The last sequence is 7, so the first save in a
    // test is numbered 000008. The balance is 1000 and the income total 5000, the starting figures
    // savePosts computes from.
    Desk(const QString &backend, const Twin &twin)
        : PageDesk(backend, QDateTime({2024, 6, 3}, {9, 30})), tw(twin)
    {
        setCounters(t.db(), 0, 0, 7);
        setMoney(t.db(), QStringLiteral("1000"), QStringLiteral("5000"));
        // Year 2024 and month 6 of this session are what a save writes to tahun and bulan,
        // whatever date is picked.
        context.session = clerkIn(2024, 6);
        showWindow(QStringLiteral("2"));
        open(tw.entry);
    }

    PopupComboBox *kind() const { return w<PopupComboBox>(tw.kind); }
    QLineEdit *amount() const { return w(tw.amount); }
    QLineEdit *description() const { return w(tw.description); }

    // Opens the list and picks with the keyboard; -1 closes it with Escape after clearing.
    void pick(int index) const
    {
        // Non-negative indexes go to the base class pick. The rest clears the selection while the
        // list is open, so Escape closes it on an empty choice.
        if (index >= 0)
            return PageDesk::pick(tw.kind, index);
        kind()->setFocus();
        kind()->showPopup();
        kind()->setCurrentIndex(-1);
        QTest::keyClick(kind()->view(), Qt::Key_Escape);
        // Flushes queued events so the popup has closed and the page has reacted before the caller
        // checks the buttons.
        QCoreApplication::processEvents();
    }

    void type(QLineEdit *edit, const QString &text) const
    {
        // Focus first so the clicks reach this field; keyClicks sends one press and release per
        // character.
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    // One step of the clerk: "kind", "desc:TEXT", "amount:TEXT", "erase" (the amount, key by
    // key), "key" (a key that edits nothing, released in the amount field).
    void step(const QString &s) const
    {
        if (s == QLatin1String("kind")) {
            // Always index 3, the last item on both pages; later checks read currentIndex 3 back.
            pick(3);
        } else if (s.startsWith(QLatin1String("desc:"))) {
            // mid(5) strips the "desc:" prefix, and mid(7) below strips "amount:".
            type(description(), s.mid(5));
        } else if (s.startsWith(QLatin1String("amount:"))) {
            type(amount(), s.mid(7));
        } else if (s == QLatin1String("erase")) {
            amount()->setFocus();
            // Cursor to the end without selecting, so each Backspace removes one character until
            // the field is empty; an already empty amount gets no key at all.
            amount()->end(false);
            while (!amount()->text().isEmpty())
                QTest::keyClick(amount(), Qt::Key_Backspace);
        } else if (s == QLatin1String("key")) {
            amount()->setFocus();
            // End changes no text but still gives the amount field a key press and release.
            QTest::keyClick(amount(), Qt::Key_End);
        } else {
            // Aborts the run on an unknown step name, so a typo in a data row cannot pass as a
            // result.
            qFatal("unknown step %s", qPrintable(s));
        }
    }

    void clickSave() const { click(tw.save); }

    // Refers to one of the statics in twin(), so it outlives every Desk.
    const Twin &tw;
};

// The state after a successful save or a cancel: no kind chosen, empty text fields and both
// buttons off. The date is checked separately because it is kept.
void verifyCleared(const Desk &d)
{
    QCOMPARE(d.kind()->currentIndex(), -1);
    QVERIFY(d.description()->text().isEmpty());
    QVERIFY(d.amount()->text().isEmpty());
    QVERIFY(!d.enabled(d.tw.cancel));
    QVERIFY(!d.enabled(d.tw.save));
}

// Only the twin column; the _data slots that call pageAsOpened_data reuse its two rows.
void addTwinRows()
{
    QTest::addColumn<QString>("twin");
}
} // namespace

class TestCashEntryPages : public QObject {
    Q_OBJECT
private slots:
    // Every test function runs once per backend row, with its own rows nested under each.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    // savePosts changes the default locale per row; resetting after every test keeps a de_DE row
    // from reaching later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void pageAsOpened_data();
    void pageAsOpened();
    void saveEnabling_data();
    void saveEnabling();
    void kindListDecidesCancel_data();
    void kindListDecidesCancel();
    void savePosts_data();
    void savePosts();
    void amountNotANumberIsRefused_data();
    void amountNotANumberIsRefused();
    void amountAboveZero_data();
    void amountAboveZero();
    void paymentBeyondBalanceAsks_data();
    void paymentBeyondBalanceAsks();
    void failedSaveKeepsContents_data();
    void failedSaveKeepsContents();
    void cancelKeepsDate_data();
    void cancelKeepsDate();
};

void TestCashEntryPages::pageAsOpened_data()
{
    addTwinRows();
    QTest::newRow("other income") << "masuk";
    QTest::newRow("expenditure") << "keluar";
}

void TestCashEntryPages::pageAsOpened()
{
    QFETCH(QString, twin);
    const Twin &tw = ::twin(twin);
    Desk d(KHAIRAT_BACKEND(), tw);
    QVERIFY(d.active);
    QCOMPARE(d.page->objectName(), QString::fromLatin1(tw.page));
    // The heading label's name is the page name plus "_heading".
    QCOMPARE(d.w<QLabel>((QByteArray(tw.page) + "_heading").constData())->text(),
             QString::fromLatin1(tw.heading));
    QStringList items;
    for (int i = 0; i < d.kind()->count(); ++i)
        items << d.kind()->itemText(i);
    QCOMPARE(items, tw.items);
    verifyCleared(d);
    QCOMPARE(d.description()->maxLength(), tw.descriptionLength);
    QCOMPARE(d.amount()->maxLength(), 7);
    QCOMPARE(d.w<QDateEdit>(tw.date)->date(), Today);
    QCOMPARE(d.w<QPushButton>(tw.cancel)->text(), QStringLiteral("Batal"));
    QCOMPARE(d.w<QPushButton>(tw.save)->text(), QStringLiteral("Simpan"));

    // Captions top to bottom, as the clerk reads them.
    QList<QLabel *> captions;
    // Only labels whose names begin with lb_ count as captions; sorting by y gives reading order
    // whatever the creation order.
    for (QLabel *label : d.page->findChildren<QLabel *>())
        if (label->objectName().startsWith(QLatin1String("lb_")))
            captions << label;
    std::sort(captions.begin(), captions.end(), [](QLabel *a, QLabel *b) { return a->y() < b->y(); });
    QStringList texts;
    for (QLabel *label : captions)
        texts << label->text();
    QCOMPARE(texts, tw.captions);

    // Tab order with every control enabled.
    d.w<QWidget>(tw.cancel)->setEnabled(true);
    d.w<QWidget>(tw.save)->setEnabled(true);
    QStringList order;
    // Follows the focus chain from the first expected widget. The inner loop skips widgets without
    // Tab focus, unnamed ones and Qt's internal qt_ children, so each step lands on the next named
    // stop.
    QWidget *at = d.w<QWidget>(tw.tabOrder.first().toLatin1().constData());
    for (int i = 0; i < tw.tabOrder.size(); ++i, at = at->nextInFocusChain()) {
        while (!(at->focusPolicy() & Qt::TabFocus) || at->objectName().isEmpty() ||
               at->objectName().startsWith(QLatin1String("qt_")))
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    QCOMPARE(order, tw.tabOrder);

    // Typing is upper case; the menu entry sets the date to today each time, over a picked one.
    d.type(d.description(), QStringLiteral("cat tandas"));
    QCOMPARE(d.description()->text(), QStringLiteral("CAT TANDAS"));
    d.w<QDateEdit>(tw.date)->setDate(Today.addDays(-9));
    d.window->findChild<QAction *>(QString::fromLatin1(tw.entry))->trigger();
    QCOMPARE(d.w<QDateEdit>(tw.date)->date(), Today);
    // Triggering the entry again leaves the typed description in place.
    QCOMPARE(d.description()->text(), QStringLiteral("CAT TANDAS"));
}

void TestCashEntryPages::saveEnabling_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("enabled");
    // As these rows expect, income's Simpan needs a source, a description and an amount key
    // released after both. Expenditure's needs a kind and the amount key but no description.
    // Erasing the amount leaves income's Simpan on but turns expenditure's off.
    QTest::newRow("income, description empty") << "masuk" << QStringList{"kind", "amount:10"} << false;
    QTest::newRow("income, filled in order")
        << "masuk" << QStringList{"kind", "desc:DERMA", "amount:10"} << true;
    QTest::newRow("income, amount then deleted")
        << "masuk" << QStringList{"kind", "desc:DERMA", "amount:10", "erase"} << true;
    // Typing the amount first leaves Simpan off because the other fields are still empty at each
    // key; only a later key released in the amount field turns it on.
    QTest::newRow("income, amount typed first")
        << "masuk" << QStringList{"amount:10", "kind", "desc:DERMA"} << false;
    QTest::newRow("income, amount first, key released after")
        << "masuk" << QStringList{"amount:10", "kind", "desc:DERMA", "key"} << true;
    QTest::newRow("income, no source") << "masuk" << QStringList{"desc:DERMA", "amount:10"} << false;
    QTest::newRow("expenditure, description empty") << "keluar" << QStringList{"kind", "amount:10"} << true;
    QTest::newRow("expenditure, amount then deleted")
        << "keluar" << QStringList{"kind", "amount:10", "erase"} << false;
    QTest::newRow("expenditure, amount typed first") << "keluar" << QStringList{"amount:10", "kind"} << false;
    QTest::newRow("expenditure, amount first, key released after")
        << "keluar" << QStringList{"amount:10", "kind", "key"} << true;
    QTest::newRow("expenditure, no kind") << "keluar" << QStringList{"desc:SIMEN", "amount:10"} << false;
}

void TestCashEntryPages::saveEnabling()
{
    QFETCH(QString, twin);
    QFETCH(QStringList, steps);
    QFETCH(bool, enabled);
    Desk d(KHAIRAT_BACKEND(), ::twin(twin));
    QVERIFY(d.active);
    for (const QString &s : steps)
        d.step(s);
    QCOMPARE(d.enabled(d.tw.save), enabled);
    // Enabling must happen silently: no step may raise a message.
    QVERIFY(d.messages.texts().isEmpty());
}

void TestCashEntryPages::kindListDecidesCancel_data()
{
    pageAsOpened_data();
}

void TestCashEntryPages::kindListDecidesCancel()
{
    QFETCH(QString, twin);
    Desk d(KHAIRAT_BACKEND(), ::twin(twin));
    QVERIFY(d.active);
    // Any chosen item turns Batal on even with empty text fields, while Simpan stays off; clearing
    // the choice turns Batal off again.
    d.pick(1);
    QVERIFY(d.enabled(d.tw.cancel));
    QVERIFY(!d.enabled(d.tw.save));
    d.pick(-1);
    QVERIFY(!d.enabled(d.tw.cancel));
}

void TestCashEntryPages::savePosts_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("posted"); // the amount as written
    const QDate march(2024, 3, 15);
    QTest::newRow("donation") << "masuk" << 0 << "DERMA JUMAAT"
                              << "100" << Today << "C"
                              << "100";
    QTest::newRow("sale of goods") << "masuk" << 1 << "JUALAN KAIN"
                                   << "12.5" << Today << "C"
                                   << "12.5";
    QTest::newRow("bank profit") << "masuk" << 2 << "DIVIDEN"
                                 << "3.75" << Today << "C"
                                 << "3.75";
    QTest::newRow("receipt dated in March") << "masuk" << 0 << "DERMA"
                                            << "50" << march << "C"
                                            << "50";
    // Under de_DE the decimal separator is a comma, yet the amount typed with a point still posts
    // as 12.125.
    QTest::newRow("decimal point on a comma workstation") << "masuk" << 0 << "DERMA"
                                                          << "12.125" << Today << "de_DE"
                                                          << "12.125";
    QTest::newRow("purchase") << "keluar" << 0 << "SIMEN"
                              << "80" << Today << "C"
                              << "80";
    QTest::newRow("wages") << "keluar" << 1 << "UPAH GALI"
                           << "150" << Today << "C"
                           << "150";
    QTest::newRow("donation given") << "keluar" << 2 << ""
                                    << "30" << Today << "C"
                                    << "30";
    // 25.50 is written as 25.5, without the trailing zero.
    QTest::newRow("other payment") << "keluar" << 3 << "LAIN"
                                   << "25.50" << march << "C"
                                   << "25.5";
    QTest::newRow("the whole balance") << "keluar" << 3 << "BAIKI"
                                       << "1000" << Today << "C"
                                       << "1000";
    // 1.00005 posts as 1.0001, rounded to four decimals; the expected balance is then 1000 -
    // 1.0001 = 998.9999.
    QTest::newRow("more than four decimals") << "keluar" << 0 << ""
                                             << "1.00005" << Today << "C"
                                             << "1.0001";
}

void TestCashEntryPages::savePosts()
{
    QFETCH(QString, twin);
    QFETCH(int, kind);
    QFETCH(QString, description);
    QFETCH(QString, amount);
    QFETCH(QDate, date);
    QFETCH(QString, locale);
    QFETCH(QString, posted);
    // Set before the Desk is built so the whole window runs under this locale.
    QLocale::setDefault(QLocale(locale));
    const Twin &tw = ::twin(twin);
    Desk d(KHAIRAT_BACKEND(), tw);
    QVERIFY(d.active);
    // Picked first so that the last check can show a save keeps it.
    d.w<QDateEdit>(tw.date)->setDate(date);
    d.pick(kind);
    d.type(d.description(), description);
    d.type(d.amount(), amount);
    // From the keyboard: Tab on to "Simpan" (through the date's day, month and year), Enter.
    for (int i = 0; i < 8 && d.window->focusWidget() != d.w<QWidget>(tw.save); ++i)
        QTest::keyClick(d.window->focusWidget(), Qt::Key_Tab);
    QCOMPARE(d.window->focusWidget(), d.w<QWidget>(tw.save));
    QTest::keyClick(d.window->focusWidget(), Qt::Key_Return);

    QCOMPARE(d.messages.texts(), QStringList{tw.saved});
    // The receipt or voucher made is told in the status bar.
    QCOMPARE(d.window->statusBar()->currentMessage(),
             QString::fromLatin1(tw.receipt ? "Resit 000008 direkodkan." : "Baucar 000008 direkodkan."));
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 1);
    const QVariantMap ledger = row(d.t.db(), QStringLiteral("select * from transaksi"));
    // For "sale of goods" sum is 12.5, so after is 1012.5 and jumlahmasuk 5012.5. For "purchase"
    // after is 920 and jumlahkeluar 250 + 80 = 330.
    const Money sum = Money::parse(posted);
    const Money after = tw.receipt ? Money::fromWhole(1000) + sum : Money::fromWhole(1000) - sum;
    QCOMPARE(ledger["seqno"].toString(), QStringLiteral("000008"));
    QCOMPARE(ledger["kod"].toString(), tw.codes.at(kind));
    QCOMPARE(ledger["keterangan"].toString(), description);
    // An empty description, as in "donation given", must be stored as an empty string, not NULL.
    QVERIFY(!ledger["keterangan"].isNull());
    QCOMPARE(ledger["tarikh"].toString(), date.toString(Qt::ISODate));
    // bulan and tahun come from the session, not the picked date: the March rows still store 6 and
    // 2024.
    QCOMPARE(ledger["bulan"].toString(), QStringLiteral("6"));
    QCOMPARE(ledger["tahun"].toString(), QStringLiteral("2024"));
    QCOMPARE(ledger["usr"].toString(), QStringLiteral("AMINAH SETIAUSAHA"));
    const char *column = tw.receipt ? "masuk" : "keluar";
    const char *other = tw.receipt ? "keluar" : "masuk";
    // The amount goes only into the column of its direction; the round trip through Money compares
    // the written form with posted.
    QCOMPARE(Money::fromDb(ledger[column]).toDb(), posted);
    QVERIFY(ledger[other].isNull());
    QVERIFY(ledger["ahli"].isNull());
    QVERIFY(ledger["bank"].isNull());
    // bakiawal is the balance before the entry, bakiakhir the balance after it.
    QCOMPARE(Money::fromDb(ledger["bakiawal"]), Money::fromWhole(1000));
    QCOMPARE(Money::fromDb(ledger["bakiakhir"]), after);

    const QVariantMap p = row(d.t.db(), QStringLiteral("select * from params"));
    QCOMPARE(Money::fromDb(p["bakisemasa"]), after);
    QCOMPARE(Money::fromDb(p["jumlahmasuk"]),
             tw.receipt ? Money::fromWhole(5000) + sum : Money::fromWhole(5000));
    QCOMPARE(Money::fromDb(p["jumlahkeluar"]),
             tw.receipt ? Money::fromWhole(250) : Money::fromWhole(250) + sum);
    QCOMPARE(p["last_seqno"].toLongLong(), 8);
    // The save must leave autocommit on again.
    QVERIFY(d.t.autoCommitOn());

    verifyCleared(d);
    // Every other field is cleared, but the picked date stays.
    QCOMPARE(d.w<QDateEdit>(tw.date)->date(), date);
}

void TestCashEntryPages::amountNotANumberIsRefused_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("income, amount deleted")
        << "masuk" << QStringList{"kind", "desc:DERMA", "amount:10", "erase"};
    QTest::newRow("income, letters") << "masuk" << QStringList{"kind", "desc:DERMA", "amount:1O"};
    QTest::newRow("income, two points") << "masuk" << QStringList{"kind", "desc:DERMA", "amount:1.2.3"};
    QTest::newRow("expenditure, minus alone") << "keluar" << QStringList{"kind", "amount:-"};
    QTest::newRow("expenditure, letters") << "keluar" << QStringList{"kind", "desc:SIMEN", "amount:RM10"};
    // A comma is refused both as a decimal separator and as grouping, under the C locale that
    // cleanup restores.
    QTest::newRow("expenditure, decimal comma")
        << "keluar" << QStringList{"kind", "desc:SIMEN", "amount:12,50"};
    QTest::newRow("income, grouping comma")
        << "masuk" << QStringList{"kind", "desc:DERMA", "amount:1,250.00"};
}

void TestCashEntryPages::amountNotANumberIsRefused()
{
    QFETCH(QString, twin);
    QFETCH(QStringList, steps);
    Desk d(KHAIRAT_BACKEND(), ::twin(twin));
    QVERIFY(d.active);
    for (const QString &s : steps)
        d.step(s);
    // Captured before saving, to show that a refused save leaves the fields exactly as typed.
    const QString amountText = d.amount()->text();
    const QString descriptionText = d.description()->text();
    // Simpan is on even for these amounts, so the refusal comes from the save itself.
    QVERIFY(d.enabled(d.tw.save));
    d.clickSave();

    QCOMPARE(d.messages.texts(), QStringList{"Nilai jumlah RM tidak sah."});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
    // A refused save uses no sequence number: last_seqno stays at the seeded 7.
    QCOMPARE(row(d.t.db(), QStringLiteral("select last_seqno from params"))["last_seqno"].toLongLong(), 7);
    QCOMPARE(d.kind()->currentIndex(), 3);
    QCOMPARE(d.amount()->text(), amountText);
    QCOMPARE(d.description()->text(), descriptionText);
    QVERIFY(d.enabled(d.tw.save));
}

void TestCashEntryPages::amountAboveZero_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("amount");
    // Zero and negative amounts are numbers, but they are refused with their own message, not the
    // one for non-numbers.
    QTest::newRow("income, zero") << "masuk"
                                  << "0";
    QTest::newRow("income, negative") << "masuk"
                                      << "-20";
    QTest::newRow("expenditure, zero with decimals") << "keluar"
                                                     << "0.00";
    QTest::newRow("expenditure, negative") << "keluar"
                                           << "-50";
}

void TestCashEntryPages::amountAboveZero()
{
    QFETCH(QString, twin);
    QFETCH(QString, amount);
    Desk d(KHAIRAT_BACKEND(), ::twin(twin));
    QVERIFY(d.active);
    d.step(QStringLiteral("kind"));
    d.step(QStringLiteral("desc:PEMBETULAN"));
    d.step(QStringLiteral("amount:") + amount);
    d.clickSave();

    QCOMPARE(d.messages.texts(), QStringList{"Jumlah RM mesti lebih daripada 0."});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
    QCOMPARE(Money::fromDb(row(d.t.db(), QStringLiteral("select bakisemasa from params"))["bakisemasa"]),
             Money::fromWhole(1000));
    QCOMPARE(d.amount()->text(), amount);
    QVERIFY(d.enabled(d.tw.save));
}

void TestCashEntryPages::paymentBeyondBalanceAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Tidak") << false;
    QTest::newRow("Ya") << true;
}

// The balance is 1000: a payment of 1012.50 would leave the cash at -12.50.
void TestCashEntryPages::paymentBeyondBalanceAsks()
{
    QFETCH(bool, yes);
    Desk d(KHAIRAT_BACKEND(), ::twin(QStringLiteral("keluar")));
    QVERIFY(d.active);
    d.step(QStringLiteral("kind"));
    d.step(QStringLiteral("desc:BAIKI"));
    d.step(QStringLiteral("amount:1012.50"));
    // Queues the answer the confirmation will receive: false for Tidak, true for Ya.
    d.messages.scriptAnswers({yes});
    d.clickSave();

    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    QCOMPARE(d.messages.messages().first().text,
             QStringLiteral("Baki tunai akan menjadi negatif. Teruskan?"));
    const Money balance =
        Money::fromDb(row(d.t.db(), QStringLiteral("select bakisemasa from params"))["bakisemasa"]);
    if (!yes) {
        // On Tidak the confirmation is the only message, nothing is stored and the amount stays
        // for correction.
        QCOMPARE(d.messages.texts().size(), 1);
        QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
        QCOMPARE(balance, Money::fromWhole(1000));
        QCOMPARE(d.amount()->text(), QStringLiteral("1012.50"));
        return;
    }
    QCOMPARE(d.messages.last(), d.tw.saved);
    // 1000 - 1012.50 = -12.5, written without the trailing zero.
    QCOMPARE(balance.toDb(), QStringLiteral("-12.5"));
    verifyCleared(d);
}

void TestCashEntryPages::failedSaveKeepsContents_data()
{
    pageAsOpened_data();
}

void TestCashEntryPages::failedSaveKeepsContents()
{
    QFETCH(QString, twin);
    Desk d(KHAIRAT_BACKEND(), ::twin(twin));
    QVERIFY(d.active);
    // Inserts into transaksi are refused from here on, so the save fails at the database.
    refuseInserts(d.t.db(), QStringLiteral("transaksi"));
    for (const QString &s : QStringList{"kind", "desc:KERUSI", "amount:40"})
        d.step(s);
    d.clickSave();

    QCOMPARE(d.messages.messages().size(), 1);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    // The text is the twin's failed message, a line break, then further text; the whole message is
    // printed if it does not match.
    QVERIFY2(d.messages.last().startsWith(d.tw.failed + u'\n'), qPrintable(d.messages.last()));
    // Neither the balance update nor an open transaction may survive the failed insert.
    QCOMPARE(Money::fromDb(row(d.t.db(), QStringLiteral("select bakisemasa from params"))["bakisemasa"]),
             Money::fromWhole(1000));
    QVERIFY(d.t.autoCommitOn());
    QCOMPARE(d.kind()->currentIndex(), 3);
    QCOMPARE(d.description()->text(), QStringLiteral("KERUSI"));
    QCOMPARE(d.amount()->text(), QStringLiteral("40"));

    // Once the cause is gone the same contents save.
    acceptInserts(d.t.db(), QStringLiteral("transaksi"));
    // The same contents save without retyping, since the failure kept them.
    d.clickSave();
    QCOMPARE(d.messages.last(), d.tw.saved);
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 1);
}

void TestCashEntryPages::cancelKeepsDate_data()
{
    pageAsOpened_data();
}

void TestCashEntryPages::cancelKeepsDate()
{
    QFETCH(QString, twin);
    Desk d(KHAIRAT_BACKEND(), ::twin(twin));
    QVERIFY(d.active);
    const QDate picked = Today.addDays(-20);
    d.w<QDateEdit>(d.tw.date)->setDate(picked);
    for (const QString &s : QStringList{"kind", "desc:KERUSI", "amount:40"})
        d.step(s);
    d.w<QPushButton>(d.tw.cancel)->setFocus();
    // Return on the focused Batal button triggers it.
    QTest::keyClick(d.w<QPushButton>(d.tw.cancel), Qt::Key_Return);
    verifyCleared(d);
    QCOMPARE(d.w<QDateEdit>(d.tw.date)->date(), picked);
    // Focus goes back to the kind list, ready for the next entry.
    QCOMPARE(d.window->focusWidget(), d.kind());
    QVERIFY(d.messages.texts().isEmpty());
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
}

QTEST_MAIN(TestCashEntryPages)
#include "tst_cashentrypages.moc"
