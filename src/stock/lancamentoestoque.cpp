/*
 * Checks the working rows of a stock posting and writes them to TT_LAN in one transaction. The
 * save and print entry points set the print choice and go through btOkClick to posta, which checks
 * each row, tests the stock, completes the rows, locks their balances, tests again and inserts.
 * ValidaEstoque must run before the transaction, because verificaNovamente works from the two
 * check lists it leaves. A transfer, sign "*", is written as two rows: one out of the source
 * sub-stock and a mirrored one into the destination.
 */
#include "stock/lancamentoestoque.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QMetaType>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QtNumeric>
#include <map>
#include <set>
#include <tuple>
#include <memory>

using namespace Qt::StringLiterals;

const QString TLancamentoEstoque::kAviso = u"Aviso"_s;
const QString TLancamentoEstoque::kSemData = u"Informe a data do lançamento."_s;

namespace {

const QString kInformacao = u"Informação"_s;

// The TT_LAN columns a posting writes, in the order of the insert.
const QStringList kColunasGravadas = {
    u"CODFIL"_s, u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"DATMOV"_s, u"ATU_EM"_s, u"QTDMOV"_s,
    u"VLRMOV"_s, u"FILUSU"_s, u"CODUSU"_s, u"TIPMOV"_s, u"NUMEXT"_s, u"SITMOV"_s, u"DOCUME"_s, u"TIPLAN"_s,
    u"OBSERV"_s, u"CODMUL"_s, u"FILORI"_s, u"CODORI"_s, u"FILDES"_s, u"CODDES"_s, u"FILLOT"_s, u"SEQLOT"_s};

// The columns a mirrored transfer row copies from its source row.
const QStringList kColunasEspelhadas = {
    u"CODFIL"_s, u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"DATMOV"_s, u"ATU_EM"_s, u"FILUSU"_s,
    u"CODUSU"_s, u"TIPMOV"_s, u"NUMEXT"_s, u"SITMOV"_s, u"DOCUME"_s, u"TIPLAN"_s, u"OBSERV"_s, u"FILORI"_s,
    u"CODORI"_s, u"FILDES"_s, u"CODDES"_s, u"FILLOT"_s, u"SEQLOT"_s};

// tamanho is the length of a text column; the other types in the table carry 0.
struct Coluna {
    const char *nome;
    FieldType tipo;
    int tamanho;
};

// Every column of a working row: TT_LAN's less SEQUEN, then the working ones.
const Coluna kColunas[] = {
    {"CODFIL", FieldType::String, 3},      {"FILMAT", FieldType::String, 3},
    {"CODMAT", FieldType::String, 5},      {"CODCOR", FieldType::Integer, 0},
    {"CODTAM", FieldType::Integer, 0},     {"CODMUL", FieldType::Integer, 0},
    {"DATMOV", FieldType::DateTime, 0},    {"ATU_EM", FieldType::DateTime, 0},
    {"QTDMOV", FieldType::Float, 0},       {"VLRMOV", FieldType::Float, 0},
    {"FILUSU", FieldType::String, 3},      {"CODUSU", FieldType::String, 6},
    {"TIPMOV", FieldType::String, 1},      {"SITMOV", FieldType::String, 1},
    {"NUMEXT", FieldType::String, 20},     {"DOCUME", FieldType::String, 40},
    {"TIPLAN", FieldType::Integer, 0},     {"OBSERV", FieldType::Memo, 0},
    {"FILORI", FieldType::String, 3},      {"CODORI", FieldType::String, 6},
    {"FILDES", FieldType::String, 3},      {"CODDES", FieldType::String, 6},
    {"FILLOT", FieldType::String, 3},      {"SEQLOT", FieldType::String, 10},
    {"CODMULPARA", FieldType::Integer, 0}, {"QTDDIG", FieldType::Float, 0},
    {"VLRUNT", FieldType::Float, 0},       {"VLRDIG", FieldType::Float, 0},
    {"SINAL", FieldType::String, 1},       {"REFERENCIA", FieldType::String, 20},
    {"DESMAT", FieldType::String, 30},     {"ESPMAT", FieldType::String, 30},
    {"ITEDIV", FieldType::String, 20},     {"ITESUB", FieldType::String, 20},
    {"NOMDIV", FieldType::String, 20},     {"NOMSUB", FieldType::String, 20},
    {"CUSREP", FieldType::Float, 0},       {"DESLAN", FieldType::String, 29},
    {"MULORI", FieldType::String, 29},     {"MULDES", FieldType::String, 29},
    {"USUORI", FieldType::String, 20},     {"USUDES", FieldType::String, 20},
    {"LANEDI", FieldType::String, 1},      {"LANVLR", FieldType::String, 1},
    {"USALOT", FieldType::String, 1},      {"VALEST", FieldType::String, 1},
    {"QTDMUL", FieldType::Float, 0},       {"NUMLOT", FieldType::String, 40},
    {"LOT_FILMAT", FieldType::String, 3},  {"LOT_CODMAT", FieldType::String, 5},
    {"LOT_CODCOR", FieldType::Integer, 0}, {"LOT_CODTAM", FieldType::Integer, 0},
    {"LOT_NOMFOR", FieldType::String, 64}, {"LOT_ULTNOM", FieldType::String, 30},
    {"REFPRO", FieldType::String, 20},
};

// Creates a list held in memory, with no connection. Both the working rows and the mirrored
// transfer rows use it, so a written column can be set by the same name in either.
std::unique_ptr<Query> novaLista()
{
    auto q = std::make_unique<Query>();
    for (const Coluna &c : kColunas)
        q->AddFieldDef(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
    q->CreateDataSet();
    // A new row starts as not editable (LANEDI "F") and without a batch requirement (USALOT "F");
    // verificaLinha depends on both when it checks the price and the batch number.
    q->OnNewRecord = [](Query &d) {
        d.FieldByName(u"LANEDI"_s).SetAsString(u"F"_s);
        d.FieldByName(u"LANVLR"_s).SetAsString(u"V"_s);
        d.FieldByName(u"USALOT"_s).SetAsString(u"F"_s);
    };
    return q;
}

// Deletes row by row until none is left; an empty list is left alone.
void esvazia(Query &q)
{
    q.First();
    while (!q.IsEmpty())
        q.Delete();
}

// Blank text counts as empty, so a field holding only spaces fails a required check just like a
// null.
bool vazio(const Field &f)
{
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

// True for null, blank, zero and negative values. The signs of the written quantities are applied
// later from SINAL, so what is typed must be above zero.
bool naoPositivo(const Field &f)
{
    return vazio(f) || f.AsFloat() <= 0;
}

// The shortage line of an entry (batch lines name the batch).
QString linhaFalta(const TValidacaoEstoque &v, bool lote, double saldo)
{
    // The balance comes as a parameter instead of from v.Saldo because the check inside the
    // transaction reports the balance it has just read, while v still holds the earlier one.
    QString linha = lote ? u"- Estoque insuficiente para o lote "_s + v.NumLot + u" do produto: "_s
                         : u"- Estoque insuficiente para o produto: "_s;
    linha += v.Referencia.trimmed() + u" - "_s + v.Descricao + u" (Disponível: "_s + FormatFloat(u",0.####"_s, saldo)
             + u" / "_s + u"Informado: "_s + FormatFloat(u",0.####"_s, v.Quantidade) + u")"_s;
    // The sub-stock is named only when the entry has a name for it; MontaValidacaoEstoque leaves
    // it empty for sub-stock 0.
    if (!v.Estoque.trimmed().isEmpty())
        linha += u" no Estoque: "_s + v.Estoque;
    return linha + u"\r\n"_s;
}

// Both sides are rounded to four decimals before they are compared, so floating point residue is
// no shortage: a need summed as 0.1 + 0.2 against a balance of 0.3 passes, while 2.0001 against 2
// is short. A balance equal to the need is enough.
bool curto(double saldo, double quantidade)
{
    return ArredondaDecimais(saldo, 4) - ArredondaDecimais(quantidade, 4) < 0;
}
bool curto(const TValidacaoEstoque &v)
{
    return curto(v.Saldo, v.Quantidade);
}

// A posting refused inside its transaction: nothing was written.
struct RecusaNaTransacao {
    // Thrown by posta before the commit and caught there too; the text is what the user reads.
    QString mensagem;
};

// The balance a row takes stock out of: a grade item in a branch and sub-stock, and the batch
// when one is named (fillot and seqlot filled).
struct ChaveSaldo {
    // With only one of the two batch fields filled, LeSaldos treats the key as a plain item.
    QString codfil, filmat, codmat;
    int codcor = 0, codtam = 0, codmul = 0;
    QString fillot, seqlot;
};

// What is read for it: the size that keeps the item's balance (the item's own, or the base size
// of a package size), the units of that size one unit of the item holds, that size's
// reference, and the balance there in those units (quantity less reserved; a kit, the kits its
// components make today; a batch, the batch's quantity there).
struct SaldoLido {
    // These defaults stay in place for a key the balance query returns no row for: the balance is
    // then 0, so any quantity that survives the rounding counts as short.
    int codtam = 0;
    double fator = 1;
    QString referencia;
    double saldo = 0;
};

// One statement for every balance, its text always the same (the keys go in as one JSON
// value), so the session prepares it once.
const QString kSaldos = uR"(SELECT X.I, S.CODTAM AS TAMSAL, S.FATOR, GRA.REFPRO AS REFSAL,
       CASE WHEN X.SEQLOT IS NOT NULL THEN COALESCE(SLT.QTDEST, 0)
            WHEN EXISTS (SELECT 1 FROM TT_KIT KIT WHERE KIT.FILMAT = X.FILMAT AND KIT.CODMAT = X.CODMAT
                                                   AND KIT.CODCOR = X.CODCOR AND KIT.CODTAM = X.CODTAM)
            THEN SaldoKit(TRUNC(Agora()), X.FILMAT, X.CODMAT, X.CODCOR, X.CODTAM, X.CODFIL, X.CODMUL)
            ELSE COALESCE(SAL.QTDEST, 0) - COALESCE(SAL.RESERV, 0) END AS SALDO
  FROM jsonb_to_recordset(CAST(:CHAVES AS JSONB))
       AS X(I INTEGER, CODFIL BPCHAR, FILMAT BPCHAR, CODMAT BPCHAR, CODCOR INTEGER, CODTAM INTEGER,
            CODMUL INTEGER, FILLOT BPCHAR, SEQLOT VARCHAR)
  LEFT JOIN TT_SUB SUB ON SUB.CODITE = X.CODTAM
  LEFT JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB
 CROSS JOIN LATERAL (SELECT COALESCE(DSUB.CODSAL, X.CODTAM) AS CODTAM,
                            CASE WHEN DSUB.CODSAL IS NOT NULL AND DSUB.CODSAL <> X.CODTAM THEN SUB.FATCON ELSE 1 END
                              AS FATOR) S
  LEFT JOIN TT_GRA GRA ON GRA.FILMAT = X.FILMAT AND GRA.CODMAT = X.CODMAT AND GRA.CODCOR = X.CODCOR
                      AND GRA.CODTAM = S.CODTAM
  LEFT JOIN TT_SAL SAL ON SAL.CODFIL = X.CODFIL AND SAL.FILMAT = X.FILMAT AND SAL.CODMAT = X.CODMAT
                      AND SAL.CODCOR = X.CODCOR AND SAL.CODTAM = S.CODTAM AND SAL.CODMUL = X.CODMUL
  LEFT JOIN TT_SLT SLT ON SLT.CODFIL = X.CODFIL AND SLT.CODMUL = X.CODMUL AND SLT.FILLOT = X.FILLOT
                      AND SLT.SEQLOT = X.SEQLOT
 WHERE SUB.CODITE IS NULL OR DSUB.CODTAB IS NOT NULL
 ORDER BY X.I)"_s;

// Returns one result per key, in the order of the keys, so callers pair the two lists by index.
// The connection decides what is seen: the first check reads through the session's, the second
// through the one that holds the transaction's locks.
QList<SaldoLido> LeSaldos(Connection &conexao, const QList<ChaveSaldo> &chaves)
{
    QJsonArray lista;
    for (int i = 0; i < chaves.size(); ++i) {
        const ChaveSaldo &c = chaves.at(i);
        // The names are in lower case because PostgreSQL folds the unquoted column names of the
        // record definition to lower case and matches the JSON keys exactly.
        QJsonObject o{{u"i"_s, i},          {u"codfil"_s, c.codfil}, {u"filmat"_s, c.filmat}, {u"codmat"_s, c.codmat},
                      {u"codcor"_s, c.codcor}, {u"codtam"_s, c.codtam}, {u"codmul"_s, c.codmul}};
        // The batch fields are left out, not sent empty: an absent key arrives as null, and the
        // query chooses between the batch's balance and the item's by testing SEQLOT for null. An
        // empty text would select the batch branch.
        if (!c.fillot.trimmed().isEmpty() && !c.seqlot.trimmed().isEmpty()) {
            o.insert(u"fillot"_s, c.fillot);
            o.insert(u"seqlot"_s, c.seqlot);
        }
        lista.append(o);
    }
    Query q(&conexao);
    q.SQL().SetText(kSaldos);
    q.ParamByName(u"CHAVES"_s).SetAsString(QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Compact)));
    q.Open();
    // Sized beforehand and filled by the index each row carries in its first column, so a key
    // without a row does not shift the results after it.
    QList<SaldoLido> saldos(chaves.size());
    for (q.First(); !q.Eof(); q.Next()) {
        SaldoLido &s = saldos[q.Fields(0).AsInteger()];
        s.codtam = q.FieldByName(u"TAMSAL"_s).AsInteger();
        s.fator = q.FieldByName(u"FATOR"_s).AsFloat();
        s.referencia = q.FieldByName(u"REFSAL"_s).AsString();
        s.saldo = q.FieldByName(u"SALDO"_s).AsFloat();
    }
    return saldos;
}

// The key of a check entry: product branch and code zero-padded, colour, balance size and
// sub-stock blank-padded; for a batch, its branch and sequence after them.
QString ChaveValidacao(const ChaveSaldo &c, int tamanhoSaldo)
{
    // The widths are 3, 5, 5, 5 and 5, which puts the sub-stock at offset 18; verificaNovamente
    // cuts it out again from there, so a change here must be made there as well. Branch 1, code
    // 42, colour 3, size 10 and sub-stock 2 give "00100042", then "    3", "   10" and "    2".
    QString chave = ZerosEsquerda(c.filmat.trimmed().toLongLong(), 3) + ZerosEsquerda(c.codmat.trimmed().toLongLong(), 5)
                    + PreencheEsquerda(QString::number(c.codcor), u' ', 5)
                    + PreencheEsquerda(QString::number(tamanhoSaldo), u' ', 5)
                    + PreencheEsquerda(QString::number(c.codmul), u' ', 5);
    // Only batch checks fill fillot, so an item's key is 23 characters long and a batch's key goes
    // on after them.
    if (!c.fillot.isEmpty())
        chave += ZerosEsquerda(c.fillot.trimmed().toLongLong(), 3) + PreencheEsquerda(c.seqlot, u' ', 10);
    return chave;
}

// The batches a posting moves, locked in key order after its balance rows and before the batch
// balances, as the stock triggers take them: a batch's total (TT_LOT.QTDEST) follows its balances
// in every sub-stock, so two stations naming the same batches in another order would each hold
// one and wait for the other.
const QString kTravaLotes = uR"(SELECT LOT.CODFIL, LOT.SEQUEN
  FROM TT_LOT LOT
 WHERE (LOT.CODFIL, LOT.SEQUEN) IN (SELECT X.FILLOT, X.SEQLOT
                                      FROM jsonb_to_recordset(CAST(:LOTES AS JSONB)) AS X(FILLOT BPCHAR, SEQLOT VARCHAR))
 ORDER BY LOT.CODFIL, LOT.SEQUEN
   FOR NO KEY UPDATE OF LOT)"_s;

// The balance rows a posting moves, locked in the balance triggers' key order (missing ones
// created), in one statement whatever the number of rows.
const QString kTravaSaldos = u"SELECT trava_saldos(CAST(:CHAVES AS JSONB))"_s;

// The batch balances a posting moves, locked in their triggers' key order, after the batches.
const QString kTravaSaldosLote = uR"(SELECT 1
  FROM TT_SLT SLT
 WHERE (SLT.CODFIL, SLT.CODMUL, SLT.FILLOT, SLT.SEQLOT)
       IN (SELECT X.CODFIL, X.CODMUL, X.FILLOT, X.SEQLOT
             FROM jsonb_to_recordset(CAST(:LOTES AS JSONB))
                  AS X(CODFIL BPCHAR, CODMUL INTEGER, FILLOT BPCHAR, SEQLOT VARCHAR))
 ORDER BY SLT.CODFIL, SLT.CODMUL, SLT.FILLOT, SLT.SEQLOT
   FOR UPDATE OF SLT)"_s;

// The written rows as the insert's one JSON value (an array of objects keyed by the lower-case
// column names), written straight as text: the same value QJsonDocument would give, without
// building an object per row. Moments go as "yyyy-MM-dd HH:mm:ss" (those of a posting are one or
// two, each written once); a value of another type than text, number or moment goes through
// QJsonValue.
QString LinhasJson(const QList<const QList<QVariantMap> *> &listas)
{
    // The quoted lower-case names with their colon, built once and indexed like kColunasGravadas;
    // the row loop relies on that common order.
    static const QStringList chaves = [] {
        QStringList l;
        for (const QString &c : kColunasGravadas)
            l << u'"' + c.toLower() + u"\":"_s;
        return l;
    }();
    QHash<QDateTime, QString> momentos;
    QString json;
    const auto texto = [&json](const QString &t) {
        json += u'"';
        for (const QChar ch : t) {
            if (ch == u'"' || ch == u'\\') {
                json += u'\\';
                json += ch;
            } else if (ch.unicode() < 0x20) {
                json += u"\\u%1"_s.arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                json += ch;
            }
        }
        json += u'"';
    };
    json.reserve(4096);
    json += u'[';
    bool primeira = true;
    for (const QList<QVariantMap> *lista : listas)
        for (const QVariantMap &r : *lista) {
            json += primeira ? u"{"_s : u",{"_s;
            primeira = false;
            for (qsizetype i = 0; i < kColunasGravadas.size(); ++i) {
                if (i > 0)
                    json += u',';
                json += chaves.at(i);
                // A column the row does not have is written as null, the same as an empty value,
                // so each object names every written column.
                const auto c = r.constFind(kColunasGravadas.at(i));
                const QVariant v = c == r.cend() ? QVariant() : *c;
                if (v.isNull() || !v.isValid()) {
                    json += u"null"_s;
                    continue;
                }
                switch (v.typeId()) {
                case QMetaType::QDateTime: {
                    const QDateTime d = v.toDateTime();
                    auto m = momentos.find(d);
                    if (m == momentos.end())
                        m = momentos.insert(d, d.toString(u"yyyy-MM-dd HH:mm:ss"_s));
                    texto(*m);
                    break;
                }
                case QMetaType::QString:
                    texto(v.toString());
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::ULongLong:
                    json += QString::number(v.toLongLong());
                    break;
                case QMetaType::Double: {
                    const double d = v.toDouble();
                    // JSON has no way to write infinity or not-a-number, so those become null.
                    // Other numbers use the shortest text that reads back as the same double: 79.8
                    // stays 79.8.
                    json += qIsFinite(d) ? QString::number(d, 'g', QLocale::FloatingPointShortest) : u"null"_s;
                    break;
                }
                default: {
                    // The value is wrapped in an array so that QJsonDocument can serialise it, and
                    // the two brackets are then cut off: [true] becomes true.
                    const QByteArray um = QJsonDocument(QJsonArray{QJsonValue::fromVariant(v)}).toJson(QJsonDocument::Compact);
                    json += QString::fromUtf8(um.mid(1, um.size() - 2));
                    break;
                }
                }
            }
            json += u'}';
        }
    json += u']';
    return json;
}

}  // namespace

// The shared database carries the transaction, the locks and the server's clock; the session's
// connection serves the operation switch, the user's day window and the first reading of the
// balances.
TLancamentoEstoque::TLancamentoEstoque() : TLancamentoEstoque(SharedDatabase(), SessionConnection()) {}

TLancamentoEstoque::TLancamentoEstoque(Connection &geral, Connection &sessao) : geral_(geral), sessao_(sessao)
{
    criaListas();
}

TLancamentoEstoque::~TLancamentoEstoque() = default;

void TLancamentoEstoque::criaListas()
{
    lancamento_ = novaLista();
    transferencia_ = novaLista();
}

// Saves without printing. The print choice and the layout are both reset, so nothing is left over
// from an earlier save with printing.
bool TLancamentoEstoque::SalvaClick()
{
    SalvaMarcado = true;
    SalvaImprimeMarcado = false;
    imprime_ = false;
    layout_.clear();
    return btOkClick();
}

// Saves and prints with an empty layout name, which clears one chosen earlier from the menu.
bool TLancamentoEstoque::PadraoClick()
{
    SalvaMarcado = false;
    SalvaImprimeMarcado = true;
    imprime_ = true;
    layout_.clear();
    return btOkClick();
}

// Saves and prints with the layout chosen in the menu; posta hands the name on to the printout.
bool TLancamentoEstoque::mnLanEstRBEventItem(const QString &layout)
{
    SalvaMarcado = false;
    SalvaImprimeMarcado = true;
    imprime_ = true;
    layout_ = layout;
    return btOkClick();
}

// Closes the cell editor first and then posts the row still in edit, because posta walks the list
// from its first row and has to find the last typed values in it.
bool TLancamentoEstoque::btOkClick()
{
    if (FechaEditor)
        FechaEditor();
    if (lancamento_->Editing())
        lancamento_->Post();
    return posta();
}

// Shows the message and then points the grid at the list's current row, so it must be called while
// the cursor is on the refused row. Without focaColuna the column goes out empty.
void TLancamentoEstoque::recusa(const QString &mensagem, const QString &coluna, bool focaColuna)
{
    ExibeMensagem(mensagem, kAviso, TipoMensagem::Aviso);
    if (FocaGrade)
        FocaGrade(lancamento_->RecNo(), focaColuna ? coluna : QString());
}

QString TLancamentoEstoque::composicaoData()
{
    // A picker at 00:00:00 holds only a day: the entry takes the station's time of day.
    const QTime hora = DataLancamento.time();
    // The result is null when the picker holds a time of its own; posta takes that as the sign to
    // use the picker's moment. Otherwise it is the picked day with the clock's time: at 14:03:27
    // the text ends in " 14:03:27", in the format posta parses.
    if (!hora.isValid() || hora == QTime(0, 0, 0)) {
        const QTime agora = Relogio();
        return DataLancamento.date().toString(u"dd/MM/yyyy"_s) + u' ' + agora.toString(u"HH:mm:ss"_s);
    }
    return QString();
}

// The moment of writing comes from the database, so stations with different clocks agree; the
// local clock is used only if the answer is not a valid moment.
QDateTime TLancamentoEstoque::horaServidor()
{
    Query q(&geral_);
    q.SQL().SetText(u"SELECT Agora() AS DATHOR FROM DUAL"_s);
    q.Open();
    const QDateTime agora = q.FieldByName(u"DATHOR"_s).AsDateTime();
    return agora.isValid() ? agora : QDateTime::currentDateTime();
}

// Both ends count: with MINDAT 5 and MAXDAT 0, today and the five days before it are accepted. An
// empty limit counts as 0, so a user with neither may post only for today, and a user name without
// a row is refused.
bool TLancamentoEstoque::dentroDaJanelaDoUsuario()
{
    // Whole days, on the server's clock: today less MINDAT up to today plus MAXDAT.
    Query q(&sessao_);
    q.SQL().SetText(
        u"SELECT CASE WHEN TRUNC(CAST(:DATA AS TIMESTAMP)) BETWEEN ADD_DAY(TRUNC(Agora()), -COALESCE(USU.MINDAT, 0))"
        "                                            AND ADD_DAY(TRUNC(Agora()), COALESCE(USU.MAXDAT, 0))"
        "            THEN 'T' ELSE 'F' END AS DENTRO"
        "  FROM TT_USU USU"
        " WHERE USU.APEUSU = CAST(:APEUSU AS VARCHAR)"_s);
    q.ParamByName(u"DATA"_s).SetAsDateTime(DataLancamento);
    q.ParamByName(u"APEUSU"_s).SetAsString(UsuarioApelido);
    q.Open();
    return !q.IsEmpty() && q.FieldByName(u"DENTRO"_s).AsString() == u"T"_s;
}

// Checks the row under the cursor and stops at the first failure, having shown its message. The
// two reference parameters carry results from row to row: the composed time, so that the posting
// keeps one moment, and the day window, so that it is queried once and not for each row.
bool TLancamentoEstoque::verificaLinha(bool &janelaVerificada, QString &hora)
{
    Query &l = *lancamento_;
    auto f = [&](const QString &nome) -> Field & { return l.FieldByName(nome); };
    const QString sinal = f(u"SINAL"_s).AsString().trimmed();

    if (vazio(f(u"CODFIL"_s))) {
        recusa(u"Informar filial"_s, u"CODFIL"_s, true);
        return false;
    }
    if (vazio(f(u"REFERENCIA"_s)) || vazio(f(u"FILMAT"_s)) || vazio(f(u"CODMAT"_s)) || f(u"CODCOR"_s).IsNull()
        || f(u"CODTAM"_s).IsNull()) {
        recusa(u"Informar produto"_s, u"REFERENCIA"_s, true);
        return false;
    }
    if (vazio(f(u"TIPLAN"_s))) {
        recusa(u"Informar motivo"_s, u"TIPLAN"_s, true);
        return false;
    }
    if (naoPositivo(f(u"QTDDIG"_s))) {
        recusa(u"Informar quantidade"_s, u"QTDDIG"_s, true);
        return false;
    }
    // With a reason that is not editable the price comes from the product, so the focus goes to
    // the product's column. Editable reasons pass on to the next check, which focuses the unit
    // price itself.
    if (f(u"LANEDI"_s).AsString() != u"T"_s && naoPositivo(f(u"VLRUNT"_s))) {
        recusa(u"Para lançamentos com motivo não editável é necessário que o produto tenha valor unitário maior que zero"_s,
               u"REFERENCIA"_s, true);
        return false;
    }
    if (naoPositivo(f(u"VLRUNT"_s))) {
        recusa(u"Informar valor unitário"_s, u"VLRUNT"_s, true);
        return false;
    }
    if (naoPositivo(f(u"VLRDIG"_s))) {
        recusa(u"Informar valor total do lançamento"_s, u"VLRDIG"_s, true);
        return false;
    }
    if (vazio(f(u"DOCUME"_s))) {
        recusa(u"Informar documento"_s, u"DOCUME"_s, true);
        return false;
    }
    if (vazio(f(u"CODMUL"_s))) {
        recusa(u"Informar estoque"_s, u"CODMUL"_s, true);
        return false;
    }
    // Plain entries and transfers have separate permissions: a user with 181 but not 170 can move
    // goods between sub-stocks and still not post a "+" or "-" row.
    if ((sinal == u"+"_s || sinal == u"-"_s) && !TemPermissao(170)) {
        ExibeMensagem(u"Usuário sem permissão 170 - Lançamento avulso no estoque."_s, kAviso, TipoMensagem::Aviso);
        return false;
    }
    if (sinal == u"*"_s && !TemPermissao(181)) {
        ExibeMensagem(u"Usuário sem permissão 181 - Transferir produtos entre sub-estoques."_s, kAviso,
                      TipoMensagem::Aviso);
        return false;
    }
    if (!DataLancamento.isValid()) {
        // An entry without a date would be written but never move any balance.
        recusa(kSemData, QString(), false);
        return false;
    }
    // Composed on the first row that gets this far and kept for the rest, so rows checked across a
    // change of second still share one time.
    if (hora.isNull())
        hora = composicaoData();
    if (sinal == u"*"_s && (vazio(f(u"CODMULPARA"_s)) || vazio(f(u"CODMUL"_s)))) {
        recusa(u"Informar os estoques para transferência"_s, u"CODMULPARA"_s, true);
        return false;
    }
    if (!TemPermissao(170) && sinal != u"*"_s) {
        recusa(u"Usuário sem permissão para fazer lançamentos"_s, QString(), false);
        return false;
    }
    // The batch is required only where the row says the product uses one.
    if (vazio(f(u"NUMLOT"_s)) && f(u"USALOT"_s).AsString() == u"T"_s) {
        recusa(u"Para produto que usa lote, o preenchimento do número do lote é obrigatório."_s, u"NUMLOT"_s, true);
        return false;
    }
    if (DataLancamento.isValid()) {
        if (!janelaVerificada) {
            if (!dentroDaJanelaDoUsuario()) {
                ExibeMensagem(u"Lançamento fora do limite de dias aceitos para este usuário."_s, kAviso,
                              TipoMensagem::Aviso);
                return false;
            }
            janelaVerificada = true;
        }
    }
    return true;
}

// Gathers the need for stock into one entry per balance: mode 1 by item, mode 2 by batch. Only
// rows that take stock out ("-" or "*") and have VALEST "T" count. The list may come back empty
// but is never null, and the caller owns it.
TValidacaoEstoqueList *TLancamentoEstoque::MontaValidacaoEstoque(int modo)
{
    auto lista = std::make_unique<TValidacaoEstoqueList>();
    Query &l = *lancamento_;

    // The rows that take stock out, with what their entries need.
    struct Saida {
        ChaveSaldo chave;
        double quantidade;
        QString referencia, descricao, mulori, numlot;
    };
    QList<Saida> saidas;
    l.DisableControls();
    // The walk moves the list's cursor, so the guard puts it back on its row and turns the
    // controls on again at any exit, exceptions included.
    const int linha = l.RecNo();
    const auto volta = qScopeGuard([&] {
        if (linha > 0)
            l.SetRecNo(linha);
        l.EnableControls();
    });
    for (l.First(); !l.Eof(); l.Next()) {
        auto f = [&](const QString &nome) -> Field & { return l.FieldByName(nome); };
        const QString sinal = f(u"SINAL"_s).AsString().trimmed();
        if ((sinal != u"-"_s && sinal != u"*"_s) || f(u"VALEST"_s).AsString() != u"T"_s)
            continue;
        // A row counts for its batch only when the number and both parts of the batch's key are
        // filled.
        if (modo == 2 && (vazio(f(u"NUMLOT"_s)) || vazio(f(u"FILLOT"_s)) || vazio(f(u"SEQLOT"_s))))
            continue;
        Saida s;
        // In mode 1 the batch parts stay empty even for a row that names a batch, so its quantity
        // is also tested against the item's whole balance.
        s.chave = {f(u"CODFIL"_s).AsString(), f(u"FILMAT"_s).AsString(), f(u"CODMAT"_s).AsString(),
                   f(u"CODCOR"_s).AsInteger(), f(u"CODTAM"_s).AsInteger(), f(u"CODMUL"_s).AsInteger(),
                   modo == 2 ? f(u"FILLOT"_s).AsString() : QString(), modo == 2 ? f(u"SEQLOT"_s).AsString() : QString()};
        s.quantidade = f(u"QTDDIG"_s).AsFloat();
        s.referencia = f(u"REFERENCIA"_s).AsString();
        s.descricao = f(u"DESMAT"_s).AsString() + u' ' + f(u"ESPMAT"_s).AsString();
        s.mulori = f(u"MULORI"_s).AsString();
        s.numlot = f(u"NUMLOT"_s).AsString();
        saidas << s;
    }
    if (saidas.isEmpty())
        return lista.release();

    // Every balance in one statement. A package size is checked on the size that keeps its
    // balance: its quantity in units of that size, added to that item's other rows.
    QList<ChaveSaldo> chaves;
    for (const Saida &s : saidas)
        chaves << s.chave;
    const QList<SaldoLido> saldos = LeSaldos(sessao_, chaves);
    for (int i = 0; i < saidas.size(); ++i) {
        const Saida &s = saidas.at(i);
        const SaldoLido &saldo = saldos.at(i);
        // Uses the size that keeps the balance and not the row's own, which makes a package and
        // its base unit fall on the same entry.
        const QString chave = ChaveValidacao(s.chave, saldo.codtam);
        TValidacaoEstoque *v = lista->Localiza(chave);
        if (!v) {
            auto nova = std::make_unique<TValidacaoEstoque>(chave);
            nova->FilMat = s.chave.filmat;
            nova->CodMat = s.chave.codmat;
            nova->CodCor = s.chave.codcor;
            nova->CodTam = saldo.codtam;
            // When the balance is kept in another size, the message shows that size's reference,
            // to match the units of the quantities; if none was found, the row's own stays.
            nova->Referencia = saldo.codtam != s.chave.codtam && !saldo.referencia.isEmpty() ? saldo.referencia
                                                                                             : s.referencia;
            nova->Descricao = s.descricao;
            nova->Filial = s.chave.codfil;
            if (s.chave.codmul != 0)
                nova->Estoque = s.mulori;
            if (modo == 2) {
                nova->FilLot = s.chave.fillot;
                nova->SeqLot = s.chave.seqlot;
                nova->NumLot = s.numlot;
            }
            nova->Saldo = saldo.saldo;
            v = nova.get();
            lista->Adiciona(nova.release(), chave);
        }
        // The quantity is turned into the balance's units before it is added. Two packages of 12
        // and five single units of the same item need 2 x 12 + 5 = 29, compared with one balance.
        v->Quantidade += s.quantidade * saldo.fator;
    }
    return lista.release();
}

// Fills retorno with the verdict and one line per shortage, items before batches, and keeps both
// lists for the second check in the transaction. Sufficient entries stay in the lists too, as they
// are the ones that check reads again.
void TLancamentoEstoque::ValidaEstoque(TValidacaoEstoqueRetorno &retorno)
{
    retorno.Valido = true;
    retorno.Mensagem.clear();
    verificadosProduto_ = std::make_unique<TValidacaoEstoqueList>();
    verificadosLote_ = std::make_unique<TValidacaoEstoqueList>();
    Query &l = *lancamento_;
    if (l.IsEmpty() || vazio(l.FieldByName(u"CODFIL"_s))) {
        retorno.Valido = false;
        retorno.Mensagem = u"É necessário escolher a filial para realizar o cálculo do estoque."_s;
        return;
    }
    for (int modo : {1, 2}) {
        std::unique_ptr<TValidacaoEstoqueList> &lista = modo == 1 ? verificadosProduto_ : verificadosLote_;
        // reset takes over the list that MontaValidacaoEstoque releases.
        lista.reset(MontaValidacaoEstoque(modo));
        for (int i = 0; i < lista->Count(); ++i) {
            const TValidacaoEstoque &v = *lista->Item(i);
            if (curto(v)) {
                retorno.Valido = false;
                retorno.Mensagem += linhaFalta(v, modo == 2, v.Saldo);
            }
        }
    }
}

QString TLancamentoEstoque::verificaNovamente(const TValidacaoEstoqueList &produtos,
                                              const TValidacaoEstoqueList &lotes, const QList<QVariantMap> &linhas)
{
    // Every balance row the posting moves is locked in the order the balance triggers take
    // them (branch, item, sub-stock), the missing ones created, all in one statement, so two
    // postings take turns instead of crossing; then the batches, then their balances, in the
    // triggers' order.
    QJsonArray saldos;
    // A set, so rows that move the same batch in the same sub-stock ask for its balance only once.
    std::set<std::tuple<QString, int, QString, QString>> saldosLote;
    for (const QVariantMap &r : linhas) {
        saldos.append(QJsonObject{{u"codfil"_s, r[u"CODFIL"_s].toString()},
                                  {u"filmat"_s, r[u"FILMAT"_s].toString()},
                                  {u"codmat"_s, r[u"CODMAT"_s].toString()},
                                  {u"codcor"_s, r[u"CODCOR"_s].toInt()},
                                  {u"codtam"_s, r[u"CODTAM"_s].toInt()},
                                  {u"codmul"_s, r[u"CODMUL"_s].toInt()}});
        if (!r[u"FILLOT"_s].toString().trimmed().isEmpty() && !r[u"SEQLOT"_s].toString().trimmed().isEmpty())
            saldosLote.insert({r[u"CODFIL"_s].toString(), r[u"CODMUL"_s].toInt(), r[u"FILLOT"_s].toString(),
                               r[u"SEQLOT"_s].toString()});
    }
    // Run on the connection that holds the transaction, so the locks last until it commits or
    // rolls back. Closing the query afterwards frees the result, not the locks.
    Query trava(&geral_);
    trava.SQL().SetText(kTravaSaldos);
    trava.ParamByName(u"CHAVES"_s).SetAsString(QString::fromUtf8(QJsonDocument(saldos).toJson(QJsonDocument::Compact)));
    trava.Open();
    trava.Close();
    if (!saldosLote.empty()) {
        QJsonArray lotesMovidos;
        // One batch in two sub-stocks has two balances but a single batch row, so the pair of
        // branch and sequence is sent only once.
        std::set<std::pair<QString, QString>> vistos;
        for (const auto &[codfil, codmul, fillot, seqlot] : saldosLote)
            if (vistos.insert({fillot, seqlot}).second)
                lotesMovidos.append(QJsonObject{{u"fillot"_s, fillot}, {u"seqlot"_s, seqlot}});
        Query travaLotes(&geral_);
        travaLotes.SQL().SetText(kTravaLotes);
        travaLotes.ParamByName(u"LOTES"_s)
            .SetAsString(QString::fromUtf8(QJsonDocument(lotesMovidos).toJson(QJsonDocument::Compact)));
        travaLotes.Open();
        travaLotes.Close();

        QJsonArray lotes;
        for (const auto &[codfil, codmul, fillot, seqlot] : saldosLote)
            lotes.append(QJsonObject{
                {u"codfil"_s, codfil}, {u"codmul"_s, codmul}, {u"fillot"_s, fillot}, {u"seqlot"_s, seqlot}});
        Query travaLote(&geral_);
        travaLote.SQL().SetText(kTravaSaldosLote);
        travaLote.ParamByName(u"LOTES"_s)
            .SetAsString(QString::fromUtf8(QJsonDocument(lotes).toJson(QJsonDocument::Compact)));
        travaLote.Open();
        travaLote.Close();
    }

    // Read again now that they are held: only the entries that had enough stock at the check
    // count (a shortage the user authorised stays authorised).
    QString faltas;
    for (const TValidacaoEstoqueList *lista : {&produtos, &lotes}) {
        QList<const TValidacaoEstoque *> entradas;
        QList<ChaveSaldo> chaves;
        for (int i = 0; i < lista->Count(); ++i) {
            const TValidacaoEstoque &v = *lista->Item(i);
            // An entry already short at the first check got this far only by authorisation, so it
            // is not tested again, even if its balance has dropped further.
            if (curto(v))
                continue;
            entradas << &v;
            // The sub-stock is read back from the key, where it takes the five characters from
            // offset 18. CodTam is already the size that keeps the balance and Quantidade is in
            // its units, so the factor is not applied a second time.
            chaves << ChaveSaldo{v.Filial, v.FilMat, v.CodMat, v.CodCor, v.CodTam, v.Chave.mid(18, 5).trimmed().toInt(),
                                 v.FilLot, v.SeqLot};
        }
        if (chaves.isEmpty())
            continue;
        const QList<SaldoLido> saldos = LeSaldos(geral_, chaves);
        for (int i = 0; i < entradas.size(); ++i)
            if (curto(saldos.at(i).saldo, entradas.at(i)->Quantidade))
                faltas += linhaFalta(*entradas.at(i), lista == &lotes, saldos.at(i).saldo);
    }
    return faltas;
}

// Returns true only when the rows were written, after which the working list is empty. A refusal
// leaves the working rows in place for correction, and a database failure goes on to the caller as
// an exception, since only RecusaNaTransacao is caught here.
bool TLancamentoEstoque::posta()
{
    Query &l = *lancamento_;

    // The operation switch of stock entries.
    {
        Query q(&sessao_);
        q.SQL().SetText(u"SELECT INCLUI FROM TT_IED WHERE TABELA = 'MOV'"_s);
        q.Open();
        // Only an existing switch with a value other than "T" blocks the posting; without a row in
        // the table it goes on.
        if (!q.IsEmpty() && q.FieldByName(u"INCLUI"_s).AsString() != u"T"_s) {
            ExibeMensagem(u"Não é possível incluir lançamentos no estoque"_s, kInformacao, TipoMensagem::Informacao);
            imprime_ = false;
            return false;
        }
    }

    // The row checks, first row to last; the first failure stops the posting.
    esvazia(*transferencia_);
    QString hora;   // the composed entry time, when the picker holds only a day
    bool janelaVerificada = false;
    // A failed row ends the walk with the cursor still on it, which is where recusa has pointed
    // the grid.
    for (l.First(); !l.Eof(); l.Next())
        if (!verificaLinha(janelaVerificada, hora))
            return false;
    if (AoConcluirEtapa)
        AoConcluirEtapa("verificacoes");

    // Stock sufficiency, and the override of a shortage.
    TValidacaoEstoqueRetorno retorno;
    ValidaEstoque(retorno);
    if (!retorno.Valido) {
        if (FocaGrade)
            FocaGrade(l.RecNo(), QString());
        const QString pergunta =
            u"Os erros abaixo podem ser gravados mediante permissão \r\n412 - \"Autoriza lançamento avulso sem estoque\"."
            "\r\nDeseja gravar lançamentos com estas inconsistências?\r\n"_s
            + retorno.Mensagem;
        if (ExibeMensagem(pergunta, kAviso, TipoMensagem::Pergunta) != 6)
            return false;
        // A user with permission 412 needs only the confirmation; anyone else needs the
        // authorisation form to grant it. The form already open in the program is used when there
        // is one, otherwise one made for this question.
        if (!TemPermissao(412)) {
            QString filusu, codusu, permissoes;
            quint8 r;
            if (frmAutoriza) {
                r = frmAutoriza->AutorizaComPermissoes(filusu, codusu, permissoes, 412, false);
            } else {
                TfrmAutoriza autoriza;
                r = autoriza.AutorizaComPermissoes(filusu, codusu, permissoes, 412, false);
            }
            if (r != TfrmAutoriza::Autorizado)
                return false;
        }
    }
    if (AoConcluirEtapa)
        AoConcluirEtapa("suficiencia");

    // Completion of each row and the mirrored rows of transfers, kept apart from the working
    // rows until the rows are written, so a refused or failed posting leaves them as they were.
    if (l.IsEmpty()) {
        ExibeMensagem(u"Nenhum registro foi incluído"_s, kInformacao, TipoMensagem::Informacao);
        imprime_ = false;
        return false;
    }
    // Both sources give text in the same format, the composed one or the picker's own moment, so a
    // single parse serves them. Fractions of a second are lost on the way.
    const QVariant datmov = hora.isNull() ? QVariant(DataLancamento.isValid()
                                                         ? DataLancamento.toString(u"dd/MM/yyyy HH:mm:ss"_s)
                                                         : QString())
                                          : QVariant(hora);
    const QDateTime datmovHora = QDateTime::fromString(datmov.toString(), u"dd/MM/yyyy HH:mm:ss"_s);
    const QDateTime atuEm = horaServidor();
    QList<QVariantMap> linhas, espelhadas;
    for (l.First(); !l.Eof(); l.Next()) {
        QVariantMap r;
        // Copies the working values first; the assignments below then replace the ones the posting
        // decides itself, such as the moments, the user and the signed amounts.
        for (const QString &c : kColunasGravadas)
            r[c] = l.FieldByName(c).Value();
        r[u"DATMOV"_s] = datmovHora.isValid() ? QVariant(datmovHora) : QVariant();
        r[u"ATU_EM"_s] = atuEm;
        r[u"FILUSU"_s] = UsuarioFilial;
        r[u"CODUSU"_s] = UsuarioCodigo;
        r[u"TIPMOV"_s] = u"A"_s;
        r[u"SITMOV"_s] = u"N"_s;
        const QString sinal = l.FieldByName(u"SINAL"_s).AsString().trimmed();
        const double qtd = l.FieldByName(u"QTDDIG"_s).AsFloat();
        const double vlr = l.FieldByName(u"VLRDIG"_s).AsFloat();
        // A transfer counts as an exit here, because this row belongs to the source sub-stock.
        // Five units worth 79.80 moved from sub-stock 1 to 2 give -5 and -79.80 in 1, and the
        // mirrored row 5 and 79.80 in 2.
        const bool sai = sinal == u"-"_s || sinal == u"*"_s;
        r[u"QTDMOV"_s] = sai ? -qtd : qtd;
        r[u"VLRMOV"_s] = sai ? -vlr : vlr;
        linhas << r;
        if (sinal == u"*"_s) {
            // The mirrored columns leave out quantity, value and sub-stock, the three that differ
            // from the source row and are set here.
            QVariantMap e;
            for (const QString &c : kColunasEspelhadas)
                e[c] = r[c];
            e[u"QTDMOV"_s] = qtd;
            e[u"VLRMOV"_s] = vlr;
            e[u"CODMUL"_s] = l.FieldByName(u"CODMULPARA"_s).Value();
            espelhadas << e;
        }
    }

    try {
        // Everything from the locks to the insert belongs to this unit. The second check is of use
        // only inside it: the balances it reads stay locked until the rows are in.
        UnitOfWork unidade(geral_);
        // The mirrored rows go along so that the destination's balances are locked as well, not
        // just those that lose stock.
        const QString faltas = verificaNovamente(*verificadosProduto_, *verificadosLote_, linhas + espelhadas);
        // This step and "insercao" are reported while the transaction is open, so whatever the
        // callback does at these points prolongs the locks.
        if (AoConcluirEtapa)
            AoConcluirEtapa("travas");
        if (!faltas.isEmpty())
            throw RecusaNaTransacao{
                u"O estoque mudou desde a verificação: outra estação gravou lançamentos destes produtos. "
                "Nenhum lançamento foi gravado; confira os saldos e grave novamente.\r\n"_s
                + faltas};
        // every row in one statement: the balance triggers run once for the whole posting
        Query insere(&geral_);
        insere.SQL().SetText(u"INSERT INTO TT_LAN ("_s + kColunasGravadas.join(u", "_s) + u") SELECT "_s
                             + kColunasGravadas.join(u", "_s)
                             + u" FROM ROWS FROM (JSONB_POPULATE_RECORDSET(NULL::TT_LAN, CAST(:LINHAS AS JSONB)))"
                               " WITH ORDINALITY AS R ORDER BY R.ORDINALITY"_s);
        // The source rows come first and the mirrored ones after them; the ordinality in the
        // insert keeps that order.
        insere.ParamByName(u"LINHAS"_s).SetAsString(LinhasJson({&linhas, &espelhadas}));
        insere.ExecSQL();
        if (AoConcluirEtapa)
            AoConcluirEtapa("insercao");
        // The working rows are not touched before this point, so a failure up to here leaves them
        // as the user typed them.
        unidade.Commit();
        if (AoConcluirEtapa)
            AoConcluirEtapa("gravacao");
    } catch (const RecusaNaTransacao &r) {
        ExibeMensagem(r.mensagem, kAviso, TipoMensagem::Aviso);
        return false;
    }

    // Written: the working rows show what was written, the mirrored rows join Transferencia.
    int i = 0;
    // i moves with the cursor, and linhas was filled in this same walk order, so each row gets
    // back its own values.
    for (l.First(); !l.Eof(); l.Next(), ++i) {
        l.Edit();
        for (const QString &c : kColunasGravadas)
            l.FieldByName(c).SetValue(linhas[i][c]);
        l.Post();
    }
    for (const QVariantMap &e : espelhadas) {
        // Runs only after the commit, so Transferencia never shows a mirrored row that was not
        // written.
        transferencia_->Append();
        for (const QString &c : kColunasGravadas)
            transferencia_->FieldByName(c).SetValue(e[c]);
        transferencia_->Post();
    }
    // Counts written rows, not typed ones: three entries of which one is a transfer are announced
    // as 4.
    ExibeMensagem(QString::number(linhas.size() + espelhadas.size()) + u" registro(s) incluso(s)"_s, kInformacao,
                  TipoMensagem::Informacao);
    // Printing comes before the list is emptied, because the printout reads the working rows
    // themselves along with the mirrored ones.
    if (imprime_ && Impressao)
        Impressao->Imprime(l, *transferencia_, layout_);
    esvazia(l);
    return true;
}
