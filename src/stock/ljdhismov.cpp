/*
 * Reads one stock item's movements over a period and gives each row the balance before and after
 * it. Pesquisa runs two statements in a fixed order: the opening balance first, then the
 * movements, because the calculated-field handler set up in Cria starts from that opening figure
 * and adds each row as it is read. The two share saldo_, the running total in whole
 * ten-thousandths, and lendo_, which lets the handler work only while the movements are being
 * opened. AbreGrade and EhKit are separate lookups by reference. Each method that opens a query
 * calls Conecta first, since the object may have been built before the shared database existed.
 */
#include "stock/ljdhismov.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QDate>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QtMath>

using namespace Qt::StringLiterals;

TDmHisMov *DmHisMov = nullptr;

namespace {

// The balance is an outer join, so an item with no TT_SAL row is still found, with QTDEST null.
// The unit is an inner join: an item whose UNIDAD has no TD_MED row gives no row, and AbreGrade
// then returns false.
const QString kLocalizaGrade = uR"(SELECT IPR.REFPRO, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM, IPR.DESMAT, IPR.ESPMAT,
       IPR.NOMDIV, IPR.NOMSUB, IPR.ITEDIV, IPR.ITESUB, IPR.CUSREP, SAL.QTDEST, MED.UNIMED
  FROM TV_IPR IPR
  LEFT OUTER JOIN TT_SAL SAL ON SAL.FILMAT = IPR.FILMAT AND SAL.CODMAT = IPR.CODMAT
                           AND SAL.CODCOR = IPR.CODCOR AND SAL.CODTAM = IPR.CODTAM
 INNER JOIN TD_MED MED ON IPR.UNIDAD = MED.CODTAB
 WHERE IPR.REFPRO = :REFERENCIA)"_s;

// Both sides are trimmed, so a reference padded with blanks matches one typed without them.
const QString kKit = uR"(Select gra.filmat,gra.codmat,gra.codcor,gra.codtam
  from tt_gra gra
 inner join tt_kit kit on kit.filmat = gra.filmat and kit.codmat = gra.codmat
                      and kit.codcor = gra.codcor and kit.codtam = gra.codtam
 where trim(gra.refpro) = trim(:prefpro))"_s;

const QString kFilial = u"SELECT NOMEMP FROM TT_CFG"_s;

// Quantities carry four decimals: the balance is added up in ten-thousandths, so a long
// list of movements ends on the exact figure.
qint64 Unidades(double valor) { return qRound64(valor * 10000.0); }
double Quantidade(qint64 unidades) { return double(unidades) / 10000.0; }

// The item, branch and sub-stock of the criteria bound to a statement's values.
void VinculaItem(Query &q, const CriteriosHistorico &criterios)
{
    q.ParamByName(u"FILMAT"_s).SetAsString(criterios.filmat);
    q.ParamByName(u"CODMAT"_s).SetAsString(criterios.codmat);
    q.ParamByName(u"CODCOR"_s).SetAsInteger(criterios.codcor);
    q.ParamByName(u"CODTAM"_s).SetAsInteger(criterios.codtam);
    q.ParamByName(u"CODFIL"_s).SetAsString(criterios.codfil);
    // Text that is not a number gives 0 here, without an error.
    q.ParamByName(u"CODMUL"_s).SetAsInteger(criterios.codmul.trimmed().toInt());
}

} // namespace

TDmHisMov::TDmHisMov(QObject *parent) : QObject(parent) { Cria(nullptr); }

TDmHisMov::TDmHisMov(Connection &connection, QObject *parent) : QObject(parent) { Cria(&connection); }

// Each query is made a direct child of this object; Conecta finds them that way to give them a
// connection later.
void TDmHisMov::Cria(Connection *connection)
{
    setObjectName(u"DmHisMov"_s);
    // made at start-up: the shared database may come later, and is taken at first use
    Connection *c = connection ? connection : Connection::Find(kSharedDatabaseName);
    auto cria = [this, c](const QString &nome, const QString &sql) {
        auto *q = new Query(c, this);
        q->setObjectName(nome);
        q->SQL().SetText(sql);
        return q;
    };
    LocalizaGrade = cria(u"LocalizaGrade"_s, kLocalizaGrade);
    qrDin_Estoque = cria(u"qrDin_Estoque"_s, QString());
    TRMOV = cria(u"TRMOV"_s, QString());
    qrKit = cria(u"qrKit"_s, kKit);
    Filial = cria(u"Filial"_s, kFilial);
    // the running balance is edited in memory only: the update statements do nothing
    upd_ = new TLOJARAUpdateSQL(this);
    upd_->setObjectName(u"updEstoque"_s);
    for (UpdateKind tipo : {UpdateKind::Modify, UpdateKind::Insert, UpdateKind::Delete})
        upd_->SetSQL(tipo, {u"--serve somente para edição do grid"_s});
    // With cached updates, the row that Pesquisa appends for an empty period stays in memory when
    // it is posted.
    qrDin_Estoque->SetCachedUpdates(true);
    qrDin_Estoque->SetUpdateObject(upd_);
    // The balance before and after each movement, worked out as the rows are read, in the
    // order they come: the opening balance plus each movement that moves stock.
    qrDin_Estoque->AddCalculatedField(u"SALANT"_s, FieldType::Float);
    qrDin_Estoque->AddCalculatedField(u"SALATU"_s, FieldType::Float);
    // SALANT has to be set before saldo_ moves and SALATU after it. From an opening balance of 10,
    // saldo_ is 100000; a row of -2.5 shows 10 and leaves 75000, so SALATU is 7.5. A following row
    // with SITMOV 'C' shows 7.5 in both fields.
    qrDin_Estoque->OnCalcFields = [this](Query &q) {
        if (!lendo_)
            return;   // a row added afterwards carries the balance it was given
        q.FieldByName(u"SALANT"_s).SetAsFloat(Quantidade(saldo_));
        if (q.FieldByName(u"SITMOV"_s).AsString() != u"C"_s)
            saldo_ += Unidades(q.FieldByName(u"QTDMOV"_s).AsFloat());
        q.FieldByName(u"SALATU"_s).SetAsFloat(Quantidade(saldo_));
    };
}

void TDmHisMov::Conecta()
{
    // LocalizaGrade stands for the whole set: the queries are created with the same connection and
    // later receive the shared one together.
    if (LocalizaGrade->GetConnection())
        return;
    for (Query *q : findChildren<Query *>(Qt::FindDirectChildrenOnly))
        q->SetConnection(&SharedDatabase());
}

// LocalizaGrade stays open on success, so the caller can read the item's keys from it to fill the
// criteria.
bool TDmHisMov::AbreGrade(const QString &referencia)
{
    Conecta();
    LocalizaGrade->Close();
    LocalizaGrade->ParamByName(u"REFERENCIA"_s).SetAsString(referencia);
    LocalizaGrade->Open();
    return !LocalizaGrade->IsEmpty();
}

bool TDmHisMov::EhKit(const QString &referencia)
{
    Conecta();
    qrKit->Close();
    qrKit->ParamByName(u"prefpro"_s).SetAsString(referencia);
    qrKit->Open();
    const bool kit = !qrKit->IsEmpty();
    qrKit->Close();
    return kit;
}

QStringList TDmHisMov::TextoMovimentos(const CriteriosHistorico &criterios)
{
    // SITMOV here is not the raw column: when LANEST is neither 'S' nor 'C', null included, it
    // becomes 'C', and the calculated fields then leave the balance alone. SITUACAO still shows
    // the real state of the movement, so a row can read NORMAL and yet not count.
    QStringList sql{
        u"SELECT MOV.QTDMOV, MOV.TIPMOV, coalesce(MOV.DATMOV,trunc(agora())) as datmov, MOV.DOCUME,"_s,
        u"       MOV.NATURE, MOV.VLRMOV, MOV.CODFIL, USU.APEUSU,"_s,
        u"       CAST(CASE MOV.LANEST WHEN 'S' THEN MOV.SITMOV WHEN 'C' THEN MOV.SITMOV ELSE 'C' END AS CHAR(1)) AS SITMOV,"_s,
        u"       CAST(CASE MOV.SITMOV WHEN 'N' THEN 'NORMAL' WHEN 'C' THEN 'CANCELADA' ELSE 'OUTROS' END AS VARCHAR(10)) AS SITUACAO,"_s,
        u"       CAST(CASE MOV.LANEST WHEN 'S' THEN 'SIM' WHEN 'C' THEN 'SIM' ELSE 'NÃO' END AS VARCHAR(3)) AS MOVIMENTA_ESTOQUE,"_s,
        u"       CLI.NOMCLI, CLI.ULTNOM, GRA.CUSREP"_s,
        u"  FROM TV_MOV MOV"_s,
        u" INNER JOIN TT_GRA GRA ON GRA.FILMAT = MOV.FILMAT AND GRA.CODMAT = MOV.CODMAT"_s,
        u"                      AND GRA.CODCOR = MOV.CODCOR AND GRA.CODTAM = MOV.CODTAM"_s,
        u"  LEFT OUTER JOIN TT_USU USU ON MOV.FILUSU = USU.FILUSU AND MOV.CODUSU = USU.CODUSU"_s,
        u"  LEFT OUTER JOIN TD_MUL MUL ON MOV.CODMUL = MUL.CODTAB"_s,
        u"  LEFT OUTER JOIN TT_CLI CLI ON MOV.FILCLI=CLI.FILCLI AND MOV.CODCLI=CLI.CODCLI"_s,
        u"WHERE MOV.FILMAT = :FILMAT"_s,
        u"AND MOV.CODMAT = :CODMAT"_s,
        u"AND MOV.CODCOR = :CODCOR"_s,
        u"AND MOV.CODTAM = :CODTAM"_s,
        u"AND "_s + FiltroPeriodo(u"MOV.DATMOV"_s, criterios.inicio, criterios.fim),
        u"AND MOV.CODFIL = :CODFIL"_s,
        u"AND MOV.CODMUL = :CODMUL"_s,
    };
    // The order changes the balances shown on the rows, not just their position. From 10, a +5
    // followed a day later by a -3 reads 15 then 12 by date, but 7 then 12 by quantity; the last
    // figure is the same.
    switch (criterios.ordem) {
    case OrdemHistorico::Data:
        sql << u" ORDER BY DATMOV"_s;
        break;
    case OrdemHistorico::NaturezaData:
        sql << u" ORDER BY NATURE,DATMOV"_s;
        break;
    case OrdemHistorico::QuantidadeData:
        sql << u" ORDER BY QTDMOV,DATMOV"_s;
        break;
    }
    return sql;
}

QStringList TDmHisMov::TextoSaldoAnterior(const CriteriosHistorico &criterios)
{
    // MIN without GROUP BY gives exactly one row even when no movement matches, so Pesquisa reads
    // SALANT without testing for an empty result. For a period of 1 to 31 March whose earliest
    // movement is on the 10th, the balance asked for is that of the 9th; with no movement, that of
    // the 30th.
    return {u"SELECT SALDODAFILIAL(add_day(CAST(COALESCE(MIN(MOV.DATMOV), CAST(:FIM AS TIMESTAMP)) AS TIMESTAMP), -1),"_s,
            u"       CAST(:FILMAT AS BPCHAR), CAST(:CODMAT AS BPCHAR), CAST(:CODCOR AS INTEGER),"_s,
            u"       CAST(:CODTAM AS INTEGER), CAST(:CODFIL AS BPCHAR), CAST(:CODMUL AS INTEGER)) as SALANT"_s,
            u"  FROM TV_MOV MOV"_s,
            u"WHERE MOV.FILMAT = CAST(:FILMAT AS BPCHAR)"_s,
            u"AND MOV.CODMAT = CAST(:CODMAT AS BPCHAR)"_s,
            u"AND MOV.CODCOR = CAST(:CODCOR AS INTEGER)"_s,
            u"AND MOV.CODTAM = CAST(:CODTAM AS INTEGER)"_s,
            u"AND "_s + FiltroPeriodo(u"MOV.DATMOV"_s, criterios.inicio, criterios.fim),
            u"AND MOV.CODFIL = CAST(:CODFIL AS BPCHAR)"_s,
            u"AND MOV.CODMUL = CAST(:CODMUL AS INTEGER)"_s};
}

double TDmHisMov::Pesquisa(const CriteriosHistorico &criterios)
{
    Conecta();
    Fecha();
    // the balance at the end of the day before the earliest movement of the period (whatever
    // the order the rows are listed in), or before the end day when nothing moved
    TRMOV->SQL().Assign(TextoSaldoAnterior(criterios));
    VinculaItem(*TRMOV, criterios);
    TRMOV->ParamByName(u"FIM"_s).SetAsDateTime(criterios.fim.startOfDay());
    TRMOV->Open();
    const double saldoInicial = TRMOV->FieldByName(u"SALANT"_s).AsFloat();

    qrDin_Estoque->SQL().Assign(TextoMovimentos(criterios));
    VinculaItem(*qrDin_Estoque, criterios);
    // Both members must be ready before Open, because the handler runs while Open reads the rows.
    saldo_ = Unidades(saldoInicial);
    lendo_ = true;
    {
        // The guard clears lendo_ even when Open raises, so a failed search doesn't leave the
        // handler active.
        const auto lidas = qScopeGuard([this] { lendo_ = false; });
        qrDin_Estoque->Open();
    }

    // nothing moved: one row on the end day carries the balance of the period
    if (qrDin_Estoque->IsEmpty()) {
        // lendo_ is already false here, so the handler leaves this row alone and the two balances
        // set by hand remain.
        qrDin_Estoque->Append();
        qrDin_Estoque->FieldByName(u"DATMOV"_s).SetAsDateTime(criterios.fim.startOfDay());
        qrDin_Estoque->FieldByName(u"SALANT"_s).SetAsFloat(saldoInicial);
        qrDin_Estoque->FieldByName(u"SALATU"_s).SetAsFloat(saldoInicial);
        qrDin_Estoque->Post();
    }
    qrDin_Estoque->First();
    return saldoInicial;
}

// LocalizaGrade is left as it is, so the item found stays available for another search.
void TDmHisMov::Fecha()
{
    qrDin_Estoque->Close();
    TRMOV->Close();
}
