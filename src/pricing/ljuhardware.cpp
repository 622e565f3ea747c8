/*
 * Copies value, PPB flag and date at construction, while Origem reads the item live, so the item
 * must outlive the piece.
 */
#include "pricing/ljuhardware.h"
#include "pricing/ljuitemfiscal.h"

THardware::THardware(TItemFiscal *Item, bool ZeraValor)
    : Item(Item), Valor(ZeraValor ? 0.0 : Item->Valor), PPB(Item->PPB), Data(Item->Data)
{
}

int THardware::Origem() const
{
    if (Item->NCM != kNcmAllInOne)
        return 0;
    return Item->TipoMPB == 1 ? 1 : 2;
}
