/*
 * Keeps a blank state abbreviation out of the record, at the setter and again in Valida, since a
 * new TImpostosUF starts with an empty FSiglaUF.
 */
#include "pricing/ljuimpostosuf.h"
#include "pricing/ljuimpostosvalidacao.h"
#include <QString>

using namespace Qt::StringLiterals;

void TImpostosUF::SetSiglaUF(const QString &valor)
{
    if (valor.trimmed().isEmpty()) {
        TImpostosValidacao::AddError(u"É obrigatório informar uma sigla para o Estado |TImpostosUF.SetSiglaUF|."_s);
        return;
    }
    FSiglaUF = valor;
}

bool TImpostosUF::Valida() const
{
    if (FSiglaUF.trimmed().isEmpty()) {
        TImpostosValidacao::AddError(u"É obrigatório informar uma sigla para o Estado |TImpostosUF.Valida|."_s);
        return false;
    }
    return true;
}
