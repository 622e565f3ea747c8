// The legal texts a calculation writes into the document (and the retained-ST text of an
// item). Amounts are written with thousands separators and two decimals the Brazilian way
// ("1.234,56"), whatever the machine's locale.
#include "pricing/ljucalculoimpostosclass.h"
#include "pricing/ljuimpostosproduto.h"

#include <cmath>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

const QString lineBreak = u"\r\n"_s;

// The amount as "#.##0,00": first to 15 significant digits (so 2.345 is read as the decimal
// 2.345 rather than its binary neighbour), then to cents, halves away from zero.
QString formatAmount(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString digits = QString::number(std::abs(value), 'g', 15);
    qint64 cents;
    if (digits.contains(u'e')) {
        cents = std::llround(std::abs(value) * 100);
    } else {
        const qsizetype point = digits.indexOf(u'.');
        const QString whole = point < 0 ? digits : digits.left(point);
        QString fraction = point < 0 ? QString() : digits.mid(point + 1);
        fraction = QString(fraction + u"000"_s).left(3);
        cents = whole.toLongLong() * 100 + fraction.left(2).toLongLong();
        if (fraction.at(2) >= u'5')
            ++cents;
    }
    QString whole = QString::number(cents / 100);
    for (qsizetype pos = whole.size() - 3; pos > 0; pos -= 3)
        whole.insert(pos, u'.');
    const QString text = whole + u","_s + u"%1"_s.arg(cents % 100, 2, 10, QLatin1Char('0'));
    return (value < 0 && cents != 0) ? u"-"_s + text : text;
}

bool isProduct(const TImpostosItemDocumento &item)
{
    return dynamic_cast<const TImpostosProduto *>(item.Produto.get()) != nullptr;
}

} // namespace

void TCalculoImpostosClass::GeraObservacoes()
{
    if (!FDocumento || !FDocumento->Itens || !FDocumento->Natureza || !FDocumento->Filial || !FDocumento->Parceiro)
        return;
    TImpostosDocumento &doc = *FDocumento;
    const TImpostosNatureza &nature = *doc.Natureza;
    const TImpostosFilial &issuer = *doc.Filial;
    const quint8 kind = nature.Tipo;

    // Written anew on every calculation, so a document calculated twice does not get them twice.
    doc.ObservacoesFiscais.clear();
    for (const auto &item : *doc.Itens)
        item->Observacoes.clear();

    // 1. Retained ST: each item's own text, and the document's for the first such item.
    if (kind != 3 && kind != 10 && nature.CalculaICMS) {
        bool first = true;
        for (const auto &item : *doc.Itens) {
            const TImpostosEstaduais *origin = item->Produto ? item->Produto->EstaduaisOrigem.get() : nullptr;
            if (!origin || !origin->Substituicao || origin->TipoICMS != 4 || item->ValorST != 0)
                continue;
            if (item->ValorSTRetido > 0 && !item->Cancelado)
                item->Observacoes << u"Base Calc.ICMS Subst.: "_s + formatAmount(item->BaseSTRetido) + u" ICMS Sub.: "_s
                                         + formatAmount(item->ValorSTRetido) + u"."_s;
            if (!first)
                continue;
            first = false;
            if (!doc.ConsumidorFinal && FConfiguracoes && FConfiguracoes->DestacaBaseSTNoTexto)
                doc.ObservacoesFiscais << u"BASE DE CALCULO DO ICMS ST = R$ "_s + formatAmount(doc.TotalBaseSTRetido)
                                              + lineBreak + u"ICMS ST RETIDO = R$ "_s + formatAmount(doc.TotalSTRetido);
            QString text = u"Imposto Recolhido por Substituição"_s;
            if (!issuer.TextoSubstituicao.trimmed().isEmpty())
                text += u" - "_s + issuer.TextoSubstituicao.trimmed();
            doc.ObservacoesFiscais << text;
        }
    }

    // 2. Goods made under the basic productive process.
    for (const auto &item : *doc.Itens)
        if ((item->CSTPIS == u"06"_s || item->CSTPIS == u"49"_s) && item->Produto && item->Produto->Origem == 4) {
            doc.ObservacoesFiscais << u"Produto fabricado conforme processo produtivo básico."_s;
            break;
        }

    // 3. ST to be charged on later shipments.
    if (kind == 7 && doc.TotalST > 0)
        doc.ObservacoesFiscais << u"Incluso em OUTRAS TAXAS R$ "_s + formatAmount(doc.TotalST)
                                      + u" referente ao ICMS por substituição tributária a ser destacado nas notas "
                                        u"fiscais de REMESSA posteriores (CFOP 5/6.116 ou 5/6.117)."_s;

    // 4. Simples Nacional issuer: one entry of several lines.
    if (issuer.Regime == 0 || issuer.Regime == 3) {
        QString text = u"DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL."_s;
        if (issuer.SituacaoSimples == 2) {
            text += lineBreak + u"ESTABELECIMENTO IMPEDIDO DE RECOLHER O ICMS/ISS PELO SIMPLES NACIONAL, NOS TERMOS DO "
                                u"§ 1º DO ART. 20 DA LC 123/2006."_s;
        } else if (doc.PermiteCredito && (kind == 3 || kind == 7 || kind == 9) && doc.TotalCreditoSimples > 0
                   && issuer.AliquotaCreditoSimples > Fixed4()) {
            if (kind == 3)
                text += lineBreak + u"Nota fiscal emitida nos termos do artigo 57, parágrafo 10° da Resolução n° 94/2011."_s;
            else
                text += lineBreak + u"PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE R$ "_s
                        + formatAmount(doc.TotalCreditoSimples) + u" CORRESPONDENTE À ALÍQUOTA DE "_s
                        + formatAmount(issuer.AliquotaCreditoSimples.ToDouble())
                        + u"%, NOS TERMOS DO ART. 23 DA LC 123/2006."_s;
        }
        text += lineBreak + u"NÃO GERA DIREITO A CRÉDITO FISCAL DE IPI."_s;
        doc.ObservacoesFiscais << text;
    }

    // 5. Interstate ICMS of a sale to a non-contributor.
    if ((doc.TotalFCPDestino != 0 || doc.TotalDIFALOrigem != 0 || doc.TotalDIFALDestino != 0) && kind != 2
        && kind != 3 && kind != 10)
        doc.ObservacoesFiscais << u"ICMS Interestadual p/ Não Contribuinte: BC UF Destino: R$ "_s
                                      + formatAmount(doc.TotalBaseDIFAL) + u" Valor DIFA UF Origem: R$ "_s
                                      + formatAmount(doc.TotalDIFALOrigem) + u" Valor DIFA UF Destino: R$ "_s
                                      + formatAmount(doc.TotalDIFALDestino) + u" Valor ICMS FCP: R$ "_s
                                      + formatAmount(doc.TotalFCPDestino) + u" Valor Total ICMS UF Destino: R$ "_s
                                      + formatAmount(doc.TotalDIFALDestino + doc.TotalFCPDestino);

    // 6. Raised ICMS base of a transfer to an own establishment.
    if (kind == 8 && doc.Parceiro->Tipo == 5 && issuer.MajoraBaseTransferencia)
        for (const auto &item : *doc.Itens)
            if (isProduct(*item) && item->AliquotaICMS > 0
                && (item->TipoICMS == 1 || (item->TipoICMS == 4 && item->ModoST != 1))) {
                doc.ObservacoesFiscais << u"Base de ICMS Majorada conf. lei complementar 87 de 1996."_s;
                break;
            }
}
