#include "shell/ljfprinc_sessao.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"

using namespace Qt::StringLiterals;

QString UsuarioCodigo;
QString UsuarioApelido;
QString UsuarioFilial;
QString UsuarioSenha;
QString UsuarioFilialAtiva;
QString FilialTrabalho;
QString FilialInstalacao;
quint8 TipoBancoLogin = 0;
QString UltimoTipoBanco = u"0"_s;
QString ServidorLogin;
QString AliasLogin;
QString ServidorInformado;
QString ServidorConexao;
QString BancoConexao;
QString PastaConsultasBI;
QDate DataInicialPeriodo;
QDate DataFinalPeriodo;
bool LoginPendente = true;
bool SessaoAberta = false;
bool LoginIniciado = false;
QStringList ArquivosTemporarios;

Query &UsoGeral()
{
    // One query for the whole program, bound to the shared database of the moment (tests and a
    // new login may create that connection again).
    static Query *query = nullptr;
    Connection &geral = SharedDatabase();
    if (!query)
        query = new Query(&geral);
    else if (query->GetConnection() != &geral) {
        query->Close();
        query->SetConnection(&geral);
    }
    return *query;
}
