/*
 * Creates the classification lookup's three queries as children of the module, gives SQL only to
 * the configuration query and publishes the module through a global pointer.
 */
#include "lookups/ljdlccla.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>

using namespace Qt::StringLiterals;

Tdmlccla *dmlccla = nullptr;

Tdmlccla::Tdmlccla(QObject *parent) : Tdmlccla(SharedDatabase(), parent) {}

Tdmlccla::Tdmlccla(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmlccla"_s);
    cfg_ = new Query(&connection, this);
    cfg_->setObjectName(u"qr_cfg"_s);
    cfg_->SQL() << u"SELECT NOME_CLASSIFICACAO"_s << u"FROM TT_CFG"_s;
    cla_ = new Query(&connection, this);
    cla_->setObjectName(u"qr_cla"_s);
    uso_ = new Query(&connection, this);
    uso_->setObjectName(u"qr_uso"_s);
    dmlccla = this;
}

Tdmlccla::~Tdmlccla()
{
    // Only the module currently published clears the pointer, so destroying an older one leaves a
    // newer one reachable.
    if (dmlccla == this)
        dmlccla = nullptr;
}
