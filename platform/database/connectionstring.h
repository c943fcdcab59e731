#pragma once

#include "database_export.h"

#include <QSqlDatabase>
#include <QString>

#include <stdexcept>

namespace database {

// Where a database lives, parsed from one string:
//   "/path/file.db" or "sqlite:/path/file.db"         an SQLite file
//   "postgresql://user:password@host:port/name"       a PostgreSQL database
struct DATABASE_EXPORT ConnectionString {
    QString driver;  // "QSQLITE" or "QPSQL"
    QString databaseName;
    QString host;
    int port = -1;
    QString user;
    QString password;

    bool isSqlite() const { return driver == QLatin1String("QSQLITE"); }
    // The string without its password, for messages and logs.
    QString describe() const;

    static ConnectionString parse(const QString &text);  // throws DatabaseError
};

class DATABASE_EXPORT DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens a named connection on the calling thread. SQLite files are put in WAL
// mode with a busy timeout, so a reader and a writer in two processes do not
// block each other. Raises DatabaseError with an operator's text on failure.
DATABASE_EXPORT QSqlDatabase openConnection(const ConnectionString &where, const QString &connectionName);

}  // namespace database
