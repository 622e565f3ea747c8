// JSON of the branch middleware: the values a request is written from (objects keep their keys
// in the order they were added, since the request's signature covers the exact text) and
// TJSONUtil, which writes dates, numbers and filtered texts and reads answers tolerant of the
// key's case.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// A JSON value to be written: null, Boolean, whole or real number, text, or an object whose
// keys keep their insertion order.
class JsonValue {
public:
    enum class Kind { Null, Boolean, Integer, Real, Text, Object };

    JsonValue() = default;
    static JsonValue Boolean(bool value);
    static JsonValue Integer(qint64 value);
    static JsonValue Real(double value);
    static JsonValue Text(const QString &value);
    static JsonValue Object();

    Kind Type() const { return kind_; }
    bool AsBoolean() const { return boolean_; }
    qint64 AsInteger() const { return integer_; }
    double AsReal() const { return real_; }
    const QString &AsText() const { return text_; }

    // Object members, in order. Add appends (or replaces the value of a key already there,
    // keeping its place) and returns the object.
    JsonValue &Add(const QString &key, JsonValue value);
    const std::vector<std::pair<QString, JsonValue>> &Members() const { return members_; }

    // The JSON text as UTF-8: no blanks or line breaks, keys in order; numbers in short
    // decimal form with "." (whole numbers without a fraction); texts with the escapes \b \t
    // \n \f \r, a backslash before '"', '/' and '\', and \u00XX for the other bytes below 32.
    QByteArray ToJson() const;

private:
    void write(QByteArray &out) const;

    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    qint64 integer_ = 0;
    double real_ = 0;
    QString text_;
    std::vector<std::pair<QString, JsonValue>> members_;
};

class TJSONUtil {
public:
    TJSONUtil() = delete;

    // The date-time in the format (Qt notation); with zeroAsNull, a null date-time gives
    // "0000-00-00 00:00:00".
    static JsonValue DataHora(const QString &formato, bool zeroComoNulo, const QDateTime &dataHora);
    static JsonValue Numero(qint64 numero);
    // The text through FiltraTexto; with quebraLinha, each CR LF first becomes the two
    // characters backslash and "n".
    static JsonValue Texto(const QString &texto, bool quebraLinha);

    // The characters texts keep: printable ASCII from blank to "~", the accented letters
    // ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝ àáâãäçèéêëìíîïñòóôõöùúûüý and ¢ £ § ¨ ª ¬ ² ³ ´ ¹ º.
    static const QString &CaracteresValidos();
    // The text without the characters outside CaracteresValidos (control characters, line
    // breaks and tabs included), order kept.
    static QString FiltraTexto(const QString &texto);

    // Readers: the key as passed, then in lower case, then in upper case, each taken only when
    // its value has the expected JSON type; otherwise the default.
    // A text through FiltraTexto; with quebraLinha, backslash "n" then becomes CR LF.
    static QString LeTexto(const QJsonObject &objeto, const QString &chave, bool quebraLinha = false,
                           const QString &padrao = QString());
    // A whole JSON number.
    static qint64 LeInteiro(const QJsonObject &objeto, const QString &chave, qint64 padrao = 0);
    // A JSON number times 10000, rounded.
    static qint64 LeMoeda(const QJsonObject &objeto, const QString &chave, qint64 padrao = 0);
    static bool LeBooleano(const QJsonObject &objeto, const QString &chave, bool padrao = false);
    // A JSON text in the program's date-time format (short date and long time, or the date
    // alone); the default for a blank text or one that is no valid date-time.
    static QDateTime LeDataHora(const QJsonObject &objeto, const QString &chave,
                                const QDateTime &padrao = QDateTime());
    static std::optional<QJsonObject> LeObjeto(const QJsonObject &objeto, const QString &chave);

    // The program's date-time text read as a date-time: the short date format followed by the
    // long time format (seconds optional), or the date alone; a null date-time otherwise.
    static QDateTime TextoParaDataHora(const QString &texto);
};
