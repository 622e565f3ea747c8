/*
 * Builds the queries and update statements for confirming future deliveries and keeps them all on
 * one connection. Two queries cache their edits and write them back through their own update
 * objects. The first instance built is published through the global pointer until it is destroyed.
 */
#include "logistics/ljdeffut.h"

#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>

using namespace Qt::StringLiterals;

TdmEfetivaEntregaFutura *dmEfetivaEntregaFutura = nullptr;

TdmEfetivaEntregaFutura::TdmEfetivaEntregaFutura(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmEfetivaEntregaFutura"_s);
    qrDinNotas = new Query(nullptr, this);
    qrDinNotas->setObjectName(u"qrDinNotas"_s);
    qrDinNotas->SetCachedUpdates(true);
    updNotas = new TLOJARAUpdateSQL(this);
    updNotas->setObjectName(u"updNotas"_s);
    // The three key columns in the WHERE clause select the sale item, and only the four columns in
    // SET are written.
    updNotas->SetModifySQL({
        u"UPDATE TT_IVE SET"_s,
        u"  QTDFUT = :QTDFUT,"_s,
        u"  SIGNAT = :SIGNAT,"_s,
        u"  FILLOT = :FILLOT,"_s,
        u"  SEQLOT = :SEQLOT"_s,
        u"WHERE CODFIL = :CODFIL"_s,
        u"  AND SEQUEN = :SEQUEN"_s,
        u"  AND NUMITE = :NUMITE"_s,
    });
    // sale items are never created here: new ones come only from the split of an item
    updNotas->SetInsertSQL({u"/* sem inclusão */"_s});
    qrDinNotas->SetUpdateObject(updNotas);

    Parceiro = new Query(nullptr, this);
    Parceiro->setObjectName(u"Parceiro"_s);
    Parceiro->SQL().Assign({
        u"SELECT NOMCLI, ULTNOM"_s,
        u"  FROM TT_CLI"_s,
        u" WHERE FILCLI = :FILCLI"_s,
        u"   AND CODCLI = :CODCLI"_s,
    });

    // Gets no SQL here, like qrDinNotas and qrDin_Ivo; the text must be assigned before the query
    // is opened.
    qrDin_End = new Query(nullptr, this);
    qrDin_End->setObjectName(u"qrDin_End"_s);

    qrDin_Ivo = new Query(nullptr, this);
    qrDin_Ivo->setObjectName(u"qrDin_Ivo"_s);
    qrDin_Ivo->SetCachedUpdates(true);
    up_Ivo = new TLOJARAUpdateSQL(this);
    up_Ivo->setObjectName(u"up_Ivo"_s);
    up_Ivo->SetModifySQL({
        u"UPDATE TT_IVO"_s,
        u"   SET SIGNAT = :SIGNAT,"_s,
        u"       FLGEST = :FLGEST"_s,
        u" WHERE FILVOL = :FILVOL"_s,
        u"   AND SEQUEN = :SEQUEN"_s,
    });
    qrDin_Ivo->SetUpdateObject(up_Ivo);

    // the shared database when the session has one; UsaConexao moves them elsewhere
    if (Connection *geral = Connection::Find(kSharedDatabaseName))
        UsaConexao(*geral);
    if (!dmEfetivaEntregaFutura)
        dmEfetivaEntregaFutura = this;
}

TdmEfetivaEntregaFutura::~TdmEfetivaEntregaFutura()
{
    // Only the published instance clears the pointer, so destroying a second one leaves the first
    // reachable.
    if (dmEfetivaEntregaFutura == this)
        dmEfetivaEntregaFutura = nullptr;
}

void TdmEfetivaEntregaFutura::UsaConexao(Connection &conexao)
{
    // Queries already on this connection are left untouched, open rows included. The others are
    // closed before they move and are not reopened, so the caller must open them again.
    for (Query *q : {qrDinNotas, Parceiro, qrDin_End, qrDin_Ivo})
        if (q->GetConnection() != &conexao) {
            q->Close();
            q->SetConnection(&conexao);
        }
}

void TdmEfetivaEntregaFutura::UsaBancoGeral()
{
    UsaConexao(SharedDatabase());
}
