#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

// A failed statement, with the driver's cause; pages show it through the message service.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message) : std::runtime_error(message.toStdString()) {}
    DbError(const QString &what, const QSqlError &error);
    QString message() const { return QString::fromStdString(what()); }
};
