#include "foundation/ljuescritaconjunto.h"

#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The text a value travels as, as the statements bind their parameters (numbers exact, dates
// without zone); none for NULL.
std::optional<QString> TextoDoValorConjunto(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        if (!v.toDateTime().isValid())
            return std::nullopt;
        return v.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    case QMetaType::QDate:
        if (!v.toDate().isValid())
            return std::nullopt;
        return v.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            return std::nullopt;
        return v.toTime().toString(u"HH:mm:ss.zzz"_s);
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Float:
        return QString::number(double(v.toFloat()), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return v.toBool() ? u"TRUE"_s : u"FALSE"_s;
    default: {
        const QString texto = v.toString();
        if (texto.isNull())
            return std::nullopt;
        Connection::CheckText(texto);
        return texto;
    }
    }
}

// Appends a value to a JSON text: a string, or null.
void AcrescentaJson(QString &saida, const std::optional<QString> &valor)
{
    if (!valor) {
        saida += u"null"_s;
        return;
    }
    saida += u'"';
    // most texts need no escape: appended whole
    if (std::none_of(valor->cbegin(), valor->cend(), [](QChar c) { return c.unicode() < 0x20 || c == u'"' || c == u'\\'; })) {
        saida += *valor;
        saida += u'"';
        return;
    }
    for (const QChar c : *valor) {
        switch (c.unicode()) {
        case u'"': saida += u"\\\""_s; break;
        case u'\\': saida += u"\\\\"_s; break;
        case u'\n': saida += u"\\n"_s; break;
        case u'\r': saida += u"\\r"_s; break;
        case u'\t': saida += u"\\t"_s; break;
        default:
            if (c.unicode() < 0x20)
                saida += u"\\u%1"_s.arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                saida += c;
        }
    }
    saida += u'"';
}

using TipoColuna = EscritaEmConjunto::TipoColuna;

// The types of a table's columns (by lower-case name), read from the catalogue once.
const QHash<QString, TipoColuna> &TiposDasColunasConjunto(Connection &db, const QString &tabela)
{
    static QHash<QString, QHash<QString, TipoColuna>> tipos;
    const QString chave = tabela.toLower();
    if (const auto it = tipos.constFind(chave); it != tipos.cend())
        return *it;
    Query q(&db);
    // (a fixed-length text alone is BPCHAR: CHARACTER alone would be of one character)
    q.SQL().SetText(u"SELECT A.ATTNAME, FORMAT_TYPE(A.ATTTYPID, A.ATTTYPMOD),"
                    u"       CASE WHEN A.ATTTYPID = CAST('BPCHAR' AS REGTYPE) THEN 'bpchar'"
                    u"            ELSE FORMAT_TYPE(A.ATTTYPID, NULL) END"
                    u"  FROM PG_ATTRIBUTE A"
                    u" WHERE A.ATTRELID = CAST(CAST(:TABELA AS TEXT) AS REGCLASS) AND A.ATTNUM > 0"
                    u"   AND NOT A.ATTISDROPPED"_s);
    q.ParamByName(u"TABELA"_s).SetAsString(chave);
    q.Open();
    QHash<QString, TipoColuna> colunas;
    for (; !q.Eof(); q.Next())
        colunas.insert(q.Fields(0).AsString().toLower(), {q.Fields(1).AsString(), q.Fields(2).AsString()});
    return *tipos.insert(chave, colunas);
}

// The columns of a table's primary key in their order (upper case), read from the catalogue once;
// none when it has none.
const QStringList &ChavePrimariaConjunto(Connection &db, const QString &tabela)
{
    static QHash<QString, QStringList> chaves;
    const QString nome = tabela.toLower();
    if (const auto it = chaves.constFind(nome); it != chaves.cend())
        return *it;
    Query q(&db);
    q.SQL().SetText(u"SELECT A.ATTNAME"
                    u"  FROM PG_INDEX I"
                    u" CROSS JOIN LATERAL UNNEST(I.INDKEY) WITH ORDINALITY AS K(ATTNUM, ORDEM)"
                    u"  JOIN PG_ATTRIBUTE A ON A.ATTRELID = I.INDRELID AND A.ATTNUM = K.ATTNUM"
                    u" WHERE I.INDRELID = CAST(CAST(:TABELA AS TEXT) AS REGCLASS) AND I.INDISPRIMARY"
                    u" ORDER BY K.ORDEM"_s);
    q.ParamByName(u"TABELA"_s).SetAsString(nome);
    q.Open();
    QStringList colunas;
    for (; !q.Eof(); q.Next())
        colunas << q.Fields(0).AsString().toUpper();
    return *chaves.insert(nome, colunas);
}

} // namespace

std::optional<QString> EscritaEmConjunto::Texto(const QVariant &valor) { return TextoDoValorConjunto(valor); }

EscritaEmConjunto::EscritaEmConjunto(Query *q, const Tabela &escrita, Tipo tipo,
                                     const QStringList &colunas, const QStringList &chave)
    : q_(q), tabela_(escrita.tabela), tipo_(tipo)
{
    switch (tipo_) {
    case Insere:
        valores_ = escrita.inserir;
        break;
    case Altera:
        valores_ = escrita.alterar;
        chave_ = escrita.chaveAltera;
        compara_ = escrita.compara;
        break;
    case Apaga:
        chave_ = escrita.chaveApaga;
        compara_ = escrita.compara;
        break;
    case AlteraPelaChave:
        valores_ = colunas;
        chave_ = chave;
        break;
    }
    for (const QString &c : chave_)
        compara_.removeAll(c);
    // the row's new values, then the values read of the key and the compared columns; the
    // key of AlteraPelaChave as the row holds it now
    if (tipo_ == AlteraPelaChave) {
        lidos_ = {};
        for (const QString &c : chave_)
            if (!valores_.contains(c))
                valores_ << c;
    } else {
        lidos_ = chave_ + compara_;
    }
    for (const QString &c : valores_)
        camposNovos_ << q_->FindField(c);
    for (const QString &c : lidos_)
        camposLidos_ << q_->FindField(c);
    // a change's compared columns, each with the value it sets
    if (tipo_ == Altera)
        for (int i = int(chave_.size()); i < lidos_.size(); ++i)
            if (const int j = int(valores_.indexOf(lidos_[i])); j >= 0)
                novoDoLido_.insert(i, j);
}

void EscritaEmConjunto::Acrescenta()
{
    if (nomes_.isEmpty()) {
        for (int i = 0; i < camposNovos_.size(); ++i)
            nomes_ << u",\"v%1\":"_s.arg(i);
        for (int i = 0; i < camposLidos_.size(); ++i)
            nomes_ << u",\"o%1\":"_s.arg(i);
    }
    json_ += linhas_ == 0 ? u"[{\"l\":"_s : u",{\"l\":"_s;
    json_ += QString::number(++linhas_);
    QList<std::optional<QString>> novos;
    for (int i = 0; i < camposNovos_.size(); ++i) {
        json_ += nomes_[i];
        const Field *f = camposNovos_[i];
        // as the update object binds a value; the appended rows' as they stand
        const QVariant v = !f ? QVariant()
                           : tipo_ == AlteraPelaChave ? f->Value()
                           : f->NewValueAssigned()    ? f->NewValue()
                                                      : f->OldValue();
        novos << TextoDoValorConjunto(v);
        AcrescentaJson(json_, novos.last());
    }
    // a compared column of a change whose value as read is the value it sets travels once:
    // the mask tells which travel again as read
    QString mascara;
    for (int i = 0; i < camposLidos_.size(); ++i) {
        const Field *f = camposLidos_[i];
        const std::optional<QString> lido = f ? TextoDoValorConjunto(f->OldValue()) : std::nullopt;
        if (const int j = novoDoLido_.value(i, -1); j >= 0) {
            const bool igual = lido == novos[j];
            mascara += igual ? u'0' : u'1';
            if (igual)
                continue;
        }
        json_ += nomes_[camposNovos_.size() + i];
        AcrescentaJson(json_, lido);
    }
    if (!novoDoLido_.isEmpty()) {
        json_ += u",\"m\":"_s;
        AcrescentaJson(json_, mascara);
    }
    json_ += u'}';
}

bool EscritaEmConjunto::Grava()
{
    if (linhas_ == 0)
        return true;
    json_ += u']';
    Connection &db = *q_->GetConnection();
    Query comando(&db);
    comando.SQL().SetText(texto(TiposDasColunasConjunto(db, tabela_), ChavePrimariaConjunto(db, tabela_)));
    comando.ParamByName(u"LINHAS"_s).SetAsString(json_);
    try {
        if (tipo_ == Insere)
            comando.ExecSQL();
        else
            comando.Open();
    } catch (const EDatabaseError &erro) {
        if (erro.SqlState() == u"22001"_s || erro.SqlState() == u"22003"_s)
            if (const QString coluna = colunaForaDoLimite(erro); !coluna.isEmpty())
                throw EValorForaDaColuna(erro, tabela_, coluna);
        throw;
    }
    if (tipo_ == Altera || tipo_ == Apaga) {
        // each row of the array found once
        std::vector<char> achadas(size_t(linhas_) + 1, 0);
        int total = 0;
        for (comando.First(); !comando.Eof(); comando.Next()) {
            const int n = comando.Fields(0).AsInteger();
            if (n < 1 || n > linhas_ || achadas[size_t(n)]++)
                return false;
            ++total;
        }
        if (total != linhas_)
            return false;
    }
    return true;
}

QString EscritaEmConjunto::texto(const QHash<QString, TipoColuna> &tipos, const QStringList &chavePrimaria) const
{
    // each value as its column's type alone: the column's length or precision is its own
    // column's to enforce, as it does for a value bound to a statement of one row
    const auto tipo = [&](const QString &coluna) {
        const QString t = tipos.value(coluna.toLower()).base;
        if (t.isEmpty())
            throw EDatabaseError(u"Coluna %1 não encontrada em %2"_s.arg(coluna, tabela_));
        return t;
    };
    QStringList definicao{u"L INTEGER"_s};
    for (int i = 0; i < valores_.size(); ++i)
        definicao << u"V%1 %2"_s.arg(i).arg(tipo(valores_[i]));
    for (int i = 0; i < lidos_.size(); ++i)
        definicao << u"O%1 %2"_s.arg(i).arg(tipo(lidos_[i]));
    if (!novoDoLido_.isEmpty())
        definicao << u"M TEXT"_s;
    const QString linhas = u"JSON_TO_RECORDSET(CAST(:LINHAS AS JSON)) AS X("_s + definicao.join(u", "_s) + u')';
    // the row found: by the key as read and the compared columns as read, null-safely (the
    // key of AlteraPelaChave as the row holds it now)
    QStringList onde;
    for (int i = 0; i < chave_.size(); ++i)
        onde << (tipo_ == AlteraPelaChave ? u"T.%1 = X.V%2"_s.arg(chave_[i]).arg(valores_.indexOf(chave_[i]))
                                          : u"T.%1 = X.O%2"_s.arg(chave_[i]).arg(i));
    for (int i = 0; i < compara_.size(); ++i) {
        const int lido = int(chave_.size()) + i;
        if (const int j = novoDoLido_.value(lido, -1); j >= 0)
            onde << u"T.%1 IS NOT DISTINCT FROM (CASE SUBSTR(X.M, %2, 1) WHEN '1' THEN X.O%3 ELSE X.V%4 END)"_s
                        .arg(compara_[i]).arg(novoDoLido_.keys().indexOf(lido) + 1).arg(lido).arg(j);
        else
            onde << u"T.%1 IS NOT DISTINCT FROM X.O%2"_s.arg(compara_[i]).arg(lido);
    }
    QStringList atribui;
    for (int i = 0; i < valores_.size(); ++i)
        if (tipo_ != AlteraPelaChave || !chave_.contains(valores_[i]))
            atribui << u"%1 = X.V%2"_s.arg(valores_[i]).arg(i);
    if (tipo_ == Insere) {
        QStringList selecao;
        for (int i = 0; i < valores_.size(); ++i)
            selecao << u"X.V%1"_s.arg(i);
        return u"INSERT INTO %1 (%2)\nSELECT %3\n  FROM %4\n ORDER BY X.L"_s.arg(
            tabela_, valores_.join(u", "_s), selecao.join(u", "_s), linhas);
    }
    // A change or removal finds its rows and locks them in the order of the table's key first,
    // whatever the order of the array and the plan, so two stations writing the same rows wait
    // for each other instead of crossing; then writes each row locked, found again by that key
    // (a row another station changed meanwhile in a column not compared is written as it stands
    // now, as a statement of one row writes it).
    const QStringList &ordem = chavePrimaria.isEmpty() ? chave_ : chavePrimaria;
    QStringList chaves, porChave, emOrdem;
    for (int i = 0; i < ordem.size(); ++i) {
        chaves << u"T.%1 AS K%2"_s.arg(ordem[i]).arg(i);
        porChave << u"T.%1 = X.K%2"_s.arg(ordem[i]).arg(i);
        emOrdem << u"T."_s + ordem[i];
    }
    const QString travadas = u"(SELECT X.*, %1\n          FROM %2 T, %3\n         WHERE %4\n         ORDER BY %5\n"
                             u"           FOR UPDATE OF T) X"_s.arg(chaves.join(u", "_s), tabela_, linhas,
                                                                 onde.join(u"\n           AND "_s),
                                                                 emOrdem.join(u", "_s));
    if (tipo_ == Apaga)
        return u"DELETE FROM %1 T\n USING %2\n WHERE %3\nRETURNING X.L"_s.arg(tabela_, travadas,
                                                                             porChave.join(u"\n   AND "_s));
    return u"UPDATE %1 T\n   SET %2\n  FROM %3\n WHERE %4\nRETURNING X.L"_s.arg(
        tabela_, atribui.join(u", "_s), travadas, porChave.join(u"\n   AND "_s));
}

// The column of the first value the array holds that its column cannot hold, as the server
// refused it (a text longer than its column's limit, a number beyond its column's
// precision): empty when none is found.
QString EscritaEmConjunto::colunaForaDoLimite(const EDatabaseError &erro) const
{
    static const QRegularExpression tamanho(u"\\((\\d+)\\)"_s);
    static const QRegularExpression precisao(u"precision (\\d+), scale (\\d+)"_s);
    static const QRegularExpression inteiro(u"out of range for type (smallint|integer|bigint)"_s);
    static const QRegularExpression numerico(u"^numeric\\((\\d+),(\\d+)\\)$"_s);
    const bool texto = erro.SqlState() == u"22001"_s;
    const int caracteres = tamanho.match(erro.Message()).captured(1).toInt();
    QString tipoRecusado;
    double limite = 0;
    if (const QRegularExpressionMatch m = precisao.match(erro.FullText()); m.hasMatch())
        limite = std::pow(10.0, m.captured(1).toInt() - m.captured(2).toInt());
    else if (const QRegularExpressionMatch i = inteiro.match(erro.Message()); i.hasMatch()) {
        tipoRecusado = i.captured(1);
        limite = tipoRecusado == u"smallint"_s ? 32768.0 : tipoRecusado == u"integer"_s ? 2147483648.0
                                                                                        : 9223372036854775808.0;
    }
    if (texto ? caracteres <= 0 : limite <= 0)
        return {};
    // the columns of the refused kind and limit
    const QHash<QString, TipoColuna> &tipos = TiposDasColunasConjunto(*q_->GetConnection(), tabela_);
    QList<int> colunas;
    for (int i = 0; i < valores_.size(); ++i) {
        const QString tipo = tipos.value(valores_[i].toLower()).declarado;
        const bool cabe = texto ? (tipo.startsWith(u"character"_s) && tamanho.match(tipo).captured(1).toInt() == caracteres)
                          : !tipoRecusado.isEmpty()
                              ? tipo == tipoRecusado
                              : [&] {
                                    const QRegularExpressionMatch m = numerico.match(tipo);
                                    return m.hasMatch()
                                           && std::pow(10.0, m.captured(1).toInt() - m.captured(2).toInt()) == limite;
                                }();
        if (cabe)
            colunas << i;
    }
    const QJsonArray linhas = QJsonDocument::fromJson(json_.toUtf8()).array();
    for (const QJsonValue &linha : linhas)
        for (const int i : colunas) {
            const QJsonValue v = linha.toObject().value(u"v%1"_s.arg(i));
            if (!v.isString())
                continue;
            bool numero = true;
            const double d = texto ? 0 : v.toString().trimmed().toDouble(&numero);
            if (texto ? v.toString().size() > caracteres : numero && std::fabs(d) >= limite)
                return valores_[i];
        }
    return {};
}
