// The main window's safe keeping of the books: backup, restore and the integrity check.
#include "mainwindow.h"

#include "core/clock.h"
#include "core/datetext.h"
#include "core/log.h"
#include "core/money.h"
#include "db/backup.h"
#include "db/integritycheck.h"
#include "reports/arrearswindow.h"
#include "reports/householdhistorywindow.h"
#include "members/importwindow.h"
#include "reports/audittrailwindow.h"
#include "reports/receiptwindow.h"
#include "reports/statementwindow.h"
#include "reports/summarywindow.h"
#include "ui/failure.h"
#include "ui/filedialogs.h"
#include "ui/messageservice.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds one "table: rows" item per table, in the order Backup::tables() gives, joined by ", ". A
// summary holding 12 and 30 rows for tables A and B gives "A: 12, B: 30". A table absent from
// s.rows gets the default value that rows.value() returns.
QString countsText(const Backup::Summary &s)
{
    QStringList parts;
    for (const QString &table : Backup::tables())
        parts << QStringLiteral("%1: %2").arg(table).arg(s.rows.value(table));
    return parts.join(QStringLiteral(", "));
}
} // namespace

void MainWindow::connectDataEntries()
{
    // These real dialogs are the defaults, and tests may assign their own choosers afterwards.
    // This must run before any backup or restore slot, because calling an empty std::function
    // throws std::bad_function_call.
    chooseBackupFolder = [this](const QString &proposed) {
        return FileDialogs::existingDirectory(this, QStringLiteral("Pilih folder sandaran"), proposed);
    };
    chooseBackupFile = [this](const QString &folder) {
        return FileDialogs::openFileName(this, QStringLiteral("Pilih fail sandaran"), folder,
                                         QStringLiteral("Sandaran khairat (khairat-backup-*.sqlite)"));
    };
    connect(ui->MenuItemSandaran, &QAction::triggered, this, &MainWindow::MenuItemSandaranClick);
    connect(ui->MenuItemPulih, &QAction::triggered, this, &MainWindow::MenuItemPulihClick);
    connect(ui->MenuItemSemak, &QAction::triggered, this, &MainWindow::MenuItemSemakClick);
    connect(ui->MenuItemImport, &QAction::triggered, this, &MainWindow::MenuItemImportClick);
    connect(ui->MenuItemJejak, &QAction::triggered, this, &MainWindow::MenuItemJejakClick);
    connect(ui->MenuItemResit, &QAction::triggered, this, &MainWindow::MenuItemResitClick);
    connect(ui->MenuItemPenyata, &QAction::triggered, this, &MainWindow::MenuItemPenyataClick);
    connect(ui->MenuItemRingkasan, &QAction::triggered, this, &MainWindow::MenuItemRingkasanClick);
    connect(ui->RectangleRingkasan, &QAction::triggered, this, &MainWindow::RectangleRingkasanClick);
    connect(ui->MenuItemTertunggak, &QAction::triggered, this, &MainWindow::MenuItemTertunggakClick);
    connect(ui->RectangleTertunggak, &QAction::triggered, this, &MainWindow::RectangleTertunggakClick);
}

// Each caller wraps its own call in a try block. This method only brings the status bar to rest
// and then lets the exception pass on.
void MainWindow::withProgress(const QString &label,
                              const std::function<void(const std::function<void(qint64, qint64)> &)> &work)
{
    // Looks up the status-bar label and progress bar by object name. They must exist before this
    // runs, because their pointers are used without a check.
    auto *text = findChild<QLabel *>(QStringLiteral("Label114"));
    auto *bar = findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    text->setText(label);
    bar->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Every setOverrideCursor pushes onto Qt's cursor stack, so each path out must restore exactly
    // once. That is why this runs both in the catch and after success.
    const auto rest = [text, bar] {
        QApplication::restoreOverrideCursor();
        text->clear();
        bar->setValue(0);
    };
    try {
        // With done 30 and total 120 the bar shows 25. A total of 0 shows 100. Events are
        // processed so the bar repaints, but user input is held back until the task ends.
        work([bar](qint64 done, qint64 total) {
            bar->setMaximum(100);
            bar->setValue(total > 0 ? int(done * 100 / total) : 100);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (...) {
        rest();
        // Rethrows so the caller's handler reports the failure after the bar and cursor are at
        // rest.
        throw;
    }
    rest();
}

void MainWindow::MenuItemSandaranClick()
{
    if (!admits(QStringLiteral("MenuItemSandaran")))
        return;
    // The settings folder is only proposed and the clerk may pick another. An empty answer ends
    // here with nothing written.
    const QString folder = chooseBackupFolder(m_context.settings.backupFolder);
    if (folder.isEmpty())
        return;
    try {
        Backup::Written w;
        // The lambda captures w by reference, so the file name and summary that writeInto returns
        // are available after withProgress returns.
        withProgress(QStringLiteral("Sebentar, sandaran data sedang dibuat....."),
                     [&](const auto &progress) { w = Backup::writeInto(m_context.db, folder, progress); });
        const Backup::Summary &s = w.summary;
        // The native separators show the path as the platform writes it. The empty check shows "-"
        // when there is no ledger balance. The C locale fixes the comma and point of the amount
        // whatever the system locale is.
        m_context.messages->information(
            QStringLiteral("Sandaran data siap dan telah disemak.\nNAMA FAIL : %1\n%2\nBaki akhir lejar: %3")
                .arg(
                    QDir::toNativeSeparators(w.file), countsText(s),
                    s.lastBalance.isEmpty()
                        ? QStringLiteral("-")
                        : Money::fromDb(s.lastBalance).format(QStringLiteral("#,###,#00.00"), QLocale::c())));
    } catch (const std::exception &e) {
        Failure::show(m_context.messages, QStringLiteral("RALAT..Sandaran data gagal."),
                      QString::fromStdString(e.what()));
    }
}

void MainWindow::MenuItemPulihClick()
{
    if (!admits(QStringLiteral("MenuItemPulih")))
        return;
    const QString file = chooseBackupFile(m_context.settings.backupFolder);
    if (file.isEmpty())
        return;
    // The file is examined before the clerk is asked anything. A refusal or unreadable file ends
    // here, and the current data stays untouched.
    Backup::Examination e;
    try {
        // The override cursor is restored by hand in each of the three paths, since nothing
        // restores it automatically.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        e = Backup::examine(file);
        QApplication::restoreOverrideCursor();
    } catch (const DbRefusal &refusal) {
        // Not a complete backup, or one no restore may bring back: said as it is.
        QApplication::restoreOverrideCursor();
        // The refusal's own message reaches both the log and the clerk unchanged.
        Log::write(QStringLiteral("Pemulihan ditolak: %1: %2").arg(file, refusal.message()));
        m_context.messages->error(refusal.message());
        return;
    } catch (const std::exception &error) {
        QApplication::restoreOverrideCursor();
        Failure::show(m_context.messages, QStringLiteral("RALAT..Fail sandaran tidak dapat dibaca."),
                      QString::fromStdString(error.what()));
        return;
    }
    const Backup::Summary &s = e.summary;
    // An invalid date in the summary shows "?" rather than an empty field.
    QString question =
        QStringLiteral("Pulihkan data daripada sandaran bertarikh %1?\n%2\nSemua data sekarang akan diganti; "
                       "sandaran data sekarang dibuat dahulu.")
            .arg(s.taken.isValid() ? DateText::shortDateTime(s.taken) : QStringLiteral("?"), countsText(s));
    // When problems were found, the integrity report goes ahead of the question. The findings flag
    // is also passed on to restore, so it knows it was accepted despite them.
    const bool findings = !e.problems.isEmpty();
    if (findings)
        question = QStringLiteral("Semakan integriti mendapati masalah dalam fail sandaran ini:\n%1\n\n%2")
                       .arg(IntegrityCheck::report(e.problems), question);
    // The answer may arrive after this method has returned, so file and findings are captured by
    // value.
    m_context.messages->confirm(question, [this, file, findings](bool yes) {
        if (!yes)
            return;
        try {
            Backup::Written safety;
            withProgress(QStringLiteral("Sebentar, data sedang dipulihkan....."), [&](const auto &progress) {
                // What is replaced is kept first, in the backup folder.
                QDir().mkpath(m_context.settings.backupFolder);
                // The safety copy gets an empty progress function, so the bar moves only during
                // the restore. If this write throws, the restore never starts.
                safety = Backup::writeInto(m_context.db, m_context.settings.backupFolder, {});
                Backup::restore(m_context.db, file, findings, progress);
            });
            m_context.messages->information(
                QStringLiteral("Data telah dipulihkan.\nSandaran data sebelum pemulihan: %1")
                    .arg(QDir::toNativeSeparators(safety.file)));
        } catch (const DbRefusal &refusal) {
            Log::write(QStringLiteral("Pemulihan ditolak: %1: %2").arg(file, refusal.message()));
            m_context.messages->error(refusal.message());
        } catch (const std::exception &error) {
            // A general failure of either step is reported as leaving the data unchanged.
            Failure::show(m_context.messages,
                          QStringLiteral("RALAT..Pemulihan data gagal. Tiada data diubah."),
                          QString::fromStdString(error.what()));
        }
    });
}

void MainWindow::MenuItemSemakClick()
{
    if (!admits(QStringLiteral("MenuItemSemak")))
        return;
    QList<IntegrityCheck::Problem> problems;
    try {
        // The progress callback is ignored, so the bar stays at 0 while the check runs and only
        // the label and cursor show it is busy.
        withProgress(QStringLiteral("Sebentar, data sedang disemak....."),
                     [&](const auto &) { problems = IntegrityCheck::run(m_context.db); });
    } catch (const std::exception &e) {
        Failure::show(m_context.messages, QStringLiteral("RALAT..Semakan integriti data gagal."),
                      QString::fromStdString(e.what()));
        return;
    }
    // With no problems, IntegrityCheck::report of the empty list is the whole answer, shown in an
    // ordinary message box.
    if (problems.isEmpty()) {
        m_context.messages->information(IntegrityCheck::report(problems));
        return;
    }
    // A list too long for a message box: a window of its own, read-only, to scroll and copy.
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("SemakIntegriti"));
    dialog->setWindowTitle(QStringLiteral("Semakan Integriti Data"));
    // The dialog is parented to the main window and freed when closed, so each check with findings
    // makes a fresh one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(QStringLiteral("Masalah yang ditemui:"), dialog);
    auto *text = new QPlainTextEdit(IntegrityCheck::report(problems), dialog);
    text->setObjectName(QStringLiteral("integrityReport"));
    text->setReadOnly(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Tutup"));
    // The Close button has the reject role, so rejected() is how its click reaches the dialog.
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog->resize(760, 480);
    // Window-modal with show(): the main window is blocked while the dialog is open, but this
    // method returns at once.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

namespace {
// One window of a kind over the main window, brought forward when asked for again.
template <typename Window> void showOne(QWidget *owner, AppContext &context, const QString &name)
{
    // Only direct children of the given type and object name are searched. A new window is made
    // only when none matches.
    auto *window = owner->findChild<Window *>(name, Qt::FindDirectChildrenOnly);
    if (!window) {
        // Parented to the owner, so it lives as long as the main window and is found again by the
        // next call.
        window = new Window(context, owner);
        window->setWindowModality(Qt::NonModal);
    }
    // The whole screen: the list of receipts is long and every button must show.
    window->showMaximized();
    // Raising and activating bring an existing window forward when it lies behind others or
    // another window has focus.
    window->raise();
    window->activateWindow();
}
} // namespace

void MainWindow::MenuItemResitClick()
{
    if (admits(QStringLiteral("MenuItemResit")))
        showOne<ReceiptWindow>(this, m_context, QStringLiteral("ResitBayaran"));
}

void MainWindow::MenuItemImportClick()
{
    if (admits(QStringLiteral("MenuItemImport")))
        showOne<ImportWindow>(this, m_context, QStringLiteral("ImportDataAhli"));
}

void MainWindow::MenuItemJejakClick()
{
    if (admits(QStringLiteral("MenuItemJejak")))
        showOne<AuditTrailWindow>(this, m_context, QStringLiteral("JejakAudit"));
}

void MainWindow::MenuItemPenyataClick()
{
    if (admits(QStringLiteral("MenuItemPenyata")))
        showOne<StatementWindow>(this, m_context, QStringLiteral("PenyataTahunan"));
}

// The menu entry and the tool-bar button share one window name, so they reuse the same window.
// Each is checked against its own entry of the access rules.
void MainWindow::MenuItemRingkasanClick()
{
    if (admits(QStringLiteral("MenuItemRingkasan")))
        showOne<SummaryWindow>(this, m_context, QStringLiteral("RingkasanKhairat"));
}

void MainWindow::RectangleRingkasanClick()
{
    if (admits(QStringLiteral("RectangleRingkasan")))
        showOne<SummaryWindow>(this, m_context, QStringLiteral("RingkasanKhairat"));
}

namespace {
// The list as it stands whenever it is asked for: fees may have been paid since it was last shown.
void showArrears(QWidget *owner, AppContext &context)
{
    const QString name = QStringLiteral("SenaraiYuranTertunggak");
    // Only a window that already exists is refreshed here. A new one is created by showOne.
    if (auto *shown = owner->findChild<ArrearsWindow *>(name, Qt::FindDirectChildrenOnly))
        shown->bt_paparClick();
    showOne<ArrearsWindow>(owner, context, name);
}
} // namespace

void MainWindow::MenuItemTertunggakClick()
{
    if (admits(QStringLiteral("MenuItemTertunggak")))
        showArrears(this, m_context);
}

void MainWindow::RectangleTertunggakClick()
{
    if (admits(QStringLiteral("RectangleTertunggak")))
        showArrears(this, m_context);
}

void MainWindow::showHistory(const QString &entry, const QString &icKetua)
{
    // The caller names its own button as the entry, so the level test follows the button that was
    // pressed.
    if (!admits(entry))
        return;
    auto *window =
        findChild<HouseholdHistoryWindow *>(QStringLiteral("SejarahIsiRumah"), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new HouseholdHistoryWindow(m_context, this);
        window->setWindowModality(Qt::NonModal);
    }
    // When showHousehold returns false the window is left hidden. A newly made window stays a
    // child, and the next call finds it again.
    if (!window->showHousehold(icKetua))
        return;
    window->showMaximized();
    window->raise();
    window->activateWindow();
}
