#include <serverconfigfile.h>
#include <serveroptions.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using commission::ServerConfigFile;
using commission::ServerOptions;

namespace {

const QString program = QStringLiteral("commission-server");

// The message of the refusal, or an empty string when the arguments pass.
QString refusal(const QStringList &arguments)
{
    try {
        ServerOptions::parse(arguments, QString());
    } catch (const std::invalid_argument &error) {
        return QString::fromStdString(error.what());
    }
    return QString();
}

}  // namespace

class ServerConfigTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;

    QString write(const QString &text)
    {
        static int count = 0;
        const QString path = m_folder.filePath(QStringLiteral("server%1.conf").arg(++count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(text.toUtf8());
        return path;
    }

private slots:
    void everySettingFromTheFile()
    {
        const QString path = write(QStringLiteral("# the server of the branch\n"
                                                  "\n"
                                                  "   # indented comment\n"
                                                  "database = /var/lib/commission/commission.db\n"
                                                  "listen=127.0.0.2\n"
                                                  "port = 9000\n"
                                                  "secret = abc#def\n"
                                                  "threads = 4\n"
                                                  "io-threads = 3\n"
                                                  "queue = 50\n"
                                                  "header-timeout = 7\n"
                                                  "body-timeout = 8\n"
                                                  "idle-timeout = 9\n"
                                                  "tls-cert = /etc/commission/cert.pem\n"
                                                  "tls-key = /etc/commission/key.pem\n"
                                                  "ldap-url = ldap://127.0.0.1:3890\n"
                                                  "ldap-base = ou=operadores,dc=empresa\n"
                                                  "ldap-attribute = cn\r\n"));
        const ServerOptions options = ServerOptions::parse({program, QStringLiteral("--config"), path}, QString());
        QCOMPARE(options.configFile, path);
        QCOMPARE(options.database, QStringLiteral("/var/lib/commission/commission.db"));
        QCOMPARE(options.listenAddress, QStringLiteral("127.0.0.2"));
        QCOMPARE(options.port, 9000);
        QCOMPARE(options.secret, QStringLiteral("abc#def"));
        QCOMPARE(options.threads, 4);
        QCOMPARE(options.ioThreads, 3);
        QCOMPARE(options.queueLimit, 50);
        QCOMPARE(options.headerTimeoutSeconds, 7);
        QCOMPARE(options.bodyTimeoutSeconds, 8);
        QCOMPARE(options.idleTimeoutSeconds, 9);
        QCOMPARE(options.tlsCertificate, QStringLiteral("/etc/commission/cert.pem"));
        QCOMPARE(options.tlsKey, QStringLiteral("/etc/commission/key.pem"));
        QCOMPARE(options.directory.url, QStringLiteral("ldap://127.0.0.1:3890"));
        QCOMPARE(options.directory.base, QStringLiteral("ou=operadores,dc=empresa"));
        QCOMPARE(options.directory.attribute, QStringLiteral("cn"));
        QCOMPARE(options.command, ServerOptions::Command::Serve);
    }

    void commandLineOverridesTheFile()
    {
        const QString path = write(QStringLiteral("port = 9000\nsecret = from-file\nthreads = 4\n"));
        const ServerOptions options =
            ServerOptions::parse({program, QStringLiteral("--port"), QStringLiteral("9100"), QStringLiteral("--config"),
                                  path, QStringLiteral("--secret=from-command-line"), QStringLiteral("--init")},
                                 QString());
        QCOMPARE(options.port, 9100);
        QCOMPARE(options.secret, QStringLiteral("from-command-line"));
        QCOMPARE(options.threads, 4);
        QVERIFY(options.init);
        // A bad value in the file is no fault once the command line replaces it.
        const QString bad = write(QStringLiteral("port = abc\n"));
        QCOMPARE(refusal({program, QStringLiteral("--config"), bad, QStringLiteral("--port"), QStringLiteral("1")}),
                 QString());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("expected");  // after "<file>, "; "-" for the command line's own
        const QStringList none;
        QTest::newRow("unknown key") << "# c\nport = 1\n\nporta = 2\n"
                                     << none << "linha 4: opção desconhecida \"porta\".";
        QTest::newRow("port abc") << "database = x.db\nport = abc\n"
                                  << none << "linha 2: --port deve ser um número de 0 a 65535.";
        QTest::newRow("threads out of range") << "threads = 0\n"
                                              << none << "linha 1: --threads deve ser um número de 1 a 256.";
        QTest::newRow("missing value") << "listen\n"
                                       << none << "linha 1: falta o valor de \"listen\" (listen = valor).";
        QTest::newRow("dashes") << "--port = 1\n" << none << "linha 1: escreva o nome da opção sem os traços (--port).";
        QTest::newRow("no key") << "= 1\n" << none << "linha 1: falta o nome da opção antes de \"=\".";
        QTest::newRow("command") << "add-operator = X\n"
                                 << none
                                 << "linha 1: \"add-operator\" é um comando, não uma configuração; use-o na linha de "
                                    "comando.";
        // Refusals that need two settings name the one the file got wrong.
        QTest::newRow("beyond loopback") << "port = 1\nlisten = 10.0.0.1\n"
                                         << none
                                         << "linha 2: Escutando em 10.0.0.1 (fora do loopback) o servidor exige "
                                            "--secret ou COMMISSION_SERVER_SECRET.";
        QTest::newRow("base without url") << "ldap-base = dc=x\n"
                                          << none << "linha 1: --ldap-base só vale com --ldap-url.";
        QTest::newRow("key completed on the command line")
            << "tls-cert = c.pem\n"
            << QStringList{QStringLiteral("--tls-key"), QStringLiteral("k.pem")} << QString();
        QTest::newRow("the command line's own fault") << "port = 1\n"
                                                      << QStringList{QStringLiteral("--threads"), QStringLiteral("x")}
                                                      << "---threads deve ser um número de 1 a 256.";
    }

    void refusals()
    {
        QFETCH(QString, contents);
        QFETCH(QStringList, extra);
        QFETCH(QString, expected);
        const QString path = write(contents);
        const QString message = refusal(QStringList{program, QStringLiteral("--config"), path} + extra);
        if (expected.isEmpty())
            QCOMPARE(message, QString());
        else if (expected.startsWith(QLatin1Char('-')))
            QCOMPARE(message, expected.mid(1));
        else
            QCOMPARE(message, QStringLiteral("%1, %2").arg(path, expected));
    }

    void missingFile()
    {
        const QString path = m_folder.filePath(QStringLiteral("nenhum.conf"));
        QCOMPARE(refusal({program, QStringLiteral("--config"), path}),
                 QStringLiteral("O arquivo de configuração %1 não existe.").arg(path));
    }

    void switches_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("arguments");  // empty string: refused
        QTest::newRow("bare") << "verbose" << QStringList{QStringLiteral("--verbose")};
        QTest::newRow("true") << "verbose = TRUE" << QStringList{QStringLiteral("--verbose")};
        QTest::newRow("false") << "verbose = false" << QStringList{};
        QTest::newRow("other") << "verbose = sim" << QStringList{QString()};
    }

    // The server has no switch among its settings yet; the reading of one is
    // checked against an option list of the test's own.
    void switches()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, arguments);
        const QString path = write(line + QLatin1Char('\n'));
        const QList<QCommandLineOption> options{QCommandLineOption(QStringLiteral("verbose"))};
        try {
            const ServerConfigFile file = ServerConfigFile::read(path, options, {});
            QCOMPARE(file.arguments({program}), QStringList{program} + arguments);
        } catch (const std::invalid_argument &error) {
            QCOMPARE(arguments, QStringList{QString()});
            QCOMPARE(QString::fromStdString(error.what()),
                     QStringLiteral("%1, linha 1: \"verbose\" aceita só true ou false.").arg(path));
        }
    }

    void checkConfigMasksSecrets()
    {
        const QString path =
            write(QStringLiteral("database = postgresql://comissao:s3nha@db.local:5432/comissao\nsecret = abc\n"));
        const ServerOptions options =
            ServerOptions::parse({program, QStringLiteral("--config"), path, QStringLiteral("--check-config")}, {});
        QVERIFY(options.checkConfig);
        const QString text = ServerConfigFile::describe(options);
        QVERIFY2(text.contains(QStringLiteral("\nsecret = ********\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\ndatabase = postgresql://comissao:********@db.local:5432/comissao\n")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("abc")) && !text.contains(QStringLiteral("s3nha")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\nport = 8211\n")));
        // The description is itself a configuration file that reads back.
        const ServerOptions again = ServerOptions::parse({program, QStringLiteral("--config"), write(text)}, {});
        QCOMPARE(again.port, options.port);
        QCOMPARE(again.directory.attribute, options.directory.attribute);
    }
};

QTEST_GUILESS_MAIN(ServerConfigTest)
#include "serverconfigtest.moc"
