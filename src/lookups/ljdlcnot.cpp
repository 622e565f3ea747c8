/*
 * Creates the issued-note lookup's queries, those for the partner and the value bounds with SQL
 * and the result and scratch queries without it, and publishes the module through a global
 * pointer.
 */
#include "lookups/ljdlcnot.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

TdmLocalizaNF *dmLocalizaNF = nullptr;

TdmLocalizaNF::TdmLocalizaNF(QObject *parent) : TdmLocalizaNF(SharedDatabase(), parent) {}

TdmLocalizaNF::TdmLocalizaNF(Connection &connection, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmLocalizaNF"_s);
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this);
        q->setObjectName(nome);
        return q;
    };
    qr_DinLocalizaNF_ = cria(u"qr_DinLocalizaNF"_s);
    qr_Parceiro_ = cria(u"qr_Parceiro"_s);
    qr_Parceiro_->SQL().Add(
        u"SELECT DISTINCT FILCLI, CODCLI, NOMCLI, ULTNOM FROM TT_CLI WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"_s);
    qr_Var_ = cria(u"qr_Var"_s);
    // The row from DUAL belongs to no table, so cached updates hold the edited bounds in memory;
    // both start at 0.
    qr_Var_->SetCachedUpdates(true);
    qr_Var_->SQL().Add(u"SELECT CAST(0.00 AS FLOAT) AS VALOR1, CAST(0.00 AS FLOAT) AS VALOR2 FROM DUAL"_s);
    rascunho_ = cria(u"qrRascunho"_s);
    dmLocalizaNF = this;
}

TdmLocalizaNF::~TdmLocalizaNF()
{
    if (dmLocalizaNF == this)
        dmLocalizaNF = nullptr;
}
