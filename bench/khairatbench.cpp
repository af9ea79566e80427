// The bench: seeds a register of the chosen size on each backend, then times each workload
// next to its bare baseline in the same run, several rounds each, and prints one table of
// medians and ratios. Timing is reported, never judged here.

#include "benchdatabase.h"
#include "seeder.h"

#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "cashbook/cashbook.h"
#include "members/feepaymentpage.h"
#include "core/clock.h"
#include "core/datetext.h"
#include "db/audittrail.h"
#include "db/backup.h"
#include "db/integritycheck.h"
#include "members/headliststore.h"
#include "members/heirsearchpage.h"
#include "members/membersearchpage.h"
#include "members/registerimport.h"
#include "members/registerstore.h"
#include "reports/pdfexport.h"
#include "reports/registerworkbook.h"
#include "reports/reportrenderer.h"
#include "reports/reportstore.h"
#include "reports/reporttemplates.h"
#include "reports/summarystore.h"
#include "reports/summarywindow.h"
#include "ui/filedialogs.h"
#include "ui/localisation.h"
#include "ui/messageservice.h"
#include "ui/popupcombobox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

// Result lines go to stdout and progress and failures to stderr. A child's first stdout line is
// then its report alone, which runChildProcess reads.
QTextStream out(stdout);
QTextStream err(stderr);

// Messages are counted, never shown; any error stops the bench, since a failing workload
// would measure nothing.
class SilentMessages : public MessageService {
public:
    void information(const QString &) override {}
    void error(const QString &text) override { errors << text; }
    // Every confirmation is answered yes at once, so any question a page asks goes ahead as if the
    // user agreed.
    void confirm(const QString &, std::function<void(bool)> onAnswer) override { onAnswer(true); }
    QStringList errors;
};

// A row's goal: the largest ratio to its baseline, a time the program must stay under, and for
// the export the most memory it may take above an idle child. Zero where a row has none.
struct Goal {
    // Largest allowed median / baseline ratio; 0 means no ratio goal.
    double ratio = 0;
    // Median in milliseconds the program must stay below; 0 means none.
    double underMs = 0;
    // Megabytes the program's peak may exceed the comparison child's peak; 0 means none.
    qint64 peakAboveIdleMb = 0;
};

struct Row {
    QString workload;
    QString size;
    QString backend;
    double median = 0;
    double baseline = 0;
    Goal goal;
    // -1 means no memory was measured; a memory goal then counts as not met.
    qint64 peakMb = -1; // where measured
    qint64 idleMb = -1; // ... against this
    // Label printed beside idleMb in the peak column, "bare" for the start-up rows.
    QString idleName = QStringLiteral("idle");
};

QString goalText(const Goal &g)
{
    QStringList parts;
    if (g.ratio > 0)
        parts << QStringLiteral("≤ %1").arg(g.ratio);
    if (g.underMs > 0)
        parts << QStringLiteral("< %1 ms").arg(g.underMs);
    if (g.peakAboveIdleMb > 0)
        parts << QStringLiteral("peak ≤ idle + %1 MB").arg(g.peakAboveIdleMb);
    // For example, {1.1, 0, 20} prints "≤ 1.1; peak ≤ idle + 20 MB".
    return parts.isEmpty() ? QStringLiteral("–") : parts.join(QStringLiteral("; "));
}

double ratioOf(const Row &r)
{
    // A baseline of zero gives ratio 0 instead of a division by zero.
    return r.baseline > 0 ? r.median / r.baseline : 0;
}

// "yes" when every part of the goal holds, "no" when one does not, "–" for a row without one.
QString metText(const Row &r)
{
    const Goal &g = r.goal;
    if (g.ratio <= 0 && g.underMs <= 0 && g.peakAboveIdleMb <= 0)
        return QStringLiteral("–");
    // Each set part must hold. With a ratio goal of 1.2, a median of 60 ms against 50 ms gives
    // 1.2, which is met; 61 ms gives 1.22, which is not.
    bool met = true;
    if (g.ratio > 0)
        met = met && r.baseline > 0 && ratioOf(r) <= g.ratio;
    if (g.underMs > 0)
        met = met && r.median < g.underMs;
    if (g.peakAboveIdleMb > 0)
        met = met && r.peakMb >= 0 && r.peakMb <= r.idleMb + g.peakAboveIdleMb;
    return met ? QStringLiteral("yes") : QStringLiteral("no");
}

double median(QList<double> v)
{
    // The list is taken by value, so sorting leaves the caller's list untouched. {3, 1, 2} gives
    // 2, {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, and an empty list gives 0.
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    // Nanoseconds are turned into fractional milliseconds, keeping sub-millisecond work
    // measurable.
    return t.nsecsElapsed() / 1e6;
}

// Program and baseline alternate, the order swapped every round, so that neither always runs
// on the warmer cache or the larger ledger.
std::pair<double, double> rounds(int count, const std::function<void()> &program,
                                 const std::function<void()> &bare)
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
    // The two sides' medians are taken separately, so one slow round does not pull either result.
    return {median(p), median(b)};
}

// What the pages need of a logged-in administrator on the bench's database.
AppContext adminContext(const BenchDatabase &bench, SilentMessages &messages)
{
    AppContext context;
    context.db = bench.db();
    context.settings = bench.settings();
    context.session = {Clock::today().year(), Clock::today().month(), QStringLiteral("ADMIN"),
                       QStringLiteral("1"), QStringLiteral("ADMIN")};
    // The context keeps a pointer to the caller's SilentMessages, which must outlive every page
    // built from this context.
    context.messages = &messages;
    return context;
}

void failOn(const SilentMessages &messages, const char *what)
{
    // Errors are never cleared, so after one failure every later check on the same messages object
    // fails too.
    if (!messages.errors.isEmpty())
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(QLatin1String(what), messages.errors.join(u'|')).toStdString());
}

// 1. Fee payments through the page's save path, the head chosen and the kind taken as a clerk
// does, against the same statements run bare with prepared queries, one transaction each.
Row feePayments(BenchDatabase &bench, int households, int payments, int roundCount)
{
    SilentMessages messages;
    AppContext context = adminContext(bench, messages);

    FeePaymentPage page(context);
    auto *heads = page.findChild<PopupComboBox *>(QStringLiteral("c_icketua"));
    auto *kind = page.findChild<PopupComboBox *>(QStringLiteral("c_jenisyuran"));
    auto *year = page.findChild<QLineEdit *>(QStringLiteral("e_tahunyuran"));
    // At most 200 heads are cycled, and fewer in a smaller register, so no index points past the
    // seeded heads.
    const int chosen = std::min(households, 200);
    // The head combo is filled by hand, bypassing any page loading, with each seeded head's IC and
    // name stored under HeadListStore's IC and name roles.
    for (int h = 0; h < chosen; ++h) {
        heads->addItem(Seeder::headIc(h) + QStringLiteral(" / HEAD"));
        heads->setItemData(h, Seeder::headIc(h), HeadListStore::IcRole);
        heads->setItemData(h, QStringLiteral("HEAD"), HeadListStore::NameRole);
    }
    // Every payment is for the year after today's.
    const QString nextYear = QString::number(Clock::today().year() + 1);

    // The program and bare lambdas share this counter, so they take turns over the heads: if the
    // page pays for head i, the bare run that follows pays for head i + 1.
    int next = 0; // the head to pay for next, cycling over the chosen heads
    // Each step sets a widget and then calls the handler that goes with it, in the order the form
    // is filled: head, fee kind, year, then save.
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
    // Every statement is prepared once, outside the timed calls, so the bare side measures
    // execution only.
    QSqlQuery household(sql), begin(sql), totals(sql), insert(sql), found(sql), paid(sql), update(sql);
    household.prepare(QStringLiteral("select noahli, alamatrumah, statuskeahlianid, notelefon, lastyuran "
                                     "from akaun where iclink = ?"));
    // BEGIN IMMEDIATE is used only on SQLite. On MySQL the transaction comes from the driver, and
    // FOR UPDATE locks the params row while the totals are read and rewritten.
    begin.prepare(QStringLiteral("BEGIN IMMEDIATE"));
    totals.prepare(QStringLiteral("select bakisemasa, jumlahmasuk, jumlahkeluar, last_seqno from params") +
                   (mysql ? QStringLiteral(" FOR UPDATE") : QString()));
    insert.prepare(
        QStringLiteral("insert into transaksi (seqno, tarikh, kod, keterangan, bakiawal, masuk, bakiakhir, "
                       "usr, masa, bulan, tahun, ahli, bank, akaunid) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    found.prepare(QStringLiteral("select id from akaun where iclink = ?"));
    paid.prepare(QStringLiteral(
        "update akaun set lastyuran = ?, tahunyuran = ?, statuskeahlianid = ? where iclink = ?"));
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
            // The five fields are converted to text, so the bare side pays for reading the
            // household as well as for the query.
            for (int c = 0; c < 5; ++c)
                household.value(c).toString();
            // finish() releases each result set before the next statement runs on the same
            // connection.
            household.finish();

            if (mysql)
                sql.transaction();
            else
                run(begin);
            run(totals);
            totals.next();
            const Money baki = Money::fromDb(totals.value(0));
            const Money masuk = Money::fromDb(totals.value(1));
            // The new ledger row takes last_seqno + 1; with 41 stored, this row is 42, and the
            // update below writes 42 back.
            const qint64 seqno = totals.value(3).toLongLong() + 1;
            totals.finish();
            // The ledger row names the household, as the page's does.
            found.bindValue(0, ic);
            run(found);
            found.next();
            const QVariant akaunid = found.value(0);
            found.finish();
            const QDate today = Clock::today();
            // Fourteen values, bound in the insert's column order, from seqno through akaunid.
            const QList<QVariant> values = {CashBook::seqnoText(seqno),
                                            DateText::iso(today),
                                            QStringLiteral("YRNT"),
                                            QStringLiteral("YURAN KHAIRAT TAHUNAN (SAMB)"),
                                            baki.toDb(),
                                            fee.toDb(),
                                            (baki + fee).toDb(),
                                            QStringLiteral("ADMIN"),
                                            DateText::shortDateTime(Clock::now()),
                                            QString::number(today.month()),
                                            QString::number(today.year()),
                                            QStringLiteral("HEAD"),
                                            QString(QLatin1String("")),
                                            akaunid};
            for (int v = 0; v < values.size(); ++v)
                insert.bindValue(v, values[v]);
            run(insert);
            paid.bindValue(0, DateText::shortDate(today));
            paid.bindValue(1, nextYear);
            paid.bindValue(2, QStringLiteral("AKTIF"));
            paid.bindValue(3, ic);
            run(paid);
            update.bindValue(0, (masuk + fee).toDb());
            update.bindValue(1, (baki + fee).toDb());
            update.bindValue(2, seqno);
            run(update);
            // A failed commit throws, so no timed payment is counted without its write.
            if (!sql.commit())
                throw std::runtime_error(sql.lastError().text().toStdString());
        }
    };

    // Each payment through the page is followed or preceded by a bare one, the order swapped
    // each time, so that both meet the same disk: the commits' flushes dominate and their cost
    // comes and goes with the machine's other work.
    QList<double> pr, br;
    // Payments are summed within a round and the median is taken over rounds. Because (r + n) % 2
    // decides the order, round 0 starts with the page and round 1 with the bare run, and so on in
    // alternation.
    for (int r = 0; r < roundCount; ++r) {
        double p = 0, b = 0;
        for (int n = 0; n < payments; ++n) {
            if ((r + n) % 2 == 0) {
                p += timeMs([&] { program(1); });
                b += timeMs([&] { bare(1); });
            } else {
                b += timeMs([&] { bare(1); });
                p += timeMs([&] { program(1); });
            }
        }
        pr << p;
        br << b;
    }
    // The program's payments are timed with their audit trail lines, one each.
    QSqlQuery lines = db.exec(QStringLiteral("select count(*) from jejak where tindakan = 'BAYAR YURAN'"));
    // The bare side writes no trail lines, so the count must be exactly one per timed page
    // payment: roundCount × payments. That holds only if the register held no such lines before.
    if (!lines.next() || lines.value(0).toLongLong() != qint64(roundCount) * payments)
        throw std::runtime_error("fee payments without their audit trail lines");
    const double p = median(pr), b = median(br);
    // The backend is left empty here and filled in by main's add(). The goal is a ratio of at most
    // 1.2.
    return {QStringLiteral("1 fee payments"),
            QStringLiteral("%1 in a row").arg(payments),
            QString(),
            p,
            b,
            {1.2}};
}

// 2. A head list filled by get_ahli against the bare query with every row read.
Row headList(BenchDatabase &bench, int households, int roundCount)
{
    SilentMessages messages;
    AppContext context = adminContext(bench, messages);
    MainWindow window(context);
    auto program = [&] {
        // The argument "4" is passed as it stands; failOn then stops the bench on any error the
        // window reported.
        window.get_ahli(QStringLiteral("4"));
        failOn(messages, "head list");
    };
    QSqlQuery q(bench.db().db());
    q.prepare(
        QStringLiteral("select nokadpengenalan, akaunid, nama, pertalianid from ahli where pertalianid = ? "
                       "ORDER BY nama"));
    // The bare side reads three of the four columns as text and totals their lengths, so the rows
    // are actually fetched.
    auto bare = [&] {
        q.bindValue(0, QStringLiteral("KETUA"));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
        qsizetype chars = 0;
        while (q.next())
            chars +=
                q.value(0).toString().size() + q.value(1).toString().size() + q.value(2).toString().size();
        q.finish();
        // An empty result throws, so a register without heads does not time a query that returns
        // nothing.
        if (chars == 0)
            throw std::runtime_error("head list query read nothing");
    };
    const auto [p, b] = rounds(roundCount, program, bare);
    return {QStringLiteral("2 head list (get_ahli)"),
            QStringLiteral("%1 heads").arg(households),
            QString(),
            p,
            b,
            {1.5}};
}

// 3. Member and heir searches by three letters through their pages' handlers (the upper grid
// filled, its first household shown below) against the two search queries run bare with every
// row read. Ten prefixes each per round.
const QStringList searchPrefixes = {QStringLiteral("ABD"), QStringLiteral("BDH"), QStringLiteral("DHI"),
                                    QStringLiteral("HIK"), QStringLiteral("IKM"), QStringLiteral("KMN"),
                                    QStringLiteral("MNR"), QStringLiteral("NRS"), QStringLiteral("RSA"),
                                    QStringLiteral("SAB")};

// By default ten different prefixes are used; main also passes ten copies of one probe prefix to
// compare sizes.
Row searches(BenchDatabase &bench, int persons, int roundCount, const QStringList &prefixes = searchPrefixes)
{
    SilentMessages messages;
    AppContext context = adminContext(bench, messages);
    MemberSearchPage members(context);
    HeirSearchPage heirs(context);
    auto *memberField = members.findChild<QLineEdit *>(QStringLiteral("Edit2"));
    auto *heirField = heirs.findChild<QLineEdit *>(QStringLiteral("e_3abjad"));
    auto program = [&] {
        for (const QString &prefix : prefixes) {
            memberField->setText(prefix);
            members.Button2Click();
            heirField->setText(prefix);
            heirs.bt_carisemuaClick();
        }
        failOn(messages, "searches");
    };

    const Database &db = bench.db();
    QSqlQuery headQuery(db.db()), heirQuery(db.db());
    // Both statements come from RegisterStore, so the bare side executes the pages' own SQL texts.
    headQuery.prepare(RegisterStore::headSearchSql(db));
    heirQuery.prepare(RegisterStore::heirSearchSql(db));
    qsizetype found = 0;
    auto readAll = [&](QSqlQuery &q, const QString &prefix) {
        // Parameter 0 gets the prefix followed by '%', and parameter 1 gets KETUA, in the order
        // RegisterStore's statements take them.
        q.bindValue(0, prefix + QLatin1Char('%'));
        q.bindValue(1, QStringLiteral("KETUA"));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
        while (q.next()) {
            // Nine columns of every row are converted to text.
            for (int c = 0; c < 9; ++c)
                q.value(c).toString();
            // found keeps counting across all rounds; only its being zero is checked.
            ++found;
        }
        q.finish();
    };
    auto bare = [&] {
        for (const QString &prefix : prefixes) {
            readAll(headQuery, prefix);
            readAll(heirQuery, prefix);
        }
        if (found == 0)
            throw std::runtime_error("the searches found nobody");
    };
    const auto [p, b] = rounds(roundCount, program, bare);
    return {QStringLiteral("3 member + heir search"),
            QStringLiteral("%1 persons").arg(persons),
            QString(),
            p,
            b,
            {1.5}};
}

// The query and cells of the register workbook, written bare: the same rows, headings, widths
// and colour through libxlsxwriter, one converted text per cell.
void bareWorkbook(const Database &db, const QString &file)
{
    lxw_workbook_options options = {};
    // constant_memory makes libxlsxwriter write each row as it goes, which requires rows to be
    // written in increasing order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, RegisterWorkbook::SheetName);
    lxw_format *heading = workbook_add_format(workbook);
    format_set_pattern(heading, LXW_PATTERN_SOLID);
    format_set_bg_color(heading, RegisterWorkbook::HeadingFill);
    // Ten columns, each with RegisterWorkbook's width and heading in the heading format.
    for (lxw_col_t c = 0; c < 10; ++c) {
        worksheet_set_column(sheet, c, c, RegisterWorkbook::Widths[c], nullptr);
        worksheet_write_string(sheet, 0, c, RegisterWorkbook::Headings[c], heading);
    }
    QSqlQuery q(db.db());
    q.setForwardOnly(true);
    // The cast orders akaunid as a number, so 9 comes before 10 instead of after it as in text
    // order. The keyword differs between MySQL and SQLite.
    const QString id = db.isMysql() ? QStringLiteral("CAST(ahli.akaunid AS UNSIGNED)")
                                    : QStringLiteral("CAST(ahli.akaunid AS INTEGER)");
    if (!q.exec(QStringLiteral(
                    "SELECT ahli.nokadpengenalan, ahli.akaunid, ahli.pertalianid, ahli.nama, akaun.noahli, "
                    "akaun.alamatrumah, akaun.notelefon, akaun.lastyuran, akaun.tahunyuran, "
                    "akaun.statuskeahlianid FROM ahli LEFT OUTER JOIN akaun "
                    "ON ahli.nokadpengenalan = akaun.iclink ORDER BY %1, ahli.id")
                    .arg(id)))
        throw std::runtime_error(q.lastError().text().toStdString());
    lxw_row_t row = 0;
    while (q.next()) {
        // Row 0 holds the headings, so data starts at row 1.
        ++row;
        for (lxw_col_t c = 0; c < 10; ++c) {
            const QByteArray text = q.value(c).toString().toUtf8();
            // Empty values are left as blank cells; every other value is written as UTF-8 text.
            if (!text.isEmpty())
                worksheet_write_string(sheet, row, c, text.constData(), nullptr);
        }
    }
    // workbook_close writes the file and frees the workbook; any error code other than
    // LXW_NO_ERROR throws.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw std::runtime_error("bare workbook not written");
}

// Not "--name": the X11 platform takes -name and --name for itself.
QStringList childDatabaseArgs(const AppSettings &s)
{
    // Options and values come in pairs. The password is not passed here; the child reads it from
    // the environment.
    return {QStringLiteral("--driver"),   s.driver, QStringLiteral("--path"), s.path,
            QStringLiteral("--host"),     s.host,   QStringLiteral("--port"), QString::number(s.port),
            QStringLiteral("--database"), s.name,   QStringLiteral("--user"), s.user};
}

// Runs the bench itself as a child in `mode` and returns the number on the child's first line
// (its peak memory in kB); `ms` gets the time from the start to that line.
qint64 runChildProcess(const AppSettings &s, const QString &mode, const QStringList &extra,
                       double *ms = nullptr,
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    // The child's stderr goes straight to ours, so only its stdout is read here.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QStringLiteral("--child"), mode} + childDatabaseArgs(s) + extra);
    // Waits in steps of up to 120 s until a whole line is ready or the child has exited. The time
    // is taken when the line arrives, before the child's shutdown.
    while (!process.canReadLine() && process.state() != QProcess::NotRunning)
        process.waitForReadyRead(120000);
    if (ms)
        *ms = timer.nsecsElapsed() / 1e6;
    const QByteArray line = process.readLine().trimmed();
    // A child that times out, crashes, exits non-zero or prints nothing throws. A line that is not
    // a number gives 0.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0 || line.isEmpty())
        throw std::runtime_error(("bench child " + mode + " failed").toStdString());
    return line.toLongLong();
}

// 4. The spreadsheet export of the register against the bare loop. Peak memory comes from a child
// process doing one export, against one that opens the database and stays idle.
Row spreadsheet(BenchDatabase &bench, int persons, int roundCount)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("register.xlsx"));
    qint64 rowsSeen = 0;
    auto program = [&] {
        // Each round overwrites the same file; the progress callback leaves the last row count
        // reported in rowsSeen.
        RegisterWorkbook::save(bench.db(), file, [&rowsSeen](qint64 done, qint64) { rowsSeen = done; });
    };
    auto bare = [&] { bareWorkbook(bench.db(), dir.filePath(QStringLiteral("bare.xlsx"))); };
    const auto [p, b] = rounds(roundCount, program, bare);
    // rowsSeen holds the last progress count of the last program round and must equal the persons
    // seeded.
    if (rowsSeen != persons)
        throw std::runtime_error("the export wrote another number of persons");
    const qint64 exportKb =
        runChildProcess(bench.settings(), QStringLiteral("export"),
                        {QStringLiteral("--file"), dir.filePath(QStringLiteral("child.xlsx"))});
    // The idle child only opens the database, so its peak is the floor the export's peak is
    // compared against.
    const qint64 idleKb = runChildProcess(bench.settings(), QStringLiteral("idle"), {});
    Row row{QStringLiteral("4 spreadsheet export"),
            QStringLiteral("%1 persons").arg(persons),
            QString(),
            p,
            b,
            {1.1, 0, 20}};
    // Kilobytes become megabytes by integer division, so 20,479 kB gives 19 MB.
    row.peakMb = exportKb / 1024;
    row.idleMb = idleKb / 1024;
    return row;
}

// The all-heads report drawn bare from its query: the layout's texts at the layout's positions,
// a page break after as many rows as the layout's page holds.
void barePdf(const Database &db, const QString &file)
{
    const ReportTemplate &t = ReportTemplates::allHeads();
    QSqlQuery q(db.db());
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("select  ahli.nokadpengenalan, ahli.nama, akaun.lastyuran, akaun.noahli,"
                           " akaun.notelefon, akaun.tarikhdaftar, akaun.tahunyuran, akaun.statuskeahlianid "
                           "from ahli INNER JOIN akaun ON ahli.nokadpengenalan = akaun.iclink")))
        throw std::runtime_error(q.lastError().text().toStdString());
    // Query column of each data item after the line number: nokadpengenalan, nama, noahli,
    // notelefon, tarikhdaftar, tahunyuran, statuskeahlianid.
    const int columnOf[] = {-1, 0, 1, 3, 4, 5, 6, 7};

    QPdfWriter pdf(file);
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(t.pageSize), t.orientation, t.margins, QPageLayout::Millimeter));
    QPainter painter(&pdf);
    // Millimetres to device units at 600 dpi, as the layout's positions are in mm.
    const double mm = pdf.logicalDpiY() / 25.4;
    QFont body(t.fontFamily, int(t.pointSize));
    // The title's font size comes from the title's first item; the title is drawn in bold.
    QFont title(t.fontFamily, int(t.title.items[0].pointSize));
    title.setBold(true);
    QPen pen(Qt::black);
    pen.setWidthF(0.2 * mm);
    painter.setPen(pen);
    // Item positions are relative to their band, whose top is y mm down the printable area.
    const auto rect = [mm](const ReportItem &item, double y) {
        return QRectF(item.left * mm, (y + item.top) * mm, item.width * mm, item.height * mm);
    };
    const auto rule = [&](const ReportRule &r, double y) {
        painter.drawLine(QLineF(r.left * mm, (y + r.top) * mm, r.right * mm, (y + r.top) * mm));
    };
    const auto header = [&](double y) {
        painter.setFont(body);
        for (const ReportItem &item : t.header.items)
            painter.drawText(rect(item, y), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, item.text);
        rule(t.header.rules[0], y);
    };
    painter.setFont(title);
    painter.drawText(rect(t.title.items[0], 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                     t.title.items[0].text);
    painter.drawText(rect(t.title.items[1], 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                     DateText::shortDate(Clock::today()));
    rule(t.title.rules[0], 0);
    // The header band sits directly under the title on the first page only.
    header(t.title.height);

    const double usable = QPageSize(t.pageSize).size(QPageSize::Millimeter).width() - t.margins.top() -
                          t.margins.bottom(); // landscape: the page's width is its height
    // The 1e-6 keeps an exact fit from being lost to rounding. For example, 190 mm usable, a 20 mm
    // title, a 10 mm header and 5 mm rows give 32 rows on the first page.
    int pageRows = int((usable - t.title.height - t.header.height + 1e-6) / t.data.height);
    // Later pages have no title band, so they hold more rows.
    const int otherRows = int((usable - t.header.height + 1e-6) / t.data.height);
    double y = t.title.height + t.header.height;
    int onPage = 0;
    int number = 0;
    painter.setFont(body);
    while (q.next()) {
        // The break happens before the row that would not fit. Each new page starts with the
        // header, and the first page's smaller row count is dropped.
        if (onPage == pageRows) {
            pdf.newPage();
            header(0);
            y = t.header.height;
            onPage = 0;
            pageRows = otherRows;
        }
        for (int i = 0; i < t.data.items.size(); ++i) {
            // Item 0's line number keeps counting across pages, so the first row of page two
            // continues from the last of page one.
            const QString text =
                columnOf[i] < 0 ? QString::number(++number) : q.value(columnOf[i]).toString();
            painter.drawText(rect(t.data.items[i], y), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             text);
        }
        y += t.data.height;
        ++onPage;
    }
}

// 5. The all-heads PDF as the menu writes it (the register read, the report drawn, its reader's
// permissions set) against the bare drawing.
Row allHeadsPdf(BenchDatabase &bench, int households, int roundCount)
{
    QTemporaryDir dir;
    auto program = [&] {
        // The timed work includes reading the register, so the program side pays for its query
        // just as the bare side does.
        const ReportData data = ReportStore(bench.db()).allHeads();
        const PdfExport::Result result =
            PdfExport::write(ReportTemplates::allHeads(), data, dir.filePath(QStringLiteral("all.pdf")));
        // A PDF that was not written throws with PdfExport's own error text.
        if (!result.written)
            throw std::runtime_error(("all-heads PDF: " + result.error).toStdString());
    };
    auto bare = [&] { barePdf(bench.db(), dir.filePath(QStringLiteral("bare.pdf"))); };
    const auto [p, b] = rounds(roundCount, program, bare);
    return {QStringLiteral("5 all-heads PDF"),
            QStringLiteral("%1 households").arg(households),
            QString(),
            p,
            b,
            {1.2}};
}

// 9. The summary window opened (its figures read in grouped statements, the four charts drawn,
// the window laid out) and its figures alone, against the same grouped statements run bare with
// every row read.
QList<Row> summary(BenchDatabase &bench, int households, int roundCount)
{
    SilentMessages messages;
    AppContext context = adminContext(bench, messages);
    const int year = context.session.tahunsemasa;
    const SummaryStore store(bench.db());
    // The three statements are built once from the session year, and both baselines run them
    // unchanged.
    const QList<SummaryStore::Statement> statements = {
        store.statusStatement(year), store.perYearStatement(year), store.monthsStatement(year)};
    auto bare = [&] {
        qsizetype fields = 0;
        for (const SummaryStore::Statement &s : statements) {
            // Each statement gets a new query, with high-precision numbers and forward-only
            // reading, and its values bound in order.
            QSqlQuery q(bench.db().db());
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            q.setForwardOnly(true);
            q.prepare(s.sql);
            for (const QVariant &v : s.values)
                q.addBindValue(v);
            if (!q.exec())
                throw std::runtime_error(q.lastError().text().toStdString());
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    fields += q.value(i).toString().size();
        }
        if (fields == 0)
            throw std::runtime_error("summary statements read nothing");
    };
    auto window = [&] {
        // The timed work is the window's construction. It is destroyed when the lambda ends, which
        // is also inside the timing.
        SummaryWindow w(context);
        failOn(messages, "summary window");
        if (!w.figures())
            throw std::runtime_error("summary window read nothing");
    };
    auto figures = [&] {
        const SummaryFigures f = SummaryFigures::read(bench.db(), year, year, Clock::today());
        if (f.statuses.isEmpty())
            throw std::runtime_error("summary figures read nothing");
    };
    // Both rows use the same bare statements, but each gets its own rounds, so each is paired with
    // a baseline timed alongside it.
    const auto [w, wb] = rounds(roundCount, window, bare);
    const auto [f, fb] = rounds(roundCount, figures, bare);
    const QString size = QStringLiteral("%1 households").arg(households);
    // The opened window is held to a time of under 1000 ms and has no ratio goal; the figures
    // alone are held to a ratio of 1.5.
    return {{QStringLiteral("9 summary window opened"), size, QString(), w, wb, {0, 1000}},
            {QStringLiteral("9 summary figures read"), size, QString(), f, fb, {1.5}}};
}

// 6. Start-up to the login window shown, in a child process each time, against a bare Qt
// program opening one window: timed from the child's start to its line saying the window is on
// screen. The child reports its peak resident size there. On the offscreen platform, and on an
// X server (`display`, with its window manager) when one is given.
Row startUp(BenchDatabase &bench, int roundCount, const QString &display = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty()) {
        // With a display given, the children draw on that X server instead of the inherited
        // platform.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    qint64 peakProgram = 0, peakBare = 0;
    auto child = [&](const QString &mode, qint64 &peak) {
        double ms = 0;
        // Each side keeps the largest peak any of its children reported across the rounds.
        peak = std::max(peak, runChildProcess(bench.settings(), mode, {}, &ms, env));
        return ms;
    };
    QList<double> p, b;
    for (int r = 0; r < roundCount; ++r) {
        if (r % 2 == 0) {
            p << child(QStringLiteral("startup"), peakProgram);
            b << child(QStringLiteral("bare"), peakBare);
        } else {
            b << child(QStringLiteral("bare"), peakBare);
            p << child(QStringLiteral("startup"), peakProgram);
        }
    }
    Row row{QStringLiteral("6 start-up to login"),
            display.isEmpty() ? QStringLiteral("offscreen")
                              : QStringLiteral("X server (Xvfb, window manager)"),
            QString(),
            median(p),
            median(b),
            {1.5}};
    // The start-up row compares the program's peak with the bare window child's, labelled "bare"
    // in the table.
    row.peakMb = peakProgram / 1024;
    row.idleMb = peakBare / 1024;
    row.idleName = QStringLiteral("bare");
    return row;
}

// The six tables' columns as the register holds them.
QStringList columnsOf(const Database &db, const QString &table)
{
    // The column names come from the database, and backquotes quote them in a form both SQLite and
    // MySQL accept.
    const QSqlRecord record = db.db().record(table);
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << QLatin1Char('`') + record.fieldName(i) + QLatin1Char('`');
    return columns;
}

// The rows of the six tables read and written into a new SQLite file: the same columns, one
// prepared insert per table, one transaction.
void bareCopy(const Database &db, const QString &file)
{
    const QString name = QStringLiteral("bench_bare_copy");
    {
        QSqlDatabase to = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        to.setDatabaseName(file);
        if (!to.open())
            throw std::runtime_error(to.lastError().text().toStdString());
        QSqlQuery ddl(to);
        QHash<QString, QStringList> columns;
        for (const QString &table : Backup::tables()) {
            columns[table] = columnsOf(db, table);
            // The copy's tables carry the column names only, with no types or keys.
            if (!ddl.exec(QStringLiteral("CREATE TABLE `%1` (%2)").arg(table, columns[table].join(u','))))
                throw std::runtime_error(ddl.lastError().text().toStdString());
        }
        // All tables' inserts go into one transaction, committed once at the end.
        if (!to.transaction())
            throw std::runtime_error(to.lastError().text().toStdString());
        for (const QString &table : Backup::tables()) {
            const QStringList &c = columns[table];
            QSqlQuery read(db.db());
            read.setForwardOnly(true);
            if (!read.exec(QStringLiteral("SELECT %1 FROM `%2`").arg(c.join(u','), table)))
                throw std::runtime_error(read.lastError().text().toStdString());
            QSqlQuery write(to);
            write.prepare(
                QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)")
                    .arg(table, c.join(u','), QStringList(c.size(), QStringLiteral("?")).join(u',')));
            while (read.next()) {
                for (int i = 0; i < c.size(); ++i)
                    write.bindValue(i, read.value(i));
                if (!write.exec())
                    throw std::runtime_error(write.lastError().text().toStdString());
            }
        }
        if (!to.commit())
            throw std::runtime_error(to.lastError().text().toStdString());
        // The connection closes and the query objects go out of scope before removeDatabase is
        // called.
        to.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// 7. The backup of the register into a new file (copied, marked, closed, checked, named) against
// the bare copy; then the restore of that backup (checked, every row replaced in one
// transaction) against the backup's own time.
QList<Row> backupAndRestore(BenchDatabase &bench, int households, int roundCount)
{
    QTemporaryDir dir;
    // n is shared by both sides, so file names never repeat across rounds or sides.
    int n = 0;
    QString last;
    auto program = [&] {
        const QString file = dir.filePath(QStringLiteral("backup-%1.sqlite").arg(++n));
        Backup::write(bench.db(), file);
        // Only the newest backup is kept. It is the file the restores below read.
        if (!last.isEmpty())
            QFile::remove(last);
        last = file;
    };
    auto bare = [&] {
        const QString file = dir.filePath(QStringLiteral("bare-%1.sqlite").arg(++n));
        bareCopy(bench.db(), file);
        QFile::remove(file);
    };
    const auto [p, b] = rounds(roundCount, program, bare);
    QList<double> restored;
    // Restores are timed on their own, after all backup rounds, and always from the last backup
    // written.
    for (int r = 0; r < roundCount; ++r)
        restored << timeMs([&] { Backup::restore(bench.db(), last, true); });
    const QString size = QStringLiteral("%1 households").arg(households);
    // The restore row's baseline is the backup's own median, and it has no goal.
    return {{QStringLiteral("7 backup"), size, QString(), p, b, {1.3}},
            {QStringLiteral("7 restore of that backup (baseline: the backup)"),
             size,
             QString(),
             median(restored),
             p,
             {}}};
}

// 8. The integrity check of the register against the same columns of the four tables read once.
Row integrity(BenchDatabase &bench, int households, int roundCount)
{
    auto program = [&] {
        const QList<IntegrityCheck::Problem> problems = IntegrityCheck::run(bench.db());
        // The seeded register is sound; a finding is told, not judged.
        if (!problems.isEmpty())
            err << "integrity check: " << problems.size() << " kinds of findings" << Qt::endl;
    };
    const QStringList statements = {
        QStringLiteral("SELECT seqno, bakiawal, masuk, keluar, bakiakhir, kod FROM transaksi"),
        QStringLiteral("SELECT jumlahmasuk, jumlahkeluar, bakisemasa, last_seqno FROM params"),
        QStringLiteral("SELECT nokadpengenalan, akaunid, icketua, pertalianid FROM ahli"),
        QStringLiteral("SELECT id, iclink, tahunyuran FROM akaun")};
    auto bare = [&] {
        qsizetype chars = 0;
        for (const QString &sql : statements) {
            QSqlQuery q(bench.db().db());
            q.setForwardOnly(true);
            if (!q.exec(sql))
                throw std::runtime_error(q.lastError().text().toStdString());
            // The column count is read once per statement, and every field is converted to text.
            const int columns = q.record().count();
            while (q.next())
                for (int i = 0; i < columns; ++i)
                    chars += q.value(i).toString().size();
        }
        if (chars == 0)
            throw std::runtime_error("the integrity baseline read nothing");
    };
    const auto [p, b] = rounds(roundCount, program, bare);
    return {QStringLiteral("8 integrity check"),
            QStringLiteral("%1 households").arg(households),
            QString(),
            p,
            b,
            {1.5}};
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
    // When /proc cannot be read, getrusage's figure is used, which Linux gives in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child side of workload 6: what main() does up to the login window on screen.
// Says the child's peak memory on its first line the first time the window is painted, that is
// once it is on screen, and ends the child's event loop soon after.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget *window) { window->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Only the first paint counts; the filter removes itself so later paints pass straight
            // through.
            watched->removeEventFilter(this);
            // After the paint itself.
            QMetaObject::invokeMethod(
                this,
                [] {
                    out << peakKb() << Qt::endl;
                    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
                },
                Qt::QueuedConnection);
        }
        // The event is never consumed, so the window paints normally.
        return false;
    }

private:
    bool m_seen = false;
};

int runChild(const QCommandLineParser &args)
{
    // Ends a child that never paints; the parent sees no line and fails.
    QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(1); });
    // The bare child is an empty QWidget, the smallest Qt program that shows a window.
    if (args.value(QStringLiteral("child")) == QLatin1String("bare")) {
        QWidget window;
        FirstPaint painted(&window);
        window.show();
        return QCoreApplication::exec();
    }
    AppContext context;
    context.settings.driver = args.value(QStringLiteral("driver"));
    context.settings.path = args.value(QStringLiteral("path"));
    context.settings.host = args.value(QStringLiteral("host"));
    context.settings.port = args.value(QStringLiteral("port")).toInt();
    context.settings.name = args.value(QStringLiteral("database"));
    context.settings.user = args.value(QStringLiteral("user"));
    // The password comes from the environment, not the command line.
    context.settings.password = qEnvironmentVariable("KHAIRAT_TEST_MYSQL_PASSWORD");
    context.settings.probeEnabled = false;
    SilentMessages messages;
    context.messages = &messages;
    const QString mode = args.value(QStringLiteral("child"));
    // These modes print their peak and return without an event loop, so the 60 s timer never fires
    // for them.
    if (mode == QLatin1String("idle") || mode == QLatin1String("export")) {
        Database db = Database::open(context.settings, QStringLiteral("bench_child"));
        if (mode == QLatin1String("export"))
            RegisterWorkbook::save(db, args.value(QStringLiteral("file")));
        out << peakKb() << Qt::endl;
        db.close();
        return 0;
    }
    // What main() does before the login, in its order.
    FileDialogs::guardApplication();
    Localisation::apply(context.settings);
    // A failed start-up prints the collected errors and returns 1, so the parent sees no number
    // and fails.
    if (Startup(context).formCreate() != Startup::Ok) {
        err << messages.errors.join(u'\n') << Qt::endl;
        return 1;
    }
    int rc = 1;
    {
        // The window is destroyed at the end of this block, before the database closes.
        MainWindow window(context);
        FirstPaint painted(window.loginWindow());
        window.FormShow();
        window.showMaximizedUnderLogin();
        rc = QCoreApplication::exec();
    }
    context.db.close();
    return rc;
}

// 10. A register of `households` households, each with one heir, imported from a CSV file
// (read, checked, written in one transaction, a trail line per household), against a bare loop
// inserting the same rows (persons, households, trail lines) with prepared statements in one
// transaction. Both are taken out again after each round.
Row registerImport(BenchDatabase &bench, int households, int roundCount)
{
    const Database &db = bench.db();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("daftar.csv"));
    struct Person {
        QString ic, nama, pertalian, icKetua, alamat;
    };
    QList<Person> persons;
    for (int i = 0; i < households; ++i) {
        // Head ICs are built from i: i = 12345 gives "600001-77-2345", and its heir gets
        // "100001-78-2345".
        const QString head =
            QStringLiteral("%1-77-%2").arg(600000 + i / 10000).arg(i % 10000, 4, 10, QChar(u'0'));
        persons << Person{head, QStringLiteral("KETUA IMPORT %1").arg(i), QStringLiteral("KETUA"), QString(),
                          QStringLiteral("LOT %1 KAMPUNG IMPORT").arg(i)};
        persons << Person{
            QStringLiteral("%1-78-%2").arg(100000 + i / 10000).arg(i % 10000, 4, 10, QChar(u'0')),
            QStringLiteral("WARIS IMPORT %1").arg(i), QStringLiteral("ANAK"), head, QString()};
    }
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the import file");
        QTextStream csv(&f);
        csv << "No KP,Nama,Pertalian,No KP Ketua,Alamat\n";
        // Fields are written unquoted; the generated texts contain no commas.
        for (const Person &p : persons)
            csv << p.ic << ',' << p.nama << ',' << p.pertalian << ',' << p.icKetua << ',' << p.alamat << '\n';
    }
    const auto maxId = [&] {
        QSqlQuery q = db.exec(QStringLiteral("select max(id) from akaun"));
        // before is the highest akaun id, or 0 for an empty table.
        return q.next() ? q.value(0).toLongLong() : 0;
    };
    const qint64 before = maxId();
    // The counters and the trail's end are saved before any round, and takeOut restores them after
    // each one.
    const QVariantMap counters = [&] {
        QSqlQuery q = db.exec(QStringLiteral("select akaunid_last, noahlilast from params"));
        q.next();
        return QVariantMap{{"akaunid_last", q.value(0)}, {"noahlilast", q.value(1)}};
    }();
    const QVariantMap trailEnd = [&] {
        QSqlQuery q = db.exec(QStringLiteral("select last_id, last_hash from jejak_akhir"));
        q.next();
        return QVariantMap{{"last_id", q.value(0)}, {"last_hash", q.value(1)}};
    }();
    // Deletes every person, household and trail line added after the snapshot and puts the
    // counters back, so each timed run starts from the same register.
    const auto takeOut = [&] {
        db.exec(QStringLiteral("delete from ahli where akaunid > ?"), {before});
        db.exec(QStringLiteral("delete from akaun where id > ?"), {before});
        db.exec(QStringLiteral("delete from jejak where id > ?"), {trailEnd.value("last_id")});
        db.exec(QStringLiteral("update jejak_akhir set last_id = ?, last_hash = ?"),
                {trailEnd.value("last_id"), trailEnd.value("last_hash")});
        db.exec(QStringLiteral("update params set akaunid_last = ?, noahlilast = ?"),
                {counters.value("akaunid_last"), counters.value("noahlilast")});
    };
    Session session{Clock::today().year(), Clock::today().month(), QStringLiteral("ADMIN"),
                    QStringLiteral("1"), QStringLiteral("ADMIN")};

    // The trail lines' texts as the import writes them (the household's values and its heir),
    // composed before the timing: the bare loop inserts the same rows, it does not make them.
    const QString moment = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString desk = QSysInfo::machineHostName();
    QStringList trailTexts;
    {
        const QDate today = Clock::today();
        for (int i = 0; i < persons.size(); i += 2) {
            // Persons come in head and heir pairs, so head index i is household i / 2. With before
            // = 500, index 4 gets id 503.
            const qint64 id = before + 1 + i / 2;
            RegisterStore::NewHousehold head;
            head.ic = persons.at(i).ic;
            head.nama = persons.at(i).nama;
            head.umur = QStringLiteral("66");
            head.alamatrumah = persons.at(i).alamat;
            head.negeriid = QStringLiteral("SELANGOR");
            const RegisterStore::HouseholdRow row{id,
                                                  RegisterStore::memberNumber(id),
                                                  DateText::shortDate(today),
                                                  QString::number(today.year()),
                                                  QStringLiteral("AKTIF"),
                                                  DateText::iso(today),
                                                  DateText::shortDate(today)};
            RegisterStore::Heir heir;
            heir.ic = persons.at(i + 1).ic;
            heir.pertalianid = persons.at(i + 1).pertalian;
            // Only the line's selepas values are kept as text, one per household in file order.
            trailTexts << AuditTrail::valuesText(RegisterImport::householdLine(session, head, row, {heir}).selepas);
        }
    }

    const auto program = [&] {
        const RegisterImport::Table table = RegisterImport::readFile(path);
        // The column mapping is guessed from the file's headings. Any problem, or a household
        // count other than the file's, throws.
        const RegisterImport::Result r =
            RegisterImport::run(db, table, RegisterImport::guess(table.headings), session, {});
        if (!r.problems.isEmpty() || r.households != households)
            throw std::runtime_error(("import refused: " + r.problems.value(0).message).toStdString());
    };
    const auto bare = [&] {
        const QDate today = Clock::today();
        const QString shortToday = DateText::shortDate(today);
        // The bare run inserts all rows in one transaction, with one prepared statement for each
        // kind of row.
        db.db().transaction();
        QSqlQuery person(db.db());
        person.prepare(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, umur, pertalianid, "
                                      "date_created, generasi, icketua) values (?,?,?,?,?,?,?,?)"));
        QSqlQuery heir(db.db());
        heir.prepare(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, umur, pertalianid, "
                                    "date_created, icketua) values (?,?,?,?,?,?,?)"));
        QSqlQuery household(db.db());
        household.prepare(
            QStringLiteral("insert into akaun (id, iclink, noahli, notelefon, alamatrumah, bandar, "
                           "negeriid, poskod, lastyuran, tahunyuran, statuskeahlianid, tarikhdaftar, "
                           "catat) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        QSqlQuery trail(db.db());
        trail.prepare(
            QStringLiteral("insert into jejak (masa, icpengguna, meja, tindakan, jadual, kunci, icahli, "
                           "seqno, sebelum, selepas, hashsebelum, hash) values (?,?,?,?,?,?,?,?,?,?,?,?)"));
        // Both hash columns get the same fixed 64-character text, so the bare side does no
        // hashing.
        const QString hash(64, u'0');
        qint64 id = before;
        for (int i = 0; i < persons.size(); i += 2) {
            const Person &h = persons.at(i);
            const Person &w = persons.at(i + 1);
            ++id;
            const QVariantList personValues = {h.ic,
                                               id,
                                               h.nama,
                                               QStringLiteral("66"),
                                               QStringLiteral("KETUA"),
                                               shortToday,
                                               QStringLiteral("0"),
                                               h.ic};
            for (int v = 0; v < personValues.size(); ++v)
                person.bindValue(v, personValues.at(v));
            const QVariantList householdValues = {id,
                                                  h.ic,
                                                  RegisterStore::memberNumber(id),
                                                  QString(),
                                                  h.alamat,
                                                  QString(),
                                                  QStringLiteral("SELANGOR"),
                                                  QString(),
                                                  shortToday,
                                                  QString::number(today.year()),
                                                  QStringLiteral("AKTIF"),
                                                  DateText::iso(today),
                                                  QString()};
            for (int v = 0; v < householdValues.size(); ++v)
                household.bindValue(v, householdValues.at(v));
            const QVariantList heirValues = {w.ic,        id,         w.nama, QStringLiteral("14"),
                                             w.pertalian, shortToday, h.ic};
            for (int v = 0; v < heirValues.size(); ++v)
                heir.bindValue(v, heirValues.at(v));
            const QVariantList trailValues = {moment,
                                              QStringLiteral("ADMIN"),
                                              desk,
                                              QStringLiteral("DAFTAR AHLI"),
                                              QStringLiteral("akaun"),
                                              QString::number(id),
                                              h.ic,
                                              QString(),
                                              QString(),
                                              trailTexts.at(i / 2),
                                              hash,
                                              hash};
            for (int v = 0; v < trailValues.size(); ++v)
                trail.bindValue(v, trailValues.at(v));
            // The four inserts run in order: head, household, heir, trail line. The first failure
            // throws.
            if (!person.exec() || !household.exec() || !heir.exec() || !trail.exec())
                throw std::runtime_error("bare insert failed");
        }
        db.db().commit();
    };
    QList<double> p, b;
    for (int r = 0; r < roundCount; ++r) {
        // takeOut runs outside timeMs, so removing the rows is never counted.
        const auto once = [&](const std::function<void()> &work, QList<double> &into) {
            into << timeMs(work);
            takeOut();
        };
        if (r % 2 == 0) {
            once(program, p);
            once(bare, b);
        } else {
            once(bare, b);
            once(program, p);
        }
    }
    return {QStringLiteral("10 register import, households with one heir each"),
            QString::number(households),
            QString(),
            median(p),
            median(b),
            {1.5}};
}

// Each backend's rows in the order of the workloads' numbers, whatever order they ran in.
void printTable(QList<Row> rows)
{
    // Backends are ordered as first seen, which is the order of --backends.
    QStringList backends;
    for (const Row &r : rows)
        if (!backends.contains(r.backend))
            backends << r.backend;
    // Rows sort by backend, then by the workload's leading number, so "10 register import" sorts
    // after "9 …". Sorting is stable, so rows with the same number, such as the three "3" rows,
    // stay in the order they were added.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        return std::pair(backends.indexOf(a.backend), a.workload.section(u' ', 0, 0).toInt()) <
               std::pair(backends.indexOf(b.backend), b.workload.section(u' ', 0, 0).toInt());
    });
    out << "| workload | size | backend | median ms | baseline median ms | ratio | goal | met | peak MB |\n";
    out << "|---|---|---|---:|---:|---:|---|---|---|\n";
    for (const Row &r : rows) {
        // The peak column reads like "85 (idle 60)", or "–" when nothing was measured.
        const QString peak = r.peakMb < 0
                                 ? QStringLiteral("–")
                                 : QStringLiteral("%1 (%2 %3)").arg(r.peakMb).arg(r.idleName).arg(r.idleMb);
        out << "| " << r.workload << " | " << r.size << " | " << r.backend << " | "
            << QString::number(r.median, 'f', 1) << " | " << QString::number(r.baseline, 'f', 1) << " | "
            << QString::number(ratioOf(r), 'f', 2) << " | " << goalText(r.goal) << " | " << metText(r)
            << " | " << peak << " |\n";
    }
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    Database::configureLibrary(); // as the program's main() does, before any connection
    // The platform must be set before QApplication is built. Children inherit it through the
    // environment unless startUp overrides it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("khairat-bench"));
    // The locale and font the program's main() sets before its first window: the pages write
    // their dates and numbers in it, whatever the machine's own locale.
    Localisation::apply(AppSettings());

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Times the program's workloads against bare baselines."));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("households"), QStringLiteral("Households to seed (default 20000)."),
         QStringLiteral("n"), QStringLiteral("20000")},
        {QStringLiteral("rounds"), QStringLiteral("Rounds per workload (default 5)."), QStringLiteral("n"),
         QStringLiteral("5")},
        {QStringLiteral("payments"), QStringLiteral("Fee payments in a row (default 1000)."),
         QStringLiteral("n"), QStringLiteral("1000")},
        {QStringLiteral("backends"), QStringLiteral("sqlite, mysql or both (default sqlite,mysql)."),
         QStringLiteral("list"), QStringLiteral("sqlite,mysql")},
        {QStringLiteral("workloads"), QStringLiteral("Workload numbers to run (default 1,2,3,4,5,6,7,8,9,10)."),
         QStringLiteral("list"), QStringLiteral("1,2,3,4,5,6,7,8,9,10")},
        {QStringLiteral("display"),
         QStringLiteral("An X server (with a window manager) to time the start-up on as well, e.g. :99."),
         QStringLiteral("display")},
        {QStringLiteral("child"), QStringLiteral("Internal: one child process of a workload."),
         QStringLiteral("mode")},
        {QStringLiteral("driver"), QString(), QStringLiteral("v")},
        {QStringLiteral("path"), QString(), QStringLiteral("v")},
        {QStringLiteral("host"), QString(), QStringLiteral("v")},
        {QStringLiteral("port"), QString(), QStringLiteral("v")},
        {QStringLiteral("database"), QString(), QStringLiteral("v")},
        {QStringLiteral("user"), QString(), QStringLiteral("v")},
        {QStringLiteral("file"), QString(), QStringLiteral("v")},
    });
    // A child run branches off before any seeding, so it never builds a register of its own.
    args.process(app);
    if (args.isSet(QStringLiteral("child")))
        return runChild(args);

    // Zero or non-numeric values are raised to 1.
    const int households = std::max(1, args.value(QStringLiteral("households")).toInt());
    const int roundCount = std::max(1, args.value(QStringLiteral("rounds")).toInt());
    const int payments = std::max(1, args.value(QStringLiteral("payments")).toInt());
    const QStringList backends = args.value(QStringLiteral("backends")).split(u',', Qt::SkipEmptyParts);
    const QStringList workloads = args.value(QStringLiteral("workloads")).split(u',', Qt::SkipEmptyParts);
    const QString display = args.value(QStringLiteral("display"));

    // The sizes the workloads name for 20,000 households, scaled with --households.
    const double scale = households / 20000.0;
    // With 20,000 households the searches see 20,000 and 200,000 persons and the export 100,000.
    // With 1,000 households the searches see 1,000 and 10,000; below 100 persons the small size
    // stays at 100.
    const int searchSmall = std::max(100, int(20000 * scale + 0.5));
    const int searchLarge = 10 * searchSmall;
    const int exportPersons = 5 * searchSmall;

    QList<Row> rows;
    try {
        for (const QString &backend : backends) {
            // One database per backend; it is destroyed, and on MySQL dropped, at the end of each
            // pass or on a throw.
            BenchDatabase bench(backend);
            const Seeder seeder(bench.db());
            // The register grows from stage to stage; each workload runs at the size it names.
            const auto grow = [&](int toHouseholds, int toPersons) {
                Seeder::Counts counts;
                const double ms = timeMs([&] { counts = seeder.grow(toHouseholds, toPersons); });
                err << backend << ": " << counts.households << " households, " << counts.persons
                    << " persons, " << counts.ledgerRows << " ledger rows (grown in "
                    << QString::number(ms / 1000, 'f', 1) << " s)" << Qt::endl;
                return counts;
            };
            // Sets the row's backend and logs it at once, so progress shows even if a later
            // workload throws.
            const auto add = [&](Row r) {
                r.backend = backend;
                err << r.workload << " " << r.size << " (" << backend
                    << "): " << QString::number(r.median, 'f', 1) << " ms vs "
                    << QString::number(r.baseline, 'f', 1) << " ms" << Qt::endl;
                rows << r;
            };

            // Ten searches for the prefix that finds the same persons at every size.
            const QStringList probe(searchPrefixes.size(), QLatin1String(Seeder::ProbePrefix));
            const auto wanted = [&](int n) { return workloads.contains(QString::number(n)); };
            Row searchAtSmall, probeAtSmall;
            // The small search runs first, before the register grows to the full household count.
            const Seeder::Counts small = grow(0, searchSmall);
            if (wanted(3)) {
                searchAtSmall = searches(bench, small.persons, roundCount);
                probeAtSmall = searches(bench, small.persons, roundCount, probe);
                add(searchAtSmall);
            }

            grow(households, 0);
            if (wanted(1))
                add(feePayments(bench, households, payments, roundCount));
            if (wanted(2))
                add(headList(bench, households, roundCount));
            if (wanted(5))
                add(allHeadsPdf(bench, households, roundCount));
            if (wanted(6)) {
                add(startUp(bench, roundCount));
                if (!display.isEmpty())
                    add(startUp(bench, roundCount, display));
            }
            if (wanted(7))
                for (const Row &r : backupAndRestore(bench, households, roundCount))
                    add(r);
            if (wanted(8))
                add(integrity(bench, households, roundCount));
            if (wanted(9))
                for (const Row &r : summary(bench, households, roundCount))
                    add(r);
            if (wanted(10))
                add(registerImport(bench, households, roundCount));

            // The export and the large search run last, each after growing the register to the
            // size it names.
            if (wanted(4)) {
                const Seeder::Counts exported = grow(0, exportPersons);
                add(spreadsheet(bench, exported.persons, roundCount));
            }
            if (!wanted(3))
                continue;
            const Seeder::Counts large = grow(0, searchLarge);
            const Row searchAtLarge = searches(bench, large.persons, roundCount);
            const Row probeAtLarge = searches(bench, large.persons, roundCount, probe);
            add(searchAtLarge);
            // The program's own time at the large size against the small, for a prefix that finds
            // the same persons at both; the baseline column holds the small size's time.
            const QString sizes = QStringLiteral("%1 vs %2 persons").arg(large.persons).arg(small.persons);
            // The median is the probe prefix's time at the large size, and the baseline is its
            // time at the small size; the ratio must stay at most 1.5.
            add({QStringLiteral("3 search growth, same persons found"),
                 sizes,
                 QString(),
                 probeAtLarge.median,
                 probeAtSmall.median,
                 {1.5}});
        }
    } catch (const std::exception &e) {
        err << "bench failed: " << e.what() << Qt::endl;
        // The rows gathered before the failure are still printed.
        printTable(rows);
        return 1;
    }
    out << "\nRegister: " << households << " households; " << roundCount
        << " rounds per workload; medians.\n\n";
    printTable(rows);
    return 0;
}
