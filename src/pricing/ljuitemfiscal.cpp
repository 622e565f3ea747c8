/*
 * Copies the sale data into the item; Isentos stays 0 until sets that use its units are formed.
 */
#include "pricing/ljuitemfiscal.h"
#include <QDateTime>
#include <QString>

TItemFiscal::TItemFiscal(int NCM, const QString &Item, double Valor, int Quantidade, const QDateTime &Data,
                         quint8 TipoMPB, bool PPB)
    : TipoMPB(TipoMPB), Data(Data), PPB(PPB), Item(Item), NCM(NCM), Quantidade(Quantidade), Valor(Valor)
{
}
