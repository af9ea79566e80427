#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

// A failed statement. Its message is the technical detail (statement head and the driver's
// text) for the log; pages show it through Failure, which turns it into a plain cause by its
// kind. The kind travels inside the message as a tag ("[db:lost]"), so a cause handed on as
// text keeps it.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Other,          // any other failure of a statement
        ConnectionLost, // the connection to the server is gone; nothing of the save remains
        LockTimeout,    // another desk holds the record (lock wait time-out, busy database)
        Duplicate,      // a unique key refused the row: the record already exists
        OutcomeUnknown, // the connection went during a commit and the outcome could not be found out
        DiskFull,       // no space left for the database's files; nothing of the save remains
        RecordGone,     // the record to change was changed or removed at another desk meanwhile
    };

    // A cause the program words itself (no driver text); tagged when a kind is given.
    explicit DbError(const QString &message, Kind kind = Kind::Other);
    // A driver failure: the kind follows from the driver's error code.
    DbError(const QString &what, const QSqlError &error);

    QString message() const { return QString::fromStdString(what()); }
    Kind kind() const { return m_kind; }
    bool isDuplicate() const { return m_kind == Kind::Duplicate; }
    bool isConnectionLost() const { return m_kind == Kind::ConnectionLost; }

    static Kind classify(const QSqlError &error);
    // The kind named by a cause text: its last tag, else the driver's wording. A text of kind
    // Other is technical when it holds driver or SQL detail, else a cause the program worded.
    struct Reading {
        Kind kind = Kind::Other;
        bool technical = false; // the text holds driver or SQL detail, never to be shown
    };
    static Reading read(const QString &cause);

private:
    static QString tagged(const QString &message, Kind kind, bool technical);
    Kind m_kind = Kind::Other;
};

// The database named in the settings is refused before anything is written to it (another
// program's file, a file or folder that cannot be written). Its message is the clerk's, shown
// as it stands.
class DbRefusal : public DbError {
public:
    explicit DbRefusal(const QString &message) : DbError(message) {}
};
