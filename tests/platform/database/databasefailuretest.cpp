#include "databasefailure.h"
#include "connectionstring.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using database::ConnectionString;
using database::DatabaseError;
using database::DatabaseFailure;

class DatabaseFailureTest : public QObject {
    Q_OBJECT

private slots:
    void shouldTellTheOperatorWhatHappenedAndWhatToCheck_data()
    {
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");

        const int statement = QSqlError::StatementError;
        QTest::newRow("SQLite table missing") << "no such table: FILIAL"
                                              << "1" << statement << "não tem as tabelas esperadas (falta FILIAL)";
        QTest::newRow("PostgreSQL table missing") << "ERROR:  relation \"filial\" does not exist"
                                                  << "42P01" << statement << "(falta FILIAL)";
        QTest::newRow("read-only file") << "attempt to write a readonly database"
                                        << "8" << statement << "somente para leitura";
        QTest::newRow("read-only transaction") << "cannot execute INSERT in a read-only transaction"
                                               << "25006" << statement << "somente para leitura";
        QTest::newRow("not a database") << "file is not a database"
                                        << "26" << statement << "não é um banco de dados";
        QTest::newRow("locked") << "database is locked"
                                << "5" << statement << "ocupado por outro programa";
        QTest::newRow("cannot open") << "unable to open database file"
                                     << "14" << int(QSqlError::ConnectionError) << "Não foi possível abrir o arquivo";
        QTest::newRow("server down") << "connection to server at \"db\" failed: Connection refused"
                                     << "" << int(QSqlError::ConnectionError) << "Não foi possível conectar";
        QTest::newRow("wrong password") << "password authentication failed for user \"x\""
                                        << "28P01" << statement << "o usuário e a senha";
        QTest::newRow("anything else") << "near \"SELEKT\": syntax error"
                                       << "1" << statement << "Tente novamente; se persistir, informe o suporte.";
    }
    void shouldTellTheOperatorWhatHappenedAndWhatToCheck()
    {
        QFETCH(QString, driverText);
        QFETCH(QString, code);
        QFETCH(int, type);
        QFETCH(QString, expected);

        const QSqlError error(QString(), driverText, QSqlError::ErrorType(type), code);
        const QString text = DatabaseFailure::describe(error, ConnectionString::parse(QStringLiteral("/srv/geral.db")));
        QVERIFY2(text.contains(expected), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("/srv/geral.db")), qPrintable(text));
        // Nothing of the driver's own words reaches the operator.
        QVERIFY2(!text.contains(driverText), qPrintable(text));
    }

    void shouldNeverShowThePasswordOfAServerDatabase()
    {
        const QSqlError error(QString(), QStringLiteral("Connection refused"), QSqlError::ConnectionError);
        const QString text = DatabaseFailure::describe(
            error, ConnectionString::parse(QStringLiteral("postgresql://app:s3cret@db.local:5432/geral")));
        QVERIFY2(text.contains(QLatin1String("db.local")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("s3cret")), qPrintable(text));
    }

    // Real files the driver refuses, opened the way the host opens them.
    void shouldRaiseTheOperatorsTextWhenAFileCannotServe_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");

        QTest::newRow("not a database") << QByteArray(4096, 'x') << "não é um banco de dados";
        QTest::newRow("empty database") << QByteArray() << "não tem as tabelas esperadas (falta FILIAL)";
    }
    void shouldRaiseTheOperatorsTextWhenAFileCannotServe()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("geral.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        const ConnectionString where = ConnectionString::parse(path);
        QString text;
        try {
            QSqlDatabase db = database::openConnection(where, QStringLiteral("failureTest"));
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT CDFILIAL FROM FILIAL")))
                DatabaseFailure::raise(query.lastError(), where);
        } catch (const DatabaseError &error) {
            text = QString::fromUtf8(error.what());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("failureTest"));
        QVERIFY2(text.contains(expected), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(DatabaseFailureTest)
#include "databasefailuretest.moc"
