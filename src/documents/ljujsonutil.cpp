/*
 * Writes the middleware's JSON requests and reads its answers. A request is a tree of JsonValue
 * nodes made by the factory functions and Add; ToJson walks it depth first into one UTF-8 buffer,
 * so insertion order is the order of the text. TJSONUtil's writers turn program values into such
 * nodes, and its readers take values out of a parsed QJsonObject, falling back on the default when
 * neither key nor type fits. Texto and LeTexto both pass through FiltraTexto, whose table
 * therefore decides which characters survive in either direction.
 */
#include "documents/ljujsonutil.h"
#include "platform/sysutils.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QString>
#include <QTime>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- JsonValue

JsonValue JsonValue::Boolean(bool value)
{
    JsonValue v;
    v.kind_ = Kind::Boolean;
    v.boolean_ = value;
    return v;
}

JsonValue JsonValue::Integer(qint64 value)
{
    JsonValue v;
    v.kind_ = Kind::Integer;
    v.integer_ = value;
    return v;
}

JsonValue JsonValue::Real(double value)
{
    JsonValue v;
    v.kind_ = Kind::Real;
    v.real_ = value;
    return v;
}

JsonValue JsonValue::Text(const QString &value)
{
    JsonValue v;
    v.kind_ = Kind::Text;
    v.text_ = value;
    return v;
}

JsonValue JsonValue::Object()
{
    JsonValue v;
    v.kind_ = Kind::Object;
    return v;
}

// The lookup is linear and case-sensitive. Adding "a", "b" and then "a" again still writes "a"
// before "b", with the newer value. A value of another kind turns into an object here, and the
// returned reference lets calls be chained.
JsonValue &JsonValue::Add(const QString &key, JsonValue value)
{
    kind_ = Kind::Object;
    for (auto &member : members_) {
        if (member.first == key) {
            member.second = std::move(value);
            return *this;
        }
    }
    members_.emplace_back(key, std::move(value));
    return *this;
}

QByteArray JsonValue::ToJson() const
{
    QByteArray out;
    write(out);
    return out;
}

namespace {

void writeText(QByteArray &out, const QString &text)
{
    static const char *const hex = "0123456789abcdef";
    out += '"';
    for (const char c : text.toUtf8()) {
        // The unsigned cast matters: where char is signed, the UTF-8 bytes of accented letters are
        // negative and would pass the test for control characters below.
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '/': out += "\\/"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (b < 0x20) {
                out += "\\u00";
                // The two hex digits come from the high and the low half of the byte: 0x1F gives 1
                // and 15, written as 1f. Bytes from 0x20 up, UTF-8 sequences included, go out
                // unchanged.
                out += hex[b >> 4];
                out += hex[b & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

void JsonValue::write(QByteArray &out) const
{
    switch (kind_) {
    case Kind::Null:
        out += "null";
        break;
    case Kind::Boolean:
        out += boolean_ ? "true" : "false";
        break;
    case Kind::Integer:
        out += QByteArray::number(integer_);
        break;
    case Kind::Real:
        // Whole values below 1e15 go through qint64, which holds them exactly, so 5.0 is written
        // as 5 and no exponent can appear. The finite test comes first because converting an
        // infinity or NaN to an integer is undefined.
        if (std::isfinite(real_) && real_ == std::trunc(real_) && std::fabs(real_) < 1e15)
            out += QByteArray::number(qint64(real_));
        else
            out += QByteArray::number(real_, 'g', QLocale::FloatingPointShortest);
        break;
    case Kind::Text:
        writeText(out, text_);
        break;
    case Kind::Object:
        out += '{';
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (i > 0)
                out += ',';
            writeText(out, members_[i].first);
            out += ':';
            // Nested objects recurse into the same buffer; the comma is written before each member
            // but the first, so an empty object gives just the two braces.
            members_[i].second.write(out);
        }
        out += '}';
        break;
    }
}

// ---------------------------------------------------------------- TJSONUtil: writers

JsonValue TJSONUtil::DataHora(const QString &formato, bool zeroComoNulo, const QDateTime &dataHora)
{
    // Without zeroComoNulo an invalid date-time falls through to toString, which gives an empty
    // text.
    if (zeroComoNulo && !dataHora.isValid())
        return JsonValue::Text(u"0000-00-00 00:00:00"_s);
    return JsonValue::Text(dataHora.toString(formato));
}

JsonValue TJSONUtil::Numero(qint64 numero) { return JsonValue::Integer(numero); }

JsonValue TJSONUtil::Texto(const QString &texto, bool quebraLinha)
{
    QString t = texto;
    // This must come before the filter, which drops CR and LF. The backslash put in here is itself
    // escaped by writeText, so the receiver's parser gives back the two characters, which LeTexto
    // can turn into a line break again.
    if (quebraLinha)
        t.replace(u"\r\n"_s, u"\\n"_s);
    return JsonValue::Text(FiltraTexto(t));
}

const QString &TJSONUtil::CaracteresValidos()
{
    static const QString validos = [] {
        QString s;
        for (char16_t c = 0x20; c <= 0x7E; ++c)
            s += QChar(c);
        s += u"ÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝ"_s;
        s += u"àáâãäçèéêëìíîïñòóôõöùúûüý"_s;
        s += u"¢£§¨ª¬²³´¹º"_s;
        return s;
    }();
    return validos;
}

QString TJSONUtil::FiltraTexto(const QString &texto)
{
    // Every valid character is below U+0100: one flag per Latin-1 code.
    static const std::array<bool, 256> valido = [] {
        // The table is built once from CaracteresValidos, each character being its own index. A
        // valid character added from U+0100 up would write past the array, so the table would have
        // to grow with it.
        std::array<bool, 256> t{};
        for (const QChar c : CaracteresValidos())
            t[c.unicode()] = true;
        return t;
    }();
    QString resultado;
    resultado.reserve(texto.size());
    for (const QChar c : texto) {
        // The range test guards the index. Characters beyond the BMP arrive as two surrogates,
        // both above 255, and so vanish whole.
        if (c.unicode() < 256 && valido[c.unicode()])
            resultado += c;
    }
    return resultado;
}

// ---------------------------------------------------------------- TJSONUtil: readers

namespace {

// The value under the key as passed, in lower case or in upper case: the first that fits.
template <typename Fits>
std::optional<QJsonValue> find(const QJsonObject &object, const QString &key, Fits fits)
{
    // For "Total" the spellings tried are Total, total and TOTAL; a mixed form such as tOTal is
    // not found. A spelling whose value has the wrong type does not end the search.
    for (const QString &k : {key, key.toLower(), key.toUpper()}) {
        const auto it = object.constFind(k);
        if (it != object.constEnd() && fits(*it))
            return *it;
    }
    return std::nullopt;
}

} // namespace

QString TJSONUtil::LeTexto(const QJsonObject &objeto, const QString &chave, bool quebraLinha, const QString &padrao)
{
    const auto v = find(objeto, chave, [](const QJsonValue &x) { return x.isString(); });
    if (!v)
        return padrao;
    // Filtering comes first: done after the replacement it would remove the CR LF just inserted.
    QString t = FiltraTexto(v->toString());
    if (quebraLinha)
        t.replace(u"\\n"_s, u"\r\n"_s);
    return t;
}

qint64 TJSONUtil::LeInteiro(const QJsonObject &objeto, const QString &chave, qint64 padrao)
{
    const auto v = find(objeto, chave, [](const QJsonValue &x) {
        // 3.0 counts as whole and 3.5 does not; the latter leads to the next spelling and finally
        // to the default.
        return x.isDouble() && x.toDouble() == std::trunc(x.toDouble());
    });
    return v ? qint64(v->toDouble()) : padrao;
}

qint64 TJSONUtil::LeMoeda(const QJsonObject &objeto, const QString &chave, qint64 padrao)
{
    const auto v = find(objeto, chave, [](const QJsonValue &x) { return x.isDouble(); });
    // The amount is kept as an integer with four decimals: 12.34 becomes 123400. Rounding rather
    // than truncating absorbs the binary error of the product.
    return v ? std::llround(v->toDouble() * 10000.0) : padrao;
}

bool TJSONUtil::LeBooleano(const QJsonObject &objeto, const QString &chave, bool padrao)
{
    const auto v = find(objeto, chave, [](const QJsonValue &x) { return x.isBool(); });
    return v ? v->toBool() : padrao;
}

QDateTime TJSONUtil::LeDataHora(const QJsonObject &objeto, const QString &chave, const QDateTime &padrao)
{
    const auto v = find(objeto, chave, [](const QJsonValue &x) { return x.isString(); });
    if (!v)
        return padrao;
    const QDateTime lido = TextoParaDataHora(v->toString());
    return lido.isValid() ? lido : padrao;
}

std::optional<QJsonObject> TJSONUtil::LeObjeto(const QJsonObject &objeto, const QString &chave)
{
    const auto v = find(objeto, chave, [](const QJsonValue &x) { return x.isObject(); });
    if (!v)
        return std::nullopt;
    return v->toObject();
}

QDateTime TJSONUtil::TextoParaDataHora(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QDateTime();
    const FormatSettingsData &fs = FormatSettings();
    const QString data = fs.ShortDateFormat;
    // Each format must match the entire text, so a text with seconds fails the second format and
    // one without them can reach it.
    for (const QString &formato : {QString(data + u' ' + fs.LongTimeFormat), QString(data + u" hh:mm"_s)}) {
        const QDateTime lido = QDateTime::fromString(t, formato);
        if (lido.isValid())
            return lido;
    }
    // A date alone is taken as midnight of that day.
    const QDate dia = QDate::fromString(t, data);
    return dia.isValid() ? QDateTime(dia, QTime(0, 0)) : QDateTime();
}
