// The answer of one branch-middleware service call: its control part (message, reply code,
// failure flag) and its content part (the typed values a service returns), and the builders
// that read both from the answer's JSON object.
#pragma once
#include "foundation/ljuenumeradores.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

// The marker the middleware puts in a message of a failed call.
inline const QString kMarcaAborte = QStringLiteral("**ABORTE**");

struct TControle {
    QString msg;                                        // without any "**ABORTE**"
    TCodigoRetorno cod = TCodigoRetorno::Desconhecido;  // TEnum::CodigoRetorno of the code text
    bool err = false;                                   // the call failed
};

struct TConteudo {
    std::optional<QJsonObject> livre;   // "livre": free-form, read by no service here
    QDateTime date;                     // "date"
    qint64 int_ = 0;                    // "int"
    QString str;                        // "str"
    bool bool_ = false;                 // "bool"
    qint64 curr = 0;                    // "curr": the value times 10000
};

class TAPIResult {
public:
    TAPIResult(std::unique_ptr<TControle> controle, std::unique_ptr<TConteudo> conteudo);

    // Each part is created empty on first access when missing.
    TControle &Controle();
    TConteudo &Conteudo();
    // Setting a part replaces (and frees) the one it had.
    void SetControle(std::unique_ptr<TControle> controle) { controle_ = std::move(controle); }
    void SetConteudo(std::unique_ptr<TConteudo> conteudo) { conteudo_ = std::move(conteudo); }
    // True when the answer brought a content part (before any access created one).
    bool PossuiConteudo() const { return conteudo_ != nullptr; }
    // The answer's text as it came (kept by the service call, for the logs).
    const QString &Texto() const { return texto_; }
    void SetTexto(const QString &texto) { texto_ = texto; }

private:
    QString texto_;
    std::unique_ptr<TControle> controle_;
    std::unique_ptr<TConteudo> conteudo_;
};

class TControleHelper {
public:
    // From a "controle" object: "err" (Boolean), "cod" (a text), "msg" without the marker.
    static std::unique_ptr<TControle> Cria(const QJsonObject &controle);
};

class TConteudoHelper {
public:
    // From a "conteudo" object; absent keys give 0, empty text, False, 0 and no object.
    static std::unique_ptr<TConteudo> Cria(const QJsonObject &conteudo);
};

class TAPIResultHelper {
public:
    // From an answer object: its "result" object when present, else the object itself. With
    // a "controle" object the control part comes from it; without one, its message is the
    // JSON text of the object without the marker, failed exactly when the marker was there.
    // The content part is read only when asked for and present.
    static std::unique_ptr<TAPIResult> Cria(const QJsonObject &resposta, bool carregaConteudo);
};
