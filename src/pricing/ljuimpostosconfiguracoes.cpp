/*
 * Stores the consumer-sale partner key, sending a blank one to the shared message collector
 * instead of raising an exception.
 */
#include "pricing/ljuimpostosconfiguracoes.h"
#include "pricing/ljuimpostosvalidacao.h"
#include <QString>

using namespace Qt::StringLiterals;

void TImpostosConfiguracoes::SetChaveParceiroVendaAoConsumidor(const QString &valor)
{
    // Trimmed only for the test: " 12 " is stored with its spaces.
    if (valor.trimmed().isEmpty()) {
        TImpostosValidacao::AddError(u"É obrigatório informar a Chave de Venda ao Consumidor "
                                     u"|TImpostosConfiguracoes.SetChaveParceiroVendaAoConsumidor|."_s);
        return;
    }
    FChaveParceiroVendaAoConsumidor = valor;
}
