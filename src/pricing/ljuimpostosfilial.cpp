/*
 * Refuses an issuing establishment whose UF is empty or only spaces, leaving the reason in the
 * TImpostosValidacao collector.
 */
#include "pricing/ljuimpostosfilial.h"
#include "pricing/ljuimpostosvalidacao.h"

using namespace Qt::StringLiterals;

bool TImpostosFilial::Valida() const
{
    if (UF.trimmed().isEmpty()) {
        TImpostosValidacao::AddError(u"É obrigatório informar um estado para a Filial |TImpostosFilial.Valida|."_s);
        return false;
    }
    return true;
}
