#include "dberror.h"

DbError::DbError(const QString &what, const QSqlError &error)
    : std::runtime_error(
          (what + QStringLiteral(": ") +
           (error.text().trimmed().isEmpty() ? QStringLiteral("ralat tidak diketahui") : error.text()))
              .toStdString())
{
}
