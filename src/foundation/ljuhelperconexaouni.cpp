/*
 * Opens and closes a connection and turns the driver's EDatabaseError into a TLojaraException with
 * a Portuguese text. The text is chosen by searching the driver's full message for known English
 * fragments, so any other wording ends in the generic connection error.
 */
#include "foundation/ljuhelperconexaouni.h"
#include "foundation/ljulojaraexception.h"
#include "platform/data/connection.h"
#include "platform/exception.h"
#include <QString>

namespace {
// Texts of the client library for a server that cannot be reached at all.
bool servidorInacessivel(const QString &m)
{
    for (const char *t : {"Socket error on connect", "Invalid host", "Connection refused",
                          "could not translate host name", "timeout expired", "No route to host",
                          "Network is unreachable", "could not connect to server"}) {
        if (m.contains(QLatin1String(t), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
} // namespace

void THelperConexaoUni::AbreConexao(Connection *&conexao)
{
    try {
        conexao->Open();
    } catch (const EDatabaseError &e) {
        const QString m = e.FullText();
        // Tested before the other cases, so a message that also holds "does not exist" is still
        // reported as an unreachable server.
        if (servidorInacessivel(m))
            throw TLojaraException::CreateOrigem(QStringLiteral("Não foi possível conectar-se ao servidor!"), e);
        // Only a text with one of these two fragments, matched case-sensitively, goes on to the
        // missing database message.
        if (!m.contains(QLatin1String("does not exist")) && !m.contains(QLatin1String("Invalid SID")))
            throw TLojaraException::CreateOrigem(QStringLiteral("Erro de conexão com o banco de dados!") + e.Message(), e);
        throw TLojaraException::CreateOrigem(QStringLiteral("Base de dados ") + conexao->Params().database
                                 + QStringLiteral(" não existe!"), e);
    }
}

void THelperConexaoUni::FechaConexao(Connection *conexao)
{
    if (conexao && conexao->Connected())
        conexao->Close();
}
