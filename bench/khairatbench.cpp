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
#include "members/heirsearchpage.h"
#include "members/membersearchpage.h"
#include "members/registerstore.h"
#include "reports/pdfexport.h"
#include "reports/registerworkbook.h"
#include "reports/reportrenderer.h"
#include "reports/reportstore.h"
#include "reports/reporttemplates.h"
#include "reports/summarystore.h"
#include "reports/summarywindow.h"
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
#include <QPushButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <xlsxwriter.h>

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

// What the pages need of a logged-in administrator on the bench's database.
AppContext adminContext(const BenchDatabase &bench, SilentMessages &messages)
{
    AppContext context;
    context.db = bench.db();
    context.settings = bench.settings();
    context.session = {Clock::today().year(), Clock::today().month(), QStringLiteral("ADMIN"), QStringLiteral("1"),
                       QStringLiteral("ADMIN")};
    context.messages = &messages;
    return context;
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
    AppContext context = adminContext(bench, messages);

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

    // Each payment through the page is followed or preceded by a bare one, the order swapped
    // each time, so that both meet the same disk: the commits' flushes dominate and their cost
    // comes and goes with the machine's other work.
    QList<double> pr, br;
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
    if (!lines.next() || lines.value(0).toLongLong() != qint64(roundCount) * payments)
        throw std::runtime_error("fee payments without their audit trail lines");
    const double p = median(pr), b = median(br);
    return {QStringLiteral("1 fee payments"), QStringLiteral("%1 in a row").arg(payments), QString(), p, b,
            QStringLiteral("≤ 1.2"), QString()};
}

// 2. A head list filled by get_ahli against the bare query with every row read.
Row headList(BenchDatabase &bench, int households, int roundCount)
{
    SilentMessages messages;
    AppContext context = adminContext(bench, messages);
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

// 3. Member and heir searches by three letters through their pages' handlers (the upper grid
// filled, its first household shown below) against the two search queries run bare with every
// row read. Ten prefixes each per round.
const QStringList searchPrefixes = {QStringLiteral("ABD"), QStringLiteral("BDH"), QStringLiteral("DHI"),
                                    QStringLiteral("HIK"), QStringLiteral("IKM"), QStringLiteral("KMN"),
                                    QStringLiteral("MNR"), QStringLiteral("NRS"), QStringLiteral("RSA"),
                                    QStringLiteral("SAB")};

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
    headQuery.prepare(RegisterStore::headSearchSql(db));
    heirQuery.prepare(RegisterStore::heirSearchSql(db));
    qsizetype found = 0;
    auto readAll = [&](QSqlQuery &q, const QString &prefix) {
        q.bindValue(0, prefix + QLatin1Char('%'));
        q.bindValue(1, QStringLiteral("KETUA"));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
        while (q.next()) {
            for (int c = 0; c < 9; ++c)
                q.value(c).toString();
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
    return {QStringLiteral("3 member + heir search"), QStringLiteral("%1 persons").arg(persons), QString(), p, b,
            QStringLiteral("≤ 2"), QString()};
}

// The query and cells of the register workbook, written bare: the same rows, headings, widths
// and colour through libxlsxwriter, one converted text per cell.
void bareWorkbook(const Database &db, const QString &file)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, RegisterWorkbook::SheetName);
    lxw_format *heading = workbook_add_format(workbook);
    format_set_pattern(heading, LXW_PATTERN_SOLID);
    format_set_bg_color(heading, RegisterWorkbook::HeadingFill);
    for (lxw_col_t c = 0; c < 10; ++c) {
        worksheet_set_column(sheet, c, c, RegisterWorkbook::Widths[c], nullptr);
        worksheet_write_string(sheet, 0, c, RegisterWorkbook::Headings[c], heading);
    }
    QSqlQuery q(db.db());
    q.setForwardOnly(true);
    const QString id = db.isMysql() ? QStringLiteral("CAST(ahli.akaunid AS UNSIGNED)")
                                    : QStringLiteral("CAST(ahli.akaunid AS INTEGER)");
    if (!q.exec(QStringLiteral("SELECT ahli.nokadpengenalan, ahli.akaunid, ahli.pertalianid, ahli.nama, akaun.noahli, "
                               "akaun.alamatrumah, akaun.notelefon, akaun.lastyuran, akaun.tahunyuran, "
                               "akaun.statuskeahlianid FROM ahli LEFT OUTER JOIN akaun "
                               "ON ahli.nokadpengenalan = akaun.iclink ORDER BY %1, ahli.id")
                    .arg(id)))
        throw std::runtime_error(q.lastError().text().toStdString());
    lxw_row_t row = 0;
    while (q.next()) {
        ++row;
        for (lxw_col_t c = 0; c < 10; ++c) {
            const QByteArray text = q.value(c).toString().toUtf8();
            if (!text.isEmpty())
                worksheet_write_string(sheet, row, c, text.constData(), nullptr);
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        throw std::runtime_error("bare workbook not written");
}

QStringList childDatabaseArgs(const AppSettings &s)
{
    return {QStringLiteral("--driver"), s.driver, QStringLiteral("--path"), s.path, QStringLiteral("--host"), s.host,
            QStringLiteral("--port"), QString::number(s.port), QStringLiteral("--name"), s.name,
            QStringLiteral("--user"), s.user};
}

// Runs the bench itself as a child in `mode` and returns the number on the child's first line
// (its peak memory in kB); `ms` gets the time from the start to that line.
qint64 runChildProcess(const AppSettings &s, const QString &mode, const QStringList &extra, double *ms = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QStringLiteral("--child"), mode} + childDatabaseArgs(s) + extra);
    while (!process.canReadLine() && process.state() != QProcess::NotRunning)
        process.waitForReadyRead(120000);
    if (ms)
        *ms = timer.nsecsElapsed() / 1e6;
    const QByteArray line = process.readLine().trimmed();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        line.isEmpty())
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
        RegisterWorkbook::save(bench.db(), file, [&rowsSeen](qint64 done, qint64) { rowsSeen = done; });
    };
    auto bare = [&] { bareWorkbook(bench.db(), dir.filePath(QStringLiteral("bare.xlsx"))); };
    const auto [p, b] = rounds(roundCount, program, bare);
    if (rowsSeen != persons)
        throw std::runtime_error("the export wrote another number of persons");
    const qint64 exportKb = runChildProcess(bench.settings(), QStringLiteral("export"),
                                            {QStringLiteral("--file"), dir.filePath(QStringLiteral("child.xlsx"))});
    const qint64 idleKb = runChildProcess(bench.settings(), QStringLiteral("idle"), {});
    return {QStringLiteral("4 spreadsheet export"), QStringLiteral("%1 persons").arg(persons), QString(), p, b,
            QStringLiteral("≤ 1.3; peak ≤ idle + 50"),
            QStringLiteral("%1 (idle %2)").arg(exportKb / 1024).arg(idleKb / 1024)};
}

// The all-heads report drawn bare from its query: the layout's texts at the layout's positions,
// a page break after as many rows as the layout's page holds.
void barePdf(const Database &db, const QString &file)
{
    const ReportTemplate &t = ReportTemplates::allHeads();
    QSqlQuery q(db.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select  ahli.nokadpengenalan, ahli.nama, akaun.lastyuran, akaun.noahli,"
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
    const double mm = pdf.logicalDpiY() / 25.4;
    QFont body(t.fontFamily, int(t.pointSize));
    QFont title(t.fontFamily, int(t.title.items[0].pointSize));
    title.setBold(true);
    QPen pen(Qt::black);
    pen.setWidthF(0.2 * mm);
    painter.setPen(pen);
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
    header(t.title.height);

    const double usable = QPageSize(t.pageSize).size(QPageSize::Millimeter).width() - t.margins.top() -
                          t.margins.bottom(); // landscape: the page's width is its height
    int pageRows = int((usable - t.title.height - t.header.height + 1e-6) / t.data.height);
    const int otherRows = int((usable - t.header.height + 1e-6) / t.data.height);
    double y = t.title.height + t.header.height;
    int onPage = 0;
    int number = 0;
    painter.setFont(body);
    while (q.next()) {
        if (onPage == pageRows) {
            pdf.newPage();
            header(0);
            y = t.header.height;
            onPage = 0;
            pageRows = otherRows;
        }
        for (int i = 0; i < t.data.items.size(); ++i) {
            const QString text = columnOf[i] < 0 ? QString::number(++number) : q.value(columnOf[i]).toString();
            painter.drawText(rect(t.data.items[i], y), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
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
        const ReportData data = ReportStore(bench.db()).allHeads();
        const PdfExport::Result result =
            PdfExport::write(ReportTemplates::allHeads(), data, dir.filePath(QStringLiteral("all.pdf")));
        if (!result.written)
            throw std::runtime_error(("all-heads PDF: " + result.error).toStdString());
    };
    auto bare = [&] { barePdf(bench.db(), dir.filePath(QStringLiteral("bare.pdf"))); };
    const auto [p, b] = rounds(roundCount, program, bare);
    return {QStringLiteral("5 all-heads PDF"), QStringLiteral("%1 households").arg(households), QString(), p, b,
            QStringLiteral("≤ 1.5"), QString()};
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
    const QList<SummaryStore::Statement> statements = {
        store.statusStatement(year), store.perYearStatement(year), store.monthsStatement(year)};
    auto bare = [&] {
        qsizetype fields = 0;
        for (const SummaryStore::Statement &s : statements) {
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
    const auto [w, wb] = rounds(roundCount, window, bare);
    const auto [f, fb] = rounds(roundCount, figures, bare);
    const QString size = QStringLiteral("%1 households").arg(households);
    return {{QStringLiteral("9 summary window opened"), size, QString(), w, wb, QStringLiteral("< 1000 ms"),
             QString()},
            {QStringLiteral("9 summary figures read"), size, QString(), f, fb, QStringLiteral("≤ 1.5"),
             QString()}};
}

// 6. Start-up to the login window shown, in a child process each time, against a bare Qt
// program opening one window: timed from the child's start to its line saying the window is on
// screen. The child reports its peak resident size there.
Row startUp(BenchDatabase &bench, int roundCount)
{
    qint64 peakProgram = 0, peakBare = 0;
    auto child = [&](const QString &mode, qint64 &peak) {
        double ms = 0;
        peak = std::max(peak, runChildProcess(bench.settings(), mode, {}, &ms));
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
    return {QStringLiteral("6 start-up to login"), QStringLiteral("offscreen"), QString(), median(p), median(b),
            QStringLiteral("≤ 1.5"), QStringLiteral("%1 (bare %2)").arg(peakProgram / 1024).arg(peakBare / 1024)};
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
    const QString mode = args.value(QStringLiteral("child"));
    if (mode == QLatin1String("idle") || mode == QLatin1String("export")) {
        Database db = Database::open(context.settings, QStringLiteral("bench_child"));
        if (mode == QLatin1String("export"))
            RegisterWorkbook::save(db, args.value(QStringLiteral("file")));
        out << peakKb() << Qt::endl;
        db.close();
        return 0;
    }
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

// Each backend's rows in the order of the workloads' numbers, whatever order they ran in.
void printTable(QList<Row> rows)
{
    QStringList backends;
    for (const Row &r : rows)
        if (!backends.contains(r.backend))
            backends << r.backend;
    std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
        return std::pair(backends.indexOf(a.backend), a.workload.left(1)) <
               std::pair(backends.indexOf(b.backend), b.workload.left(1));
    });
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
        {QStringLiteral("workloads"), QStringLiteral("Workload numbers to run (default 1,2,3,4,5,6,9)."),
         QStringLiteral("list"), QStringLiteral("1,2,3,4,5,6,9")},
        {QStringLiteral("child"), QStringLiteral("Internal: one child process of a workload."), QStringLiteral("mode")},
        {QStringLiteral("driver"), QString(), QStringLiteral("v")},
        {QStringLiteral("path"), QString(), QStringLiteral("v")},
        {QStringLiteral("host"), QString(), QStringLiteral("v")},
        {QStringLiteral("port"), QString(), QStringLiteral("v")},
        {QStringLiteral("name"), QString(), QStringLiteral("v")},
        {QStringLiteral("user"), QString(), QStringLiteral("v")},
        {QStringLiteral("file"), QString(), QStringLiteral("v")},
    });
    args.process(app);
    if (args.isSet(QStringLiteral("child")))
        return runChild(args);

    const int households = std::max(1, args.value(QStringLiteral("households")).toInt());
    const int roundCount = std::max(1, args.value(QStringLiteral("rounds")).toInt());
    const int payments = std::max(1, args.value(QStringLiteral("payments")).toInt());
    const QStringList backends = args.value(QStringLiteral("backends")).split(u',', Qt::SkipEmptyParts);
    const QStringList workloads = args.value(QStringLiteral("workloads")).split(u',', Qt::SkipEmptyParts);

    // The sizes the workloads name for 20,000 households, scaled with --households.
    const double scale = households / 20000.0;
    const int searchSmall = std::max(100, int(20000 * scale + 0.5));
    const int searchLarge = 10 * searchSmall;
    const int exportPersons = 5 * searchSmall;

    QList<Row> rows;
    try {
        for (const QString &backend : backends) {
            BenchDatabase bench(backend);
            const Seeder seeder(bench.db());
            // The register grows from stage to stage; each workload runs at the size it names.
            const auto grow = [&](int toHouseholds, int toPersons) {
                Seeder::Counts counts;
                const double ms = timeMs([&] { counts = seeder.grow(toHouseholds, toPersons); });
                err << backend << ": " << counts.households << " households, " << counts.persons << " persons, "
                    << counts.ledgerRows << " ledger rows (grown in " << QString::number(ms / 1000, 'f', 1) << " s)"
                    << Qt::endl;
                return counts;
            };
            const auto add = [&](Row r) {
                r.backend = backend;
                err << r.workload << " " << r.size << " (" << backend << "): " << QString::number(r.median, 'f', 1)
                    << " ms vs " << QString::number(r.baseline, 'f', 1) << " ms" << Qt::endl;
                rows << r;
            };

            // Ten searches for the prefix that finds the same persons at every size.
            const QStringList probe(searchPrefixes.size(), QLatin1String(Seeder::ProbePrefix));
            const auto wanted = [&](int n) { return workloads.contains(QString::number(n)); };
            Row searchAtSmall, probeAtSmall;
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
            if (wanted(6))
                add(startUp(bench, roundCount));
            if (wanted(9))
                for (const Row &r : summary(bench, households, roundCount))
                    add(r);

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
            // The program's own time at the large size against the small; the baseline column
            // holds the small size's time.
            const QString sizes = QStringLiteral("%1 vs %2 persons").arg(large.persons).arg(small.persons);
            add({QStringLiteral("3 search growth, 1 in 1000 found"), sizes, QString(), searchAtLarge.median,
                 searchAtSmall.median, QStringLiteral("≤ 2"), QString()});
            add({QStringLiteral("3 search growth, same persons found"), sizes, QString(),
                 probeAtLarge.median, probeAtSmall.median, QStringLiteral("≤ 2"), QString()});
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
