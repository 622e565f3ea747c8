// The statements through which the sale-document maintenance writes a document back: one per
// row, each touching exactly one row or failing with "Falha na atualização" (TLOJARAUpdateSQL).
// The header and the postings are only changed, never added or removed; the salespeople of a
// sale are added, changed and removed; of an item only its salesperson, IPI legal framework
// and CEST change; a correction letter is only added. Reopening the commissions of a sale is a
// statement of its own. Every statement that changes or removes a row also checks that the
// columns it writes still hold the values read at the load: a row another station changed or
// removed meanwhile is not touched, and the apply fails with ENotaAlterada.
#pragma once
#include "foundation/ljulojaraexception.h"

#include <QObject>
#include <QString>

class QObject;
class TLOJARAUpdateSQL;

// What the user reads when a row of the document changed at another station since the load.
inline const QString kNotaAlterada = QStringLiteral("A nota foi alterada por outra estação. Carregue-a novamente.");

// A row the save writes was changed or removed by another station since it was read.
class ENotaAlterada : public TLojaraException {
public:
    ENotaAlterada() : TLojaraException(kNotaAlterada) {}
    QString ClassName() const override { return QStringLiteral("ENotaAlterada"); }
};

// TT_VEN: the columns the screen may change, located by the old CODFIL and SEQUEN.
TLOJARAUpdateSQL *CriaAtualizacaoVenda(QObject *dono);
// TT_CCC: NUMDOC, VLRLAN, TIPCCC, COMPLE and PLACAS by the old key; insert and delete are empty
// statements, so a posting added or removed in the cache fails to apply.
TLOJARAUpdateSQL *CriaAtualizacaoLancamento(QObject *dono);
// TT_VDD: insert (the database numbers the row), update and delete by the old key.
TLOJARAUpdateSQL *CriaAtualizacaoVendedores(QObject *dono);
// TT_IVE: FILVDD, CODVDD, CODENQ and CODCES of the item CODFIL + SEQUEN + NUMITE.
TLOJARAUpdateSQL *CriaAtualizacaoItens(QObject *dono);
// TT_CEE: a new correction letter (the database numbers it and stamps its moment when SEQUEN
// and DATINC are empty); letters are never changed or removed.
TLOJARAUpdateSQL *CriaAtualizacaoCartas(QObject *dono);

// Reopens the commissions of a sale: FLGEST 'C' on every TT_CMS row of the sale (FILREC,
// SEQREC) that is not 'C' yet. Parameters :FILREC and :SEQREC.
extern const QString kSqlReabreComissoes;
