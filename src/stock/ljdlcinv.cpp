/*
 * Sets up the queries on one connection, the caller's or the shared database, and publishes the
 * first instance made through a global pointer. The search query gets no SQL here.
 */
#include "stock/ljdlcinv.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

TdmAchaInv *dmAchaInv = nullptr;

TdmAchaInv::TdmAchaInv(QObject *owner, Connection *db) : QObject(owner), db_(db ? db : &SharedDatabase())
{
    setObjectName(u"dmAchaInv"_s);
    dinBusca = new Query(db_, this);
    dinBusca->setObjectName(u"dinBusca"_s);
    qrUsuarios = new Query(db_, this);
    qrUsuarios->setObjectName(u"qrUsuarios"_s);
    qrUsuarios->SQL().SetText(u"select apeusu from tt_usu order by apeusu"_s);
    qrConfirma = new Query(db_, this);
    qrConfirma->setObjectName(u"qrConfirma"_s);
    qrConfirma->SQL().SetText(u"SELECT CODFIL, SEQUEN FROM TT_INV WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s);
    // A second instance leaves the pointer alone, which is why the destructor clears it only when
    // it points to itself.
    if (!dmAchaInv)
        dmAchaInv = this;
}

TdmAchaInv::~TdmAchaInv()
{
    if (dmAchaInv == this)
        dmAchaInv = nullptr;
}

bool TdmAchaInv::ExisteInventario(const QString &codfil, const QString &sequen)
{
    // A missing key part answers false without a query.
    if (codfil.isEmpty() || sequen.isEmpty())
        return false;
    Query &q = *qrConfirma;
    q.Close();
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    q.Open();
    const bool achou = !q.IsEmpty();
    q.Close();
    return achou;
}
