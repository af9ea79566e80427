/*
 * Writes ledger rows straight into the transaksi table and checks the reports built on them: Malay
 * amount wording, receipt search, receipt printing, and the annual receipts-and-payments
 * statement. Ledger keeps a running balance so that each row's bakiawal and bakiakhir chain from
 * one posting to the next. Receipts are found through ReportStore, shown and printed by
 * ReceiptWindow, and read back from PDF with PdfText. The statement is summed by AnnualStatement
 * and then shown and printed by StatementWindow for the same year. Last, the main menu is checked
 * for which user levels may open the two windows.
 */
#include "core/malaywords.h"
#include "app/mainwindow.h"
#include "reports/annualstatement.h"
#include "reports/receiptreport.h"
#include "reports/receiptwindow.h"
#include "reports/reportstore.h"
#include "reports/statementwindow.h"
#include "support/pdftext.h"
#include "support/recordingmessageservice.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Fourteen placeholders in column order; post binds its values by position, so the column list and
// the value list must change together.
const QString ledgerInsert = QStringLiteral(
    "INSERT INTO transaksi (seqno, tarikh, kod, keterangan, bakiawal, masuk, keluar, bakiakhir, usr, masa, bulan, "
    "tahun, ahli, bank) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");

// Postings as the cash book makes them, the balance chained from `opening`.
struct Ledger {
    const Database &db;
    // Starts at zero, so the first row's bakiawal is 0.00; seq starts at 0 and is incremented
    // before use, so the first row is 000001.
    Money balance = Money();
    int seq = 0;
    void post(const QString &kod, const QString &keterangan, const QString &amount, bool receipt, int year,
              const QVariant &ahli = QVariant(QMetaType::fromType<QString>()), const QString &bank = QString())
    {
        // A receipt adds to the running balance and a payment subtracts: 150 in, then 60 in, gives
        // rows 0→150 and 150→210.
        const Money m = Money::parse(amount);
        const Money after = receipt ? balance + m : balance - m;
        // A null string-typed variant, bound as SQL NULL for whichever of masuk or keluar the row
        // does not use, and the same kind of value the default ahli has.
        const QVariant none(QMetaType::fromType<QString>());
        // seqno is the counter padded to six digits (7 → 000007). The day is seq % 9 + 1, always
        // between 1 and 9, so the single literal zero makes a two-digit day: seq 1 falls on the
        // 2nd and seq 2 on the 3rd. Every row is in March of the given year; user, entry time and
        // month are fixed.
        db.exec(ledgerInsert, {QStringLiteral("%1").arg(++seq, 6, 10, QChar(u'0')),
                               QStringLiteral("%1-03-0%2").arg(year).arg(seq % 9 + 1), kod, keterangan,
                               balance.toDb(), receipt ? QVariant(m.toDb()) : none,
                               receipt ? none : QVariant(m.toDb()), after.toDb(), "SITI BENDAHARI",
                               "05/03/2024 10:00:00", "3", QString::number(year), ahli, bank});
        balance = after;
    }
};

// Left margin, in the units of PdfWord::left, against which receiptPdfReadsTheSameEveryTime checks
// where words land on the receipt.
constexpr double Margin = 10;
} // namespace

class TestReceipts : public QObject {
    Q_OBJECT
private slots:
    // Every slot below is repeated once for each backend row that TestDatabase provides as global
    // test data.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void amountInWords_data();
    void amountInWords();
    void receiptPdfReadsTheSameEveryTime();
    void negativeRowIsShownNotFailed();
    void findReceipts_data();
    void findReceipts();
    void statement_data();
    void statement();
    void whoMayOpenThem_data();
    void whoMayOpenThem();
};

void TestReceipts::amountInWords_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");
    // 0.50 still names SIFAR ringgit before the sen, while whole amounts end in SAHAJA with no DAN
    // clause.
    QTest::newRow("0.50") << "0.50"
                          << "RINGGIT MALAYSIA SIFAR DAN SEN LIMA PULUH SAHAJA";
    QTest::newRow("1") << "1"
                       << "RINGGIT MALAYSIA SATU SAHAJA";
    QTest::newRow("11") << "11"
                        << "RINGGIT MALAYSIA SEBELAS SAHAJA";
    QTest::newRow("60") << "60"
                        << "RINGGIT MALAYSIA ENAM PULUH SAHAJA";
    QTest::newRow("100") << "100"
                         << "RINGGIT MALAYSIA SERATUS SAHAJA";
    QTest::newRow("1,234.50") << "1234.50"
                              << "RINGGIT MALAYSIA SERIBU DUA RATUS TIGA PULUH EMPAT DAN SEN LIMA PULUH SAHAJA";
    QTest::newRow("1,000,000") << "1000000"
                               << "RINGGIT MALAYSIA SATU JUTA SAHAJA";
    // Teens appear both in the thousands (TUJUH BELAS RIBU) and in the units, and the sen part
    // also has a teen (LIMA BELAS).
    QTest::newRow("teens and thousands") << "217019.15"
                                         << "RINGGIT MALAYSIA DUA RATUS TUJUH BELAS RIBU SEMBILAN BELAS DAN SEN "
                                            "LIMA BELAS SAHAJA";
    // 10.005 lies halfway between two sen values, and parse with amount together rounds it up to
    // 10.01.
    QTest::newRow("half a sen rounds up") << "10.005"
                                          << "RINGGIT MALAYSIA SEPULUH DAN SEN SATU SAHAJA";
}

void TestReceipts::amountInWords()
{
    QFETCH(QString, amount);
    QFETCH(QString, words);
    QCOMPARE(MalayWords::amount(Money::parse(amount)), words);
    // MalayWords::amount rejects a negative amount with MoneyError, yet the receipt for a negative
    // row still prints NEGATIF followed by the words, as negativeRowIsShownNotFailed checks.
    QVERIFY_THROWS_EXCEPTION(MoneyError, MalayWords::amount(Money::parse("-1")));
}

// A receipt found by its number and saved as PDF: every text where the layout puts it, and a
// second printing reads exactly as the first.
void TestReceipts::receiptPdfReadsTheSameEveryTime()
{
    // Today is fixed at 20 March 2024, which puts both postings (2 and 3 March 2024) inside the
    // window's default this-month range used by the empty search further down.
    TestClock clock(2024, 3, 20, 9, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    Ledger ledger{t.db()};
    // Row 000001 names a member and bank B; row 000002 names nobody and has no bank, so between
    // them the two receipts cover the payer and payment-method cases (BANK against TUNAI below).
    ledger.post("YRNB", "YURAN AHLI BARU", "60", true, 2024, "ALI BIN ABU", "B");
    ledger.post("DRMA", "SUMBANGAN SURAU", "1234.50", true, 2024);
    QTemporaryDir dir;
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.messages = &messages;
    context.settings.outputFolder = dir.path();
    context.settings.societyName = QStringLiteral("Tabung Khairat Bukit Tambirah");
    context.settings.societyTown = QStringLiteral("KAJANG");
    context.settings.societyPostcode = QStringLiteral("43000");
    ReceiptWindow window(context);
    window.show();

    QStringList texts;
    // Searching for 1 and for 000002 shows the number may be typed with or without padding, while
    // the file name is always padded to six, so 1 maps to Resit_000001.pdf.
    for (const char *seqno : {"1", "000002"}) {
        auto *field = window.findChild<QLineEdit *>("e_seqno");
        field->setText(QString::fromLatin1(seqno));
        window.findChild<QPushButton *>("bt_cari")->click();
        QCOMPARE(window.findChild<QTableWidget *>("sg_resit")->rowCount(), 1);
        QVERIFY(window.findChild<QPushButton *>("bt_pdf")->isEnabled());
        // Each receipt is printed twice into the same file name and the extracted texts are
        // compared, so two printings must read alike; texts ends up as receipt 1, 1, 2, 2, which
        // makes texts[0] and texts[2] the two receipts.
        for (int twice = 0; twice < 2; ++twice) {
            window.findChild<QPushButton *>("bt_pdf")->click();
            const QString file = dir.filePath(QStringLiteral("Resit_%1.pdf").arg(QString::fromLatin1(seqno).rightJustified(6, u'0')));
            QVERIFY2(QFile::exists(file), qPrintable(messages.last()));
            const PdfText pdf = PdfText::read(file);
            QCOMPARE(pdf.pages.size(), 1);
            // A single page 148 wide and 210 high, each within 1.
            QVERIFY(qAbs(pdf.pages[0].width() - 148) < 1 && qAbs(pdf.pages[0].height() - 210) < 1);
            texts << pdf.pageText(1);
        }
        QCOMPARE(texts[texts.size() - 1], texts[texts.size() - 2]);
    }
    QVERIFY2(texts[0].contains("RESIT RASMI"), qPrintable(texts[0]));
    QVERIFY(texts[0].contains("TABUNG KHAIRAT BUKIT TAMBIRAH"));
    QVERIFY(texts[0].contains("ALI BIN ABU"));
    QVERIFY(texts[0].contains("60.00"));
    QVERIFY(texts[0].contains("RINGGIT MALAYSIA ENAM PULUH SAHAJA"));
    QVERIFY(texts[0].contains("BANK"));
    QVERIFY(texts[0].contains("SITI BENDAHARI"));
    // Received from the description when the row names nobody; the words on two lines.
    QVERIFY(texts[2].contains("SUMBANGAN SURAU"));
    QVERIFY(texts[2].contains("1,234.50"));
    QVERIFY(texts[2].contains("TUNAI"));
    QVERIFY(texts[2].contains("RINGGIT MALAYSIA SERIBU DUA RATUS TIGA PULUH EMPAT DAN"));
    QVERIFY(texts[2].contains("SEN LIMA PULUH SAHAJA"));

    // Word positions are measured on the second receipt: the number starts 28 past the left margin
    // and the Diterima label sits on the margin.
    const PdfText pdf = PdfText::read(dir.filePath("Resit_000002.pdf"));
    const PdfWord *number = pdf.find(QStringLiteral("000002"));
    QVERIFY(number);
    QVERIFY(qAbs(number->left - (Margin + 28)) < 1.0);
    const PdfWord *label = pdf.find(QStringLiteral("Diterima"));
    QVERIFY(label);
    QVERIFY(qAbs(label->left - Margin) < 1.0);

    // All those listed, one page each.
    window.findChild<QLineEdit *>("e_seqno")->clear();
    // A name search for S finds one row, SUMBANGAN SURAU, the unnamed receipt matched through its
    // description; ALI BIN ABU does not start with S.
    window.findChild<QLineEdit *>("e_namaresit")->setText("S");
    window.findChild<QPushButton *>("bt_cari")->click();
    QCOMPARE(window.findChild<QTableWidget *>("sg_resit")->rowCount(), 1);
    window.findChild<QLineEdit *>("e_namaresit")->clear();
    window.findChild<QPushButton *>("bt_cari")->click(); // the date range: this month
    QCOMPARE(window.findChild<QTableWidget *>("sg_resit")->rowCount(), 2);
    // With ck_semua ticked, bt_pdf prints every listed receipt into Resit_senarai.pdf, one page
    // per row, so two rows give two pages.
    window.findChild<QCheckBox *>("ck_semua")->setChecked(true);
    window.findChild<QPushButton *>("bt_pdf")->click();
    QCOMPARE(PdfText::read(dir.filePath("Resit_senarai.pdf")).pages.size(), 2);
}

// A negative fee an older program let through is listed with the rest and printed as it stands.
void TestReceipts::negativeRowIsShownNotFailed()
{
    TestClock clock(2024, 3, 20, 9, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    Ledger ledger{t.db()};
    // The balance goes 0 → -50 here, and the next posting of 60 brings it to 10.
    ledger.post("YRNT", "YURAN KHAIRAT TAHUNAN (SAMB)", "-50", true, 2024, "ABU");
    ledger.post("YRNB", "YURAN AHLI BARU", "60", true, 2024, "ALI BIN ABU");
    QTemporaryDir dir;
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.messages = &messages;
    context.settings.outputFolder = dir.path();
    ReceiptWindow window(context);
    window.show();

    window.findChild<QPushButton *>("bt_cari")->click(); // this month
    QCOMPARE(window.findChild<QTableWidget *>("sg_resit")->rowCount(), 2);
    // Listing both rows raises no message at all, so the search does not treat a negative amount
    // as an error.
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(u'|')));
    window.findChild<QLineEdit *>("e_seqno")->setText(QStringLiteral("1"));
    window.findChild<QPushButton *>("bt_cari")->click();
    QCOMPARE(window.findChild<QTableWidget *>("sg_resit")->rowCount(), 1);
    window.findChild<QPushButton *>("bt_pdf")->click();
    const QString text = PdfText::read(dir.filePath("Resit_000001.pdf")).pageText(1);
    QVERIFY2(text.contains("-50.00"), qPrintable(text));
    QVERIFY2(text.contains("NEGATIF RINGGIT MALAYSIA LIMA PULUH SAHAJA"), qPrintable(text));
    // Printing may report through messages, but none of them may be an Error.
    for (const RecordingMessageService::Message &m : messages.messages())
        QVERIFY2(m.kind != RecordingMessageService::Kind::Error, qPrintable(m.text));
}

void TestReceipts::findReceipts_data()
{
    QTest::addColumn<QString>("seqno");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("by number") << "3" << "" << QStringList{"000003"};
    // Row 2 is the UPAH payment, with only a keluar amount, so a number search over receipts
    // returns nothing.
    QTest::newRow("a payment is no receipt") << "2" << "" << QStringList{};
    // AL matches the start of ALI BIN ABU and of ALIAS, but not the payment BIL ALI.
    QTest::newRow("by a name's first letters") << "" << "AL" << QStringList{"000001", "000004"};
    // The apostrophe is matched as an ordinary character of the name and finds MAT O'NEIL.
    QTest::newRow("a quote is a letter") << "" << "MAT O'" << QStringList{"000003"};
    // Row 5's name is an empty string rather than NULL, and the search falls back to its
    // description, JUALAN KUIH.
    QTest::newRow("from the description") << "" << "JUALAN" << QStringList{"000005"};
}

void TestReceipts::findReceipts()
{
    QFETCH(QString, seqno);
    QFETCH(QString, name);
    QFETCH(QStringList, found);
    TestDatabase t(KHAIRAT_BACKEND());
    Ledger ledger{t.db()};
    // Five rows, 000001 to 000005 in this order: member receipt, payment, apostrophe name, ALIAS,
    // sale with an empty name.
    ledger.post("YRNB", "YURAN AHLI BARU", "60", true, 2024, "ALI BIN ABU");
    ledger.post("UPAH", "BIL ALI", "20", false, 2024);
    ledger.post("YRNT", "YURAN TAHUNAN", "50", true, 2024, "MAT O'NEIL");
    ledger.post("YRNT", "YURAN TAHUNAN", "50", true, 2024, "ALIAS");
    ledger.post("JBRG", "JUALAN KUIH", "15", true, 2024, "");
    // Dates from 2000 to 2100 cover every row, so only the seqno and name criteria decide; rows
    // come back in ascending seqno order.
    const ReportData rows = ReportStore(t.db()).receiptRows({seqno, name, QDate(2000, 1, 1), QDate(2100, 1, 1)});
    QStringList numbers;
    for (int r = 0; r < rows.rowCount(); ++r)
        numbers << rows.value(r, rows.column("seqno"));
    QCOMPARE(numbers, found);
}

void TestReceipts::statement_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("breakChain");
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("closing");
    // 2024 worked through: the opening is 2023's 150; in is 60 + 50 + 50.10 + 1000 + 12.35 + 2.35
    // + 360 = 1,534.80; out is 100 + 10.25 + 1 + 1000 = 1,111.25; closing is 150 + 1,534.80 −
    // 1,111.25 = 573.55.
    QTest::newRow("a year with every code") << 2024 << false << "150.00" << "1,534.80" << "1,111.25" << "573.55";
    // A year with no rows carries the last closing balance forward as both opening and closing.
    QTest::newRow("a year without postings") << 2025 << false << "573.55" << "0.00" << "0.00" << "573.55";
    QTest::newRow("a year before any") << 2020 << false << "0.00" << "0.00" << "0.00" << "0.00";
    // Hand-editing one row leaves the expected totals unchanged; only agrees() and the warnings
    // differ.
    QTest::newRow("a chain broken by hand") << 2024 << true << "150.00" << "1,534.80" << "1,111.25" << "573.55";
}

void TestReceipts::statement()
{
    QFETCH(int, year);
    QFETCH(bool, breakChain);
    QFETCH(QString, opening);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, closing);
    TestDatabase t(KHAIRAT_BACKEND());
    Ledger ledger{t.db()};
    ledger.post("YRNB", "YURAN AHLI BARU", "150", true, 2023);
    // Every code of the year, the same code twice where it sums.
    ledger.post("YRNB", "YURAN AHLI BARU", "60", true, 2024);
    ledger.post("YRNT", "YURAN TAHUNAN", "50", true, 2024);
    ledger.post("YRNT", "YURAN TAHUNAN", "50.10", true, 2024);
    ledger.post("DRMA", "DERMA", "1000", true, 2024);
    ledger.post("JBRG", "JUALAN", "12.35", true, 2024);
    ledger.post("KBNK", "UNTUNG BANK", "2.35", true, 2024);
    ledger.post("LAIN", "LAIN MASUK", "360", true, 2024);
    ledger.post("BBRG", "BELI", "100", false, 2024);
    ledger.post("UPAH", "UPAH", "10.25", false, 2024);
    ledger.post("SUMB", "SUMBANGAN", "1", false, 2024);
    ledger.post("SKRT", "KHAIRAT", "1000", false, 2024);
    // Row 000006 is the JBRG posting, whose bakiawal is 1,310.10 (150 + 60 + 50 + 50.10 + 1000);
    // setting it to 999 breaks the chain at that one row.
    if (breakChain)
        t.db().exec(QStringLiteral("UPDATE transaksi SET bakiawal = '999' WHERE seqno = '000006'"));

    const AnnualStatement st = AnnualStatement::build(ReportStore(t.db()), year);
    QCOMPARE(AnnualStatement::amountText(st.opening), opening);
    QCOMPARE(AnnualStatement::amountText(st.totalIn), in);
    QCOMPARE(AnnualStatement::amountText(st.totalOut), out);
    QCOMPARE(AnnualStatement::amountText(st.closing), closing);
    // agrees() is false exactly when the chain was broken, and then faults names the row that
    // breaks it.
    QCOMPARE(st.agrees(), !breakChain);
    if (year == 2024) {
        // Six receipt codes and four payment codes; the two YRNT rows sum to 50 + 50.10 = 100.10
        // at index 1.
        QCOMPARE(st.receipts.size(), 6);
        QCOMPARE(st.receipts[1].kod, QStringLiteral("YRNT"));
        QCOMPARE(AnnualStatement::amountText(st.receipts[1].amount), QStringLiteral("100.10"));
        QCOMPARE(st.payments.size(), 4);
        // SKRT, the last payment, is listed under SUMBANGAN KHAIRAT KEMATIAN rather than under the
        // posting's own description, KHAIRAT.
        QCOMPARE(st.payments.last().meaning, QStringLiteral("SUMBANGAN KHAIRAT KEMATIAN"));
    }
    if (breakChain)
        QVERIFY2(st.faults.join(u' ').contains(QLatin1String("000006")), qPrintable(st.faults.join(u' ')));

    // The window shows it and says plainly whether the ledger agrees.
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.messages = &messages;
    context.session.tahunsemasa = 2024;
    QTemporaryDir dir;
    context.settings.outputFolder = dir.path();
    StatementWindow window(context);
    auto *yearField = window.findChild<QLineEdit *>("e_tahunpenyata");
    // The year typed here decides what is shown, whatever tahunsemasa holds, so each data row's
    // year is the one displayed and printed.
    yearField->setText(QString::number(year));
    window.findChild<QPushButton *>("bt_papar")->click();
    const QString check = window.findChild<QLabel *>("l_semakan")->text();
    // l_semakan starts with AMARAN only when the chain is broken, and the PDF carries the same
    // warning below.
    QCOMPARE(check.startsWith(QLatin1String("AMARAN")), breakChain);
    window.findChild<QPushButton *>("bt_pdf")->click();
    // Named after the year, e.g. Penyata_penerimaan_pembayaran_2024.pdf in the output folder.
    const QString file = dir.filePath(QStringLiteral("Penyata_penerimaan_pembayaran_%1.pdf").arg(year));
    QVERIFY2(QFile::exists(file), qPrintable(messages.last()));
    const QString text = PdfText::read(file).pageText(1);
    QVERIFY(text.contains(QStringLiteral("PENYATA PENERIMAAN DAN PEMBAYARAN")));
    QVERIFY(text.contains(QStringLiteral("BAGI TAHUN %1").arg(year)));
    // The closing balance is printed in the same amountText form compared above, e.g. BAKI AKHIR
    // 573.55.
    QVERIFY2(text.contains(QStringLiteral("BAKI AKHIR ") + closing), qPrintable(text));
    QCOMPARE(text.contains(QLatin1String("AMARAN")), breakChain);
}

void TestReceipts::whoMayOpenThem_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("window");
    // Each row pairs a menu action's object name with the object name of the dialog it opens; both
    // entries share one level rule.
    QTest::newRow("Cetak Resit") << "MenuItemResit" << "ResitBayaran";
    QTest::newRow("Penyata Penerimaan dan Pembayaran") << "MenuItemPenyata" << "PenyataTahunan";
}

void TestReceipts::whoMayOpenThem()
{
    QFETCH(QString, entry);
    QFETCH(QString, window);
    TestDatabase t(KHAIRAT_BACKEND());
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.messages = &messages;
    MainWindow main(context);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    for (const QString level : {"0", "1", "2", "3"}) {
        context.session.userLevel = level;
        messages.clear();
        main.findChild<QAction *>(entry)->trigger();
        // Levels 1 and 2 may open these windows; levels 0 and 3 get the access message and no
        // visible dialog.
        const bool allowed = level == QLatin1String("1") || level == QLatin1String("2");
        auto *shown = main.findChild<QDialog *>(window);
        QCOMPARE(shown && shown->isVisible(), allowed);
        QCOMPARE(messages.texts(), allowed ? QStringList() : QStringList{"Ekses menu tidak dibenarkan"});
        if (shown && allowed) {
            // Over the whole screen, every button inside the window and shown.
            QVERIFY(shown->isMaximized());
            for (const QPushButton *b : shown->findChildren<QPushButton *>()) {
                QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
                // Maps the button's origin into the dialog's coordinates so its whole rectangle
                // can be tested against the dialog's own rect.
                const QRect inWindow(b->mapTo(shown, QPoint(0, 0)), b->size());
                QVERIFY2(shown->rect().contains(inWindow), qPrintable(b->objectName()));
            }
        }
        // Each shown dialog is closed, so a later, refused level cannot pass its visibility check
        // on the earlier level's window.
        if (shown)
            shown->close();
    }
}

// QTEST_MAIN creates the application object the window tests need and runs each slot for every
// backend row.
QTEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
