// JSON of the middleware: the exact text the signature covers (key order, escapes, UTF-8,
// numbers), the characters texts keep, and the readers' tolerance of the key's case and type.
#include "documents/ljujsonutil.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTime>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
QJsonObject objeto(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }
} // namespace

TEST(JsonValue, WritesTheExactTextOfARequest)
{
    struct Caso {
        const char *nome;
        JsonValue valor;
        QByteArray esperado;
    };
    JsonValue ordem = JsonValue::Object();
    ordem.Add(u"b"_s, JsonValue::Integer(1)).Add(u"a"_s, JsonValue::Integer(2)).Add(u"b"_s, JsonValue::Integer(3));
    JsonValue aninhado = JsonValue::Object();
    aninhado.Add(u"Id"_s, JsonValue::Integer(-7)).Add(u"Dados"_s, ordem).Add(u"x"_s, JsonValue());
    const Caso casos[] = {
        // the named control escapes, then \u00XX for the other bytes below 32
        {"controle", JsonValue::Text(u"\b\t\n\f\r"_s), R"("\b\t\n\f\r")"},
        {"outros controles", JsonValue::Text(QString(QChar(1)) + QChar(0x1F)), R"("\u0001\u001f")"},
        // a backslash before quote, slash and backslash
        {"aspas, barras", JsonValue::Text(uR"(a"b/c\d)"_s), R"("a\"b\/c\\d")"},
        // accented letters as UTF-8 bytes, DEL as it is
        {"UTF-8", JsonValue::Text(u"ção~\x7f"_s), "\"\xc3\xa7\xc3\xa3o~\x7f\""},
        {"inteiro", JsonValue::Integer(-1234567890123), "-1234567890123"},
        {"real inteiro", JsonValue::Real(3.0), "3"},
        {"real", JsonValue::Real(2.5), "2.5"},
        {"booleano", JsonValue::Boolean(true), "true"},
        // keys in insertion order; a key added again keeps its place
        {"ordem", ordem, R"({"b":3,"a":2})"},
        {"aninhado", aninhado, R"({"Id":-7,"Dados":{"b":3,"a":2},"x":null})"},
        {"objeto vazio", JsonValue::Object(), "{}"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(c.valor.ToJson(), c.esperado) << c.nome;
}

TEST(TJSONUtil, TextsKeepOnlyTheValidCharacters)
{
    const struct {
        QString entrada;
        bool quebraLinha;
        QString esperado;
    } casos[] = {
        // line breaks and tabs are dropped
        {u"a\tb\r\nc"_s, false, u"abc"_s},
        // with the flag a CR LF becomes backslash and "n" (a lone LF is still dropped)
        {u"a\r\nb\nc"_s, true, u"a\\nbc"_s},
        // the listed Latin-1 letters and signs stay; ÿ, », ½, €, an emoji do not
        {u"Ação ÀÝàý ¢£§¨ª¬²³´¹º"_s, false, u"Ação ÀÝàý ¢£§¨ª¬²³´¹º"_s},
        {u"ÿ»½€\U0001F600x"_s, false, u"x"_s},
        {u" ~"_s, false, u" ~"_s},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TJSONUtil::Texto(c.entrada, c.quebraLinha).AsText(), c.esperado) << c.entrada.toStdString();
    EXPECT_EQ(TJSONUtil::CaracteresValidos().size(), 95 + 25 + 25 + 11);
}

TEST(TJSONUtil, DatesAndNumbersAreWrittenAsTheProtocolWants)
{
    const QDateTime momento(QDate(2024, 5, 10), QTime(14, 30, 5));
    EXPECT_EQ(TJSONUtil::DataHora(u"dd/MM/yyyy HH:mm:ss"_s, false, momento).ToJson(), R"("10\/05\/2024 14:30:05")");
    EXPECT_EQ(TJSONUtil::DataHora(u"dd/MM/yyyy HH:mm:ss"_s, true, QDateTime()).ToJson(), R"("0000-00-00 00:00:00")");
    EXPECT_EQ(TJSONUtil::Numero(210).ToJson(), "210");
}

TEST(TJSONUtil, ReadersTryThePassedLowerAndUpperSpellingsOfTheExpectedType)
{
    const QJsonObject o = objeto(R"({"MSG":"grande","Msg":"mista","cod":3,"COD":"7","err":"sim","ERR":true,
                                    "valor":12.3456,"Inteiro":1.5,"inteiro":8,"texto":"a\\nb\u0001",
                                    "data":"10/05/2024 14:30:00","dia":"11/05/2024","ruim":"31/02/2024",
                                    "obj":{"a":1},"OBJ":2})");
    // "Msg" is neither the passed, the lower nor the upper spelling of "msg"
    EXPECT_EQ(TJSONUtil::LeTexto(o, u"msg"_s), u"grande"_s);
    EXPECT_EQ(TJSONUtil::LeTexto(o, u"Msg"_s), u"mista"_s);
    EXPECT_EQ(TJSONUtil::LeTexto(o, u"nada"_s, false, u"padrão"_s), u"padrão"_s);
    // a value of another type is passed over for the next spelling
    EXPECT_EQ(TJSONUtil::LeTexto(o, u"cod"_s), u"7"_s);
    EXPECT_TRUE(TJSONUtil::LeBooleano(o, u"err"_s, false));
    EXPECT_EQ(TJSONUtil::LeInteiro(o, u"Inteiro"_s, -1), 8);
    EXPECT_EQ(TJSONUtil::LeInteiro(o, u"texto"_s, -1), -1);
    EXPECT_EQ(TJSONUtil::LeMoeda(o, u"valor"_s), 123456);
    // texts are filtered; with the flag, backslash "n" becomes CR LF
    EXPECT_EQ(TJSONUtil::LeTexto(o, u"texto"_s), u"a\\nb"_s);
    EXPECT_EQ(TJSONUtil::LeTexto(o, u"texto"_s, true), u"a\r\nb"_s);
    EXPECT_EQ(TJSONUtil::LeDataHora(o, u"data"_s), QDateTime(QDate(2024, 5, 10), QTime(14, 30)));
    EXPECT_EQ(TJSONUtil::LeDataHora(o, u"dia"_s), QDateTime(QDate(2024, 5, 11), QTime(0, 0)));
    const QDateTime padrao(QDate(2000, 1, 1), QTime(0, 0));
    EXPECT_EQ(TJSONUtil::LeDataHora(o, u"ruim"_s, padrao), padrao);
    EXPECT_EQ(TJSONUtil::LeDataHora(o, u"cod"_s, padrao), padrao);
    ASSERT_TRUE(TJSONUtil::LeObjeto(o, u"OBJ"_s).has_value());
    EXPECT_EQ(TJSONUtil::LeObjeto(o, u"OBJ"_s)->value(u"a"_s).toInt(), 1);
    EXPECT_FALSE(TJSONUtil::LeObjeto(o, u"MSG"_s).has_value());
}
