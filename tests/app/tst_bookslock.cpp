#include "app/mainwindow.h"
#include "cashbook/cashbook.h"
#include "core/money.h"
#include "reports/reportpreview.h"
#include "reports/spreadsheetexport.h"
#include "support/loggedinwindow.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/filedialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sys/stat.h>

// Every path that writes or reads files while the books are open keeps the program's hold on
// them: SQLite's locks belong to the process and go when any descriptor of the books' files is
// closed, so a file dialog or completer that opened them to tell their type would let the next
// outside reader take the live write-ahead log away, and with it every later posting.
class TestBooksLock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase();
    void outputKeepsTheBooks_data();
    void outputKeepsTheBooks();
};

namespace {
const QString afterText = QStringLiteral("SELEPAS OUTPUT");

quint64 inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// The POSIX locks this process holds on the books' file or its -shm, from /proc/locks.
int locksHeld(const QString &books)
{
    const QSet<quint64> inodes = {inodeOf(books), inodeOf(books + "-shm")};
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    int n = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).simplified().split(u' ');
        if (fields.size() < 6 || fields.value(1) != QLatin1String("POSIX") ||
            fields.contains(QStringLiteral("->")))
            continue;
        if (fields[4] == pid && inodes.contains(fields[5].section(u':', 2).toULongLong()))
            ++n;
    }
    return n;
}

// Runs the sqlite3 shell on the books, as any outside reader would.
QString outside(const QString &books, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {books, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Acts on the modal dialog of type T once it is up; act returns false to be asked again. A
// dialog still not acted on after a minute is cancelled, and done stays false.
template <typename T> void whenShown(const std::function<bool(T *)> &act, bool *done)
{
    auto *timer = new QTimer(qApp);
    auto *since = new QElapsedTimer;
    since->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, done, since] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (dialog && since->hasExpired(60000)) {
            static_cast<QDialog *>(dialog)->reject();
        } else if (!dialog || !act(dialog)) {
            return;
        } else {
            *done = true;
        }
        delete since;
        timer->deleteLater();
    });
    timer->start();
}

// A file-system model that has told the type of the books' three files: the moment a
// content-sniffing provider would have opened them.
bool listedTheBooks(QObject *dialog, const QString &books)
{
    const auto models = dialog->findChildren<QFileSystemModel *>();
    for (QFileSystemModel *m : models) {
        // Files a dialog hides (by its name filter, or a folder dialog's) are listed all the
        // same; shown here so that their rows can be asked.
        if (!m->nameFilterDisables() || !(m->filter() & QDir::Files)) {
            m->setNameFilterDisables(true);
            m->setFilter(m->filter() | QDir::Files | QDir::Hidden | QDir::System);
        }
        bool all = true;
        for (const QString &f : {books, books + "-wal", books + "-shm"})
            all = all && !m->type(m->index(f)).isEmpty();
        if (all)
            return true;
    }
    return false;
}
} // namespace

void TestBooksLock::initTestCase()
{
    // As the program's main() does.
    FileDialogs::guardApplication();
}

void TestBooksLock::outputKeepsTheBooks_data()
{
    QTest::addColumn<QString>("path");
    for (const char *p : {"print", "pdf", "workbook", "receipt", "statement", "backup", "integrity"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TestBooksLock::outputKeepsTheBooks()
{
    QFETCH(QString, path);
    TestClock clock(2025, 3, 15);
    LoggedInWindow desk(KHAIRAT_BACKEND(), QStringLiteral("1"));
    const bool sqlite = !desk.testDatabase().isMysql();
    QTemporaryDir spare;
    // The books sit in the folder every window lists: home, the output and backup folders.
    const QString books = desk.testDatabase().settings().path;
    const QString folder = sqlite ? QFileInfo(books).absolutePath() : spare.path();
    qputenv("HOME", QFile::encodeName(folder));
    AppSettings &settings = desk.context().settings;
    settings.outputFolder = folder;
    settings.backupFolder = folder;
    settings.exportOpenAfter = false;
    MainWindow &window = desk.window();
    window.show();

    // A few postings to print.
    Session session = desk.context().session;
    const auto post = [&](const QString &text) {
        CashBook::Posting p;
        p.kod = QStringLiteral("DRMA");
        p.keterangan = text;
        p.amount = Money::fromWhole(10);
        p.tarikh = QDate(2025, 3, 15);
        return CashBook(desk.db()).post(p, session).committed;
    };
    QVERIFY(post(QStringLiteral("SEBELUM")));
    QVERIFY(post(QStringLiteral("SEBELUM")));
    if (sqlite)
        QVERIFY(locksHeld(books) > 0);

    bool dialogDone = false;
    const QString pdf = QDir(folder).filePath(QStringLiteral("keluaran.pdf"));
    // The system print dialog, printing to a file once it has listed its folder.
    const auto printToFile = [&] {
        whenShown<QPrintDialog>(
            [&](QPrintDialog *d) {
                if (sqlite && !listedTheBooks(d, books))
                    return false;
                if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("filename")))
                    name->setText(pdf);
                d->printer()->setOutputFileName(pdf);
                d->accept();
                return true;
            },
            &dialogDone);
    };
    // Qt's file dialog on the books' folder, accepting the file or folder asked for.
    const auto acceptFileDialog = [&](const QString &chosen) {
        whenShown<QFileDialog>(
            [&, chosen](QFileDialog *d) {
                if (sqlite && !listedTheBooks(d, books))
                    return false;
                if (!chosen.isEmpty())
                    d->selectFile(chosen);
                static_cast<QDialog *>(d)->accept();
                return true;
            },
            &dialogDone);
    };

    if (path == QLatin1String("print") || path == QLatin1String("pdf")) {
        window.findChild<QAction *>(QStringLiteral("Rectangle23"))->trigger();
        auto *preview = window.findChild<ReportPreview *>();
        QVERIFY(preview);
        if (path == QLatin1String("print")) {
            printToFile();
            preview->findChild<QAction *>(QStringLiteral("previewPrint"))->trigger();
        } else {
            acceptFileDialog(QString()); // the name it proposes
            preview->findChild<QAction *>(QStringLiteral("previewPdf"))->trigger();
        }
        preview->close();
        QVERIFY(dialogDone);
        QTRY_VERIFY2(!QDir(folder).entryList({"*.pdf"}, QDir::Files).isEmpty(),
                     qPrintable(desk.messages().texts().join(u'|')));
    } else if (path == QLatin1String("workbook")) {
        auto *exporter = window.findChild<SpreadsheetExport *>();
        QVERIFY(exporter);
        QSignalSpy ended(exporter, &SpreadsheetExport::finished);
        window.findChild<QAction *>(QStringLiteral("Rectangle39"))->trigger();
        QVERIFY(ended.wait(120000));
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("khairat.xlsx"))));
    } else if (path == QLatin1String("receipt")) {
        window.findChild<QAction *>(QStringLiteral("MenuItemResit"))->trigger();
        auto *receipts = window.findChild<QDialog *>(QStringLiteral("ResitBayaran"));
        QVERIFY(receipts);
        receipts->findChild<QLineEdit *>(QStringLiteral("e_seqno"))->setText(QStringLiteral("000001"));
        receipts->findChild<QPushButton *>(QStringLiteral("bt_cari"))->click();
        receipts->findChild<QCheckBox *>(QStringLiteral("ck_semua"))->setChecked(true);
        printToFile();
        receipts->findChild<QPushButton *>(QStringLiteral("bt_cetak"))->click();
        receipts->close();
        QVERIFY(dialogDone);
        QTRY_VERIFY(QFileInfo(pdf).size() > 0);
    } else if (path == QLatin1String("statement")) {
        window.findChild<QAction *>(QStringLiteral("MenuItemPenyata"))->trigger();
        auto *statement = window.findChild<QDialog *>(QStringLiteral("PenyataTahunan"));
        QVERIFY(statement);
        statement->findChild<QLineEdit *>(QStringLiteral("e_tahunpenyata"))->setText(QStringLiteral("2025"));
        statement->findChild<QPushButton *>(QStringLiteral("bt_papar"))->click();
        printToFile();
        statement->findChild<QPushButton *>(QStringLiteral("bt_cetak"))->click();
        statement->close();
        QVERIFY(dialogDone);
        QTRY_VERIFY(QFileInfo(pdf).size() > 0);
    } else if (path == QLatin1String("backup")) {
        acceptFileDialog(QString());
        window.findChild<QAction *>(QStringLiteral("MenuItemSandaran"))->trigger();
        QVERIFY(dialogDone);
        QVERIFY2(desk.messages().last().startsWith(QLatin1String("Sandaran data siap")),
                 qPrintable(desk.messages().last()));
    } else {
        window.findChild<QAction *>(QStringLiteral("MenuItemSemak"))->trigger();
        QCOMPARE(desk.messages().last(), QStringLiteral("Tiada masalah ditemui."));
    }

    if (sqlite) {
        QVERIFY2(locksHeld(books) > 0, "the process lost its locks on the books");
        // An outside reader opens and closes the books...
        QCOMPARE(outside(books, QStringLiteral("select count(*) from transaksi;")), QStringLiteral("2"));
        QVERIFY(QFileInfo::exists(books + "-wal"));
        // ... a posting follows, and another process finds it in the file.
        QVERIFY(post(afterText));
        QCOMPARE(
            outside(books,
                    QStringLiteral("select count(*) from transaksi where keterangan = '%1';").arg(afterText)),
            QStringLiteral("1"));
    } else {
        Database other = desk.testDatabase().openAnother(QStringLiteral("outside-1"));
        other.exec(QStringLiteral("SELECT COUNT(*) FROM transaksi"));
        other.close();
        QVERIFY(post(afterText));
        Database reader = desk.testDatabase().openAnother(QStringLiteral("outside-2"));
        QSqlQuery q =
            reader.exec(QStringLiteral("SELECT COUNT(*) FROM transaksi WHERE keterangan = ?"), {afterText});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        q = QSqlQuery();
        reader.close();
    }
}

QTEST_MAIN(TestBooksLock)
#include "tst_bookslock.moc"
