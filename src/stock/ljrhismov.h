// "Impressão Histórico de Movimentação de Produtos": the movement history as listed on the
// screen, one line per movement with the balance before and after, on A4 portrait pages.
#pragma once
#include "platform/report/pipeline.h"
#include "shell/ljfrelat.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QWidget>

class TDmHisMov;
class QWidget;

class TrelHisMov : public TFormRelatorio {
    Q_OBJECT
public:
    // The report over the data module's movements and item, for the period shown.
    TrelHisMov(TDmHisMov &dados, const QDate &inicio, const QDate &fim, QObject *parent = nullptr);

    static inline const QString Caption = QStringLiteral("Impressão Histórico de Movimentação de Produtos");

    report::QueryPipeline plMovimentos;
    report::Report &QuickRep1;

    // The print: without a default printer a warning; else the printer dialog and, confirmed,
    // the preview (printing from there).
    static void Imprime(TDmHisMov &dados, const QDate &inicio, const QDate &fim, QWidget *owner);

private:
    void MontaLayout(TDmHisMov &dados, const QDate &inicio, const QDate &fim);
};
