/*
 * Supplies the queries of two separate lookups, each module with its own global pointer and the
 * shared database as its default connection. Of these queries only the one for sizes has a fixed
 * statement; the others are created empty and wait for their SQL. The queries are children of
 * their module and are destroyed with it.
 */
#include "lookups/ljdlcref.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

TdmAchaRef *dmAchaRef = nullptr;
TdmBuscaProdRef *dmBuscaProdRef = nullptr;

TdmAchaRef::TdmAchaRef(QObject *parent) : TdmAchaRef(SharedDatabase(), parent) {}

TdmAchaRef::TdmAchaRef(Connection &connection, QObject *parent) : QObject(parent), conexao_(&connection)
{
    setObjectName(u"dmAchaRef"_s);
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this);
        q->setObjectName(nome);
        return q;
    };
    busca_ = cria(u"qrDin_Busca"_s);
    titulo_ = cria(u"qrTitulo"_s);
    // Grouping without an aggregate leaves one row per size: a product with 3 colours in 4 sizes
    // gives 4 rows, not 12, as long as the four columns agree between colours.
    titulo_->SQL() << u"SELECT ITESUB,CODTAM,FATCON,ORDSUB"_s << u"FROM TV_IPR"_s << u"WHERE FILMAT = :FILMAT"_s
                   << u"AND CODMAT = :CODMAT"_s << u"GROUP BY ITESUB,CODTAM,FATCON,ORDSUB"_s << u"ORDER BY ORDSUB"_s;
    grid_ = cria(u"qrDin_Grid"_s);
    grid_->SetCachedUpdates(true);
    consulta_ = cria(u"qrDin_Consulta"_s);
    dmAchaRef = this;
}

TdmAchaRef::~TdmAchaRef()
{
    if (dmAchaRef == this)
        dmAchaRef = nullptr;
}

TdmBuscaProdRef::TdmBuscaProdRef(QObject *parent) : TdmBuscaProdRef(SharedDatabase(), parent) {}

TdmBuscaProdRef::TdmBuscaProdRef(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmBuscaProdRef"_s);
    produto_ = new Query(&connection, this);
    produto_->setObjectName(u"qr_Produto"_s);
    produto_->SetCachedUpdates(true);
    dmBuscaProdRef = this;
}

TdmBuscaProdRef::~TdmBuscaProdRef()
{
    if (dmBuscaProdRef == this)
        dmBuscaProdRef = nullptr;
}
