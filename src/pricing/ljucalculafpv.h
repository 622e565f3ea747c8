// The price-formation calculator: from the acquisition cost of an item and the percentages of
// the sale taxes and expenses it works out the selling price from the profit percentage or from
// the markup, or the profit percentage and markup from the price, with every tax and expense
// value of the sale, the final cost, the shares of the final cost and the PIS/COFINS zero rate
// of IT goods. No database: THelperFPV fills it from a work row and writes the results back.
//
// Values are named after the work-row columns; percentages are percent values (18 is 18 %).
// Numbers are doubles rounded to four decimals (ArredondaDecimais) at the steps that say so.
#pragma once
#include "platform/exception.h"

#include <QDateTime>
#include <QString>
#include <functional>

class TMPBem;

// A calculation that cannot give a price: the text says why; nothing was written.
class ECalculoFPV : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("ECalculoFPV"); }
};

// The messages of the refused calculations.
inline const QString kMsgMarkupInvalido = QStringLiteral("Não foi possível calcular preço para esse markup.");
inline const QString kMsgDenominadorNulo = QStringLiteral(
    "Não é possível calcular preço com essa margem de lucro: os percentuais de impostos, despesas e lucro somam "
    "100% do preço.");
inline const QString kMsgPrecoZero = QStringLiteral("Não é possível calcular o lucro de um preço igual a zero.");
inline const QString kMsgMarkupPrecoZero = QStringLiteral("Esse markup gerou preço menor ou igual a zero.");
inline const QString kMsgCalculoInvalido = QStringLiteral(
    "Não foi possível calcular o preço deste item com os valores informados.");
// The note of a zero-rated IT-goods item.
inline const QString kTextoMPdoBem = QStringLiteral(
    "Para produtos all-in-one (NCM 84714900 sem tipo de MP do BEM definido), consideramos a venda de teclado e mouse "
    "para avaliar a isenção pela MP do BEM");

class TCalculadorFPV {
public:
    // Modo: what is calculated from what.
    static constexpr quint8 kLucroPeloPreco = 0;
    static constexpr quint8 kPrecoPeloLucro = 1;
    static constexpr quint8 kPrecoPeloMarkup = 2;
    // Saidas: which calculated values are outputs (the others keep the values read).
    static constexpr quint8 kSaidaPreco = 1;
    static constexpr quint8 kSaidaLucro = 2;
    static constexpr quint8 kSaidaMarkup = 4;

    // ---- inputs (numbers rounded to four decimals when read, APRBON to two)
    QString TIPLUC;          // "R": income taxes on the profit; anything else: on the revenue
    QString REGTRI;          // "N": the normal tax regime
    double CUSAQS = 0;       // acquisition cost of one unit
    double PERSOC = 0;       // CSLL
    double PERIRE = 0;       // IRPJ
    double VENPIS = 0;       // PIS of the sale
    double VENCOF = 0;       // COFINS of the sale
    double PERIVE = 0;       // ICMS of the sale
    double PERCOM = 0;       // commission
    double PEROPE = 0;       // variable operating expenses
    double PEROPEFIX = 0;    // fixed operating expenses
    double VLRMRK = 0;       // base value of the markup
    double EDPRECAL = 0;     // the price, worked on by the calculation
    double EDPERLUC = 0;     // the profit percentage, worked on by the calculation
    double MARKUPCAL = 0;    // the markup, worked on by the calculation
    double MULTIP = 1;       // price multiplier
    bool PREPSI = false;     // the item takes a psychological price
    QString CODNCM;          // NCM, digits only
    QString TIPMPB;          // IT-goods type: "C", "T", "S", "R" or empty
    QString PPB;             // "T": made under the basic production process
    double APRBON = 0;
    // read and kept; no formula uses them
    QString SUBTRI;
    double AFICUS = 0;
    double PERIVE_PERTOT = 0;
    double PERENC = 0;
    double MARKUP = 0;

    // ---- from the screen
    TMPBem *MPBem = nullptr;          // the IT-goods classifier (not owned)
    bool UsaMPBem = false;            // the IT-goods evaluation is on
    bool PisCofinsSemICMS = false;    // PIS and COFINS on the price net of ICMS
    // The clock of the IT-goods evaluation's sale date; empty: the real clock.
    std::function<QDateTime()> Relogio;

    quint8 Modo = kLucroPeloPreco;
    quint8 Saidas = 0;

    // ---- outputs
    double VLR_VENPIS = 0, VLR_VENCOF = 0;
    double VLRSOC = 0, VLRIRE = 0;
    double VLRIVE = 0;
    double VLRCOM = 0, VLROPE = 0, VLROPEFIX = 0;
    double TOTVEN = 0;
    double CUSFIN = 0;
    double VLRLUC = 0;
    double PAR_VENPIS = 0, PAR_VENCOF = 0, PARCTS = 0, PARIRE = 0, PARCOM = 0, PAROPE = 0, PARIVE = 0;
    double ACRFIN = 0;
    bool ISEMPB = false;
    QString TEXTO_MPDOBEM;
    // Price, profit percentage and markup: calculated when their bit is in Saidas, else as read.
    double OutputPrice = 0;
    double OutputProfit = 0;
    double OutputMarkup = 0;

    // ---- the calculation and its steps
    // Raises ECalculoFPV when no price can be calculated (a markup of 100 or more, a markup
    // giving a price not above zero, a pricing denominator of zero, a price of zero to take
    // the profit from) and never leaves a value infinite or not a number.
    void Calcula();
    void CalculaPorModo();
    void CalculaPrecoPeloLucro();
    void CalculaLucroPeloPreco();
    void CalculaPrecoPeloMarkup();
    void CalculaMarkupPeloPreco();
    void CalculaValoresVenda();
    void CalculaContribuicaoSocial();
    void CalculaImpostoRenda();
    void SomaImpostosVenda();
    void CalculaDespesaFixa();
    void CalculaCustoFinal();
    void CalculaParticipacoes();
    void AvaliaMPBem();
    void GuardaValores();
    void RestauraValores();
    // The output price in fixed notation with four decimals and "." as the separator, whatever
    // the machine's language ("1234.5000"), as the psychological price takes it.
    QString PrecoComoTexto() const;

private:
    double percentualSocEfetivo_ = 0;
    double percentualIreEfetivo_ = 0;
    double precoGuardado_ = 0, lucroGuardado_ = 0, markupGuardado_ = 0, venpisGuardado_ = 0, vencofGuardado_ = 0;
    bool isento_ = false;

    void verificaValores() const;
};
