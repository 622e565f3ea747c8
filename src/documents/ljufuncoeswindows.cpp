/*
 * Supplies the login's computer and user names, cut at the first NUL.
 */
#include "documents/ljufuncoeswindows.h"
#include "foundation/ljufnger_texto.h"
#include <QString>

namespace {
QString cutAtNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
} // namespace

// Without the leading :: the method would call itself.
QString TFuncoesWindows::NomeComputador() { return cutAtNul(::NomeComputador()); }

QString TFuncoesWindows::UsuarioWindows() { return cutAtNul(NomeUsuarioWindows()); }
