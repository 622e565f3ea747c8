// The bridge between a price-formation work row and the calculator: reads the row's inputs,
// runs the calculation and writes the results, the multiplied price and the suggested
// psychological price back into the row.
#pragma once
#include "pricing/ljucalculafpv.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class Query;
class TMPBem;

// What the price-formation screen hands the recalculation of its current work row.
struct FpvContext {
    Query *Itens = nullptr;            // the work rows; the current row is recalculated
    TMPBem *MPBem = nullptr;           // the screen's IT-goods classifier
    bool UsaMPBem = false;             // TT_MPB holds a row
    bool PisCofinsSemICMS = false;     // the feature "PIS_S_ICMS"
    Query *Cfg = nullptr;              // TT_CFG with PRE_PSI_UTILIZA (qr_cfg)
    Query *PrePsi = nullptr;           // the psychological price (qr_PrePsi, text kSqlPrecoPsicologico)
    // The clock of the IT-goods evaluation; empty: the real clock.
    std::function<QDateTime()> Relogio;
};

// The text of the psychological-price query.
inline const QStringList kSqlPrecoPsicologico = {
    QStringLiteral("SELECT CAST(PRECOPSICOLOGICO(:PRECOV) AS FLOAT) AS PRESUG"), QStringLiteral("FROM DUAL")};

class THelperFPV {
public:
    // The recalculation of the current row (put in edit when it is not; the caller posts):
    // the calculation with the given mode and outputs, its results written; then the
    // calculation with the multiplier and every output, giving the multiplied and the
    // suggested price. A calculation that cannot give a price shows its warning, leaves the
    // row as it was and answers false. Any other failure (of the psychological price) also
    // leaves the row as it was and propagates.
    static bool Recalcula(const FpvContext &contexto, quint8 Modo, quint8 Saidas);
    // A calculator filled from the current row (MULTIP only with UsaMultiplicador, else 1),
    // with the mode and outputs set and the calculation run.
    static std::unique_ptr<TCalculadorFPV> CriaCalculador(const FpvContext &contexto, quint8 Modo, quint8 Saidas,
                                                          bool UsaMultiplicador);
    // The twenty shares of the purchase values in the final cost (only when CUSFIN is not 0),
    // then the sale values and shares, totals, the IT-goods flag and note, ACRFIN, the profit,
    // the final cost and the price, profit percentage and markup.
    static void GravaResultados(const FpvContext &contexto, const TCalculadorFPV &calculador);
    // EDPREMUL := the output price; PRESUG := the psychological price when the item takes one,
    // the price is positive and TT_CFG.PRE_PSI_UTILIZA is "T", else null.
    static void GravaPrecoMultiplicado(const FpvContext &contexto, const TCalculadorFPV &calculador);
    // Asks the server for the psychological price of the output price; on PostgreSQL the price
    // goes as text (PrecoComoTexto), on Oracle as a number.
    static double ObtemPrecoPsicologico(const TCalculadorFPV &calculador, Query &consulta);
};
