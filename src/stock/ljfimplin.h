// The product history's chart print-out drawn as lines: the page of TFrmimpBar (ljfimpbar)
// with each series as a line through its periods.
#pragma once
#include "stock/ljfimpbar.h"
#include <QObject>
#include <QString>

class TFrmimpLin : public TFrmimpGrafico {
    Q_OBJECT
public:
    TFrmimpLin(TDmhispro &dados, const QString &referencia, QObject *parent = nullptr);
    static inline const QString Caption = QStringLiteral("Imprime Gráficos de Linhas");
};
