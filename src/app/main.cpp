// Program entry. For now the program connects to the database given on the command line or
// in the PG* environment variables, says which database it reached, and ends.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shipping/shipping_forms.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lojara"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Servidor"), QStringLiteral("host"),
                                  qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1")));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Porta"), QStringLiteral("porta"),
                                  qEnvironmentVariable("PGPORT", QStringLiteral("5432")));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Banco de dados"), QStringLiteral("banco"),
                                      qEnvironmentVariable("PGDATABASE", QStringLiteral("lojara")));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Usuário"), QStringLiteral("usuario"),
                                  qEnvironmentVariable("PGUSER", QStringLiteral("LOJARA")));
    parser.addOptions({host, port, database, user});
    parser.process(app);
    RegisterShippingForms();

    QTextStream out(stdout);
    QTextStream err(stderr);
    Connection geral(kSharedDatabaseName);
    try {
        geral.Open({parser.value(host), parser.value(port).toInt(), parser.value(database),
                    parser.value(user), qEnvironmentVariable("PGPASSWORD")});
        Query q(&geral);
        q.SQL().Add(QStringLiteral("SELECT current_database() AS banco, current_user AS usuario,"));
        q.SQL().Add(QStringLiteral("       (SELECT codloj FROM tt_idf) AS codloj, version() AS versao"));
        q.Open();
        out << "Conectado ao banco " << q.FieldByName(QStringLiteral("banco")).AsString()
            << " como " << q.FieldByName(QStringLiteral("usuario")).AsString()
            << " (loja " << q.FieldByName(QStringLiteral("codloj")).AsString().trimmed() << ")\n"
            << q.FieldByName(QStringLiteral("versao")).AsString() << "\n";
    } catch (const Exception &e) {
        err << "Não foi possível conectar: " << e.Message() << "\n";
        return 1;
    }
    return 0;
}
