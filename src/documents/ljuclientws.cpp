/*
 * Carries signed JSON calls to the middleware over HTTP and turns the answers into results. Both
 * public service calls go through the private executaServico, which logs in with Conecta when
 * needed, signs the data in MontaRequisicao and posts it with a new client from CriaHTTP. The
 * session id lives with the caller and is passed by reference, so a new login also renews the
 * caller's copy; the class holds no state. A wait the user gave up travels up as
 * EEsperaInterrompida, unlike service failures, which are logged and raised again with the
 * service's name.
 */
#include "documents/ljuclientws.h"
#include "documents/answerwait.h"
#include "documents/ljuapiresult.h"
#include "documents/ljufuncoeswindows.h"
#include "documents/ljujsonutil.h"
#include "platform/synchttp.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljulojaraexception.h"
#include "foundation/ljusegurdll.h"
#include "foundation/ljuversao.h"
#include "shell/ljfprinc_sessao.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSettings>
#include <QString>
#include <QUrl>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Case matters in Qt's format: MM is the month, mm the minutes, and HH counts 24 hours.
const QString kFormatoDataHora = u"dd/MM/yyyy HH:mm:ss"_s;
const QString kTipoConteudo = u"application/json;charset=UTF-8"_s;
const QString kSenhaNaoConfigurada = u"A senha de acesso ao Lojara Middleware não está configurada "
                                     "(lojara.conf, grupo \"Middleware\", chave \"Senha\")."_s;
const QString kChaveNaoConfigurada = u"A chave de assinatura do Lojara Middleware não está configurada "
                                     "(lojara.conf, grupo \"Assinatura\", chave \"Chave0\")."_s;
// The header's inline constant is defined before this one in the translation unit, so it is
// already initialized when it is joined here.
const QString kSessaoExpiradaDeNovo = u"O Lojara Middleware recusou a sessão também depois de um novo login: "_s
                                      + kIdAcessoExpirado;

// Logs the failure of a service call and raises it.
[[noreturn]] void falhaServico(const QString &servico, const QString &mensagem)
{
    const QString texto = u"Erro ao executar serviço ["_s + servico + u"] : "_s + mensagem;
    GravaLog(texto, true);
    throw TLojaraException(texto);
}

// The text without the first occurrence of the part.
QString removePrimeira(QString texto, const QString &parte)
{
    // A text that lacks the part comes back unchanged, without an error.
    const qsizetype i = texto.indexOf(parte);
    if (i >= 0)
        texto.remove(i, parte.size());
    return texto;
}

// Posts with a client of the middleware; a wait the user gave up ends the call as it is.
HttpResponse postaCorpo(const QString &url, const QByteArray &corpo)
{
    // The cancellation gets a type of its own here so that the handlers further up can let it pass
    // instead of wording it as a service failure.
    try {
        return TClientWS::CriaHTTP()->Post(QUrl(url), corpo);
    } catch (const EHttpCancelled &) {
        throw EEsperaInterrompida();
    }
}

QString posta(const QString &url, const JsonValue &corpo)
{
    const HttpResponse resposta = postaCorpo(url, corpo.ToJson());
    // Any 2xx status counts as success, so 204 passes and 304 raises; Conecta is stricter and
    // accepts 200 alone.
    if (resposta.status < 200 || resposta.status > 299)
        throw EHttpError(SyncHttpClient::StatusText(resposta));
    return QString::fromUtf8(resposta.body);
}

} // namespace

qint64 TClientWS::Conecta(const QString &urlBase, bool /*forca*/)
{
    try {
        JsonValue login = JsonValue::Object();
        // The login is posted without a signature or session id, since the id is what it asks for.
        login.Add(u"VersaoLayout"_s, TJSONUtil::Numero(2))
            .Add(u"CodigoEmpresa"_s, TJSONUtil::Numero(0))
            .Add(u"UserOS"_s, TJSONUtil::Texto(TFuncoesWindows::UsuarioWindows(), false))
            .Add(u"DataSolicitacao"_s,
                 TJSONUtil::Texto(QDateTime::currentDateTime().toString(kFormatoDataHora), false))
            .Add(u"NomeMaquina"_s, TJSONUtil::Texto(TFuncoesWindows::NomeComputador(), false))
            .Add(u"VersaoBase"_s, TJSONUtil::Numero(ConverteInteiro64(VersaoBaseSistema)))
            .Add(u"NomeSistema"_s, TJSONUtil::Texto(NomeSistema, false))
            .Add(u"VersaoSistema"_s, TJSONUtil::Texto(ObtemVersaoSistema(), false));
        const HttpResponse resposta = postaCorpo(MontaURL(urlBase, kServicoConectaMiddleware), login.ToJson());
        // The status is tested here, not in posta, because a refused login is reported as -1 and
        // not raised. A caller that keeps the -1 logs in again on its next call, as the id is not
        // positive.
        if (resposta.status != 200)
            return -1;
        // The id is cut out as text: {"result":{"SessaoID":152}} becomes 152}} and then 152. The
        // match needs this exact compact form; with other spacing the prefix would stay in the
        // text given to the conversion.
        QString texto = removePrimeira(QString::fromUtf8(resposta.body), u"{\"result\":{\"SessaoID\":"_s);
        texto = removePrimeira(texto, u"}}"_s).trimmed();
        return ConverteInteiro64(texto);
    } catch (const EEsperaInterrompida &) {
        // Handlers are tried in order, so this one must stand before the general one, or a wait
        // given up could be reworded as a connection error.
        throw;
    } catch (const Exception &e) {
        throw TLojaraException(u"Erro ao realizar conexão com o Middleware: "_s + e.Message()
                               + u" [TClientWS.Conecta]."_s);
    }
}

void TClientWS::ExecutaServico(const QString &urlBase, const QString &servico, QString &resposta, bool forca,
                               const JsonValue &dados, qint64 &sessao)
{
    int reenvios = kReenviosSessaoExpirada;
    executaServico(urlBase, servico, resposta, forca, dados, sessao, reenvios);
}

void TClientWS::executaServico(const QString &urlBase, const QString &servico, QString &resposta, bool forca,
                               const JsonValue &dados, qint64 &sessao, int &reenvios)
{
    resposta.clear();
    try {
        // Checked before the login, so that a station without the key fails before any network
        // traffic.
        if (CurrentSigningPassPhrases().phrases[0].isEmpty())
            throw TLojaraException(kChaveNaoConfigurada);
        for (;;) {
            // The caller's session id is replaced before the post, so a new login is kept even
            // when the service call then fails.
            if (forca || sessao <= 0)
                sessao = Conecta(urlBase, forca);
            resposta = posta(MontaURL(urlBase, servico), MontaRequisicao(dados, sessao));
            // The marker is searched in the raw answer, before any JSON decoding. With one resend
            // allowed, the first expired answer lowers the count from 1 to 0 and the second one
            // raises, so a call posts at most twice.
            if (!resposta.contains(kIdAcessoExpirado))
                return;
            // Thrown inside the try, so the handler below adds the service's name and writes the
            // log.
            if (reenvios <= 0)
                throw TLojaraException(kSessaoExpiradaDeNovo);
            --reenvios;
            // The expired id is still positive, so without the flag the loop would send it again.
            forca = true;
        }
    } catch (const EEsperaInterrompida &) {
        GravaLog(u"Serviço ["_s + servico + u"]: a espera pelo retorno foi interrompida pelo usuário."_s, true);
        throw;
    } catch (const Exception &e) {
        falhaServico(servico, e.Message());
    }
}

std::unique_ptr<TAPIResult> TClientWS::ExecutaServicoAPI(const QString &urlBase, const QString &servico, bool forca,
                                                         const JsonValue &dados, qint64 &sessao)
{
    // One count serves both checks: executaServico lowers it through the reference. If it already
    // used the resend, an expired session found below raises at once.
    int reenvios = kReenviosSessaoExpirada;
    for (;;) {
        QString resposta;
        executaServico(urlBase, servico, resposta, forca, dados, sessao, reenvios);
        std::unique_ptr<TAPIResult> resultado;
        try {
            resultado = TrataRetorno(resposta, true);
        } catch (const Exception &e) {
            // falhaServico does not return, so resultado is set whenever the code below runs.
            falhaServico(servico, e.Message());
        }
        resultado->SetTexto(resposta);
        // This msg is read after JSON decoding, so it also shows an expired session whose text was
        // escaped in the raw answer and missed by executaServico.
        if (!resultado->Controle().msg.contains(kIdAcessoExpirado))
            return resultado;
        if (reenvios <= 0)
            falhaServico(servico, kSessaoExpiradaDeNovo);
        --reenvios;
        forca = true;
    }
}

std::unique_ptr<TAPIResult> TClientWS::TrataRetorno(const QString &resposta, bool carregaConteudo)
{
    try {
        QJsonParseError erro;
        const QJsonDocument documento = QJsonDocument::fromJson(resposta.toUtf8(), &erro);
        // Valid JSON that is not an object, such as [], is refused too.
        if (erro.error != QJsonParseError::NoError || !documento.isObject()) {
            const QString texto = u"Retorno não é um JSON válido. [TClientWS.TrataRetorno]."_s;
            // The log gets at most 2000 characters of the answer, while the result carries just
            // the fixed message.
            GravaLog(texto + u"\r\nRetorno: "_s + resposta.left(2000), true);
            return CriaResultadoErro(texto);
        }
        const QJsonObject objeto = documento.object();
        // The key's presence decides, not its value: {"error":null} still gives an error result,
        // with an empty message.
        if (objeto.contains(u"error"_s)) {
            const QJsonValue valor = objeto.value(u"error"_s);
            QString texto;
            // A string is taken as it is, an object or array as compact JSON, and a plain value as
            // its text, so 404 becomes "404".
            if (valor.isString())
                texto = valor.toString();
            else if (valor.isObject())
                texto = QString::fromUtf8(QJsonDocument(valor.toObject()).toJson(QJsonDocument::Compact));
            else if (valor.isArray())
                texto = QString::fromUtf8(QJsonDocument(valor.toArray()).toJson(QJsonDocument::Compact));
            else
                texto = valor.toVariant().toString();
            return CriaResultadoErro(texto);
        }
        return TAPIResultHelper::Cria(objeto, carregaConteudo);
    } catch (const Exception &e) {
        GravaLog(e.Message(), true);
        throw Exception(e.Message() + u" [TClientWS.TrataRetorno]"_s);
    }
}

JsonValue TClientWS::MontaRequisicao(const JsonValue &dados, qint64 sessao)
{
    JsonValue parametros = JsonValue::Object();
    parametros.Add(u"Id"_s, TJSONUtil::Numero(sessao)).Add(u"Dados"_s, dados);
    // Dropping punctuation and spaces keeps JSON formatting out of the digest:
    // {"Id":152,"Dados":{"Nota":"10"}} is signed as Id152DadosNota10. Parametros must not change
    // after this line, or the signature no longer matches it.
    const QString assinado = SomenteAlfanumericos(QString::fromUtf8(parametros.ToJson()));
    JsonValue requisicao = JsonValue::Object();
    requisicao.Add(u"Parametros"_s, parametros).Add(u"Assinatura"_s, JsonValue::Text(AssinaturaMD5(0, assinado)));
    return requisicao;
}

QString TClientWS::MontaURL(const QString &urlBase, const QString &servico)
{
    const QString base = urlBase.trimmed();
    // Both "base" and "base/" give base/TNFeAPI/CartaCorrecao.
    return base.endsWith(u'/') ? QString(base + servico) : QString(base + u'/' + servico);
}

std::unique_ptr<SyncHttpClient> TClientWS::CriaHTTP()
{
    const auto configuracao = ConfiguracaoPrograma();
    const QString senha = configuracao->value(kConfigSenhaMiddleware).toString();
    if (senha.isEmpty())
        throw TLojaraException(kSenhaNaoConfigurada);
    bool ok = false;
    // A decimal comma is accepted: "2,5" becomes 2500 ms. A missing, malformed, zero or negative
    // value leaves the client's own timeout in place, and the floor of 1 ms keeps a tiny value
    // from rounding to 0.
    const double segundos = configuracao->value(kConfigTempoLimiteMiddleware).toString().replace(u',', u'.').toDouble(&ok);
    auto http = std::make_unique<SyncHttpClient>();
    http->SetContentType(kTipoConteudo);
    http->SetBasicAuthentication(QString::fromLatin1(kUsuario), senha);
    if (ok && segundos > 0)
        http->SetTimeoutMs(qMax(1, qRound(segundos * 1000)));
    http->SetMaxResponseBytes(kLimiteResposta);
    // The watcher keeps a plain pointer to the wait, so the wait must outlive the client's calls.
    if (AnswerWait *espera = AnswerWait::Current()) {
        espera->Begin(kAguardaMiddleware);
        http->SetWaitWatcher([espera] { return espera->Tick(); });
    }
    return http;
}

std::unique_ptr<TAPIResult> TClientWS::CriaResultadoErro(const QString &texto)
{
    // The result has no content, just the control part, so callers must look at err before using
    // content.
    auto controle = std::make_unique<TControle>();
    controle->err = true;
    controle->cod = TCodigoRetorno::Desconhecido;
    controle->msg = texto;
    return std::make_unique<TAPIResult>(std::move(controle), nullptr);
}
