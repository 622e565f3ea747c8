/*
 * Builds the purchase lookup's result query without SQL and the supplier name query with its text
 * ready, then publishes the module through the global pointer.
 */
#include "lookups/ljdlccom.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>

using namespace Qt::StringLiterals;

TdmAchaCom *dmAchaCom = nullptr;

TdmAchaCom::TdmAchaCom(QObject *parent) : TdmAchaCom(SharedDatabase(), parent) {}

TdmAchaCom::TdmAchaCom(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmAchaCom"_s);
    qrDin_Compra_ = new Query(&connection, this);
    qrDin_Compra_->setObjectName(u"qrDin_Compra"_s);
    // Ticks stay in the rows read: nothing is ever written back.
    qrDin_Compra_->SetCachedUpdates(true);
    fornecedor_ = new Query(&connection, this);
    fornecedor_->setObjectName(u"Fornecedor"_s);
    // FILFOR and CODFOR form the supplier's key together, so both must be set before the query is
    // opened.
    fornecedor_->SQL().Add(u"SELECT NOMCLI,ULTNOM FROM TV_FOR WHERE FILCLI = :FILFOR AND CODCLI = :CODFOR"_s);
    dmAchaCom = this;
}

TdmAchaCom::~TdmAchaCom()
{
    if (dmAchaCom == this)
        dmAchaCom = nullptr;
}
