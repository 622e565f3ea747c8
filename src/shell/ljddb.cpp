/*
 * Opens the session connection from what the login gives and keeps the station's database aliases.
 * ConectaBanco closes the connection, builds the parameters for the kind of database and opens it
 * again. For PostgreSQL they come from ResolveServidor, which looks the server text up as an alias
 * before it reads it as host and port. Alias names are trimmed and put in upper case on writing
 * and on lookup, so their case does not matter.
 */
#include "shell/ljddb.h"

#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_tempos.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "shell/ljfprinc_sessao.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

TdmGeral *dmGeral = nullptr;

bool LocalizaAlias(const QString &nome, AliasBanco &alias)
{
    if (nome.trimmed().isEmpty())
        return false;
    auto config = ConfiguracaoPrograma();
    config->beginGroup(kGrupoAliases);
    const QString chave = nome.trimmed().toUpper();
    if (!config->contains(chave))
        return false;
    // QSettings reads "a,b,c" as a list
    QStringList partes = config->value(chave).toStringList();
    // A value that was not split on reading arrives as one text and is split here.
    if (partes.size() == 1)
        partes = partes.first().split(u',');
    if (partes.size() < 3)
        return false;
    // alias is written past the last check, so a false return leaves it as it came.
    bool ok = false;
    const int port = partes.at(1).trimmed().toInt(&ok);
    alias.host = partes.at(0).trimmed();
    // A port that is no positive number becomes 5432: "srv,abc,loja" gives srv, 5432 and loja.
    alias.port = ok && port > 0 ? port : 5432;
    alias.banco = partes.at(2).trimmed();
    return true;
}

void GravaAlias(const QString &nome, const AliasBanco &alias)
{
    auto config = ConfiguracaoPrograma();
    config->beginGroup(kGrupoAliases);
    config->setValue(nome.trimmed().toUpper(),
                     u"%1,%2,%3"_s.arg(alias.host).arg(alias.port).arg(alias.banco));
    config->endGroup();
    config->sync();
}

QStringList AliasesCadastrados()
{
    auto config = ConfiguracaoPrograma();
    config->beginGroup(kGrupoAliases);
    return config->childKeys();
}

ConnectionParams ResolveServidor(const QString &servidor, const QString &banco)
{
    ConnectionParams params;
    params.database = banco;
    AliasBanco alias;
    if (LocalizaAlias(servidor, alias)) {
        params.host = alias.host;
        params.port = alias.port;
        if (params.database.isEmpty())
            params.database = alias.banco;
        return params;
    }
    const QString texto = servidor.trimmed();
    const int doisPontos = texto.lastIndexOf(u':');
    bool ok = false;
    // "srv:5433" gives host srv and port 5433; "srv:x" stays whole as the host, on port 5432.
    const int port = doisPontos > 0 ? texto.mid(doisPontos + 1).toInt(&ok) : 0;
    if (ok && port > 0) {
        params.host = texto.left(doisPontos);
        params.port = port;
    } else {
        params.host = texto;
        params.port = 5432;
    }
    return params;
}

TdmGeral::TdmGeral(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmGeral"_s);
    db_ = Connection::Find(kSessionConnectionName);
    if (!db_) {
        dbProprio_ = std::make_unique<Connection>(kSessionConnectionName);
        db_ = dbProprio_.get();
    }
    qrGeral_ = new Query(db_, this, AccessLayer::UniDAC);
    qrGeral_->setObjectName(u"qrGeral"_s);
    if (!dmGeral)
        dmGeral = this;
}

TdmGeral::~TdmGeral()
{
    // Deleted by hand because dbProprio_ is destroyed before QObject deletes its children, and the
    // query must go before its connection.
    delete qrGeral_;
    qrGeral_ = nullptr;
    if (dmGeral == this)
        dmGeral = nullptr;
}

Connection &TdmGeral::Db() { return *db_; }

Query &TdmGeral::qrGeral() { return *qrGeral_; }

void TdmGeral::ConectaBanco(quint8 pTipoBanco, const QString &servidor, const QString &banco,
                            const QString &usuario, const QString &senha)
{
    db_->Close();
    ConnectionParams params;
    switch (pTipoBanco) {
    case 0:
        params.provider = u"Oracle"_s;
        params.host = servidor + u":1521:"_s + banco;
        params.port = 1521;
        params.database = banco;
        break;
    case 1:
        params = ResolveServidor(servidor, banco);
        // Set after ResolveServidor, whose result replaces the whole of params.
        params.provider = u"PostgreSQL"_s;
        break;
    default:
        throw Exception(u"Parâmetro pTipoBanco inválido."_s);
    }
    params.user = usuario;
    params.password = senha;
    LeTemposEsperaBanco(IniFile(ArquivoIni()), params);
    LeLimitesBanco(*ConfiguracaoPrograma(), params);
    db_->Open(params);
}
