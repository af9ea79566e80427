/*
 * Exports the person register to an xlsx file with libxlsxwriter, and writes other plain text
 * tables the same way. write() reads the register on the calling thread into UTF-8 batches. It
 * passes them through a four-slot Pipe to a second thread, which writes them as string cells. The
 * pipe's mutex and condition variable guard the batches, and the reader looks at done and failure
 * only after joining that thread. save() and saveTable() run the writing inside placed(), which
 * writes under a fresh temporary name in the target folder and renames over the target only after
 * success.
 */
#include "registerworkbook.h"

#include "reportstore.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringEncoder>
#include <array>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#include <xlsxwriter.h>

// Sheet name, headings and widths are indexed by register column, one entry each.
const char *const RegisterWorkbook::SheetName = "my data";
const char *const RegisterWorkbook::Headings[] = {"NO.KP",       "ID WARIS", "WARIS",      "NAMA",
                                                  "NO AHLI",     "ALAMAT",   "NO TELEFON", "LAST YURAN",
                                                  "TAHUN YURAN", "STATUS"};
const double RegisterWorkbook::Widths[] = {15, 8, 7, 40, 8, 80, 25, 10, 7, 11};

// Each table must have exactly one entry per register column, or the write loops would read past
// its end.
static_assert(std::size(RegisterWorkbook::Headings) == ReportStore::RegisterColumns);
static_assert(std::size(RegisterWorkbook::Widths) == ReportStore::RegisterColumns);

namespace {

QString native(const QString &file)
{
    return QDir::toNativeSeparators(file);
}

QString notWritten(const QString &file, const QString &why)
{
    return QStringLiteral("Fail %1 tidak dapat ditulis: %2").arg(native(file), why);
}

// A run of rows as UTF-8 texts, handed from the thread reading the register to the thread
// writing the workbook. Its buffer is kept from run to run: after the first few runs the rows go
// through without any allocation.
struct Batch {
    // Rows held per batch. add() does not check this limit, so the reader hands the batch on as
    // soon as it is full.
    static constexpr int Capacity = 512;
    // Offset that marks a cell with nothing to write.
    static constexpr qint32 Empty = -1;

    int rows = 0;
    qsizetype used = 0;
    // Starts at 64 KiB and only grows; toFill resets used but never the size.
    std::vector<char> text = std::vector<char>(64 * 1024);
    // Stored as offsets rather than pointers, so a resize of text that moves the buffer leaves
    // them valid.
    std::array<std::array<qint32, ReportStore::RegisterColumns>, Capacity> at; // start of each text

    // Returns null for an empty cell, and otherwise a NUL-terminated UTF-8 text inside text.
    const char *field(int row, int column) const
    {
        const qint32 start = at[row][column];
        return start == Empty ? nullptr : text.data() + start;
    }

    void add(const ReportStore::RegisterRow &person, QStringEncoder &utf8)
    {
        for (int c = 0; c < ReportStore::RegisterColumns; ++c)
            at[rows][c] = put(person[c], utf8);
        ++rows;
    }

private:
    // Grows to what is needed or to double the size, whichever is larger. Example: with 64 KiB
    // used and 100 bytes more wanted, the buffer becomes 128 KiB.
    char *room(qsizetype bytes)
    {
        if (qsizetype(text.size()) < used + bytes)
            text.resize(std::max<size_t>(used + bytes, text.size() * 2));
        return text.data() + used;
    }

    // An empty text, NULL included, leaves its cell empty.
    qint32 put(const QVariant &value, QStringEncoder &utf8)
    {
        // NULL and the empty text both give Empty. Integers are written as decimal digits without
        // going through QString, and any other type uses its toString text.
        if (value.isNull())
            return Empty;
        switch (value.typeId()) {
        case QMetaType::QString:
            return putText(*static_cast<const QString *>(value.constData()), utf8);
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
            return put(value.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
            return put(value.toULongLong());
        default:
            return putText(value.toString(), utf8);
        }
    }

    qint32 putText(QStringView value, QStringEncoder &utf8)
    {
        if (value.isEmpty())
            return Empty;
        // requiredSpace gives the most UTF-8 bytes the text can take, plus one byte for the
        // terminator. The encoder is stateless, so each call stands alone.
        char *out = room(utf8.requiredSpace(value.size()) + 1);
        char *end = utf8.appendToBuffer(out, value);
        *end = '\0';
        return finish(out, end);
    }

    template <typename N> qint32 put(N number)
    {
        // 24 bytes hold any 64-bit integer in decimal, sign included, with room for the terminator
        // written after at most 23 characters.
        char *out = room(24);
        char *end = std::to_chars(out, out + 23, number).ptr;
        *end = '\0';
        return finish(out, end);
    }

    qint32 finish(char *out, char *end)
    {
        // Returns the text's offset and moves used past its terminator: a 2-byte text at offset
        // 100 leaves used at 103.
        const auto start = qint32(out - text.data());
        used = end + 1 - text.data();
        return start;
    }
};

// A ring of batches: the reader fills them in turn, the writer empties them in the same order.
class Pipe {
public:
    // The next batch to fill, or null once the writer has stopped.
    Batch *toFill()
    {
        // Waits until the writer has emptied the slot to fill, or the work has stopped. A stop
        // always wins, so a full ring never blocks a stopped reader.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_full[m_fill] || m_stopped; });
        if (m_stopped)
            return nullptr;
        Batch &batch = m_batches[m_fill];
        // A reused batch starts empty but keeps its buffer.
        batch.rows = 0;
        batch.used = 0;
        return &batch;
    }
    void filled()
    {
        // Marks the slot full and moves on to the next slot in ring order.
        change([this] { m_full[m_fill] = true, m_fill = (m_fill + 1) % Depth; });
    }
    // No more rows come.
    void finish()
    {
        change([this] { m_finished = true; });
    }

    // The next batch to write, or null when all are written or the work has stopped.
    Batch *toWrite()
    {
        std::unique_lock lock(m_mutex);
        // Full slots are written before finish counts: a finished pipe returns null only when the
        // next slot is empty, so every filled batch is written first. A stop drops the batches
        // still waiting.
        m_changed.wait(lock, [this] { return m_full[m_write] || m_finished || m_stopped; });
        return m_stopped || !m_full[m_write] ? nullptr : &m_batches[m_write];
    }
    void written()
    {
        // The slot is freed only after its rows are written, so the reader cannot reuse it in the
        // middle of a write.
        change([this] { m_full[m_write] = false, m_write = (m_write + 1) % Depth; });
    }

    // Either side gives up: the other one stops at its next batch.
    void stop()
    {
        change([this] { m_stopped = true; });
    }

private:
    // Up to four batches can wait between reader and writer.
    static constexpr int Depth = 4;

    template <typename F> void change(F f)
    {
        {
            const std::lock_guard lock(m_mutex);
            f();
        }
        // Notified after the lock is released. One condition serves both sides, so every waiter
        // wakes and rechecks its own predicate.
        m_changed.notify_all();
    }

    std::array<Batch, Depth> m_batches;
    std::array<bool, Depth> m_full = {};
    int m_fill = 0;
    int m_write = 0;
    bool m_finished = false;
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

struct FreeWorkbook {
    // Frees a workbook that was never closed, after a throw or a cancel.
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

// Combined with the process id in temporary names, so two saves in one process never pick the same
// name.
QAtomicInteger<quint32> tempCounter;

} // namespace

qint64 RegisterWorkbook::write(const Database &db, const QString &file, const Progress &progress,
                               const std::atomic_bool *cancel)
{
    const QByteArray name = QFile::encodeName(file);
    lxw_workbook_options options = {};
    // In constant-memory mode rows must be written in increasing order, which the single writer
    // thread keeps.
    options.constant_memory = LXW_TRUE;
    // Freed unless closed: a failure or a stop writes nothing.
    std::unique_ptr<lxw_workbook, FreeWorkbook> workbook(workbook_new_opt(name.constData(), &options));
    if (!workbook)
        throw Error(notWritten(file, QStringLiteral("tiada memori")));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), SheetName);
    lxw_format *heading = workbook_add_format(workbook.get());
    if (!sheet || !heading)
        throw Error(notWritten(file, QStringLiteral("tiada memori")));
    format_set_pattern(heading, LXW_PATTERN_SOLID);
    format_set_bg_color(heading, HeadingFill);
    // Row 0 holds the headings; person rows start at 1.
    for (lxw_col_t c = 0; c < ReportStore::RegisterColumns; ++c) {
        worksheet_set_column(sheet, c, c, Widths[c], nullptr);
        worksheet_write_string(sheet, 0, c, Headings[c], heading);
    }

    const ReportStore store(db);
    const qint64 total = store.registerCount();
    if (progress)
        progress(0, total);
    // Progress comes every 1/200 of the total, and at most once per row. Example: 10,000 persons
    // give a call every 50 rows, and 150 persons give one per row.
    const qint64 step = std::max<qint64>(1, total / 200);

    // The register is read on this thread, the one of its connection, while a second thread
    // writes the rows read so far: the export takes little longer than the writing alone.
    auto pipe = std::make_unique<Pipe>();
    qint64 done = 0;
    lxw_error failure = LXW_NO_ERROR;
    // Progress is called from this thread for every report between the first and the last, which
    // run on the calling thread.
    std::thread writer([&] {
        while (const Batch *batch = pipe->toWrite()) {
            for (int r = 0; r < batch->rows; ++r) {
                // done counts the rows written so far, so the next row sits just below them, past
                // the heading row.
                const auto row = lxw_row_t(done + 1);
                for (lxw_col_t c = 0; c < ReportStore::RegisterColumns; ++c) {
                    const char *value = batch->field(r, c);
                    // A null field is skipped and leaves the cell blank. The first write error is
                    // kept in failure and stops the pipe, so the reader quits.
                    if (value &&
                        (failure = worksheet_write_string(sheet, row, c, value, nullptr)) != LXW_NO_ERROR) {
                        pipe->stop();
                        return;
                    }
                }
                ++done;
                if (progress && done % step == 0)
                    progress(done, total);
            }
            // Frees the slot only after all its rows are written.
            pipe->written();
        }
    });
    // However the reading ends, the writer has ended before the workbook is closed or freed.
    auto joinWriter = qScopeGuard([&] {
        // Stopping first makes the writer leave its wait, so the join cannot block after the
        // reader threw or was cancelled.
        pipe->stop();
        writer.join();
    });

    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    Batch *batch = nullptr;
    bool stopped = false;
    store.eachRegisterPerson([&](const ReportStore::RegisterRow &person) {
        // The cancel flag is checked once per person, between rows.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            stopped = true;
            return false;
        }
        // A batch is taken only when a person arrives, so an empty register hands on no batch.
        if (!batch && !(batch = pipe->toFill()))
            return false; // the writer failed
        batch->add(person, utf8);
        // A full batch is handed on at once, and the next person takes a fresh batch.
        if (batch->rows == Batch::Capacity) {
            pipe->filled();
            batch = nullptr;
        }
        return true;
    });
    // On a cancel the guard stops and joins the writer, and the unique_ptr frees the workbook
    // without closing it.
    if (stopped)
        return -1;
    // Hands on the last, partly filled batch.
    if (batch && batch->rows > 0)
        pipe->filled();
    // finish, unlike stop, lets the writer drain every filled batch before it ends; the guard is
    // dismissed so it cannot stop the writer early.
    pipe->finish();
    joinWriter.dismiss();
    writer.join();

    // A write error is reported only after the join, when failure can no longer change.
    if (failure != LXW_NO_ERROR)
        throw Error(notWritten(file, QString::fromUtf8(lxw_strerror(failure))));
    // The last call gives the final count, unless the loop has just given it.
    if (progress && done % step != 0)
        progress(done, total);

    // Ownership passes to workbook_close, which also frees the workbook.
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        throw Error(notWritten(file, QString::fromUtf8(lxw_strerror(closed))));
    return done;
}

namespace {
// Writes the workbook under a name of our own beside `file` with `write`, then renames it into
// place: a failure never leaves half a workbook under the real name.
qint64 placed(const QString &file, const std::function<qint64(const QString &temp)> &write)
{
    const QFileInfo target(file);
    const QDir folder = target.absoluteDir();
    // A missing folder is reported by name, not as a failed create.
    if (!folder.exists())
        throw RegisterWorkbook::Error(
            notWritten(file, QStringLiteral("folder %1 tidak wujud").arg(native(folder.path()))));

    // A name of our own beside the target: the rename that puts it in place stays on one disk.
    QString temp;
    QString why;
    // NewOnly fails on an existing file, so a leftover temp file is never reused. There are ten
    // tries, each with a new counter value, and the last error is reported if all of them fail.
    for (int attempt = 0; attempt < 10 && temp.isEmpty(); ++attempt) {
        const QString candidate = folder.filePath(QStringLiteral(".%1.%2-%3.tmp")
                                                      .arg(target.fileName())
                                                      .arg(QCoreApplication::applicationPid())
                                                      .arg(tempCounter.fetchAndAddRelaxed(1)));
        // The probe only claims the name; it closes when it leaves scope, before write() creates
        // the workbook there.
        QFile probe(candidate);
        if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            temp = candidate;
        else
            why = probe.errorString();
    }
    if (temp.isEmpty())
        throw RegisterWorkbook::Error(notWritten(file, why));

    bool inPlace = false;
    // The temp file is removed after a cancel, an exception or a failed rename. Only a successful
    // rename keeps it, under its new name.
    const auto cleanUp = qScopeGuard([&] {
        if (!inPlace)
            QFile::remove(temp);
    });
    const qint64 written = write(temp);
    // A cancel (-1) returns before the rename, so the target is left untouched.
    if (written < 0)
        return written;
    std::error_code error;
    // The rename stays within one folder and replaces any workbook already there. The error_code
    // form reports failure instead of throwing.
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error)
        throw RegisterWorkbook::Error(notWritten(file, QString::fromLocal8Bit(error.message())));
    inPlace = true;
    return written;
}
} // namespace

qint64 RegisterWorkbook::save(const Database &db, const QString &file, const Progress &progress,
                              const std::atomic_bool *cancel)
{
    // Same as write, but through the temporary file and the rename.
    return placed(file, [&](const QString &temp) { return write(db, temp, progress, cancel); });
}

void RegisterWorkbook::saveTable(const QString &file, const QString &sheetName, const QStringList &headings,
                                 const QList<double> &widths, const QList<QStringList> &rows)
{
    placed(file, [&](const QString &temp) -> qint64 {
        const QByteArray name = QFile::encodeName(temp);
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        std::unique_ptr<lxw_workbook, FreeWorkbook> workbook(workbook_new_opt(name.constData(), &options));
        if (!workbook)
            throw Error(notWritten(file, QStringLiteral("tiada memori")));
        lxw_worksheet *sheet = workbook_add_worksheet(workbook.get(), sheetName.toUtf8().constData());
        lxw_format *heading = workbook_add_format(workbook.get());
        if (!sheet || !heading)
            throw Error(notWritten(file, QStringLiteral("tiada memori")));
        format_set_pattern(heading, LXW_PATTERN_SOLID);
        format_set_bg_color(heading, HeadingFill);
        lxw_error failure = LXW_NO_ERROR;
        // After the first error further writes are skipped, and empty texts leave their cell
        // blank.
        const auto put = [&](lxw_row_t row, lxw_col_t column, const QString &text, lxw_format *format) {
            if (failure == LXW_NO_ERROR && !text.isEmpty())
                failure = worksheet_write_string(sheet, row, column, text.toUtf8().constData(), format);
        };
        for (int c = 0; c < headings.size(); ++c) {
            // A missing width defaults to 12.
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths.value(c, 12), nullptr);
            put(0, lxw_col_t(c), headings.at(c), heading);
        }
        // Rows may have any length; each row goes one line further below the headings.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                put(lxw_row_t(r + 1), lxw_col_t(c), rows.at(r).at(c), nullptr);
        if (failure != LXW_NO_ERROR)
            throw Error(notWritten(file, QString::fromUtf8(lxw_strerror(failure))));
        const lxw_error closed = workbook_close(workbook.release());
        if (closed != LXW_NO_ERROR)
            throw Error(notWritten(file, QString::fromUtf8(lxw_strerror(closed))));
        // The count is never negative, so placed always renames the finished file into place.
        return rows.size();
    });
}
