/*
 * Composes the SQL behind the product label list and fills single rows typed by hand. BuildSearch
 * picks one builder by the selection; the builder writes its lines through a Statement, which
 * collects the values and binds them in finish, so finish comes after the last line. The statement
 * is then kept, made rowless, for the print buffer, and only afterwards gets its ORDER BY and, if
 * asked for, a wrapper that brings just the columns read. Most builders first aggregate to one row
 * per item and price, then join names, partner and product details around that row. A typed
 * reference is opened, copied into the list row and priced in three separate steps.
 */
#include "shipping/ljdetqpr.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljusqlad.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------- fixed statements

const QString kSqlConfig = uR"(SELECT FILPRE, CODPRE FROM TT_CFG)"_s;

// A class level without a configured name is called by its ordinal; TAMCLn is 0 then.
const QString kSqlClasses = uR"(SELECT COALESCE(NULLIF(TRIM(CLASS1),''),'1ª CLASSE') AS CLASS1,
       COALESCE(NULLIF(TRIM(CLASS2),''),'2ª CLASSE') AS CLASS2,
       COALESCE(NULLIF(TRIM(CLASS3),''),'3ª CLASSE') AS CLASS3,
       COALESCE(NULLIF(TRIM(CLASS4),''),'4ª CLASSE') AS CLASS4,
       COALESCE(LENGTH(TRIM(CLASS1)),0) AS TAMCL1,
       COALESCE(LENGTH(TRIM(CLASS2)),0) AS TAMCL2,
       COALESCE(LENGTH(TRIM(CLASS3)),0) AS TAMCL3,
       COALESCE(LENGTH(TRIM(CLASS4)),0) AS TAMCL4
  FROM TT_CFG)"_s;

// Serves two datasets, one for the first and one for the second price table, so that each choice
// keeps its own position in the list.
const QString kSqlTabelasPreco = uR"(SELECT CODFIL, CODPRE, DESPRE
  FROM TT_TPR
 WHERE SIGNAT >= 0
 ORDER BY DESPRE, CODFIL, CODPRE)"_s;

// The names as configured, blank ones included; only kSqlClasses replaces a blank by the ordinal.
const QString kSqlCabecGrid = uR"(SELECT CLASS1, CLASS2, CLASS3, CLASS4 FROM TT_CFG)"_s;

// The typed text as a grade reference, a basic reference (every grade item of the product) or
// a barcode. The names come before IPR.* as in the label search, so that a name column
// (CLASS1, ...) of the list takes the name and the item's own codes stay behind as CLASS1_1.
const QString kSqlReferencia = uR"(SELECT MAR.DESMAR,
       CL1.CLASS1 AS CLASS1, CL2.CLASS2 AS CLASS2, CL3.CLASS3 AS CLASS3, CL4.CLASS4 AS CLASS4,
       DEP.DESDEP,
       (SELECT MIN(MOE.DESMOE)
          FROM TT_PRE PRE INNER JOIN TD_MOE MOE ON MOE.CODTAB = PRE.CODMOE
         WHERE PRE.FILMAT = IPR.FILMAT AND PRE.CODMAT = IPR.CODMAT
           AND PRE.CODCOR = IPR.CODCOR AND PRE.CODTAM = IPR.CODTAM) AS DESMOE,
       CAST((SELECT MIN(EAN.CODEAN)
               FROM TT_EAN EAN
              WHERE EAN.FILMAT = IPR.FILMAT AND EAN.CODMAT = IPR.CODMAT
                AND EAN.CODCOR = IPR.CODCOR AND EAN.CODTAM = IPR.CODTAM) AS VARCHAR(20)) AS CODEAN,
       (SELECT REPLACE(AGREGATXT(TRIM(DIV.NOMITE)),CHR(13)||CHR(10),', ')
          FROM TT_GRA TAB INNER JOIN TT_DIV DIV ON DIV.CODITE = TAB.CODCOR
         INNER JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV
         WHERE TAB.FILMAT = IPR.FILMAT AND TAB.CODMAT = IPR.CODMAT AND TAB.CODTAM = IPR.CODTAM
           AND DDIV.DIVATI = 'T') AS DIVISOES_DA_SUBDIVISAO,
       IPR.*
  FROM (SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
          FROM TT_GRA GRA
         WHERE GRA.REFPRO = :REFPRO
        UNION ALL
        SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM
          FROM TT_PRO PRO INNER JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT
         WHERE PRO.REFBAS = :REFPRO
        UNION ALL
        SELECT EAN.FILMAT, EAN.CODMAT, EAN.CODCOR, EAN.CODTAM
          FROM TT_EAN EAN
         WHERE EAN.CODEAN = :REFPRO) REF
 INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = REF.FILMAT AND IPR.CODMAT = REF.CODMAT
                           AND IPR.CODCOR = REF.CODCOR AND IPR.CODTAM = REF.CODTAM
  LEFT OUTER JOIN TT_MAR MAR ON IPR.FILMAR = MAR.FILMAR AND IPR.CODMAR = MAR.CODMAR AND IPR.ITEMAR = MAR.ITEMAR
  LEFT OUTER JOIN TD_CL1 CL1 ON IPR.CLASS1 = CL1.CODTAB
  LEFT OUTER JOIN TD_CL2 CL2 ON IPR.CLASS2 = CL2.CODTAB
  LEFT OUTER JOIN TD_CL3 CL3 ON IPR.CLASS3 = CL3.CODTAB
  LEFT OUTER JOIN TD_CL4 CL4 ON IPR.CLASS4 = CL4.CODTAB
  LEFT OUTER JOIN TD_DEP DEP ON IPR.DEPART = DEP.CODTAB
 WHERE IPR.SIGNAT >= 0
 ORDER BY IPR.REFPRO, IPR.FILMAT, IPR.CODMAT, IPR.CODCOR, IPR.CODTAM)"_s;

const QString kSqlProduto = uR"(SELECT FILMAT, CODMAT, DESMAT FROM TT_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT)"_s;
const QString kSqlMarca = uR"(SELECT FILCLI, CODCLI, NOMCLI FROM TV_MAR WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI)"_s;
const QString kSqlCliente =
    uR"(SELECT FILCLI, CODCLI, NOMCLI, ULTNOM, ATUCUS FROM TV_FOR WHERE FILCLI = :FILCLI AND CODCLI = :CODCLI)"_s;

// The prices of a grade reference typed into the list.
const QString kSqlPrecosReferencia = uR"(SELECT MIN(PRE.PRECOV) AS PRECOV, MIN(PRE2.PRECOV) AS PRECOV2, MIN(CPM.PRECOP) AS PRECOP
  FROM TV_IPR_FAST IPR
 INNER JOIN TT_PRE PRE ON IPR.FILMAT = PRE.FILMAT AND IPR.CODMAT = PRE.CODMAT
                      AND IPR.CODCOR = PRE.CODCOR AND IPR.CODTAM = PRE.CODTAM
 INNER JOIN TT_PRE PRE2 ON IPR.FILMAT = PRE2.FILMAT AND IPR.CODMAT = PRE2.CODMAT
                       AND IPR.CODCOR = PRE2.CODCOR AND IPR.CODTAM = PRE2.CODTAM
  LEFT OUTER JOIN TT_CPM CPM ON CPM.FILPRE = PRE.FILPRE AND CPM.SEQPRE = PRE.SEQUEN
                            AND agora() BETWEEN CPM.DATINI AND CPM.DATVAL)"_s;

// ---------------------------------------------------------------- pieces of the label search

QString gradeKey(const QString &a, const QString &b)
{
    // A grade item is identified by all four columns, and leaving one out would match other
    // colours or sizes of the product. gradeKey("ICO", "SAL") begins "ICO.FILMAT = SAL.FILMAT AND
    // ICO.CODMAT = SAL.CODMAT" and goes on with CODCOR and CODTAM.
    return u"%1.FILMAT = %2.FILMAT AND %1.CODMAT = %2.CODMAT AND %1.CODCOR = %2.CODCOR AND %1.CODTAM = %2.CODTAM"_s
        .arg(a, b);
}

// No trimming: a text made of blanks counts as set and would produce a condition, so filters that
// do not count have to arrive empty.
bool set(const QString &text) { return !text.isEmpty(); }

// The statement of one mode as it is written: lines through the builder, values typed or
// picked by the user as named parameters bound when the statement is complete.
class Statement {
public:
    // Keeps references only; the builder's SQL writer and filters have to live as long as the
    // statement.
    Statement(TSqlAdd &sql, const FiltrosEtiqueta &f) : sql_(sql), f_(f) {}

    void line(const QString &text) { sql_.Add(text); }
    void lineIf(const QString &text, bool condition) { sql_.AddIf(text, condition); }
    // Each %s of the format takes the next entry of args, so a name used twice is passed twice.
    void fmt(const QString &format, bool condition, const QVariantList &args) { sql_.AddFmt(format, condition, args); }
    // A condition on a bound value, written only when the value is set.
    void bound(const QString &text, const QString &param, const QString &value)
    {
        // An empty value writes neither line nor parameter, which is how an unused filter
        // disappears from the statement.
        if (!set(value))
            return;
        sql_.Add(text);
        // Keyed by name, so a parameter that occurs in several places, such as FILPRO in the price
        // subselect and in the outer conditions, is collected once with one value.
        values_.insert(param, value);
    }
    void bind(const QString &param, const QVariant &value) { values_.insert(param, value); }
    // Binds the collected values to the query's parameters.
    void finish()
    {
        // Runs after the last line, when the query knows all parameters of the text. A collected
        // value whose parameter the text lacks is passed over.
        Query &q = sql_.DataSet();
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            if (Param *p = q.FindParam(it.key()))
                p->SetValue(it.value());
    }

    const FiltrosEtiqueta &f() const { return f_; }

    // ---- common expressions

    void selectRefpro() { line(u"SELECT DISTINCT(IPR.REFPRO) AS REFPRO ,"_s); }

    void names()
    {
        // The fragment ends with a comma and so needs another column after it. It has to stand
        // before IPR.*, whose own CLASS1 to CLASS4 hold codes: the first column of a name keeps
        // that name. The aliases come from namesJoins.
        line(u"MAR.DESMAR,"_s);
        line(u"CL1.CLASS1 AS CLASS1, CL2.CLASS2 AS CLASS2, CL3.CLASS3 AS CLASS3, CL4.CLASS4 AS CLASS4,"_s);
        line(u"DEP.DESDEP,"_s);
    }

    void fatconAndLocali()
    {
        // A factor of 0 becomes 1, any other stays. The location combines the three fields of the
        // stock row that namesJoins joins as SAL with the item's own, padded to 40 characters so
        // that the column has one width in all rows.
        line(u"CASE IPR.FATCON WHEN 0 THEN 1"_s);
        line(u"ELSE IPR.FATCON"_s);
        line(u"END AS FATCON,"_s);
        line(u"CAST(RPAD(FormataLocalizacao(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, IPR.LOCALI),40,' ') AS VARCHAR(40)) AS LOCALI,"_s);
    }

    // The lowest promotional price in force now of the label's price row.
    void precop(const QString &priceRow)
    {
        line(u"(SELECT MIN(CPM2.PRECOP)"_s);
        line(u"FROM TT_CPM CPM2"_s);
        // priceRow has to offer FILPRE and SEQUEN, the key of the price row. With no promotion
        // running, MIN over no rows gives null, so the label row stays and merely has no PRECOP.
        fmt(u"WHERE CPM2.FILPRE = %s.FILPRE AND CPM2.SEQPRE = %s.SEQUEN"_s, true, {priceRow, priceRow});
        promotionBranch(u"AND CPM2.FILPRO = :FILPRO"_s);
        line(u"AND agora() BETWEEN CPM2.DATINI AND CPM2.DATVAL) AS PRECOP,"_s);
    }

    // The same for a row that names its price table and grade item but not the price row.
    void precopOfTable(const QString &row)
    {
        line(u"(SELECT MIN(CPM2.PRECOP)"_s);
        line(u"FROM TT_CPM CPM2 INNER JOIN TT_PRE PRE2 ON PRE2.FILPRE = CPM2.FILPRE AND PRE2.SEQUEN = CPM2.SEQPRE"_s);
        fmt(u"WHERE PRE2.FILPRE = %s.FILPRE"_s, true, {row});
        fmt(u"AND PRE2.CODPRE = %s.CODPRE"_s, true, {row});
        // Without SEQUEN the price row is found again by branch, table and grade item; the
        // promotions then hang on that row as in precop.
        line(u"AND "_s + gradeKey(u"PRE2"_s, row));
        promotionBranch(u"AND CPM2.FILPRO = :FILPRO"_s);
        line(u"AND agora() BETWEEN CPM2.DATINI AND CPM2.DATVAL) AS PRECOP,"_s);
    }

    // a number with decimals: the print puts the unit price there
    void vlrunt() { line(u"CAST(0 AS NUMERIC) AS VLRUNT,"_s); }

    void blankDocument()
    {
        // Selections without a source document still return these columns, as blanks, so the list
        // and the print find the same names in whichever selection was run.
        line(u"' ' AS CODFIL, ' ' AS SEQCOM, ' ' AS SEQVEN, ' ' AS NUMECF, ' ' AS NUMNOT, ' ' AS CODSER,"_s);
    }

    void codean()
    {
        // An item may have several barcodes; MIN takes one of them, so the label row is not
        // repeated per barcode.
        line(u"CAST((SELECT MIN(EAN.CODEAN)"_s);
        line(u"FROM TT_EAN EAN"_s);
        line(u"WHERE "_s + gradeKey(u"EAN"_s, u"IPR"_s) + u") AS VARCHAR(20)) AS CODEAN,"_s);
    }

    void divisoes()
    {
        // Collects the names of all CODCOR the product has in this row's CODTAM, limited to
        // divisions with DIVATI 'T'. The line breaks between the aggregated names are turned into
        // ", ", so the list fits one line of a label.
        line(u"(SELECT REPLACE(AGREGATXT(TRIM(DIV.NOMITE)),CHR(13)||CHR(10),', ')"_s);
        line(u"FROM TT_GRA TAB INNER JOIN TT_DIV DIV ON DIV.CODITE = TAB.CODCOR"_s);
        line(u"INNER JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV"_s);
        line(u"WHERE TAB.FILMAT = IPR.FILMAT AND TAB.CODMAT = IPR.CODMAT AND TAB.CODTAM = IPR.CODTAM"_s);
        line(u"AND DDIV.DIVATI = 'T') AS DIVISOES_DA_SUBDIVISAO,"_s);
    }

    // ---- branch tests, period, label count

    // The source document's branch (modes 0 and 3) and the stock rows' branch (modes 0 to 3):
    // both hold for every row when "Somente Filial" is off.
    void documentBranchTest(const QString &column)
    {
        // Writes the WHERE itself and so has to be the first condition after the joins. With the
        // branch 001 both CASE expressions take their ELSE, and the test reads: column equals
        // '001'.
        const QString b = QuotedStr(f_.onlyBranch);
        line(u"WHERE CASE WHEN ISNULL(%1) = 'T' THEN 'DUMMY' ELSE %2 END  =  CASE WHEN ISNULL(%1) = 'T' THEN 'DUMMY' ELSE %1 END"_s
                 .arg(b, column));
    }
    void stockBranchTest(const QString &prefix)
    {
        // The COALESCE lets an item without a stock row pass: its SAL.CODFIL is null after the
        // outer join and is replaced by the chosen branch. The prefix decides whether the test
        // opens the WHERE or continues one.
        const QString b = QuotedStr(f_.onlyBranch);
        line(prefix
             + u"CASE WHEN ISNULL(%1) = 'T' THEN 'DUMMY' ELSE COALESCE(SAL.CODFIL,%1)END = CASE WHEN ISNULL(%1) = 'T' THEN 'DUMMY' ELSE %1 END"_s
                   .arg(b));
    }

    // The period on a column: whole days, or the two moments with "Especificar Horas:".
    void period(const QString &column)
    {
        // The text starts with AND, so the period can stand only after a first condition.
        if (!f_.withHours) {
            line(u"AND "_s + PeriodoSQL(column, f_.dateFrom, f_.dateTo));
            return;
        }
        const QString mask = u"dd/MM/yyyy HH:mm:ss"_s;
        // The picked minutes count in full: 08:30 to 17:45 becomes 08:30:00 to 17:45:59. The date
        // mask of Qt and the one given to TO_DATE describe the same layout and have to be changed
        // together. The two lines written below form a single BETWEEN.
        const QDateTime from(f_.dateFrom, QTime(f_.hourFrom.hour(), f_.hourFrom.minute(), 0));
        const QDateTime to(f_.dateTo, QTime(f_.hourTo.hour(), f_.hourTo.minute(), 59));
        fmt(u"AND %s BETWEEN TO_DATE('%s','DD/MM/YYYY HH24:MI:SS')"_s, true, {column, from.toString(mask)});
        fmt(u"AND TO_DATE('%s','DD/MM/YYYY HH24:MI:SS')"_s, true, {to.toString(mask)});
    }

    // A 0 here selects the computed count in the CASE expressions of the builders; any other
    // number is the count itself or its upper limit.
    QString n() const { return QString::number(EffectiveInformedQuantity(f_)); }
    // Feeds the ISNULL test of the counts in modes 0 and 3. The literal '0' is not null, so with
    // quantityUpToStock the statement takes its ELSE, the stock.
    QString stockFlag() const { return f_.quantityUpToStock ? u"'0'"_s : u"''"_s; }

    // ---- price tables (codes written only as numbers)

    QString priceBranch() const { return QuotedStr(f_.priceBranch); }
    QString priceTable() const { return QString::number(f_.priceTable); }
    QString secondBranch() const { return QuotedStr(f_.secondPriceBranch); }
    QString secondTable() const { return QString::number(f_.secondPriceTable); }

    // The joins to TT_PRE match on the grade item alone and so bring one row per price table;
    // these equalities reduce first and second to the one table chosen for each. Where the join
    // was an outer one, they also remove items without a price there.
    void priceTables(const QString &first, const QString &second)
    {
        fmt(u"AND %s.FILPRE = %s"_s, true, {first, priceBranch()});
        fmt(u"AND %s.CODPRE = %s"_s, true, {first, priceTable()});
        fmt(u"AND %s.FILPRE = %s"_s, true, {second, secondBranch()});
        fmt(u"AND %s.CODPRE = %s"_s, true, {second, secondTable()});
    }

    // A row's price table against a chosen one, a row without a table passing: the meaning of
    // "'fil' = COALESCE(X.FILPRE,'fil')", written as a comparison or a null test, which the
    // planner estimates and pushes into the aggregated row as it does the inner conditions
    // (a function of the column is taken for a rare value and turns the join order around).
    void tableCheck(const QString &filColumn, const QString &branch, const QString &codColumn, const QString &table)
    {
        fmt(u"AND (%s = %s OR %s IS NULL)"_s, true, {filColumn, branch, filColumn});
        fmt(u"AND (%s = %s OR %s IS NULL)"_s, true, {codColumn, table, codColumn});
    }

    // The aggregated row's price table (and second table) against the chosen ones.
    void priceCheck(const QString &row, const QString &fil, const QString &cod, bool second)
    {
        // The second table can be tested only on a row that carries FILPRE2 and CODPRE2, which are
        // columns of the aggregated rows in modes 0 and 3.
        tableCheck(row + u'.' + fil, priceBranch(), row + u'.' + cod, priceTable());
        if (second)
            tableCheck(row + u".FILPRE2"_s, secondBranch(), row + u".CODPRE2"_s, secondTable());
    }

    // ---- joins after the aggregated row

    void itemJoins(const QString &row)
    {
        // Comes first among the outer joins: names, layout, partner and custom fields all refer to
        // IPR, and partnerJoins relies on CL0 when the partner is the producer.
        line(u"INNER JOIN TV_IPR_FAST IPR ON "_s + gradeKey(u"IPR"_s, row));
        line(u"LEFT OUTER JOIN TT_CLI CL0 ON IPR.FILMAR = CL0.FILCLI AND IPR.CODMAR = CL0.CODCLI"_s);
    }

    // The currency is passed as a column, because it sits in the aggregated row in some modes and
    // in the price row itself in others. All joins are outer, so a missing name leaves a blank
    // column and not a missing label.
    void namesJoins(const QString &currency)
    {
        line(u"LEFT OUTER JOIN TD_CL1 CL1 ON IPR.CLASS1 = CL1.CODTAB"_s);
        line(u"LEFT OUTER JOIN TD_CL2 CL2 ON IPR.CLASS2 = CL2.CODTAB"_s);
        line(u"LEFT OUTER JOIN TD_CL3 CL3 ON IPR.CLASS3 = CL3.CODTAB"_s);
        line(u"LEFT OUTER JOIN TD_CL4 CL4 ON IPR.CLASS4 = CL4.CODTAB"_s);
        line(u"LEFT OUTER JOIN TD_DEP DEP ON IPR.DEPART = DEP.CODTAB"_s);
        line(u"LEFT OUTER JOIN TD_MOE MOE ON MOE.CODTAB = "_s + currency);
        line(u"LEFT OUTER JOIN TT_MAR MAR ON IPR.FILMAR = MAR.FILMAR AND IPR.CODMAR = MAR.CODMAR AND IPR.ITEMAR = MAR.ITEMAR"_s);
        // the main stock's row (sub-stock 0) of the work branch: one location per label row
        line(u"LEFT OUTER JOIN TT_SAL SAL ON SAL.CODFIL = %1 AND SAL.CODMUL = 0 AND %2"_s
                 .arg(QuotedStr(f_.workBranch), gradeKey(u"SAL"_s, u"IPR"_s)));
    }

    void promotionJoin(const QString &priceRow)
    {
        // Needed wherever sharedConditions tests CPM.FILPRO. A price row with several promotions
        // is repeated by this join, but no CPM column is selected, so the DISTINCT of the
        // statement folds the copies together again.
        fmt(u"LEFT OUTER JOIN TT_CPM CPM ON CPM.FILPRE = %s.FILPRE AND CPM.SEQPRE = %s.SEQUEN"_s, true, {priceRow, priceRow});
    }

    // The partner of the document (CLI, or the producer CL0 already joined), its address ENE
    // (address branch and number; no branch when the document has none), its credit file and
    // custom fields, and the user.
    struct Partner {
        QString alias;          // "CLI" or "CL0"
        QString fil, cod;       // when alias is CLI: the document's partner columns
        QString addressBranch;  // may be empty
        QString addressNumber;
        QString userFil, userCod;   // empty: no user
    };
    void partnerJoins(const Partner &p)
    {
        // CL0 is already in the statement at this point, so only a document's own partner needs a
        // join. All that follows hangs on the alias, whichever of the two it is.
        if (p.alias == u"CLI"_s)
            line(u"LEFT OUTER JOIN TT_CLI CLI ON CLI.FILCLI = %1 AND CLI.CODCLI = %2"_s.arg(p.fil, p.cod));
        // Without an address branch the address is matched on partner and number alone.
        line(u"LEFT OUTER JOIN TT_END ENE ON ENE.FILCLI = %1.FILCLI AND ENE.CODCLI = %1.CODCLI"_s.arg(p.alias)
             + (p.addressBranch.isEmpty() ? QString() : u" AND ENE.CODFIL = "_s + p.addressBranch)
             + u" AND ENE.NUMEND = "_s + p.addressNumber);
        line(u"LEFT OUTER JOIN TT_SPC SPC ON SPC.FILCLI = %1.FILCLI AND SPC.CODCLI = %1.CODCLI"_s.arg(p.alias));
        line(u"LEFT OUTER JOIN TP_CLI PCLI ON PCLI.FILCLI = %1.FILCLI AND PCLI.CODCLI = %1.CODCLI"_s.arg(p.alias));
        line(u"LEFT OUTER JOIN TP_END PEND ON PEND.FILCLI = ENE.FILCLI AND PEND.CODCLI = ENE.CODCLI"
             " AND PEND.CODFIL = ENE.CODFIL AND PEND.NUMEND = ENE.NUMEND"_s);
        // Each statement selects USU.*, so the alias has to exist even when the source has no
        // user; joining on null keys keeps the columns there.
        if (p.userFil.isEmpty())
            line(u"LEFT OUTER JOIN TT_USU USU ON USU.FILUSU IS NULL AND USU.CODUSU IS NULL"_s);
        else
            line(u"LEFT OUTER JOIN TT_USU USU ON USU.FILUSU = %1 AND USU.CODUSU = %2"_s.arg(p.userFil, p.userCod));
    }

    void productCustomFields()
    {
        line(u"LEFT OUTER JOIN TP_PRO PPRO ON PPRO.FILMAT = IPR.FILMAT AND PPRO.CODMAT = IPR.CODMAT"_s);
    }

    // "Somente do Formato" of modes 0 to 3.
    void layoutJoin()
    {
        // An inner join, so products with another layout drop out. It lengthens the FROM part and
        // therefore has to come before sharedConditions opens the WHERE. Modes 5 and 6 do not use
        // it.
        if (!set(f_.layout))
            return;
        line(u"INNER JOIN TT_PRO PROD ON PROD.FILMAT = IPR.FILMAT"_s);
        line(u"AND PROD.CODMAT = IPR.CODMAT"_s);
        bound(u"AND PROD.ETIQUE = :ETIQUE"_s, u"ETIQUE"_s, f_.layout);
    }

    // ---- outer conditions

    void promotionBranch(const QString &text) { bound(text, u"FILPRO"_s, f_.promotionBranch); }

    void producerAndDepartment()
    {
        // The producer counts only with both halves of the key; a branch or a code alone is
        // ignored. One line holds two parameters, so the values are bound by hand and not through
        // bound.
        if (set(f_.producerBranch) && set(f_.producerCode)) {
            line(u"AND IPR.FILMAR = :FILMAR AND IPR.CODMAR = :CODMAR"_s);
            bind(u"FILMAR"_s, f_.producerBranch);
            bind(u"CODMAR"_s, f_.producerCode);
        }
        bound(u"AND IPR.DEPART = :DEPART"_s, u"DEPART"_s, f_.department);
    }

    void classLevels()
    {
        // Indexes 0 to 3 stand for the levels 1 to 4: a value in classLevels[1] writes "AND
        // IPR.CLASS2 = :CLASS2". CLASS here is the item's code, not the name selected under the
        // same word.
        for (int i = 0; i < 4; ++i)
            bound(u"AND IPR.CLASS%1 = :CLASS%1"_s.arg(i + 1), u"CLASS%1"_s.arg(i + 1), f_.classLevels[i]);
    }

    void referenceType()
    {
        // Only the length decides: 13 characters after trimming count as EAN-13, whatever they
        // are. Any other setting of referenceType writes no condition.
        lineIf(u"AND LENGTH(TRIM(IPR.REFPRO))  <> 13"_s, f_.referenceType == kExcetoEAN13);
        lineIf(u"AND LENGTH(TRIM(IPR.REFPRO))  =  13"_s, f_.referenceType == kSomenteEAN13);
    }

    // The basic reference and the LIKE filters, the patterns bound as values.
    void textFilters(bool brand)
    {
        // The patterns are matched against the item's own columns, except for the brand, which
        // needs the MAR alias of namesJoins.
        bound(u"AND IPR.REFBAS = :REFBAS"_s, u"REFBAS"_s, f_.basicReference);
        like(u"AND IPR.DESMAT LIKE :DESMAT_INICIA"_s, u"DESMAT_INICIA"_s, f_.nameStarts, false);
        like(u"AND IPR.DESMAT LIKE :DESMAT_CONTEM"_s, u"DESMAT_CONTEM"_s, f_.nameContains, true);
        like(u"AND IPR.ESPMAT LIKE :ESPMAT_INICIA"_s, u"ESPMAT_INICIA"_s, f_.specStarts, false);
        like(u"AND IPR.ESPMAT LIKE :ESPMAT_CONTEM"_s, u"ESPMAT_CONTEM"_s, f_.specContains, true);
        if (brand) {
            like(u"AND MAR.DESMAR LIKE :DESMAR_INICIA"_s, u"DESMAR_INICIA"_s, f_.brandStarts, false);
            like(u"AND MAR.DESMAR LIKE :DESMAR_CONTEM"_s, u"DESMAR_CONTEM"_s, f_.brandContains, true);
        }
    }
    void like(const QString &text, const QString &param, const QString &value, bool contains)
    {
        // Tested before the wildcards are added, because "%" alone is not empty and bound would
        // then write the condition for an unused filter. "CAMISA" becomes "CAMISA%" for a
        // beginning and "%CAMISA%" for a text contained anywhere.
        if (set(value))
            bound(text, param, (contains ? u"%"_s : QString()) + value + u"%"_s);
    }

    // Shared conditions after "WHERE IPR.SIGNAT >=0".
    struct Shared {
        // All parts apply unless a builder turns one off by name, as mode 1 does for the promotion
        // branch and mode 4 for the brand.
        bool producerDepartment = true;
        bool promotionBranch = true;
        bool brand = true;
    };
    void sharedConditions(const Shared &which)
    {
        // Opens the outer WHERE: joins have to be written before this call, and everything after
        // it begins with AND.
        line(u"WHERE IPR.SIGNAT >=0"_s);
        if (which.producerDepartment)
            producerAndDepartment();
        classLevels();
        // Refers to CPM, so a statement without promotionJoin has to switch this part off or it
        // names an unknown alias.
        if (which.promotionBranch)
            promotionBranch(u"AND CPM.FILPRO = :FILPRO"_s);
        referenceType();
        textFilters(which.brand);
    }

    // Items with a promotion of the validity block (and of its branch, or of none).
    void promotionValidity()
    {
        // No block, no restriction: the promotion branch alone does not limit the items here.
        if (!set(f_.validityBlock))
            return;
        line(u"AND (IPR.filmat, IPR.codmat, IPR.codcor, IPR.codtam)"_s);
        line(u"IN (select pre.filmat, pre.codmat, pre.codcor, pre.codtam"_s);
        line(u"from tt_cpm cpm3 inner join tt_pre pre on cpm3.filpre = pre.filpre and cpm3.seqpre = pre.sequen"_s);
        line(u"where  1=1"_s);
        lineIf(u"AND CPM3.FILPRO IS NULL"_s, f_.promotionWithoutBranch);
        promotionBranch(u"AND CPM3.FILPRO = :FILPRO"_s);
        // The block is written as ValidityBlock returns it: it starts with AND and its last
        // parenthesis closes the IN subselect opened above. Any condition for the subselect
        // therefore has to be added before this line.
        line(f_.validityBlock);
    }

    // ---- document filters

    void purchaseDocument()
    {
        // Each field filters on its own, and COM has to be joined. The prefix in the parameter
        // names keeps them apart from parameters of other filters on columns of the same name.
        bound(u"AND COM.CODFIL = :COM_CODFIL"_s, u"COM_CODFIL"_s, f_.purchaseBranch);
        bound(u"AND COM.FILFOR = :COM_FILFOR"_s, u"COM_FILFOR"_s, f_.purchaseSupplierBranch);
        bound(u"AND COM.CODFOR = :COM_CODFOR"_s, u"COM_CODFOR"_s, f_.purchaseSupplier);
        bound(u"AND COM.CODSER = :COM_CODSER"_s, u"COM_CODSER"_s, f_.purchaseSeries);
        bound(u"AND COM.SUBSER = :COM_SUBSER"_s, u"COM_SUBSER"_s, f_.purchaseSubSeries);
        bound(u"AND COM.NUMNOT = :COM_NUMNOT"_s, u"COM_NUMNOT"_s, f_.purchaseNumber);
    }

    void saleDocument()
    {
        bound(u"AND VEN.CODFIL = :VEN_CODFIL"_s, u"VEN_CODFIL"_s, f_.saleBranch);
        bound(u"AND VEN.CODSER = :VEN_CODSER"_s, u"VEN_CODSER"_s, f_.saleSeries);
        bound(u"AND VEN.NUMECF = :VEN_NUMECF"_s, u"VEN_NUMECF"_s, f_.saleEcf);
        bound(u"AND VEN.NUMNOT = :VEN_NUMNOT"_s, u"VEN_NUMNOT"_s, f_.saleNumber);
        bound(u"AND VEN.CODNAT = :CODNAT"_s, u"CODNAT"_s, f_.nature);
    }

private:
    TSqlAdd &sql_;
    const FiltrosEtiqueta &f_;
    QVariantMap values_;
};

// What is in stock plus what is reserved, a missing figure counting as 0. It is an aggregate over
// SAL and so belongs only in a grouped select that joins that alias.
const QString kStockSum = u"SUM(COALESCE(SAL.QTDEST,0)+COALESCE(SAL.RESERV,0))"_s;

} // namespace

// ---------------------------------------------------------------- filters

bool FiltrosEtiqueta::anyPurchaseDocumentFilter() const
{
    // One filled field is enough. In mode 1 the answer decides whether the purchase items are
    // joined at all and where the label count comes from.
    return set(purchaseBranch) || set(purchaseSupplierBranch) || set(purchaseSupplier) || set(purchaseSeries)
           || set(purchaseSubSeries) || set(purchaseNumber);
}

bool FiltrosEtiqueta::anyProductFilter() const
{
    // Product and producer count only as complete pairs, like the conditions written for them.
    // Layout, promotion branch and validity block are not product filters and do not enter.
    bool classes = false;
    for (const QString &c : classLevels)
        classes = classes || set(c);
    return (set(productBranch) && set(productCode)) || (set(producerBranch) && set(producerCode)) || set(department)
           || classes || set(basicReference) || set(nameStarts) || set(nameContains) || set(specStarts)
           || set(specContains) || set(brandStarts) || set(brandContains);
}

int EffectiveInformedQuantity(const FiltrosEtiqueta &f)
{
    // Returning 0 means that the builders compute the count. The purchased quantity has
    // precedence: with quantityPurchased set, an informed 5 still gives 0. Otherwise 5 is returned
    // both for a fixed count and for the smallest-of choice, and the builder decides which of the
    // two it means.
    if (f.quantityPurchased || !(f.quantityInformed || f.quantitySmallest))
        return 0;
    return f.informedQuantity;
}

QString ValidityBlock(const QStringList &conditions, bool except)
{
    if (conditions.isEmpty())
        return QString();
    // For two conditions A and B this gives " AND (A OR B) )", or " AND NOT (A OR B) )" with
    // except. The extra parenthesis at the end closes the subselect of promotionValidity, so the
    // text fits nowhere else. No conditions give an empty text, which that method takes as no
    // restriction.
    return (except ? u" AND NOT ("_s : u" AND ("_s) + conditions.join(u" OR "_s) + u") )"_s;
}

// ---------------------------------------------------------------- mode 0: purchases and transfers

void BuildPurchaseStatement(TSqlAdd &sql, const FiltrosEtiqueta &f)
{
    Statement s(sql, f);
    // DISTINCT works on the whole row despite the parentheses around REFPRO: rows that differ in
    // count, price or document all stay, and only complete copies are removed.
    s.selectRefpro();
    s.line(u"PRES.QTDETI,"_s);
    s.names();
    s.line(u"PRES.PRECOV,"_s);
    s.line(u"PRES.CODTAM AS TAM,"_s);
    s.line(u"MOE.DESMOE,"_s);
    s.fatconAndLocali();
    s.precop(u"PRES"_s);
    s.vlrunt();
    s.line(u"COM.CODFIL, COM.SEQUEN AS SEQCOM, ' ' AS SEQVEN, ' ' AS NUMECF, COM.NUMNOT, COM.CODSER,"_s);
    s.line(u"PRES.NUMITE,"_s);
    s.line(u"PRES.PRECOV2,"_s);
    s.codean();
    s.line(u"IPR.*, CLI.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*"_s);

    // one row per grade item and purchase document
    s.line(u"FROM (SELECT PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, COM.CODFIL AS FILCOM, COM.SEQUEN AS SEQCOM,"_s);
    s.line(u"ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM, PRE.CODMOE,"_s);
    s.line(u"MAX(PRE.PRECOV) AS PRECOV,"_s);
    // With n at 0 the count comes from the purchase or the stock. For 10 bought and 4 in stock,
    // quantityPurchased gives 10, the plain choice the smaller of the two, 4, and
    // quantityUpToStock the stock, also 4.
    s.fmt(u"CASE %s WHEN 0 THEN"_s, true, {s.n()});
    if (f.quantityPurchased)
        s.fmt(u"CASE WHEN ISNULL(%s) = 'T' THEN  SUM(COALESCE(ICO.QTDCOM,0))"_s, true, {s.stockFlag()});
    else
        s.fmt(u"CASE WHEN ISNULL(%s) = 'T' THEN  GETMIN(SUM(COALESCE(ICO.QTDCOM,0)),%s)"_s, true, {s.stockFlag(), kStockSum});
    s.line(u"ELSE  "_s + kStockSum);
    s.line(u"END"_s);
    // The ELSE of the outer CASE, taken when n is not 0. With n = 6 and 10 bought both forms give
    // 6; with only 3 bought the informed quantity still gives 6, while the smallest gives 3.
    if (f.quantityInformed)
        s.fmt(u"ELSE %s END AS QTDETI,"_s, true, {s.n()});
    else
        s.fmt(u"ELSE GETMIN( %s ,SUM(COALESCE(ICO.QTDCOM,0))) END AS QTDETI,"_s, true, {s.n()});
    // An item may stand on several lines of one document. The greatest line number represents
    // them, and the outer part uses it to find exactly one row of TV_CMP.
    s.line(u"MAX(ICO.NUMITE) AS NUMITE,"_s);
    s.line(u"PRE2.FILPRE AS FILPRE2,PRE2.CODPRE AS CODPRE2,MAX(PRE2.PRECOV) AS PRECOV2"_s);
    s.line(u"FROM TT_ICO ICO"_s);
    // An outer join, so a purchased item without a stock row still gives labels.
    s.line(u"LEFT OUTER JOIN TT_SAL SAL ON "_s + gradeKey(u"ICO"_s, u"SAL"_s));
    s.line(u"AND ICO.CODFIL = SAL.CODFIL AND ICO.CODMUL = SAL.CODMUL"_s);
    s.line(u"INNER JOIN TT_PRE PRE ON "_s + gradeKey(u"ICO"_s, u"PRE"_s));
    s.line(u"INNER JOIN TT_PRE PRE2 ON "_s + gradeKey(u"ICO"_s, u"PRE2"_s));
    // TV_CMP holds one row per purchase item: the item is part of its key.
    s.line(u"INNER JOIN TV_CMP COM ON ICO.CODFIL = COM.CODFIL AND ICO.SEQUEN = COM.SEQUEN"_s);
    s.line(u"AND ICO.NUMITE = COM.NUMITE"_s);
    // Opens the WHERE of the inner select; the tests up to the GROUP BY continue it.
    s.documentBranchTest(u"ICO.CODFIL"_s);
    s.stockBranchTest(u"AND "_s);
    s.line(u"AND ICO.SITMOV != 'C'"_s);
    s.line(u"AND ICO.LANEST = 'S'"_s);
    s.purchaseDocument();
    s.period(u"ICO.COM_DATOPE"_s);
    s.priceTables(u"PRE"_s, u"PRE2"_s);
    s.line(u"AND COM.FLGEST != 'C'"_s);
    // Without the COALESCE a null FINNFE would make the comparison unknown and lose the purchase.
    s.line(u"AND COALESCE(COM.FINNFE,'0') <> '2'"_s);
    // Names each inner column that is not aggregated. A column added to the select above has to be
    // added here too.
    s.line(u"GROUP BY PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, COM.CODFIL, COM.SEQUEN,"_s);
    s.line(u"ICO.FILMAT, ICO.CODMAT, ICO.CODCOR, ICO.CODTAM, PRE.CODMOE, PRE2.FILPRE, PRE2.CODPRE) PRES"_s);

    s.itemJoins(u"PRES"_s);
    s.namesJoins(u"PRES.CODMOE"_s);
    s.promotionJoin(u"PRES"_s);
    // COM of the inner select is not visible out here, so the document is joined again by branch,
    // number and the representative item line.
    s.line(u"LEFT OUTER JOIN TV_CMP COM ON COM.CODFIL = PRES.FILCOM AND COM.SEQUEN = PRES.SEQCOM"_s);
    s.line(u"AND COM.NUMITE = PRES.NUMITE"_s);
    // The document gives no address branch, so the supplier's address is matched by its number
    // alone.
    s.partnerJoins({u"CLI"_s, u"COM.FILFOR"_s, u"COM.CODFOR"_s, QString(), u"COM.NUMEND"_s, u"COM.FILUSU"_s,
                    u"COM.CODUSU"_s});
    s.productCustomFields();
    s.layoutJoin();
    s.sharedConditions({});
    s.priceCheck(u"PRES"_s, u"FILPRE"_s, u"CODPRE"_s, true);
    s.promotionValidity();
    s.finish();
}

// ---------------------------------------------------------------- modes 1 and 2: readjustments

namespace {

// Around the innermost price rows PRE: the stock of the grade item and the label count.
void readjustmentCount(Statement &s)
{
    const FiltrosEtiqueta &f = s.f();
    // Writes the last column of the select, hence no comma at its end. For a stock of 4, n = 0
    // gives 4; n = 6 gives 6 when informed and 4 when the smallest is wanted.
    s.fmt(u"CASE %s WHEN 0 THEN SUM(COALESCE(SAL.QTDEST,0) + COALESCE(SAL.RESERV,0))"_s, true, {s.n()});
    if (f.quantityInformed)
        s.fmt(u"ELSE %s END AS QTDETI"_s, true, {s.n()});
    else
        s.fmt(u"ELSE GETMIN ( %s ,SUM(COALESCE(SAL.QTDEST,0) + COALESCE(SAL.RESERV,0))) END AS QTDETI"_s, true, {s.n()});
}

// Every programming of an item in a table adds a row; the latest one of the period is the
// price programmed, the earlier ones are superseded. The latest is the one of the latest
// moment and, of two in one second, the one written last (SEQPRE).
void latestProgramming(Statement &s, const QString &row)
{
    s.line(u"AND NOT EXISTS (SELECT 1 FROM TW_PRE ULT"_s);
    s.line(u"WHERE "_s + gradeKey(u"ULT"_s, row));
    s.fmt(u"AND ULT.FILPRE = %s.FILPRE AND ULT.CODPRE = %s.CODPRE"_s, true, {row, row});
    // The same period bounds the rival rows, so a later programming outside it supersedes nothing.
    // With programmings on the 3rd, 10th and 25th and a period from the 1st to the 15th, the one
    // of the 10th remains.
    s.period(u"ULT.ULTREA"_s);
    s.fmt(u"AND (ULT.ULTREA > %s.ULTREA OR (ULT.ULTREA = %s.ULTREA AND ULT.SEQPRE > %s.SEQPRE)))"_s, true,
          {row, row, row});
}

void readjustmentOuter(Statement &s, const QString &priceRowColumns)
{
    // Closes the innermost select that the builder opened, joins the stock and ends the aggregated
    // row under the alias PRES. It pairs with readjustmentCount, whose sums need SAL and this
    // GROUP BY; the columns passed have to be those the builder selected.
    s.line(u") PRE"_s);
    s.line(u"LEFT OUTER JOIN TT_SAL SAL ON "_s + gradeKey(u"PRE"_s, u"SAL"_s));
    s.stockBranchTest(u"WHERE "_s);
    s.line(u"GROUP BY "_s + priceRowColumns + u", PRE.PRECOV2) PRES"_s);
}

} // namespace

void BuildProgrammedReadjustmentStatement(TSqlAdd &sql, const FiltrosEtiqueta &f)
{
    Statement s(sql, f);
    // Any purchase filter changes the character of the list: the count is then the quantity of the
    // purchase item and the row must belong to a purchase that matches.
    const bool purchase = f.anyPurchaseDocumentFilter();
    s.selectRefpro();
    s.line(purchase ? u"ICO.QTDCOM AS QTDETI,"_s : u"PRES.QTDETI,"_s);
    s.names();
    s.line(u"PRES.PRECOV,PRES.PRECOV2,"_s);
    s.line(u"PRES.CODTAM AS TAM,"_s);
    s.line(u"MOE.DESMOE,"_s);
    s.fatconAndLocali();
    // programmed prices have no price row of their own: the promotions of the item's price
    // row in the same table
    s.precopOfTable(u"PRES"_s);
    s.vlrunt();
    s.blankDocument();
    s.line(u"0 AS NUMITE,"_s);
    s.codean();
    s.divisoes();
    s.line(u"IPR.*, CL0.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*"_s);

    // One text for both selects and both GROUP BY clauses, so the four lists cannot drift apart.
    const QString priceRow = u"PRE.FILPRE, PRE.CODPRE, PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM, PRE.PRECOV, PRE.CODMOE"_s;
    s.line(u"FROM (SELECT "_s + priceRow + u", PRE.PRECOV2,"_s);
    readjustmentCount(s);
    s.line(u"FROM (SELECT "_s + priceRow + u", MAX(PRE.ULTREA) AS ULTREA,"_s);
    // The second price is looked up and not joined: an item without a programming in the second
    // table during the period stays in the list with 0 as PRECOV2.
    s.line(u"COALESCE((SELECT MAX(PRE2.PRECOV)"_s);
    s.line(u"FROM TW_PRE PRE2"_s);
    s.line(u"WHERE "_s + gradeKey(u"PRE2"_s, u"PRE"_s));
    s.fmt(u"AND PRE2.FILPRE = %s"_s, true, {s.secondBranch()});
    s.fmt(u"AND PRE2.CODPRE = %s"_s, true, {s.secondTable()});
    s.period(u"PRE2.ULTREA"_s);
    latestProgramming(s, u"PRE2"_s);
    s.line(u"),0) AS PRECOV2"_s);
    s.line(u"FROM TW_PRE PRE"_s);
    s.fmt(u"WHERE PRE.FILPRE = %s"_s, true, {s.priceBranch()});
    s.fmt(u"AND PRE.CODPRE = %s"_s, true, {s.priceTable()});
    s.period(u"PRE.ULTREA"_s);
    // Both prices are reduced to their latest programming separately, so the two may come from
    // different moments of the period.
    latestProgramming(s, u"PRE"_s);
    s.line(u"GROUP BY "_s + priceRow);
    readjustmentOuter(s, priceRow);

    s.itemJoins(u"PRES"_s);
    s.namesJoins(u"PRES.CODMOE"_s);
    // No source document here: the partner is the producer, with address number 1 and no user.
    s.partnerJoins({u"CL0"_s, QString(), QString(), QString(), u"1"_s, QString(), QString()});
    s.productCustomFields();
    s.layoutJoin();
    if (purchase) {
        // Matches on the grade item alone and so brings the item's purchases of all documents; the
        // conditions of purchaseDocument further down choose among them. These joins have to
        // precede sharedConditions, which opens the WHERE.
        s.line(u"LEFT OUTER JOIN TT_ICO ICO ON "_s + gradeKey(u"ICO"_s, u"PRES"_s));
        s.line(u"LEFT OUTER JOIN TV_CMP COM ON ICO.CODFIL = COM.CODFIL AND ICO.SEQUEN = COM.SEQUEN"_s);
        s.line(u"AND ICO.NUMITE = COM.NUMITE"_s);
    }
    // There is no CPM alias in this statement, so the branch is not tested here. It still limits
    // the PRECOP subselect and the validity block.
    s.sharedConditions({.promotionBranch = false});
    s.priceCheck(u"PRES"_s, u"FILPRE"_s, u"CODPRE"_s, false);
    if (purchase) {
        s.purchaseDocument();
        s.line(u"AND COALESCE(COM.FINNFE,'0') <> '2'"_s);
    }
    s.promotionValidity();
    s.finish();
}

void BuildEffectedReadjustmentStatement(TSqlAdd &sql, const FiltrosEtiqueta &f)
{
    Statement s(sql, f);
    s.selectRefpro();
    s.line(u"PRES.QTDETI,"_s);
    s.names();
    s.line(u"PRES.PRECOV,"_s);
    s.line(u"PRES.CODTAM AS TAM,"_s);
    s.line(u"MOE.DESMOE,"_s);
    s.fatconAndLocali();
    s.precop(u"PRES"_s);
    s.vlrunt();
    s.blankDocument();
    s.line(u"PRES.PRECOV2,"_s);
    s.codean();
    s.divisoes();
    s.line(u"IPR.*, CL0.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*"_s);

    const QString priceRow =
        u"PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, PRE.FILMAT, PRE.CODMAT, PRE.CODCOR, PRE.CODTAM, PRE.PRECOV, PRE.CODMOE"_s;
    s.line(u"FROM (SELECT "_s + priceRow + u", PRE.PRECOV2,"_s);
    readjustmentCount(s);
    // The log only tells which price rows changed in the period; the prices themselves are read
    // from TT_PRE as they stand now. MAX over the log's time together with the GROUP BY turns
    // several changes of one price row into a single label row.
    s.line(u"FROM (SELECT "_s + priceRow + u", PRE2.PRECOV AS PRECOV2, MAX(LPRE.DATOPE) AS DATOPE"_s);
    s.line(u"FROM TL_PRE LPRE INNER JOIN TT_PRE PRE ON LPRE.FILPRE = PRE.FILPRE AND LPRE.SEQPRE = PRE.SEQUEN"_s);
    // An inner join: unlike in the programmed mode, an item without a price in the second table
    // does not appear.
    s.line(u"INNER JOIN TT_PRE PRE2 ON "_s + gradeKey(u"PRE"_s, u"PRE2"_s));
    s.fmt(u"AND PRE2.FILPRE = %s"_s, true, {s.secondBranch()});
    s.fmt(u"AND PRE2.CODPRE = %s"_s, true, {s.secondTable()});
    s.fmt(u"WHERE PRE.FILPRE = %s"_s, true, {s.priceBranch()});
    s.fmt(u"AND PRE.CODPRE =   %s"_s, true, {s.priceTable()});
    s.period(u"LPRE.DATOPE"_s);
    s.line(u"GROUP BY "_s + priceRow + u", PRE2.PRECOV"_s);
    readjustmentOuter(s, priceRow);

    s.itemJoins(u"PRES"_s);
    s.namesJoins(u"PRES.CODMOE"_s);
    s.promotionJoin(u"PRES"_s);
    s.partnerJoins({u"CL0"_s, QString(), QString(), QString(), u"1"_s, QString(), QString()});
    s.productCustomFields();
    s.layoutJoin();
    s.sharedConditions({});
    // The aggregated row carries the second price but not its table, hence only the first table is
    // tested again.
    s.priceCheck(u"PRES"_s, u"FILPRE"_s, u"CODPRE"_s, false);
    s.promotionValidity();
    s.finish();
}

// ---------------------------------------------------------------- mode 3: sales

void BuildSalesStatement(TSqlAdd &sql, const FiltrosEtiqueta &f)
{
    Statement s(sql, f);
    s.selectRefpro();
    s.line(u"PRES.QTDETI,"_s);
    s.names();
    s.line(u"PRES.PRECOV,"_s);
    s.line(u"PRES.CODTAM AS TAM,"_s);
    s.line(u"MOE.DESMOE,"_s);
    s.fatconAndLocali();
    s.precop(u"PRES"_s);
    s.vlrunt();
    s.line(u"VEN.CODFIL, ' '  AS SEQCOM, VEN.SEQUEN AS SEQVEN, VEN.NUMECF, VEN.NUMNOT, VEN.CODSER,"_s);
    s.line(u"PRES.PRECOV2,"_s);
    s.codean();
    s.divisoes();
    s.line(u"IPR.*, CLI.*, CL0.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*"_s);

    // The stock of the grade item enters the count once per item: the stock rows are summed
    // per grade item (of the branch of "Somente Filial" when it is set) before they meet the
    // sale items, so that neither figure is multiplied by the other's rows.
    const QString stock = u"MAX(COALESCE(SAL.QTDEST,0)+COALESCE(SAL.RESERV,0))"_s;
    s.line(u"FROM (SELECT PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, IVE.CODTAM,"_s);
    s.line(u"PRE.PRECOV, PRE.CODMOE,"_s);
    // the document of the row as one unit: the greatest branch and number pair
    s.line(u"SUBSTR(MAX(RPAD(VEN.CODFIL,3) || RPAD(VEN.SEQUEN,10)),1,3) AS FILVEN,"_s);
    // Two separate maxima could mix documents: sales 001/0000000900 and 002/0000000100 would give
    // 002/0000000900. Packed into 3 and 10 characters the greatest text is 0020000000100, and
    // cutting it at positions 1 and 4 returns a pair that exists.
    s.line(u"SUBSTR(MAX(RPAD(VEN.CODFIL,3) || RPAD(VEN.SEQUEN,10)),4,10) AS SEQVEN,"_s);
    s.fmt(u"CASE %s WHEN 0 THEN"_s, true, {s.n()});
    // For 5 sold and 2 in stock this gives 2, and the ELSE below gives the stock of 2 as well; for
    // 1 sold and 2 in stock the results are 1 and 2. MAX does no more than carry the stock figure,
    // one per item, through the grouping.
    s.fmt(u"CASE WHEN ISNULL(%s) = 'T' THEN  GETMIN(SUM(COALESCE(IVE.QTDMOV,0)),%s)"_s, true, {s.stockFlag(), stock});
    s.line(u"ELSE  "_s + stock);
    s.line(u"END"_s);
    if (f.quantityInformed)
        s.fmt(u"ELSE %s END AS QTDETI,"_s, true, {s.n()});
    else
        s.fmt(u"ELSE GETMIN( %s ,SUM(COALESCE(IVE.QTDMOV,0))) END AS QTDETI,"_s, true, {s.n()});
    s.line(u"PRE2.FILPRE AS FILPRE2,PRE2.CODPRE AS CODPRE2,PRE2.PRECOV AS PRECOV2"_s);
    s.line(u"FROM TT_IVE IVE LEFT OUTER JOIN"_s);
    s.line(u"(SELECT SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM,"_s);
    s.line(u"SUM(COALESCE(SAL.QTDEST,0)) AS QTDEST, SUM(COALESCE(SAL.RESERV,0)) AS RESERV"_s);
    s.line(u"FROM TT_SAL SAL"_s);
    // The test stands inside the subselect, before the sum, so only stock of the chosen branch is
    // added up.
    s.stockBranchTest(u"WHERE "_s);
    s.line(u"GROUP BY SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM) SAL ON "_s + gradeKey(u"IVE"_s, u"SAL"_s));
    s.line(u"INNER JOIN TT_PRE PRE ON "_s + gradeKey(u"IVE"_s, u"PRE"_s));
    s.line(u"INNER JOIN TT_PRE PRE2 ON "_s + gradeKey(u"IVE"_s, u"PRE2"_s));
    s.line(u"INNER JOIN TT_VEN VEN ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN"_s);
    s.documentBranchTest(u"IVE.CODFIL"_s);
    s.line(u"AND IVE.SITMOV != 'C'"_s);
    s.line(u"AND IVE.LANEST = 'S'"_s);
    s.period(u"IVE.VEN_DATHOR"_s);
    s.priceTables(u"PRE"_s, u"PRE2"_s);
    s.saleDocument();
    s.line(u"AND VEN.FLGEST != 'C'"_s);
    s.line(u"GROUP BY PRE.FILPRE, PRE.SEQUEN, PRE.CODPRE, IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, IVE.CODTAM,"_s);
    s.line(u"PRE.PRECOV, PRE.CODMOE, PRE2.FILPRE, PRE2.CODPRE, PRE2.PRECOV) PRES"_s);

    s.itemJoins(u"PRES"_s);
    s.namesJoins(u"PRES.CODMOE"_s);
    s.promotionJoin(u"PRES"_s);
    // Brings back the one sale chosen for the row, from which partner, invoice address and seller
    // are then joined.
    s.line(u"LEFT OUTER JOIN TT_VEN VEN ON VEN.CODFIL = PRES.FILVEN AND VEN.SEQUEN = PRES.SEQVEN"_s);
    s.partnerJoins({u"CLI"_s, u"VEN.FILCLI"_s, u"VEN.CODCLI"_s, u"VEN.FILFAT"_s, u"VEN.ENDFAT"_s, u"VEN.FILVEN"_s,
                    u"VEN.CODVEN"_s});
    s.productCustomFields();
    s.layoutJoin();
    s.sharedConditions({});
    s.priceCheck(u"PRES"_s, u"FILPRE"_s, u"CODPRE"_s, true);
    s.promotionValidity();
    s.finish();
}

// ---------------------------------------------------------------- mode 4: DAV

void BuildDavStatement(TSqlAdd &sql, const FiltrosEtiqueta &f)
{
    Statement s(sql, f);
    s.selectRefpro();
    s.line(u"ORC.FILCLI, ORC.CODCLI, ORC.ATU_EM AS ATU_EM_ORC, CLI.NOMCLI, CLI.ULTNOM AS ULTNOM_CLI, IOR.QTDETI,IOR.NUMITE,"_s);
    s.line(u"IOR.FILPED, IOR.NUMPED, IOR.TIPPED,"_s);
    s.names();
    s.line(u"IOR.PRECOV,"_s);
    s.line(u"IOR.CODTAM AS TAM,"_s);
    s.line(u"MOE.DESMOE,"_s);
    s.fatconAndLocali();
    s.precopOfTable(u"IOR"_s);
    s.vlrunt();
    s.line(u"ORC.CODFIL, ' ' AS SEQCOM, ' ' AS SEQVEN, ' ' AS NUMECF, ' ' AS NUMNOT, ' ' AS CODSER,"_s);
    s.line(u"IOR.PRECOV2,"_s);
    s.codean();
    s.divisoes();
    s.line(u"ORC.VLRADI,ORC.DDDCLI,ORC.TELCLI,IOR.CONCLU,IOR.QTDORI,"_s);
    s.line(u"IPR.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*"_s);

    // The aggregated row takes the alias IOR, so outside this select IOR means the grouped DAV
    // items and no longer the table.
    s.line(u"FROM (SELECT ORC.FILPRE, ORC.CODPRE, IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM,"_s);
    s.line(u"ORC.VLRADI, ORC.DDDCLI, ORC.TELCLI, IOR.CONCLU, IOR.QTDORI,"_s);
    s.line(u"PRE.PRECOV, PLA.CODMOE, PRE2.PRECOV AS PRECOV2,"_s);
    // The count is the quantity on the DAV items; the quantity options of the filters have no part
    // in this mode.
    s.line(u"SUM(IOR.QTDITE) AS QTDETI,"_s);
    // the DAV of the row as one unit: the greatest branch, number and type of the same DAV
    s.line(u"MAX(IOR.NUMITE) AS NUMITE,"_s);
    s.line(u"SUBSTR(MAX(RPAD(IOR.CODFIL,3) || RPAD(IOR.NUMPED,8) || IOR.TIPPED),1,3) AS FILPED,"_s);
    s.line(u"SUBSTR(MAX(RPAD(IOR.CODFIL,3) || RPAD(IOR.NUMPED,8) || IOR.TIPPED),4,8) AS NUMPED,"_s);
    // The packed text has 3 characters of branch, 8 of number and then the type: positions 1 to 3,
    // 4 to 11 and 12. Changing one width means changing all three cuts.
    s.line(u"SUBSTR(MAX(RPAD(IOR.CODFIL,3) || RPAD(IOR.NUMPED,8) || IOR.TIPPED),12,1) AS TIPPED"_s);
    s.line(u"FROM TT_ORC ORC INNER JOIN TT_IOR IOR ON ORC.CODFIL = IOR.CODFIL"_s);
    s.line(u"AND ORC.NUMPED = IOR.NUMPED AND ORC.TIPPED = IOR.TIPPED"_s);
    s.line(u"INNER JOIN TT_PRE PRE ON "_s + gradeKey(u"IOR"_s, u"PRE"_s));
    // The first price comes from the table recorded on the DAV itself; the chosen table is
    // compared only by priceCheck at the end. The second price uses the chosen second table
    // directly.
    s.line(u"AND ORC.CODPRE = PRE.CODPRE AND ORC.FILPRE = PRE.FILPRE"_s);
    s.line(u"INNER JOIN TT_PRE PRE2 ON "_s + gradeKey(u"IOR"_s, u"PRE2"_s));
    s.fmt(u"AND %s = PRE2.FILPRE"_s, true, {s.secondBranch()});
    s.fmt(u"AND %s = PRE2.CODPRE"_s, true, {s.secondTable()});
    s.line(u"INNER JOIN TT_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT"_s);
    // A number of up to 8 characters is filled with zeros on the left, so a typed 123 is searched
    // as 00000123. Longer input is used as typed, and an empty one stays empty so that no
    // condition is written.
    QString number = f.davNumber.trimmed();
    if (set(number) && number.size() <= 8)
        number = PreencheEsquerda(number, QLatin1Char('0'), 8);
    s.line(u"WHERE 1=1"_s);
    s.bound(u"AND ORC.CODFIL = :ORC_CODFIL"_s, u"ORC_CODFIL"_s, f.davBranch);
    // The type is restricted only when a branch or a number was asked for; a search by period
    // alone takes DAVs of all types.
    s.lineIf(u"AND ORC.TIPPED = 'O'"_s, set(f.davBranch) || set(number));
    s.bound(u"AND ORC.NUMPED = :ORC_NUMPED"_s, u"ORC_NUMPED"_s, number);
    s.period(u"ORC.PED_EM"_s);
    s.line(u"GROUP BY ORC.VLRADI, ORC.DDDCLI, ORC.TELCLI, ORC.FILPRE, ORC.CODPRE, IOR.CONCLU, IOR.QTDORI,"_s);
    s.line(u"IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM, PRE.PRECOV, PLA.CODMOE, PRE2.PRECOV) IOR"_s);

    s.itemJoins(u"IOR"_s);
    s.namesJoins(u"IOR.CODMOE"_s);
    s.line(u"LEFT OUTER JOIN TT_ORC ORC ON ORC.CODFIL = IOR.FILPED AND ORC.NUMPED = IOR.NUMPED AND ORC.TIPPED = IOR.TIPPED"_s);
    s.partnerJoins({u"CLI"_s, u"ORC.FILCLI"_s, u"ORC.CODCLI"_s, u"ORC.FILFAT"_s, u"ORC.NUMFAT"_s, u"ORC.FILVEN"_s,
                    u"ORC.CODVEN"_s});
    s.line(u"LEFT OUTER JOIN TT_TPR TPR ON TPR.CODFIL = IOR.FILPRE AND TPR.CODPRE = IOR.CODPRE"_s);
    // The outer part needs a real price row again, because promotions are joined by its SEQUEN,
    // which the aggregated row does not carry.
    s.line(u"LEFT OUTER JOIN TT_PRE PRE ON PRE.FILPRE = IOR.FILPRE AND PRE.CODPRE = IOR.CODPRE AND "_s
           + gradeKey(u"PRE"_s, u"IOR"_s));
    // The format ends with AND on purpose: the grade key on the next line completes the ON clause,
    // so nothing may be written between the two.
    s.fmt(u"LEFT OUTER JOIN TT_PRE PRE2 ON PRE2.FILPRE = %s AND PRE2.CODPRE = %s AND "_s, true,
          {s.secondBranch(), s.secondTable()});
    s.line(gradeKey(u"PRE2"_s, u"IOR"_s));
    s.promotionJoin(u"PRE"_s);
    s.productCustomFields();
    s.sharedConditions({.brand = false});
    s.priceCheck(u"IOR"_s, u"FILPRE"_s, u"CODPRE"_s, false);
    s.promotionValidity();
    s.finish();
}

// ---------------------------------------------------------------- modes 5 and 6: catalogue, none

namespace {

void catalogueColumns(Statement &s, const QString &qtdeti)
{
    // Writes everything up to the end of the joins; the caller supplies the label count, comma
    // included, and then its own WHERE. Nothing is aggregated: the row is the catalogue item with
    // its prices.
    s.selectRefpro();
    s.line(qtdeti);
    s.names();
    s.line(u"PRE.PRECOV,"_s);
    s.line(u"PRE.CODTAM AS TAM,"_s);
    s.line(u"MOE.DESMOE,"_s);
    s.fatconAndLocali();
    s.precop(u"PRE"_s);
    s.vlrunt();
    s.blankDocument();
    s.line(u"PRE2.PRECOV AS PRECOV2,"_s);
    s.codean();
    s.divisoes();
    s.line(u"IPR.*, CL0.*, ENE.*, SPC.*, PCLI.*, PPRO.*, PEND.*, USU.*"_s);
    s.line(u"FROM TV_IPR_FAST IPR LEFT OUTER JOIN TT_CLI CL0 ON IPR.FILMAR = CL0.FILCLI AND IPR.CODMAR = CL0.CODCLI"_s);
    // Matches prices of all tables; the caller has to limit PRE and PRE2 to the chosen tables, or
    // an item would appear once per pair of its price rows.
    s.line(u"LEFT OUTER JOIN TT_PRE PRE ON "_s + gradeKey(u"IPR"_s, u"PRE"_s));
    s.line(u"LEFT OUTER JOIN TT_PRE PRE2 ON "_s + gradeKey(u"IPR"_s, u"PRE2"_s));
    s.namesJoins(u"PRE.CODMOE"_s);
    s.promotionJoin(u"PRE"_s);
    s.partnerJoins({u"CL0"_s, QString(), QString(), QString(), u"1"_s, QString(), QString()});
    s.productCustomFields();
}

// Half a product key is treated as none.
bool productCodeSet(const FiltrosEtiqueta &f) { return set(f.productBranch) && set(f.productCode); }

} // namespace

void BuildCatalogueStatement(TSqlAdd &sql, const FiltrosEtiqueta &f)
{
    Statement s(sql, f);
    // Without an informed quantity each item gets one label: n = 0 gives 1 and n = 5 gives 5.
    // Stock is not looked at here.
    catalogueColumns(s, u"CASE %1 WHEN 0 THEN 1 ELSE %1 END AS QTDETI,"_s.arg(s.n()));
    s.sharedConditions({});
    if (productCodeSet(f)) {
        s.bound(u"AND IPR.FILMAT = :FILMAT_PRO"_s, u"FILMAT_PRO"_s, f.productBranch);
        s.bound(u"AND IPR.CODMAT = :CODMAT_PRO"_s, u"CODMAT_PRO"_s, f.productCode);
    }
    // Placed in the WHERE, these equalities also fail for null, so an item needs a price in both
    // chosen tables to be listed.
    s.priceTables(u"PRE"_s, u"PRE2"_s);
    s.bound(u"AND IPR.ETIQUE = :ETIQUE"_s, u"ETIQUE"_s, f.layout);
    s.promotionValidity();
    s.finish();
}

void BuildNoSourceStatement(TSqlAdd &sql, const FiltrosEtiqueta &f)
{
    Statement s(sql, f);
    // The count starts at 1 whatever the quantity options say.
    catalogueColumns(s, u"1 AS QTDETI,"_s);
    bool classes = false;
    for (const QString &c : f.classLevels)
        classes = classes || set(c);
    // Each of the three branches opens the WHERE, since sharedConditions is not used in this mode;
    // all later lines can then start with AND. A product takes precedence; a validity block or a
    // class level lists items without one.
    if (productCodeSet(f)) {
        s.bound(u"WHERE IPR.FILMAT = :FILMAT_PRO"_s, u"FILMAT_PRO"_s, f.productBranch);
        s.bound(u"AND IPR.CODMAT = :CODMAT_PRO"_s, u"CODMAT_PRO"_s, f.productCode);
    } else if (set(f.validityBlock) || classes) {
        s.line(u"WHERE 1=1"_s);
    } else {
        // no product asked for: an empty list to fill by hand
        s.line(u"WHERE IPR.FILMAT IS NULL"_s);
        // The impossible key keeps all columns of the list while returning no rows.
        s.line(u"AND IPR.CODMAT IS NULL"_s);
        s.line(u"AND IPR.CODCOR IS NULL"_s);
        s.line(u"AND IPR.CODTAM IS NULL"_s);
    }
    s.referenceType();
    s.tableCheck(u"PRE.FILPRE"_s, s.priceBranch(), u"PRE.CODPRE"_s, s.priceTable());
    s.tableCheck(u"PRE2.FILPRE"_s, s.secondBranch(), u"PRE2.CODPRE"_s, s.secondTable());
    // Null fails these comparisons as well, so an item without a price row on either side is left
    // out.
    s.line(u"AND PRE.CODTAM = IPR.CODTAM"_s);
    s.line(u"AND PRE2.CODTAM = IPR.CODTAM"_s);
    s.line(u"AND IPR.SIGNAT >=0"_s);
    s.textFilters(true);
    s.promotionValidity();
    // Classes and promotion branch are added singly here, as sharedConditions would write a second
    // WHERE.
    s.classLevels();
    s.promotionBranch(u"AND CPM.FILPRO = :FILPRO"_s);
    s.finish();
}

// ---------------------------------------------------------------- ordering

QString OrderingClause(int selecao, int ordering)
{
    // The clause names aliases of the builders, so it fits only the statement of the same
    // selection. Ordering by item line exists just for the purchase and DAV modes, where the row
    // has a document line; elsewhere, as for an unknown ordering, the result is empty and the rows
    // stay unsorted.
    switch (ordering) {
    case 1: return u"ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.REFBAS"_s;
    case 2:
        if (selecao == kSelecaoCompra)
            return u"ORDER BY PRES.NUMITE,IPR.DESMAT, IPR.ESPMAT"_s;
        if (selecao == kSelecaoDAV)
            return u"ORDER BY IOR.NUMITE, IPR.DESMAT, IPR.ESPMAT"_s;
        return QString();
    case 3: return u"ORDER BY IPR.ESPMAT, IPR.ORDSUB, IPR.ORDDIV"_s;
    case 4: return u"ORDER BY IPR.ESPMAT, IPR.ORDDIV, IPR.ORDSUB"_s;
    case 5: return u"ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.ORDDIV, IPR.ORDSUB"_s;
    case 6: return u"ORDER BY IPR.DESMAT, IPR.ESPMAT, IPR.ORDSUB, IPR.ORDDIV"_s;
    default: return QString();
    }
}

// ---------------------------------------------------------------- data module

TdmEtiquetasProd::TdmEtiquetasProd(QObject *parent) : TdmEtiquetasProd(SessionConnection(), parent) {}

TdmEtiquetasProd::TdmEtiquetasProd(Connection &connection, QObject *parent) : QObject(parent)
{
    // The queries are children of the module and are created closed; those given an empty text
    // receive their statement later.
    auto make = [&](const QString &name, const QString &sql) {
        auto *q = new Query(&connection, this, AccessLayer::UniDAC);
        q->setObjectName(name);
        q->SQL().SetText(sql);
        return q;
    };
    DinProduto = make(u"DinProduto"_s, QString());
    upDinProduto = new TLOJARAUpdateSQL(this);
    upDinProduto->setObjectName(u"upDinProduto"_s);
    // Edits of the label list stay in memory, which lets rows be typed in and corrected before
    // printing.
    DinProduto->SetCachedUpdates(true);
    DinProduto->SetUpdateObject(upDinProduto);
    qrConfig = make(u"qrConfig"_s, kSqlConfig);
    qr_CFG = make(u"qr_CFG"_s, kSqlClasses);
    qrTabelaPrecos = make(u"qrTabelaPrecos"_s, kSqlTabelasPreco);
    qrTabelaSegundoPreco = make(u"qrTabelaSegundoPreco"_s, kSqlTabelasPreco);
    qrCabecGrid = make(u"qrCabecGrid"_s, kSqlCabecGrid);
    DinReferencia = make(u"DinReferencia"_s, kSqlReferencia);
    qr_Produto = make(u"qr_Produto"_s, kSqlProduto);
    Marca = make(u"Marca"_s, kSqlMarca);
    qrCliente = make(u"qrCliente"_s, kSqlCliente);
    qrImpressao = make(u"qrImpressao"_s, QString());
    qrImpressao->SetCachedUpdates(true);   // rows posted stay in memory: nothing to write them with
    qr_CaracterizacaoPro = make(u"qr_CaracterizacaoPro"_s, QString());
    qr_CaracterizacaoGra = make(u"qr_CaracterizacaoGra"_s, QString());
    qr_CaracterizacaoCli = make(u"qr_CaracterizacaoCli"_s, QString());
    qr_CaracterizacaoEnd = make(u"qr_CaracterizacaoEnd"_s, QString());
}

TdmEtiquetasProd::~TdmEtiquetasProd()
{
    // the dataset lets go of its update object before either is destroyed
    DinProduto->SetUpdateObject(nullptr);
}

void TdmEtiquetasProd::BuildSearch(const FiltrosEtiqueta &f)
{
    // The list has to be closed before its statement is replaced. It is left closed, and the
    // caller opens it.
    DinProduto->Close();
    TSqlAdd sql = TSqlAdd::CreateUni(*DinProduto, false);
    switch (f.selecao) {
    case kSelecaoCompra: BuildPurchaseStatement(sql, f); break;
    case kSelecaoReajusteProgramado: BuildProgrammedReadjustmentStatement(sql, f); break;
    case kSelecaoReajusteEfetivado: BuildEffectedReadjustmentStatement(sql, f); break;
    case kSelecaoVenda: BuildSalesStatement(sql, f); break;
    case kSelecaoDAV: BuildDavStatement(sql, f); break;
    case kSelecaoCadastro: BuildCatalogueStatement(sql, f); break;
    case kSelecaoNenhuma: BuildNoSourceStatement(sql, f); break;
    default: throw EDatabaseError(u"Seleção de etiquetas inválida: %1"_s.arg(f.selecao));
    }
    // Each builder ends inside its outer WHERE, so the extra AND gives a statement with the same
    // columns and no rows. This has to happen before the ORDER BY is added, which would otherwise
    // stand in front of the AND.
    printBufferSql_ = DinProduto->SQL().Text() + u"\n AND 1 = 0 "_s;
    printBufferParams_.clear();
    // Taken after the builder's finish, when the values are bound; the rowless copy has the same
    // parameters and needs them to be opened.
    for (const Param *p : DinProduto->Params())
        printBufferParams_.insert(p->Name(), p->Value());
    const QString order = OrderingClause(f.selecao, f.ordering);
    sql.AddIf(order, !order.isEmpty());
    // Last, because it wraps the complete statement, ordering included. The print buffer's copy
    // was taken before and keeps all columns.
    if (colunasLimitadas_)
        LimitaColunas();
}

QStringList TdmEtiquetasProd::ColunasCarregadas()
{
    // What the screen shows and reads, the built-in label prints, and the label row's keys the
    // characteristics are found by.
    static const QStringList fixas{
        u"REFPRO"_s, u"QTDETI"_s, u"DESMAT"_s, u"ESPMAT"_s, u"DESMAR"_s, u"PESLIQ"_s, u"PESBRU"_s, u"LOCALI"_s,
        u"ITEDIV"_s, u"ITESUB"_s, u"NOMDIV"_s, u"NOMSUB"_s, u"MEDUNI"_s, u"OBSERV"_s, u"CLASS1"_s, u"CLASS2"_s,
        u"CLASS3"_s, u"CLASS4"_s, u"DESECF"_s, u"REFBAS"_s, u"PRECOV"_s, u"PRECOV2"_s, u"PRECOP"_s, u"VLRUNT"_s,
        u"FATCON"_s, u"TAM"_s, u"DESDEP"_s, u"DESMOE"_s, u"CODEAN"_s, u"NUMITE"_s, u"ETIQUE"_s,
        u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"FILCLI"_s, u"CODCLI"_s, u"FILCLI_1"_s, u"NUMEND"_s,
        u"CODFIL"_s, u"SEQCOM"_s, u"SEQVEN"_s, u"NUMECF"_s, u"NUMNOT"_s, u"CODSER"_s,
    };
    // Starts from the fixed names and adds the fields the label layouts use, comparing without
    // case so that no column is brought twice.
    QStringList colunas = fixas;
    for (const QString &campo : CamposDosLayoutsEtiqueta(*DinProduto->GetConnection()))
        if (!colunas.contains(campo, Qt::CaseInsensitive))
            colunas << campo;
    return colunas;
}

void TdmEtiquetasProd::LimitaColunas()
{
    // The search's rows hold some 190 columns (the grade item's, the partner's, the address's);
    // the list and the print read a few of them. The statement is kept whole, so its rows are
    // the same, and only the columns read are brought. The columns are named by position, as
    // their names repeat (FILCLI of the partner and of the address).
    Query descreve(DinProduto->GetConnection());
    // Opens the rowless statement merely to learn the names and order of its columns, which saves
    // running the real search twice.
    descreve.SQL().SetText(printBufferSql_);
    for (auto it = printBufferParams_.cbegin(); it != printBufferParams_.cend(); ++it)
        descreve.ParamByName(it.key()).SetValue(it.value());
    descreve.Open();
    const QStringList nomes = descreve.FieldNames();
    descreve.Close();

    const QStringList lidas = ColunasCarregadas();
    QStringList posicoes, escolhidas;
    for (int i = 0; i < nomes.size(); ++i) {
        // Every column of the inner statement gets a position name, read or not, since the list
        // after LISTA has to cover them all. With REFPRO, QTDETI and DESMAR in front, the outer
        // select begins "C1 AS REFPRO, C2 AS QTDETI, C3 AS DESMAR".
        posicoes << u"C%1"_s.arg(i + 1);
        if (lidas.contains(nomes.at(i), Qt::CaseInsensitive))
            escolhidas << u"C%1 AS %2"_s.arg(i + 1).arg(nomes.at(i).toUpper());
    }
    // An empty choice would give a select without columns, so the full statement is kept.
    if (escolhidas.isEmpty())
        return;
    const QString interna = DinProduto->SQL().Text();
    DinProduto->SQL().SetText(u"SELECT "_s + escolhidas.join(u", "_s) + u"\n  FROM (\n"_s + interna
                              + u"\n) LISTA ("_s + posicoes.join(u", "_s) + u')');
    // The statement text is new, so the values are bound to it again from the copy BuildSearch
    // made.
    for (auto it = printBufferParams_.cbegin(); it != printBufferParams_.cend(); ++it)
        DinProduto->ParamByName(it.key()).SetValue(it.value());
}

bool TdmEtiquetasProd::AbreReferencia(const QString &text)
{
    // The same parameter feeds all three searches of the union: grade reference, basic reference
    // and barcode. A basic reference may return several grade items. The dataset stays open so
    // that CopyReferenceToRow can read the record chosen.
    DinReferencia->Close();
    DinReferencia->ParamByName(u"REFPRO"_s).SetAsString(text.trimmed());
    DinReferencia->Open();
    return !DinReferencia->IsEmpty();
}

void TdmEtiquetasProd::CopyReferenceToRow()
{
    // Copies the current record by field name; columns the list does not have are skipped, and
    // list columns the reference does not have, such as the label count, keep their value. It has
    // to precede FillRowPrices, which reads REFPRO from the row.
    for (int i = 0; i < DinReferencia->FieldCount(); ++i) {
        const Field &source = DinReferencia->Fields(i);
        if (Field *target = DinProduto->FindField(source.FieldName()))
            target->SetValue(source.Value());
    }
}

void TdmEtiquetasProd::OpenReferencePrices(Query &scratch, const QString &reference, const FiltrosEtiqueta &f)
{
    scratch.Close();
    QStringList lines = kSqlPrecosReferencia.split(u'\n');
    // Has to come before the WHERE: the line extends the ON clause of the promotion join. A
    // promotion of another branch is then simply not joined, and the normal prices still arrive.
    if (set(f.promotionBranch))
        lines.append(u"                            AND (CPM.FILPRO IS NULL OR CPM.FILPRO = :FILPRO)"_s);
    lines.append(u" WHERE IPR.SIGNAT >= 0"_s);
    lines.append(u"   AND IPR.REFPRO = :REFPRO"_s);
    lines.append(u"   AND PRE.FILPRE = :FILPRE AND PRE.CODPRE = :CODPRE"_s);
    lines.append(u"   AND PRE2.FILPRE = :FILPRE2 AND PRE2.CODPRE = :CODPRE2"_s);
    scratch.SQL().Assign(lines);
    // The parameter exists only when the branch line was added, hence the lookup that may return
    // null.
    if (Param *p = scratch.FindParam(u"FILPRO"_s))
        p->SetAsString(f.promotionBranch);
    scratch.ParamByName(u"REFPRO"_s).SetAsString(reference);
    scratch.ParamByName(u"FILPRE"_s).SetAsString(f.priceBranch);
    scratch.ParamByName(u"CODPRE"_s).SetAsInteger(f.priceTable);
    scratch.ParamByName(u"FILPRE2"_s).SetAsString(f.secondPriceBranch);
    scratch.ParamByName(u"CODPRE2"_s).SetAsInteger(f.secondPriceTable);
    scratch.Open();
}

void TdmEtiquetasProd::FillRowPrices(Query &scratch, const FiltrosEtiqueta &f)
{
    OpenReferencePrices(scratch, DinProduto->FieldByName(u"REFPRO"_s).AsString(), f);
    // The price select has aggregates and no GROUP BY, so it returns one row even for an unknown
    // reference. Its nulls then replace the prices the row had, and no test for an empty result is
    // needed.
    for (const QString &name : {u"PRECOV"_s, u"PRECOV2"_s, u"PRECOP"_s})
        DinProduto->FieldByName(name).SetValue(scratch.FieldByName(name).Value());
    scratch.Close();
}
