// The program's client of the branch middleware, the HTTP/JSON server of a branch that talks to
// the tax authority: a login that yields a session id, service requests signed with a keyed
// MD5 digest, and the uniform answer model of TAPIResult. The basic-authentication password
// and the request timeout come from the program's configuration (group "Middleware"), the
// signature key from the record-signing pass phrase of key type 0.
#pragma once
#include <QString>
#include <memory>

class JsonValue;
class SyncHttpClient;
class TAPIResult;

// Services of the middleware.
inline const QString kServicoConectaMiddleware = QStringLiteral("TConexaoAPI/ConectaMiddleware");
inline const QString kServicoCartaCorrecao = QStringLiteral("TNFeAPI/CartaCorrecao");
inline const QString kServicoImprimeEventoNFe = QStringLiteral("TNFeAPI/ImprimeEventoNFe");
// What the middleware answers when the session id is no longer valid.
inline const QString kIdAcessoExpirado = QStringLiteral("ID de acesso expirado [Lojara Middleware].");

// Keys of the program configuration (lojara.conf) read at each call.
inline const QString kConfigSenhaMiddleware = QStringLiteral("Middleware/Senha");
inline const QString kConfigTempoLimiteMiddleware = QStringLiteral("Middleware/TempoLimite");   // seconds, 30 by default

class TClientWS {
public:
    TClientWS() = delete;

    // The user of the basic authentication.
    static constexpr const char *kUsuario = "lojara";
    // Logins and resends after an expired-session answer, per call, before giving up.
    static constexpr int kReenviosSessaoExpirada = 1;
    // The largest answer read: these messages are a few kilobytes; a longer one is refused.
    static constexpr qint64 kLimiteResposta = 10 * 1024 * 1024;

    // Logs in (always, whatever the flag) and returns the session id read from the compact
    // answer {"result":{"SessaoID":n}}; -1 for an HTTP status other than 200. Any failure
    // raises "Erro ao realizar conexão com o Middleware: <message> [TClientWS.Conecta].".
    static qint64 Conecta(const QString &urlBase, bool forca);

    // The signed call of a service: logs in when forced or when there is no session (id <= 0),
    // posts the request and puts the answer's text in resposta. An answer saying the session
    // expired gets one new login and the same Dados again; a second one is an error. Any
    // failure is written to the dated log and raised as
    // "Erro ao executar serviço [<service>] : <message>".
    static void ExecutaServico(const QString &urlBase, const QString &servico, QString &resposta, bool forca,
                               const JsonValue &dados, qint64 &sessao);
    // ExecutaServico, then TrataRetorno with the content. An expired session in the answer's
    // message also counts against the one new login of the call.
    static std::unique_ptr<TAPIResult> ExecutaServicoAPI(const QString &urlBase, const QString &servico, bool forca,
                                                         const JsonValue &dados, qint64 &sessao);
    // The answer text as a result: not a JSON object gives the error result "Retorno não é um
    // JSON válido. [TClientWS.TrataRetorno]." (also written to the dated log), {"error": x}
    // the error result with x, anything else TAPIResultHelper's reading.
    static std::unique_ptr<TAPIResult> TrataRetorno(const QString &resposta, bool carregaConteudo);
    // {"Parametros":{"Id":sessao,"Dados":dados},"Assinatura":s}: s is AssinaturaMD5 of key type
    // 0 over the letters and digits of the JSON text of Parametros.
    static JsonValue MontaRequisicao(const JsonValue &dados, qint64 sessao);
    // The trimmed base, "/" unless the base ends with one, and the service path.
    static QString MontaURL(const QString &urlBase, const QString &servico);
    // An HTTP client for the middleware: JSON in UTF-8, basic authentication, the timeout, the
    // answer's size limit, and, while an AnswerWait watches, its report of the wait (a wait the
    // user gives up raises EEsperaInterrompida from the calls, unchanged). Raises
    // TLojaraException when the password is not configured.
    static std::unique_ptr<SyncHttpClient> CriaHTTP();
    static std::unique_ptr<TAPIResult> CriaResultadoErro(const QString &texto);

private:
    static void executaServico(const QString &urlBase, const QString &servico, QString &resposta, bool forca,
                               const JsonValue &dados, qint64 &sessao, int &reenvios);
};
