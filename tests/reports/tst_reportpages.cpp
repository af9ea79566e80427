/*
 * Drives the main window's report pages end to end against a test database, and initTestCase_data
 * makes every test run once per backend row. Desk logs in, points the output folder at its own
 * temporary folder, and offers helpers that insert households, heirs, deaths and ledger rows
 * through db(). It also finds widgets by object name and turns a shown ReportPreview into a PDF by
 * installing a SaveFileChooser that returns a fixed path. Each test opens a page through a menu or
 * toolbar entry, sets its inputs and presses its button. It then checks button enabling, the
 * messages recorded in messages, the preview, or the words of the written PDF.
 */
#include "app/mainwindow.h"
#include "core/datetext.h"
#include "reports/reportpreview.h"
#include "reports/savefilechooser.h"
#include "support/pagedesk.h"
#include "support/pdftext.h"
#include "ui/popupcombobox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// The success text after each finished PDF export; tests compare against it exactly.
const QString Done = QStringLiteral("Export ke PDF siap...");

// The main window logged in as a treasurer, shown and active, its report files in a folder of
// the test's own.
struct Desk : PageDesk<> {
    // The fixed time given here is the "today" that the transaction page's dates and the report
    // headings are compared against.
    explicit Desk(const QString &backend) : PageDesk(backend, QDateTime({2025, 3, 15}, {10, 0}))
    {
        logIn(QStringLiteral("2"), {1000, 700});
        // Reports saved without a dialog land in folder, so tests can look for their files there
        // or check that none appeared.
        context.settings.outputFolder = folder.path();
    }
    ~Desk()
    {
        // Previews are closed and their deletes delivered first. The chooser is then emptied so
        // that a lambda capturing a finished test's locals, as in allHeadsToPdf, is not left
        // installed.
        closePreviews();
        SaveFileChooser::setChooser({});
    }

    void trigger(const char *entry) { open(entry); }
    // Anywhere in the main window, previews included.
    template <typename T = QLineEdit> T *w(const char *name)
    {
        // findChild searches recursively, so controls inside previews parented to the window are
        // found too; a missing name aborts the whole run through qFatal instead of failing one
        // test.
        T *widget = window->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    // Returns the first open preview, or null when there is none.
    ReportPreview *preview() { return window->findChild<ReportPreview *>(); }
    void closePreviews()
    {
        for (ReportPreview *p : window->findChildren<ReportPreview *>())
            p->close();
        // Closed previews stay children until their posted deferred deletes are delivered;
        // previewTools uses the same step before expecting preview() to be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes the shown preview to a PDF through its own tool and reads it back.
    PdfText previewPdf(const QString &name)
    {
        const QString path = folder.filePath(name);
        // The chooser ignores the proposed name and returns path, so the preview's save tool
        // writes there without a dialog.
        SaveFileChooser::setChooser([path](QWidget *, const QString &) { return path; });
        // Needs an open preview that has an action named "previewPdf".
        preview()->findChild<QAction *>(QStringLiteral("previewPdf"))->trigger();
        return PdfText::read(path);
    }

    // Chooses an item of a list the clerk opens, with the keyboard.
    void choose(const char *combo, int index)
    {
        PageDeskTools::pick(w<PopupComboBox>(combo), index);
        // The offscreen platform leaves the closed list's window active.
        QApplication::setActiveWindow(window.get());
    }

    // Inserts an akaun row and its head's ahli row, the head being its own icketua. noahli is K
    // and the id padded to seven digits, so id 2 gives K0000002; phone, last payment, year and
    // registration date are the same for every household.
    void household(int id, const QString &ic, const QString &nama, const QString &status)
    {
        db().exec(QStringLiteral("insert into akaun (id, iclink, noahli, notelefon, lastyuran, tahunyuran, "
                                 "statuskeahlianid, tarikhdaftar) values (?,?,?,?,?,?,?,?)"),
                  {id, ic, QStringLiteral("K%1").arg(id, 7, 10, QChar(u'0')), QStringLiteral("012-3456789"),
                   QStringLiteral("01/02/2025"), QStringLiteral("2025"), status,
                   QStringLiteral("2020-05-06")});
        person(id, ic, nama, ic);
    }
    void person(int akaunid, const QString &ic, const QString &nama, const QString &icketua)
    {
        db().exec(
            QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, icketua) values (?,?,?,?)"),
            {ic, akaunid, nama, icketua});
    }
    // Every death belongs to akaun 1 with the same lot, cemetery, date of death and generation;
    // only ic, name, year, month and payout differ. payout is text, so a value such as "050.00"
    // keeps its leading zero.
    void death(const QString &ic, const QString &nama, const QString &year, const QString &month,
               const QString &payout)
    {
        db().exec(
            QStringLiteral("insert into kematian (icmati, akaunid, nama, lotkubor, perkuburan, tahunmati, "
                           "tarikhmati, generasi, bulan, jum_khairat) values (?,?,?,?,?,?,?,?,?,?)"),
            {ic, 1, nama, QStringLiteral("L12"), QStringLiteral("TANAH PERKUBURAN ISLAM"), year,
             QStringLiteral("02/03/2025"), 1, month, payout});
    }
    // One ledger row: a receipt when masuk is set, else a payment.
    void ledger(int seqno, const QString &tarikh, const QString &keterangan, const QVariant &masuk,
                const QVariant &keluar, const QVariant &bank = QVariant(QMetaType::fromType<QString>()))
    {
        // seqno is padded to six digits, so 1 gives 000001. bank defaults to a null string, which
        // binds as SQL NULL rather than an empty text.
        db().exec(
            QStringLiteral("insert into transaksi (seqno, tarikh, kod, keterangan, masuk, keluar, bank) "
                           "values (?,?,?,?,?,?,?)"),
            {QStringLiteral("%1").arg(seqno, 6, 10, QChar(u'0')), tarikh, QStringLiteral("LAIN"), keterangan,
             masuk, keluar, bank});
    }

    QTemporaryDir folder;
};

// A null variant of string type, bound as SQL NULL for the amount or bank a row does not use.
const QVariant Null = QVariant(QMetaType::fromType<QString>());
} // namespace

class TestReportPages : public QObject {
    Q_OBJECT
private slots:
    // Every test function below runs once for each global data row added here.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void statusPageEnabling();
    void deathPageEnabling();
    void transactionPageEnabling();
    void noRowsMessages_data();
    void noRowsMessages();
    void statusReport();
    void deathsReport_data();
    void deathsReport();
    void transactionTotals_data();
    void transactionTotals();
    void transactionsInPostingOrderWithinTheRange();
    void headReportsReadTheRegisterAfresh();
    void allHeadsToPdf();
    void previewTools();
};

void TestReportPages::statusPageEnabling()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.trigger("Rectangle24");
    QCOMPARE(d.window->pages()->currentWidget()->objectName(), QStringLiteral("tc_rep_aktif"));
    auto *button = d.w<QPushButton>("bt_rep_aktif");
    QVERIFY(!button->isEnabled());
    // No status is chosen on entry, which is why the button starts disabled.
    QCOMPARE(d.w<PopupComboBox>("ComboBox5")->currentIndex(), -1);

    // The list opened and closed without a choice leaves the button off.
    auto *combo = d.w<PopupComboBox>("ComboBox5");
    combo->setFocus();
    combo->showPopup();
    // Escape closes the list without changing the current index.
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(!button->isEnabled());

    // Index 1 of the list is the inactive status, as the next comparison shows.
    d.choose("ComboBox5", 1);
    QCOMPARE(combo->currentText(), QStringLiteral("TIDAK AKTIF"));
    QVERIFY(button->isEnabled());
    // Tab goes on to the button, Enter presses it.
    QTest::keyClick(combo, Qt::Key_Tab);
    // On failure, prints the name of the widget that took focus instead, or "none".
    QVERIFY2(button->hasFocus(),
             qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"));
    QTest::keyClick(button, Qt::Key_Return);
    // The register is empty here, so pressing the button only records the no-rows message.
    QCOMPARE(d.messages.last(), QStringLiteral("Tiada rekod untuk dipamerkan."));
}

void TestReportPages::deathPageEnabling()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.trigger("MenuItem14");
    QCOMPARE(d.window->pages()->currentWidget()->objectName(), QStringLiteral("tc_rep_mati"));
    auto *year = d.w("Edit10");
    auto *all = d.w<QCheckBox>("CheckBox1");
    auto *button = d.w<QPushButton>("Button4");
    QCOMPARE(year->maxLength(), 4);
    QVERIFY(d.w<QRadioButton>("RadioButton1")->isChecked());
    QVERIFY(!d.w<QRadioButton>("RadioButton2")->isChecked());
    // The expected path is built with native separators because the caption shows it that way.
    const QString file = QDir::toNativeSeparators(QDir(d.folder.path()).filePath("khairatmati_xxxx.pdf"));
    QVERIFY(!button->isEnabled());

    year->setFocus();
    // The button needs exactly four characters in the year: three leave it off, the fourth turns
    // it on, and Backspace turns it off again.
    QTest::keyClicks(year, QStringLiteral("202"));
    QVERIFY(!button->isEnabled());
    QTest::keyClicks(year, QStringLiteral("5"));
    QVERIFY(button->isEnabled());
    QTest::keyClick(year, Qt::Key_Backspace);
    QVERIFY(!button->isEnabled());

    QTest::keyClick(year, Qt::Key_Tab);
    QVERIFY(all->hasFocus());
    // Checking the box disables the year field and enables the button whatever the year holds;
    // unchecking brings back the year rule.
    QTest::keyClick(all, Qt::Key_Space);
    QVERIFY(!year->isEnabled());
    QVERIFY(button->isEnabled());
    QTest::keyClick(all, Qt::Key_Space);
    QVERIFY(year->isEnabled());
    QVERIFY(!button->isEnabled()); // three characters
    // With the year cleared, toggling the box on and off still leaves the button off.
    year->clear();
    QTest::keyClick(all, Qt::Key_Space);
    QTest::keyClick(all, Qt::Key_Space);
    QVERIFY(!button->isEnabled());

    // The caption names the folder the file goes to: the one in force when the page was made,
    // on its first opening.
    QCOMPARE(d.w<QRadioButton>("RadioButton2")->text(), QStringLiteral("Save to PDF (\"%1\")").arg(file));
}

void TestReportPages::transactionPageEnabling()
{
    Desk d(KHAIRAT_BACKEND());
    // Made on its first opening; every opening puts today's dates back.
    d.trigger("MenuItem30");
    auto *from = d.w<QDateEdit>("Datedari");
    // The same widget pointer is used after the second opening, so the page is not rebuilt; only
    // its dates are set back to the fixed day.
    from->setDate(QDate(2024, 1, 1));
    d.trigger("MenuItem30");
    QCOMPARE(d.window->pages()->currentWidget()->objectName(), QStringLiteral("tc_lap_transaksi"));
    QCOMPARE(from->date(), QDate(2025, 3, 15));
    QCOMPARE(d.w<QDateEdit>("datehingga")->date(), QDate(2025, 3, 15));
    QCOMPARE(from->text(), DateText::shortDate(QDate(2025, 3, 15)));
    auto *kind = d.w<QComboBox>("c_transaksi");
    auto *button = d.w<QPushButton>("bt_janakeluarmasuk");
    // No kind is chosen on entry; any chosen index enables the button and index -1 disables it
    // again.
    QCOMPARE(kind->currentIndex(), -1);
    QVERIFY(!button->isEnabled());
    kind->setCurrentIndex(1);
    QVERIFY(button->isEnabled());
    kind->setCurrentIndex(-1);
    QVERIFY(!button->isEnabled());
}

void TestReportPages::noRowsMessages_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("message");
    QTest::newRow("status") << "status"
                            << "Tiada rekod untuk dipamerkan.";
    QTest::newRow("deaths of a year") << "year"
                                      << "Tiada Rekod Kematian Pada Tahun 1999";
    // With the box checked the message still quotes the year field as typed, here two characters.
    QTest::newRow("all deaths") << "all"
                                << "Tiada Rekod Kematian Pada Tahun 19";
    QTest::newRow("receipts") << "masuk"
                              << "Tiada rekod transaksi masuk..";
    QTest::newRow("payments") << "keluar"
                              << "Tiada rekod transaksi keluar..";
}

// Nothing to show: the message, no preview, no file, and the page as it was.
void TestReportPages::noRowsMessages()
{
    QFETCH(QString, run);
    QFETCH(QString, message);
    Desk d(KHAIRAT_BACKEND());
    d.household(1, "800101-01-5001", "ALI", "AKTIF");
    d.death("500101-01-5001", "ABU", "2024", "3", "500.00");
    // The page's default range is the single fixed day, so both ledger rows fall outside it.
    d.ledger(1, "2025-03-14", "YURAN", "60", Null, "B"); // the day before the range
    d.ledger(2, "2025-03-16", "BELANJA", Null, "10");    // the day after
    if (run == QLatin1String("status")) {
        d.trigger("MenuItem11");
        d.choose("ComboBox5", 1);
        d.w<QPushButton>("bt_rep_aktif")->click();
    } else if (run == QLatin1String("year") || run == QLatin1String("all")) {
        d.trigger("MenuItem14");
        // Deaths are deleted after the page is open, so no death can match while the other tables
        // keep their rows.
        d.db().exec("delete from kematian");
        // Fewer than four characters only enables the button when the box is checked, as in the
        // "all" row.
        d.w("Edit10")->setText(run == QLatin1String("year") ? "1999" : "19");
        d.w<QCheckBox>("CheckBox1")->setChecked(run == QLatin1String("all"));
        d.w<QRadioButton>("RadioButton2")->setChecked(true);
        d.w<QPushButton>("Button4")->click();
    } else {
        d.trigger("MenuItem30");
        // Index 0 asks for receipts and index 1 for payments.
        d.w<QComboBox>("c_transaksi")->setCurrentIndex(run == QLatin1String("masuk") ? 0 : 1);
        d.w<QPushButton>("bt_janakeluarmasuk")->click();
    }
    QCOMPARE(d.messages.texts(), QStringList{message});
    QVERIFY(!d.preview());
    QVERIFY(QDir(d.folder.path()).isEmpty());
    // The button of whichever page ran must still be enabled after the message.
    QVERIFY(d.window->pages()->currentWidget()
                ->findChild<QPushButton *>(run == "status"                     ? "bt_rep_aktif"
                                           : run == "masuk" || run == "keluar" ? "bt_janakeluarmasuk"
                                                                               : "Button4")
                ->isEnabled());
}

void TestReportPages::statusReport()
{
    Desk d(KHAIRAT_BACKEND());
    d.household(1, "800101-01-5001", "ZAKI", "AKTIF");
    d.household(2, "800101-01-5002", "BADRUL", "AKTIF");
    d.household(3, "800101-01-5003", "CHE MAT", "TIDAK AKTIF");
    d.trigger("MenuItem11");
    // Index 0 selects the active status; the inactive household must not appear.
    d.choose("ComboBox5", 0);
    d.w<QPushButton>("bt_rep_aktif")->click();
    QVERIFY(d.messages.texts().isEmpty());
    QVERIFY(d.preview());
    QVERIFY(d.preview()->isVisible());
    QCOMPARE(d.preview()->pageCount(), 1);

    const PdfText pdf = d.previewPdf("status.pdf");
    QCOMPARE(d.messages.last(), Done);
    const QString text = pdf.pageText(1);
    QVERIFY2(text.startsWith("LAPURAN STATUS AHLI - AKTIF BIL NO KP NO AHLI NAMA LST BAYAR TAHUN"),
             qPrintable(text));
    // BADRUL prints first, numbered 1, though inserted after ZAKI and with the larger IC, which
    // fits ordering by name.
    QVERIFY(text.contains("1 800101-01-5002 K0000002 BADRUL 01/02/2025 2025 2 800101-01-5001 K0000001 ZAKI"));
    QVERIFY(!text.contains("CHE MAT"));
    // Page 1 must be taller than it is wide.
    QCOMPARE(pdf.pages[0].width() < pdf.pages[0].height(), true); // portrait
}

void TestReportPages::deathsReport_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("toPdf");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("names"); // in the order printed
    // Deaths are inserted out of month order, and JANUARI is the only one in the other year, so it
    // appears only with the box checked.
    QTest::newRow("a year, to PDF") << false << true << "khairatmati_2024.pdf"
                                    << QStringList{"FEBRUARI", "OKTOBER", "DISEMBER"};
    QTest::newRow("all years, to PDF") << true << true << "khairatmati_SEMUA.pdf"
                                       << QStringList{"JANUARI", "FEBRUARI", "OKTOBER", "DISEMBER"};
    QTest::newRow("a year, previewed")
        << false << false << "" << QStringList{"FEBRUARI", "OKTOBER", "DISEMBER"};
}

// Deaths come by month, December after February; the payout prints as written; a PDF replaces
// the file of its name at once.
void TestReportPages::deathsReport()
{
    QFETCH(bool, all);
    QFETCH(bool, toPdf);
    QFETCH(QString, file);
    QFETCH(QStringList, names);
    Desk d(KHAIRAT_BACKEND());
    d.death("400101-01-5001", "DISEMBER", "2024", "12", "1500.00");
    d.death("400101-01-5002", "FEBRUARI", "2024", "2", "050.00");
    d.death("400101-01-5003", "OKTOBER", "2024", "10", "500.00");
    d.death("400101-01-5004", "JANUARI", "2025", "1", "500.00");
    d.trigger("Rectangle25");
    // The year is typed in every row; with the box checked the heading says SEMUA instead.
    d.w("Edit10")->setText("2024");
    if (all)
        d.w<QCheckBox>("CheckBox1")->setChecked(true);
    d.w<QRadioButton>(toPdf ? "RadioButton2" : "RadioButton1")->setChecked(true);
    const QString path = QDir(d.folder.path()).filePath(file);
    if (toPdf) {
        // A file of the expected name is written first; the export must replace it, and the only
        // recorded message is Done, so no question was asked.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
    }
    d.w<QPushButton>("Button4")->click();

    PdfText pdf;
    if (toPdf) {
        QCOMPARE(d.messages.texts(), QStringList{Done});
        QVERIFY(!d.preview());
        pdf = PdfText::read(path);
        // The written file's permissions must refuse other modification.
        QVERIFY(PdfTools::encryption(path).contains("modify other: not allowed"));
    } else {
        QVERIFY(d.messages.texts().isEmpty());
        QVERIFY(d.preview());
        pdf = d.previewPdf("khairatmati_preview.pdf");
    }
    const QString text = pdf.pageText(1);
    QVERIFY2(text.startsWith(QStringLiteral("LAPURAN KEMATIAN TAHUN %1").arg(all ? "SEMUA" : "2024")),
             qPrintable(text));
    QVERIFY(text.contains("BIL NO KP NAMA TRK MATI PERKUBURAN LOT KUBUR JM SUMBANGAN (RM)"));
    qsizetype at = 0;
    for (const QString &name : names) {
        // Each search starts at the previous hit and must land strictly after it, so the names
        // must print in the listed order. As text "12" would sort before "2", so DISEMBER
        // following FEBRUARI shows months are ordered by number.
        const qsizetype next = text.indexOf(name, at);
        QVERIFY2(next > at, qPrintable(name));
        at = next;
    }
    QVERIFY(!all || text.contains("JANUARI 02/03/2025"));
    QVERIFY(all || !text.contains("JANUARI"));
    // The payout "050.00" prints with its leading zero, as stored.
    QVERIFY(text.contains("FEBRUARI 02/03/2025 TANAH PERKUBURAN ISLAM L12 050.00"));
    QVERIFY(text.contains("DISEMBER 02/03/2025 TANAH PERKUBURAN ISLAM L12 1500.00"));
}

void TestReportPages::transactionTotals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("amounts"); // amount, with "B" for a bank receipt
    QTest::addColumn<QString>("closing");     // the closing band as printed
    // 1000 + 200.25 + 34.25 = 1,234.50 in all; the 1000 marked B appears as -1,000.00 to the bank,
    // leaving 234.50 in cash.
    QTest::newRow("receipts with grouping") << 0 << QStringList{"1000 B", "200.25", "34.25"}
                                            << "JUMLAH RM 1,234.50 KE BANK RM -1,000.00 TUNAI RM 234.50";
    // Five prints as 05.00 in the receipt totals but as 005.00 in the payment total in the last
    // row.
    QTest::newRow("receipts of five, none through the bank")
        << 0 << QStringList{"5"} << "JUMLAH RM 05.00 KE BANK RM -00.00 TUNAI RM 05.00";
    QTest::newRow("receipts, all through the bank")
        << 0 << QStringList{"0.1 B", "0.2 B"} << "JUMLAH RM 00.30 KE BANK RM -00.30 TUNAI RM 00.00";
    QTest::newRow("payments with grouping")
        << 1 << QStringList{"1000", "234.5"} << "JUMLAH KELUAR RM 1,234.50";
    QTest::newRow("payments of five") << 1 << QStringList{"5"} << "JUMLAH KELUAR RM 005.00";
}

void TestReportPages::transactionTotals()
{
    QFETCH(int, kind);
    QFETCH(QStringList, amounts);
    QFETCH(QString, closing);
    Desk d(KHAIRAT_BACKEND());
    int seqno = 0;
    for (const QString &a : amounts) {
        // The amount is the text before the first space; a trailing " B" marks a bank receipt.
        const QString amount = a.section(u' ', 0, 0);
        // Receipts not through the bank get an empty string, not NULL, for bank.
        const QVariant bank = a.endsWith(" B") ? QVariant("B") : QVariant(QString(""));
        ++seqno;
        d.ledger(seqno, "2025-03-15", QStringLiteral("BARIS%1").arg(seqno),
                 kind == 0 ? QVariant(amount) : Null, kind == 1 ? QVariant(amount) : Null,
                 kind == 0 ? bank : Null);
    }
    d.ledger(++seqno, "2025-03-15", "LAIN ARAH", kind == 1 ? QVariant("7") : Null,
             kind == 0 ? QVariant("7") : Null);
    d.trigger("MenuItem30");
    d.w<QComboBox>("c_transaksi")->setCurrentIndex(kind);
    d.w<QPushButton>("bt_janakeluarmasuk")->click();
    QVERIFY2(d.messages.texts().isEmpty(), qPrintable(d.messages.last()));
    QVERIFY(d.preview());
    // The preview's own page layout is checked here, not the PDF's page size.
    QCOMPARE(d.preview()->layout().orientation, QPageLayout::Portrait);

    const PdfText pdf = d.previewPdf("transaksi.pdf");
    const QString text = pdf.pageText(1);
    const QString day = DateText::shortDate(QDate(2025, 3, 15));
    QVERIFY2(text.startsWith(QStringLiteral("TRANSAKSI %1 DARI : %2 HINGGA %2")
                                 .arg(kind == 0 ? "KEMASUKKAN" : "PENGELUARAN", day)),
             qPrintable(text));
    QVERIFY2(text.endsWith(closing), qPrintable(text));
    QVERIFY(!text.contains("LAIN ARAH"));
    // "B" only on the bank receipts' lines.
    for (int i = 0; i < amounts.size(); ++i) {
        // find must succeed, because its result is dereferenced; the last word of each row's line
        // is B only for bank receipts.
        const QStringList line = pdf.lineOf(*pdf.find(QStringLiteral("BARIS%1").arg(i + 1)));
        QCOMPARE(line.last() == "B", amounts[i].endsWith(" B"));
    }
}

void TestReportPages::transactionsInPostingOrderWithinTheRange()
{
    Desk d(KHAIRAT_BACKEND());
    // Rows print in seqno order and both ends of the range are included: KEDUA comes before
    // PERTAMA though dated later, while LUAR and SEBELUM fall outside. Receipts total 10 + 20 + 30
    // = 60, only PERTAMA's 20 went to the bank, leaving 40 in cash; an empty bank and a NULL bank
    // both print without B.
    d.ledger(1, "2025-03-10", "KEDUA", "10", Null, "");
    d.ledger(2, "2025-03-01", "PERTAMA", "20", Null, "B"); // dated earlier, posted later
    d.ledger(3, "2025-03-31", "AKHIR", "30", Null, Null);
    d.ledger(4, "2025-04-01", "LUAR", "40", Null, "B");
    d.ledger(5, "2025-02-28", "SEBELUM", "50", Null, "B");
    d.trigger("MenuItem30");
    d.w<QDateEdit>("Datedari")->setDate(QDate(2025, 3, 1));
    d.w<QDateEdit>("datehingga")->setDate(QDate(2025, 3, 31));
    d.w<QComboBox>("c_transaksi")->setCurrentIndex(0);
    d.w<QPushButton>("bt_janakeluarmasuk")->click();
    const QString text = d.previewPdf("urutan.pdf").pageText(1);
    QVERIFY2(text.contains(
                 QStringLiteral("1 %1 000001 KEDUA 10.00 2 %2 000002 PERTAMA 20.00 B "
                                "3 %3 000003 AKHIR 30.00 JUMLAH RM 60.00 KE BANK RM -20.00 TUNAI RM 40.00")
                     .arg(DateText::shortDate(QDate(2025, 3, 10)), DateText::shortDate(QDate(2025, 3, 1)),
                          DateText::shortDate(QDate(2025, 3, 31)))),
             qPrintable(text));
}

// Each run reads the register as it is: a head given an heir leaves the report of heads
// without heirs, a new household joins the list of all heads.
void TestReportPages::headReportsReadTheRegisterAfresh()
{
    Desk d(KHAIRAT_BACKEND());
    d.household(2, "800101-01-5002", "BAKAR", "AKTIF");
    d.household(1, "800101-01-5001", "ALI", "TIDAK AKTIF");
    d.household(3, "800101-01-5003", "CHIK", "AKTIF");
    // CHIK gets an heir, so only ALI and BAKAR have none.
    d.person(3, "100101-01-5003", "ANAK CHIK", "800101-01-5003");

    d.trigger("MenuItem2");
    // Every membership number here starts with K000, so splitting on it cuts the text at each
    // number; three pieces mean exactly two rows.
    QStringList lines = d.previewPdf("nowaris1.pdf").pageText(1).split(" K000");
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith("1 800101-01-5001 ALI"));
    // The second piece starts with the rest of ALI's number, 0001, followed by ALI's other columns
    // and then BAKAR's row.
    QVERIFY(lines[1].startsWith("0001 012-3456789 " + DateText::shortDate(QDate(2020, 5, 6)) +
                                " 01/02/2025 TIDAK AKTIF 2 800101-01-5002 BAKAR"));
    QVERIFY(!lines.join("").contains("CHIK"));
    d.closePreviews();

    // Giving ALI an heir must drop him from the next run, started here from its toolbar action.
    d.person(1, "100101-01-5001", "ANAK ALI", "800101-01-5001");
    d.window->findChild<QAction *>("Rectangle33")->trigger();
    QVERIFY(d.preview());
    const QString second = d.previewPdf("nowaris2.pdf").pageText(1);
    QVERIFY(second.contains(
        "LAPURAN AHLI TANPA WARIS BIL NO KP NAMA NO AHLI NO TALIPON TARIKH DAFTAR YURAN TARAF "
        "KEAHLIAN 1 800101-01-5002 BAKAR K0000002"));
    QVERIFY(!second.contains("800101-01-5001"));
    d.closePreviews();

    d.trigger("MenuItem33");
    // The data holds the three heads; the heir rows are left out.
    QCOMPARE(d.preview()->data().rowCount(), 3); // the heads only, not the heirs
    const QString heads = d.previewPdf("semua1.pdf").pageText(1);
    QVERIFY(heads.contains("BAKAR") && heads.contains("CHIK") && !heads.contains("ANAK"));
    d.closePreviews();
    // A household added after the first run must show up as row 4 in the next one.
    d.household(4, "800101-01-5004", "DOLAH", "AKTIF");
    d.trigger("Rectangle23");
    QVERIFY(d.previewPdf("semua2.pdf")
                .pageText(1)
                .contains("4 800101-01-5004 DOLAH K0000004 012-3456789 " +
                          DateText::shortDate(QDate(2020, 5, 6)) + " 2025 AKTIF"));
}

void TestReportPages::allHeadsToPdf()
{
    Desk d(KHAIRAT_BACKEND());
    d.household(1, "800101-01-5001", "ALI", "AKTIF");
    QString proposed;
    const QString chosen = QDir(d.folder.path()).filePath("pilihan.pdf");
    // The chooser records the proposed path and returns another one, so both the default name and
    // the use of the chosen path can be checked.
    SaveFileChooser::setChooser([&](QWidget *, const QString &p) {
        proposed = p;
        return chosen;
    });
    d.trigger("MenuItem34");
    QCOMPARE(proposed, QDir(d.folder.path()).filePath("Rep_semua_ketua_.pdf"));
    QCOMPARE(d.messages.texts(), QStringList{Done});
    const PdfText pdf = PdfText::read(chosen);
    QVERIFY(pdf.pageText(1).startsWith("LAPURAN SEMUA KETUA AHLI KHAIRAT SEHINGGA : " +
                                       DateText::shortDate(QDate(2025, 3, 15)) + " BIL. NO KP NAMA"));
    // This report's page is wider than it is tall.
    QVERIFY(pdf.pages[0].width() > pdf.pages[0].height());
    // Unlike the deaths PDF, this file allows annotations to be modified.
    QVERIFY(PdfTools::encryption(chosen).contains("modify annotations: allowed"));

    // A file of the chosen name: kept when the clerk says no, replaced on yes.
    QFile chosenFile(chosen);
    QVERIFY(chosenFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    chosenFile.write("old");
    chosenFile.close();
    const QString question =
        QStringLiteral("Fail %1 telah ada. Gantikan fail ini?").arg(QDir::toNativeSeparators(chosen));
    d.messages.clear();
    // Answering no keeps the old three-byte file; answering yes asks the same question, then
    // replaces the file and reports Done.
    d.messages.scriptAnswers({false});
    d.trigger("MenuItem34");
    QCOMPARE(d.messages.texts(), QStringList({question}));
    QCOMPARE(QFileInfo(chosen).size(), 3);
    d.messages.clear();
    d.messages.scriptAnswers({true});
    d.trigger("MenuItem34");
    QCOMPARE(d.messages.texts(), QStringList({question, Done}));
    QVERIFY(PdfText::read(chosen).pageText(1).contains("800101-01-5001 ALI"));

    // A cancelled dialog writes nothing and says nothing.
    d.messages.clear();
    // An empty path from the chooser counts as a cancelled dialog.
    SaveFileChooser::setChooser([](QWidget *, const QString &) { return QString(); });
    d.trigger("MenuItem34");
    QCOMPARE(d.messages.texts(), QStringList());
    QCOMPARE(QDir(d.folder.path()).entryList(QDir::Files), QStringList{"pilihan.pdf"});

    // A file that cannot be written is no success.
    d.messages.clear();
    // The path lies in a subfolder that is never created, so writing it fails with exactly one
    // error message.
    SaveFileChooser::setChooser([&](QWidget *, const QString &) { return d.folder.filePath("tiada/x.pdf"); });
    d.trigger("MenuItem34");
    QCOMPARE(d.messages.messages().size(), 1);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QVERIFY(d.messages.last().startsWith("Ralat!.. export ke PDF gagal."));
}

// The preview pages through a long report and closes over the main window.
void TestReportPages::previewTools()
{
    Desk d(KHAIRAT_BACKEND());
    // Seventy households fill exactly three preview pages, as asserted below.
    for (int i = 1; i <= 70; ++i)
        d.household(i, QStringLiteral("800101-01-%1").arg(i, 4, 10, QChar(u'0')),
                    QStringLiteral("AHLI %1").arg(i), "AKTIF");
    d.trigger("MenuItem33");
    ReportPreview *preview = d.preview();
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QCOMPARE(preview->parentWidget(), d.window.get());
    QCOMPARE(preview->pageCount(), 3);
    auto *page = preview->findChild<QLabel *>("previewPage");
    const auto act = [&](const char *name) { preview->findChild<QAction *>(name)->trigger(); };
    // Last goes to page 3 and Previous to page 2; First and then Next land on page 2 again, and
    // the label reads "Halaman current / total".
    act("previewLast");
    QCOMPARE(preview->currentPage(), 3);
    QCOMPARE(page->text(), QStringLiteral("Halaman 3 / 3"));
    act("previewPrevious");
    QCOMPARE(preview->currentPage(), 2);
    act("previewFirst");
    act("previewNext");
    QCOMPARE(preview->currentPage(), 2);
    const qreal zoom = preview->view()->zoomFactor();
    act("previewZoomIn");
    QVERIFY(preview->view()->zoomFactor() > zoom);
    act("previewFitPage");
    QCOMPARE(preview->view()->zoomMode(), QPrintPreviewWidget::FitInView);
    // Closing takes effect once the deferred deletes are delivered, after which no preview is
    // left.
    act("previewClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!d.preview());
}

QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
