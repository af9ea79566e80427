#include "registerworkbook.h"

#include "reportstore.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringEncoder>
#include <charconv>
#include <filesystem>
#include <memory>
#include <vector>
#include <xlsxwriter.h>

const char *const RegisterWorkbook::SheetName = "my data";
const char *const RegisterWorkbook::Headings[] = {"NO.KP",       "ID WARIS", "WARIS",      "NAMA",
                                                  "NO AHLI",     "ALAMAT",   "NO TELEFON", "LAST YURAN",
                                                  "TAHUN YURAN", "STATUS"};
const double RegisterWorkbook::Widths[] = {15, 8, 7, 40, 8, 80, 25, 10, 7, 11};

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

// A field as UTF-8 text for the library, in buffers kept from row to row: the rows are written
// without allocating for each value.
class CellText {
public:
    const char *operator()(const QVariant &value)
    {
        if (value.isNull())
            return "";
        switch (value.typeId()) {
        case QMetaType::QString:
            return utf8(*static_cast<const QString *>(value.constData()));
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
            return number(value.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
            return number(value.toULongLong());
        default:
            return utf8(value.toString());
        }
    }

private:
    const char *utf8(QStringView text)
    {
        const qsizetype room = m_encoder.requiredSpace(text.size()) + 1;
        if (qsizetype(m_bytes.size()) < room)
            m_bytes.resize(room);
        char *end = m_encoder.appendToBuffer(m_bytes.data(), text);
        *end = '\0';
        return m_bytes.data();
    }

    template <typename N> const char *number(N n)
    {
        const auto result = std::to_chars(m_number, m_number + sizeof m_number - 1, n);
        *result.ptr = '\0';
        return m_number;
    }

    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    std::vector<char> m_bytes = std::vector<char>(256);
    char m_number[24] = {};
};

struct FreeWorkbook {
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

QAtomicInteger<quint32> tempCounter;

} // namespace

qint64 RegisterWorkbook::write(const Database &db, const QString &file, const Progress &progress,
                               const std::atomic_bool *cancel)
{
    const QByteArray name = QFile::encodeName(file);
    lxw_workbook_options options = {};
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
    for (lxw_col_t c = 0; c < ReportStore::RegisterColumns; ++c) {
        worksheet_set_column(sheet, c, c, Widths[c], nullptr);
        worksheet_write_string(sheet, 0, c, Headings[c], heading);
    }

    const ReportStore store(db);
    const qint64 total = store.registerCount();
    if (progress)
        progress(0, total);
    const qint64 step = std::max<qint64>(1, total / 200);
    CellText text;
    qint64 done = 0;
    bool stopped = false;
    lxw_error failure = LXW_NO_ERROR;
    store.eachRegisterPerson([&](const ReportStore::RegisterRow &person) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            stopped = true;
            return false;
        }
        const auto row = lxw_row_t(done + 1);
        for (lxw_col_t c = 0; c < ReportStore::RegisterColumns; ++c) {
            // An empty text, NULL included, leaves the cell empty.
            const char *value = text(person[c]);
            if (*value && (failure = worksheet_write_string(sheet, row, c, value, nullptr)) != LXW_NO_ERROR)
                return false;
        }
        ++done;
        if (progress && done % step == 0)
            progress(done, total);
        return true;
    });
    if (stopped)
        return -1;
    if (failure != LXW_NO_ERROR)
        throw Error(notWritten(file, QString::fromUtf8(lxw_strerror(failure))));
    if (progress && done % step != 0)
        progress(done, total);

    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        throw Error(notWritten(file, QString::fromUtf8(lxw_strerror(closed))));
    return done;
}

qint64 RegisterWorkbook::save(const Database &db, const QString &file, const Progress &progress,
                              const std::atomic_bool *cancel)
{
    const QFileInfo target(file);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw Error(notWritten(file, QStringLiteral("folder %1 tidak wujud").arg(native(folder.path()))));

    // A name of our own beside the target: the rename that puts it in place stays on one disk.
    QString temp;
    QString why;
    for (int attempt = 0; attempt < 10 && temp.isEmpty(); ++attempt) {
        const QString candidate = folder.filePath(QStringLiteral(".%1.%2-%3.tmp")
                                                      .arg(target.fileName())
                                                      .arg(QCoreApplication::applicationPid())
                                                      .arg(tempCounter.fetchAndAddRelaxed(1)));
        QFile probe(candidate);
        if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            temp = candidate;
        else
            why = probe.errorString();
    }
    if (temp.isEmpty())
        throw Error(notWritten(file, why));

    bool placed = false;
    const auto cleanUp = qScopeGuard([&] {
        if (!placed)
            QFile::remove(temp);
    });
    const qint64 written = write(db, temp, progress, cancel);
    if (written < 0)
        return written;
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error)
        throw Error(notWritten(file, QString::fromLocal8Bit(error.message())));
    placed = true;
    return written;
}
