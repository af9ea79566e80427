/*
 * Lets the clerk browse the audit trail a page at a time, newest page first, narrowed by dates,
 * user, action and member. The newest matching lines can also be previewed, printed or saved as
 * PDF. bt_paparClick() copies the filter from the form into m_filter, which paging and printing
 * then use until the button is pressed again. Each page is read by an id bound: 0 for the first
 * page, then the last id of the page before. m_pageStarts keeps the bound of every page shown, so
 * bt_baruClick() can step back. printData() reads from the newest line again, up to PrintedLines,
 * whatever page is showing.
 */
#include "audittrailwindow.h"

#include "core/clock.h"
#include "core/datetext.h"
#include "reports/reportoutput.h"
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"

#include "ui_audittrailwindow.h"
#include <QDateTime>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString allActions = QStringLiteral("SEMUA");

// Grid column indexes, in the order showPage() fills each row.
enum Column { Masa, Pengguna, Meja, Tindakan, Jadual, Kunci, IcAhli, Seqno, Sebelum, Selepas };

// Stored moments are ISO; the clerk reads the short date with the time.
QString shownMoment(const QString &masa)
{
    // A moment that is not in exactly this form is shown as stored.
    const QDateTime moment = QDateTime::fromString(masa, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return moment.isValid() ? DateText::shortDateTime(moment) : masa;
}
} // namespace

AuditTrailWindow::AuditTrailWindow(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), ui(new Ui::AuditTrailWindow)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    ui->c_tindakan->addItem(allActions);
    ui->c_tindakan->addItems(AuditTrail::actions());
    // The date filter starts off, with its range ready at the last month up to today.
    const QDate today = Clock::today();
    ui->dt_dari->setDisplayFormat(DateText::shortDateFormat());
    ui->dt_hingga->setDisplayFormat(DateText::shortDateFormat());
    ui->dt_dari->setDate(today.addMonths(-1));
    ui->dt_hingga->setDate(today);
    ui->dt_dari->setEnabled(false);
    ui->dt_hingga->setEnabled(false);
    ui->sg_jejak->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The before and after values take the spare width, while the other columns fit their content.
    ui->sg_jejak->horizontalHeader()->setSectionResizeMode(Sebelum, QHeaderView::Stretch);
    ui->sg_jejak->horizontalHeader()->setSectionResizeMode(Selepas, QHeaderView::Stretch);

    connect(ui->ck_tarikh, &QCheckBox::toggled, this, [this](bool on) {
        ui->dt_dari->setEnabled(on);
        ui->dt_hingga->setEnabled(on);
    });
    connect(ui->bt_papar, &QPushButton::clicked, this, &AuditTrailWindow::bt_paparClick);
    // Pressing Enter in either IC box shows the list, just as the button does.
    connect(ui->e_icpengguna, &QLineEdit::returnPressed, this, &AuditTrailWindow::bt_paparClick);
    connect(ui->e_icahli, &QLineEdit::returnPressed, this, &AuditTrailWindow::bt_paparClick);
    connect(ui->bt_baru, &QPushButton::clicked, this, &AuditTrailWindow::bt_baruClick);
    connect(ui->bt_lama, &QPushButton::clicked, this, &AuditTrailWindow::bt_lamaClick);
    connect(ui->bt_pratonton, &QPushButton::clicked, this, &AuditTrailWindow::bt_pratontonClick);
    connect(ui->bt_cetak, &QPushButton::clicked, this, &AuditTrailWindow::bt_cetakClick);
    connect(ui->bt_pdf, &QPushButton::clicked, this, &AuditTrailWindow::bt_pdfClick);
    connect(ui->bt_tutup, &QPushButton::clicked, this, &QDialog::close);
    PageButtons::apply(this);
    // The newest lines at once: a page is read, never the whole trail.
    bt_paparClick();
}

AuditTrailWindow::~AuditTrailWindow()
{
    delete ui;
}

// Flattens a stored JSON object to "key: value" pairs joined by "; ", in the order the object
// iterates its keys. Text that is not a JSON object is shown as it is, and empty text stays empty.
QString AuditTrailWindow::shownValues(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isObject())
        return stored;
    QStringList parts;
    const QJsonObject o = doc.object();
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        parts << QStringLiteral("%1: %2").arg(it.key(), it.value().toVariant().toString());
    return parts.join(QStringLiteral("; "));
}

AuditTrail::Filter AuditTrailWindow::filter() const
{
    AuditTrail::Filter f;
    // The dates bound the filter only while the checkbox is on.
    if (ui->ck_tarikh->isChecked()) {
        f.from = ui->dt_dari->date();
        f.to = ui->dt_hingga->date();
    }
    f.icpengguna = ui->e_icpengguna->text().trimmed();
    f.icahli = ui->e_icahli->text().trimmed();
    // Index 0 is the "SEMUA" entry added first in the constructor, which means any action.
    if (ui->c_tindakan->currentIndex() > 0)
        f.tindakan = ui->c_tindakan->currentText();
    return f;
}

void AuditTrailWindow::bt_paparClick()
{
    // Checked only when the date filter is on, since the dates are ignored otherwise.
    if (ui->ck_tarikh->isChecked() && ui->dt_dari->date() > ui->dt_hingga->date()) {
        m_context.messages->information(QStringLiteral("Tarikh mula mesti sebelum tarikh akhir."));
        return;
    }
    // Because the filter is copied here, editing the form afterwards changes nothing until the
    // button is pressed again. Paging restarts from the newest.
    m_filter = filter();
    m_pageStarts.clear();
    showPage(0);
}

void AuditTrailWindow::bt_baruClick()
{
    // The stack's last entry is the bound of the page showing, so fewer than two entries means
    // this is the newest page.
    if (m_pageStarts.size() < 2)
        return;
    // Drops the current page's bound and takes the one before it, because showPage() pushes that
    // one back. For example, [0, 120, 80] becomes [0], and showPage(120) makes it [0, 120].
    m_pageStarts.removeLast();
    const qint64 start = m_pageStarts.takeLast();
    showPage(start);
}

void AuditTrailWindow::bt_lamaClick()
{
    // m_oldestShown, the id of the page's last line, is the bound for the next, older page.
    if (m_more)
        showPage(m_oldestShown);
}

void AuditTrailWindow::showPage(qint64 beforeId)
{
    QList<AuditTrail::Line> lines;
    try {
        // One line more than a page tells whether an older page follows.
        lines = AuditTrail::lines(m_context.db, m_filter, beforeId, PageLines + 1);
    } catch (const std::exception &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. jejak audit tidak dapat dibaca."),
                      QString::fromStdString(e.what()));
        // On a read failure the grid, the stack and the buttons stay as they were.
        return;
    }
    m_more = lines.size() > PageLines;
    if (m_more)
        lines.removeLast();
    // Pushed only after a successful read, so the stack counts the pages shown, and its size is
    // the page number in the label.
    m_pageStarts.append(beforeId);
    // Set to 0 when the page is empty; bt_lamaClick() uses it only when m_more is set.
    m_oldestShown = lines.isEmpty() ? 0 : lines.last().id;

    QTableWidget *grid = ui->sg_jejak;
    grid->setRowCount(0);
    grid->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const AuditTrail::Stored &v = lines[r].values;
        const QStringList cells = {shownMoment(v.masa),
                                   v.icpengguna,
                                   v.meja,
                                   v.tindakan,
                                   v.jadual,
                                   v.kunci,
                                   v.icahli,
                                   v.seqno,
                                   shownValues(v.sebelum),
                                   shownValues(v.selepas)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Tooltips carry the full before and after values, which the stretched columns may cut
            // short.
            if (c == Sebelum || c == Selepas)
                item->setToolTip(cells[c]);
            grid->setItem(r, c, item);
        }
    }
    ui->l_halaman->setText(lines.isEmpty() ? QStringLiteral("Tiada rekod jejak.")
                                           : QStringLiteral("Halaman %1").arg(m_pageStarts.size()));
    ui->bt_baru->setEnabled(m_pageStarts.size() > 1);
    ui->bt_lama->setEnabled(m_more);
    for (QPushButton *b : {ui->bt_pratonton, ui->bt_cetak, ui->bt_pdf})
        b->setEnabled(!lines.isEmpty());
}

bool AuditTrailWindow::printData(ReportData &data)
{
    QList<AuditTrail::Line> lines;
    try {
        // Bound 0 reads from the newest line, not from the page shown. One line over PrintedLines
        // tells whether the print is cut.
        lines = AuditTrail::lines(m_context.db, m_filter, 0, PrintedLines + 1);
    } catch (const std::exception &e) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. jejak audit tidak dapat dibaca."),
                      QString::fromStdString(e.what()));
        return false;
    }
    const bool cut = lines.size() > PrintedLines;
    if (cut)
        lines.removeLast();
    data.columns = {"masa", "pengguna", "tindakan", "rekod", "icahli", "sebelum", "selepas"};
    for (const AuditTrail::Line &l : lines) {
        const AuditTrail::Stored &v = l.values;
        // Table, key and seqno make one cell. An empty table leaves just the key, and trimmed()
        // drops the space left by an empty table or key.
        QString record = v.jadual.isEmpty() ? v.kunci : v.jadual + QLatin1Char(' ') + v.kunci;
        if (!v.seqno.isEmpty())
            record += QStringLiteral(" (seqno %1)").arg(v.seqno);
        data.values << shownMoment(v.masa) << v.icpengguna << v.tindakan << record.trimmed() << v.icahli
                    << shownValues(v.sebelum) << shownValues(v.selepas);
    }
    // Each active filter is named in the title; with none, the title reads "SEMUA REKOD".
    QStringList said;
    if (m_filter.from.isValid())
        said << QStringLiteral("TARIKH %1 HINGGA %2")
                    .arg(DateText::shortDate(m_filter.from), DateText::shortDate(m_filter.to));
    if (!m_filter.icpengguna.isEmpty())
        said << QStringLiteral("PENGGUNA %1").arg(m_filter.icpengguna);
    if (!m_filter.tindakan.isEmpty())
        said << QStringLiteral("TINDAKAN %1").arg(m_filter.tindakan);
    if (!m_filter.icahli.isEmpty())
        said << QStringLiteral("NO KP AHLI %1").arg(m_filter.icahli);
    data.variables.insert(QStringLiteral("tapisan"),
                          said.isEmpty() ? QStringLiteral("SEMUA REKOD") : said.join(QStringLiteral(", ")));
    // Empty when nothing was cut, so that title line stays blank.
    data.variables.insert(QStringLiteral("had"),
                          cut ? QStringLiteral("Hanya %1 baris terbaru dicetak.").arg(PrintedLines)
                              : QString());
    return true;
}

void AuditTrailWindow::bt_pratontonClick()
{
    ReportData data;
    if (printData(data))
        ReportOutput::preview(m_context, layout(), data, this);
}

void AuditTrailWindow::bt_cetakClick()
{
    ReportData data;
    if (printData(data))
        ReportOutput::print(m_context, layout(), data, this,
                            QStringLiteral("Ralat!.. jejak audit tidak dapat dicetak."));
}

void AuditTrailWindow::bt_pdfClick()
{
    ReportData data;
    if (!printData(data))
        return;
    const QString path = ReportOutput::pathIn(
        m_context,
        QStringLiteral("Jejak_audit_%1.pdf").arg(Clock::now().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    const PdfExport::Result r = ReportOutput::writePdf(m_context, layout(), data, path, this);
    if (r.written)
        m_context.messages->information(QStringLiteral("Jejak audit disimpan dalam PDF.  NAMA FAIL : ") +
                                        path);
}

const ReportTemplate &AuditTrailWindow::layout()
{
    static const ReportTemplate t = [] {
        ReportTemplate t;
        t.name = QStringLiteral("jejak_audit");
        t.pdfName = QStringLiteral("Jejak_audit.pdf");
        t.orientation = QPageLayout::Landscape;
        t.pointSize = 8;
        using K = ReportItem::Kind;
        // Every item is clipped to its box, so long values do not spill into the next column.
        const auto item = [](auto &&...a) {
            ReportItem i = ReportItem::at(5, a...);
            i.clip = true;
            return i;
        };
        t.title.height = 19;
        t.title.items = {item(K::Text, QStringLiteral("JEJAK AUDIT"), 0, 120, 0, 12, true),
                         item(K::Date, QString(), 237, 40, 0, 9),
                         item(K::Variable, QStringLiteral("tapisan"), 0, 277, 7, 9),
                         item(K::Variable, QStringLiteral("had"), 0, 277, 12, 8)};
        t.title.rules = {{0, 277, 18}};
        t.header.height = 7;
        t.header.rules = {{0, 277, 6}};
        t.data.height = 5;
        struct Col {
            const char *caption;
            K kind;
            const char *field;
            double at, width;
        };
        // The header caption and data item of each column share its left edge and width. The last
        // column ends at 218 + 59 = 277, the width the title rule spans.
        const Col cols[] = {{"BIL", K::LineNo, "", 0, 10},
                            {"MASA", K::Field, "masa", 11, 30},
                            {"PENGGUNA", K::Field, "pengguna", 42, 22},
                            {"TINDAKAN", K::Field, "tindakan", 65, 30},
                            {"REKOD", K::Field, "rekod", 96, 35},
                            {"NO KP AHLI", K::Field, "icahli", 132, 24},
                            {"SEBELUM", K::Field, "sebelum", 157, 59},
                            {"SELEPAS", K::Field, "selepas", 218, 59}};
        for (const Col &c : cols) {
            t.header.items << item(K::Text, QString::fromLatin1(c.caption), c.at, c.width, 0.5, 0, true);
            t.data.items << item(c.kind, QString::fromLatin1(c.field), c.at, c.width, 0.3);
        }
        return t;
    }();
    return t;
}
