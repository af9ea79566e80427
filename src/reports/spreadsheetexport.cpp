/*
 * Exports the whole register to a workbook on a worker thread while the main window stays usable.
 * ExportTableToExcel sets up the status bar, then starts a QThread that opens its own database
 * connection and runs RegisterWorkbook::save. Progress is posted back to this object's thread and
 * shown by showProgress. When the thread ends, threadFinished frees it, resets the cursor, label
 * and bar, and reports success or failure. The worker writes m_failure; m_cancel is the flag it
 * reads to stop early, and it is set only by the destructor.
 */
#include "spreadsheetexport.h"

#include "registerworkbook.h"
#include "ui/failure.h"
#include "ui/messageservice.h"

#include <QAtomicInteger>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QWidget>

namespace {
// Gives each export thread's connection a distinct name; fetchAndAddRelaxed returns the old value,
// so the first export uses khairat_export_0.
QAtomicInteger<quint32> connectionCounter;
} // namespace

SpreadsheetExport::SpreadsheetExport(AppContext &context, QWidget *window, QLabel *label, QProgressBar *bar,
                                     QObject *parent)
    : QObject(parent), m_context(context), m_window(window), m_label(label), m_bar(bar)
{
}

SpreadsheetExport::~SpreadsheetExport()
{
    if (m_thread) {
        // Asks the workbook writer to stop, then waits for the thread to end before deleting it,
        // so the lambda never uses a destroyed object.
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

QString SpreadsheetExport::filePath() const
{
    QString folder = m_context.settings.outputFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).absoluteFilePath(fileName());
}

void SpreadsheetExport::ExportTableToExcel()
{
    if (m_thread)
        return; // the one under way goes on; its status bar says so
    if (m_window)
        m_window->setCursor(Qt::BusyCursor); // busy, yet the window can be used meanwhile
    if (m_label)
        m_label->setText(QStringLiteral("Sebentar transfer data ke excel....."));
    if (m_bar)
        m_bar->setValue(0);

    m_cancel = false;
    m_file = filePath();
    m_failure.clear();
    // The lambda captures a copy of the handle by value, and the worker opens its own connection
    // from it under the unique name.
    const Database source = m_context.db;
    m_thread = QThread::create([this, source] {
        const QString name = QStringLiteral("khairat_export_%1").arg(connectionCounter.fetchAndAddRelaxed(1));
        try {
            Database own = source.openCopy(name);
            // Any exception closes the worker's connection and is thrown again, so the outer
            // handlers record its message.
            try {
                RegisterWorkbook::save(
                    own, m_file,
                    [this](qint64 done, qint64 total) {
                        // The callback runs on the worker thread; the queued call moves
                        // showProgress to this object's thread, where the widgets may be touched.
                        QMetaObject::invokeMethod(
                            this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
                    },
                    &m_cancel);
            } catch (...) {
                own.close();
                throw;
            }
            own.close();
        } catch (const DbError &e) {
            m_failure = e.message();
        } catch (const RegisterWorkbook::Error &e) {
            m_failure = e.message();
        } catch (const std::exception &e) {
            m_failure = QString::fromLocal8Bit(e.what());
        }
    });
    // finished is emitted from the worker thread, so Qt queues threadFinished onto this object's
    // thread.
    connect(m_thread, &QThread::finished, this, &SpreadsheetExport::threadFinished);
    m_thread->start();
}

void SpreadsheetExport::showProgress(qint64 done, qint64 total)
{
    if (!m_bar || !m_thread)
        return;
    // A person added after the count still moves the bar; an empty register shows no busy bar.
    const int maximum = int(std::max({total, done, qint64(1)}));
    if (m_bar->maximum() != maximum)
        m_bar->setMaximum(maximum);
    m_bar->setValue(int(done));
}

void SpreadsheetExport::threadFinished()
{
    // finished comes as run returns; wait() makes sure the thread has fully ended before it is
    // deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;

    if (m_window)
        m_window->unsetCursor();
    if (m_label)
        m_label->clear();
    if (m_bar)
        m_bar->setValue(0);

    if (!m_failure.isEmpty()) {
        Failure::show(m_context.messages, QStringLiteral("Ralat!.. transfer ke excel gagal.."), m_failure);
    } else {
        if (m_context.settings.exportOpenAfter)
            QDesktopServices::openUrl(QUrl::fromLocalFile(m_file));
        m_context.messages->information(QStringLiteral("Fail transfer ke excel siap...  NAMA FAIL : ") +
                                        QDir::toNativeSeparators(m_file));
    }
    emit finished();
}
