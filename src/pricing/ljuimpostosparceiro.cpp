/*
 * Keeps a blank partner key out of the record: the setter refuses one, and Valida catches a key
 * that was never set.
 */
#include "pricing/ljuimpostosparceiro.h"
#include "pricing/ljuimpostosvalidacao.h"
#include <QString>

using namespace Qt::StringLiterals;

void TImpostosParceiro::SetChaveParceiro(const QString &valor)
{
    if (valor.trimmed().isEmpty()) {
        TImpostosValidacao::AddError(u"É obrigatório informar a chave do Parceiro |TImpostosParceiro.SetChaveParceiro|."_s);
        return;
    }
    // The text is stored as given; trimming serves the test only.
    FChaveParceiro = valor;
}

bool TImpostosParceiro::Valida() const
{
    if (FChaveParceiro.trimmed().isEmpty()) {
        TImpostosValidacao::AddError(u"É obrigatório informar a chave do Parceiro |TImpostosParceiro.Valida|."_s);
        return false;
    }
    return true;
}
