#include "pricing/ljucalculafpv.h"
#include "foundation/ljufnger_geral.h"
#include "pricing/ljumpbem.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QString>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

double R4(double valor) { return ArredondaDecimais(valor, 4); }

// The percentages are read with four decimals, so a pricing denominator that is not zero is a
// multiple of 1e-12 at the finest; below 1e-9 it is zero up to the doubles' rounding (and
// would give a price above a billion times the cost).
constexpr double kDenominadorNulo = 1e-9;

constexpr int kNcmTeclado = 84716052;
constexpr int kNcmMouse = 84716053;

// The NCM as a number; a text that is not one matches no IT-goods rule.
int ncmNumerico(const QString &codncm)
{
    bool ok = false;
    const int ncm = codncm.trimmed().toInt(&ok);
    return ok ? ncm : 0;
}

} // namespace

void TCalculadorFPV::GuardaValores()
{
    precoGuardado_ = EDPRECAL;
    lucroGuardado_ = EDPERLUC;
    // The markup is kept too: a price-from-markup pass that applied the multiplier leaves the
    // markup of the multiplied price, and the repeated pass must start from the markup read,
    // or the multiplier would be applied twice.
    markupGuardado_ = MARKUPCAL;
    venpisGuardado_ = VENPIS;
    vencofGuardado_ = VENCOF;
}

void TCalculadorFPV::RestauraValores()
{
    EDPRECAL = precoGuardado_;
    EDPERLUC = lucroGuardado_;
    MARKUPCAL = markupGuardado_;
    VENPIS = venpisGuardado_;
    VENCOF = vencofGuardado_;
}

void TCalculadorFPV::Calcula()
{
    GuardaValores();
    OutputPrice = EDPRECAL;
    OutputProfit = EDPERLUC;
    OutputMarkup = MARKUPCAL;
    isento_ = false;
    if (UsaMPBem && !CODNCM.trimmed().isEmpty()) {
        VENPIS = 0;
        VENCOF = 0;
        CalculaPorModo();
        AvaliaMPBem();
    }
    if (!isento_) {
        RestauraValores();
        CalculaPorModo();
    }
    CalculaParticipacoes();
    if (Saidas & kSaidaPreco)
        OutputPrice = EDPRECAL;
    if (Saidas & kSaidaLucro)
        OutputProfit = EDPERLUC;
    if (Saidas & kSaidaMarkup)
        OutputMarkup = MARKUPCAL;
    ACRFIN = 0;
    ISEMPB = isento_;
    TEXTO_MPDOBEM = isento_ ? kTextoMPdoBem : QString();
    verificaValores();
}

void TCalculadorFPV::verificaValores() const
{
    for (double v : {VLR_VENPIS, VLR_VENCOF, VLRSOC, VLRIRE, VLRIVE, VLRCOM, VLROPE, VLROPEFIX, TOTVEN, CUSFIN,
                     VLRLUC, PAR_VENPIS, PAR_VENCOF, PARCTS, PARIRE, PARCOM, PAROPE, PARIVE, OutputPrice,
                     OutputProfit, OutputMarkup, EDPRECAL, EDPERLUC, MARKUPCAL}) {
        if (!std::isfinite(v))
            throw ECalculoFPV(kMsgCalculoInvalido);
    }
}

void TCalculadorFPV::CalculaPorModo()
{
    switch (Modo) {
    case kPrecoPeloLucro:
        CalculaPrecoPeloLucro();
        CalculaMarkupPeloPreco();
        break;
    case kLucroPeloPreco:
        CalculaLucroPeloPreco();
        CalculaMarkupPeloPreco();
        break;
    case kPrecoPeloMarkup:
        CalculaPrecoPeloMarkup();
        CalculaLucroPeloPreco();
        break;
    default:
        break;
    }
    const double multiplicador = R4(MULTIP);
    if (multiplicador > 0 && multiplicador != 1 && R4(EDPRECAL) > 0 && (Saidas & kSaidaPreco)) {
        EDPRECAL = R4(EDPRECAL * MULTIP);
        CalculaLucroPeloPreco();
        CalculaMarkupPeloPreco();
    }
}

void TCalculadorFPV::CalculaPrecoPeloLucro()
{
    double pis = VENPIS;
    double cof = VENCOF;
    if (PisCofinsSemICMS) {
        pis = (1 - PERIVE / 100) * VENPIS;
        cof = (1 - PERIVE / 100) * VENCOF;
    }
    double d = 0;
    double e = 0;
    if (TIPLUC == "R"_L1) {
        d = pis + cof + PERCOM + PEROPE + PERIVE + PEROPEFIX;
        e = (1 + PERSOC / 100 + PERIRE / 100) * EDPERLUC / 100;
    } else {
        d = pis + cof + PERSOC + PERIRE + PERCOM + PEROPE + PERIVE + PEROPEFIX;
        e = EDPERLUC / 100;
    }
    const double denominador = 1 - d / 100 - e;
    // The percentages of the sale and the profit take the whole price: no price covers the cost.
    if (std::fabs(denominador) < kDenominadorNulo)
        throw ECalculoFPV(kMsgDenominadorNulo);
    EDPRECAL = R4(CUSAQS / denominador);
    if (R4(EDPRECAL) < 0)
        EDPRECAL = 0;
    CalculaValoresVenda();
    CalculaContribuicaoSocial();
    CalculaImpostoRenda();
    SomaImpostosVenda();
    CalculaDespesaFixa();
    CalculaCustoFinal();
    VLRLUC = EDPRECAL - CUSFIN;
}

void TCalculadorFPV::CalculaLucroPeloPreco()
{
    // The profit is a share of the price: a price of 0 has none.
    if (R4(EDPRECAL) == 0)
        throw ECalculoFPV(kMsgPrecoZero);
    CalculaValoresVenda();
    CalculaDespesaFixa();
    if (TIPLUC == "R"_L1) {
        const double divisor = 1 + PERSOC / 100 + PERIRE / 100;
        if (std::fabs(divisor) < kDenominadorNulo)
            throw ECalculoFPV(kMsgCalculoInvalido);
        VLRLUC = (EDPRECAL - (CUSAQS + VLR_VENPIS + VLR_VENCOF + VLRCOM + VLROPE + VLRIVE + VLROPEFIX)) / divisor;
    } else {
        VLRLUC = EDPRECAL
                 - (CUSAQS + VLR_VENPIS + VLR_VENCOF + R4(EDPRECAL * PERSOC / 100) + R4(EDPRECAL * PERIRE / 100) + VLRCOM
                    + VLROPE + VLRIVE + VLROPEFIX);
    }
    EDPERLUC = R4(VLRLUC / EDPRECAL * 100);
    VLRLUC = R4(VLRLUC);
    CalculaContribuicaoSocial();
    CalculaImpostoRenda();
    SomaImpostosVenda();
    CalculaCustoFinal();
}

void TCalculadorFPV::CalculaPrecoPeloMarkup()
{
    // A markup of 100 % or more leaves no share of the price for the markup base.
    // A stored markup of 100 or more (the screen refuses a typed one) gives no price: refused,
    // never a made-up price.
    if (MARKUPCAL >= 100)
        throw ECalculoFPV(kMsgMarkupInvalido);
    EDPRECAL = R4(VLRMRK / (1 - MARKUPCAL / 100));
    // A base of zero or below gives no price to take a profit from.
    if (!(EDPRECAL > 0))
        throw ECalculoFPV(kMsgMarkupPrecoZero);
}

void TCalculadorFPV::CalculaMarkupPeloPreco()
{
    if (R4(EDPRECAL) > 0 && R4(VLRMRK) > 0)
        MARKUPCAL = R4((EDPRECAL - VLRMRK) / EDPRECAL * 100);
    else
        MARKUPCAL = 0;
}

void TCalculadorFPV::CalculaValoresVenda()
{
    VLRIVE = R4(EDPRECAL * PERIVE / 100);
    const double base = PisCofinsSemICMS ? EDPRECAL - VLRIVE : EDPRECAL;
    VLR_VENPIS = R4(base * VENPIS / 100);
    VLR_VENCOF = R4(base * VENCOF / 100);
    VLRCOM = R4(EDPRECAL * PERCOM / 100);
    VLROPE = R4(EDPRECAL * PEROPE / 100);
}

void TCalculadorFPV::CalculaContribuicaoSocial()
{
    if (REGTRI == "N"_L1 && TIPLUC == "R"_L1) {
        percentualSocEfetivo_ = R4(PERSOC * EDPERLUC / 100);
        if (percentualSocEfetivo_ < 0)
            percentualSocEfetivo_ = 0;
    } else {
        percentualSocEfetivo_ = PERSOC;
    }
    VLRSOC = R4(EDPRECAL * percentualSocEfetivo_ / 100);
}

void TCalculadorFPV::CalculaImpostoRenda()
{
    if (REGTRI == "N"_L1 && TIPLUC == "R"_L1) {
        percentualIreEfetivo_ = R4(PERIRE * EDPERLUC / 100);
        if (percentualIreEfetivo_ < 0)
            percentualIreEfetivo_ = 0;
    } else {
        percentualIreEfetivo_ = PERIRE;
    }
    VLRIRE = R4(EDPRECAL * percentualIreEfetivo_ / 100);
}

void TCalculadorFPV::SomaImpostosVenda()
{
    TOTVEN = VLR_VENPIS + VLR_VENCOF + VLRSOC + VLRIRE + VLRCOM + VLROPE + VLRIVE;
}

void TCalculadorFPV::CalculaDespesaFixa() { VLROPEFIX = R4(EDPRECAL * PEROPEFIX / 100); }

void TCalculadorFPV::CalculaCustoFinal() { CUSFIN = CUSAQS + VLROPEFIX + TOTVEN; }

void TCalculadorFPV::CalculaParticipacoes()
{
    if (CUSFIN == 0)
        return;
    PAR_VENPIS = R4(VLR_VENPIS / CUSFIN * 100);
    PAR_VENCOF = R4(VLR_VENCOF / CUSFIN * 100);
    PARCTS = R4(VLRSOC / CUSFIN * 100);
    PARIRE = R4(VLRIRE / CUSFIN * 100);
    PARCOM = R4(VLRCOM / CUSFIN * 100);
    PAROPE = R4(VLROPE / CUSFIN * 100);
    PARIVE = R4(VLRIVE / CUSFIN * 100);
}

void TCalculadorFPV::AvaliaMPBem()
{
    if (!MPBem)
        return;
    const QDateTime agora = Relogio ? Relogio() : QDateTime::currentDateTime();
    const bool ppb = PPB == "T"_L1;
    const int ncm = ncmNumerico(CODNCM);
    // the classifier is left empty for the next row however this ends
    const auto limpa = qScopeGuard([this] { MPBem->Limpa(); });
    MPBem->AdicionaItem(ncm, 1, EDPRECAL, u"1"_s, agora, TIPMPB, ppb);
    // An all-in-one not sold as a computer with keyboard and mouse is evaluated with a keyboard
    // and a mouse of its own at 0.
    if (CODNCM.trimmed() == "84714900"_L1 && TIPMPB != "C"_L1) {
        MPBem->AdicionaItem(kNcmTeclado, 1, 0, u"1"_s, agora, QString(), ppb);
        MPBem->AdicionaItem(kNcmMouse, 1, 0, u"1"_s, agora, QString(), ppb);
    }
    MPBem->Processa();
    const std::unique_ptr<TItemFiscalList> itens = MPBem->ItensFiscais();
    isento_ = !itens->IsEmpty() && itens->Items(0)->Isentos > 0;
}

QString TCalculadorFPV::PrecoComoTexto() const
{
    // Ten significant digits, then four decimals; QString::number never uses the machine's
    // language. A price with more than ten digits before the separator goes in exponent form.
    const double preco = OutputPrice;
    if (std::fabs(preco) >= 1e10)
        return QString::number(preco, 'E', 9);
    const double dezDigitos = QString::number(preco, 'e', 9).toDouble();
    return QString::number(dezDigitos, 'f', 4).replace(u',', u'.');
}
