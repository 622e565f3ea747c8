/*
 * Builds and runs the SQL for stock balances by branch and stock table, and builds SELECT
 * statements of constants for characteristics. The balance statements turn stock tables into
 * numbered columns; a caller can take the text alone, or have CarregaSaldosGrid open it and work
 * out column descriptions, totals and footers, which the DBGrid overload passes to a real grid.
 * Smaller functions answer one question each, such as the balance of a lot or of an item. The
 * characteristics share one cache: CarregaCaracteristicas has to fill it before the
 * SQLCaracteristicas functions can return a statement with rows.
 */
#include "foundation/ljufnger_saldos.h"
#include "platform/widgets/dbgrid.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufuncoesunidac.h"
#include "foundation/ljusqlad.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"

#include <memory>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace {

// The fixed pattern matches the 'DD/MM/YYYY' masks in the SQL texts below, whatever the station's
// regional settings are. An invalid date gives an empty text.
QString dataCurta(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
QString num(qint64 n) { return QString::number(n); }

// Takes the day from the database and not from the station's clock, so stations with different
// clocks choose the same kind of statement in MontaSQLSaldoMultiplo.
QDate diaDoServidor()
{
    Query q(&SharedDatabase());
    q.SQL().SetText(QStringLiteral("SELECT Agora() AS DATHOR FROM DUAL"));
    q.Open();
    return q.FieldByName(QStringLiteral("DATHOR")).AsDateTime().date();
}

// Adds the statement that reads balances from the stock table TT_SAL. Each entry of tabelas
// becomes three columns numbered by its position, not by its code: with tabelas {0, 3}, table 0
// gives QTD1, RES1 and SLD1, and table 3 gives QTD2, RES2 and SLD2. Whoever reads the result needs
// the same list in the same order.
void sqlSaldoAtual(TSqlAdd &s, const QString &ref, const QList<int> &tabelas, bool kit,
                   const QString &dataSaldo)
{
    s.Add(QStringLiteral(" SELECT GRA.REFPRO, SAL.CODFIL,"));
    s.Add(QStringLiteral("        MAX(SAL.PRECMP) AS VLRUNI, MAX(SAL.REPCMP) AS VLRREP, MAX(SAL.FRECMP) AS VLRFRE, "));
    // For a kit the quantity comes from the database function SALDOKIT at the balance date. The
    // text is built once because both QTD and SLD need it, and SLD has to start from the same
    // quantity that QTD shows.
    const QString saldoKit = QStringLiteral("SALDOKIT(To_date('%1','DD/MM/YYYY'),SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM,GRA.CODFIL,MUL.CODTAB)").arg(dataSaldo);
    for (int i = 0; i < tabelas.size(); ++i) {
        const QString cod = num(tabelas.at(i));
        const QString n = num(i + 1);
        // A row of another stock table, or a row without a TT_SAL match (its MUL.CODTAB is null),
        // falls to ELSE 0 and adds nothing to the sum.
        s.AddFmt(QStringLiteral("       SUM(CASE MUL.CODTAB WHEN %s THEN"), true, {cod});
        s.Add(kit ? QStringLiteral("           ") + saldoKit : QStringLiteral("           SAL.QTDEST"));
        s.Add(QStringLiteral("                                  ELSE 0"));
        s.AddFmt(QStringLiteral("           END) AS QTD%s,"), true, {n});
        s.AddFmt(QStringLiteral("       SUM(CASE MUL.CODTAB WHEN %s THEN SAL.RESERV"), true, {cod});
        s.Add(QStringLiteral("                                  ELSE 0"));
        s.AddFmt(QStringLiteral("           END) AS RES%s,"), true, {n});
        // The real balance is the quantity less the reserved part, with nulls taken as 0 on both
        // sides: 10 in stock and null reserved gives 10, where a plain subtraction would give
        // null.
        s.AddFmt(QStringLiteral("       SUM(CASE MUL.CODTAB WHEN %s THEN"), true, {cod});
        s.Add(kit ? QStringLiteral("           COALESCE(") + saldoKit + QStringLiteral(",0) - COALESCE(SAL.RESERV,0)")
                  : QStringLiteral("           COALESCE(SAL.QTDEST,0) - COALESCE(SAL.RESERV,0)"));
        s.Add(QStringLiteral("                                  ELSE 0"));
        s.AddFmt(QStringLiteral("           END) AS SLD%s,"), true, {n});
    }
    // These sums have no CASE on the stock table, so they run over the joined tables whether or
    // not tabelas lists them. A quantity of 10 with a PRECMP of 2.50 adds 25.00 to TOTCOM, and a
    // null price counts as 0.
    s.Add(QStringLiteral("       SUM(SAL.QTDEST * COALESCE(SAL.PRECMP,0)) AS TOTCOM,"));
    s.Add(QStringLiteral("       SUM(SAL.QTDEST * COALESCE(SAL.REPCMP,0)) AS TOTREP,"));
    s.Add(QStringLiteral("       SUM(SAL.QTDEST * COALESCE(SAL.FRECMP,0)) AS TOTFRE,"));
    s.Add(QStringLiteral("       MAX(SAL.FILMAT) AS FILMAT,"));
    s.Add(QStringLiteral("       MAX(SAL.CODMAT) AS CODMAT,"));
    s.Add(QStringLiteral("       MAX(SAL.CODCOR) AS CODCOR,"));
    s.Add(QStringLiteral("       MAX(SAL.CODTAM) AS CODTAM,"));
    // CODMUL is not among the group by columns, so the calls that take it have to stand inside an
    // aggregate such as MAX.
    s.Add(QStringLiteral("       MAX(SaldoEmTransito(SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM,SAL.CODMUL,SAL.CODFIL)) AS EM_TRANSITO,"));
    s.Add(QStringLiteral("       MAX(SaldoVinculoFuturo(SAL.CODFIL,NULL,SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM,SAL.CODMUL)) AS NF_PENDENTE,"));
    const QString data = QStringLiteral("TO_DATE( '") + dataSaldo + QStringLiteral("', 'DD/MM/YYYY')");
    // Gives CUSTOMEDIO1 to CUSTOMEDIO5; k is both an argument of the function and the column's
    // suffix. The call stands outside an aggregate because its other arguments are group by
    // columns or constants; an argument that is neither would make the statement invalid.
    for (int k = 1; k <= 5; ++k)
        s.AddFmt(QStringLiteral("       COALESCE(CustoMedio(SAL.CODFIL,SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM,%s,%s),0) AS CUSTOMEDIO%s,"),
                 true, {num(k), data, num(k)});
    s.Add(QStringLiteral("       COALESCE(PedidoPendente(SAL.CODFIL,SAL.FILMAT,SAL.CODMAT,SAL.CODCOR,SAL.CODTAM),0) AS QTDPED"));
    s.Add(QStringLiteral("  FROM (SELECT GRA.REFPRO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, FIL.CODFIL"));
    // Without a join condition this pairs each item of the reference with each active branch
    // (FILATI 'T'); the left joins that follow keep the pairs that have no stock row.
    s.Add(QStringLiteral("       FROM TT_GRA GRA, TD_FIL FIL"));
    s.AddFmt(QStringLiteral("       WHERE GRA.REFPRO = %s AND FIL.FILATI = 'T') GRA"), true, {QuotedStr(ref)});
    s.Add(QStringLiteral("       LEFT OUTER JOIN TT_SAL SAL ON GRA.CODFIL = SAL.CODFIL  AND GRA.FILMAT = SAL.FILMAT"));
    s.Add(QStringLiteral("                                 AND GRA.CODMAT = SAL.CODMAT AND GRA.CODCOR = SAL.CODCOR"));
    s.Add(QStringLiteral("                                 AND GRA.CODTAM = SAL.CODTAM"));
    s.Add(QStringLiteral("       LEFT OUTER JOIN TD_MUL MUL ON SAL.CODMUL = MUL.CODTAB"));
    s.Add(QStringLiteral("       LEFT OUTER JOIN TV_VAR VAR ON VAR.FILMAT = GRA.FILMAT AND VAR.CODMAT = GRA.CODMAT"));
    s.Add(QStringLiteral("                                 AND VAR.CODCOR = GRA.CODCOR AND VAR.CODTAM = GRA.CODTAM"));
    s.Add(QStringLiteral(" group by SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, GRA.REFPRO"));
    s.Add(QStringLiteral(" order by sal.codfil asc"));
}

// Adds the statement that works out balances at a past date from the movements in TR_MOV. The
// inner query finds the date of the last movement up to the balance date for each item, branch and
// stock table, and the outer one joins back to that movement to read its closing balance and
// costs. The QTD, RES and SLD columns are numbered as in sqlSaldoAtual, so a reader can treat both
// results alike.
void sqlSaldoHistorico(TSqlAdd &s, const QString &ref, const QList<int> &tabelas,
                       const QString &dataSaldo)
{
    // Closing balance of one movement row, nulls taken as 0. With SALANT 100, QTDVEN 30, QTDCOM
    // 20, QTDOUT 5 and VENFIS 2 it is 100 - 30 + 20 + 5 - 2 = 93. The text is also joined into
    // format texts below, so it must not contain a percent sign.
    const QString fechamento = QStringLiteral("COALESCE(MOV.SALANT,0)-COALESCE(MOV.QTDVEN,0)+COALESCE(MOV.QTDCOM,0)+COALESCE(MOV.QTDOUT,0)-COALESCE(MOV.VENFIS,0)");
    s.Add(QStringLiteral("select DAT.REFPRO as REFPRO, "));
    s.Add(QStringLiteral("       DAT.CODFIL,"));
    for (int i = 0; i < tabelas.size(); ++i) {
        const QString cod = num(tabelas.at(i));
        const QString n = num(i + 1);
        s.AddFmt(QStringLiteral("     SUM(CASE MUL.CODTAB WHEN %s THEN ") + fechamento + QLatin1Char(' '), true, {cod});
        s.Add(QStringLiteral("                                 ELSE 0 "));
        s.AddFmt(QStringLiteral("         END) AS QTD%s, "), true, {n});
        // Reservations are not worked out for a past date: the column is a constant 0 that keeps
        // the result's shape, and SLD therefore repeats the expression of QTD.
        s.AddFmt(QStringLiteral("     0.00 as RES%s,"), true, {n});
        s.AddFmt(QStringLiteral("     SUM(CASE MUL.CODTAB WHEN %s THEN ") + fechamento + QLatin1Char(' '), true, {cod});
        s.Add(QStringLiteral("                                 ELSE 0 "));
        s.AddFmt(QStringLiteral("         END) AS SLD%s, "), true, {n});
    }
    s.Add(QStringLiteral("     MAX(ICO.CUSREP) AS VLRREP, "));
    // Unit value of the last movement's item. A zero quantity is divided as 1, which avoids a
    // division by zero: VLRMOV 50 with QTDMOV 4 gives 12.50, and with QTDMOV 0 gives 50.
    s.Add(QStringLiteral("     MAX(ICO.VLRMOV / CASE WHEN ICO.QTDMOV=0 THEN 1 ELSE ICO.QTDMOV END) AS VLRUNI, "));
    s.Add(QStringLiteral("     MAX(FRE.CUSFRE) AS VLRFRE, "));
    // The three totals multiply the same summed balance by one unit cost each. As the group spans
    // the stock tables, the balance is the sum over them and the cost is the highest found among
    // them.
    const QString soma = QStringLiteral("     SUM(") + fechamento + QStringLiteral(")  ");
    s.Add(soma);
    s.Add(QStringLiteral("         *MAX(ICO.CUSREP) AS TOTREP,"));
    s.Add(soma);
    s.Add(QStringLiteral("         *MAX(ICO.VLRMOV / CASE WHEN ICO.QTDMOV=0 THEN 1 ELSE ICO.QTDMOV END) AS TOTCOM,"));
    s.Add(soma);
    s.Add(QStringLiteral("         *MAX(FRE.CUSFRE) AS TOTFRE, "));
    // PedidoPendente takes no stock table, so its result belongs to the item as a whole. It is
    // called on the row of table 0 only, and the other rows give 0 to the MAX.
    s.Add(QStringLiteral("      MAX(CASE MUL.CODTAB WHEN 0 THEN PedidoPendente(DAT.CODFIL,DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM)"));
    s.Add(QStringLiteral("                             ELSE 0"));
    s.Add(QStringLiteral("      END) AS QTDPED,"));
    s.Add(QStringLiteral("      MAX(SaldoEmTransito(DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM,DAT.CODMUL,DAT.CODFIL)) AS EM_TRANSITO,"));
    s.Add(QStringLiteral("      MAX(SaldoVinculoFuturo(DAT.CODFIL,NULL,DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM,DAT.CODMUL)) AS NF_PENDENTE,"));
    const QString data = QStringLiteral("TO_DATE( '") + dataSaldo + QStringLiteral("', 'DD/MM/YYYY')");
    for (int k = 1; k <= 5; ++k)
        s.AddFmt(QStringLiteral("      CustoMedio(DAT.CODFIL,DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM,%s,%s) AS CUSTOMEDIO%s,"),
                 true, {num(k), data, num(k)});
    s.Add(QStringLiteral("      DAT.FILMAT,DAT.CODMAT,DAT.CODCOR,DAT.CODTAM"));
    s.Add(QStringLiteral("  from (select PRO.REFPRO, PRO.FILMAT, PRO.CODMAT, PRO.CODCOR, PRO.CODTAM, PRO.CODFIL,"));
    // An item with no movement up to the date has a null CODMUL and is placed in table 0, so the
    // inner join with TD_MUL can still match it. Its DATMOV stays null, the join back to TR_MOV
    // finds nothing, and the COALESCE calls make its balance 0.
    s.Add(QStringLiteral("               max(MOV.DATMOV) as DATMOV, COALESCE(MOV.CODMUL,0) AS CODMUL"));
    s.Add(QStringLiteral("          from (SELECT GRA.REFPRO, GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM, FIL.CODFIL"));
    s.Add(QStringLiteral("                  FROM TT_GRA GRA, TD_FIL FIL"));
    s.AddFmt(QStringLiteral("                  WHERE GRA.REFPRO = %s AND FIL.FILATI = 'T') PRO"), true, {QuotedStr(ref)});
    s.Add(QStringLiteral("                LEFT JOIN TR_MOV MOV ON MOV.FILMAT = PRO.FILMAT AND MOV.CODMAT = PRO.CODMAT"));
    s.Add(QStringLiteral("                                    AND MOV.CODCOR = PRO.CODCOR AND MOV.CODTAM = PRO.CODTAM"));
    // The limit is the last second of the day, so movements with a time of day on the balance date
    // are counted. The condition belongs to the join: in a WHERE it would drop the items without
    // movements.
    s.AddFmt(QStringLiteral("                                    AND MOV.CODFIL = PRO.CODFIL AND MOV.DATMOV <= TO_DATE( '%s 23:59:59', 'DD/MM/YYYY HH24:MI:SS')"),
             true, {dataSaldo});
    s.Add(QStringLiteral("         group by MOV.CODFIL, MOV.CODMUL, PRO.REFPRO, PRO.FILMAT, PRO.CODMAT, PRO.CODCOR, PRO.CODTAM, PRO.CODFIL"));
    s.Add(QStringLiteral("        ) DAT INNER JOIN TD_MUL MUL ON MUL.CODTAB = DAT.CODMUL"));
    s.Add(QStringLiteral("  LEFT JOIN TR_MOV MOV ON MOV.CODFIL = DAT.CODFIL AND MOV.FILMAT = DAT.FILMAT"));
    s.Add(QStringLiteral("                      AND MOV.CODMAT = DAT.CODMAT AND MOV.CODCOR = DAT.CODCOR"));
    // Joining back on the exact date and time found by the inner query picks the last movement.
    // The balance is right as long as one item, branch and stock table has a single movement at
    // that moment; two would both be summed.
    s.Add(QStringLiteral("                      AND MOV.CODTAM = DAT.CODTAM AND DAT.DATMOV = MOV.DATMOV"));
    s.Add(QStringLiteral("                      AND DAT.CODMUL = MOV.CODMUL"));
    // TT_ICO is joined twice, once for the cost item and once for the freight item of the
    // movement. Both are left joins, so a movement without one of them keeps its balance and only
    // the cost is null.
    s.Add(QStringLiteral("  LEFT JOIN TT_ICO ICO ON MOV.FILICO = ICO.CODFIL AND MOV.SEQICO = ICO.SEQUEN"));
    s.Add(QStringLiteral("                      AND MOV.NUMICO = ICO.NUMITE"));
    s.Add(QStringLiteral("  LEFT JOIN TT_ICO FRE ON MOV.FILFRE = FRE.CODFIL AND MOV.SEQFRE = FRE.SEQUEN"));
    s.Add(QStringLiteral("                      AND MOV.NUMFRE = FRE.NUMITE"));
    s.Add(QStringLiteral(" group by DAT.CODFIL, DAT.FILMAT, DAT.CODMAT, DAT.CODCOR, DAT.CODTAM, DAT.REFPRO"));
    s.Add(QStringLiteral(" order by DAT.codfil asc"));
}

// An active stock table as CarregaSaldosGrid reads it. Its place in the list plus 1 is the number
// in its column names, and desmul is the group name of those columns.
struct TabelaEstoque {
    int codtab;
    QString desmul;
};

} // namespace

// Chooses between the two statements with the server's day given by the caller, so it runs no
// query itself. The history is used only when today is later than the cut date: with a cut date of
// 10/05/2024 the current balances still serve on 10/05/2024, and the history from 11/05/2024 on.
// The kit flag has no effect on the history.
QString MontaSQLSaldoMultiploEm(const QDate &hojeServidor, const QString &referencia,
                                const QList<int> &tabelas, bool kit, const QDate &dataCorte,
                                const QDate &dataSaldo)
{
    Query q;   // only holds the text
    TSqlAdd s(q);
    const QString ref = referencia.trimmed();
    if (hojeServidor > dataCorte)
        sqlSaldoHistorico(s, ref, tabelas, dataCurta(dataSaldo));
    else
        sqlSaldoAtual(s, ref, tabelas, kit, dataCurta(dataSaldo));
    return q.SQL().Text();
}

QString MontaSQLSaldoMultiplo(const QString &referencia, const QList<int> &tabelas, bool kit,
                              const QDate &dataCorte, const QDate &dataSaldo)
{
    // Costs one trip to the database for the day. An error there reaches the caller, as nothing is
    // caught here.
    return MontaSQLSaldoMultiploEm(diaDoServidor(), referencia, tabelas, kit, dataCorte, dataSaldo);
}

// Reads the active stock tables and whether the text names a kit, builds the statement from both,
// describes the columns in grid, then opens query and sums the rows. On success query stays open
// on its first row. On an Exception the user sees a message, which is also logged, and the result
// is false; grid may then be partly filled, or still hold its former content if the error came
// before Limpa.
bool CarregaSaldosGrid(Query &query, TSaldosGrid &grid, const QString &texto)
{
    try {
        std::vector<TabelaEstoque> ativas;
        bool kit = false;
        {
            Query mul(&SharedDatabase());
            // in code order, so that the columns keep one order from one search to the next
            mul.SQL().SetText(QStringLiteral("SELECT CODTAB, DESMUL, MULATI FROM TD_MUL ORDER BY CODTAB"));
            mul.Open();
            for (; !mul.Eof(); mul.Next())
                if (mul.FieldByName(QStringLiteral("MULATI")).AsString() == QLatin1String("T"))
                    ativas.push_back({mul.FieldByName(QStringLiteral("CODTAB")).AsInteger(),
                                      mul.FieldByName(QStringLiteral("DESMUL")).AsString()});
            // Kit or not is decided once for the whole search, so all the columns of the statement
            // take the same form. One row is enough; the fetched values are not used.
            Query k(&SharedDatabase());
            TSqlAdd sk(k);
            sk.Add(QStringLiteral("SELECT GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM"));
            sk.Add(QStringLiteral("  FROM TT_GRA GRA INNER JOIN TT_KIT KIT ON GRA.FILMAT = KIT.FILMAT"));
            sk.Add(QStringLiteral("                                     AND GRA.CODMAT = KIT.CODMAT"));
            sk.Add(QStringLiteral("                                     AND GRA.CODCOR = KIT.CODCOR"));
            sk.Add(QStringLiteral("                                     AND GRA.CODTAM = KIT.CODTAM"));
            sk.Add(QStringLiteral(" WHERE GRA.REFPRO = ") + QuotedStr(texto.trimmed()));
            k.Open();
            kit = !k.IsEmpty();
        }

        // The query belongs to the caller and may still be open from an earlier search, so it is
        // closed before its text changes.
        query.Close();
        TSqlAdd s = TSqlAdd::CreateUni(query, false);
        s.Add(QStringLiteral("SELECT GRA.REFPRO, GRA.CODFIL,"));
        for (size_t i = 0; i < ativas.size(); ++i) {
            const QString cod = num(ativas[i].codtab);
            const QString n = num(qint64(i) + 1);
            if (!kit) {
                s.AddFmt(QStringLiteral("       SUM(CASE MUL.CODTAB WHEN %s THEN"), true, {cod});
                s.Add(QStringLiteral("           SAL.QTDEST"));
                s.Add(QStringLiteral("                                  ELSE 0"));
                s.AddFmt(QStringLiteral("           END) AS QTD%s,"), true, {n});
                s.AddFmt(QStringLiteral("       SUM(CASE MUL.CODTAB WHEN %s THEN SAL.RESERV"), true, {cod});
                s.Add(QStringLiteral("                                  ELSE 0"));
                s.AddFmt(QStringLiteral("           END) AS RES%s,"), true, {n});
                s.AddFmt(QStringLiteral("       SUM(CASE MUL.CODTAB WHEN %s THEN"), true, {cod});
                s.Add(QStringLiteral("           COALESCE(SAL.QTDEST,0) - COALESCE(SAL.RESERV,0)"));
                s.Add(QStringLiteral("                                  ELSE 0"));
                s.AddFmt(QStringLiteral("           END) AS SLD%s,"), true, {n});
            } else {
                // A kit's balance is worked out by SALDOKIT at the present moment and cut to whole
                // kits: a result of 7.9 gives QTD 7, and with 2 reserved SLD is 7 - 2 = 5. There
                // is no ELSE here, so a group without this stock table gives null rather than 0.
                s.AddFmt(QStringLiteral("       SUM(CASE MUL.CODTAB WHEN %s THEN COALESCE(TRUNC(SALDOKIT(Agora(),GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM,GRA.CODFIL,sal.codmul)),0) END) AS QTD%s, "),
                         true, {cod, n});
                s.AddFmt(QStringLiteral("       SUM(CASE MUL.CODTAB WHEN %s THEN COALESCE(SAL.RESERV,0) END ) AS RES%s,"), true, {cod, n});
                s.AddFmt(QStringLiteral("       SUM(CASE MUL.CODTAB WHEN %s THEN COALESCE(TRUNC(SALDOKIT(Agora(),GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM,GRA.CODFIL,sal.codmul)),0) - COALESCE(SAL.RESERV,0) END ) AS SLD%s, "),
                         true, {cod, n});
            }
            // Stands outside an aggregate, which is why GRA.LOCALI has to be in the group by list
            // below along with the SAL columns used here. The CAST fixes the column as text of at
            // most 40 characters.
            s.AddFmt(QStringLiteral("       CAST(BuscaLocalizacao(SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, SAL.CODFIL, %s, GRA.LOCALI) AS VARCHAR(40)) AS LOC%s, "),
                     true, {cod, n});
        }
        // As in the history statement, the pending order is asked for on the row of stock table 0
        // only. The item's GRA columns are not in the group by list, so this call and the four key
        // columns after it need an aggregate.
        s.Add(QStringLiteral("       MAX(CASE  SAL.CODMUL WHEN 0 THEN PedidoPendente(GRA.CODFIL,GRA.FILMAT,GRA.CODMAT,"));
        s.Add(QStringLiteral("                                                   GRA.CODCOR,GRA.CODTAM)"));
        s.Add(QStringLiteral("                               ELSE 0"));
        s.Add(QStringLiteral("       END) AS QTDPED,"));
        s.Add(QStringLiteral("       MIN(GRA.FILMAT) AS FILMAT,"));
        s.Add(QStringLiteral("       MIN(GRA.CODMAT) AS CODMAT,"));
        s.Add(QStringLiteral("       MIN(GRA.CODCOR) AS CODCOR,"));
        s.Add(QStringLiteral("       MIN(GRA.CODTAM) AS CODTAM"));
        s.Add(QStringLiteral("  FROM ("));
        const QString valor = QuotedStr(texto);
        const QString selecao = QStringLiteral("        SELECT GRA.REFPRO, GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM, FIL.CODFIL, GRA.LOCALI");
        const QString origem = QStringLiteral("          FROM TD_FIL FIL CROSS JOIN TT_GRA GRA");
        const QString filialAtiva = QStringLiteral("           AND FIL.FILATI = 'T'");
        // The typed text is looked up in three ways: as the item's own reference, as the base
        // reference of its product (which brings all the items of that product), and as a bar code
        // in TT_EAN. All three parts must select the same columns in the same order for UNION ALL,
        // so they share selecao and origem.
        s.Add(selecao);
        s.Add(origem);
        s.AddFmt(QStringLiteral("         WHERE GRA.REFPRO = %s"), true, {valor});
        s.Add(filialAtiva);
        s.Add(QStringLiteral("        UNION ALL"));
        s.Add(selecao);
        s.Add(origem);
        s.Add(QStringLiteral("               INNER JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT"));
        s.AddFmt(QStringLiteral("         WHERE PRO.REFBAS = %s"), true, {valor});
        s.Add(filialAtiva);
        s.Add(QStringLiteral("        UNION ALL"));
        s.Add(selecao);
        s.Add(origem);
        s.Add(QStringLiteral("               INNER JOIN TT_EAN EAN ON EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT"));
        s.Add(QStringLiteral("                                    AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM"));
        s.AddFmt(QStringLiteral("         WHERE EAN.CODEAN = %s"), true, {valor});
        s.Add(filialAtiva);
        s.Add(QStringLiteral("           ) GRA"));
        s.Add(QStringLiteral("       LEFT OUTER JOIN TT_SAL SAL ON GRA.CODFIL = SAL.CODFIL  AND GRA.FILMAT = SAL.FILMAT"));
        s.Add(QStringLiteral("                                 AND GRA.CODMAT = SAL.CODMAT AND GRA.CODCOR = SAL.CODCOR"));
        s.Add(QStringLiteral("                                 AND GRA.CODTAM = SAL.CODTAM"));
        s.Add(QStringLiteral("       LEFT OUTER JOIN TD_MUL MUL ON SAL.CODMUL = MUL.CODTAB"));
        s.Add(QStringLiteral(" group by SAL.CODFIL, SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM, GRA.REFPRO, GRA.CODFIL,"));
        s.Add(QStringLiteral("          GRA.LOCALI"));
        s.Add(QStringLiteral(" order by sal.codfil asc"));
        // The statement has to be complete in the query before Open is called below.
        s.Flush();

        // From here grid describes the new search. The suffixes must follow the same order as the
        // loop that wrote the statement, since the fields are looked up by these names after Open.
        // With two active tables CamposTotalizados gets 2 * 3 + 1 = 7 names; LOC is text and is
        // left out of it.
        grid.Limpa();
        grid.Colunas << QStringLiteral("CODFIL\t3\t Filial \t\t");
        for (size_t i = 0; i < ativas.size(); ++i) {
            const QString n = num(qint64(i) + 1);
            const QString &grupo = ativas[i].desmul;
            grid.Colunas << QStringLiteral("QTD") + n + QStringLiteral("\t10\tSaldo\tF\t") + grupo
                         << QStringLiteral("RES") + n + QStringLiteral("\t10\tReserva~Atual\tF\t") + grupo
                         << QStringLiteral("SLD") + n + QStringLiteral("\t10\tSaldo~Real\tF\t") + grupo
                         << QStringLiteral("LOC") + n + QString::fromUtf8("\t30\tLocalizações\tF\t") + grupo;
            grid.CamposTotalizados << QStringLiteral("QTD") + n << QStringLiteral("RES") + n
                                   << QStringLiteral("SLD") + n;
        }
        grid.Colunas << QStringLiteral("QTDPED\t10\tPedido~Pendente\t\t") << QStringLiteral("DESMUL\t30\tEstoque\t\t");
        grid.CamposTotalizados << QStringLiteral("QTDPED");

        // The fields are looked up by name only after Open, when the columns of the result exist.
        query.Open();
        for (const QString &campo : std::as_const(grid.CamposTotalizados))
            FormataCampoNumerico(&query.FieldByName(campo), 7, 4, true, 0);

        // Each total is set to 0 first, so a search without rows still has an entry, and a footer,
        // for each summed field.
        for (const QString &campo : std::as_const(grid.CamposTotalizados))
            grid.Totais[campo] = 0;
        for (query.First(); !query.Eof(); query.Next())
            for (const QString &campo : std::as_const(grid.CamposTotalizados))
                grid.Totais[campo] += query.FieldByName(campo).AsFloat();
        // The summing loop leaves the query at its end; the grid needs it back at the first row.
        query.First();
        for (const QString &campo : std::as_const(grid.CamposTotalizados))
            grid.Rodapes[campo] = Format(QStringLiteral("%.4n"), {grid.Totais.value(campo)});
        return true;
    } catch (const Exception &e) {
        ExibeMensagem(QStringLiteral("Ocorreu um erro ao buscar Saldo de Estoque\n\r") + e.Message(),
                      QStringLiteral("Erro"), TipoMensagem::Erro);
        return false;
    }
}

// Tells whether an item of this reference has a row in TT_KIT. Surrounding spaces are ignored on
// both sides of the comparison. Errors of the query reach the caller.
bool ReferenciaEhKit(const QString &referencia)
{
    Query q(&SharedDatabase());
    TSqlAdd s(q);
    s.Add(QStringLiteral("SELECT GRA.FILMAT,GRA.CODMAT,GRA.CODCOR,GRA.CODTAM"));
    s.Add(QStringLiteral("  FROM TT_GRA GRA INNER JOIN TT_KIT KIT ON GRA.FILMAT = KIT.FILMAT"));
    s.Add(QStringLiteral("                                     AND GRA.CODMAT = KIT.CODMAT"));
    s.Add(QStringLiteral("                                     AND GRA.CODCOR = KIT.CODCOR"));
    s.Add(QStringLiteral("                                     AND GRA.CODTAM = KIT.CODTAM"));
    s.Add(QStringLiteral(" WHERE TRIM(GRA.REFPRO) = ") + QuotedStr(referencia.trimmed()));
    q.Open();
    return !q.IsEmpty();
}

// Balance of one lot in one stock table, read on the given connection. No row and a null quantity
// both give 0, so a caller can't tell an unknown lot from an empty one. If there were several
// rows, only the first would be read.
double SaldoLote(Connection &conexao, const QString &codfil, const QString &fillot,
                 const QString &seqlot, int codmul)
{
    // The unique_ptr deletes the query on every way out, also when Open raises.
    std::unique_ptr<Query> q(TFuncoesUniDAC::CriaQuery(nullptr, &conexao));
    TSqlAdd s = TSqlAdd::CreateUni(*q, true);
    s.Add(QStringLiteral("SELECT COALESCE(SLT.QTDEST ,0) AS QTDEST"));
    s.Add(QStringLiteral("  FROM TV_SLT SLT"));
    s.AddFmt(QStringLiteral(" WHERE CODFIL = %s"), true, {QuotedStr(codfil)});
    s.AddFmt(QStringLiteral("   AND FILLOT = %s"), true, {QuotedStr(fillot)});
    s.AddFmt(QStringLiteral("   AND SEQLOT = %s"), true, {QuotedStr(seqlot)});
    s.AddFmt(QStringLiteral("   AND CODMUL = %s"), true, {num(codmul)});
    s.Flush();
    q->Open();
    return q->IsEmpty() ? 0.0 : q->FieldByName(QStringLiteral("QTDEST")).AsFloat();
}

// Real balance of one item in a branch and stock table. It runs two statements on one query
// object: the first tells whether the item is a kit, the second reads either SaldoKit or the
// SALREA column of TV_SLE. An item without a row in TV_SLE gives 0, for kits too, because the kit
// function is called from a row of that view.
double SaldoRealItem(Connection &conexao, const QString &filmat, const QString &codmat,
                     int codcor, int codmul, int codtam, const QString &codfil)
{
    std::unique_ptr<Query> q(TFuncoesUniDAC::CriaQuery(nullptr, &conexao));
    bool kit;
    {
        // The block ends the life of this text builder before a second one is made for the same
        // query, and the query is closed before its text is replaced.
        TSqlAdd s = TSqlAdd::CreateUni(*q, true);
        s.Add(QStringLiteral("SELECT KIT.QTDITE"));
        s.Add(QStringLiteral("  FROM TT_GRA GRA INNER JOIN TT_KIT KIT ON GRA.FILMAT = KIT.FILMAT"));
        s.Add(QStringLiteral("                                     AND GRA.CODMAT = KIT.CODMAT"));
        s.Add(QStringLiteral("                                     AND GRA.CODCOR = KIT.CODCOR"));
        s.Add(QStringLiteral("                                     AND GRA.CODTAM = KIT.CODTAM"));
        s.AddFmt(QStringLiteral(" WHERE GRA.FILMAT = %s"), true, {QuotedStr(filmat)});
        s.AddFmt(QStringLiteral("   AND GRA.CODMAT = %s"), true, {QuotedStr(codmat)});
        s.AddFmt(QStringLiteral("   AND GRA.CODCOR = '%s'"), true, {num(codcor)});
        s.AddFmt(QStringLiteral("   AND GRA.CODTAM = '%s'"), true, {num(codtam)});
        s.Flush();
        q->Open();
        kit = !q->IsEmpty();
        q->Close();
    }
    TSqlAdd s = TSqlAdd::CreateUni(*q, true);
    // TRUNC takes the time off the date, so the kit is worked out for the day.
    if (kit)
        s.Add(QStringLiteral("SELECT SaldoKit(TRUNC(Agora()),FILMAT,CODMAT,CODCOR,CODTAM,CODFIL,CODMUL) AS SALKIT "));
    else
        s.Add(QStringLiteral("SELECT SALREA     "));
    s.Add(QStringLiteral("  FROM TV_SLE"));
    s.AddFmt(QStringLiteral(" WHERE CODFIL = %s"), true, {QuotedStr(codfil)});
    s.AddFmt(QStringLiteral("   AND FILMAT = %s"), true, {QuotedStr(filmat)});
    s.AddFmt(QStringLiteral("   AND CODMAT = %s"), true, {QuotedStr(codmat)});
    s.AddFmt(QStringLiteral("   AND CODCOR = %s"), true, {num(codcor)});
    s.AddFmt(QStringLiteral("   AND CODMUL = %s"), true, {num(codmul)});
    // In the view codtam is matched with TAMORI, while the kit lookup above matches it with
    // CODTAM.
    s.AddFmt(QStringLiteral("   AND TAMORI = %s"), true, {num(codtam)});
    s.Flush();
    q->Open();
    if (q->IsEmpty())
        return 0.0;
    // Both forms of the statement select a single column under different names, so it is read by
    // position.
    return q->Fields(0).AsFloat();
}

// ---- characteristics ----

namespace {

// The characteristics by use letter, each entry being "code;name;" in display order. One copy
// serves the whole program and is created at first use. It has no lock, so its users must not run
// at the same time in different threads.
QMap<QChar, QStringList> &cacheCaracteristicas()
{
    static QMap<QChar, QStringList> cache;
    return cache;
}

// What sqlCaracteristicas needs to know about one kind of owner. A new kind needs a description
// like the four below and its letter in the loop of CarregaCaracteristicas; without the letter its
// cache entry is missing and the result is the statement without rows.
struct UsoCaracteristica {
    // Both the key of the cache and the value of USODET that selects the characteristics in
    // TD_CRT.
    QChar uso;
    QString tabela;             // the value table
    QStringList colunas;        // the owner's key columns
    int colunasChave;           // how many key values make the CHAVE text
    QString vazia;              // the statement that selects no row
};

const UsoCaracteristica &usoProduto()
{
    static const UsoCaracteristica u{QLatin1Char('P'), QStringLiteral("TT_CRTXPRO"),
                                     {QStringLiteral("FILMAT"), QStringLiteral("CODMAT")}, 2,
                                     QStringLiteral("SELECT FILMAT, CODMAT FROM TT_CRTXPRO WHERE 1=0")};
    return u;
}
// All four columns filter the values, but only the first two make up the CHAVE text.
const UsoCaracteristica &usoGrade()
{
    static const UsoCaracteristica u{QLatin1Char('G'), QStringLiteral("TT_CRTXGRA"),
                                     {QStringLiteral("FILMAT"), QStringLiteral("CODMAT"), QStringLiteral("CODCOR"), QStringLiteral("CODTAM")}, 2,
                                     QStringLiteral("SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TT_CRTXGRA  WHERE 1=0")};
    return u;
}
const UsoCaracteristica &usoCliente()
{
    static const UsoCaracteristica u{QLatin1Char('C'), QStringLiteral("TT_CRTXCLI"),
                                     {QStringLiteral("FILCLI"), QStringLiteral("CODCLI")}, 2,
                                     QStringLiteral("SELECT FILCLI, CODCLI FROM TT_CRTXCLI  WHERE 1=0")};
    return u;
}
// Here all four key values make up CHAVE, and NUMEND, the fourth, is the one compared through
// valorNumerico.
const UsoCaracteristica &usoEndereco()
{
    static const UsoCaracteristica u{QLatin1Char('E'), QStringLiteral("TT_CRTXEND"),
                                     {QStringLiteral("FILCLI"), QStringLiteral("CODCLI"), QStringLiteral("FILEND"), QStringLiteral("NUMEND")}, 4,
                                     QStringLiteral("SELECT FILCLI, CODCLI, FILEND, NUMEND FROM TT_CRTXEND WHERE 1=0")};
    return u;
}

// A double-quoted alias, quotes inside doubled.
QString apelido(const QString &nome)
{
    QString n = nome;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The fourth key value is compared unquoted (a number); anything else is quoted.
QString valorNumerico(const QString &valor)
{
    bool ok = false;
    valor.trimmed().toLongLong(&ok);
    // " 12 " becomes 12 and "12A" becomes '12A'. The digits are returned as typed, so "007" stays
    // 007.
    return ok ? valor.trimmed() : QuotedStr(valor);
}

// Returns the text of a SELECT made of constants: one row for the owner, its key columns first,
// then one column per cached characteristic, named after it. The values are read here and turned
// from rows into columns in memory, so the text is a snapshot and later changes in the database do
// not show in it. With blank keys, nothing cached or nothing found it returns the statement that
// selects no row.
QString sqlCaracteristicas(const UsoCaracteristica &u, const QStringList &valores)
{
    // QStringList::value gives an empty text past the end of the list, so fewer than four values
    // are accepted here and below.
    const QString todos = QString(valores.value(0) + valores.value(1) + valores.value(2) + valores.value(3)).trimmed();
    const auto &cache = cacheCaracteristicas();
    if (todos.isEmpty() || !cache.contains(u.uso))
        return u.vazia;
    const QStringList lista = cache.value(u.uso);

    // The parts are joined without a separator: "1" and "250" give "1250".
    QString chave;
    for (int i = 0; i < u.colunasChave; ++i)
        chave += valores.value(i);
    chave = chave.trimmed();

    Query q(&SharedDatabase());
    TSqlAdd s(q);
    s.AddFmt(QStringLiteral("SELECT TO_CHAR(%s) AS CHAVE,  "), true, {QuotedStr(chave)});
    for (int i = 0; i < u.colunas.size(); ++i)
        s.AddFmt(QStringLiteral("       TO_CHAR(%s) AS %s,     "), true, {QuotedStr(valores.value(i)), u.colunas.at(i)});
    // The code is padded to five digits, 7 becoming 00007, exactly as CarregaCaracteristicas
    // writes it in the cache. The two forms must stay alike, since the values are matched to the
    // cached codes as text.
    s.AddFmt(QStringLiteral("       LPAD(TO_CHAR(DCRT.CODTAB),%s,'0') AS CODCRT,"), true, {QStringLiteral("5")});
    s.Add(QStringLiteral("       DCRT.DESCRT AS DESCRT,"));
    s.Add(QStringLiteral("       CXT.DESCRT AS VLRCRT"));
    s.AddFmt(QStringLiteral("  FROM TD_CRT DCRT LEFT JOIN %s CXT ON DCRT.CODTAB = CXT.CODCRT "), true, {u.tabela});
    s.Add(QStringLiteral("                                   AND DCRT.USODET = CXT.USODET "));
    // The owner's key belongs to the join and not to the WHERE: a characteristic for which this
    // owner has no value still comes back, with a null VLRCRT. The first three key values are
    // compared as quoted text, the fourth through valorNumerico.
    for (int i = 0; i < u.colunas.size(); ++i) {
        if (i < 3)
            s.AddFmt(QStringLiteral("                                   AND CXT.%s=%s"), true, {u.colunas.at(i), QuotedStr(valores.value(i))});
        else
            s.AddFmt(QStringLiteral("                                   AND CXT.%s=%s"), true, {u.colunas.at(i), valorNumerico(valores.value(i))});
    }
    s.AddFmt(QStringLiteral(" WHERE DCRT.USODET = %s"), true, {QuotedStr(QString(u.uso))});
    s.Add(QStringLiteral(" ORDER BY"));
    for (const QString &c : u.colunas)
        s.AddFmt(QStringLiteral("          CXT.%s,"), true, {c});
    s.Add(QStringLiteral("          DCRT.ORDCRT"));
    q.Open();

    // The characteristics of the cache: code and name.
    QStringList codigos, nomes;
    // An entry such as "00007;Cor;" gives the code 00007 and the name Cor. The two lists run in
    // parallel, so the same index means the same characteristic.
    for (const QString &entrada : lista) {
        const QStringList partes = entrada.split(QLatin1Char(';'));
        codigos << partes.value(0);
        nomes << partes.value(1);
    }

    // One row per key, in the order the keys first come; the values by characteristic code.
    QStringList ordemChaves;
    QMap<QString, QStringList> chaveValores;
    QMap<QString, QMap<QString, QVariant>> valoresPorChave;
    for (q.First(); !q.Eof(); q.Next()) {
        const QString k = q.FieldByName(QStringLiteral("CHAVE")).AsString();
        // The key columns are the same on all rows of one key, so they are taken from its first
        // row only. CHAVE is a constant of the statement above, so in practice one key comes back.
        if (!chaveValores.contains(k)) {
            ordemChaves << k;
            QStringList kv;
            for (const QString &c : u.colunas)
                kv << q.FieldByName(c).AsString();
            chaveValores.insert(k, kv);
        }
        const Field &v = q.FieldByName(QStringLiteral("VLRCRT"));
        // A null is not stored; the missing entry becomes a null literal below. If a code came
        // twice for one key, the later value would replace the earlier.
        if (!v.IsNull())
            valoresPorChave[k][q.FieldByName(QStringLiteral("CODCRT")).AsString()] = v.AsString();
    }

    QStringList linhas;
    for (const QString &k : std::as_const(ordemChaves)) {
        // Builds a row such as: SELECT '1' AS "FILMAT",'250' AS "CODMAT", 'Azul' AS "Cor", null AS
        // "Peso" FROM DUAL.
        QString linha = QStringLiteral("SELECT ");
        const QStringList kv = chaveValores.value(k);
        for (int i = 0; i < u.colunas.size(); ++i) {
            if (i > 0)
                linha += QLatin1Char(',');
            linha += QuotedStr(kv.value(i)) + QStringLiteral(" AS ") + apelido(u.colunas.at(i));
        }
        // QMap::value returns a temporary copy. The reference keeps that one copy alive, so
        // constFind and constEnd below refer to the same map.
        const auto &vals = valoresPorChave.value(k);
        // Goes by the cached list and not by the rows read, so the columns and their order depend
        // only on the cache, and several rows would fit together under UNION ALL.
        for (int i = 0; i < codigos.size(); ++i) {
            const auto it = vals.constFind(codigos.at(i));
            linha += QStringLiteral(", ")
                     + (it == vals.constEnd() ? QStringLiteral("null") : QuotedStr(it->toString()))
                     + QStringLiteral(" AS ") + apelido(nomes.at(i));
        }
        linha += QStringLiteral(" FROM DUAL");
        linhas << linha;
    }
    // The cache had characteristics for this use, but the table no longer returned any.
    if (linhas.isEmpty())
        return u.vazia;
    QString sql = linhas.join(QStringLiteral(" UNION ALL "));
    // Applies to the whole text, values and column names included: a stored a\b comes out as a/b.
    sql.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return sql;
}

} // namespace

// Fills the cache with one query per use letter, in ORDCRT order, which becomes the column order
// of the statements. The old content goes first, so if a query raises, only the uses read before
// it are present. Changes to TD_CRT show up after the next call.
void CarregaCaracteristicas()
{
    auto &cache = cacheCaracteristicas();
    cache.clear();
    for (const QChar uso : {QLatin1Char('P'), QLatin1Char('G'), QLatin1Char('C'), QLatin1Char('E')}) {
        Query q(&SharedDatabase());
        TSqlAdd s(q);
        s.AddFmt(QStringLiteral("SELECT LPAD(TO_CHAR(CODTAB),%s,'0') AS CODCRT, DESCRT "), true, {QStringLiteral("5")});
        s.Add(QStringLiteral("  FROM TD_CRT"));
        s.AddFmt(QStringLiteral(" WHERE USODET = '%s'"), true, {QString(uso)});
        s.Add(QStringLiteral(" ORDER BY ORDCRT"));
        q.Open();
        QStringList lista;
        for (; !q.Eof(); q.Next())
            lista << q.FieldByName(QStringLiteral("CODCRT")).AsString() + QLatin1Char(';')
                         + q.FieldByName(QStringLiteral("DESCRT")).AsString().remove(QLatin1Char(';'))
                         + QLatin1Char(';');
        // A use without characteristics gets no entry at all, which is what makes
        // sqlCaracteristicas return its statement without rows.
        if (!lista.isEmpty())
            cache.insert(uso, lista);
    }
}

// After this the SQLCaracteristicas functions give statements without rows until
// CarregaCaracteristicas runs again.
void LiberaCaracteristicas() { cacheCaracteristicas().clear(); }

// Returns a list of its own, which a later clearing or reloading of the cache does not change. A
// letter that is not loaded gives an empty list.
QStringList CaracteristicasCarregadas(QChar uso) { return cacheCaracteristicas().value(uso); }

// v1 is compared with FILMAT and v2 with CODMAT. v3 and v4 reach neither the filter nor the
// columns; they only count in the test for all values being blank.
QString SQLCaracteristicasProduto(const QString &v1, const QString &v2, const QString &v3,
                                  const QString &v4)
{
    return sqlCaracteristicas(usoProduto(), {v1, v2, v3, v4});
}

// The values are, in order, FILMAT, CODMAT, CODCOR and CODTAM, and all four filter the result.
QString SQLCaracteristicasGrade(const QString &v1, const QString &v2, const QString &v3,
                                const QString &v4)
{
    return sqlCaracteristicas(usoGrade(), {v1, v2, v3, v4});
}

// v1 is compared with FILCLI and v2 with CODCLI; as for products, v3 and v4 only count in the test
// for blank values.
QString SQLCaracteristicasCliente(const QString &v1, const QString &v2, const QString &v3,
                                  const QString &v4)
{
    return sqlCaracteristicas(usoCliente(), {v1, v2, v3, v4});
}

// The values are, in order, FILCLI, CODCLI, FILEND and NUMEND.
QString SQLCaracteristicasEndereco(const QString &v1, const QString &v2, const QString &v3,
                                   const QString &v4)
{
    return sqlCaracteristicas(usoEndereco(), {v1, v2, v3, v4});
}

// Runs the search into a local description and then applies it to the grid. The grid is tied to
// the query even when the search failed, and the result tells the caller which it was. The grid
// keeps using the query afterwards, so the query has to outlive that use.
bool CarregaSaldosGrid(Query &query, DBGrid &grid, const QString &texto)
{
    TSaldosGrid saldos;
    const bool ok = CarregaSaldosGrid(query, saldos, texto);
    grid.SetDataSet(&query);
    // The list is empty when the search failed before describing its columns; the grid then keeps
    // the columns it had.
    if (!saldos.Colunas.isEmpty())
        grid.SetSelected(saldos.Colunas);
    grid.SetShowFooter(true);
    // The key is the field name, so each footer lands under the column it totals. After a failed
    // search there may be no footers to set.
    for (auto it = saldos.Rodapes.cbegin(); it != saldos.Rodapes.cend(); ++it)
        grid.SetFooterValue(it.key(), it.value());
    return ok;
}
