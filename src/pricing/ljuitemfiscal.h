// One item of a sale as the IT-goods classifier sees it: NCM, units, value of one unit, sale
// date, IT-goods type and basic-production-process flag, and how many of its units entered a
// zero-rated set.
#pragma once
#include <QDateTime>
#include <QString>

class TItemFiscal {
public:
    TItemFiscal(int NCM, const QString &Item, double Valor, int Quantidade, const QDateTime &Data, quint8 TipoMPB,
                bool PPB);
    TItemFiscal(const TItemFiscal &) = delete;
    TItemFiscal &operator=(const TItemFiscal &) = delete;

    // 0 none, 1 "C" (computer sold with keyboard and mouse), 2 "T" (tablet), 3 "S" (smartphone),
    // 4 "R" (router).
    quint8 TipoMPB = 0;
    QDateTime Data;          // sale date and time
    bool PPB = false;        // made under the basic production process
    QString Item;            // key of the sold item; pieces and sets refer to it
    int NCM = 0;             // eight digits as a number
    int Quantidade = 0;      // units sold
    int Isentos = 0;         // units that entered a zero-rated set
    double Valor = 0;        // value of one unit
};
