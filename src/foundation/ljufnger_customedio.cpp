/*
 * Builds one SELECT line by line in a scratch query that is never opened, and returns its text. An
 * inner union puts one opening balance row per item, computed by the database function CUSTOMEDIO,
 * before the movements; the outer select adds the item's classes and blanks out unit costs that
 * have no quantity behind them. umItem chooses the item filter, and agrupado chooses the source,
 * the period test and the order. Codes and dates are written in as literals, so the caller has no
 * parameters to bind.
 */
#include "foundation/ljufnger_customedio.h"

#include "foundation/ljusqlad.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include <QDate>
#include <QString>

QString SQLMovimentoCustoMedio(const QString &codfil, const QString &filmat, const QString &codmat,
                               int codcor, int codtam, const QDate &dataInicial,
                               const QDate &dataFinal, bool agrupado, bool umItem)
{
    // The pattern has to agree with the 'DD/MM/YYYY' mask of the TO_DATE calls: 5 March 2024
    // becomes 05/03/2024.
    const QString ini = dataInicial.toString(QStringLiteral("dd/MM/yyyy"));
    const QString fim = dataFinal.toString(QStringLiteral("dd/MM/yyyy"));
    const QString fil = QuotedStr(codfil);
    const QString fmt = QuotedStr(filmat);
    const QString cmt = QuotedStr(codmat);
    const QString cor = QString::number(codcor);
    const QString tam = QString::number(codtam);

    // Has no connection; it only collects the lines that s adds.
    Query rascunho;
    TSqlAdd s(rascunho);
    // 1. select list
    s.Add(QStringLiteral("select IPR.DEPART, IPR.CLASS1, IPR.CLASS2, IPR.CLASS3, IPR.CLASS4,"));
    s.Add(QStringLiteral("initcap(lower(cm.nature)) as nature,"));
    s.Add(QStringLiteral("cm.docume,cm.qtdmov,cm.tipmov,"));
    s.Add(QStringLiteral("cm.codfil,cm.filmat,cm.codmat,cm.codcor,cm.codtam,cm.datmov,cm.ord_cm,cm.vlrmov,"));
    // The opening row carries TIPMOV 'S', so its displayed date is null, while its datmov still
    // holds the first day for the period test and the order.
    s.Add(QStringLiteral("CASE WHEN TIPMOV<>'S' THEN cm.DATMOV END AS data,"));
    s.Add(QStringLiteral("cm.SAL_CM AS saldo,"));
    s.Add(QStringLiteral("cm.GER_FINANC,"));
    s.Add(QStringLiteral("cm.FIS_FINANC,"));
    s.Add(QStringLiteral("cm.GER_CUSTO,"));
    s.Add(QStringLiteral("cm.FIS_CUSTO,"));
    // A movement without quantity shows unit cost 0. The two averages below take the same unit
    // cost but depend on the balance instead.
    s.Add(QStringLiteral("CASE cm.QTDMOV WHEN 0 THEN 0 ELSE cm.GER_CUSTO_UNI END AS GER_CUSTO_UNI,"));
    s.Add(QStringLiteral("CASE cm.QTDMOV WHEN 0 THEN 0 ELSE cm.FIS_CUSTO_UNI END AS FIS_CUSTO_UNI,"));
    s.Add(QStringLiteral("CASE cm.SAL_CM WHEN 0 THEN 0 ELSE cm.GER_CUSTO_UNI END AS GER_MEDIO,"));
    s.Add(QStringLiteral("CASE cm.SAL_CM WHEN 0 THEN 0 ELSE cm.FIS_CUSTO_UNI END AS FIS_MEDIO"));
    // 2. the opening row
    s.Add(QStringLiteral("from (SELECT TO_CHAR('SALDO ANTERIOR') AS NATURE,"));
    // TO_CHAR(NULL) and TO_NUMBER(NULL) give the empty columns a type that fits the movements'
    // columns. The union pairs columns by position, so both select lists must keep the same order.
    s.Add(QStringLiteral("TO_CHAR(NULL) AS DOCUME,"));
    s.Add(QStringLiteral("0.00 AS QTDMOV,"));
    s.Add(QStringLiteral("0.00 AS GER_CUSTO,"));
    s.Add(QStringLiteral("0.00 AS FIS_CUSTO,"));
    s.Add(QStringLiteral("0.00 AS GER_CUSTO_UNI,"));
    s.Add(QStringLiteral("0.00 AS FIS_CUSTO_UNI,"));
    s.Add(QStringLiteral("TO_CHAR('S') AS TIPMOV,"));
    s.Add(QStringLiteral("CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,"));
    s.Add(QStringLiteral("DATMOV,"));
    // Both orders sort by abs(ord_cm), so 0 puts the opening row ahead of movements with another
    // number.
    s.Add(QStringLiteral("0 AS ORD_CM,"));
    s.Add(QStringLiteral("TO_NUMBER(NULL) AS VLRMOV,"));
    // The three calls differ only in the sixth argument: 1 for the balance, 5 and 3 for the two
    // financial values. They ask for the day before, so a period starting on 10/03 opens with the
    // figures of 09/03.
    s.Add(QStringLiteral("CUSTOMEDIO(CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,1,add_day(DATMOV,-1),'T','T') AS SAL_CM,"));
    s.Add(QStringLiteral("CUSTOMEDIO(CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,5,add_day(DATMOV,-1),'T','T') AS GER_FINANC,"));
    s.Add(QStringLiteral("CUSTOMEDIO(CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,3,add_day(DATMOV,-1),'T','T') AS FIS_FINANC,"));
    // With a null codser the detailed period test takes its else path and checks datmov.
    s.Add(QStringLiteral("cast(null as char(2)) as codser,"));
    s.Add(QStringLiteral("trunc(datmov) as datfis"));
    // 3. its source: the items of the branch's main stock
    s.Add(QStringLiteral("FROM (select codfil, filmat, codmat, codcor, codtam,"));
    s.AddFmt(QStringLiteral("TO_DATE('%s','DD/MM/YYYY') AS DATMOV"), true, {ini});
    s.Add(QStringLiteral("from tt_sal"));
    s.Add(QStringLiteral("where codmul=0"));
    s.AddFmt(QStringLiteral("and codfil = %s"), true, {fil});
    s.AddFmt(QStringLiteral("and filmat = %s"), umItem, {fmt});
    s.AddFmt(QStringLiteral("and codmat = %s"), umItem, {cmt});
    s.AddFmt(QStringLiteral("and codcor = %s"), umItem, {cor});
    s.AddFmt(QStringLiteral("and codtam = %s"), umItem, {tam});
    // Several tt_sal rows of one item collapse here, which leaves one opening row per item.
    s.Add(QStringLiteral("group by codfil, filmat, codmat, codcor, codtam) INT"));
    // An item whose balance on the first day is not above zero gets no opening row; its movements
    // still come through the union.
    s.Add(QStringLiteral("WHERE CUSTOMEDIO(CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,1,DATMOV)>0"));
    // 4. the movements
    s.Add(QStringLiteral("UNION ALL"));
    s.Add(QStringLiteral("SELECT NATURE, DOCUME, QTDMOV, GER_CUSTO, FIS_CUSTO, GER_CUSTO_UNI, FIS_CUSTO_UNI, TIPMOV,"));
    s.Add(QStringLiteral("CODFIL,FILMAT,CODMAT,CODCOR,CODTAM,DATMOV,"));
    s.Add(QStringLiteral("ORD_CM,VLRMOV, SAL_CM, GER_FINANC,FIS_FINANC, CODSER,DATFIS"));
    if (!agrupado) {
        s.Add(QStringLiteral("FROM tv_cusmed"));
    } else {
        s.Add(QStringLiteral("FROM tv_cusmedgru"));
        // The summary is selected by its exact pair of dates, so only rows stored for this very
        // period match.
        s.AddFmt(QStringLiteral("WHERE datini = TO_DATE('%s','DD/MM/YYYY')"), true, {ini});
        s.AddFmt(QStringLiteral("and datfim = TO_DATE('%s','DD/MM/YYYY')"), true, {fim});
    }
    // 5. the item's classes
    s.Add(QStringLiteral(") CM left join tv_ipr ipr on ipr.filmat = cm.filmat"));
    // It is a left join, so an item without a tv_ipr row stays in the result with null classes.
    s.Add(QStringLiteral("and ipr.codmat = cm.codmat"));
    s.Add(QStringLiteral("and ipr.codtam = cm.codtam"));
    s.Add(QStringLiteral("and ipr.codcor = cm.codcor"));
    // 6. which items
    if (umItem) {
        // Repeated although the opening rows are already limited, because the movements in the
        // union carry no item filter.
        s.AddFmt(QStringLiteral("where cm.codfil=%s"), true, {fil});
        s.AddFmt(QStringLiteral("and cm.filmat=%s"), true, {fmt});
        s.AddFmt(QStringLiteral("and cm.codmat=%s"), true, {cmt});
        s.AddFmt(QStringLiteral("and cm.codcor=%s"), true, {cor});
        s.AddFmt(QStringLiteral("and cm.codtam=%s"), true, {tam});
    } else {
        s.Add(QStringLiteral("where (cm.codfil,cm.filmat,cm.codmat,cm.codcor,cm.codtam) in ("));
        // The columns are also the grouping columns, so min() just returns their value.
        s.Add(QStringLiteral("select min(codfil) as codfil, min(filmat) as filmat, min(codmat) as codmat,"));
        s.Add(QStringLiteral("min(codcor) as codcor, min(codtam) as codtam"));
        s.Add(QStringLiteral("from tr_mov"));
        s.Add(QStringLiteral("where qtdven <> 0"));
        s.AddFmt(QStringLiteral("and codfil = %s"), true, {fil});
        // A row without a date counts as moved now, so it is included only when the period covers
        // the present.
        s.AddFmt(QStringLiteral("and coalesce(datmov,agora()) between TO_DATE('%s 00:00:00','DD/MM/YYYY HH24:MI:SS')"), true, {ini});
        s.AddFmt(QStringLiteral("and TO_DATE('%s 23:59:59','DD/MM/YYYY HH24:MI:SS')"), true, {fim});
        s.Add(QStringLiteral("group by codfil, filmat, codmat, codcor, codtam)"));
    }
    // 7. the period
    if (agrupado) {
        s.AddFmt(QStringLiteral("and datmov between TO_DATE('%s 00:00:00','DD/MM/YYYY HH24:MI:SS')"), true, {ini});
        s.AddFmt(QStringLiteral("and TO_DATE('%s 23:59:59','DD/MM/YYYY HH24:MI:SS')"), true, {fim});
    } else {
        // The "--" comments end at the line break, so these lines must stay separate; joined with
        // the next one, they would swallow the condition.
        s.Add(QStringLiteral("--Coloca um dia a mais antes e depois para filtrar no case abaixo (necesario para utilizar indice)"));
        s.AddFmt(QStringLiteral("and datmov between add_day(TO_DATE('%s 00:00:00','DD/MM/YYYY HH24:MI:SS'),-1)"), true, {ini});
        s.AddFmt(QStringLiteral("and add_day(TO_DATE('%s 23:59:59','DD/MM/YYYY HH24:MI:SS'),1)"), true, {fim});
        s.Add(QStringLiteral("--Este tratamento e para quando for CF/TK utilizar o dia fiscal"));
        // For March, a 'CF' row with datmov 01/04 and datfis 31/03 passes the widened range and
        // gives 1, while another series with the same dates gives 0. With datmov 02/04 the widened
        // range has already dropped it, whatever its datfis.
        s.Add(QStringLiteral("and case when codser in ('CF','TK') then"));
        s.AddFmt(QStringLiteral("case when datfis >= TO_DATE('%s 00:00:00','DD/MM/YYYY HH24:MI:SS') and"), true, {ini});
        s.AddFmt(QStringLiteral("datfis <= TO_DATE('%s 23:59:59','DD/MM/YYYY HH24:MI:SS')"), true, {fim});
        s.Add(QStringLiteral("then 1"));
        s.Add(QStringLiteral("else 0"));
        s.Add(QStringLiteral("end"));
        s.Add(QStringLiteral("else"));
        s.AddFmt(QStringLiteral("case when datmov >= TO_DATE('%s 00:00:00','DD/MM/YYYY HH24:MI:SS') and"), true, {ini});
        s.AddFmt(QStringLiteral("datmov <= TO_DATE('%s 23:59:59','DD/MM/YYYY HH24:MI:SS')"), true, {fim});
        s.Add(QStringLiteral("then 1"));
        s.Add(QStringLiteral("else 0"));
        s.Add(QStringLiteral("end"));
        s.Add(QStringLiteral("end = 1"));
    }
    // 8. order
    if (agrupado)
        s.Add(QStringLiteral("order by CM.filmat, CM.codmat, CM.codcor, CM.codtam, abs(CM.ord_cm),TRUNC(CM.DATMOV)"));
    else
        s.Add(QStringLiteral("order by trunc(datmov), abs(CM.ord_cm),DATMOV"));
    return rascunho.SQL().Text();
}
