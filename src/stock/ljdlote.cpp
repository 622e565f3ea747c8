/*
 * Loads, registers and saves one batch of a grade item through in-memory query rows, and writes to
 * the tables in GravaLote alone. A stored batch goes through AbreLote and AbreSaldos; a new one is
 * appended by NovoLote from the item AbreGrade found, and AbreSaldos then proposes its balance
 * rows. An empty SEQUEN is what marks a batch as new throughout. The values as stored are kept in
 * carregado_, in the column order of kColunasLote, and the save compares them with the locked row
 * to notice a change made meanwhile.
 */
#include "stock/ljdlote.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_texto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

const QString TdmLote::kLoteDuplicado =
    u"Este fornecedor já tem um lote com este número para este item de grade (gravado por outra estação). "
    "Nada foi gravado: feche o cadastro e abra o lote existente."_s;
const QString TdmLote::kLoteAlterado =
    u"O lote foi alterado por outra estação depois de carregado. Nada foi gravado: as suas alterações continuam "
    "na tela; desfaça e carregue o lote novamente para ver os dados atuais."_s;

namespace {

// The columns of TT_LOT the module writes, from CODFIL to LOTATI.
const QStringList kColunasLote = {u"CODFIL"_s, u"SEQUEN"_s, u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s,
                                  u"FILFOR"_s, u"CODFOR"_s, u"NUMLOT"_s, u"TONALI"_s, u"TAMANH"_s, u"DATVAL"_s,
                                  u"QTDINI"_s, u"QTDEST"_s, u"FLGPON"_s, u"PERABA"_s, u"LOTATI"_s};

// The columns the database keeps (the batch's quantity follows its balances): left out of the
// comparison with what was loaded and out of the update.
const QStringList kColunasDoBanco = {u"QTDEST"_s};

// The other active batches of the lot's grade item in a branch and sub-stock.
const QString kOutrosLotes =
    u"LEFT JOIN LATERAL (SELECT SUM(S2.QTDEST) AS QTD"
    "                      FROM TT_SLT S2 JOIN TT_LOT L2 ON L2.CODFIL = S2.FILLOT AND L2.SEQUEN = S2.SEQLOT"
    "                     WHERE L2.FILMAT = %1.FILMAT AND L2.CODMAT = %1.CODMAT AND L2.CODCOR = %1.CODCOR"
    "                       AND L2.CODTAM = %1.CODTAM AND L2.LOTATI = 'T' AND %2"
    "                       AND S2.CODFIL = %3.CODFIL AND S2.CODMUL = %3.CODMUL) OUTROS ON TRUE "_s;

const QString kSqlFornecedor =
    u"SELECT DISTINCT FILCLI, CODCLI, NOMCLI, ULTNOM FROM TV_FOR"
    " WHERE FILCLI = CAST(:PFILCLI AS TEXT) AND CODCLI = CAST(:PCODCLI AS TEXT)"_s;

// QTDEST here is the item's balance summed over the branches and sub-stocks, 0 when it has no
// balance row. REFSAL is the reference of the grade row whose CODTAM is this item's CODSAL, and
// null when there is no such row.
const QString kSqlGrade =
    u"SELECT IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.NOMDIV, IPR.NOMSUB, IPR.DESMAT, IPR.ESPMAT,"
    "       IPR.USALOT, IPR.CODSAL, IPR.REFPRO,"
    "       (SELECT COALESCE(SUM(SAL.QTDEST), 0) FROM TT_SAL SAL"
    "         WHERE SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT AND SAL.CODCOR = IPR.CODCOR"
    "           AND SAL.CODTAM = IPR.CODTAM) AS QTDEST,"
    "       CAST((SELECT GRA.REFPRO FROM TT_GRA GRA"
    "              WHERE GRA.FILMAT = IPR.FILMAT AND GRA.CODMAT = IPR.CODMAT AND GRA.CODCOR = IPR.CODCOR"
    "                AND GRA.CODTAM = IPR.CODSAL) AS VARCHAR(20)) AS REFSAL"
    "  FROM TV_IPR IPR"
    " WHERE IPR.REFPRO = CAST(:REFPRO AS TEXT)"_s;

// A batch may have no supplier: null never equals null in SQL, so both sides of the supplier test
// are turned into '' and the supplier's names come by an outer join. NUMLOT and QTDINI are
// selected twice, so that the row keeps a second copy beside the one being edited. ExisteLote
// wraps this same text in a count.
const QString kSqlLote =
    u"SELECT LOT.CODFIL, LOT.SEQUEN, LOT.FILMAT, LOT.CODMAT, LOT.CODCOR, LOT.CODTAM, LOT.FILFOR, LOT.CODFOR,"
    "       LOT.NUMLOT, LOT.TONALI, LOT.TAMANH, LOT.DATVAL, LOT.QTDINI, LOT.QTDEST, LOT.FLGPON, LOT.PERABA,"
    "       LOT.LOTATI, LOT.NUMLOT AS OLD_NUMLOT, LOT.QTDINI AS QTDINI_OLD,"
    "       IPR.REFPRO, IPR.NOMDIV, IPR.NOMSUB, IPR.DESMAT, IPR.ESPMAT, FORN.NOMCLI, FORN.ULTNOM"
    "  FROM TT_LOT LOT"
    "  JOIN TV_IPR IPR ON IPR.FILMAT = LOT.FILMAT AND IPR.CODMAT = LOT.CODMAT AND IPR.CODCOR = LOT.CODCOR"
    "                 AND IPR.CODTAM = LOT.CODTAM"
    "  LEFT JOIN (SELECT DISTINCT FILCLI, CODCLI, NOMCLI, ULTNOM FROM TV_FOR) FORN"
    "         ON FORN.FILCLI = LOT.FILFOR AND FORN.CODCLI = LOT.CODFOR"
    " WHERE COALESCE(LOT.FILFOR, '') = COALESCE(CAST(:FILFOR AS TEXT), '')"
    "   AND COALESCE(LOT.CODFOR, '') = COALESCE(CAST(:CODFOR AS TEXT), '')"
    "   AND LOT.FILMAT = CAST(:FILMAT AS TEXT) AND LOT.CODMAT = CAST(:CODMAT AS TEXT)"
    "   AND LOT.CODCOR = CAST(:CODCOR AS INTEGER) AND LOT.CODTAM = CAST(:CODTAM AS INTEGER)"
    "   AND LOT.NUMLOT = CAST(:NUMLOT AS TEXT)"
    " ORDER BY LOT.CODFIL, LOT.SEQUEN"_s;

// DIF_QTDEST is the part of the item's balance, in that branch and sub-stock, left over after this
// batch and the other active ones: with 100 in stock, 30 in other batches and 50 in this one it is
// 20. The batch itself is excluded from OUTROS, or its 50 would be subtracted twice.
const QString kSqlSaldoLote =
    u"SELECT SLT.CODFIL, SLT.CODMUL, MUL.DESMUL, SLT.FILLOT, SLT.SEQLOT, SLT.QTDEST, SLT.RESERV,"
    "       SLT.QTDEST AS QTDEST_OLD, 0 AS QTDINI, COALESCE(SAL.QTDEST, 0) AS SAL_QTDEST,"
    "       COALESCE(OUTROS.QTD, 0) AS SLT2_QTDEST,"
    "       COALESCE(SAL.QTDEST, 0) - COALESCE(OUTROS.QTD, 0) - SLT.QTDEST AS DIF_QTDEST"
    "  FROM TT_SLT SLT"
    "  JOIN TT_LOT LOT ON LOT.CODFIL = SLT.FILLOT AND LOT.SEQUEN = SLT.SEQLOT"
    "  JOIN TD_MUL MUL ON MUL.CODTAB = SLT.CODMUL"
    "  LEFT JOIN TT_SAL SAL ON SAL.CODFIL = SLT.CODFIL AND SAL.CODMUL = SLT.CODMUL AND SAL.FILMAT = LOT.FILMAT"
    "                      AND SAL.CODMAT = LOT.CODMAT AND SAL.CODCOR = LOT.CODCOR AND SAL.CODTAM = LOT.CODTAM "_s
    + kOutrosLotes.arg(u"LOT"_s, u"NOT (L2.CODFIL = LOT.CODFIL AND L2.SEQUEN = LOT.SEQUEN)"_s, u"SLT"_s)
    + u" WHERE SLT.FILLOT = CAST(:CODFIL AS TEXT) AND SLT.SEQLOT = CAST(:SEQUEN AS TEXT)"
      " ORDER BY SLT.CODFIL, SLT.SEQUEN"_s;

// The source of the rows proposed for a new batch. That batch is not stored yet, so there is
// nothing to exclude from OUTROS and the condition is simply TRUE: 100 in stock with 30 in active
// batches gives a DIF_QTDEST of 70.
const QString kSqlMatrizInc =
    u"SELECT SAL.CODFIL, FIL.NOMFIL, SAL.CODMUL, MUL.DESMUL, SAL.QTDEST AS SAL_QTDEST,"
    "       COALESCE(OUTROS.QTD, 0) AS SLT2_QTDEST, SAL.QTDEST - COALESCE(OUTROS.QTD, 0) AS DIF_QTDEST"
    "  FROM TT_SAL SAL"
    "  JOIN TD_FIL FIL ON FIL.CODFIL = SAL.CODFIL AND FIL.FILATI = 'T'"
    "  JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL AND MUL.MULATI = 'T' "_s
    + kOutrosLotes.arg(u"SAL"_s, u"TRUE"_s, u"SAL"_s)
    + u" WHERE SAL.FILMAT = CAST(:FILMAT AS TEXT) AND SAL.CODMAT = CAST(:CODMAT AS TEXT)"
      "   AND SAL.CODCOR = CAST(:CODCOR AS INTEGER) AND SAL.CODTAM = CAST(:CODTAM AS INTEGER)"
      " ORDER BY SAL.CODFIL, SAL.CODMUL"_s;

// The outer joins keep a log entry whose user or UID row is absent; only the columns taken from
// there are then null. Entries come oldest first.
const QString kSqlLog =
    u"SELECT LOG.FILLOT, LOG.SEQLOT, USU.APEUSU, LOG.DATOPE, LOG.MSGLOG, UID.NOMMAQ, UID.NOMSIS, UID.USEROS,"
    "       UID.VERBAS, UID.VERSIS"
    "  FROM TL_LOT LOG"
    "  LEFT JOIN TT_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU"
    "  LEFT JOIN TT_UID UID ON UID.CODUID = LOG.CODUID"
    " WHERE LOG.FILLOT = CAST(:CODFIL AS TEXT) AND LOG.SEQLOT = CAST(:SEQUEN AS TEXT)"
    " ORDER BY LOG.DATOPE"_s;

// Null, invalid, empty and blank-only values all count as empty, but a number 0 does not, since
// its text is "0". The tests for a new batch and for an unsaved balance row rest on this.
bool vazio(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// Refused inside the save's transaction: the message the user reads.
struct Recusa {
    // Not derived from Exception, so GravaLote can show a refusal as a notice, apart from real
    // errors.
    QString mensagem;
};

}  // namespace

// The lookup can find no connection yet; the queries are then built without one and db() supplies
// it later.
TdmLote::TdmLote(QObject *parent) : QObject(parent)
{
    setObjectName(u"dmLote"_s);
    db_ = Connection::Find(kSessionConnectionName);
    criaConsultas();
}

TdmLote::TdmLote(Connection &db, QObject *parent) : QObject(parent), db_(&db)
{
    setObjectName(u"dmLote"_s);
    criaConsultas();
}

// The first call without a connection takes the session's and hands it to the six queries. A
// method that opens one of them must therefore call this first, even when it has no use for the
// result.
Connection &TdmLote::db()
{
    if (!db_) {
        db_ = &SessionConnection();
        for (Query *q : {fornecedor_.get(), grade_.get(), lote_.get(), saldoLote_.get(), matrizInc_.get(), log_.get()})
            q->SetConnection(db_);
    }
    return *db_;
}

TdmLote::~TdmLote() = default;

void TdmLote::criaConsultas()
{
    auto cria = [this](const QString &nome, const QString &sql) {
        auto q = std::make_unique<Query>(db_);
        q->setObjectName(nome);
        q->SQL().SetText(sql);
        return q;
    };
    fornecedor_ = cria(u"qr_Fornecedor"_s, kSqlFornecedor);
    grade_ = cria(u"qr_Grade"_s, kSqlGrade);
    lote_ = cria(u"Lote"_s, kSqlLote);
    saldoLote_ = cria(u"qr_SaldoLote"_s, kSqlSaldoLote);
    matrizInc_ = cria(u"qr_MatrizInc"_s, kSqlMatrizInc);
    log_ = cria(u"qr_Log"_s, kSqlLog);
    log_->AddCalculatedField(u"MSGLOG_TEXTO"_s, FieldType::String);
    // The text is trimmed before its line breaks become spaces, so a closing break leaves no
    // trailing space: "a\r\nb\r\n" becomes "a b".
    log_->OnCalcFields = [](Query &q) {
        q.FieldByName(u"MSGLOG_TEXTO"_s)
            .SetAsString(ConverteRTFTexto(q.FieldByName(u"MSGLOG"_s).AsString()).trimmed().replace(u"\r\n"_s, u" "_s));
    };
}

// Counts with a query of its own, so an open Lote and its edits are not disturbed. Because it
// wraps kSqlLote, it matches by the same rules as AbreLote, including a batch without supplier.
bool TdmLote::ExisteLote(const QString &filfor, const QString &codfor, const QString &filmat, const QString &codmat,
                         int codcor, int codtam, const QString &numlot)
{
    Query q(&db());
    q.SQL().SetText(u"SELECT COUNT(*) FROM ("_s + kSqlLote + u") EXISTE"_s);
    q.ParamByName(u"FILFOR"_s).SetAsString(filfor);
    q.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    q.ParamByName(u"CODCOR"_s).SetAsInteger(codcor);
    q.ParamByName(u"CODTAM"_s).SetAsInteger(codtam);
    q.ParamByName(u"NUMLOT"_s).SetAsString(numlot);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

void TdmLote::AbreLote(const QString &filfor, const QString &codfor, const QString &filmat, const QString &codmat,
                       int codcor, int codtam, const QString &numlot)
{
    db();
    Query &l = *lote_;
    l.Close();
    l.ParamByName(u"FILFOR"_s).SetAsString(filfor);
    l.ParamByName(u"CODFOR"_s).SetAsString(codfor);
    l.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    l.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    l.ParamByName(u"CODCOR"_s).SetAsInteger(codcor);
    l.ParamByName(u"CODTAM"_s).SetAsInteger(codtam);
    l.ParamByName(u"NUMLOT"_s).SetAsString(numlot);
    l.Open();
    for (const char *campo : {"QTDINI", "QTDEST", "QTDINI_OLD"})
        l.FieldByName(QString::fromLatin1(campo)).SetDisplayFormat(u"###,###,##0.0000"_s);
    l.FieldByName(u"PERABA"_s).SetDisplayFormat(u"##0.00"_s);
    // The copy is taken from the row the query stands on after opening, and stays empty when
    // nothing was found. It must follow the order of kColunasLote: GravaLote reads index 0 as
    // CODFIL and index 1 as SEQUEN, and compares the others by position.
    carregado_.clear();
    if (!l.IsEmpty())
        for (const QString &c : kColunasLote)
            carregado_ << l.FieldByName(c).Value();
}

bool TdmLote::AbreGrade(const QString &refpro)
{
    db();
    grade_->Close();
    grade_->ParamByName(u"REFPRO"_s).SetAsString(refpro);
    grade_->Open();
    return !grade_->IsEmpty();
}

// Opens nothing itself: the item is read from the current row of qr_Grade, and the new row is
// appended to Lote. SEQUEN is left unset on purpose of the flow, since AbreSaldos and GravaLote
// recognise a new batch by it.
void TdmLote::NovoLote(const QString &codfil, const QString &filfor, const QString &codfor, const QString &numlot)
{
    Query &l = *lote_;
    Query &g = *grade_;
    l.Append();
    l.FieldByName(u"CODFIL"_s).SetAsString(codfil);
    l.FieldByName(u"FILFOR"_s).SetAsString(filfor);
    l.FieldByName(u"CODFOR"_s).SetAsString(codfor);
    for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "REFPRO", "NOMDIV", "NOMSUB", "DESMAT", "ESPMAT"})
        l.FieldByName(QString::fromLatin1(c)).SetValue(g.FieldByName(QString::fromLatin1(c)).Value());
    l.FieldByName(u"NUMLOT"_s).SetAsString(numlot.trimmed());
    // Both copies of the number start equal, trimmed alike; GravaLote brings them together again
    // after a save.
    l.FieldByName(u"OLD_NUMLOT"_s).SetAsString(numlot.trimmed());
    l.FieldByName(u"FLGPON"_s).SetAsString(u"F"_s);
    l.FieldByName(u"QTDINI"_s).SetAsFloat(0);
    l.FieldByName(u"QTDEST"_s).SetAsFloat(0);
    l.FieldByName(u"LOTATI"_s).SetAsString(u"T"_s);
    l.Post();
    // Nothing is stored yet to compare with. GravaLote reads these values only when SEQUEN is
    // filled.
    carregado_.clear();
}

void TdmLote::AbreSaldos()
{
    db();
    const bool novo = lote_->IsEmpty() || vazio(lote_->FieldByName(u"SEQUEN"_s).Value());
    for (Query *q : {saldoLote_.get(), log_.get()}) {
        q->Close();
        // A cleared parameter is null and equals no row, so both queries open empty but with their
        // columns. MontaSaldosNovoLote needs that open, empty result to append to.
        if (novo) {
            q->ParamByName(u"CODFIL"_s).Clear();
            q->ParamByName(u"SEQUEN"_s).Clear();
        } else {
            q->ParamByName(u"CODFIL"_s).SetAsString(lote_->FieldByName(u"CODFIL"_s).AsString());
            q->ParamByName(u"SEQUEN"_s).SetAsString(lote_->FieldByName(u"SEQUEN"_s).AsString());
        }
        q->Open();
    }
    for (const char *c : {"QTDEST", "RESERV", "SAL_QTDEST", "SLT2_QTDEST", "DIF_QTDEST"})
        saldoLote_->FieldByName(QString::fromLatin1(c)).SetDisplayFormat(u"###,###,##0.0000"_s);
    if (novo)
        MontaSaldosNovoLote();
}

// Fills the rows in memory only. qr_SaldoLote must already be open, as AbreSaldos leaves it, and
// Lote must stand on the new batch, whose item selects the balances.
void TdmLote::MontaSaldosNovoLote()
{
    db();
    Query &m = *matrizInc_;
    Query &s = *saldoLote_;
    m.Close();
    for (const char *c : {"FILMAT", "CODMAT"})
        m.ParamByName(QString::fromLatin1(c)).SetAsString(lote_->FieldByName(QString::fromLatin1(c)).AsString());
    for (const char *c : {"CODCOR", "CODTAM"})
        m.ParamByName(QString::fromLatin1(c)).SetAsInteger(lote_->FieldByName(QString::fromLatin1(c)).AsInteger());
    m.Open();
    for (m.First(); !m.Eof(); m.Next()) {
        s.Append();
        s.FieldByName(u"CODFIL"_s).SetValue(m.FieldByName(u"CODFIL"_s).Value());
        s.FieldByName(u"CODMUL"_s).SetValue(m.FieldByName(u"CODMUL"_s).Value());
        s.FieldByName(u"DESMUL"_s).SetValue(m.FieldByName(u"DESMUL"_s).Value());
        s.FieldByName(u"FILLOT"_s).SetValue(lote_->FieldByName(u"CODFIL"_s).Value());
        // For a new batch this copies an empty SEQUEN. The empty SEQLOT is how GravaLote later
        // finds the rows it has to insert.
        s.FieldByName(u"SEQLOT"_s).SetValue(lote_->FieldByName(u"SEQUEN"_s).Value());
        s.FieldByName(u"QTDEST"_s).SetAsFloat(0);
        s.FieldByName(u"RESERV"_s).SetAsFloat(0);
        for (const char *c : {"SAL_QTDEST", "SLT2_QTDEST", "DIF_QTDEST"})
            s.FieldByName(QString::fromLatin1(c)).SetValue(m.FieldByName(QString::fromLatin1(c)).Value());
        s.Post();
    }
    // Set after the loop because the loop itself writes QTDEST.
    s.FieldByName(u"QTDEST"_s).SetReadOnly(LoteInativo());
    s.First();
}

// A closed or empty Lote counts as not inactive. On a loaded row anything other than T, an empty
// value included, counts as inactive.
bool TdmLote::LoteInativo() const
{
    return lote_->Active() && !lote_->IsEmpty() && lote_->FieldByName(u"LOTATI"_s).AsString() != u"T"_s;
}

bool TdmLote::PercentualValido(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return true;
    // read as every typed number is read (the edit wrote the field so); unreadable counts as 0
    bool ok = false;
    double x = Field::ReadNumber(texto, &ok).toDouble();
    if (!ok)
        x = 0;
    // In hundredths a value with at most two decimals is a whole number: 12.34 gives 1234 and
    // passes, 12.345 gives 1234.5 and fails. The tolerance is needed because binary fractions are
    // inexact: 0.07 * 100 comes out slightly above 7.
    const double centesimos = x * 100;
    return x >= 0 && x <= 100 && std::fabs(centesimos - std::round(centesimos)) < 1e-6;
}

// Collects the values and the unsaved balance rows first, writes everything inside one unit of
// work, and puts the new key into the in-memory rows only after the commit. That order matters: if
// the key were set earlier, a failed save would leave the batch looking stored, and the next
// attempt would try to update a row that does not exist. Lote and qr_SaldoLote must both be open.
bool TdmLote::GravaLote()
{
    Query &l = *lote_;
    Query &s = *saldoLote_;
    // Rows still in edit are posted first, so that the values read below are settled and the walk
    // over the balance rows starts from no pending edit.
    if (l.Editing())
        l.Post();
    if (s.Editing())
        s.Post();
    const bool novo = vazio(l.FieldByName(u"SEQUEN"_s).Value());
    QVariantMap valores;
    for (const QString &c : kColunasLote)
        valores[c] = l.FieldByName(c).Value();
    QString sequen = valores[u"SEQUEN"_s].toString();
    // Kept as row numbers because they are needed twice, for the inserts and for writing the key
    // back. They stay valid as long as no row is added to or removed from qr_SaldoLote in between.
    QList<int> saldosNovos;   // row numbers of the balance rows to insert
    for (s.First(); !s.Eof(); s.Next())
        if (vazio(s.FieldByName(u"SEQLOT"_s).Value()))
            saldosNovos << s.RecNo();
    try {
        UnitOfWork unidade(db());
        if (novo) {
            // The number is requested for the batch's own branch, on the same connection and
            // inside the unit of work. It is also kept in sequen, which the balance rows use
            // below.
            sequen = ProximoSQUID(u"TT_LOT"_s, valores[u"CODFIL"_s].toString(), &db(), 5);
            valores[u"SEQUEN"_s] = sequen;
            QStringList params;
            // Columns and placeholders come from the same list, so they cannot drift apart: CODFIL
            // pairs with :CODFIL, SEQUEN with :SEQUEN, and so on.
            for (const QString &c : kColunasLote)
                params << u":"_s + c;
            Query ins(&db());
            ins.SQL().SetText(u"INSERT INTO TT_LOT ("_s + kColunasLote.join(u", "_s) + u") VALUES ("_s
                              + params.join(u", "_s) + u')');
            for (const QString &c : kColunasLote)
                ins.ParamByName(c).SetValue(valores[c]);
            try {
                ins.ExecSQL();
            } catch (const EDatabaseError &e) {
                // 23505 is PostgreSQL's unique violation. The constraint name is checked too,
                // because another unique key, such as the one on the sequence, could raise the
                // same code and must not be reported as a duplicate batch number; that case goes
                // on to the general error handler.
                if (e.SqlState() == u"23505"_s && QString(e.Message() + e.FullText()).contains(u"ak_lot_numlot"_s, Qt::CaseInsensitive))
                    throw Recusa{kLoteDuplicado};
                throw;
            }
        } else {
            // The stored batch, held until the end of the save, must be as it was loaded.
            Query atual(&db());
            // The columns are selected in the order of kColunasLote, so field i lines up with
            // carregado_ at i. FOR UPDATE makes other writers of this row wait until the
            // transaction ends; without it the row could change between this comparison and the
            // update.
            atual.SQL().SetText(u"SELECT "_s + kColunasLote.join(u", "_s)
                                + u" FROM TT_LOT WHERE CODFIL = CAST(:CODFIL AS TEXT) AND SEQUEN = CAST(:SEQUEN AS TEXT)"
                                  " FOR UPDATE"_s);
            // The key comes from the loaded values, not from the editable row.
            atual.ParamByName(u"CODFIL"_s).SetValue(carregado_.value(0));
            atual.ParamByName(u"SEQUEN"_s).SetValue(carregado_.value(1));
            atual.Open();
            // A batch deleted meanwhile gives no row and is refused with the same message as a
            // changed one.
            bool igual = !atual.IsEmpty();
            // A column passes when the database maintains it, when the values are equal, or when
            // both are empty, so a null that has become '' is no conflict. The loop stops at the
            // first difference.
            for (int i = 0; igual && i < kColunasLote.size(); ++i)
                igual = kColunasDoBanco.contains(kColunasLote.at(i)) || atual.Fields(i).Value() == carregado_.value(i)
                        || (vazio(atual.Fields(i).Value()) && vazio(carregado_.value(i)));
            if (!igual)
                throw Recusa{kLoteAlterado};
            QStringList alteradas;
            // Skipping the first two drops the key, CODFIL and SEQUEN. With QTDEST also left out,
            // 14 of the 17 columns are written, whether or not their values changed. Reordering
            // kColunasLote would break this.
            for (const QString &c : kColunasLote.mid(2))
                if (!kColunasDoBanco.contains(c))
                    alteradas << c;
            QStringList sets;
            for (const QString &c : alteradas)
                sets << c + u" = :"_s + c;
            Query upd(&db());
            upd.SQL().SetText(u"UPDATE TT_LOT SET "_s + sets.join(u", "_s)
                              + u" WHERE CODFIL = CAST(:OLD_CODFIL AS TEXT) AND SEQUEN = CAST(:OLD_SEQUEN AS TEXT)"_s);
            for (const QString &c : alteradas)
                upd.ParamByName(c).SetValue(valores[c]);
            // The OLD_ names belong to the WHERE clause alone and cannot clash with the column
            // parameters set above.
            upd.ParamByName(u"OLD_CODFIL"_s).SetValue(carregado_.value(0));
            upd.ParamByName(u"OLD_SEQUEN"_s).SetValue(carregado_.value(1));
            try {
                upd.ExecSQL();
            } catch (const EDatabaseError &e) {
                // An update can collide as well, when the batch is given a number that its
                // supplier already has for the item.
                if (e.SqlState() == u"23505"_s && QString(e.Message() + e.FullText()).contains(u"ak_lot_numlot"_s, Qt::CaseInsensitive))
                    throw Recusa{u"Número de lote já cadastrado."_s};
                throw;
            }
        }
        Query slt(&db());
        // A balance row starts at 0 in both quantities, whatever QTDEST the row in memory shows.
        // This step also serves an already stored batch if it has rows with an empty SEQLOT.
        slt.SQL().SetText(u"INSERT INTO TT_SLT (CODFIL, CODMUL, FILLOT, SEQLOT, QTDEST, RESERV)"
                          " VALUES (:CODFIL, :CODMUL, :FILLOT, :SEQLOT, 0, 0)"_s);
        for (int recno : saldosNovos) {
            s.SetRecNo(recno);
            slt.ParamByName(u"CODFIL"_s).SetValue(s.FieldByName(u"CODFIL"_s).Value());
            slt.ParamByName(u"CODMUL"_s).SetValue(s.FieldByName(u"CODMUL"_s).Value());
            // Branch and sequence of the batch are taken from the saved values, since the rows in
            // memory receive the new sequence only after the commit.
            slt.ParamByName(u"FILLOT"_s).SetValue(valores[u"CODFIL"_s]);
            slt.ParamByName(u"SEQLOT"_s).SetAsString(sequen);
            slt.ExecSQL();
        }
        // Reached only when all the statements succeeded; an exception above skips it.
        unidade.Commit();
    } catch (const Recusa &r) {
        // Unwinding has already destroyed the uncommitted unit of work by the time the message
        // appears.
        ExibeMensagem(r.mensagem, u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    } catch (const Exception &e) {
        // a server error in Portuguese through the error form, with what was being done
        if (TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia(); formulario && dynamic_cast<const EDatabaseError *>(&e))
            formulario->TrataExcecao(this, e, u"Erro ao gravar lote:\r\n"_s);
        else
            ExibeMensagem(u"Erro ao gravar lote:\r\n"_s + e.Message(), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }

    // Written: the batch and its balance rows carry the key; the loaded values are the new ones.
    l.Edit();
    // With SEQUEN filled, the next save of this row takes the update path.
    l.FieldByName(u"SEQUEN"_s).SetAsString(sequen);
    l.FieldByName(u"OLD_NUMLOT"_s).SetValue(valores[u"NUMLOT"_s]);
    l.Post();
    // Filling SEQLOT also keeps these rows out of the list of rows to insert at the next save.
    for (int recno : saldosNovos) {
        s.SetRecNo(recno);
        s.Edit();
        s.FieldByName(u"FILLOT"_s).SetValue(valores[u"CODFIL"_s]);
        s.FieldByName(u"SEQLOT"_s).SetAsString(sequen);
        s.Post();
    }
    // What is stored now, as the server gives it back, is what a later save compares with.
    Query lido(&db());
    // Read back instead of copied from valores: a value that the server rounds or otherwise
    // adjusts on storing would differ from the typed one, and the next save would mistake it for a
    // change by another station.
    lido.SQL().SetText(u"SELECT "_s + kColunasLote.join(u", "_s)
                       + u" FROM TT_LOT WHERE CODFIL = CAST(:CODFIL AS TEXT) AND SEQUEN = CAST(:SEQUEN AS TEXT)"_s);
    lido.ParamByName(u"CODFIL"_s).SetValue(valores[u"CODFIL"_s]);
    lido.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    lido.Open();
    carregado_.clear();
    for (int i = 0; i < kColunasLote.size(); ++i)
        carregado_ << lido.Fields(i).Value();
    return true;
}
