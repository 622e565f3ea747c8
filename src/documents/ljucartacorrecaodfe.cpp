/*
 * Sends a correction letter for an NF-e, or asks for its event to be printed, with the branch's
 * settings deciding how. Sending checks the input, loads the branch row, then goes either through
 * files exchanged with the NF-e program or through a middleware service call. An accepted letter
 * leaves its protocol and date in protocoloEvento_ and dataEvento_; failures reach the caller as
 * exceptions. The queries run on the one connection that the constructor opens and the destructor
 * closes.
 */
#include "documents/ljucartacorrecaodfe.h"
#include "documents/ljuapiresult.h"
#include "documents/ljuclientws.h"
#include "documents/ljujsonutil.h"
#include "documents/ljuretornonfe.h"
#include "documents/ljuretornostatusnfe.h"
#include "foundation/ljuenumeradores.h"
#include "foundation/ljufabricaconexaouni.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufuncoesunidac.h"
#include "foundation/ljuhelperconexaouni.h"
#include "foundation/ljulojaraexception.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The joins are inner ones, so a branch whose CODCID has no TT_MUN row yields no row and ends in
// kSemConfiguracao, just like an unknown branch. DATEMI is computed by the query and becomes the
// DATA value sent to the middleware.
const char *const kSqlConfiguracaoFilial = R"SQL(SELECT DFIL.CGCFIL, DFIL.UFLOJA, SUBSTR(MUN.CODIBG, 1, 2) AS ESTIBG, CFG.SISDFE,
       DFIL.IP_MIDDLE, DFIL.PORTA_MIDDLE, DFIL.PATNFE, Agora() AS DATEMI
  FROM TD_FIL DFIL
  JOIN TT_MUN MUN ON MUN.CODIGO = DFIL.CODCID
  CROSS JOIN TT_CFG CFG
 WHERE DFIL.CODFIL = :CODFIL)SQL";

const char *const kSqlSerieExterna = "SELECT SEREXT FROM TD_SER WHERE CODSER = :CODSER";

const QString kTextoCurto = u"Texto de correção de NF-e precisa ter no mínimo 15 caracteres!"_s;
const QString kModeloNaoNFe = u"Modelo da Nota não definido com NF-e!"_s;
const QString kSemConfiguracao = u"Não foi possível carregar configuração da Filial!"_s;
const QString kSemMiddleware = u"Não foram encontradas as configurações de IP e Porta do Middleware da Filial. "
                               "Informe em LJConfig >> Outros >> Filiais >> Middleware"_s;
const QString kErroLeituraRetorno = u"Erro na leitura do Retorno!"_s;
const QString kSemProtocolo = u"Protocolo do Evento não informado."_s;
constexpr int kTamanhoMinimoTexto = 15;

QString texto(const Query &q, const QString &campo) { return q.FieldByName(campo).AsString(); }

// The middleware's base address of the branch; raises when the address or the port is blank.
QString urlMiddleware(const Query &configuracao)
{
    // Trimming makes a field holding only spaces count as blank and keeps padding out of the
    // address built below.
    const QString ip = texto(configuracao, u"IP_MIDDLE"_s).trimmed();
    const QString porta = texto(configuracao, u"PORTA_MIDDLE"_s).trimmed();
    if (ip.isEmpty() || porta.isEmpty())
        throw TLojaraException(kSemMiddleware);
    return u"http://"_s + ip + u':' + porta + u"/middleware/rest/"_s;
}

// True for the NF-e program, false for the middleware (SISDFE blank counts as 0).
bool usaProgramaNFe(const Query &configuracao)
{
    return TEnum::MensageriaParaBoolean(ConverteInteiro(texto(configuracao, u"SISDFE"_s).trimmed()));
}

// Calls a service with a new login; raises the middleware's message when it reports a failure.
std::unique_ptr<TAPIResult> chamaMiddleware(const QString &url, const QString &servico, const JsonValue &dados,
                                            qint64 &sessao)
{
    std::unique_ptr<TAPIResult> resultado = TClientWS::ExecutaServicoAPI(url, servico, true, dados, sessao);
    if (resultado->Controle().err)
        throw TLojaraException(resultado->Controle().msg);
    return resultado;
}

} // namespace

TCartaCorrecaoDFe::TCartaCorrecaoDFe(const QString &servidor, const QString &banco, const QString &usuario,
                                     const QString &senha, quint8 tipoBanco)
{
    // conexao_ owns the connection before it is opened: if opening throws, the destructor of this
    // class does not run, but the member still frees the connection.
    conexao_.reset(TFabricaConexaoUni::CriaConexao(servidor, banco, SiglaTipoBanco(tipoBanco), usuario, senha));
    Connection *conexao = conexao_.get();
    THelperConexaoUni::AbreConexao(conexao);
}

TCartaCorrecaoDFe::~TCartaCorrecaoDFe()
{
    // An exception leaving a destructor would end the program, so whatever closing raises stops
    // here.
    try {
        THelperConexaoUni::FechaConexao(conexao_.get());
    } catch (...) {
        // Closing a connection that is already gone must not disturb the caller.
    }
}

// Despite the name, the query comes back with its text and CODFIL set but not opened;
// configuracao() opens it.
std::unique_ptr<Query> TCartaCorrecaoDFe::AbreConfiguracaoFilial(const QString &filial)
{
    std::unique_ptr<Query> q(TFuncoesUniDAC::CriaQuery(nullptr, conexao_.get()));
    q->SQL().SetText(QString::fromUtf8(kSqlConfiguracaoFilial));
    q->ParamByName(u"CODFIL"_s).SetAsString(filial);
    return q;
}

// An unknown series gives an empty text instead of an error. Only the file route asks for this;
// the middleware is sent the series as the caller gave it.
QString TCartaCorrecaoDFe::SerieExterna(const QString &serie)
{
    std::unique_ptr<Query> q(TFuncoesUniDAC::CriaQuery(nullptr, conexao_.get()));
    q->SQL().SetText(QString::fromUtf8(kSqlSerieExterna));
    q->ParamByName(u"CODSER"_s).SetAsString(serie);
    q->Open();
    return q->IsEmpty() ? QString() : texto(*q, u"SEREXT"_s);
}

// Returns an open query standing on a row or raises, so callers read its fields without testing
// for empty. They must keep the pointer while the reference passed on is in use.
std::unique_ptr<Query> TCartaCorrecaoDFe::configuracao(const QString &filial)
{
    std::unique_ptr<Query> q = AbreConfiguracaoFilial(filial);
    q->Open();
    if (q->IsEmpty())
        throw TLojaraException(kSemConfiguracao);
    return q;
}

// The text and model checks come first, so a refused letter costs no query. Not every argument
// matters on both routes: sefaz is used only by the file route, numeroECF and sessao only by the
// middleware one.
void TCartaCorrecaoDFe::EnviaCartaCorrecao(const QString &filial, const QString &numeroECF, qint64 &sessao,
                                           bool sefaz, const QString &textoCarta, const QString &numeroNota,
                                           const QString &modelo, const QString &serie)
{
    // Cleared before the first check, so a call that fails at any point cannot leave the previous
    // letter's protocol and date behind.
    protocoloEvento_.clear();
    dataEvento_ = QDateTime();
    // Blanks at the ends do not count: "  Corrigir CFOP  " is 17 characters long but 13 once
    // trimmed, and is refused. Only this test trims; both routes receive the text as given.
    if (textoCarta.trimmed().size() < kTamanhoMinimoTexto)
        throw TLojaraException(kTextoCurto);
    if (TEnum::ModeloDocumento(modelo) != TModeloDocumento::NFe)
        throw TLojaraException(kModeloNaoNFe);
    std::unique_ptr<Query> config = configuracao(filial);
    if (usaProgramaNFe(*config))
        EnviaPorArquivo(*config, sefaz, textoCarta, numeroNota, SerieExterna(serie));
    else
        EnviaPorMiddleware(*config, filial, numeroECF, sessao, textoCarta, numeroNota, serie);
}

void TCartaCorrecaoDFe::EnviaPorMiddleware(Query &config, const QString &filial, const QString &numeroECF,
                                           qint64 &sessao, const QString &textoCarta, const QString &numeroNota,
                                           const QString &serie)
{
    // Taken first so that a branch without an address or port is refused before the request is put
    // together.
    const QString url = urlMiddleware(config);
    JsonValue dados = JsonValue::Object();
    // The key names belong to this service: the print request spells the same data differently
    // (Filial, Serie, Numero). The note number goes as a number, so " 1234" is sent as 1234.
    dados.Add(u"FILIAL"_s, TJSONUtil::Texto(filial, false))
        .Add(u"CNPJ"_s, TJSONUtil::Texto(texto(config, u"CGCFIL"_s), false))
        .Add(u"SERIE"_s, TJSONUtil::Texto(serie, false))
        .Add(u"NUMEROECF"_s, TJSONUtil::Texto(numeroECF, false))
        .Add(u"NUMERONOTA"_s, TJSONUtil::Numero(ConverteInteiro64(numeroNota.trimmed())))
        .Add(u"TEXTOCARTA"_s, TJSONUtil::Texto(textoCarta, false))
        .Add(u"DATA"_s, TJSONUtil::DataHora(u"dd/MM/yyyy HH:mm:ss"_s, false,
                                            config.FieldByName(u"DATEMI"_s).AsDateTime()));
    const std::unique_ptr<TAPIResult> resultado = chamaMiddleware(url, kServicoCartaCorrecao, dados, sessao);
    // Has to come before Conteudo(), which would create an empty part and hide that the answer
    // brought none.
    if (!resultado->PossuiConteudo())
        throw TLojaraException(kErroLeituraRetorno);
    // A success is taken only with the event's protocol and date: anything else is told and
    // logged, and the letter is not recorded as sent.
    const TConteudo &conteudo = resultado->Conteudo();
    // Holds the first problem found, worded as the end of a sentence because both the log line and
    // the exception place it after "sucesso". Empty means that the answer is accepted.
    QString falha;
    if (conteudo.str.trimmed().isEmpty())
        falha = u"sem o protocolo do evento"_s;
    else if (!TRetornoStatusNFE::ProtocoloValido(conteudo.str.trimmed()))
        falha = u"com o protocolo \"%1\", que não tem %2 dígitos"_s.arg(conteudo.str)
                    .arg(TRetornoStatusNFE::kDigitosProtocolo);
    else if (!conteudo.date.isValid())
        falha = u"sem uma data válida do evento"_s;
    if (!falha.isEmpty()) {
        // Logged before the throw, with at most the first 2000 characters of the raw answer, so
        // the rejected reply can still be examined afterwards.
        GravaLog(u"Retorno do Lojara Middleware rejeitado ["_s + kServicoCartaCorrecao + u"]: sucesso "_s + falha
                     + u".\r\nRetorno: "_s + resultado->Texto().left(2000),
                 true);
        throw TLojaraException(u"O Lojara Middleware respondeu sucesso, mas "_s + falha
                               + u": a carta de correção não foi registrada. Confira a situação da NF-e antes de "
                                 "enviá-la de novo."_s);
    }
    // Both fields are set together, after the last check, so a rejected answer leaves them as
    // cleared by EnviaCartaCorrecao.
    protocoloEvento_ = conteudo.str.trimmed();
    dataEvento_ = conteudo.date;
}

// Writes the request file, then reads the return for the same CNPJ, external series, folder and
// number; the two calls must keep using identical values to refer to the same letter. Only the
// accepted status gets past the switch without an exception.
void TCartaCorrecaoDFe::EnviaPorArquivo(Query &config, bool sefaz, const QString &textoCarta,
                                        const QString &numeroNota, const QString &serieExterna)
{
    // The number is kept blank-padded to 6 as stored; files and request lines use it trimmed.
    const QString numero = PreencheEsquerda(numeroNota, u' ', 6).trimmed();
    const QString cnpj = texto(config, u"CGCFIL"_s);
    const QString pasta = texto(config, u"PATNFE"_s);
    try {
        // The try covers the writing alone, so errors from reading the return are not reported as
        // a failure to create the file.
        TRetornoNFE::GravaArquivoCorrecao(cnpj, serieExterna, sefaz, textoCarta, pasta, numero);
    } catch (const Exception &e) {
        throw TLojaraException(u"Não foi possível criar o arquivo de correção!\r\nDetalhe: "_s + e.Message());
    }
    // A null return means that no answer was found, which is reported with the file name and kept
    // apart from an answer that refuses the letter.
    const std::unique_ptr<TRetornoStatusNFE> retorno = TRetornoNFE::LeRetornoCorrecao(cnpj, serieExterna, pasta, numero);
    if (!retorno)
        throw TLojaraException(u"Arquivo de correção "_s + TRetornoNFE::NomeArquivo(cnpj, serieExterna, numero)
                               + u" não encontrado!"_s);
    // The status as a number: "02" is an accepted letter like "2".
    switch (ConverteInteiro(retorno->CStat.trimmed())) {
    case TRetornoStatusNFE::kRejeitada:
        throw TLojaraException(u"Carta de correção rejeitada."_s);
    case TRetornoStatusNFE::kNaoEnviada:
        throw TLojaraException(u"Solicitação não enviada."_s);
    case TRetornoStatusNFE::kErroImportacao:
        throw TLojaraException(u"Erro de importação. Erro: "_s + retorno->XMotivo);
    case TRetornoStatusNFE::kAceita: {
        const QDate data = TRetornoNFE::DataRetorno(retorno->Data);
        // Tested before either result field is assigned, so an unreadable date leaves both cleared
        // even though the letter was accepted.
        if (!data.isValid())
            throw EConvertError(u"'%1' não é uma data válida"_s.arg(retorno->Data));
        protocoloEvento_ = retorno->NProt;
        // Only a date is taken from the return, so the event is stamped at midnight; the
        // middleware route keeps the time it receives.
        dataEvento_ = QDateTime(data, QTime(0, 0));
        break;
    }
    // A status outside the four handled above counts as a failure too, told with the reason text
    // of the return.
    default:
        throw TLojaraException(retorno->XMotivo);
    }
}

// The protocol comes from the caller, not from protocoloEvento_, so an event from an earlier
// session can be printed without sending a letter first.
void TCartaCorrecaoDFe::ImprimeEvento(const QString &filial, const QString &numeroECF, qint64 &sessao,
                                      const QString &protocolo, const QString &numeroNota, const QString &serie)
{
    if (protocolo.trimmed().isEmpty())
        throw TLojaraException(kSemProtocolo);
    std::unique_ptr<Query> config = configuracao(filial);
    // For a branch on the NF-e program nothing is requested and no error is raised, so a normal
    // return does not prove that something was printed.
    if (usaProgramaNFe(*config))
        return;
    ImprimeEventoMiddleware(*config, filial, numeroECF, sessao, protocolo, numeroNota, serie);
}

void TCartaCorrecaoDFe::ImprimeEventoMiddleware(Query &config, const QString &filial, const QString &numeroECF,
                                                qint64 &sessao, const QString &protocolo, const QString &numeroNota,
                                                const QString &serie)
{
    const QString url = urlMiddleware(config);
    JsonValue dados = JsonValue::Object();
    dados.Add(u"Filial"_s, TJSONUtil::Texto(filial, false))
        .Add(u"CNPJ"_s, TJSONUtil::Texto(texto(config, u"CGCFIL"_s), false))
        .Add(u"Serie"_s, TJSONUtil::Texto(serie, false))
        .Add(u"ECF"_s, TJSONUtil::Texto(numeroECF, false))
        .Add(u"Numero"_s, TJSONUtil::Numero(ConverteInteiro64(numeroNota.trimmed())))
        .Add(u"ProtocoloEvento"_s, TJSONUtil::Texto(protocolo, false));
    // The returned result is dropped on purpose of the call: no content is needed, and a failure
    // reported by the service has already been raised as an exception inside chamaMiddleware.
    chamaMiddleware(url, kServicoImprimeEventoNFe, dados, sessao);
}
