/*
 * Drives the main window, a stack of pages that are built lazily. Each slot starts as an empty
 * widget recorded in m_unbuilt, and ensurePage swaps in the real page the first time it is shown
 * or asked for. Menu items and tool-bar rectangles go through runEntry. It checks AccessRules
 * against the session's level, makes and shows the page, does the entry's extra preparation, then
 * focuses the first field. Every page change runs the reset handlers of some pages and clears the
 * search page. A few entries make reports straight from ReportStore through ReportOutput, without
 * a page.
 */
#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "accessrules.h"
#include "cashbook/expenditurepage.h"
#include "cashbook/otherincomepage.h"
#include "cashbook/positionpage.h"
#include "core/clock.h"
#include "core/datetext.h"
#include "deaths/deathpage.h"
#include "deaths/deathpurgepage.h"
#include "members/changeheadpage.h"
#include "members/feepaymentpage.h"
#include "members/headlistmodel.h"
#include "members/headliststore.h"
#include "members/heirdeletionpage.h"
#include "members/heirpage.h"
#include "members/heirsearchpage.h"
#include "members/membersearchpage.h"
#include "members/newhouseholdpage.h"
#include "members/notespage.h"
#include "members/statuspage.h"
#include "members/updatepage.h"
#include "reports/deathreportpage.h"
#include "reports/reportoutput.h"
#include "reports/reportpreview.h"
#include "reports/reportstore.h"
#include "reports/reporttemplates.h"
#include "reports/savefilechooser.h"
#include "reports/spreadsheetexport.h"
#include "reports/statusreportpage.h"
#include "reports/transactionreportpage.h"
#include "startpage.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/pagebuttons.h"
#include "users/userpage.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Object name and heading of a page, indexed by the Page enum.
struct PageInfo {
    const char *name;
    const char *heading;
};

// Entries must stay in the order of the Page enum. The array is sized PageCount, so one entry too
// many fails to compile. Headings are shown by placeholderPage.
constexpr PageInfo pageTable[MainWindow::PageCount] = {
    {"tc_mula", ""},
    {"tc_ahlibaru", "KEMASUKKAN AHLI BARU"},
    {"tc_waris", "KEMASUKKAN  WARIS AHLI"},
    {"tc_ubh_ahli", "SELENGGARA DATA AHLI DAN WARIS"},
    {"tc_padam", "PADAM REKOD WARIS"},
    {"tc_ubahstatus", "UBAH STATUS AHLI (TIDAK TERLIBAT TRANSAKSI- HANYA UNTUK PEMBETULAN(BACKDOOR))"},
    {"tc_mati", "DAFTAR KEMATIAN"},
    {"tc_cari", "CARI AHLI BERDASARKAN 3 ABJAD MULA NAMA"},
    {"tc_note", "PEMBERSIHAN DATA LAMA"},
    {"tc_rep_aktif", "LAPURAN KEDUDUKAN STATUS AHLI"},
    {"tc_rep_mati", "SENARAI KEMATIAN MENGIKUT TAHUN"},
    {"tc_bayaryuran", "PEMBAYARAN YURAN OLEH AHLI"},
    {"tc_adduser", "SELENGGARA PENGGUNAAN SISTEM"},
    {"tc_masuk", "KEMASUKKAN WANG SELAIN YURAN"},
    {"tc_cariwaris", "CARI WARIS BERDASARKAN 3 ABJAD MULA NAMA"},
    {"tc_keluar", "PENGELUARAN WANG SELAIN SUMBANGAN KHAIRAT"},
    {"tc_duitsemasa", "KEDUDUKAN KEWANGAN SEMASA"},
    {"tc_lap_transaksi", "LAPURAN TRANSAKI KELUAR/MASUK"},
    {"tc_tukar", "PERTUKARAN KETUA AHLI (TANPA MATI)"},
    {"tc_ct", "SENARAI AHLI YG ADA CATITAN"},
};

// The page lists of heads that get_ahli fills, by its argument.
struct HeadListTarget {
    // Compared with get_ahli's argument: "4", for instance, fills c_icketua on the tc_bayaryuran
    // page.
    const char *which;
    MainWindow::Page page;
    const char *combo;
    bool longForm; // with the household id, for the pages that need it
};

// get_ahli stops at the first matching row, so each value of which should appear once.
constexpr HeadListTarget headListTargets[] = {
    {"1", MainWindow::tc_waris, "cb_ketua", true},
    {"2", MainWindow::tc_ubh_ahli, "cb_ubah", false},
    {"3", MainWindow::tc_ubahstatus, "cb_status", false},
    {"4", MainWindow::tc_bayaryuran, "c_icketua", false},
    {"5", MainWindow::tc_tukar, "cbox_ketua", true},
};

// The cancel handlers that return a page to its entry state, run in this order on a page change.
struct PageReset {
    MainWindow::Page page;
    // The signature as the meta-object lists it, with "()"; TCChange chops the brackets off before
    // invoking it.
    const char *slot;
};

// Only these three pages are reset; the order here is the order in which their handlers run.
constexpr PageReset pageResets[] = {
    {MainWindow::tc_ahlibaru, "bt_cancelahliClick()"},
    {MainWindow::tc_mati, "bt_btl_matiClick()"},
    {MainWindow::tc_ubh_ahli, "batalubahClick()"},
};

// The resets put the focus into their own pages, hidden but for the one shown: keys typed then
// would land on a hidden page.
void dropFocusFromHiddenPages(QStackedWidget *stack)
{
    // Focus is dropped only when it lies inside the stack but outside the current page; focus in a
    // menu or a dialog is left alone.
    QWidget *focus = QApplication::focusWidget();
    QWidget *shown = stack->currentWidget();
    if (focus && stack->isAncestorOf(focus) && !(shown && shown->isAncestorOf(focus)))
        focus->clearFocus();
}
} // namespace

// No bounds check: index must lie in 0..PageCount-1.
QString MainWindow::pageName(int index)
{
    return QString::fromLatin1(pageTable[index].name);
}
QString MainWindow::pageHeading(int index)
{
    return QString::fromLatin1(pageTable[index].heading);
}

MainWindow::MainWindow(AppContext &context, QWidget *parent)
    : QMainWindow(parent), m_context(context), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Set before the pages are made under it, so that each widget is styled once.
    ui->TC->setStyleSheet(PageButtons::styleSheet());
    // The empty slot widgets must exist before a current index can be set.
    createPages();
    setUpFrame();
    // Index tc_mula is current already, so this builds nothing. The start page is made later
    // through ensurePage.
    ui->TC->setCurrentIndex(tc_mula);
    connectEntries();
    connectDataEntries();
    // Connected after the ensurePage listener made in createPages, so TCChange always finds the
    // real page in place.
    connect(ui->TC, &QStackedWidget::currentChanged, this, &MainWindow::TCChange);
}

MainWindow::~MainWindow()
{
    delete ui;
}

// Builds every page not yet made before returning the stack, so the first call can be slow.
QStackedWidget *MainWindow::pages()
{
    for (int i = 0; i < PageCount; ++i)
        ensurePage(i);
    return ui->TC;
}

// Only enables actions; nothing is disabled here, and an entry without a matching action is
// skipped.
void MainWindow::enableEntriesForLevel(const QString &level)
{
    for (const QString &entry : AccessRules::enabledAtLogin(level))
        if (auto *action = findChild<QAction *>(entry))
            action->setEnabled(true);
}

void MainWindow::createPages()
{
    // No page is made now, so that the login shows at once: each is made the first time it is
    // shown or asked for (ensurePage), the start page when the window is first shown. Until then
    // its place in the stack holds an empty stand-in without a name.
    for (int i = 0; i < PageCount; ++i) {
        // Has no object name, so findChild by page name never finds an unbuilt slot.
        auto *standIn = new QWidget(ui->TC);
        m_unbuilt[i] = standIn;
        ui->TC->addWidget(standIn);
    }
    // Before any other listener, so that they all meet the page itself.
    connect(ui->TC, &QStackedWidget::currentChanged, this, [this](int index) { ensurePage(index); });
}

// Each page gets ui->TC as parent. The update and member search pages also have historyRequested
// wired to showHistory, each with its own button name. An index without a case gets a placeholder
// page.
QWidget *MainWindow::buildPage(int index)
{
    // Each page is made under the stack: one made alone and put there afterwards would have all
    // its widgets styled a second time.
    switch (index) {
    case tc_mula:
        return new StartPage(m_context.settings, ui->TC);
    case tc_ahlibaru:
        return new NewHouseholdPage(m_context, ui->TC);
    case tc_waris:
        return new HeirPage(m_context, ui->TC);
    case tc_bayaryuran:
        return new FeePaymentPage(m_context, ui->TC);
    case tc_masuk:
        return new OtherIncomePage(m_context, ui->TC);
    case tc_keluar:
        return new ExpenditurePage(m_context, ui->TC);
    case tc_duitsemasa:
        return new PositionPage(m_context, ui->TC);
    case tc_rep_aktif:
        return new StatusReportPage(m_context, ui->TC);
    case tc_rep_mati:
        return new DeathReportPage(m_context, ui->TC);
    case tc_lap_transaksi:
        return new TransactionReportPage(m_context, ui->TC);
    case tc_adduser:
        return new UserPage(m_context, ui->TC);
    case tc_ubh_ahli: {
        auto *update = new UpdatePage(m_context, ui->TC);
        connect(update, &UpdatePage::historyRequested, this,
                [this](const QString &ic) { showHistory(QStringLiteral("bt_sejarahubah"), ic); });
        return update;
    }
    case tc_padam:
        return new HeirDeletionPage(m_context, ui->TC);
    case tc_ubahstatus:
        return new StatusPage(m_context, ui->TC);
    case tc_ct:
        return new NotesPage(m_context, ui->TC);
    case tc_cari: {
        auto *search = new MemberSearchPage(m_context, ui->TC);
        connect(search, &MemberSearchPage::historyRequested, this,
                [this](const QString &ic) { showHistory(QStringLiteral("bt_sejarahcari"), ic); });
        return search;
    }
    case tc_cariwaris:
        return new HeirSearchPage(m_context, ui->TC);
    case tc_tukar:
        return new ChangeHeadPage(m_context, ui->TC);
    case tc_mati:
        return new DeathPage(m_context, ui->TC);
    case tc_note:
        return new DeathPurgePage(m_context, ui->TC);
    default:
        return placeholderPage(index);
    }
}

// Returns the page at index, building it on first use; null only for an index out of range.
QWidget *MainWindow::ensurePage(int index)
{
    if (index < 0 || index >= PageCount)
        return nullptr;
    QWidget *standIn = m_unbuilt[index];
    const int at = standIn ? ui->TC->indexOf(standIn) : -1;
    // The slot widget is gone from the stack: the page was made already, or something else took
    // that place.
    if (at < 0)
        return ui->TC->widget(index); // made already, or its place taken by another widget
    // Cleared before buildPage, so a call made while the page is being built does not build it a
    // second time.
    m_unbuilt[index] = nullptr;
    QWidget *page = buildPage(index);
    {
        // The page takes the stand-in's place, shown if it was: nobody hears of the swap.
        const QSignalBlocker quiet(ui->TC);
        const bool shown = ui->TC->currentWidget() == standIn;
        // Inserting at the same index pushes the slot widget one place on; removing it leaves the
        // page exactly at index.
        ui->TC->insertWidget(at, page);
        if (shown)
            ui->TC->setCurrentWidget(page);
        ui->TC->removeWidget(standIn);
    }
    // removeWidget only takes the widget out of the stack, so it is deleted here.
    delete standIn;
    return page;
}

QWidget *MainWindow::placeholderPage(int index)
{
    // Made without a parent; insertWidget in ensurePage puts it under the stack. Unlike a slot
    // widget it is named, so lookups by page name find it.
    auto *page = new QWidget;
    page->setObjectName(pageName(index));
    auto *layout = new QVBoxLayout(page);
    auto *heading = new QLabel(pageHeading(index), page);
    heading->setObjectName(pageName(index) + QStringLiteral("_heading"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(14);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);
    layout->addStretch();
    return page;
}

void MainWindow::connectEntries()
{
    // Every menu item and tool-bar rectangle paired with its handler, all connected to triggered.
    const std::pair<QAction *, void (MainWindow::*)()> entries[] = {
        {ui->MenuItem3, &MainWindow::MenuItem3Click},     {ui->MenuItem6, &MainWindow::MenuItem6Click},
        {ui->MenuItem7, &MainWindow::MenuItem7Click},     {ui->MenuItem18, &MainWindow::MenuItem18Click},
        {ui->MenuItem21, &MainWindow::MenuItem21Click},   {ui->MenuItem9, &MainWindow::MenuItem9Click},
        {ui->MenuItem13, &MainWindow::MenuItem13Click},   {ui->MenuItem16, &MainWindow::MenuItem16Click},
        {ui->MenuItem23, &MainWindow::MenuItem23Click},   {ui->MenuItem32, &MainWindow::MenuItem32Click},
        {ui->MenuItem17, &MainWindow::MenuItem17Click},   {ui->MenuItem24, &MainWindow::MenuItem24Click},
        {ui->MenuItem27, &MainWindow::MenuItem27Click},   {ui->MenuItem33, &MainWindow::MenuItem33Click},
        {ui->MenuItem34, &MainWindow::MenuItem34Click},   {ui->MenuItem11, &MainWindow::MenuItem11Click},
        {ui->MenuItem14, &MainWindow::MenuItem14Click},   {ui->MenuItem2, &MainWindow::MenuItem2Click},
        {ui->MenuItem29, &MainWindow::MenuItem29Click},   {ui->MenuItem30, &MainWindow::MenuItem30Click},
        {ui->Rectangle11, &MainWindow::Rectangle11Click}, {ui->Rectangle17, &MainWindow::Rectangle17Click},
        {ui->Rectangle15, &MainWindow::Rectangle15Click}, {ui->Rectangle14, &MainWindow::Rectangle14Click},
        {ui->Rectangle42, &MainWindow::Rectangle42Click}, {ui->Rectangle13, &MainWindow::Rectangle13Click},
        {ui->Rectangle12, &MainWindow::Rectangle12Click}, {ui->Rectangle19, &MainWindow::Rectangle19Click},
        {ui->Rectangle37, &MainWindow::Rectangle37Click}, {ui->Rectangle21, &MainWindow::Rectangle21Click},
        {ui->Rectangle23, &MainWindow::Rectangle23Click}, {ui->Rectangle24, &MainWindow::Rectangle24Click},
        {ui->Rectangle25, &MainWindow::Rectangle25Click}, {ui->Rectangle33, &MainWindow::Rectangle33Click},
        {ui->Rectangle39, &MainWindow::Rectangle39Click}, {ui->Rectangle27, &MainWindow::Rectangle27Click},
    };
    for (const auto &[action, slot] : entries)
        connect(action, &QAction::triggered, this, slot);
}

// Looks up the entry's rule and checks the session's level. When refused, the rule's own message
// is shown and false returned.
bool MainWindow::admits(const QString &entry)
{
    const AccessRules::EntryRule *rule = AccessRules::find(entry);
    Q_ASSERT(rule);
    if (AccessRules::allows(*rule, m_context.session.userLevel))
        return true;
    m_context.messages->information(rule->refusal);
    return false;
}

// Shows the entry's page after the access check. Entries whose rule has no page stop after the
// check.
void MainWindow::runEntry(const QString &entry)
{
    if (!admits(entry))
        return;
    const AccessRules::EntryRule *rule = AccessRules::find(entry);
    if (rule->page == AccessRules::NoPage)
        return;
    // Made first: the start page is already the current index before it is first made.
    QWidget *page = ensurePage(rule->page);
    // The currentChanged listener's own ensurePage call then finds the page built and does
    // nothing.
    ui->TC->setCurrentIndex(rule->page);

    // A missing date field is skipped without a message.
    const auto setToday = [page](const char *name) {
        if (auto *edit = page->findChild<QDateTimeEdit *>(QString::fromLatin1(name)))
            edit->setDate(Clock::today());
    };
    switch (rule->extra) {
    case AccessRules::Extra::None:
        break;
    case AccessRules::Extra::Heads:
        // Fills the heads list that rule->heads names in headListTargets, building that page if
        // needed.
        get_ahli(rule->heads);
        break;
    case AccessRules::Extra::ReceiptDate:
        setToday("dt_terima");
        break;
    case AccessRules::Extra::PaymentMoment:
        // This field takes the current date and time, not the date alone.
        if (auto *edit = page->findChild<QDateTimeEdit *>(QStringLiteral("DateEdit2")))
            edit->setDateTime(Clock::now());
        break;
    case AccessRules::Extra::PositionDate:
        if (auto *label = page->findChild<QLabel *>(QStringLiteral("l_trk")))
            label->setText(DateText::shortDate(Clock::today()));
        break;
    case AccessRules::Extra::ReportDates:
        setToday("Datedari");
        setToday("datehingga");
        break;
    }
    // Last, so that focus placed by get_ahli or the date fields is kept.
    focusFirstField(page);
}

// A page opened from the menu or the tool bar takes the keyboard at its first usable field,
// unless its own preparation already put the focus inside it.
void MainWindow::focusFirstField(QWidget *page)
{
    // Focus already inside the page, from its own preparation, is left where it is.
    QWidget *focused = QApplication::focusWidget();
    if (focused && page->isAncestorOf(focused))
        return;
    // Walks the focus chain from the page until it comes back round to it. The first widget inside
    // the page that is enabled, visible and takes Tab focus gets the focus.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Each menu handler passes its own object name, which is the key of its rule in AccessRules.
void MainWindow::MenuItem3Click()
{
    runEntry(QStringLiteral("MenuItem3"));
}
void MainWindow::MenuItem6Click()
{
    runEntry(QStringLiteral("MenuItem6"));
}
void MainWindow::MenuItem7Click()
{
    runEntry(QStringLiteral("MenuItem7"));
}
void MainWindow::MenuItem18Click()
{
    runEntry(QStringLiteral("MenuItem18"));
}
void MainWindow::MenuItem21Click()
{
    runEntry(QStringLiteral("MenuItem21"));
}
void MainWindow::MenuItem9Click()
{
    runEntry(QStringLiteral("MenuItem9"));
}
void MainWindow::MenuItem13Click()
{
    runEntry(QStringLiteral("MenuItem13"));
}
void MainWindow::MenuItem16Click()
{
    runEntry(QStringLiteral("MenuItem16"));
}
void MainWindow::MenuItem23Click()
{
    runEntry(QStringLiteral("MenuItem23"));
}
void MainWindow::MenuItem32Click()
{
    runEntry(QStringLiteral("MenuItem32"));
}
void MainWindow::MenuItem17Click()
{
    runEntry(QStringLiteral("MenuItem17"));
}
void MainWindow::MenuItem24Click()
{
    runEntry(QStringLiteral("MenuItem24"));
}
void MainWindow::MenuItem27Click()
{
    runEntry(QStringLiteral("MenuItem27"));
}
void MainWindow::MenuItem11Click()
{
    runEntry(QStringLiteral("MenuItem11"));
}
void MainWindow::MenuItem14Click()
{
    runEntry(QStringLiteral("MenuItem14"));
}
void MainWindow::MenuItem29Click()
{
    runEntry(QStringLiteral("MenuItem29"));
}
void MainWindow::MenuItem30Click()
{
    runEntry(QStringLiteral("MenuItem30"));
}

// The tool-bar rectangles work the same way, keyed by their own names.
void MainWindow::Rectangle11Click()
{
    runEntry(QStringLiteral("Rectangle11"));
}
void MainWindow::Rectangle17Click()
{
    runEntry(QStringLiteral("Rectangle17"));
}
void MainWindow::Rectangle15Click()
{
    runEntry(QStringLiteral("Rectangle15"));
}
void MainWindow::Rectangle14Click()
{
    runEntry(QStringLiteral("Rectangle14"));
}
void MainWindow::Rectangle42Click()
{
    runEntry(QStringLiteral("Rectangle42"));
}
void MainWindow::Rectangle13Click()
{
    runEntry(QStringLiteral("Rectangle13"));
}
void MainWindow::Rectangle12Click()
{
    runEntry(QStringLiteral("Rectangle12"));
}
void MainWindow::Rectangle19Click()
{
    runEntry(QStringLiteral("Rectangle19"));
}
void MainWindow::Rectangle37Click()
{
    runEntry(QStringLiteral("Rectangle37"));
}
void MainWindow::Rectangle21Click()
{
    runEntry(QStringLiteral("Rectangle21"));
}
void MainWindow::Rectangle24Click()
{
    runEntry(QStringLiteral("Rectangle24"));
}
void MainWindow::Rectangle25Click()
{
    runEntry(QStringLiteral("Rectangle25"));
}
void MainWindow::Rectangle27Click()
{
    runEntry(QStringLiteral("Rectangle27"));
}

// The reports below run without a page; each run reads the register afresh.
namespace {
// Only DbError is caught and shown, then nullopt is returned; any other exception goes on up to
// the caller.
std::optional<ReportData> readReport(AppContext &context, ReportData (ReportStore::*query)() const)
{
    try {
        return (ReportStore(context.db).*query)();
    } catch (const DbError &e) {
        Failure::show(context.messages, QStringLiteral("Ralat!.. lapuran tidak dapat dijana."), e.message());
        return std::nullopt;
    }
}
} // namespace

void MainWindow::MenuItem33Click()
{
    // Runs the query afresh each time; nothing is cached between runs.
    std::optional<ReportData> rows = readReport(m_context, &ReportStore::allHeads);
    if (!rows)
        return;
    // The preview holds the rows and lets them go as it closes.
    ReportOutput::preview(m_context, ReportTemplates::allHeads(), std::move(*rows), this);
}

void MainWindow::MenuItem34Click()
{
    const std::optional<ReportData> rows = readReport(m_context, &ReportStore::allHeads);
    if (!rows)
        return;
    const ReportTemplate &layout = ReportTemplates::allHeads();
    // The path is chosen before anything is written; an empty path means the clerk turned back,
    // and nothing more happens.
    const QString path = SaveFileChooser::choose(this, ReportOutput::pathIn(m_context, layout.pdfName));
    MessageService *messages = m_context.messages;
    const auto done = [messages](const PdfExport::Result &result) {
        // Told only of a file written: a clerk who turned back has nothing to be told, and a
        // failure has been shown instead.
        if (result.written)
            messages->information(ReportOutput::doneMessage());
    };
    if (path.isEmpty())
        return;
    // done runs with the result, and says something only when a file was written.
    ReportOutput::writeChosenPdf(m_context, layout, *rows, path, this, done);
}

void MainWindow::MenuItem2Click()
{
    std::optional<ReportData> rows = readReport(m_context, &ReportStore::headsWithoutHeirs);
    if (!rows)
        return;
    ReportOutput::preview(m_context, ReportTemplates::withoutHeirs(), std::move(*rows), this);
}

// Shows the same report as MenuItem33.
void MainWindow::Rectangle23Click()
{
    MenuItem33Click();
}
void MainWindow::Rectangle33Click()
{
    MenuItem2Click();
}
// Starts the spreadsheet export through m_export.
void MainWindow::Rectangle39Click()
{
    ExportTableToExcel();
} // spreadsheet export

// Fills one page's heads combo, picked by which from headListTargets.
void MainWindow::get_ahli(const QString &which)
{
    QList<HeadListStore::Head> heads;
    try {
        // Read before the page is looked up. On a DbError every list keeps its entries.
        heads = HeadListStore(m_context.db).heads();
    } catch (const DbError &e) {
        Failure::show(m_context.messages, QString(), e.message()); // the list keeps what it showed
        return;
    }
    for (const HeadListTarget &target : headListTargets) {
        if (which != QLatin1String(target.which))
            continue;
        // Building the page here makes sure the combo exists even for a page never shown yet.
        QWidget *page = ensurePage(target.page);
        auto *combo = page ? page->findChild<QComboBox *>(QString::fromLatin1(target.combo)) : nullptr;
        if (!combo)
            return;
        combo->clear();
        // The page hears of the emptied list, not of each entry added; nothing is chosen after.
        const QSignalBlocker quiet(combo);
        // The heads go to the list as read, in one change; each entry's text is made when the
        // list shows it.
        auto *model = qobject_cast<HeadListModel *>(combo->model());
        if (!model) {
            model = new HeadListModel(combo);
            combo->setModel(model);
        }
        // The heads are moved in; this is safe because the loop returns right after.
        model->setHeads(std::move(heads), target.longForm);
        // No head is chosen after a refill, so the clerk has to pick one.
        combo->setCurrentIndex(-1);
        return;
    }
}

// Runs after every change of current page, after ensurePage has built it.
void MainWindow::TCChange()
{
    // Pages not built yet have no cancel handler.
    for (const PageReset &reset : pageResets) {
        QWidget *page = ui->TC->widget(reset.page);
        // An unbuilt slot widget has no such method, so pages never opened are skipped.
        if (page && page->metaObject()->indexOfMethod(reset.slot) >= 0)
            QMetaObject::invokeMethod(page, QByteArray(reset.slot).chopped(2).constData());
    }
    // After the resets, because they move the focus into their own pages.
    dropFocusFromHiddenPages(ui->TC);
    // The member search page is cleared on every page change, including a change to that page
    // itself.
    if (QWidget *search = ui->TC->widget(tc_cari)) {
        if (auto *edit = search->findChild<QLineEdit *>(QStringLiteral("Edit2")))
            edit->clear();
        for (const char *grid : {"strgrd1", "strgrd2"})
            if (auto *table = search->findChild<QTableWidget *>(QString::fromLatin1(grid)))
                table->setRowCount(0);
    }
}

// Reads the register afresh each time; one export at a time.
void MainWindow::ExportTableToExcel()
{
    m_export->ExportTableToExcel();
}
