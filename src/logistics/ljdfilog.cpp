/*
 * Looks up a partner's NOMCLI by FILCLI and CODCLI through queries that share one statement, and
 * publishes the first module built in a global pointer until that module is destroyed.
 */
#include "logistics/ljdfilog.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

TdmFiltroLogistica *dmFiltroLogistica = nullptr;

TdmFiltroLogistica::TdmFiltroLogistica(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmFiltroLogistica"_s);
    qr_Par = new Query(nullptr, this);
    qr_Par->setObjectName(u"qr_Par"_s);
    qr_Par->SQL().Assign(SQLNome());
    qr_Mot = new Query(nullptr, this);
    qr_Mot->setObjectName(u"qr_Mot"_s);
    qr_Mot->SQL().Assign(SQLNome());
    // A later instance leaves the pointer on the first one, and the destructor clears it only for
    // its owner.
    if (!dmFiltroLogistica)
        dmFiltroLogistica = this;
}

TdmFiltroLogistica::~TdmFiltroLogistica()
{
    if (dmFiltroLogistica == this)
        dmFiltroLogistica = nullptr;
}

const QStringList &TdmFiltroLogistica::SQLNome()
{
    static const QStringList texto = {u"SELECT NOMCLI FROM TT_CLI"_s, u" WHERE FILCLI = :FILCLI"_s,
                                      u"   AND CODCLI = :CODCLI"_s};
    return texto;
}

QString TdmFiltroLogistica::AbreNome(Query &consulta, const QString &filcli, const QString &codcli)
{
    // The query must already carry the text of SQLNome, since only the connection and the two
    // parameters are set here, before it opens.
    consulta.Close();
    consulta.SetConnection(&SharedDatabase());
    consulta.ParamByName(u"FILCLI"_s).SetAsString(filcli);
    consulta.ParamByName(u"CODCLI"_s).SetAsString(codcli);
    consulta.Open();
    return consulta.IsEmpty() ? QString() : consulta.FieldByName(u"NOMCLI"_s).AsString();
}
