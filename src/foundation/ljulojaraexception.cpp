/*
 * Composes exception texts. ClassName is virtual, so CreateOrigem names the class actually caught
 * although it receives a plain Exception reference; WithOrigin turns "Falha", "TCaixa" and "Abre"
 * into "Falha |TCaixa.Abre|.".
 */
#include "foundation/ljulojaraexception.h"
#include <QString>

TLojaraException TLojaraException::CreateOrigem(const QString &mensagem, const Exception &origem)
{
    return TLojaraException(mensagem + QStringLiteral("\r\nTipo: ") + origem.ClassName()
                            + QStringLiteral("\r\nMensagem: ") + origem.Message());
}

QString TLojaraException::WithOrigin(const QString &mensagem, const QString &classe, const QString &metodo)
{
    return mensagem + QStringLiteral(" |") + classe + QLatin1Char('.') + metodo + QStringLiteral("|.");
}
