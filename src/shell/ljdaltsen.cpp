/*
 * Keeps two queries on the shared connection, one for a user's row and one for the server's date.
 * Their accessors create them on the first call and pass them through naGeral, which moves them to
 * the shared connection now in use. AbreUsuario leaves its query open for the caller to read,
 * while DataHoje closes its own after the read. The first instance made is the global
 * dmAlterarSenha until it is destroyed.
 */
#include "shell/ljdaltsen.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shell/ljfabricaformularios.h"
#include <QDate>
#include <QObject>
#include <QString>
#include <memory>

using namespace Qt::StringLiterals;

TdmAlterarSenha *dmAlterarSenha = nullptr;

namespace {
const QString kUsuario =
    u"SELECT CODUSU, FILUSU, APEUSU, SENHA1, SENHA2, CSENHA, VALSEN, NIVUSU FROM TT_USU WHERE APEUSU = :APEUSU"_s;
const QString kDataHoje = u"SELECT TO_CHAR(AGORA(),'DD/MM/YYYY') AS DATA_HOJE FROM DUAL"_s;
} // namespace

TdmAlterarSenha::TdmAlterarSenha(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmAlterarSenha"_s);
    if (!dmAlterarSenha)
        dmAlterarSenha = this;
}

TdmAlterarSenha::~TdmAlterarSenha()
{
    if (dmAlterarSenha == this)
        dmAlterarSenha = nullptr;
}

// The queries follow the shared database object (a new login may replace it).
Query &TdmAlterarSenha::naGeral(std::unique_ptr<Query> &query)
{
    // The query is closed before the switch, so a caller must open it again on the new connection.
    if (query && query->GetConnection() != &SharedDatabase()) {
        query->Close();
        query->SetConnection(&SharedDatabase());
    }
    return *query;
}

Query &TdmAlterarSenha::qr_Usuario()
{
    if (!usuario_) {
        usuario_ = std::make_unique<Query>(&SharedDatabase(), this);
        usuario_->setObjectName(u"qr_Usuario"_s);
        usuario_->SQL().Add(kUsuario);
    }
    return naGeral(usuario_);
}

Query &TdmAlterarSenha::qr_UsoGeral()
{
    if (!usoGeral_) {
        usoGeral_ = std::make_unique<Query>(&SharedDatabase(), this);
        usoGeral_->setObjectName(u"qr_UsoGeral"_s);
    }
    return naGeral(usoGeral_);
}

void TdmAlterarSenha::AbreUsuario(const QString &apelido)
{
    Query &q = qr_Usuario();
    // Closed first, so that Open runs the statement again with the new nickname.
    q.Close();
    q.ParamByName(u"APEUSU"_s).SetAsString(apelido);
    q.Open();
}

QDate TdmAlterarSenha::DataHoje()
{
    Query &q = qr_UsoGeral();
    q.Close();
    q.SQL().Clear();
    q.SQL().Add(kDataHoje);
    q.Open();
    // QDate::fromString gives an invalid date when the text does not match the format.
    const QDate hoje = QDate::fromString(q.FieldByName(u"DATA_HOJE"_s).AsString(), u"dd/MM/yyyy"_s);
    q.Close();
    return hoje;
}

void RegistraModuloAlterarSenha()
{
    RegistraObjeto(u"dmAlterarSenha"_s, [](QObject *owner) { return new TdmAlterarSenha(owner); });
}
