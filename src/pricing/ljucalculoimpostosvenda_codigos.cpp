// The codes the sales calculator gives every item: the ICMS CST (or the Simples CSOSN), the
// IPI, PIS and COFINS CSTs and the CFOP.
#include "foundation/ljufnger_geral.h"
#include "pricing/ljucalculoimpostosvenda.h"
#include "pricing/ljuimpostosproduto.h"
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool isProduct(const TImpostosItemDocumento &item)
{
    return dynamic_cast<const TImpostosProduto *>(item.Produto.get()) != nullptr;
}

bool incomingKind(quint8 kind)
{
    return kind == 0 || kind == 2 || kind == 4 || kind == 13 || kind == 14;
}

// The ICMS CST of the item before the nature's fixed codes, by its treatment.
QString cstByTreatment(const TImpostosDocumento &doc, const TImpostosItemDocumento &item)
{
    if (doc.Natureza->Tipo == 13)
        return u"90"_s;
    const bool reduced = item.PercentualReducao != 0;
    // An ST item whose ST was retained before: "60" unless it is an interstate sale to a
    // final consumer who is not a contributor.
    const bool retainedBefore = doc.Interna || !doc.ConsumidorFinal || doc.Contribuinte;
    switch (item.TipoICMS) {
    case 2:
        return u"41"_s;
    case 3:
        return u"40"_s;
    case 5:
        return doc.Interna ? u"40"_s : u"00"_s;
    case 4:
        if (item.ModoST != 1)
            return reduced ? u"70"_s : u"10"_s;
        if (retainedBefore)
            return u"60"_s;
        return reduced ? u"20"_s : u"00"_s;
    case 1:
        return reduced ? u"20"_s : u"00"_s;
    default:
        return u"00"_s;
    }
}

// The ICMS CST of an item of a nature that does not bear ICMS (or of an incoming item that
// ignores it).
QString cstWithoutICMS(const TImpostosDocumento &doc, const TImpostosItemDocumento &item)
{
    if (doc.Natureza->Tipo == 8)
        return u"51"_s;
    static const QStringList otherWithContributor = {u"5929"_s, u"6929"_s, u"5927"_s,
                                                     u"6927"_s, u"5922"_s, u"6922"_s};
    if (item.TipoICMS == 4 || otherWithContributor.contains(doc.Natureza->CFOPInterno.trimmed().left(4)))
        return doc.Contribuinte ? u"90"_s : u"41"_s;
    return u"41"_s;
}

// A Simples issuer's CSOSN for a CST (the first code with credit to pass on, the second
// without); any other code stays.
QString csosnFromCst(const QString &cst, bool permiteCredito)
{
    const QString code = cst.trimmed();
    if (code == u"00"_s || code == u"20"_s)
        return permiteCredito ? u"101"_s : u"102"_s;
    if (code == u"10"_s || code == u"70"_s)
        return permiteCredito ? u"201"_s : u"202"_s;
    if (code == u"30"_s)
        return u"103"_s;
    if (code == u"40"_s)
        return permiteCredito ? u"300"_s : u"103"_s;
    if (code == u"41"_s || code == u"51"_s)
        return u"400"_s;
    if (code == u"60"_s)
        return u"500"_s;
    if (code == u"90"_s)
        return u"900"_s;
    return cst;
}

// Back from a CSOSN (a code of three digits) to a CST; any other code stays.
QString cstFromCsosn(const QString &codigo)
{
    bool numeric = false;
    const int value = codigo.trimmed().toInt(&numeric);
    if (!numeric || value < 100 || value > 999)
        return codigo;
    switch (value) {
    case 101: case 102: return u"000"_s;
    case 201: case 202: return u"010"_s;
    case 203: return u"030"_s;
    case 103: case 300: return u"040"_s;
    case 400: return u"041"_s;
    case 500: return u"060"_s;
    default: return u"090"_s;
    }
}

} // namespace

void TCalculoImpostosVenda::DefineCSTICMS()
{
    TCalculoImpostosClass::DefineCSTICMS();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    const TImpostosNatureza &nature = *doc.Natureza;
    const quint8 kind = nature.Tipo;
    const bool fixedCST = !nature.CSTICMS.trimmed().isEmpty();
    const bool fixedCSTST = !nature.CSTICMSST.trimmed().isEmpty();
    for (const auto &item : *doc.Itens) {
        QString cst;
        if (kind == 3 || kind == 10 || kind == 12) {
            cst = item->CSTOriginal;
        } else if (!fixedCST || !fixedCSTST) {
            if (nature.CalculaICMS && (FConfiguracoes->ClassificaSempre || !item->IgnoraTributacao || nature.Saida()))
                cst = cstByTreatment(doc, *item);
            else
                cst = cstWithoutICMS(doc, *item);
        }
        if (item->TipoICMS != 4 && fixedCST)
            cst = nature.CSTICMS;
        if (item->TipoICMS == 4 && fixedCSTST)
            cst = nature.CSTICMSST;
        cst = doc.Filial->Regime == 0 ? csosnFromCst(cst, doc.PermiteCredito) : cstFromCsosn(cst);
        item->CSTICMS = PreencheEsquerda(cst, u'0', 3);
    }
}

void TCalculoImpostosVenda::DefineCSTIPI()
{
    TCalculoImpostosClass::DefineCSTIPI();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    const bool incoming = incomingKind(doc.Natureza->Tipo);
    const bool suframa = !doc.Parceiro->InscricaoSuframa.trimmed().isEmpty();
    for (const auto &item : *doc.Itens) {
        const TImpostosFederais &federal = *item->Produto->Federais;
        QString cst;
        if (!federal.CSTIPI.trimmed().isEmpty()) {
            const QString pattern = PreencheEsquerda(federal.CSTIPI, u'X', 2);
            const bool other = pattern.at(0) == u'9';
            cst = (incoming ? (other ? u"4"_s : u"0"_s) : (other ? u"9"_s : u"5"_s)) + pattern.at(1);
        }
        item->CSTIPI = cst;
        item->CodigoEnquadramentoIPI = federal.CodigoEnquadramentoIPI;
        if (suframa && !cst.isEmpty()) {
            item->CSTIPI = (cst.startsWith(u'0') || cst.startsWith(u'4')) ? u"05"_s : u"55"_s;
            item->CodigoEnquadramentoIPI = 131;
        }
    }
}

namespace {

// The PIS or COFINS CST: the nature's, "99" for Simples issuers whose product's code is not
// one of the codes without the tax, else the product's.
QString cstPISCOFINS(const TImpostosDocumento &doc, const TImpostosItemDocumento &item, const QString &natureCST)
{
    if (!natureCST.trimmed().isEmpty())
        return natureCST;
    static const QStringList withoutTax = {u"02"_s, u"03"_s, u"04"_s, u"05"_s, u"08"_s};
    const QString &product = item.Produto->Federais->CSTPISCOFINS;
    if ((doc.Filial->Regime == 0 || doc.Filial->Regime == 3) && !withoutTax.contains(product.trimmed()))
        return u"99"_s;
    return product;
}

} // namespace

void TCalculoImpostosVenda::DefineCSTPIS()
{
    TCalculoImpostosClass::DefineCSTPIS();
    if (!canRun())
        return;
    for (const auto &item : *FDocumento->Itens)
        item->CSTPIS = cstPISCOFINS(*FDocumento, *item, FDocumento->Natureza->CSTPIS);
}

void TCalculoImpostosVenda::DefineCSTCOFINS()
{
    TCalculoImpostosClass::DefineCSTCOFINS();
    if (!canRun())
        return;
    for (const auto &item : *FDocumento->Itens)
        item->CSTCOFINS = cstPISCOFINS(*FDocumento, *item, FDocumento->Natureza->CSTCOFINS);
}

namespace {

// One row of a CFOP table: the nature's four-digit CFOPs it applies to, and the results for
// own production and for bought goods.
struct CFOPRow {
    QStringList codes;
    const char *own;
    const char *bought;
};

const CFOPRow *findRow(const std::initializer_list<CFOPRow> &rows, const QString &code)
{
    for (const CFOPRow &row : rows)
        if (row.codes.contains(code))
            return &row;
    return nullptr;
}

// The CFOP of an internal operation; empty when the table has no row for the code.
QString internalCFOP(const QString &code, bool st, bool own, quint8 modoST, bool stTotal)
{
    static const QStringList sale = {u"5101"_s, u"5102"_s, u"5401"_s, u"5403"_s, u"5405"_s};
    static const QStringList returnOfPurchase = {u"1201"_s, u"1202"_s, u"1410"_s, u"1411"_s};
    static const QStringList transfer = {u"5151"_s, u"5152"_s, u"5408"_s, u"5409"_s};
    static const QStringList returnOfSale = {u"5201"_s, u"5202"_s, u"5410"_s, u"5411"_s};
    if (st && sale.contains(code)) {
        if (own)
            return u"540100"_s;
        if (!stTotal || modoST == 1)
            return u"540500"_s;
        return u"540300"_s;
    }
    const std::initializer_list<CFOPRow> rows =
        st ? std::initializer_list<CFOPRow>{{returnOfPurchase, "141000", "141100"},
                                            {transfer, "540800", "540900"},
                                            {returnOfSale, "541000", "541100"}}
           : std::initializer_list<CFOPRow>{{sale, "510100", "510200"},
                                            {returnOfPurchase, "120100", "120200"},
                                            {transfer, "515100", "515200"},
                                            {returnOfSale, "520100", "520200"}};
    const CFOPRow *row = findRow(rows, code);
    return row ? QString::fromLatin1(own ? row->own : row->bought) : QString();
}

// The CFOP of an interstate operation; empty when the table has no row for the code.
QString interstateCFOP(const QString &code, bool st, bool own, quint8 modoST, bool stTotal, bool contributor)
{
    static const QStringList stSale = {u"6101"_s, u"6102"_s, u"6401"_s, u"6403"_s, u"6404"_s};
    static const QStringList sale = {u"6101"_s, u"6102"_s, u"6107"_s, u"6108"_s, u"6401"_s, u"6403"_s, u"6404"_s};
    static const QStringList returnOfPurchase = {u"2201"_s, u"2202"_s, u"2410"_s, u"2411"_s};
    static const QStringList returnOfSale = {u"6201"_s, u"6202"_s, u"6410"_s, u"6411"_s};
    static const QStringList transfer = {u"6408"_s, u"6409"_s, u"6151"_s, u"6152"_s};
    if (st && stSale.contains(code)) {
        if (own)
            return u"640100"_s;
        if (!stTotal || modoST == 1)
            return u"640400"_s;
        return u"640300"_s;
    }
    if (!st && sale.contains(code)) {
        if (contributor)
            return own ? u"610100"_s : u"610200"_s;
        return own ? u"610700"_s : u"610800"_s;
    }
    const std::initializer_list<CFOPRow> rows =
        st ? std::initializer_list<CFOPRow>{{returnOfPurchase, "241000", "241100"},
                                            {returnOfSale, "641000", "641100"},
                                            {transfer, "640800", "640900"}}
           : std::initializer_list<CFOPRow>{{returnOfSale, "620100", "620200"},
                                            {returnOfPurchase, "220100", "220200"},
                                            {transfer, "615100", "615200"}};
    const CFOPRow *row = findRow(rows, code);
    return row ? QString::fromLatin1(own ? row->own : row->bought) : QString();
}

} // namespace

void TCalculoImpostosVenda::DefineCFOP()
{
    TCalculoImpostosClass::DefineCFOP();
    if (!canRun())
        return;
    const TImpostosDocumento &doc = *FDocumento;
    const TImpostosNatureza &nature = *doc.Natureza;
    // The ST total of this calculation: the ST values are worked out before the CFOP, so a
    // document gets the same CFOPs however often it is calculated.
    double stTotal = 0;
    for (const auto &item : *doc.Itens)
        if (isProduct(*item) && item->ValorST > 0)
            stTotal += item->ValorST;
    const QString code = (doc.Interna ? nature.CFOPInterno : nature.CFOPInterestadual).trimmed().left(4);
    const quint8 kind = nature.Tipo;
    for (const auto &item : *doc.Itens) {
        const TImpostosProdutoServico &product = *item->Produto;
        const bool st = item->TipoICMS == 4;
        const bool own = product.ProducaoPropria;
        QString cfop = doc.Interna ? internalCFOP(code, st, own, item->ModoST, stTotal != 0)
                                   : interstateCFOP(code, st, own, item->ModoST, stTotal != 0, doc.Contribuinte);
        if (cfop.isEmpty())
            cfop = doc.Interna ? nature.CFOPInterno : nature.CFOPInterestadual;
        // The product's own CFOP group for the nature kind, the operation and the receiver.
        if (product.CFOPsNatureza) {
            QString group = product.CFOPsNatureza->Grupo(kind, doc.Interna, doc.ConsumidorFinal);
            if (kind == 9) {
                if (doc.Interna && group == u"404"_s)
                    group = u"405"_s;
                else if (!doc.Interna && group == u"405"_s)
                    group = u"404"_s;
            }
            if (!group.trimmed().isEmpty())
                cfop = cfop.left(1) + group + cfop.mid(4, 2);
        }
        item->CFOP = cfop;
    }
}
