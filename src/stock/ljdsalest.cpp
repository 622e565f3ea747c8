/*
 * Answers stock, price, promotion and pending delivery questions about an item, with one group of
 * balance columns for each active sub-stock. AbreEstoques has to run first: it fills ativos_,
 * whose order numbers the columns QTD1, RES1, SLD1, LOC1 and onwards in ColunasSaldo,
 * AbreSaldoVazio and AbreSaldo. Soma and Recalcula then work on whatever balance result is open.
 * The queries can be built before a connection exists and receive the shared database at first
 * use.
 */
#include "stock/ljdsalest.h"

#include "foundation/ljufnger_dialeto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

TdmSalEst *dmSalEst = nullptr;

namespace {

// One of the three ways to name the item: grade reference, basic reference, barcode. Products
// fill their classes and department in part: what exists is shown, the rest stays empty.
QString detalhe(const QString &juncao, const QString &condicao)
{
    // The extra join lands after the outer joins and before WHERE, so it may refer to IPR; an
    // empty one adds nothing.
    return uR"(SELECT IPR.DESMAT, CL1.CLASS1, CL2.CLASS2, CL3.CLASS3, CL4.CLASS4, IPR.ESPMAT, IPR.NOMDIV,
       IPR.ITEDIV, IPR.NOMSUB, IPR.ITESUB, DEP.DESDEP
  FROM TV_IPR_FAST IPR
  LEFT OUTER JOIN TD_CL1 CL1 ON CL1.CODTAB = IPR.CLASS1
  LEFT OUTER JOIN TD_CL2 CL2 ON CL2.CODTAB = IPR.CLASS2
  LEFT OUTER JOIN TD_CL3 CL3 ON CL3.CODTAB = IPR.CLASS3
  LEFT OUTER JOIN TD_CL4 CL4 ON CL4.CODTAB = IPR.CLASS4
  LEFT OUTER JOIN TD_DEP DEP ON DEP.CODTAB = IPR.DEPART
)"_s + juncao + u" WHERE "_s + condicao;
}

// All three parts use the parameter name REFPRO, so the single assignment in AbreDetalhe serves
// them all. UNION ALL keeps a row from each part that matches.
const QString kDetalhe =
    detalhe(QString(), u"IPR.REFPRO = :REFPRO"_s) + u"\nUNION ALL\n"_s + detalhe(QString(), u"IPR.REFBAS = :REFPRO"_s)
    + u"\nUNION ALL\n"_s
    + detalhe(u" INNER JOIN TT_EAN EAN ON EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT"
              " AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM\n"_s,
              u"EAN.CODEAN = :REFPRO"_s);

const QString kEstoques = u"SELECT CODTAB, DESMUL, MULATI FROM TD_MUL ORDER BY CODTAB"_s;

const QString kPreco = u"select coalesce(precov,0) as precov from tv_var where filmat = :filmat and codmat = :codmat"
                       " and codcor = :codcor and codtam = :codtam"_s;

const QString kCfg = u"SELECT CLASS1, CLASS2, CLASS3, CLASS4 FROM TT_CFG"_s;

// The filter admits only the order states 'A' and '2', so the ELSE of SITUACAO stands for '2'
// alone. The order line must itself be in state 'A', whichever of the two its order has.
const QString kEntregasPendentes = uR"(SELECT VFOR.NOMCLI, PED.CODFIL, PED.NUMPED, PED.DATPED, PED.DATENT, PED.FILFOR, PED.CODFOR,
       IPE.QTDITE,
       CAST(CASE PED.FLGEST WHEN 'A' THEN 'Aberto' ELSE 'Autorizado' END AS VARCHAR(10)) AS SITUACAO
  FROM TT_PED PED
 INNER JOIN TT_IPE IPE ON IPE.CODFIL = PED.CODFIL AND IPE.NUMPED = PED.NUMPED
 INNER JOIN TV_FOR VFOR ON VFOR.FILPAR = PED.FILFOR AND VFOR.CODPAR = PED.CODFOR
 WHERE PED.FLGEST IN ('A', '2') AND IPE.FLGEST = 'A'
   AND IPE.FILMAT = :FILMAT AND IPE.CODMAT = :CODMAT AND IPE.CODCOR = :CODCOR AND IPE.CODTAM = :CODTAM
 ORDER BY PED.CODFIL, PED.CODFOR, PED.DATENT)"_s;

// Lists the promotions in force today, first and last day included. One without a start date
// counts as begun in 1900, and one without an end date is left out, because BETWEEN with a null is
// not true. A promotion tied to no payment plan shows QUALQUER.
const QString kPromocoes = uR"(SELECT TPR.DESPRE AS TABELA,
       COALESCE(PLA.APEPGT,'QUALQUER') AS PLANO,
       CPM.PRECOP AS PROMOCAO,
       CPM.DATVAL AS VALIDADE,
       COALESCE(CPM.DATINI,TO_DATE('01/01/1900','DD/MM/YYYY')) AS DATINI,
       CPM.FILPRO
  FROM TT_PRE PRE
 INNER JOIN TT_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN
  LEFT OUTER JOIN TT_PLA PLA ON PLA.FILPGT = CPM.FILPGT AND PLA.CODPGT = CPM.CODPGT
 INNER JOIN TT_TPR TPR ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE
 WHERE TRUNC(AGORA()) BETWEEN COALESCE(CPM.DATINI,TO_DATE('01/01/1900','DD/MM/YYYY')) AND CPM.DATVAL
   AND PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT AND PRE.CODCOR = :CODCOR AND PRE.CODTAM = :CODTAM
   AND TPR.SIGNAT >= 0
 ORDER BY TPR.DESPRE, PLA.APEPGT, CPM.FILPRO)"_s;

} // namespace

TdmSalEst::TdmSalEst(QObject *parent) : QObject(parent) { Cria(nullptr); }

TdmSalEst::TdmSalEst(Connection &connection, QObject *parent) : QObject(parent) { Cria(&connection); }

void TdmSalEst::Cria(Connection *connection)
{
    setObjectName(u"dmSalEst"_s);
    // made at start-up: the shared database may come later, and is taken at first use
    connection_ = connection ? connection : Connection::Find(kSharedDatabaseName);
    // Making each query a direct child of the module frees it with the module and lets Conexao
    // find it through findChildren.
    auto cria = [this](const QString &nome, const QString &sql) {
        auto *q = new Query(connection_, this);
        q->setObjectName(nome);
        q->SQL().SetText(sql);
        return q;
    };
    Detalhe = cria(u"Detalhe"_s, kDetalhe);
    // Has no text yet: AbreSaldoVazio and AbreSaldo assign it before opening. The same goes for
    // qrUso_, whose text comes from GradeDaReferenciaBasica or EhKit.
    qrDin_Saldo = cria(u"qrDin_Saldo"_s, QString());
    qr_Estoques = cria(u"qr_Estoques"_s, kEstoques);
    qrDin_Promocoes = cria(u"qrDin_Promocoes"_s, kPromocoes);
    qr_Preco = cria(u"qr_Preco"_s, kPreco);
    qr_CFG = cria(u"qr_CFG"_s, kCfg);
    qr_EntregasPendentes = cria(u"qr_EntregasPendentes"_s, kEntregasPendentes);
    qrUso_ = cria(u"qrUso"_s, QString());
}

// Takes the shared database on the first call when none was given, and passes it to all the child
// queries. Methods call it before opening a query; afterwards connection_ is not null, which
// Recalcula relies on.
Connection &TdmSalEst::Conexao()
{
    if (!connection_) {
        connection_ = &SharedDatabase();
        for (Query *q : findChildren<Query *>(Qt::FindDirectChildrenOnly))
            q->SetConnection(connection_);
    }
    return *connection_;
}

QList<SubEstoque> TdmSalEst::AbreEstoques()
{
    Conexao();
    qr_Estoques->Close();
    qr_Estoques->Open();
    // Rebuilt on each call, in CODTAB order. Since the position in this list numbers the balance
    // columns, a balance result opened before a change in the list no longer matches it and has to
    // be opened again.
    ativos_.clear();
    for (qr_Estoques->First(); !qr_Estoques->Eof(); qr_Estoques->Next())
        if (qr_Estoques->FieldByName(u"MULATI"_s).AsString() == u"T"_s)
            ativos_.append({qr_Estoques->FieldByName(u"CODTAB"_s).AsInteger(),
                            qr_Estoques->FieldByName(u"DESMUL"_s).AsString()});
    return ativos_;
}

// The number in a column name is the position in ativos_, not the CODTAB: with active codes 0 and
// 3, code 3 owns QTD2, RES2, SLD2 and LOC2. Two active sub-stocks give 10 columns, four for each
// plus the branch and the pending quantity. The names must match those built by AbreSaldo.
QStringList TdmSalEst::ColunasSaldo() const
{
    QStringList colunas{u"CODFIL\t3\t Filial \t\t"_s};
    int n = 0;
    for (const SubEstoque &s : ativos_) {
        ++n;
        colunas << u"QTD%1\t10\tSaldo\tF\t%2"_s.arg(n).arg(s.desmul)
                << u"RES%1\t10\tReserva~Atual\tF\t%2"_s.arg(n).arg(s.desmul)
                << u"SLD%1\t10\tSaldo~Real\tF\t%2"_s.arg(n).arg(s.desmul)
                << u"LOC%1\t30\tLocalizações\tF\t%2"_s.arg(n).arg(s.desmul);
    }
    colunas << u"QTDPED\t10\tPedido~Pendente\t\t"_s;
    return colunas;
}

// WHERE 1=0 yields no row but all the columns, so there is an open result with the names that
// AbreSaldo will use before any item is searched.
void TdmSalEst::AbreSaldoVazio()
{
    Conexao();
    QStringList sql{u"SELECT '' as REFPRO, '' as CODFIL,"_s};
    for (int n = 1; n <= ativos_.size(); ++n)
        sql << u"0.00 AS QTD%1, 0.00 AS RES%1, 0.00 AS SLD%1, ' ' AS LOC%1,"_s.arg(n);
    sql << u"0.00 AS QTDPED, '' as FILMAT, '' as CODMAT, 0 as CODCOR, 0 as CODTAM"_s << u"FROM dual"_s
        << u"WHERE 1=0"_s;
    qrDin_Saldo->Close();
    qrDin_Saldo->SQL().Assign(sql);
    qrDin_Saldo->Open();
}

// Returns 0 when no product has this basic reference, and also when the text is a grade reference,
// which the NOT EXISTS rules out.
int TdmSalEst::GradeDaReferenciaBasica(const QString &texto)
{
    Conexao();
    qrUso_->Close();
    // a grade reference that is also its product's basic reference is searched as the grade reference
    qrUso_->SQL().Assign({u"SELECT REFBAS,"_s, u"CODGRA"_s, u"FROM TT_PRO"_s, u" WHERE REFBAS = :REFBAS"_s,
                          u"   AND NOT EXISTS (SELECT 1 FROM TT_GRA GRA WHERE GRA.REFPRO = :REFBAS)"_s});
    qrUso_->ParamByName(u"REFBAS"_s).SetAsString(texto.trimmed());
    qrUso_->Open();
    const int codgra = qrUso_->IsEmpty() ? 0 : qrUso_->FieldByName(u"CODGRA"_s).AsInteger();
    qrUso_->Close();
    return codgra;
}

// Looks at the grade reference only: the basic reference or barcode of a kit answers false. A
// single TT_KIT row for the item is enough.
bool TdmSalEst::EhKit(const QString &texto)
{
    Conexao();
    qrUso_->Close();
    qrUso_->SQL().Assign({u"SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM"_s, u"  FROM TT_GRA GRA"_s,
                          u" INNER JOIN TT_KIT KIT ON KIT.FILMAT = GRA.FILMAT AND KIT.CODMAT = GRA.CODMAT"_s,
                          u"                      AND KIT.CODCOR = GRA.CODCOR AND KIT.CODTAM = GRA.CODTAM"_s,
                          u" WHERE GRA.REFPRO = :REFPRO"_s});
    qrUso_->ParamByName(u"REFPRO"_s).SetAsString(texto.trimmed());
    qrUso_->Open();
    const bool kit = !qrUso_->IsEmpty();
    qrUso_->Close();
    return kit;
}

// Builds one of two statements, with a row per branch and a column group per active sub-stock. The
// past one finds the item by grade reference only and ignores kit; the current one also accepts a
// basic reference or a barcode.
void TdmSalEst::AbreSaldo(const QString &texto, const QDate &dia, bool passado, bool kit)
{
    Conexao();
    QStringList sql;
    // DAT picks the latest DATMOV up to the day, and the second join fetches that row: with
    // summaries on the 3rd and the 9th, asking for the 7th uses the 3rd. A branch without any
    // summary gets CODMUL 0 in DAT, so the join to TD_MUL can keep it, with zero balances.
    if (passado) {
        // per branch and sub-stock the closing balance of the last day summary on or before the day
        sql << u"select DAT.REFPRO as REFPRO, "_s << u"DAT.CODFIL, "_s;
        int n = 0;
        for (const SubEstoque &s : ativos_) {
            ++n;
            // The CASE sends a summary to the column group of its own sub-stock. With SALANT 10,
            // QTDVEN 3, QTDCOM 5, QTDOUT 1 and VENFIS 2 the result is 10 - 3 + 5 + 1 - 2 = 11.
            const QString soma = u"SUM(CASE MUL.CODTAB WHEN %1 THEN COALESCE(MOV.SALANT,0)-COALESCE(MOV.QTDVEN,0)"
                                 "+COALESCE(MOV.QTDCOM,0)+COALESCE(MOV.QTDOUT,0)-COALESCE(MOV.VENFIS,0) ELSE 0 END)"_s
                                     .arg(s.codtab);
            // No reservation is read for a past day, so RES is 0 and QTD and SLD share one
            // expression.
            sql << u"%1 AS QTD%2, 0.00 as RES%2, %1 AS SLD%2, CAST(NULL AS VARCHAR(40)) AS LOC%2,"_s.arg(soma).arg(n);
        }
        // PedidoPendente takes a branch and an item but no sub-stock, so it is called only on the
        // row of sub-stock 0, and MAX carries that one value to the branch. Summing it over the
        // sub-stocks would count it repeatedly.
        sql << u"MAX(CASE MUL.CODTAB WHEN 0 THEN PedidoPendente(DAT.CODFIL,DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM)"
               " ELSE 0 END) AS QTDPED,"_s
            << u"DAT.FILMAT, DAT.CODMAT, DAT.CODCOR, DAT.CODTAM"_s
            << u"FROM (SELECT PRO.REFPRO, PRO.FILMAT, PRO.CODMAT, PRO.CODCOR, PRO.CODTAM, PRO.CODFIL,"_s
            << u"             MAX(MOV.DATMOV) as DATMOV, COALESCE(MOV.CODMUL,0) AS CODMUL"_s
            << u"        FROM (SELECT GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, FIL.CODFIL"_s
            << u"                FROM TT_GRA GRA, TD_FIL FIL"_s
            << u"               WHERE GRA.REFPRO = :REFPRO AND FIL.FILATI = 'T') PRO"_s
            << u"        LEFT OUTER JOIN TR_MOV MOV ON MOV.FILMAT = PRO.FILMAT AND MOV.CODMAT = PRO.CODMAT"_s
            << u"                                  AND MOV.CODCOR = PRO.CODCOR AND MOV.CODTAM = PRO.CODTAM"_s
            << u"                                  AND MOV.CODFIL = PRO.CODFIL AND MOV.DATMOV <= :DATA"_s
            << u"       GROUP BY MOV.CODFIL, MOV.CODMUL, PRO.REFPRO, PRO.FILMAT, PRO.CODMAT, PRO.CODCOR,"_s
            << u"                PRO.CODTAM, PRO.CODFIL) DAT"_s
            << u"LEFT OUTER JOIN TR_MOV MOV ON DAT.CODFIL = MOV.CODFIL AND DAT.FILMAT = MOV.FILMAT"_s
            << u"                          AND DAT.CODMAT = MOV.CODMAT AND DAT.CODCOR = MOV.CODCOR"_s
            << u"                          AND DAT.CODTAM = MOV.CODTAM AND DAT.DATMOV = MOV.DATMOV"_s
            << u"                          AND DAT.CODMUL = MOV.CODMUL"_s
            << u"INNER JOIN TD_MUL MUL ON MUL.CODTAB = DAT.CODMUL"_s
            << u"GROUP BY DAT.CODFIL, DAT.FILMAT, DAT.CODMAT, DAT.CODCOR, DAT.CODTAM, DAT.REFPRO"_s
            << u"ORDER BY DAT.CODFIL ASC"_s;
    } else {
        sql << u"SELECT GRA.REFPRO, GRA.CODFIL,"_s;
        // When DSUB.CODSAL is filled, the balance is stored under that CODTAM instead of the
        // item's own, as the join to TT_SAL below shows, and FATCON converts it: 120 stored with a
        // factor of 12 shows as 10. Otherwise the divisor is 1.
        const QString f = u"(CASE WHEN DSUB.CODSAL IS NULL THEN 1 ELSE SUB.FATCON END)"_s;
        // A kit's balance is computed by a server function as of :DATA, truncated to a whole
        // number, with null taken as 0.
        const QString saldoKit = u"COALESCE(TRUNC(SALDOKIT(CAST(:DATA AS TIMESTAMP),GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,"
                                 "GRA.CODTAM,GRA.CODFIL,sal.codmul)),0)"_s;
        int n = 0;
        for (const SubEstoque &s : ativos_) {
            ++n;
            const QString c = QString::number(s.codtab);
            if (!kit) {
                sql << u"SUM(CASE MUL.CODTAB WHEN %1 THEN SAL.QTDEST / %2 ELSE 0 END) AS QTD%3,"_s.arg(c, f).arg(n)
                    << u"SUM(CASE MUL.CODTAB WHEN %1 THEN SAL.RESERV / %2 ELSE 0 END) AS RES%3,"_s.arg(c, f).arg(n)
                    << u"SUM(CASE MUL.CODTAB WHEN %1 THEN (COALESCE(SAL.QTDEST,0) - COALESCE(SAL.RESERV,0)) / %2"
                       " ELSE 0 END) AS SLD%3,"_s.arg(c, f)
                           .arg(n);
            } else {
                // The function's result replaces SAL.QTDEST, and only the reservation still comes
                // from TT_SAL. Without an ELSE, a sub-stock that has no row gives null here, where
                // the plain form gives 0.
                sql << u"SUM(CASE MUL.CODTAB WHEN %1 THEN %2 END) AS QTD%3,"_s.arg(c, saldoKit).arg(n)
                    << u"SUM(CASE MUL.CODTAB WHEN %1 THEN COALESCE(SAL.RESERV,0) END ) AS RES%2,"_s.arg(c).arg(n)
                    << u"SUM(CASE MUL.CODTAB WHEN %1 THEN %2 - COALESCE(SAL.RESERV,0) END ) AS SLD%3,"_s.arg(c, saldoKit)
                           .arg(n);
            }
            // This call is not aggregated, so the SAL columns and GRA.LOCALI it uses must stay in
            // the GROUP BY below.
            sql << u"BuscaLocalizacao(SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.CODFIL, %1, GRA.LOCALI)"
                   " AS LOC%2,"_s.arg(c)
                       .arg(n);
        }
        // Crosses the item with the active branches, so a branch without a balance row still
        // appears. The three parts are joined by UNION, which drops duplicates: an item matched
        // both by reference and by barcode would otherwise have its balance of 10 summed to 20.
        auto uniao = [](const QString &juncao, const QString &condicao) -> QString {
            return u"SELECT GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, DFIL.CODFIL, GRA.LOCALI"
                   " FROM TD_FIL DFIL CROSS JOIN TT_GRA GRA "_s
                   + juncao + u" WHERE "_s + condicao + u" AND DFIL.FILATI = 'T'"_s;
        };
        sql << u"MAX(CASE SAL.CODMUL WHEN 0 THEN PedidoPendente(GRA.CODFIL,GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM)"
               " ELSE 0 END) AS QTDPED,"_s
            << u"MIN(GRA.FILMAT) AS FILMAT, MIN(GRA.CODMAT) AS CODMAT, MIN(GRA.CODCOR) AS CODCOR,"
               " MIN(GRA.CODTAM) AS CODTAM"_s
            << u"FROM ("_s + uniao(QString(), u"GRA.REFPRO = :REFPRO"_s) << u"UNION"_s
            << uniao(u"INNER JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"_s,
                     u"PRO.REFBAS = :REFPRO"_s)
            << u"UNION"_s
            << uniao(u"INNER JOIN TT_EAN EAN ON EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT"
                     " AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM"_s,
                     u"EAN.CODEAN = :REFPRO"_s)
                   + u") GRA"_s
            << u"LEFT OUTER JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM"_s
            << u"LEFT OUTER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB"_s
            << u"LEFT OUTER JOIN TT_SAL SAL ON GRA.CODFIL = SAL.CODFIL AND GRA.FILMAT = SAL.FILMAT"_s
            << u"                          AND GRA.CODMAT = SAL.CODMAT AND GRA.CODCOR = SAL.CODCOR"_s
            << u"                          AND SAL.CODTAM = COALESCE(DSUB.CODSAL, GRA.CODTAM)"_s
            << u"LEFT OUTER JOIN TD_MUL MUL ON SAL.CODMUL = MUL.CODTAB"_s
            << u"GROUP BY SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, GRA.REFPRO, GRA.CODFIL,"
               " GRA.LOCALI"_s
            << u"ORDER BY SAL.CODFIL ASC"_s;
    }
    qrDin_Saldo->Close();
    qrDin_Saldo->SQL().Assign(sql);
    qrDin_Saldo->ParamByName(u"REFPRO"_s).SetAsString(texto.trimmed());
    // The parameter exists only in the past and the kit statements, hence the lookup that may find
    // nothing. A past day is taken up to 23:59:59.000, the day's end less 999 milliseconds, so
    // movements dated within it count; a kit uses the start of the day.
    if (Param *data = qrDin_Saldo->FindParam(u"DATA"_s))
        data->SetAsDateTime(passado ? dia.endOfDay().addMSecs(-999) : dia.startOfDay());
    qrDin_Saldo->Open();
}

// Runs the last statement again with the same parameters. Recalcula does not refresh the result
// itself, so its effect shows only after a reopening.
void TdmSalEst::ReabreSaldo()
{
    qrDin_Saldo->Close();
    qrDin_Saldo->Open();
}

void TdmSalEst::AbreDetalhe(const QString &texto)
{
    Conexao();
    Detalhe->Close();
    Detalhe->ParamByName(u"REFPRO"_s).SetAsString(texto.trimmed());
    Detalhe->Open();
}

namespace {
// A free function has no access to Conexao, so it gives the shared database to this one query if
// it still has none. The module's own connection_ is left as it was.
void item(Query *q, const QString &filmat, const QString &codmat, int codcor, int codtam)
{
    if (!q->GetConnection())
        q->SetConnection(&SharedDatabase());
    q->Close();
    q->ParamByName(u"FILMAT"_s).SetAsString(filmat);
    q->ParamByName(u"CODMAT"_s).SetAsString(codmat);
    q->ParamByName(u"CODCOR"_s).SetAsInteger(codcor);
    q->ParamByName(u"CODTAM"_s).SetAsInteger(codtam);
    q->Open();
}
} // namespace

void TdmSalEst::AbrePromocoes(const QString &filmat, const QString &codmat, int codcor, int codtam)
{
    item(qrDin_Promocoes, filmat, codmat, codcor, codtam);
}

// Returns 0 both for an item without a price row and for one whose price is null or really 0; a
// caller cannot tell them apart.
double TdmSalEst::PrecoVarejo(const QString &filmat, const QString &codmat, int codcor, int codtam)
{
    item(qr_Preco, filmat, codmat, codcor, codtam);
    return qr_Preco->IsEmpty() ? 0.0 : qr_Preco->FieldByName(u"PRECOV"_s).AsFloat();
}

void TdmSalEst::AbreEntregasPendentes(const QString &filmat, const QString &codmat, int codcor, int codtam)
{
    item(qr_EntregasPendentes, filmat, codmat, codcor, codtam);
}

// A closed result or an unknown column sums to 0 instead of raising an error.
double TdmSalEst::Soma(const QString &coluna) const
{
    if (!qrDin_Saldo->Active())
        return 0.0;
    Field *campo = qrDin_Saldo->FindField(coluna);
    if (!campo)
        return 0.0;
    // over every row of the result, not the rows a grid page shows; the cursor stays put
    const int linha = qrDin_Saldo->RecNo();
    // Adds whole ten-thousandths, because binary fractions drift when added: ten rows of 0.1
    // become 10 times 1000, exactly 1.0. Each row is rounded to four decimals first.
    qint64 soma = 0;
    for (qrDin_Saldo->First(); !qrDin_Saldo->Eof(); qrDin_Saldo->Next())
        soma += qRound64(campo->AsFloat() * 10000.0);
    // With no current row there is no position to go back to.
    if (linha > 0)
        qrDin_Saldo->SetRecNo(linha);
    return double(soma) / 10000.0;
}

// Builds one call per row and active sub-stock, 6 for three branches and two sub-stocks, while
// walking the result, and runs them only afterwards. The cursor is therefore back in place before
// the database is touched, even if a call then fails.
void TdmSalEst::Recalcula()
{
    if (!qrDin_Saldo->Active() || qrDin_Saldo->IsEmpty())
        return;
    QStringList chamadas;
    const int linha = qrDin_Saldo->RecNo();
    for (qrDin_Saldo->First(); !qrDin_Saldo->Eof(); qrDin_Saldo->Next()) {
        auto texto = [this](const char *nome) {
            return qrDin_Saldo->FieldByName(QString::fromLatin1(nome)).AsString();
        };
        // Text keys are quoted and numeric ones pass through an integer. Giving all the values to
        // a single arg call matters: a % sequence inside a key is then not taken for a
        // placeholder.
        for (const SubEstoque &s : ativos_)
            chamadas << SQLAvaliaExpressao(u"ATUALIZAMOV(%1,%2,%3,%4,%5,%6)"_s.arg(
                QuotedStr(texto("CODFIL")), QuotedStr(texto("FILMAT")), QuotedStr(texto("CODMAT")),
                QString::number(qrDin_Saldo->FieldByName(u"CODCOR"_s).AsInteger()),
                QString::number(qrDin_Saldo->FieldByName(u"CODTAM"_s).AsInteger()), QString::number(s.codtab)));
    }
    if (linha > 0)
        qrDin_Saldo->SetRecNo(linha);
    {
        // The calls share one unit of work, so a failure in any of them skips the commit for all.
        UnitOfWork unidade(Conexao());
        for (const QString &chamada : chamadas)
            connection_->ExecuteDirect(chamada);
        unidade.Commit();
    }
}

// Leaves out qrUso_, which its users close after each read, and qr_CFG. The list in ativos_
// survives, so ColunasSaldo still answers afterwards.
void TdmSalEst::FechaTudo()
{
    for (Query *q : {qrDin_Saldo, Detalhe, qr_Estoques, qrDin_Promocoes, qr_Preco, qr_EntregasPendentes})
        q->Close();
}
