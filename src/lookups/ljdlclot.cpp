/*
 * Prepares the batch lookup's queries on a single connection and publishes the module through a
 * global pointer. The result and scratch queries start without SQL, while the others wait only for
 * their parameters. Two of them share one rule, by which the size an item is sold in may lead to
 * another size that holds the batch.
 */
#include "lookups/ljdlclot.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

TdmAchaLot *dmAchaLot = nullptr;

TdmAchaLot::TdmAchaLot(QObject *parent) : TdmAchaLot(SessionConnection(), parent) {}

TdmAchaLot::TdmAchaLot(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmAchaLot"_s);
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this, AccessLayer::UniDAC);
        q->setObjectName(nome);
        return q;
    };
    qrDin_Lote_ = cria(u"qrDin_Lote"_s);
    // rows read are never written back
    qrDin_Lote_->SetCachedUpdates(true);
    qr_SaldoLote_ = cria(u"qr_SaldoLote"_s);
    // The parameter CODFIL is the batch's own branch, while the CODFIL column returned is that of
    // the balance row. Zero balances are left out but negative ones are kept, and the inner join
    // drops balances whose CODMUL is not in TD_MUL.
    qr_SaldoLote_->SQL().Assign({
        u"SELECT SLT.CODFIL, SLT.QTDEST, SLT.RESERV, MUL.DESMUL FROM TV_SLT SLT "_s,
        u"INNER JOIN TD_MUL MUL ON MUL.CODTAB = SLT.CODMUL "_s,
        u"WHERE SLT.FILLOT = :CODFIL AND SLT.SEQLOT = :SEQUEN AND SLT.QTDEST <> 0 "_s,
        u"ORDER BY SLT.CODFIL, SLT.SEQUEN"_s,
    });
    // The lot item: the grade item with the same product and colour and, when the item's size
    // subdivision names a balance size (TD_SUB.CODSAL), that size.
    qr_BuscasNumLot_ = cria(u"qr_BuscasNumLot"_s);
    // With CODTAM 5 and CODSAL 2 the subquery gives the reference of size 2; with CODSAL null,
    // that of size 5. Its IPR hides the outer alias, so it depends on the parameters alone, and
    // the equals sign requires it to yield at most one reference. No supplier is asked for, so
    // batches of several suppliers can come back for one number.
    qr_BuscasNumLot_->SQL().Assign({
        u"SELECT LOT.CODFIL, LOT.SEQUEN, LOT.FILFOR, LOT.CODFOR, IPR.REFPRO, LOT.NUMLOT, LOT.PERABA, "_s,
        u"       VFOR.NOMCLI, VFOR.ULTNOM, LOT.FLGPON "_s,
        u"  FROM TT_LOT LOT INNER JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT AND IPR.CODMAT = LOT.CODMAT "_s,
        u"                                       AND IPR.CODCOR = LOT.CODCOR AND IPR.CODTAM = LOT.CODTAM "_s,
        u"       INNER JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR AND VFOR.CODCLI = LOT.CODFOR "_s,
        u" WHERE IPR.REFPRO = (SELECT IPR2.REFPRO FROM TV_IPR IPR "_s,
        u"                      INNER JOIN TD_SUB DSUB ON IPR.CODSUB = DSUB.CODTAB "_s,
        u"                      INNER JOIN TV_IPR IPR2 ON IPR2.FILMAT = IPR.FILMAT AND IPR2.CODMAT = IPR.CODMAT "_s,
        u"                             AND IPR2.CODCOR = IPR.CODCOR "_s,
        u"                             AND IPR2.CODTAM = CASE WHEN DSUB.CODSAL IS NULL THEN IPR.CODTAM ELSE DSUB.CODSAL END "_s,
        u"                      WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT "_s,
        u"                        AND IPR.CODCOR = :CODCOR::int AND IPR.CODTAM = :CODTAM::int ) "_s,
        u"   AND LOT.NUMLOT = :NUMLOT and LOT.LOTATI = 'T'"_s,
    });
    qrBuscas_ = cria(u"qrBuscas"_s);
    // Unlike the number search, this has no condition on LOTATI, so it also finds batches that are
    // not active.
    qrBuscas_->SQL().Assign({
        u"SELECT LOT.CODFIL, LOT.SEQUEN, LOT.FILFOR, LOT.CODFOR, IPR.REFPRO, LOT.NUMLOT "_s,
        u"  FROM TT_LOT LOT INNER JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT AND IPR.CODMAT = LOT.CODMAT "_s,
        u"                                       AND IPR.CODCOR = LOT.CODCOR AND IPR.CODTAM = LOT.CODTAM "_s,
        u" WHERE LOT.CODFIL = :CODFIL AND LOT.FILFOR = :FILFOR AND LOT.CODFOR = :CODFOR "_s,
        u"   AND IPR.REFPRO = :REFPRO AND LOT.NUMLOT = :NUMLOT"_s,
    });
    qr_Grade_ = cria(u"qr_Grade"_s);
    // Applies the same size rule starting from a reference. With CODSAL null the item keeps its
    // own size; when no item exists in the balance size, the inner join returns no row.
    qr_Grade_->SQL().Assign({
        u"SELECT IPR2.REFPRO, IPR2.FILMAT, IPR2.CODMAT, IPR2.CODCOR, IPR2.CODTAM, IPR2.NOMDIV, IPR2.NOMSUB, "_s,
        u"       IPR2.DESMAT, IPR2.ESPMAT "_s,
        u"  FROM TV_IPR IPR INNER JOIN TD_SUB DSUB ON IPR.CODSUB = DSUB.CODTAB "_s,
        u"       INNER JOIN TV_IPR IPR2 ON IPR2.FILMAT = IPR.FILMAT AND IPR2.CODMAT = IPR.CODMAT "_s,
        u"              AND IPR2.CODCOR = IPR.CODCOR "_s,
        u"              AND IPR2.CODTAM = CASE WHEN DSUB.CODSAL IS NULL THEN IPR.CODTAM ELSE DSUB.CODSAL END "_s,
        u" WHERE IPR.REFPRO = :REFPRO"_s,
    });
    qr_Fornecedor_ = cria(u"qr_Fornecedor"_s);
    qr_Fornecedor_->SQL().Add(u"SELECT NOMCLI, ULTNOM FROM TT_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"_s);
    rascunho_ = cria(u"qrRascunho"_s);
    dmAchaLot = this;
}

TdmAchaLot::~TdmAchaLot()
{
    if (dmAchaLot == this)
        dmAchaLot = nullptr;
}
