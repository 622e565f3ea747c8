// The average-cost movement query of the product history: an opening "SALDO ANTERIOR" row
// with the average cost on the day before the period, then the period's cost movements with
// their running average, each with the item's department and classes.
#pragma once
#include <QDate>
#include <QString>

// Only composes the text. With umItem the given grade item of the branch; otherwise every item
// of the branch sold in the period. agrupado reads the period summary (tv_cusmedgru) instead of
// the movements (tv_cusmed).
QString SQLMovimentoCustoMedio(const QString &codfil, const QString &filmat, const QString &codmat,
                               int codcor, int codtam, const QDate &dataInicial,
                               const QDate &dataFinal, bool agrupado, bool umItem);
