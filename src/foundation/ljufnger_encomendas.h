// Customer orders waiting for purchase-order items (tt_ivexipe): the matching of a purchase
// order's items with the waiting lines, the configuration switch that asks for authorisation
// first, and the signature counter of master rows.
#pragma once

class Field;
class Query;

// The row's signature counter on save (flag true: 2, 3, ..., 98, 2 keeping the sign) or on
// deactivation/reactivation (flag false: the sign inverted). Null or 0 counts as 2.
void AtualizaSIGNAT(bool flag, Field &campo);

// True when purchase-order items need authorisation before customer orders are matched with
// them (TT_CFG.PENAUT = "T").
bool ExigeAutorizacaoPedido();

// Rematches every item of the purchase order whose state or quantity changed: its linked
// lines go back to waiting, then the waiting lines of the same grade item are linked in DAV
// order up to the item's quantity less the cancelled one, the last line split when only part
// of it fits (VINCULA_ENCOMENDAS_PEDIDO, every item in one call: only the items with lines
// linked to them or waiting for their grade item do anything). Runs in the caller's
// transaction on the shared database; the dataset (fields
// CODFIL, NUMPED, NUMITE, FILMAT, CODMAT, CODCOR, CODTAM, FLGEST, OLD_FLGEST, QTDITE,
// OLD_QTDITE, QTDCAN) is left on its first row.
void VinculaEncomendasItensPedido(Query &itens);
