// The bench: seeds a register of the chosen size on each backend, then times each workload
// next to its bare baseline in the same run, several rounds each, and prints one table of
// medians and ratios. Timing is reported, never judged here.

#include "benchdatabase.h"
#include "seeder.h"

#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "cashbook/cashbook.h"
#include "cashbook/feepaymentpage.h"
#include "core/clock.h"
#include "core/datetext.h"
#include "members/headliststore.h"
#include "ui/messageservice.h"
#include "ui/popupcombobox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <optional>
#include <sys/resource.h>

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

// Messages are counted, never shown; any error stops the bench, since a failing workload
// would measure nothing.
class SilentMessages : public MessageService {
public:
    void information(const QString &) override {}
    void error(const QString &text) override { errors << text; }
    void confirm(const QString &, std::function<void(bool)> onAnswer) override { onAnswer(true); }
    QStringList errors;
};

struct Row {
    QString workload;
    QString size;
    QString backend;
    double median = 0;
    double baseline = 0;
    QString goal;
    QString peak; // MB, where measured
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// Program and baseline alternate, the order swapped every round, so that neither always runs
// on the warmer cache or the larger ledger.
std::pair<double, double> rounds(int count, const std::function<void()> &program, const std::function<void()> &bare)
{
    QList<double> p, b;
    for (int r = 0; r < count; ++r) {
        if (r % 2 == 0) {
            p << timeMs(program);
            b << timeMs(bare);
        } else {
            b << timeMs(bare);
            p << timeMs(program);
        }
    }
    return {median(p), median(b)};
}

void failOn(const SilentMessages &messages, const char *what)
{
    if (!messages.errors.isEmpty())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(QLatin1String(what), messages.errors.join(u'|')).toStdString());
}

// 1. Fee payments through the page's save path, the head chosen and the kind taken as a clerk
// does, against the same statements run bare with prepared queries, one transaction each.
Row feePayments(BenchDatabase &bench, int households, int payments, int roundCount)
{
    SilentMessages messages;
    AppContext context;
    context.db = bench.db();
    context.settings = bench.settings();
    context.session = {Clock::today().year(), Clock::today().month(), QStringLiteral("ADMIN"), QStringLiteral("1"),
                       QStringLiteral("ADMIN")};
    context.messages = &messages;

    FeePaymentPage page(context);
    auto *heads = page.findChild<PopupComboBox *>(QStringLiteral("c_icketua"));
    auto *kind = page.findChild<PopupComboBox *>(QStringLiteral("c_jenisyuran"));
    auto *year = page.findChild<QLineEdit *>(QStringLiteral("e_tahunyuran"));
    const int chosen = std::min(households, 200);
    for (int h = 0; h < chosen; ++h) {
        heads->addItem(Seeder::headIc(h) + QStringLiteral(" / HEAD"));
        heads->setItemData(h, Seeder::headIc(h), HeadListStore::IcRole);
        heads->setItemData(h, QStringLiteral("HEAD"), HeadListStore::NameRole);
    }
    const QString nextYear = QString::number(Clock::today().year() + 1);

    int next = 0; // the head to pay for next, cycling over the chosen heads
    auto program = [&](int count) {
        for (int n = 0; n < count; ++n) {
            const int i = next++;
            heads->setCurrentIndex(i % chosen);
            page.c_icketuaClosePopup();
            kind->setCurrentIndex(0);
            page.c_jenisyuranClosePopup();
            year->setText(nextYear);
            page.bt_saveyuranClick();
        }
        failOn(messages, "fee payment page");
    };

    const Database &db = bench.db();
    QSqlDatabase sql = db.db();
    const bool mysql = db.isMysql();
    QSqlQuery household(sql), begin(sql), totals(sql), insert(sql), found(sql), paid(sql), update(sql);
    household.prepare(QStringLiteral("select noahli, alamatrumah, statuskeahlianid, notelefon, lastyuran "
                                     "from akaun where iclink = ?"));
    begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    totals.prepare(QStringLiteral("select bakisemasa, jumlahmasuk, jumlahkeluar, last_seqno from params") +
                   (mysql ? QStringLiteral(" FOR UPDATE") : QString()));
    insert.prepare(QStringLiteral("insert into transaksi (seqno, tarikh, kod, keterangan, bakiawal, masuk, bakiakhir, "
                                  "usr, masa, bulan, tahun, ahli, bank) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    found.prepare(QStringLiteral("select id from akaun where iclink = ?"));
    paid.prepare(QStringLiteral("update akaun set lastyuran = ?, tahunyuran = ?, statuskeahlianid = ? where iclink = ?"));
    update.prepare(QStringLiteral("update params set jumlahmasuk = ?, bakisemasa = ?, last_seqno = ?"));
    auto run = [](QSqlQuery &q) {
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
    };
    const Money fee = Money::parse(QStringLiteral("50.00"));

    auto bare = [&](int count) {
        for (int n = 0; n < count; ++n) {
            const QString ic = Seeder::headIc(next++ % chosen);
            household.bindValue(0, ic);
            run(household);
            household.next();
            for (int c = 0; c < 5; ++c)
                household.value(c).toString();
            household.finish();

            if (mysql)
                sql.transaction();
            else
                run(begin);
            run(totals);
            totals.next();
            const Money baki = Money::fromDb(totals.value(0));
            const Money masuk = Money::fromDb(totals.value(1));
            const qint64 seqno = totals.value(3).toLongLong() + 1;
            totals.finish();
            const QDate today = Clock::today();
            const QList<QVariant> values = {CashBook::seqnoText(seqno), DateText::iso(today), QStringLiteral("YRNT"),
                                            QStringLiteral("YURAN KHAIRAT TAHUNAN (SAMB)"), baki.toDb(), fee.toDb(),
                                            (baki + fee).toDb(), QStringLiteral("ADMIN"),
                                            DateText::shortDateTime(Clock::now()),
                                            QString::number(today.month()), QString::number(today.year()),
                                            QStringLiteral("HEAD"), QString(QLatin1String(""))};
            for (int v = 0; v < values.size(); ++v)
                insert.bindValue(v, values[v]);
            run(insert);
            found.bindValue(0, ic);
            run(found);
            found.next();
            found.finish();
            paid.bindValue(0, DateText::shortDate(today));
            paid.bindValue(1, nextYear);
            paid.bindValue(2, QStringLiteral("AKTIF"));
            paid.bindValue(3, ic);
            run(paid);
            update.bindValue(0, (masuk + fee).toDb());
            update.bindValue(1, (baki + fee).toDb());
            update.bindValue(2, seqno);
            run(update);
            if (!sql.commit())
                throw std::runtime_error(sql.lastError().text().toStdString());
        }
    };

    // Each round runs the payments in ten runs of a tenth, program and bare alternating, so
    // that both meet the same disk: the commits' flushes dominate and a busy disk comes and goes.
    const int slices = std::min(10, payments);
    QList<double> pr, br;
    for (int r = 0; r < roundCount; ++r) {
        double p = 0, b = 0;
        for (int s = 0; s < slices; ++s) {
            const int count = payments / slices + (s < payments % slices ? 1 : 0);
            if ((r + s) % 2 == 0) {
                p += timeMs([&] { program(count); });
                b += timeMs([&] { bare(count); });
            } else {
                b += timeMs([&] { bare(count); });
                p += timeMs([&] { program(count); });
            }
        }
        pr << p;
        br << b;
    }
    const double p = median(pr), b = median(br);
    return {QStringLiteral("1 fee payments"), QStringLiteral("%1 in a row").arg(payments), QString(), p, b,
            QStringLiteral("≤ 1.2"), QString()};
}

// 2. A head list filled by get_ahli against the bare query with every row read.
Row headList(BenchDatabase &bench, int households, int roundCount)
{
    SilentMessages messages;
    AppContext context;
    context.db = bench.db();
    context.settings = bench.settings();
    context.session = {Clock::today().year(), Clock::today().month(), QStringLiteral("ADMIN"), QStringLiteral("1"),
                       QStringLiteral("ADMIN")};
    context.messages = &messages;
    MainWindow window(context);
    auto program = [&] {
        window.get_ahli(QStringLiteral("4"));
        failOn(messages, "head list");
    };
    QSqlQuery q(bench.db().db());
    q.prepare(QStringLiteral("select nokadpengenalan, akaunid, nama, pertalianid from ahli where pertalianid = ? "
                             "ORDER BY nama"));
    auto bare = [&] {
        q.bindValue(0, QStringLiteral("KETUA"));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
        qsizetype chars = 0;
        while (q.next())
            chars += q.value(0).toString().size() + q.value(1).toString().size() + q.value(2).toString().size();
        q.finish();
        if (chars == 0)
            throw std::runtime_error("head list query read nothing");
    };
    const auto [p, b] = rounds(roundCount, program, bare);
    return {QStringLiteral("2 head list (get_ahli)"), QStringLiteral("%1 heads").arg(households), QString(), p, b,
            QStringLiteral("≤ 2"), QString()};
}

// 6. Start-up to the login window shown, in a child process each time, against a bare Qt
// program opening one window. The child reports its peak resident size.
Row startUp(BenchDatabase &bench, int roundCount)
{
    const AppSettings &s = bench.settings();
    qint64 peakProgram = 0, peakBare = 0;
    auto child = [&](const QString &mode, qint64 &peak) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--child"), mode, QStringLiteral("--driver"), s.driver, QStringLiteral("--path"),
                       s.path, QStringLiteral("--host"), s.host, QStringLiteral("--port"), QString::number(s.port),
                       QStringLiteral("--name"), s.name, QStringLiteral("--user"), s.user});
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            throw std::runtime_error(("start-up child " + mode + " failed").toStdString());
        peak = std::max(peak, QString::fromLatin1(process.readAllStandardOutput()).trimmed().toLongLong());
    };
    const auto [p, b] = rounds(
        roundCount, [&] { child(QStringLiteral("startup"), peakProgram); },
        [&] { child(QStringLiteral("bare"), peakBare); });
    return {QStringLiteral("6 start-up to login"), QStringLiteral("offscreen"), QString(), p, b, QStringLiteral("≤ 1.5"),
            QStringLiteral("%1 (bare %2)").arg(peakProgram / 1024).arg(peakBare / 1024)};
}

// The peak resident size of this process's own memory since its exec, in kB. getrusage's
// ru_maxrss would carry the forking parent's size over into the child.
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child side of workload 6: what main() does up to the login window on screen.
int runChild(const QCommandLineParser &args)
{
    if (args.value(QStringLiteral("child")) == QLatin1String("bare")) {
        QWidget window;
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        out << peakKb() << Qt::endl;
        return 0;
    }
    AppContext context;
    context.settings.driver = args.value(QStringLiteral("driver"));
    context.settings.path = args.value(QStringLiteral("path"));
    context.settings.host = args.value(QStringLiteral("host"));
    context.settings.port = args.value(QStringLiteral("port")).toInt();
    context.settings.name = args.value(QStringLiteral("name"));
    context.settings.user = args.value(QStringLiteral("user"));
    context.settings.password = qEnvironmentVariable("KHAIRAT_TEST_MYSQL_PASSWORD");
    context.settings.probeEnabled = false;
    SilentMessages messages;
    context.messages = &messages;
    if (Startup(context).formCreate() != Startup::Ok) {
        err << messages.errors.join(u'\n') << Qt::endl;
        return 1;
    }
    int rc = 1;
    {
        MainWindow window(context);
        window.showMaximized();
        window.FormShow();
        LoginWindow *login = window.loginWindow();
        if (login && login->isVisible() && QTest::qWaitForWindowExposed(login)) {
            out << peakKb() << Qt::endl;
            rc = 0;
        }
    }
    context.db.close();
    return rc;
}

void printTable(const QList<Row> &rows)
{
    out << "| workload | size | backend | median ms | baseline median ms | ratio | goal | peak MB |\n";
    out << "|---|---|---|---:|---:|---:|---|---|\n";
    for (const Row &r : rows) {
        const double ratio = r.baseline > 0 ? r.median / r.baseline : 0;
        out << "| " << r.workload << " | " << r.size << " | " << r.backend << " | " << QString::number(r.median, 'f', 1)
            << " | " << QString::number(r.baseline, 'f', 1) << " | " << QString::number(ratio, 'f', 2) << " | "
            << r.goal << " | " << (r.peak.isEmpty() ? QStringLiteral("–") : r.peak) << " |\n";
    }
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("khairat-bench"));

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Times the program's workloads against bare baselines."));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("households"), QStringLiteral("Households to seed (default 20000)."), QStringLiteral("n"),
         QStringLiteral("20000")},
        {QStringLiteral("rounds"), QStringLiteral("Rounds per workload (default 5)."), QStringLiteral("n"),
         QStringLiteral("5")},
        {QStringLiteral("payments"), QStringLiteral("Fee payments in a row (default 1000)."), QStringLiteral("n"),
         QStringLiteral("1000")},
        {QStringLiteral("backends"), QStringLiteral("sqlite, mysql or both (default sqlite,mysql)."),
         QStringLiteral("list"), QStringLiteral("sqlite,mysql")},
        {QStringLiteral("child"), QStringLiteral("Internal: one start-up child."), QStringLiteral("mode")},
        {QStringLiteral("driver"), QString(), QStringLiteral("v")},
        {QStringLiteral("path"), QString(), QStringLiteral("v")},
        {QStringLiteral("host"), QString(), QStringLiteral("v")},
        {QStringLiteral("port"), QString(), QStringLiteral("v")},
        {QStringLiteral("name"), QString(), QStringLiteral("v")},
        {QStringLiteral("user"), QString(), QStringLiteral("v")},
    });
    args.process(app);
    if (args.isSet(QStringLiteral("child")))
        return runChild(args);

    const int households = std::max(1, args.value(QStringLiteral("households")).toInt());
    const int roundCount = std::max(1, args.value(QStringLiteral("rounds")).toInt());
    const int payments = std::max(1, args.value(QStringLiteral("payments")).toInt());
    const QStringList backends = args.value(QStringLiteral("backends")).split(u',', Qt::SkipEmptyParts);

    QList<Row> rows;
    try {
        for (const QString &backend : backends) {
            BenchDatabase bench(backend);
            Seeder::Counts counts;
            const double seedMs = timeMs([&] { counts = Seeder(bench.db()).seed(households); });
            err << backend << ": seeded " << counts.households << " households, " << counts.persons << " persons, "
                << counts.ledgerRows << " ledger rows in " << QString::number(seedMs / 1000, 'f', 1) << " s"
                << Qt::endl;
            QList<Row> mine = {feePayments(bench, households, payments, roundCount),
                               headList(bench, households, roundCount), startUp(bench, roundCount)};
            for (Row &r : mine) {
                r.backend = backend;
                err << r.workload << " (" << backend << "): " << QString::number(r.median, 'f', 1) << " ms vs "
                    << QString::number(r.baseline, 'f', 1) << " ms" << Qt::endl;
            }
            rows << mine;
        }
    } catch (const std::exception &e) {
        err << "bench failed: " << e.what() << Qt::endl;
        printTable(rows);
        return 1;
    }
    out << "\nRegister: " << households << " households; " << roundCount << " rounds per workload; medians.\n\n";
    printTable(rows);
    return 0;
}
