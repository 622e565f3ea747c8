/*
 * Builds the three queries of the partner lookup on one connection, the session's unless another
 * is given, and owns them as child objects. The result and configuration queries get their SQL
 * here, while the scratch query starts without any text. Nothing is opened in the constructor. The
 * newest instance registers itself in the global pointer.
 */
#include "lookups/ljdlcpar.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>

using namespace Qt::StringLiterals;

TdmAchaPar *dmAchaPar = nullptr;

TdmAchaPar::TdmAchaPar(QObject *parent) : TdmAchaPar(SessionConnection(), parent) {}

TdmAchaPar::TdmAchaPar(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmAchaPar"_s);
    qrDin_Parceiro_ = new Query(&connection, this);
    qrDin_Parceiro_->setObjectName(u"qrDin_Parceiro"_s);
    // Ticks and edits stay in the rows read: nothing is ever written back.
    qrDin_Parceiro_->SetCachedUpdates(true);
    qrDin_Parceiro_->SQL().Assign({
        u"SELECT DISTINCT PES.FILCLI,PES.CODCLI,TAB.SIGNAT,PES.NOMCLI,PES.ULTNOM,PES.NOMTRA,PES.NUMDOC,PES.DATNAS "_s,
        u"  FROM TV_PES PES INNER JOIN TV_PAR TAB ON PES.FILCLI = TAB.FILCLI"_s,
        u"AND PES.CODCLI = TAB.CODCLI"_s,
        u" WHERE 1=1"_s,
        u"   AND PES.BUSCA1 LIKE 'A%'"_s,
        u" ORDER BY NOMCLI,ULTNOM,NUMDOC"_s,
    });
    qrDin_Comando_ = new Query(&connection, this);
    qrDin_Comando_->setObjectName(u"qrDin_Comando"_s);
    qrCfg_ = new Query(&connection, this);
    qrCfg_->setObjectName(u"qrCfg"_s);
    qrCfg_->SQL().Assign({u"SELECT UNE_NOME_SOBRENOME, CATEG1, CATEG2, CATEG3"_s, u"  FROM TT_CFG"_s});
    dmAchaPar = this;
}

TdmAchaPar::~TdmAchaPar()
{
    // A newer instance may have taken over the pointer, so destroying an older one must not clear
    // it.
    if (dmAchaPar == this)
        dmAchaPar = nullptr;
}
