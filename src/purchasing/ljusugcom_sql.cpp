// The purchase suggestion statement, written line by line from the outermost level in.
#include "purchasing/ljusugcom_sql.h"

#include "foundation/ljusqlad.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/stoppable.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kDataZero = u"30/12/1899"_s;

// Both texts must keep to the TO_DATE masks of the statement: dd/MM/yyyy for DD/MM/YYYY, and
// HH:mm:ss for HH24:MI:SS. In a Qt format MM is the month and mm the minutes.
QString dataTexto(const QDate &d) { return d.toString(u"dd/MM/yyyy"_s); }
QString dataHoraTexto(const QDateTime &d) { return d.toString(u"dd/MM/yyyy HH:mm:ss"_s); }

// Month i (1 to 13) in two digits and the offset that reaches it from the reference date.
QString dois(int i) { return QString::number(i).rightJustified(2, u'0'); }
QString desloc(int i) { return QString::number(-i); }

// The four lines comparing the grade-item key of two sides, the last one closed by fim.
void linhasItem(TSqlAdd &sql, const QString &a, const QString &b, const QString &fim = {})
{
    sql.Add(u"AND %1.FILMAT = %2.FILMAT"_s.arg(a, b));
    sql.Add(u"AND %1.CODMAT = %2.CODMAT"_s.arg(a, b));
    sql.Add(u"AND %1.CODCOR = %2.CODCOR"_s.arg(a, b));
    sql.Add(u"AND %1.CODTAM = %2.CODTAM%3"_s.arg(a, b, fim));
}

// The values bound to the statement, by parameter name.
using Valores = std::vector<std::pair<QString, QVariant>>;

// One placeholder per value of a list: ":NOME1, :NOME2, ..." each cast to the column's type.
QString lista(const QString &nome, const QString &tipo, const QVariantList &itens, Valores &v)
{
    // Two branches with nome FILIAL and tipo CHAR(3) give "CAST(:FILIAL1 AS CHAR(3)),
    // CAST(:FILIAL2 AS CHAR(3))" and put FILIAL1 and FILIAL2 into v. An empty list gives an empty
    // text, and IN () is not valid SQL, so the callers test the list first.
    QStringList partes;
    for (int i = 0; i < itens.size(); ++i) {
        const QString p = nome + QString::number(i + 1);
        partes << u"CAST(:%1 AS %2)"_s.arg(p, tipo);
        v.emplace_back(p, itens.at(i));
    }
    return partes.join(u", "_s);
}

QVariant textoOuNulo(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }
QVariant inteiroOuNulo(const std::optional<int> &n) { return n ? QVariant(*n) : QVariant(); }
// A typed limit of the supplier order: a whole number, or no limit when empty.
QVariant limiteOrdem(const QString &s)
{
    bool ok = false;
    // "12" gives 12; an empty text, "abc" or "1.5" fails toInt and gives NULL, which the BETWEEN
    // of the supplier order treats as an open end.
    const int n = s.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

} // namespace

QString FatorCrescimento(double crescimento)
{
    // A growth of 10 percent gives "1.1", 0 gives "1" and -100 gives "0". Fifteen significant
    // digits keep the binary tail of the double out of the text, and the decimal point does not
    // depend on the locale, as the CAST to NUMERIC needs.
    return QString::number(crescimento / 100.0 + 1.0, 'g', 15);
}

QStringList TextosComparativo()
{
    return {u"Estoque Mínimo"_s,
            u"Ponto de Pedido"_s,
            u"Média do Período Anterior"_s,
            u"Mesmo Período do Ano Anterior"_s,
            u"Sazonalidade"_s,
            u"Estoque Gôndola"_s,
            u"Estoque Máximo"_s};
}

QStringList ItensOrdenacao(const QStringList &nomesClasses)
{
    QStringList itens{u"Descrição e Divisão"_s, u"Referência"_s, u"Descrição e Sub-Divisão"_s,
                      u"Departamento"_s};
    for (int i = 0; i < 4; ++i) {
        const QString nome = i < nomesClasses.size() ? nomesClasses.at(i).trimmed() : QString();
        itens << (nome.isEmpty() ? u"Classe %1"_s.arg(i + 1) : nome);
    }
    return itens;
}

// Writes ten nested SELECTs from the outermost in, then closes them in reverse order. Rows travel
// the other way: the base level reads the tables, the levels above work out dates, order point,
// need and sales, and the outermost filters and sorts. T_4, T_7 and T_8 list their columns one by
// one, so a new base column must be added to each of them to reach the result; the other levels
// pass it on with an asterisk.
void MontaSQLSugestao(Query &alvo, const TConfiguracaoSugestao &cfg, QStringList *colunasFixas)
{
    if (colunasFixas)
        colunasFixas->clear();

    // These two answer different questions: porFilial decides between a row per branch and one for
    // the company, filtroFilial whether the branches are limited to a list. The grouping follows
    // the first, the branch argument of PONTODEPEDIDO the second.
    const bool porFilial = cfg.PorFilial();
    const bool filtroFilial = !cfg.filiais.isEmpty();
    const int m = cfg.meses;
    // The last argument of the sales and transfer routines together with the parenthesis that
    // closes the call, so the lines after it must not close it again. Company-wide the branch is
    // NULL.
    const QString filialT7 = porFilial ? u"T_7.CODFIL)"_s : u"NULL)"_s;
    const bool fornecedor = !cfg.codfor.isEmpty();
    Valores v;

    TSqlAdd sql = TSqlAdd::CreateUni(alvo, true);

    // ---- 1. outer level
    sql.Add(u"SELECT REF.*,"_s);
    sql.Add(u"REF.SUGCOM AS AUX_SUGCOM,"_s);
    sql.Add(u"CAST(REF.VENDA01+REF.VENDA02+REF.VENDA03+REF.VENDA04+"_s);
    sql.Add(u"REF.VENDA05+REF.VENDA06+REF.VENDA07+REF.VENDA08+"_s);
    sql.Add(u"REF.VENDA09+REF.VENDA10+REF.VENDA11+REF.VENDA12+"_s);
    sql.Add(u"REF.VENDA13 AS NUMERIC(9,0)) AS TOTVEN,"_s);
    // An average needs at least one month, so cfg.meses of 0 or less writes a constant. With 3 the
    // line reads ((REF.VENDA01+REF.VENDA02+REF.VENDA03)/3) AS MEDVEN. The month columns stop at
    // VENDA13, so cfg.meses must not go above 13.
    if (m <= 0) {
        sql.Add(u"0.00 AS MEDVEN, "_s);
    } else if (m == 1) {
        sql.Add(u"REF.VENDA01 AS MEDVEN,  "_s);
    } else {
        QStringList termos;
        for (int i = 1; i <= m; ++i)
            termos << u"REF.VENDA"_s + dois(i);
        sql.Add(u"(("_s + termos.join(u'+') + u")/"_s + QString::number(m) + u")"_s + u" AS MEDVEN, "_s);
    }
    // VENPER over DIASAV is the average sale, and the balance over that average tells how long the
    // stock lasts: with a VENPER of 60 and a DIASAV of 30 the average is 2, so a SALREA of 40
    // gives a TMPEST of 20, and a QTDPEN of 10 makes TMPEST2 25.
    sql.Add(u"(REF.VENPER / NVLZ(REF.DIASAV,1)) AS MEDPERAVA,"_s);
    sql.Add(u"((REF.SALREA)"_s);
    sql.Add(u"/ NVLZ((REF.VENPER / NVLZ(REF.DIASAV,1)),1)) AS TMPEST,"_s);
    sql.Add(u"REF.DATAVAFIM AS DATFIM,"_s);
    sql.Add(u"((REF.SALREA+REF.QTDPEN)"_s);
    sql.Add(u"/ NVLZ((REF.VENPER / NVLZ(REF.DIASAV,1)),1)) AS TMPEST2,"_s);
    sql.Add(u"CAST(:NOMEUSU AS VARCHAR(30)) AS NOMEUSU"_s);
    v.emplace_back(u"NOMEUSU"_s, cfg.usuario);
    sql.Add(u"FROM ("_s);

    // ---- 2. available need (REF)
    sql.Add(u"SELECT T_8.*,"_s);
    // The smaller of the need and the depot's free balance: a need of 50 with 30 free gives 30. A
    // negative balance is passed on as it is.
    sql.Add(u"CAST(CASE WHEN T_8.NECESS > T_8.SALREADEP"_s);
    sql.Add(u"THEN T_8.SALREADEP"_s);
    sql.Add(u"ELSE T_8.NECESS"_s);
    sql.Add(u"END AS NUMERIC(12,4)) AS NECESS_DISP"_s);
    sql.Add(u"FROM ("_s);

    // ---- 3. quantities and sales (T_8)
    sql.Add(u"SELECT T_7.PRECOV1, T_7.PRECOV2, T_7.QTDEST, T_7.QTDESTDEP,"_s);
    sql.Add(u"T_7.PTOPED, T_7.QTDMIN, T_7.QTDMAX,"_s);
    sql.Add(u"CAST(T_7.QTDPEN AS NUMERIC(20,4)) AS QTDPEN,"_s);
    sql.Add(u"T_7.RESERV, T_7.RESERVDEP, T_7.QTDMINDEP,"_s);
    sql.Add(u"T_7.QTDEST - T_7.RESERV AS SALREA,"_s);
    sql.Add(u"T_7.QTDEST + T_7.QTDPEN - T_7.RESERV AS SALPED,"_s);
    sql.Add(u"T_7.QTDESTDEP - T_7.RESERVDEP AS SALREADEP,"_s);
    // NECESS changes meaning at this level: it becomes the need plus QTDENC, while CRESCI and
    // SUGVEN keep the need alone. A need of 50 with a QTDENC of 5 leaves here as 55, 50 and 50,
    // and the NECESS > 0 filter of the outermost level tests the 55.
    sql.Add(u"(T_7.NECESS + T_7.QTDENC) AS NECESS, T_7.NECESS AS CRESCI,"_s);
    sql.Add(u"T_7.CODFIL, T_7.CODDEP, T_7.FILIAL,"_s);
    sql.Add(u"T_7.NECESS AS SUGVEN,"_s);
    sql.Add(u"T_7.UNICOM, T_7.UNIVEN, T_7.UNIDAD, T_7.UNIFOR,"_s);
    // All thirteen columns are written whatever cfg.meses says, since the outermost level names
    // each of them. A month beyond cfg.meses is a constant 0, which saves the call to TOTALVENDA
    // and adds nothing to TOTVEN.
    for (int i = 1; i <= 13; ++i) {
        if (m <= 0) {
            sql.Add(u"CAST(0.00 AS NUMERIC(9,0)) AS VENDA"_s + dois(i) + u","_s);
        } else if (i > m) {
            sql.Add(u"CAST(0 AS NUMERIC(9,0)) AS VENDA"_s + dois(i) + u", "_s);
        } else {
            // First and last day of month i, counted back from DATPERVEN. For 15/03/2024 and i =
            // 1, a month back is 15/02/2024, its last day 29/02/2024 and the day after 01/03/2024,
            // so VENDA01 covers the reference month itself, up to 31/03/2024, and VENDA02 covers
            // February.
            sql.AddFmt(u"CAST(TOTALVENDA(ADD_DAY(LAST_DAY(ADD_MONTHS(T_7.DATPERVEN,%s)),1),"_s, true, {desloc(i)});
            sql.AddFmt(u"LAST_DAY(ADD_DAY(LAST_DAY(ADD_MONTHS(T_7.DATPERVEN,%s)),1)),"_s, true, {desloc(i)});
            sql.Add(u"T_7.FILMAT,T_7.CODMAT,T_7.CODCOR,T_7.CODTAM,"_s);
            sql.Add(filialT7);
            // Transfers are added inside the same CAST, for the same month, item and branch.
            // VENPER further down follows the same option, so that the period's total and the
            // months count the same movements.
            if (cfg.transferenciaComoVenda) {
                sql.AddFmt(u"+ TOTALTRANSFERENCIA(ADD_DAY(LAST_DAY(ADD_MONTHS(T_7.DATPERVEN,%s)),1),"_s, true, {desloc(i)});
                sql.AddFmt(u"LAST_DAY(ADD_DAY(LAST_DAY(ADD_MONTHS(T_7.DATPERVEN,%s)),1)),"_s, true, {desloc(i)});
                sql.Add(u"T_7.FILMAT,T_7.CODMAT,T_7.CODCOR,T_7.CODTAM,"_s);
                sql.Add(filialT7);
            }
            sql.Add(u"AS NUMERIC(9,0)) AS VENDA"_s + dois(i) + u", "_s);
        }
    }
    // The labels use the same date expression as the sales columns, so PERI and VENDA with the
    // same number belong to the same month. They are written for months beyond cfg.meses too.
    for (int i = 1; i <= 13; ++i) {
        sql.AddFmt(u"CAST(SUBSTR(NOMEMES(TO_NUMBER(TO_CHAR(ADD_DAY(LAST_DAY(ADD_MONTHS(T_7.DATPERVEN,%s)),1),'MM')),3)||'/'||"_s,
                   true, {desloc(i)});
        sql.AddFmt(u"TO_NUMBER(TO_CHAR(ADD_DAY(LAST_DAY(ADD_MONTHS(T_7.DATPERVEN,%s)),1),'YYYY')),1,10) AS VARCHAR(10)) AS PERI"_s
                       + dois(i) + u", "_s,
                   true, {desloc(i)});
    }
    sql.Add(u"CAST(TOTALVENDA(T_7.DATINI,T_7.DATAVAFIM,"_s);
    sql.Add(u"T_7.FILMAT,T_7.CODMAT,T_7.CODCOR,T_7.CODTAM,"_s);
    sql.Add(filialT7);
    if (cfg.transferenciaComoVenda) {
        sql.Add(u"+ TOTALTRANSFERENCIA(T_7.DATINI,T_7.DATAVAFIM,"_s);
        sql.Add(u"T_7.FILMAT,T_7.CODMAT,T_7.CODCOR,T_7.CODTAM,"_s);
        sql.Add(filialT7);
    }
    sql.Add(u"AS NUMERIC(9,0)) AS VENPER,"_s);
    sql.Add(u"T_7.QTDDIA AS DIASAV,"_s);
    // With the option off GIROESTOQUE is not called and its parameter is not in the text. That is
    // why the value is queued in the other branch alone: the loop at the end looks up each queued
    // name among the statement's parameters.
    if (!cfg.giroEstoque) {
        sql.Add(u"CAST(0.0 AS NUMERIC(6,4)) AS GIREST,"_s);
    } else {
        sql.Add(u"CAST(GIROESTOQUE(TRUNC(ADD_DAY(LAST_DAY(ADD_MONTHS(T_7.DATPERVEN,-1)),1)),"_s);
        sql.Add(u"TRUNC(LAST_DAY(T_7.DATPERVEN)),"_s);
        sql.Add(u"T_7.FILMAT,T_7.CODMAT,T_7.CODCOR,T_7.CODTAM,"_s);
        sql.Add(u"T_7.CODFIL,"_s);
        sql.Add(u"CAST(:GIRO_ESTOQUE AS VARCHAR),"_s);
        sql.Add(cfg.diasSemPromocao ? u"'F'"_s : u"'T'"_s);
        sql.Add(u")"_s);
        sql.Add(u"AS NUMERIC(6,4)) AS GIREST,"_s);
        v.emplace_back(u"GIRO_ESTOQUE"_s, cfg.giroEstoqueConfig);
    }
    sql.Add(u"ROUND((T_7.NECESS) / NVLZ(T_7.VALCON,1) + T_7.QTDENC,4) AS SUGCOM,"_s);
    sql.Add(u"T_7.QTDREP, T_7.VALCON, T_7.REFPRO, T_7.REFBAS,"_s);
    sql.Add(u"T_7.DESMAT, T_7.ESPMAT, T_7.ITEDIV, T_7.ITESUB,"_s);
    sql.Add(u"T_7.FILMAT, T_7.CODMAT, T_7.CODCOR, T_7.CODTAM,"_s);
    // The price goes out twice. PRECOM is the one the buyer may change in the grid; OLD_PRECOM
    // stays as read, and AtualizaUltimoPreco compares the two to find the changed rows and to
    // check that the grade item still holds the price the search read.
    sql.Add(u"T_7.NOMDIV, T_7.NOMSUB, T_7.PRECOM, T_7.PRECOM AS OLD_PRECOM,"_s);
    sql.Add(u"T_7.DATCOM, T_7.RESICM, T_7.RESIPI, T_7.QTDCOM,"_s);
    sql.Add(u"T_7.QTDVEN, T_7.DESMAR, T_7.QTDEMB,"_s);
    sql.Add(u"T_7.ENTREG,"_s);
    // Turns the tax amount of the purchase into a percentage of the price: an ICMCOM of 36 over a
    // QTDCOM of 10 is 3.6 a unit, which on a PRECOM of 20 is 18.00. A price or quantity of 0 or
    // NULL gives 0, which also avoids dividing by zero. IPICOM follows the same rule.
    sql.Add(u"CAST(CASE WHEN COALESCE(T_7.PRECOM,0) > 0 AND COALESCE(T_7.QTDCOM, 0) > 0"_s);
    sql.Add(u"THEN (((T_7.ICMCOM/T_7.QTDCOM)*100)/T_7.PRECOM)"_s);
    sql.Add(u"ELSE 0"_s);
    sql.Add(u"END AS NUMERIC(9,2)) AS ICMCOM,"_s);
    sql.Add(u"CAST(CASE WHEN COALESCE(T_7.PRECOM,0) > 0 AND COALESCE(T_7.QTDCOM, 0) > 0"_s);
    sql.Add(u"THEN (((T_7.IPICOM/T_7.QTDCOM)*100)/T_7.PRECOM)"_s);
    sql.Add(u"ELSE 0"_s);
    sql.Add(u"END AS NUMERIC(9,2)) AS IPICOM, T_7.QTDENC, T_7.DATINI,"_s);
    sql.Add(u"T_7.NECEMP,"_s);
    sql.Add(u"T_7.DATAVAINI, T_7.DATAVAFIM, T_7.DATEST, T_7.MEDENT, T_7.DP_ENT,"_s);
    sql.Add(u"T_7.DATPERVEN, T_7.ESTSEG, T_7.FATNIV, T_7.PRAZO_COMPRA_ABCXYZ,"_s);
    sql.Add(u"T_7.QTDMINVEN, T_7.QTDMAXVEN, T_7.QTDTOTVEN, T_7.MEDVENDIA, T_7.DESVEN,"_s);
    sql.Add(u"T_7.LOTCOM, T_7.PTOPEDMAX, T_7.QTDDIA, T_7.GRAABC, T_7.GRAXYZ,"_s);
    sql.Add(u"CAST(COALESCE(NumeroVendas(T_7.DATINI, T_7.DATAVAFIM,"_s);
    sql.Add(u"T_7.FILMAT, T_7.CODMAT, T_7.CODCOR, T_7.CODTAM,"_s);
    sql.Add(u"T_7.CODFIL, 0"_s);
    sql.Add(u"),0) AS NUMERIC(9,0)) AS NUMVEN,"_s);
    // TRASIG of the month in ANO_MES, which the level below finds as the latest one with FLGEST
    // 'F'. The subselect may give one row at most: a second TR_SUG row for the same branch, item
    // and month would make the statement fail. No row, or a NULL ANO_MES, gives 0.
    sql.Add(u"CAST("_s);
    sql.Add(u"COALESCE("_s);
    sql.Add(u"(SELECT SUG.TRASIG"_s);
    sql.Add(u"FROM TR_SUG SUG"_s);
    sql.Add(u"WHERE SUG.CODFIL = T_7.IDF_CODLOJ"_s);
    linhasItem(sql, u"SUG"_s, u"T_7"_s);
    sql.Add(u"AND SUG.ANO_MES = T_7.ANO_MES"_s);
    sql.Add(u"),0) AS NUMERIC(12,2)) AS TRASIG,"_s);
    for (int i = 1; i <= 4; ++i)
        sql.Add(u"T_7.CLASS%1,"_s.arg(i));
    sql.Add(u"T_7.DEPART,"_s);
    sql.Add(u"T_7.SIGNAT,"_s);
    sql.Add(u"T_7.DECIMA"_s);
    sql.Add(u"FROM ("_s);

    // ---- 4. need and pending orders (T_7)
    sql.Add(u"SELECT T_6.PRECOV1,T_6.PRECOV2,T_6.QTDEST,"_s);
    sql.Add(u"T_6.QTDMIN, T_6.QTDMAX, T_6.RESERV, T_6.UNIVEN, T_6.UNIDAD, T_6.UNIFOR,"_s);
    sql.Add(u"T_6.UNICOM, T_6.QTDREP, T_6.QTDMINDEP,"_s);
    sql.Add(u"T_6.VALCON, T_6.REFPRO, T_6.REFBAS, T_6.DESMAT,"_s);
    sql.Add(u"T_6.ESPMAT, T_6.ITEDIV, T_6.ITESUB, T_6.FILMAT,"_s);
    sql.Add(u"T_6.CODMAT, T_6.CODCOR, T_6.CODTAM, T_6.NOMDIV, T_6.NOMSUB,"_s);
    sql.Add(u"T_6.PRECOM, T_6.DATCOM, T_6.RESICM, T_6.RESIPI, T_6.QTDESTDEP,"_s);
    sql.Add(u"T_6.QTDCOM, T_6.ICMCOM, T_6.IPICOM, T_6.DESMAR,"_s);
    sql.Add(u"T_6.ENTREG, T_6.CODFIL, T_6.CODDEP, T_6.FILIAL,"_s);
    sql.Add(u"T_6.QTDENC, T_6.QTDVEN, T_6.QTDEMB,"_s);
    sql.Add(u"T_6.IDF_CODDEP,         T_6.IDF_CODLOJ,"_s);
    sql.Add(u"T_6.DATAVAINI, T_6.DATAVAFIM, T_6.DATEST, T_6.MEDENT, T_6.DP_ENT,"_s);
    sql.Add(u"T_6.DATPERVEN, T_6.ESTSEG, T_6.FATNIV, T_6.PRAZO_COMPRA_ABCXYZ,"_s);
    sql.Add(u"T_6.CALCULAPONTODEPEDIDO, T_6.GRAABC, T_6.GRAXYZ,"_s);
    sql.Add(u"T_6.QTDMINVEN, T_6.QTDMAXVEN, T_6.QTDTOTVEN, T_6.MEDVENDIA, T_6.DESVEN,"_s);
    sql.Add(u"T_6.PTOPED, T_6.LOTCOM, T_6.PTOPEDMAX, T_6.QTDDIA,"_s);
    sql.Add(u"T_6.RESERVDEP,"_s);
    sql.Add(u"T_6.DATINI,"_s);
    // the need: with the branch NULL (company-wide) the company's
    const auto argumentosNecessidade = [&](const QString &filial) {
        sql.Add(u"T_6.DATAVAINI,"_s);
        sql.Add(u"T_6.DATAVAFIM,"_s);
        sql.Add(u"T_6.DATEST,"_s);
        sql.Add(u"T_6.FILMAT, T_6.CODMAT, T_6.CODCOR, T_6.CODTAM,"_s);
        sql.Add(filial);
        sql.Add(u"'',"_s);
        sql.Add(u"CAST(:CRESCIMENTO AS NUMERIC),"_s);
        sql.Add(u"T_6.PTOPEDMAX,"_s);
        sql.AddFmt(u"'%s',"_s, true, {cfg.transferenciaNaSugestao ? u"T"_s : u"F"_s});
        sql.AddFmt(u"'%s'"_s, true, {u"F"_s});
        sql.AddFmt(u",'%s'"_s, cfg.sugCompara, {u"C"_s});
    };
    sql.Add(u"CAST("_s);
    sql.Add(u"SUGESTAOCOMPRA(CAST(:COMPARATIVO AS INTEGER),"_s);
    argumentosNecessidade(u"T_6.CODFIL,"_s);
    sql.Add(u") AS NUMERIC(12,4)) AS NECESS,"_s);
    sql.Add(u"CAST(COALESCE(PedidoPendente("_s);
    // CODFIL is NULL in a company-wide search, so the pending orders are then asked for
    // IDF_CODDEP, which the regrouping keeps in both cases.
    sql.Add(porFilial ? u"T_6.CODFIL,"_s : u"T_6.IDF_CODDEP,"_s);
    sql.Add(u"T_6.FILMAT,"_s);
    sql.Add(u"T_6.CODMAT,"_s);
    sql.Add(u"T_6.CODCOR,"_s);
    sql.Add(u"T_6.CODTAM,"_s);
    sql.AddFmt(u"'%s'),0) AS NUMERIC(12,4)) AS QTDPEN,"_s, true, {u"C"_s});
    // The company's need takes a second call of SUGESTAOCOMPRA for each row, so it is made on
    // request. Otherwise a constant 0 keeps the column in place for the level above.
    if (cfg.necessidadeEmpresa) {
        sql.Add(u"CAST(SUGESTAOCOMPRA(CAST(:COMPARATIVO AS INTEGER),"_s);
        argumentosNecessidade(u"NULL,"_s);
        sql.Add(u") AS NUMERIC(12,4)) AS NECEMP,"_s);
    } else {
        sql.Add(u"CAST(0.00 AS NUMERIC(12,4)) AS NECEMP,"_s);
    }
    v.emplace_back(u"COMPARATIVO"_s, cfg.comparativo);
    v.emplace_back(u"CRESCIMENTO"_s, FatorCrescimento(cfg.crescimento));
    sql.Add(u"CAST((SELECT MAX(RSUG.ANO_MES)"_s);
    sql.Add(u"FROM TR_SUG RSUG"_s);
    sql.Add(u"WHERE RSUG.CODFIL = T_6.IDF_CODLOJ"_s);
    linhasItem(sql, u"RSUG"_s, u"T_6"_s);
    sql.Add(u"AND RSUG.FLGEST = 'F'"_s);
    sql.Add(u"GROUP BY RSUG.CODFIL, RSUG.FILMAT, RSUG.CODMAT,"_s);
    sql.Add(u"RSUG.CODCOR, RSUG.CODTAM"_s);
    sql.Add(u") AS VARCHAR(7)) AS ANO_MES,"_s);
    for (int i = 1; i <= 4; ++i)
        sql.Add(u"T_6.CLASS%1,"_s.arg(i));
    sql.Add(u"T_6.DEPART,"_s);
    sql.Add(u"T_6.SIGNAT,"_s);
    sql.Add(u"T_6.DECIMA"_s);
    sql.Add(u"FROM ("_s);

    // ---- 5. order-point values (T_6)
    sql.Add(u"SELECT"_s);
    sql.Add(u"T_5.*,"_s);
    // CALCULAPONTODEPEDIDO is one text with its values between semicolons, worked out in T_5 and
    // cut up here by position. Positions 1 to 5 take these names in this order and 6 to 9 are read
    // below, so the order has to be the one in which the routine writes them.
    const char *const partes[] = {"QTDMINVEN", "QTDMAXVEN", "QTDTOTVEN", "MEDVENDIA", "DESVEN"};
    for (int i = 0; i < 5; ++i)
        sql.Add(u"Split_Part_Number(T_5.CALCULAPONTODEPEDIDO, ';', %1) AS %2,"_s.arg(i + 1).arg(QLatin1StringView(partes[i])));
    // PTOPED has two sources: with comparativo 6 the order point just calculated, otherwise the
    // sum of the stored ones. The PP condition of the outermost level compares the balance with
    // whichever was taken here.
    if (cfg.comparativo == 6)
        sql.Add(u"Split_Part_Number(T_5.CALCULAPONTODEPEDIDO, ';', 6) AS PTOPED,"_s);
    else
        sql.Add(u"T_5.PTOPEDCAD AS PTOPED,"_s);
    sql.Add(u"Split_Part_Number(T_5.CALCULAPONTODEPEDIDO, ';', 7) AS LOTCOM,"_s);
    sql.Add(u"Split_Part_Number(T_5.CALCULAPONTODEPEDIDO, ';', 8) AS PTOPEDMAX,"_s);
    sql.Add(u"Split_Part_Number(T_5.CALCULAPONTODEPEDIDO, ';', 9) AS QTDDIA"_s);
    sql.Add(u"FROM ("_s);

    // ---- 6. order-point calculation (T_5)
    sql.Add(u"SELECT"_s);
    sql.Add(u"T_4.*,"_s);
    sql.Add(u"CalculaPontodePedido( T_4.DATAVAINI, T_4.DATAVAFIM,"_s);
    sql.Add(u"T_4.FILMAT,T_4.CODMAT,T_4.CODCOR,T_4.CODTAM,"_s);
    sql.Add(u"T_4.CODFIL, T_4.ESTSEG, T_4.MEDENT,"_s);
    sql.Add(u"T_4.PRAZO_COMPRA_ABCXYZ,"_s);
    sql.Add(u"CAST(:COMPARATIVO AS INTEGER),"_s);
    sql.Add(u"NULL, CAST(:TIPDIA_VDU_PP AS VARCHAR),"_s);
    v.emplace_back(u"TIPDIA_VDU_PP"_s, cfg.tipoDiaPontoPedido);
    sql.Add(cfg.diasSemPromocao ? u"'F'"_s : u"'T'"_s);
    sql.Add(u") AS CALCULAPONTODEPEDIDO"_s);
    sql.Add(u"FROM ("_s);

    // ---- 7. regrouping (T_4)
    sql.Add(u"SELECT"_s);
    // Company-wide, the branch columns become typed NULLs and the name 'TODAS', so the levels
    // above find the same columns in both modes. This choice and the GROUP BY near the end have to
    // agree: a plain branch column that is selected but not grouped is an SQL error.
    if (!porFilial) {
        sql.Add(u"CAST(NULL AS CHAR(3)) AS CODFIL,"_s);
        sql.Add(u"CAST(NULL AS CHAR(3)) AS CODDEP,"_s);
        sql.Add(u"CAST('TODAS' AS VARCHAR(21)) AS FILIAL,"_s);
    } else {
        sql.Add(u"T_3.CODFIL,"_s);
        sql.Add(u"T_3.CODDEP,"_s);
        sql.Add(u"CAST(T_3.FILIAL AS VARCHAR(21)) AS FILIAL,"_s);
    }
    // Quantities a branch has for itself are added, but depot figures are not, because the base
    // level repeats them on each branch the depot serves. Three branches of a depot with 40 in
    // stock each carry a QTDESTDEP of 40: MAX keeps 40 where SUM would give 120.
    sql.Add(u"MAX(T_3.PRECOV1) AS PRECOV1, MAX(T_3.PRECOV2) AS PRECOV2,"_s);
    sql.Add(u"SUM(T_3.QTDEST) AS QTDEST, SUM(T_3.PTOPEDCAD) AS PTOPEDCAD,"_s);
    sql.Add(u"SUM(T_3.QTDMIN) AS QTDMIN, MAX(T_3.QTDMINDEP) AS QTDMINDEP,"_s);
    sql.Add(u"SUM(T_3.QTDMAX) AS QTDMAX, SUM(T_3.QTDREP) AS QTDREP,"_s);
    sql.Add(u"SUM(T_3.RESERV) AS RESERV, MAX(T_3.QTDESTDEP) AS QTDESTDEP,"_s);
    sql.Add(u"MAX(T_3.VALCON) AS VALCON, MAX(T_3.PRECOM) AS PRECOM,"_s);
    sql.Add(u"MAX(T_3.RESICM) AS RESICM, MAX(T_3.RESIPI) AS RESIPI,"_s);
    sql.Add(u"MAX(T_3.UNIDAD) AS UNIDAD, MAX(T_3.UNIFOR) AS UNIFOR,"_s);
    sql.Add(u"MAX(T_3.UNIVEN) AS UNIVEN, MAX(T_3.UNICOM) AS UNICOM,"_s);
    sql.Add(u"SUM(T_3.MINQTD) AS MINQTD, SUM(T_3.PTOQTD) AS PTOQTD,"_s);
    sql.Add(u"MAX(T_3.CODSAZ) AS CODSAZ,"_s);
    sql.Add(u"MAX(T_3.FILMAT) AS FILMAT, MAX(T_3.CODMAT) AS CODMAT,"_s);
    sql.Add(u"MAX(T_3.CODCOR) AS CODCOR, MAX(T_3.CODTAM) AS CODTAM,"_s);
    sql.Add(u"MAX(T_3.REFPRO) AS REFPRO, MAX(T_3.REFBAS) AS REFBAS,"_s);
    sql.Add(u"MAX(T_3.DESMAT) AS DESMAT, MAX(T_3.ESPMAT) AS ESPMAT,"_s);
    sql.Add(u"MAX(T_3.ITEDIV) AS ITEDIV, MAX(T_3.ITESUB) AS ITESUB,"_s);
    sql.Add(u"MAX(T_3.NOMDIV) AS NOMDIV, MAX(T_3.NOMSUB) AS NOMSUB,"_s);
    sql.Add(u"MAX(T_3.DATCOM) AS DATCOM, MAX(T_3.ICMCOM) AS ICMCOM,"_s);
    sql.Add(u"MAX(T_3.IPICOM) AS IPICOM, MAX(T_3.QTDCOM) AS QTDCOM,"_s);
    sql.Add(u"MAX(T_3.DESMAR) AS DESMAR, MAX(T_3.ENTREG) AS ENTREG,"_s);
    sql.Add(u"MAX(T_3.QTDEMB) AS QTDEMB, MAX(T_3.RESERVDEP) AS RESERVDEP,"_s);
    // The inner SUM is taken for the branch of each T_3 row and the outer one adds the branches: 2
    // in one and 3 in another give a QTDENC of 5. A branch without rows counts as 0.
    sql.Add(u"CAST(SUM((SELECT COALESCE(SUM(QTDENC),0)"_s);
    sql.Add(u"FROM TT_IVEXIPE IXI"_s);
    sql.Add(u"WHERE IXI.FLGEST = 'A'"_s);
    sql.Add(u"AND IXI.CODFIL = T_3.CODFIL"_s);
    linhasItem(sql, u"IXI"_s, u"T_3"_s, u")) AS NUMERIC(12,4)) AS QTDENC,"_s);
    if (cfg.vendidoDesde.isValid()) {
        sql.Add(u"CAST(SUM((SELECT COALESCE(SUM(IVE.QTDMOV),0)"_s);
        sql.Add(u"FROM TT_IVE IVE INNER JOIN TT_VEN VEN ON IVE.CODFIL = VEN.CODFIL"_s);
        sql.Add(u"AND IVE.SEQUEN = VEN.SEQUEN"_s);
        sql.Add(u"WHERE IVE.FILMAT = T_3.FILMAT"_s);
        sql.Add(u"AND IVE.CODMAT = T_3.CODMAT"_s);
        sql.Add(u"AND IVE.CODCOR = T_3.CODCOR"_s);
        sql.Add(u"AND IVE.CODTAM = T_3.CODTAM"_s);
        sql.Add(u"AND IVE.VEN_DATHOR BETWEEN TO_DATE(CAST(:VENDIDO_DESDE AS VARCHAR),'DD/MM/YYYY HH24:MI:SS')"_s);
        sql.Add(u"AND Agora()"_s);
        sql.Add(u"AND IVE.SITMOV <> 'C'"_s);
        sql.Add(u"AND IVE.CODFIL = T_3.CODFIL"_s);
        sql.Add(u")) AS NUMERIC(12,4)) AS QTDVEN,"_s);
        v.emplace_back(u"VENDIDO_DESDE"_s, dataHoraTexto(cfg.vendidoDesde));
    } else {
        sql.Add(u"CAST(0.00 AS NUMERIC(12,4)) AS QTDVEN,"_s);
    }
    sql.Add(u"T_3.IDF_CODDEP,"_s);
    sql.Add(u"T_3.IDF_CODLOJ,"_s);
    sql.Add(u"MIN(T_3.DATAVAINI) AS DATAVAINI, MIN(T_3.DATAVAFIM) AS DATAVAFIM,"_s);
    sql.Add(u"MIN(T_3.DATEST) AS DATEST, MIN(T_3.MEDENT) AS MEDENT,"_s);
    sql.Add(u"MIN(T_3.DP_ENT) AS DP_ENT, MIN(T_3.ESTSEG) AS ESTSEG,"_s);
    sql.Add(u"MIN(T_3.GRAABC) AS GRAABC, MIN(T_3.GRAXYZ) AS GRAXYZ,"_s);
    // DATPERVEN is the date the month columns count back from: today with comparativo 6, otherwise
    // the end of the evaluated period. Without mesAtual it moves a month back, from 15/03/2024 to
    // 15/02/2024, which makes VENDA01 February instead of March.
    if (cfg.comparativo == 6)
        sql.Add(cfg.mesAtual ? u"MIN(TRUNC(Agora())) AS DATPERVEN,"_s
                             : u"MIN(ADD_MONTHS(TRUNC(Agora()), -1)) AS DATPERVEN,"_s);
    else
        sql.Add(cfg.mesAtual ? u"MIN(T_3.DATAVAFIM) AS DATPERVEN,"_s
                             : u"MIN(ADD_MONTHS(T_3.DATAVAFIM, -1)) AS DATPERVEN,"_s);
    sql.Add(u"MIN(T_3.FATNIV) AS FATNIV, MIN(T_3.DATINI) AS DATINI,"_s);
    sql.Add(u"MIN(T_3.PRAZO_COMPRA_ABCXYZ) AS PRAZO_COMPRA_ABCXYZ,"_s);
    for (int i = 1; i <= 4; ++i)
        sql.Add(u"MIN(T_3.CLASS%1) AS CLASS%1,"_s.arg(i));
    sql.Add(u"MIN(T_3.DEPART) AS DEPART,"_s);
    sql.Add(u"MAX(T_3.SIGNAT) AS SIGNAT,"_s);
    sql.Add(u"MIN(T_3.DECIMA) AS DECIMA"_s);
    sql.Add(u"FROM ("_s);

    // ---- 8. evaluated period (T_3)
    sql.Add(u"SELECT T_2.*,"_s);
    // PONTODEPEDIDO returns its values in one text too. The first two carry a time and the third
    // does not, hence the two masks; a change of order or date format in the routine has to be
    // followed here.
    sql.Add(u"TO_DATE(SPLIT_PART(T_2.PONTODEPEDIDO, ';', 1), 'DD/MM/YYYY HH24:MI:SS') AS DATAVAINI,"_s);
    sql.Add(u"TO_DATE(SPLIT_PART(T_2.PONTODEPEDIDO, ';', 2), 'DD/MM/YYYY HH24:MI:SS') AS DATAVAFIM,"_s);
    sql.Add(u"TO_DATE(SPLIT_PART(T_2.PONTODEPEDIDO, ';', 3), 'DD/MM/YYYY') AS DATEST,"_s);
    sql.Add(u"Split_Part_Number(T_2.PONTODEPEDIDO, ';', 4) AS PRAZO_COMPRA_ABCXYZ,"_s);
    sql.Add(u"Split_Part_Number(T_2.PONTODEPEDIDO, ';', 5) AS ESTSEG,"_s);
    // The later of the period's start and the item's first movement: with 01/01/2024 and
    // 10/02/2024 the sales are counted from 10/02/2024. GREATEST skips a NULL in PostgreSQL, so an
    // item without movements keeps the period's start.
    sql.Add(u"GREATEST(TO_DATE(SPLIT_PART(T_2.PONTODEPEDIDO, ';', 1), 'DD/MM/YYYY HH24:MI:SS'), T_2.MIN_DATMOV) AS DATINI"_s);
    sql.Add(u"FROM ("_s);

    // ---- 9. order point (T_2)
    sql.Add(u"SELECT T_1.*,"_s);
    sql.Add(u"PONTODEPEDIDO(T_1.FILMAT, T_1.CODMAT, T_1.CODCOR, T_1.CODTAM, T_1.GRAABC,"_s);
    sql.Add(u"T_1.GRAXYZ, T_1.FATNIV, T_1.MEDENT, T_1.DP_ENT,"_s);
    sql.Add(filtroFilial ? u"T_1.CODFIL,"_s : u"NULL,"_s);
    // an empty start is the zero date; an empty end the server's now; an empty keep-until the
    // zero date
    sql.Add(u"TO_DATE(CAST(:DATINI AS VARCHAR),'DD/MM/YYYY'),"_s);
    sql.Add(u"COALESCE(TO_DATE(CAST(:DATFIM AS VARCHAR),'DD/MM/YYYY'), Agora()),"_s);
    sql.Add(u"TO_DATE(CAST(:DATEST AS VARCHAR),'DD/MM/YYYY'),"_s);
    sql.Add(u"CAST(:COMPARATIVO AS INTEGER) ) AS PONTODEPEDIDO"_s);
    v.emplace_back(u"DATINI"_s, cfg.periodoInicio.isValid() ? dataTexto(cfg.periodoInicio) : kDataZero);
    v.emplace_back(u"DATFIM"_s, cfg.periodoFim.isValid() ? QVariant(dataTexto(cfg.periodoFim)) : QVariant());
    v.emplace_back(u"DATEST"_s, cfg.estoqueAte.isValid() ? dataTexto(cfg.estoqueAte) : kDataZero);
    sql.Add(u"FROM ("_s);

    // ---- 10. base (T_1)
    sql.Add(u"SELECT FIL.CODFIL,"_s);
    sql.Add(u"FIL.CODDEP,"_s);
    sql.Add(u"CAST(FIL.CODFIL||' ('||FIL.NOMFIL||')' AS VARCHAR(21)) AS FILIAL,"_s);
    sql.Add(u"IPR.FILMAT,"_s);
    sql.Add(u"IPR.CODMAT,"_s);
    sql.Add(u"IPR.CODCOR,"_s);
    sql.Add(u"IPR.CODTAM,"_s);
    sql.Add(u"MIN(COALESCE(PR1.PRECOV,0)) AS PRECOV1,"_s);
    sql.Add(u"MIN(COALESCE(PR2.PRECOV,0)) AS PRECOV2,"_s);
    sql.Add(u"SUM(COALESCE(SAL.QTDEST,0)) AS QTDEST,"_s);
    sql.Add(u"SUM(COALESCE(DEP.QTDEST,0)) AS QTDESTDEP,"_s);
    // The value kept with the stock comes first, then the item's, then 0. A stored 0 counts as a
    // value and is not replaced. QTDMIN and QTDREP follow the same order.
    sql.Add(u"SUM(COALESCE(SAL.PTOPED,IPR.PTOQTD,0)) AS PTOPEDCAD,"_s);
    sql.Add(u"SUM(COALESCE(SAL.QTDMIN,IPR.MINQTD,0)) AS QTDMIN,"_s);
    sql.Add(u"SUM(COALESCE(DEP.QTDMIN,0)) AS QTDMINDEP,"_s);
    sql.Add(u"SUM(COALESCE(SAL.QTDMAX,0)) AS QTDMAX,"_s);
    sql.Add(u"SUM(COALESCE(SAL.QTDREP,IPR.QTDREP,0)) AS QTDREP,"_s);
    sql.Add(u"SUM(COALESCE(SAL.RESERV,0)) AS RESERV,"_s);
    sql.Add(u"SUM(COALESCE(DEP.RESERV,0)) AS RESERVDEP,"_s);
    sql.Add(u"MIN(COALESCE(IPR.VALCON,0)) AS VALCON,"_s);
    sql.Add(u"MIN(COALESCE(IPR.PRECOM,0)) AS PRECOM,"_s);
    // the rates are kept as text ("18,00", "18%")
    sql.Add(u"MIN(COALESCE(ALIQUOTA_TEXTO(ICM.RESICM),0)) AS RESICM,"_s);
    sql.Add(u"MIN(COALESCE(ALIQUOTA_TEXTO(IPI.RESIPI),0)) AS RESIPI,"_s);
    sql.Add(u"MIN(IPR.UNIDAD) AS UNIDAD,"_s);
    sql.Add(u"MIN(IPR.UNIFOR) AS UNIFOR,"_s);
    sql.Add(u"MIN(U_V.DESMED) AS UNIVEN,"_s);
    sql.Add(u"MIN(U_C.DESMED) AS UNICOM,"_s);
    for (const char *c : {"MINQTD", "PTOQTD", "CODSAZ", "REFPRO", "REFBAS", "DESMAT", "DATCOM", "ICMCOM",
                          "IPICOM", "ESPMAT", "ITEDIV", "ITESUB", "NOMDIV", "NOMSUB", "QTDCOM", "QTDEMB",
                          "SIGNAT"})
        sql.Add(u"MIN(IPR.%1) AS %1,"_s.arg(QLatin1StringView(c)));
    sql.Add(u"MIN(MAR.DESMAR) AS DESMAR,"_s);
    sql.Add(u"MIN(PRO.ENTREG) AS ENTREG,"_s);
    sql.Add(u"IDF.CODDEP AS IDF_CODDEP,"_s);
    sql.Add(u"IDF.CODLOJ AS IDF_CODLOJ,"_s);
    sql.Add(u"MAX(IPR.GRAABC) AS GRAABC,"_s);
    sql.Add(u"MAX(IPR.GRAXYZ) AS GRAXYZ,"_s);
    sql.Add(u"MIN(COALESCE(DNIV.FATNIV,0)) AS FATNIV,"_s);
    // TT_PXF is joined only when a supplier is chosen, so its columns can be read only then.
    // Otherwise zeros under the same names feed PONTODEPEDIDO.
    if (fornecedor) {
        sql.Add(u"MAX(COALESCE(PXF.MEDENT,0)) AS MEDENT,"_s);
        sql.Add(u"MAX(COALESCE(PXF.DP_ENT,0)) AS DP_ENT,"_s);
    } else {
        sql.Add(u"MAX(0.00) AS MEDENT,"_s);
        sql.Add(u"MAX(0.00) AS DP_ENT,"_s);
    }
    sql.Add(u"MIN((SELECT MIN(RMOV.DATMOV)"_s);
    sql.Add(u"FROM TR_MOV RMOV"_s);
    sql.Add(u"WHERE RMOV.FILMAT = IPR.FILMAT"_s);
    sql.Add(u"AND RMOV.CODMAT = IPR.CODMAT"_s);
    sql.Add(u"AND RMOV.CODCOR = IPR.CODCOR"_s);
    sql.Add(u"AND RMOV.CODTAM = IPR.CODTAM"_s);
    sql.Add(u"AND RMOV.CODFIL = FIL.CODFIL"_s);
    sql.Add(u")) AS MIN_DATMOV,"_s);
    for (int i = 1; i <= 4; ++i)
        sql.Add(u"MIN(CL%1.CLASS%1) AS CLASS%1,"_s.arg(i));
    sql.Add(u"MIN(DDEP.DESDEP) AS DEPART,"_s);
    sql.Add(u"MIN(IPR.DECIMA) AS DECIMA"_s);

    sql.Add(u"FROM TT_SAL SAL INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = SAL.FILMAT"_s);
    sql.Add(u"AND IPR.CODMAT = SAL.CODMAT"_s);
    sql.Add(u"AND IPR.CODCOR = SAL.CODCOR"_s);
    sql.Add(u"AND IPR.CODTAM = SAL.CODTAM"_s);
    sql.Add(u"INNER JOIN TD_FIL FIL ON FIL.CODFIL = SAL.CODFIL"_s);
    sql.Add(u"INNER JOIN TD_MUL MUL ON MUL.CODTAB = SAL.CODMUL"_s);
    if (fornecedor) {
        sql.Add(u"INNER JOIN TT_PXF PXF ON IPR.FILMAT = PXF.FILMAT"_s);
        sql.Add(u"AND IPR.CODMAT = PXF.CODMAT"_s);
        sql.Add(u"AND IPR.CODCOR = PXF.CODCOR"_s);
        sql.Add(u"AND IPR.CODTAM = PXF.CODTAM"_s);
        sql.Add(u"AND PXF.FILFOR = CAST(:FILFOR AS CHAR(3))"_s);
        sql.Add(u"AND PXF.CODFOR = CAST(:CODFOR AS CHAR(6))"_s);
        v.emplace_back(u"FILFOR"_s, cfg.filfor);
        v.emplace_back(u"CODFOR"_s, cfg.codfor);
    }
    sql.Add(u"LEFT JOIN TD_NIV DNIV ON DNIV.CODTAB = IPR.CODNIV"_s);
    // Unlike the class and tax tables, the units come by inner joins: an item whose UNIDAD or
    // UNIFOR is not in TD_MED leaves the result.
    sql.Add(u"INNER JOIN TD_MED U_V ON IPR.UNIDAD = U_V.CODTAB"_s);
    sql.Add(u"INNER JOIN TD_MED U_C ON IPR.UNIFOR = U_C.CODTAB"_s);
    sql.Add(u"INNER JOIN TT_PRO PRO ON PRO.FILMAT = SAL.FILMAT AND PRO.CODMAT = SAL.CODMAT"_s);
    // a product with a class level left empty, or without a tax row in the branch's state,
    // is still bought: its class name and ICMS rate are then empty
    for (int i = 1; i <= 4; ++i)
        sql.Add(u"LEFT JOIN TD_CL%1 CL%1 ON CL%1.CODTAB = IPR.CLASS%1"_s.arg(i));
    sql.Add(u"LEFT JOIN TT_IUF IUF ON IUF.FILMAT = SAL.FILMAT AND IUF.CODMAT = SAL.CODMAT"_s);
    sql.Add(u"AND IUF.ESTADO = FIL.UFLOJA AND IUF.REGESP = FIL.REGESP"_s);
    sql.Add(u"LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM"_s);
    sql.Add(u"LEFT JOIN TD_DEP DDEP ON DDEP.CODTAB = IPR.DEPART"_s);
    // TT_PRE is joined twice, as PR1 and PR2. Each may match one row at most per item, or the
    // stock row would repeat and the sums double. A FILPRE or CODPRE left empty is bound as NULL
    // and matches nothing, and that price comes out as 0.
    for (int t = 1; t <= 2; ++t) {
        const QString pr = u"PR%1"_s.arg(t);
        sql.Add(u"LEFT JOIN TT_PRE %1 ON %1.FILMAT = IPR.FILMAT AND %1.CODMAT = IPR.CODMAT"_s.arg(pr));
        sql.Add(u"AND %1.CODCOR = IPR.CODCOR AND %1.CODTAM = IPR.CODTAM"_s.arg(pr));
        sql.Add(u"AND %1.FILPRE = CAST(:FILPRE%2 AS CHAR(3))"_s.arg(pr).arg(t));
        sql.Add(u"AND %1.CODPRE = CAST(:CODPRE%2 AS INTEGER)"_s.arg(pr).arg(t));
    }
    v.emplace_back(u"FILPRE1"_s, textoOuNulo(cfg.filpre1));
    v.emplace_back(u"CODPRE1"_s, inteiroOuNulo(cfg.codpre1));
    v.emplace_back(u"FILPRE2"_s, textoOuNulo(cfg.filpre2));
    v.emplace_back(u"CODPRE2"_s, inteiroOuNulo(cfg.codpre2));
    sql.Add(u"LEFT JOIN TT_SAL DEP ON DEP.CODFIL = FIL.CODDEP"_s);
    linhasItem(sql, u"DEP"_s, u"SAL"_s);
    // Pairs each stock with the same stock of the depot. Without this line a depot with two stocks
    // would match each branch stock twice, and SUM(SAL.QTDEST) would come out doubled.
    sql.Add(u"AND DEP.CODMUL = SAL.CODMUL"_s);
    sql.Add(u"LEFT JOIN TD_IPI IPI ON IPI.CODTAB = IPR.RESIPI"_s);
    sql.Add(u"LEFT JOIN TT_MAR MAR ON IPR.ITEMAR = MAR.ITEMAR"_s);
    sql.Add(u"AND IPR.FILMAR = MAR.FILMAR"_s);
    sql.Add(u"AND IPR.CODMAR = MAR.CODMAR"_s);
    // Puts CODDEP and CODLOJ of TT_IDF on each row. This relies on the table holding one row: an
    // empty one would empty the whole result, and a second would repeat the rows or double the
    // sums.
    sql.Add(u"CROSS JOIN TT_IDF IDF"_s);

    sql.Add(u"WHERE 1=1"_s);
    sql.Add(u"AND FIL.FILATI = 'T'"_s);
    if (filtroFilial) {
        QVariantList filiais;
        for (const QString &f : cfg.filiais)
            filiais << f;
        sql.Add(u"AND FIL.CODFIL in (%1)"_s.arg(lista(u"FILIAL"_s, u"CHAR(3)"_s, filiais, v)));
    }
    sql.Add(u"AND SAL.FAZCMP = 'T'"_s);
    if (!cfg.estoques.isEmpty()) {
        QVariantList estoques;
        for (int e : cfg.estoques)
            estoques << e;
        sql.Add(u"AND MUL.CODTAB IN (%1)"_s.arg(lista(u"ESTOQUE"_s, u"INTEGER"_s, estoques, v)));
    } else {
        sql.Add(u"AND MUL.SUGEST = 'T'"_s);
    }
    const auto nomeProduto = [&](const QString &param, const QString &padrao) {
        // DESMAT and ESPMAT are trimmed and joined without a space, so MESA and GRANDE are
        // compared as MESAGRANDE. The caller adds the percent signs; one typed by the user works
        // as a wildcard too.
        sql.Add(u"AND COALESCE(RTRIM(LTRIM(IPR.DESMAT)),'')||"_s);
        sql.Add(u"COALESCE(RTRIM(LTRIM(IPR.ESPMAT)),'')"_s);
        sql.Add(u"LIKE CAST(:%1 AS VARCHAR)"_s.arg(param));
        v.emplace_back(param, padrao);
    };
    if (!cfg.produtoInicia.isEmpty())
        nomeProduto(u"PRODUTO_INICIA"_s, cfg.produtoInicia + u"%"_s);
    if (!cfg.produtoContem.isEmpty())
        nomeProduto(u"PRODUTO_CONTEM"_s, u"%"_s + cfg.produtoContem + u"%"_s);
    if (!cfg.codmar.isEmpty()) {
        sql.Add(u"AND IPR.FILMAR = CAST(:FILMAR AS CHAR(3))"_s);
        sql.Add(u"AND IPR.CODMAR = CAST(:CODMAR AS CHAR(6))"_s);
        v.emplace_back(u"FILMAR"_s, cfg.filmar);
        v.emplace_back(u"CODMAR"_s, cfg.codmar);
    }
    // The test is for a value being present, not for its being other than 0, so a department with
    // code 0 still filters. The class levels below work the same way.
    if (cfg.departamento) {
        sql.Add(u"AND IPR.DEPART = CAST(:DEPART AS INTEGER)"_s);
        v.emplace_back(u"DEPART"_s, *cfg.departamento);
    }
    for (int i = 0; i < 4; ++i)
        if (cfg.classes[i]) {
            sql.Add(u"AND IPR.CLASS%1 = CAST(:CLASS%1 AS INTEGER)"_s.arg(i + 1));
            v.emplace_back(u"CLASS%1"_s.arg(i + 1), *cfg.classes[i]);
        }
    if (!cfg.seqcla.isEmpty()) {
        sql.Add(u"AND IPR.FILCLA = CAST(:FILCLA AS CHAR(3))"_s);
        sql.Add(u"AND IPR.SEQCLA = CAST(:SEQCLA AS CHAR(10))"_s);
        v.emplace_back(u"FILCLA"_s, cfg.filcla);
        v.emplace_back(u"SEQCLA"_s, cfg.seqcla);
    }
    if (!cfg.comDesativados)
        sql.Add(u"AND IPR.SIGNAT >= 0"_s);
    if (!cfg.comForaDeLinha)
        sql.Add(u"AND IPR.FORLIN = 'F'"_s);
    if (!cfg.abc.isEmpty()) {
        sql.Add(u"AND IPR.GRAABC = CAST(:GRAABC AS CHAR(1))"_s);
        v.emplace_back(u"GRAABC"_s, cfg.abc);
    }
    if (!cfg.xyz.isEmpty()) {
        sql.Add(u"AND IPR.GRAXYZ = CAST(:GRAXYZ AS CHAR(1))"_s);
        v.emplace_back(u"GRAXYZ"_s, cfg.xyz);
    }
    // Both ends are needed; one alone is ignored. The item stays when the quantity sold between
    // them adds up to more than 0. No branch is compared, so sales in other branches count as
    // well.
    if (cfg.vendasDe.isValid() && cfg.vendasAte.isValid()) {
        sql.Add(u"AND COALESCE((SELECT SUM(IVE.QTDMOV)"_s);
        sql.Add(u"FROM TT_IVE IVE"_s);
        sql.Add(u"WHERE IVE.FILMAT = IPR.FILMAT"_s);
        sql.Add(u"AND IVE.CODMAT = IPR.CODMAT"_s);
        sql.Add(u"AND IVE.CODCOR = IPR.CODCOR"_s);
        sql.Add(u"AND IVE.CODTAM = IPR.CODTAM"_s);
        sql.Add(u"AND IVE.VEN_DATHOR"_s);
        sql.Add(u"BETWEEN TO_DATE(CAST(:VENDAS_DE AS VARCHAR),'DD/MM/YYYY HH24:MI:SS')"_s);
        sql.Add(u"AND TO_DATE(CAST(:VENDAS_ATE AS VARCHAR),'DD/MM/YYYY HH24:MI:SS')),0) > 0"_s);
        v.emplace_back(u"VENDAS_DE"_s, dataHoraTexto(cfg.vendasDe));
        v.emplace_back(u"VENDAS_ATE"_s, dataHoraTexto(cfg.vendasAte));
    }
    // TT_MAR comes by a left join, but LIKE is not true for a NULL, so with this filter the items
    // without a producer row leave the result.
    if (!cfg.marcaInicia.isEmpty()) {
        sql.Add(u"AND MAR.DESMAR LIKE CAST(:MARCA_INICIA AS VARCHAR)"_s);
        v.emplace_back(u"MARCA_INICIA"_s, cfg.marcaInicia + u"%"_s);
    }
    if (!cfg.marcaContem.isEmpty()) {
        sql.Add(u"AND MAR.DESMAR LIKE CAST(:MARCA_CONTEM AS VARCHAR)"_s);
        v.emplace_back(u"MARCA_CONTEM"_s, u"%"_s + cfg.marcaContem + u"%"_s);
    }
    sql.Add(u"AND NOT EXISTS (SELECT KIT.FILMAT, KIT.CODMAT"_s);
    sql.Add(u"FROM TT_KIT KIT"_s);
    sql.Add(u"WHERE KIT.FILMAT = IPR.FILMAT"_s);
    sql.Add(u"AND KIT.CODMAT = IPR.CODMAT"_s);
    sql.Add(u"AND KIT.CODCOR = IPR.CODCOR"_s);
    sql.Add(u"AND KIT.CODTAM = IPR.CODTAM)"_s);
    // Drops the items that stand with FLGEST 'A' on an order whose own FLGEST is 'A' or '2'.
    // Neither the branch nor the supplier of that order is compared.
    if (cfg.semItensPedidoAberto) {
        sql.Add(u"AND (IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM) NOT IN"_s);
        sql.Add(u"(SELECT IPE.FILMAT, IPE.CODMAT, IPE.CODCOR, IPE.CODTAM"_s);
        sql.Add(u"FROM TT_IPE IPE INNER JOIN TT_PED PED ON PED.CODFIL = IPE.CODFIL"_s);
        sql.Add(u"AND PED.NUMPED = IPE.NUMPED"_s);
        sql.Add(u"WHERE PED.FLGEST IN ('A','2')"_s);
        sql.Add(u"AND IPE.FLGEST = 'A')"_s);
    }
    // An empty limit falls back to the row's own ORDPED, which leaves that end open: from 5 with
    // no upper limit keeps 5 and above. A row with a NULL ORDPED does not pass, even with both
    // limits empty.
    if (cfg.ordemFornecedor) {
        sql.Add(u"AND EXISTS (SELECT 1 AS OK"_s);
        sql.Add(u"FROM TT_PXF PXF2"_s);
        sql.Add(u"WHERE PXF2.FILMAT = IPR.FILMAT"_s);
        sql.Add(u"AND PXF2.CODMAT = IPR.CODMAT"_s);
        sql.Add(u"AND PXF2.CODCOR = IPR.CODCOR"_s);
        sql.Add(u"AND PXF2.CODTAM = IPR.CODTAM"_s);
        sql.Add(u"AND PXF2.ORDPED BETWEEN COALESCE(CAST(:ORDPED_DE AS INTEGER), PXF2.ORDPED)"_s
                u" AND COALESCE(CAST(:ORDPED_ATE AS INTEGER), PXF2.ORDPED))"_s);
        v.emplace_back(u"ORDPED_DE"_s, limiteOrdem(cfg.ordemDe));
        v.emplace_back(u"ORDPED_ATE"_s, limiteOrdem(cfg.ordemAte));
    }
    sql.Add(u"GROUP BY FIL.CODFIL, FIL.CODDEP, FIL.NOMFIL,"_s);
    sql.Add(u"IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM,"_s);
    sql.Add(u"IDF.CODDEP, IDF.CODLOJ"_s);

    // ---- closing. Each level whose columns call a routine is fenced (OFFSET 0): the planner
    // then neither merges it into the level above, which would run the routine once per use of
    // its column, nor plans the ten levels' joins as one.
    sql.Add(u"OFFSET 0) T_1"_s);
    sql.Add(u"OFFSET 0) T_2"_s);
    sql.Add(u") T_3"_s);
    sql.Add(u"GROUP BY"_s);
    if (porFilial)
        sql.Add(u"T_3.CODFIL, T_3.CODDEP, T_3.FILIAL,"_s);
    sql.Add(u"T_3.FILMAT, T_3.CODMAT, T_3.CODCOR, T_3.CODTAM,"_s);
    sql.Add(u"T_3.IDF_CODDEP, T_3.IDF_CODLOJ"_s);
    sql.Add(u") T_4"_s);
    sql.Add(u"OFFSET 0) T_5"_s);
    sql.Add(u") T_6"_s);
    sql.Add(u"OFFSET 0) T_7"_s);
    sql.Add(u"OFFSET 0) T_8"_s);
    sql.Add(u") REF"_s);
    sql.Add(u"WHERE 1=1"_s);
    // These conditions stand at the outermost level because they test columns worked out further
    // in. QTDESTDEP is the depot's stock before reservations, so a depot with its whole stock
    // reserved still passes.
    if (!cfg.comSemSaldoDeposito)
        sql.Add(u"AND (REF.QTDESTDEP   > 0)"_s);
    if (!cfg.comSemNecessidade)
        sql.Add(u"AND (REF.NECESS      > 0)"_s);
    // AM keeps the rows whose balance is below the minimum, PP those below the order point, and
    // another value keeps them all. The second half leaves out items without a limit: a SALREA of
    // -2 against a QTDMIN of 0 is not listed.
    if (cfg.condicaoSaldo == u"AM"_s)
        sql.Add(u"AND ( (REF.SALREA < REF.QTDMIN) AND (REF.QTDMIN > 0) )"_s);
    else if (cfg.condicaoSaldo == u"PP"_s)
        sql.Add(u"AND ( (REF.SALREA < REF.PTOPED) AND (REF.PTOPED > 0) )"_s);
    static const char *const ordens[] = {
        "ORDER BY REF.DESMAT, REF.ESPMAT, REF.ITEDIV, REF.ITESUB, REF.CODFIL",
        "ORDER BY REF.REFPRO, REF.CODFIL",
        "ORDER BY REF.DESMAT, REF.ESPMAT, REF.ITESUB, REF.ITEDIV, REF.CODFIL",
        "ORDER BY REF.DEPART, REF.DESMAT, REF.ESPMAT, REF.CODFIL",
        "ORDER BY REF.CLASS1, REF.DESMAT, REF.ESPMAT, REF.CODFIL",
        "ORDER BY REF.CLASS2, REF.DESMAT, REF.ESPMAT, REF.CODFIL",
        "ORDER BY REF.CLASS3, REF.DESMAT, REF.ESPMAT, REF.CODFIL",
        "ORDER BY REF.CLASS4, REF.DESMAT, REF.ESPMAT, REF.CODFIL",
    };
    // An index outside the list writes no ORDER BY, and the rows then come in no particular order.
    if (cfg.ordenacao >= 0 && cfg.ordenacao < 8)
        sql.Add(QString::fromLatin1(ordens[cfg.ordenacao]));
    // Flush has to come before the loop, which looks the names up among the parameters of the
    // finished text.
    sql.Flush();

    for (const auto &[nome, valor] : v)
        alvo.ParamByName(nome).SetValue(valor);
}

// Gives sugestao_prepara the choices of the search as one JSON text. The dates, the promotion flag
// and the branch mode are converted as in MontaSQLSugestao, so a change there has to be repeated
// here, or the two would answer for different searches.
QString ParametrosFiguras(const TConfiguracaoSugestao &cfg)
{
    QJsonObject p;
    p.insert(u"datini"_s, cfg.periodoInicio.isValid() ? dataTexto(cfg.periodoInicio) : kDataZero);
    p.insert(u"datfim"_s, cfg.periodoFim.isValid() ? QJsonValue(dataTexto(cfg.periodoFim)) : QJsonValue());
    p.insert(u"comparativo"_s, cfg.comparativo);
    p.insert(u"mes_atual"_s, cfg.mesAtual);
    p.insert(u"empresa"_s, !cfg.PorFilial());
    p.insert(u"filtro_filial"_s, !cfg.filiais.isEmpty());
    p.insert(u"necessidade_empresa"_s, cfg.necessidadeEmpresa);
    p.insert(u"todos"_s, cfg.diasSemPromocao ? u"F"_s : u"T"_s);
    p.insert(u"giro"_s, cfg.giroEstoque ? u"T"_s : u"F"_s);
    p.insert(u"giro_regra"_s, cfg.giroEstoqueConfig);
    if (!cfg.codfor.isEmpty()) {
        p.insert(u"filfor"_s, cfg.filfor);
        p.insert(u"codfor"_s, cfg.codfor);
    }
    if (cfg.departamento)
        p.insert(u"depart"_s, *cfg.departamento);
    // Other filters are left out when not chosen, but an unset class keeps its place as null,
    // since the position tells the level: class 2 alone with code 7 gives [null,7,null,null].
    QJsonArray classes;
    for (const std::optional<int> &c : cfg.classes)
        classes << (c ? QJsonValue(*c) : QJsonValue());
    p.insert(u"classes"_s, classes);
    if (!cfg.codmar.isEmpty()) {
        p.insert(u"filmar"_s, cfg.filmar);
        p.insert(u"codmar"_s, cfg.codmar);
    }
    if (!cfg.filiais.isEmpty())
        p.insert(u"filiais"_s, QJsonArray::fromStringList(cfg.filiais));
    return QString::fromUtf8(QJsonDocument(p).toJson(QJsonDocument::Compact));
}

// The settings belong to the session and hold until the destructor, so the object has to outlive
// the runs of the statement that depend on them.
PlanoSugestao::PlanoSugestao(Connection &conexao, const TConfiguracaoSugestao &cfg) : cfg_(cfg), conexao_(&conexao)
{
    // the statement planned once for the session, for every value (its text is the same for
    // every search of the same settings); a supplier's with join_collapse_limit sixteen: the
    // tables the view joins and those joined after it stay one list of joins (nine still reads
    // every item, ten reads the state taxes whole for each row once a small statistics sample
    // estimates a row); and with the default memory for hashing, whatever the server's, under
    // which hashing the grade items whole never looks cheaper than starting from the supplier's
    conexao.ExecuteDirect(cfg.codfor.isEmpty()
                              ? u"SET plan_cache_mode = force_generic_plan"_s
                              : u"SET plan_cache_mode = force_generic_plan; SET join_collapse_limit = 16; SET work_mem = '4MB'"_s);
    // Tells the destructor that there are settings to reset. If the statement above throws, the
    // constructor does not finish and C++ runs no destructor for the object.
    limite_ = true;
}

void PlanoSugestao::PreparaFiguras()
{
    Connection *c = conexao_.data();
    if (!c)
        return;
    Query q(c);
    q.SQL().SetText(u"SELECT sugestao_prepara(CAST(:PARAMETROS AS TEXT)) AS LINHAS"_s);
    q.ParamByName(u"PARAMETROS"_s).SetAsString(ParametrosFiguras(cfg_));
    // Set before the query is opened, so that a run that fails or is stopped halfway is still
    // ended with sugestao_termina by the destructor.
    figuras_ = true;
    const StoppableRuns paravel(q);
    q.Open();
}

PlanoSugestao::~PlanoSugestao()
{
    Connection *c = conexao_.data();
    if (!c || !c->Connected() || (!limite_ && !figuras_))
        return;
    // An exception that leaves a destructor ends the program, so a failed cleanup must stay inside
    // it.
    try {
        QString volta = figuras_ ? u"SELECT sugestao_termina(); "_s : QString();
        // The three settings are reset even without a supplier, when only the first was set. RESET
        // brings back the session's default, not a value that other code had set before the
        // constructor ran.
        if (limite_)
            volta += u"RESET plan_cache_mode; RESET join_collapse_limit; RESET work_mem"_s;
        c->ExecuteDirect(volta);
    } catch (const std::exception &) {
        // the session went meanwhile: the next one starts with the server's default
    }
}
