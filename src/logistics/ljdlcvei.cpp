/*
 * Builds the two queries of the vehicle lookup and publishes the first instance through a global
 * pointer. Both queries start without a connection, so UsaBancoGeral has to run before either is
 * opened.
 */
#include "logistics/ljdlcvei.h"

#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>

using namespace Qt::StringLiterals;

TdmLocalizaVeiculo *dmLocalizaVeiculo = nullptr;

TdmLocalizaVeiculo::TdmLocalizaVeiculo(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmLocalizaVeiculo"_s);
    qr_Vei = new Query(nullptr, this);
    qr_Vei->setObjectName(u"qr_Vei"_s);
    qr_Vei->SetCachedUpdates(true);
    up_Vei = new TLOJARAUpdateSQL(this);
    up_Vei->setObjectName(u"up_Vei"_s);
    qr_Vei->SetUpdateObject(up_Vei);
    qr_Transp = new Query(nullptr, this);
    qr_Transp->setObjectName(u"qr_Transp"_s);
    // The inner join on TIPPAR 'T' makes a customer without that relation return no row at all.
    qr_Transp->SQL().Assign({
        u"SELECT CLI.NOMCLI, CLI.ULTNOM, REL.TIPPAR"_s,
        u"  FROM TT_CLI CLI"_s,
        u" INNER JOIN TT_REL REL ON REL.FILPAR = CLI.FILCLI AND REL.CODPAR = CLI.CODCLI AND REL.TIPPAR = 'T'"_s,
        u" WHERE CLI.FILCLI = :FILCLI"_s,
        u"   AND CLI.CODCLI = :CODCLI"_s,
    });
    if (!dmLocalizaVeiculo)
        dmLocalizaVeiculo = this;
}

TdmLocalizaVeiculo::~TdmLocalizaVeiculo()
{
    if (dmLocalizaVeiculo == this)
        dmLocalizaVeiculo = nullptr;
}

void TdmLocalizaVeiculo::UsaBancoGeral()
{
    for (Query *q : {qr_Vei, qr_Transp})
        if (q->GetConnection() != &SharedDatabase()) {
            // Closed before the switch, as its rows came from the other connection; a query
            // already on the shared database keeps them.
            q->Close();
            q->SetConnection(&SharedDatabase());
        }
}
