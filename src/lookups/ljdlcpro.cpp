/*
 * Creates the five queries of the product lookup as children of the module, on the connection it
 * was given, and keeps that connection for callers. Only the fixed statements are written here;
 * the product and stock balance queries start without SQL. Nothing is opened, and the global
 * pointer names the last instance built.
 */
#include "lookups/ljdlcpro.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

TdmAchaPro *dmAchaPro = nullptr;

TdmAchaPro::TdmAchaPro(QObject *parent) : TdmAchaPro(SessionConnection(), parent) {}

TdmAchaPro::TdmAchaPro(Connection &connection, QObject *parent) : QObject(parent), conexao_(&connection)
{
    setObjectName(u"dmAchaPro"_s);
    auto cria = [&](const QString &nome) {
        auto *q = new Query(&connection, this);
        q->setObjectName(nome);
        return q;
    };
    produto_ = cria(u"qrDin_Produto"_s);
    produto_->SetCachedUpdates(true);
    marca_ = cria(u"Marca"_s);
    marca_->SQL() << u"SELECT NOMCLI"_s << u"  FROM TV_MAR"_s << u" WHERE FILCLI = :FILMAR"_s << u"   AND CODCLI = :CODMAR"_s;
    fornecedor_ = cria(u"Fornecedor"_s);
    fornecedor_->SQL() << u"SELECT NOMCLI, ULTNOM FROM TT_CLI"_s << u"WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI"_s;
    // Both key pairs start as empty strings, so each parameter already holds a string before a
    // caller sets the real key.
    for (const auto &[q, a, b] : {std::tuple{marca_, u"FILMAR"_s, u"CODMAR"_s}, std::tuple{fornecedor_, u"FILCLI"_s, u"CODCLI"_s}}) {
        q->ParamByName(a).SetAsString(u""_s);
        q->ParamByName(b).SetAsString(u""_s);
    }
    cfg_ = cria(u"CFG"_s);
    cfg_->SQL() << u"select Class1, class2, class3, class4 "_s << u"  from tt_cfg"_s;
    saldo_ = cria(u"qr_SaldoEstoque"_s);
    dmAchaPro = this;
}

TdmAchaPro::~TdmAchaPro()
{
    if (dmAchaPro == this)
        dmAchaPro = nullptr;
}
