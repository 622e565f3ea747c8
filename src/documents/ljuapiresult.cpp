/*
 * Reads a service's JSON answer into the two parts a TAPIResult owns. TAPIResultHelper::Cria picks
 * the object to read, has the other two helpers convert its "controle" and "conteudo", and builds
 * a control part itself when there is none. A content part that is absent or not asked for stays
 * null until Conteudo() creates it.
 */
#include "documents/ljuapiresult.h"
#include "documents/ljujsonutil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <memory>

using namespace Qt::StringLiterals;

TAPIResult::TAPIResult(std::unique_ptr<TControle> controle, std::unique_ptr<TConteudo> conteudo)
    : controle_(std::move(controle)), conteudo_(std::move(conteudo))
{
}

TControle &TAPIResult::Controle()
{
    if (!controle_)
        controle_ = std::make_unique<TControle>();
    return *controle_;
}

TConteudo &TAPIResult::Conteudo()
{
    // Creating the part here makes PossuiConteudo() true from then on, so presence has to be
    // tested before the first call.
    if (!conteudo_)
        conteudo_ = std::make_unique<TConteudo>();
    return *conteudo_;
}

std::unique_ptr<TControle> TControleHelper::Cria(const QJsonObject &controle)
{
    auto c = std::make_unique<TControle>();
    c->err = TJSONUtil::LeBooleano(controle, u"err"_s, false);
    c->cod = TEnum::CodigoRetorno(TJSONUtil::LeTexto(controle, u"cod"_s));
    // The marker is only stripped here; the failure flag comes from "err" alone, unlike in an
    // answer without a "controle" object.
    c->msg = TJSONUtil::LeTexto(controle, u"msg"_s).remove(kMarcaAborte);
    return c;
}

std::unique_ptr<TConteudo> TConteudoHelper::Cria(const QJsonObject &conteudo)
{
    auto c = std::make_unique<TConteudo>();
    c->int_ = TJSONUtil::LeInteiro(conteudo, u"int"_s);
    c->str = TJSONUtil::LeTexto(conteudo, u"str"_s);
    c->curr = TJSONUtil::LeMoeda(conteudo, u"curr"_s);
    c->bool_ = TJSONUtil::LeBooleano(conteudo, u"bool"_s);
    c->date = TJSONUtil::LeDataHora(conteudo, u"date"_s);
    c->livre = TJSONUtil::LeObjeto(conteudo, u"livre"_s);
    return c;
}

std::unique_ptr<TAPIResult> TAPIResultHelper::Cria(const QJsonObject &resposta, bool carregaConteudo)
{
    const QJsonObject r = TJSONUtil::LeObjeto(resposta, u"result"_s).value_or(resposta);
    std::unique_ptr<TControle> controle;
    if (const auto c = TJSONUtil::LeObjeto(r, u"controle"_s)) {
        controle = TControleHelper::Cria(*c);
    } else {
        // For example, {"erro":"**ABORTE** x"} gives err true and the message {"erro":" x"}, while
        // cod keeps its default, Desconhecido.
        const QString texto = QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
        controle = std::make_unique<TControle>();
        controle->err = texto.contains(kMarcaAborte);
        controle->msg = QString(texto).remove(kMarcaAborte);
    }
    std::unique_ptr<TConteudo> conteudo;
    if (carregaConteudo) {
        if (const auto c = TJSONUtil::LeObjeto(r, u"conteudo"_s))
            conteudo = TConteudoHelper::Cria(*c);
    }
    return std::make_unique<TAPIResult>(std::move(controle), std::move(conteudo));
}
