/*
 * Prepares the single query that pairs a grade item with its registered similar items. The
 * statement is complete after construction but stays closed; REFPRO has to be set before it is
 * opened.
 */
#include "lookups/ljdlcsim.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>

using namespace Qt::StringLiterals;

TdmAchaSimilar *dmAchaSimilar = nullptr;

TdmAchaSimilar::TdmAchaSimilar(QObject *parent) : TdmAchaSimilar(SharedDatabase(), parent) {}

TdmAchaSimilar::TdmAchaSimilar(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmAchaSimilar"_s);
    similares_ = new Query(&connection, this);
    similares_->setObjectName(u"Similares"_s);
    SqlText &sql = similares_->SQL();
    // TV_IPR is joined twice, as IPR for the item itself and as IPRS for the similar one, whose
    // columns get the SIM prefix to keep the names apart. Both joins are inner, so a registration
    // is left out when either item is absent from the view.
    sql << u"SELECT SIM.*,"_s
        << u"       IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB, IPR.UNIDAD, IPR.PRECOV,"_s
        << u"       IPRS.REFPRO AS SIMREFPRO, IPRS.DESMAT AS SIMDESMAT, IPRS.ESPMAT AS SIMESPMAT,"_s
        << u"       IPRS.ITEDIV AS SIMITEDIV, IPRS.ITESUB AS SIMITESUB, IPRS.UNIDAD AS SIMUNIDAD,"_s
        << u"       IPRS.PRECOV AS SIMPRECOV"_s
        << u"  FROM TT_SIM SIM INNER JOIN TV_IPR IPR ON SIM.FILMAT = IPR.FILMAT AND SIM.CODMAT = IPR.CODMAT AND SIM.CODCOR = IPR.CODCOR AND SIM.CODTAM = IPR.CODTAM"_s
        << u"  INNER JOIN TV_IPR IPRS ON SIM.FILSIM = IPRS.FILMAT AND SIM.CODSIM = IPRS.CODMAT AND SIM.CORSIM = IPRS.CODCOR AND SIM.TAMSIM = IPRS.CODTAM"_s
        << u" WHERE IPR.REFPRO=:REFPRO"_s;
    dmAchaSimilar = this;
}

TdmAchaSimilar::~TdmAchaSimilar()
{
    if (dmAchaSimilar == this)
        dmAchaSimilar = nullptr;
}
