/*
 * Builds the grade-item lookup's queries on one connection and publishes the module; the search,
 * key and balance queries start without SQL, the others with their text ready.
 */
#include "lookups/ljdlcgra.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

TdmAchaGra *dmAchaGra = nullptr;

TdmAchaGra::TdmAchaGra(QObject *parent) : TdmAchaGra(SessionConnection(), parent) {}

TdmAchaGra::TdmAchaGra(Connection &connection, QObject *parent) : QObject(parent), conexao_(&connection)
{
    setObjectName(u"dmAchaGra"_s);
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this);
        q->setObjectName(nome);
        return q;
    };
    grade_ = cria(u"qrDin_Grade"_s);
    grade_->SetCachedUpdates(true);   // the tick column is edited in place, never applied
    buscas_ = cria(u"qrBuscas"_s);
    cfg_ = cria(u"CFG"_s);
    SqlText &cfg = cfg_->SQL();
    // For n = 1 the two lines begin with SELECT and yield CLASS1, with '1ª Classe' in place of a
    // null, and TAMCL1. The closing comma is left out at n = 4, because FROM follows.
    for (int n = 1; n <= 4; ++n) {
        const QString c = u"CLASS%1"_s.arg(n);
        cfg << u"%1CAST(COALESCE(%2, '%3ª Classe') AS VARCHAR(254)) AS %2,"_s.arg(n == 1 ? u"SELECT "_s : u"       "_s, c)
                   .arg(n)
            << u"       CASE WHEN %1 IS NULL THEN 0 ELSE LENGTH(%1) END AS TAMCL%2%3"_s.arg(c).arg(n).arg(n < 4 ? u","_s : QString());
    }
    cfg << u"  FROM TT_CFG"_s;
    marca_ = cria(u"Marca"_s);
    marca_->SQL() << u"SELECT NOMCLI"_s << u"  FROM TV_MAR"_s << u" WHERE FILCLI = :FILMAR"_s << u"   AND CODCLI = :CODMAR"_s;
    fornecedor_ = cria(u"Fornecedor"_s);
    fornecedor_->SQL() << u"SELECT NOMCLI, ULTNOM FROM TT_CLI"_s << u"WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"_s;
    varPreco_ = cria(u"qrVarPreco"_s);
    // The single row comes from DUAL and has no table to return to; cached updates keep the bounds
    // entered in memory.
    varPreco_->SetCachedUpdates(true);
    varPreco_->SQL() << u"SELECT CAST(0.00 AS FLOAT) AS VALOR1, CAST(0.00 AS FLOAT) AS VALOR2 FROM DUAL"_s;
    saldo_ = cria(u"qr_SaldoEstoque"_s);
    dmAchaGra = this;
}

TdmAchaGra::~TdmAchaGra()
{
    if (dmAchaGra == this)
        dmAchaGra = nullptr;
}
