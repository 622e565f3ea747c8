/*
 * Checks that a nature has a kind and tells outgoing operations from incoming ones by kind, then
 * by CFOP.
 */
#include "pricing/ljuimpostosnatureza.h"
#include "pricing/ljuimpostosvalidacao.h"

using namespace Qt::StringLiterals;

bool TImpostosNatureza::Valida() const
{
    if (Tipo == 15) {
        TImpostosValidacao::AddError(u"É obrigatório informar o Tipo da Natureza |TImpostosNatureza.Valida|."_s);
        return false;
    }
    return true;
}

bool TImpostosNatureza::Saida() const
{
    switch (Tipo) {
    case 1: case 3: case 6: case 7: case 8: case 9: case 10:
        return true;
    case 0: case 2: case 4: case 13: case 14:
        return false;
    default:
        // Kinds such as 5, 11 and 12 get here; an empty CFOPInterno counts as outgoing.
        return !(CFOPInterno.startsWith(u'1') || CFOPInterno.startsWith(u'2'));
    }
}
