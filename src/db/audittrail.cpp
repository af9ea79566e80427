#include "audittrail.h"

#include "core/clock.h"
#include "transactionguard.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlRecord>
#include <QSysInfo>
#include <algorithm>
#include <array>
#include <charconv>
#include <sodium.h>

namespace {
QMutex usersMutex;
QHash<QString, QString> usersByConnection;

bool isSecret(const QString &name)
{
    return name.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("katalaluan"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("hash"), Qt::CaseInsensitive);
}

const QString lockRow = QStringLiteral("SELECT last_id, last_hash FROM jejak_akhir WHERE kunci = 1");
} // namespace

const QStringList &AuditTrail::actions()
{
    static const QStringList list = {
        "DAFTAR AHLI",   "DAFTAR WARIS", "UBAH AHLI",       "UBAH STATUS",    "PADAM WARIS",
        "PADAM CATATAN", "TUKAR KETUA",  "DAFTAR KEMATIAN", "PADAM KEMATIAN", "BAYAR YURAN",
        "TERIMA WANG",   "KELUAR WANG",  "TAMBAH PENGGUNA", "PADAM PENGGUNA", "TUKAR KATALALUAN",
        "PULIH DATA",    login(),        failedLogin(),     lockOut(),
    };
    return list;
}

const QStringList &AuditTrail::tables()
{
    static const QStringList list = {QStringLiteral("jejak"), QStringLiteral("jejak_akhir")};
    return list;
}

QString AuditTrail::firstHash()
{
    return QString(64, QLatin1Char('0'));
}

void AuditTrail::setUser(const Database &db, const QString &ic)
{
    QMutexLocker lock(&usersMutex);
    usersByConnection.insert(db.connectionName(), ic);
}

QString AuditTrail::userOf(const Database &db)
{
    QMutexLocker lock(&usersMutex);
    return usersByConnection.value(db.connectionName());
}

namespace {
// A JSON string, escaped as JSON requires; the rest of the text is kept as it is.
void appendJsonString(QString &out, const QString &text)
{
    out += u'"';
    // Most values need no escape: taken whole.
    if (std::none_of(text.cbegin(), text.cend(),
                     [](QChar c) { return c.unicode() < 0x20 || c == u'"' || c == u'\\'; })) {
        out += text;
        out += u'"';
        return;
    }
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

// A field as hashed: its length in UTF-8 bytes, ":", the bytes, "|".
void appendField(QByteArray &out, const QString &field)
{
    const QByteArray utf8 = field.toUtf8();
    char length[24];
    const auto [end, ec] = std::to_chars(length, length + sizeof length, static_cast<long long>(utf8.size()));
    Q_UNUSED(ec);
    out.append(length, end - length);
    out += ':';
    out += utf8;
    out += '|';
}

// A line's own fields, masa to selepas, in the order they are hashed, written and bound.
std::array<const QString *, 10> fieldsOf(const AuditTrail::Stored &s)
{
    return {&s.masa,  &s.icpengguna, &s.meja,  &s.tindakan, &s.jadual,
            &s.kunci, &s.icahli,     &s.seqno, &s.sebelum,  &s.selepas};
}

// The line's fields before the previous hash, as hashOf() takes them in (and the server, for a
// line it chains itself): each with its length, so that no two lines' fields run into the same
// text.
QByteArray hashed(const AuditTrail::Stored &l)
{
    QByteArray bytes;
    bytes.reserve(64 + 3 * (l.sebelum.size() + l.selepas.size() + 100));
    for (const QString *field : fieldsOf(l))
        appendField(bytes, *field);
    return bytes;
}
} // namespace

// Written by hand rather than through QJsonDocument, which costs an import of thousands of
// households a fifth of its time: keys in order, values as text or null.
QString AuditTrail::valuesText(const QVariantMap &values)
{
    QString out;
    out.reserve(48 * values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (isSecret(it.key()))
            continue;
        out += out.isEmpty() ? u'{' : u',';
        appendJsonString(out, it.key());
        out += u':';
        if (it.value().isNull())
            out += QLatin1String("null");
        else
            appendJsonString(out, it.value().toString());
    }
    if (!out.isEmpty())
        out += u'}';
    return out;
}

QString AuditTrail::hashOf(const Stored &l, const QString &previousHash)
{
    QByteArray bytes = hashed(l);
    appendField(bytes, previousHash);
    // libsodium's SHA-256, the same digest in less time than Qt's: an import hashes a line per
    // household.
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(bytes.constData()), quint64(bytes.size()));
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

QVariantMap AuditTrail::rowValues(const Database &db, const QString &sql, const QList<QVariant> &values)
{
    QSqlQuery q = db.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    Database::execPrepared(q, sql);
    QVariantMap row;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), q.value(i));
    }
    return row;
}

namespace {
// Without a connection: the line's user as it names it.
AuditTrail::Stored storedOf(const TrailLine &line, const QString &masa, const QString &meja)
{
    AuditTrail::Stored s;
    s.masa = masa;
    s.icpengguna = line.icpengguna;
    s.meja = meja;
    s.tindakan = line.tindakan;
    s.jadual = line.jadual;
    s.kunci = line.kunci;
    s.icahli = line.icahli;
    s.seqno = line.seqno;
    s.sebelum = AuditTrail::valuesText(line.sebelum);
    s.selepas = AuditTrail::valuesText(line.selepas);
    return s;
}

AuditTrail::Stored storedOf(const Database &db, const TrailLine &line, const QString &masa,
                            const QString &meja)
{
    AuditTrail::Stored s = storedOf(line, masa, meja);
    if (s.icpengguna.isEmpty())
        s.icpengguna = AuditTrail::userOf(db);
    return s;
}

QList<QVariant> contentOf(const AuditTrail::Stored &s)
{
    QList<QVariant> values;
    values.reserve(13);
    for (const QString *field : fieldsOf(s))
        values << *field;
    return values;
}

QString moment()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

void AuditTrail::append(const Database &db, const QList<TrailLine> &lines)
{
    QList<TrailLine> named = lines;
    const QString user = userOf(db);
    for (TrailLine &line : named)
        if (line.icpengguna.isEmpty())
            line.icpengguna = user;
    append(db, batch(std::move(named)));
}

QString AuditTrail::chainEnd(const Database &db)
{
    Database::Kept q = db.execKept(lockRow);
    if (!q->next())
        throw DbError(QStringLiteral("Baris jejak_akhir tiada"));
    return q->value(1).toString();
}

AuditTrail::Batch AuditTrail::batch(QList<TrailLine> lines, const QString &chainEnd)
{
    Batch b;
    b.chainEnd = chainEnd;
    b.lines.reserve(lines.size());
    const QString masa = moment(), meja = QSysInfo::machineHostName();
    for (TrailLine &line : lines) {
        b.lines << storedOf(line, masa, meja);
        line = TrailLine(); // freed while still in the cache
    }
    if (!chainEnd.isEmpty()) {
        b.hashes.reserve(b.lines.size());
        QString previous = chainEnd;
        for (const Stored &s : std::as_const(b.lines))
            b.hashes << (previous = hashOf(s, previous));
    }
    return b;
}

void AuditTrail::append(const Database &db, const Batch &batch)
{
    const QList<Stored> &lines = batch.lines;
    if (lines.isEmpty())
        return;
    TransactionGuard guard(db);
    qint64 lastId = 0;
    QString previous;
    {
        Database::Kept q = db.execKept(db.isMysql() ? lockRow + QStringLiteral(" FOR UPDATE") : lockRow);
        if (!q->next())
            throw DbError(QStringLiteral("Baris jejak_akhir tiada"));
        lastId = q->value(0).toLongLong();
        previous = q->value(1).toString();
    }
    // Hashed on the end the chain has now, unless they were already.
    QStringList hashes = batch.chainEnd == previous ? batch.hashes : QStringList();
    if (hashes.size() != lines.size()) {
        hashes.clear();
        hashes.reserve(lines.size());
        QString end = previous;
        for (const Stored &s : lines)
            hashes << (end = hashOf(s, end));
    }
    const auto before = [&](qsizetype i) { return i == 0 ? previous : hashes.at(i - 1); };
    if (db.isMysql()) {
        // Numbered here, then sent many lines to a statement: one round trip per line would cost
        // an import of thousands of households seconds.
        constexpr qsizetype Batch = 100;
        const QString columns = QStringLiteral(
            "INSERT INTO jejak (id, masa, icpengguna, meja, tindakan, jadual, kunci, icahli, seqno, sebelum, "
            "selepas, hashsebelum, hash) VALUES ");
        const QString row = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (qsizetype from = 0; from < lines.size(); from += Batch) {
            const qsizetype n = std::min(Batch, lines.size() - from);
            QList<QVariant> values;
            values.reserve(n * 13);
            for (qsizetype i = from; i < from + n; ++i)
                values << ++lastId << contentOf(lines.at(i)) << before(i) << hashes.at(i);
            Database::Kept q = db.execKept(columns + QStringList(n, row).join(u','), values);
            if (q->numRowsAffected() != n)
                throw DbError(QStringLiteral("Baris jejak tidak ditulis"));
        }
    } else {
        // The kept statement runs the first line; the others are bound in place on it.
        const QString sql = QStringLiteral("INSERT INTO jejak (masa, icpengguna, meja, tindakan, jadual, "
                                           "kunci, icahli, seqno, sebelum, selepas, "
                                           "hashsebelum, hash) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
        Database::Kept q =
            db.execKept(sql, contentOf(lines.first()) + QList<QVariant>{before(0), hashes.first()});
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                int column = 0;
                for (const QString *field : fieldsOf(lines.at(i)))
                    q->bindValue(column++, *field);
                q->bindValue(column++, before(i));
                q->bindValue(column, hashes.at(i));
                Database::execPrepared(q.query(), sql);
            }
            const QVariant id = q->lastInsertId();
            if (!id.isValid())
                throw DbError(QStringLiteral("Baris jejak tiada nombor"));
            lastId = id.toLongLong();
        }
    }
    db.execKept(
        QStringLiteral("UPDATE jejak_akhir SET last_id = ?, hashsebelum = ?, last_hash = ? WHERE kunci = 1"),
        {lastId, before(lines.size() - 1), hashes.last()});
    guard.commit();
}

void AuditTrail::append(const Database &db, const TrailLine &line)
{
    if (!db.isMysql()) {
        // SQLite's transaction holds the write lock already; its statements cost no round trip.
        append(db, QList<TrailLine>{line});
        return;
    }
    // Two statements to the server, as a posting's every round trip counts: the chain's end row
    // is locked, numbered and hashed on by the server in one update (SHA2 of the same bytes
    // hashOf() takes, the previous hash always 64 characters), then the line takes its number
    // and the two hashes from it.
    TransactionGuard guard(db);
    const Stored s = storedOf(db, line, moment(), QSysInfo::machineHostName());
    {
        Database::Kept q = db.execKept(
            QStringLiteral("UPDATE jejak_akhir SET last_id = last_id + 1, hashsebelum = last_hash, "
                           "last_hash = SHA2(CONCAT(?, '64:', last_hash, '|'), 256) WHERE kunci = 1"),
            {QString::fromUtf8(hashed(s))});
        if (q->numRowsAffected() != 1)
            throw DbError(QStringLiteral("Baris jejak_akhir tiada"));
    }
    Database::Kept q = db.execKept(
        QStringLiteral("INSERT INTO jejak (id, masa, icpengguna, meja, tindakan, jadual, kunci, icahli, seqno, "
                       "sebelum, selepas, hashsebelum, hash) SELECT last_id, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "hashsebelum, last_hash FROM jejak_akhir WHERE kunci = 1"),
        contentOf(s));
    if (q->numRowsAffected() != 1)
        throw DbError(QStringLiteral("Baris jejak tidak ditulis"));
    guard.commit();
}

void AuditTrail::append(const Database &db, const TrailLine &line, const QString &table,
                        const QList<QPair<QString, QVariant>> &set)
{
    const bool mysql = db.isMysql();
    QStringList assignments;
    QList<QVariant> values;
    for (const auto &[column, value] : set) {
        assignments << (mysql ? QStringLiteral("t.") : QString()) + column + QStringLiteral(" = ?");
        values << value;
    }
    if (!mysql || set.isEmpty()) {
        if (!set.isEmpty())
            db.execKept(QStringLiteral("UPDATE %1 SET %2").arg(table, assignments.join(QStringLiteral(", "))),
                        values);
        append(db, line);
        return;
    }
    // The line is written from the locked end row, numbered and hashed on by the server (SHA2 of
    // the bytes hashOf() takes, the previous hash always 64 characters); then one update moves
    // the end to it and sets the table's columns. Each assignment reads only a table it does not
    // change, so the order the server takes them in does not matter.
    TransactionGuard guard(db);
    const Stored s = storedOf(db, line, moment(), QSysInfo::machineHostName());
    {
        Database::Kept q = db.execKept(
            QStringLiteral("INSERT INTO jejak (id, masa, icpengguna, meja, tindakan, jadual, kunci, icahli, "
                           "seqno, sebelum, selepas, hashsebelum, hash) SELECT last_id + 1, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, last_hash, SHA2(CONCAT(?, '64:', last_hash, '|'), 256) "
                           "FROM jejak_akhir WHERE kunci = 1 FOR UPDATE"),
            contentOf(s) << QString::fromUtf8(hashed(s)));
        if (q->numRowsAffected() != 1)
            throw DbError(QStringLiteral("Baris jejak_akhir tiada"));
    }
    Database::Kept q = db.execKept(
        QStringLiteral("UPDATE jejak_akhir a JOIN jejak j ON j.id = a.last_id + 1, %1 t SET %2, "
                       "a.last_id = j.id, a.hashsebelum = j.hashsebelum, a.last_hash = j.hash WHERE a.kunci = 1")
            .arg(table, assignments.join(QStringLiteral(", "))),
        values);
    // No row at all when the end and its line do not meet; the end always changes when they do
    // (the table's columns may keep their values).
    if (q->numRowsAffected() < 1)
        throw DbError(QStringLiteral("Hujung rantaian jejak tidak dialihkan"));
    guard.commit();
}

AuditTrail::Verdict AuditTrail::verify(const Database &db)
{
    Verdict v;
    qint64 lastId = 0, fromSeqno = 0;
    QString lastHash = firstHash();
    bool marked = false;
    {
        QSqlQuery end =
            db.exec(QStringLiteral("SELECT last_id, last_hash, seqnomula FROM jejak_akhir WHERE kunci = 1"));
        if (end.next()) {
            marked = true;
            lastId = end.value(0).toLongLong();
            lastHash = end.value(1).toString();
            fromSeqno = end.value(2).toLongLong();
        }
    }

    QSqlQuery q =
        db.prepare(QStringLiteral("SELECT id, masa, icpengguna, meja, tindakan, jadual, kunci, icahli, "
                                  "seqno, sebelum, selepas, hashsebelum, hash FROM jejak ORDER BY id"));
    Database::execPrepared(q);
    QString previous = firstHash();
    qint64 previousId = 0;
    const auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    QSet<QString> trailed; // the ledger rows the lines name
    while (q.next()) {
        ++v.lines;
        if (!q.value(8).isNull())
            trailed.insert(q.value(8).toString());
        if (v.brokenAt != 0)
            continue;
        const qint64 id = q.value(0).toLongLong();
        const Stored s{text(1), text(2), text(3), text(4), text(5),
                       text(6), text(7), text(8), text(9), text(10)};
        const QString before = text(11), hash = text(12);
        if (before != previous) {
            v.brokenAt = id;
            v.why = previousId == 0
                        ? QStringLiteral("baris pertama tidak memulakan rantaian (baris sebelumnya dipadam?)")
                        : QStringLiteral("tidak bersambung dengan baris %1 (baris dipadam atau disisip?)")
                              .arg(previousId);
        } else if (hashOf(s, before) != hash) {
            v.brokenAt = id;
            v.why = QStringLiteral("isi baris telah diubah");
        } else if (marked && previousId == lastId && id > lastId) {
            v.brokenAt = id;
            v.why = QStringLiteral("baris selepas hujung rantaian %1 (disisip?)").arg(lastId);
        }
        previous = hash;
        previousId = id;
    }
    q.finish();
    if (v.brokenAt == 0 && v.lines > 0 && !marked) {
        v.brokenAt = previousId;
        v.why = QStringLiteral("penanda hujung rantaian tiada");
    } else if (v.brokenAt == 0 && marked && (previousId != lastId || previous != lastHash)) {
        // The chain's last lines are gone: the end it names is no longer there.
        v.brokenAt = lastId;
        v.why = QStringLiteral("baris terakhir rantaian tiada lagi");
    }

    // Taken from the walk above rather than from an index on jejak.seqno: every line written is
    // one index update less.
    QSqlQuery ledger = db.exec(QStringLiteral("SELECT seqno FROM transaksi WHERE %1 > ? ORDER BY %1")
                                   .arg(db.intCast(QStringLiteral("seqno"))),
                               {fromSeqno});
    while (ledger.next())
        if (!trailed.contains(ledger.value(0).toString()))
            v.untrailedSeqnos << ledger.value(0).toString();
    return v;
}

QList<AuditTrail::Line> AuditTrail::lines(const Database &db, const Filter &f, qint64 beforeId, int limit)
{
    QStringList where;
    QList<QVariant> values;
    const auto add = [&](const QString &condition, const QVariant &value) {
        where << condition;
        values << value;
    };
    // The moments are ISO text: a day's lines sort between its date and the next one's.
    if (f.from.isValid())
        add(QStringLiteral("masa >= ?"), f.from.toString(Qt::ISODate));
    if (f.to.isValid())
        add(QStringLiteral("masa < ?"), f.to.addDays(1).toString(Qt::ISODate));
    if (!f.icpengguna.isEmpty())
        add(QStringLiteral("icpengguna = ?"), f.icpengguna);
    if (!f.tindakan.isEmpty())
        add(QStringLiteral("tindakan = ?"), f.tindakan);
    if (!f.icahli.isEmpty())
        add(QStringLiteral("icahli = ?"), f.icahli);
    if (beforeId > 0)
        add(QStringLiteral("id < ?"), beforeId);
    const QString sql =
        QStringLiteral(
            "SELECT id, masa, icpengguna, meja, tindakan, jadual, kunci, icahli, seqno, sebelum, selepas, "
            "hash FROM jejak%1 ORDER BY id DESC LIMIT %2")
            .arg(where.isEmpty() ? QString()
                                 : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
            .arg(std::max(limit, 1));
    QSqlQuery q = db.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    Database::execPrepared(q, sql);
    const auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); };
    QList<Line> result;
    while (q.next())
        result.append(
            {q.value(0).toLongLong(),
             {text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8), text(9), text(10)},
             text(11)});
    return result;
}
