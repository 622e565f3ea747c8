/*
 * Gives the label of a message's type, which the message list's Formata uses as the heading of a
 * group.
 */
#include "foundation/ljumensagemvalidacao.h"
#include <QString>

QString TMensagemValidacao::TipoTexto() const
{
    switch (Tipo) {
    case Erro: return QStringLiteral("Erro");
    case Aviso: return QStringLiteral("Aviso");
    case Informativo: return QStringLiteral("Informativo");
    case Debug: return QStringLiteral("Debug");
    default: return QString();
    }
}
