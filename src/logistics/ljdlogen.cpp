/*
 * Holds the data of the load distribution: the loads, the delivery items to put on them and
 * in-memory tables for documents, totals and groups. The constructors create every dataset first;
 * then Conecta, or the connection handed in, binds those that reach the database. AbreDados loads
 * the rows and creates the in-memory tables, and only after it can IniciaTotaisCargas copy the
 * totals of the loads. Edits stay cached in the rows until applied through the update objects.
 * Loads hidden by the user live in a set beside the rows, which the record filter of qr_Cargas
 * consults.
 */
#include "logistics/ljdlogen.h"

#include "foundation/ljufnger_admin.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "shell/ljfprinc_sessao.h"

#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

// Set by the first instance built without a connection; one built on a given connection does not
// register here.
TdmLogisticaEntrega *dmLogisticaEntrega = nullptr;

namespace {

// The loads: open and closed loads with a plate and a registered driver, with their weight,
// volume and value as the database totals them.
const char *const kCargas = R"SQL(SELECT ROM.FLGEST, ROM.FLGEST AS OLD_FLGEST,
       ROM.PLACAS, ROM.PLACAS AS OLD_PLACAS,
       CLI.NOMCLI, CLI.ULTNOM,
       ROM.CODFIL, ROM.SEQUEN,
       ROM.FILMOT, ROM.CODMOT, ROM.FILMOT AS OLD_FILMOT, ROM.CODMOT AS OLD_CODMOT,
       ROM.TIPMOT, ROM.VLRFRE,
       CAST(ROM.CODFIL || '/' || TRIM(ROM.SEQUEN) AS CHAR(14)) AS CODIGO,
       CAST(ROM.CODFIL || '/' || TRIM(ROM.SEQUEN) AS CHAR(14)) AS OLD_CODIGO,
       CAST(ROM.PLACAS || '-' || ROM.CODFIL || '/' || TRIM(ROM.SEQUEN) AS CHAR(30)) AS CARGAS,
       CAST(GRANDEZAS_CARGA('P', ROM.CODFIL, ROM.SEQUEN) AS FLOAT) AS TOTPES,
       CAST(GRANDEZAS_CARGA('V', ROM.CODFIL, ROM.SEQUEN) AS FLOAT) AS TOTVOL,
       CAST(GRANDEZAS_CARGA('N', ROM.CODFIL, ROM.SEQUEN) AS FLOAT) AS TOTVLR,
       ROM.DATOPE,
       CAST('T' AS CHAR(1)) AS VISIVEL,
       ROM.SIGNAT
  FROM TT_ROM ROM
 INNER JOIN TT_CLI CLI ON CLI.FILCLI = ROM.FILMOT AND CLI.CODCLI = ROM.CODMOT
 WHERE ROM.FLGEST IN ('A','F')
   AND ROM.PLACAS IS NOT NULL
 ORDER BY ROM.CODFIL, ROM.SEQUEN)SQL";

// Every column of a delivery item, as each branch of the item query selects it.
const char *const kColunasIvo[] = {
    "FILVOL", "SEQUEN", "FILPED", "TIPPED", "NUMPED", "NUMITE", "FILIVE", "SEQIVE", "NUMIVE", "FILIPE",
    "NUMIPE", "ITEIPE", "CONTEM", "CONFERIDO", "QTDFAL", "FLGEST", "SEQVOL", "FILROM", "SEQROM", "FILUSU",
    "CODUSU", "SIGNAT", "TEMROM", "ORIGEM", "FILIMP", "SEQIMP", "NUMIMP", "DATSEP", "DATHOR",
};

// The columns of the DAV item every branch brings (NULL for a sale item without DAV).
const char *const kColunasIor[] = {
    "TIPENT", "VLRCUS", "VLRPGT", "DESICM", "DESCON", "BASICM", "VLRICM", "BASSUB", "VLRSUB",
    "BASSTC", "VLRSTC", "TAXICM", "TAXSUB", "REDICM", "REDSUB", "ISEICM", "VLRFRE", "SUBFRE",
    "DESRAT", "VLRSEG", "BASIPI", "VLRIPI", "VLRIPIFRE", "ENTREG", "PERENT",
};

// One branch of the item query: the delivery items of DAV items (dav) or of sale items, on no
// load or on an open or closed load, with the data of their document. A missing part of a
// text counts as empty.
QString ramoMontagem(bool dav, bool comCarga)
{
    // The four branches are joined by UNION ALL, which pairs columns by position. Both sides of
    // each choice below must therefore add the same columns in the same order, with a typed NULL
    // or blank where a branch has no value.
    QStringList c;
    for (const char *coluna : kColunasIvo)
        c << u"IVO."_s + QLatin1String(coluna);
    // A load without a plate gives NULL here, as the CASE has no ELSE. With plate ABC1234, branch
    // 001 and number 57 the text is "ABC1234-001/57".
    c << (comCarga ? u"CASE WHEN ROM.PLACAS IS NOT NULL THEN CAST(ROM.PLACAS || '-' || ROM.CODFIL || '/' || "
                     u"TRIM(ROM.SEQUEN) AS VARCHAR(30)) END AS CARGAS"_s
                   : u"CAST(NULL AS VARCHAR(30)) AS CARGAS"_s);
    if (dav) {
        // VLRLIQ is the net value of one unit. With VLRTOT 90 and items of 2 x 30 and 4 x 10, the
        // gross total is 100 and the factor 0.9, so the unit of 30 becomes 27. A gross total of
        // zero turns into NULL through NULLIF, and the outer COALESCE makes it 0. NUMITE is
        // renamed DOCITE because the delivery item already brings a NUMITE.
        c << u"IOR.FILMAT"_s << u"IOR.CODMAT"_s << u"IOR.CODCOR"_s << u"IOR.CODTAM"_s
          << u"CAST(NULL AS INTEGER) AS EMBORI"_s << u"IOR.QTDITE"_s << u"IOR.NUMITE AS DOCITE"_s
          << u"CAST('Orçamento ' || IOR.CODFIL || '-' || IOR.TIPPED || '/' || TO_NUMBER(IOR.NUMPED) AS VARCHAR(60)) "
             u"AS DOCUME"_s
          << u"IOR.VLRITE"_s
          // the DAV's net total shared by the item's share of the gross total of its items
          << u"CASE WHEN COALESCE(IOR.QTDITE, 0) = 0 THEN 0"
             u" ELSE COALESCE(COALESCE(ORC.VLRTOT, 0) / NULLIF((SELECT SUM(I2.VLRITE * I2.QTDITE) FROM TT_IOR I2"
             u" WHERE I2.CODFIL = IOR.CODFIL AND I2.TIPPED = IOR.TIPPED AND I2.NUMPED = IOR.NUMPED"
             u" AND I2.FLGEST IS DISTINCT FROM 'C'), 0) * IOR.VLRITE, 0) END AS VLRLIQ"_s
          << u"ORC.FILCLI"_s << u"ORC.CODCLI"_s
          << u"COALESCE(IOR.FILEND, ORC.FILENT) AS FILENT"_s << u"COALESCE(IOR.NUMEND, ORC.NUMENT) AS NUMENT"_s
          << u"CAST('  ' AS CHAR(2)) AS CODSER"_s << u"CAST('   ' AS CHAR(3)) AS NUMECF"_s
          << u"CAST('      ' AS CHAR(6)) AS NUMNOT"_s << u"CAST(NULL AS INTEGER) AS NATURE"_s
          << u"ORC.FILVEN"_s << u"ORC.CODVEN"_s << u"ORC.PED_EM AS DATDOC"_s
          << u"CAST(CASE WHEN IOR.FLGEST = 'C' THEN 'T' ELSE 'F' END AS CHAR(1)) AS PODE_DEVOLVER"_s
          << u"ORC.OBSORC"_s << u"ORC.VLRTOT AS VLRNOT"_s << u"ORC.FILPGT"_s << u"ORC.CODPGT"_s;
    } else {
        // Here VLRLIQ spreads the net value of the sale by the item's share of VLRNOT. With VLRLIQ
        // 180, VLRNOT 200, and an item of VLRMOV 50 and QTDMOV 5, the share is 0.25, the item's
        // net 45 and the unit 9, against a VLRITE of 10. In DOCUME a CNT_RO of 2 appends "[2]";
        // zero or NULL appends nothing.
        c << u"IVE.FILMAT"_s << u"IVE.CODMAT"_s << u"IVE.CODCOR"_s << u"IVE.CODTAM"_s << u"IVE.EMBORI"_s
          << u"IVE.QTDMOV AS QTDITE"_s << u"IVE.NUMITE AS DOCITE"_s
          << u"CAST(CASE WHEN VEN.CODSER = 'CF' THEN '' ELSE 'NF ' END || COALESCE(VEN.CODSER, '') || '/'"
             u" || COALESCE(LTRIM(VEN.NUMECF), '') || '-' || COALESCE(LTRIM(VEN.NUMNOT), '')"
             u" || CASE WHEN VEN.CNT_RO > 0 THEN '[' || VEN.CNT_RO || ']' ELSE '' END AS VARCHAR(60)) AS DOCUME"_s
          // a sale item without quantity has no unit value (and no division by zero)
          << u"CASE WHEN COALESCE(IVE.QTDMOV, 0) = 0 THEN 0 ELSE IVE.VLRMOV / IVE.QTDMOV END AS VLRITE"_s
          << u"CASE WHEN COALESCE(IVE.QTDMOV, 0) = 0 THEN 0"
             u" ELSE COALESCE(VEN.VLRLIQ, 0) * (CASE WHEN VEN.VLRNOT = 0 THEN 0 ELSE IVE.VLRMOV / VEN.VLRNOT END)"
             u" / IVE.QTDMOV END AS VLRLIQ"_s
          << u"VEN.FILCLI"_s << u"VEN.CODCLI"_s
          << u"COALESCE(IOR.FILEND, VEN.FILENT) AS FILENT"_s << u"COALESCE(IOR.NUMEND, VEN.ENDENT) AS NUMENT"_s
          << u"VEN.CODSER"_s << u"VEN.NUMECF"_s << u"VEN.NUMNOT"_s << u"VEN.CODNAT AS NATURE"_s
          << u"VEN.FILVEN"_s << u"VEN.CODVEN"_s << u"VEN.DATHOR AS DATDOC"_s
          << u"CAST('T' AS CHAR(1)) AS PODE_DEVOLVER"_s
          << u"ORC.OBSORC"_s << u"VEN.VLRNOT"_s << u"VEN.FILPGT"_s << u"VEN.CODPGT"_s;
    }
    for (const char *coluna : kColunasIor)
        c << u"IOR."_s + QLatin1String(coluna);
    // Renamed because IVO.FLGEST is already among the branch's columns; two columns called FLGEST
    // would make the outer query's IVO.FLGEST ambiguous.
    c << u"IOR.FLGEST AS IOR_FLGEST"_s;

    QString sql = u"SELECT "_s + c.join(u",\n       "_s) + u"\n  FROM TT_IVO IVO\n"_s;
    if (dav) {
        // Inner joins: a delivery item whose DAV item or DAV header is not found drops out of this
        // branch.
        sql += u" INNER JOIN TT_IOR IOR ON IOR.CODFIL = IVO.FILPED AND IOR.TIPPED = IVO.TIPPED"
               u" AND IOR.NUMPED = IVO.NUMPED AND IOR.NUMITE = IVO.NUMITE\n"
               u" INNER JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED"
               u" AND ORC.NUMPED = IOR.NUMPED\n"_s;
    } else {
        // The DAV item is found through the sale item's key, not through the delivery item's own
        // FILPED to NUMITE. Both DAV joins are LEFT so that a sale made without a DAV stays in the
        // list.
        sql += u" INNER JOIN TT_IVE IVE ON IVE.CODFIL = IVO.FILIVE AND IVE.SEQUEN = IVO.SEQIVE"
               u" AND IVE.NUMITE = IVO.NUMIVE\n"
               u" INNER JOIN TT_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN\n"
               u"  LEFT JOIN TT_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN"
               u" AND IOR.NUMIVE = IVE.NUMITE\n"
               u"  LEFT JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED"
               u" AND ORC.NUMPED = IOR.NUMPED\n"_s;
    }
    if (comCarga)
        sql += u" INNER JOIN TT_ROM ROM ON ROM.CODFIL = IVO.FILROM AND ROM.SEQUEN = IVO.SEQROM\n"_s;
    // TEMROM and ORIGEM each hold one value per row, so a delivery item fits at most one of the
    // four branches and UNION ALL cannot list it twice.
    sql += u" WHERE IVO.TEMROM = '"_s + (comCarga ? u"T"_s : u"F"_s) + u"'\n   AND IVO.ORIGEM = '"_s
           + (dav ? u"O"_s : u"V"_s) + u"'\n   AND IVO.FLGEST IN ('A','P','F','N','D','O')\n"_s;
    // A DAV item in 'C' stays only while its delivery item is in 'D'. A NULL IOR.FLGEST fails the
    // <> test as well, and then also depends on the 'D'. On the sale side IOR.CODFIL IS NULL is
    // the test for "no DAV joined"; without it the TIPENT list would drop those sales.
    if (dav)
        sql += u"   AND IOR.TIPENT IN ('1','2','7')\n   AND IOR.FLGIVO = 'P'\n"
               u"   AND (IOR.FLGEST <> 'C' OR IVO.FLGEST = 'D')\n"_s;
    else
        sql += u"   AND IVE.SITMOV <> 'C'\n"
               u"   AND (IOR.CODFIL IS NULL OR IOR.TIPENT IN ('0','1','2','4','5','6','7'))\n"_s;
    // The same two load states kCargas lists. Plate and driver are not required here, so an item
    // may be listed whose load is absent from qr_Cargas.
    if (comCarga)
        sql += u"   AND ROM.FLGEST IN ('A','F')\n"_s;
    return sql;
}

// What is still to pick of an item's document item (QTD_A_SEPARAR), asked once per item and
// only of the items whose quantity does not come from their own row ('F' and 'P').
const char *const kQtdPendente =
    " CROSS JOIN LATERAL (SELECT CASE WHEN IVO.FLGEST IN ('F','P') THEN NULL"
    " ELSE QTD_A_SEPARAR(IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE, IVO.FILPED, IVO.TIPPED, IVO.NUMPED, IVO.NUMITE) END"
    " AS QTDPEN OFFSET 0) PEN";

// The quantity the screen handles of an item: what is missing of an item in 'F', what was
// picked of one in 'P', else what is still to pick of its document item.
const char *const kQtdSeparar =
    "CASE WHEN IVO.FLGEST = 'F' THEN COALESCE(IVO.QTDFAL, 0) WHEN IVO.FLGEST = 'P' THEN COALESCE(IVO.CONTEM, 0)"
    " ELSE PEN.QTDPEN END";

QStringList montaTextoMontagem()
{
    // The outer columns besides the two stock sums; they are also the grouping.
    QStringList colunas;
    // IVO in the outer query is the alias of the whole union, not the table TT_IVO. A column is
    // available here only if all four branches select it.
    for (const char *coluna : kColunasIvo)
        colunas << u"IVO."_s + QLatin1String(coluna);
    for (const char *coluna : {"CARGAS", "FILMAT", "CODMAT", "CODCOR", "CODTAM", "EMBORI", "QTDITE", "DOCITE",
                               "DOCUME", "VLRITE", "VLRLIQ", "FILCLI", "CODCLI", "FILENT", "NUMENT", "CODSER",
                               "NUMECF", "NUMNOT", "NATURE", "FILVEN", "CODVEN", "DATDOC", "PODE_DEVOLVER",
                               "OBSORC", "VLRNOT", "FILPGT", "CODPGT"})
        colunas << u"IVO."_s + QLatin1String(coluna);
    for (const char *coluna : kColunasIor)
        colunas << u"IVO."_s + QLatin1String(coluna);
    colunas << u"IVO.IOR_FLGEST"_s;
    // Columns that come from the joined tables or are computed once per item. OLD_FLGEST repeats
    // the state as read, so it can be compared after FLGEST is edited. PESSEP, VOLSEP and VLRSEP
    // are filled only for items in 'P' and cut, not rounded: PESBRU 1.255 with CONTEM 3 gives
    // 3.765, shown as 3.76. The address table is aliased ENDE because END is an SQL keyword.
    const QStringList extras = {
        u"CAST('F' AS CHAR(1)) AS VIRTUAL"_s,
        u"IVO.FLGEST AS OLD_FLGEST"_s,
        u"PRO.REFBAS"_s, u"PRO.DESMAT"_s, u"PRO.ESPMAT"_s, u"PRO.DECIMA"_s, u"PRO.DEPART"_s, u"PRO.USALOT"_s,
        u"DEP.DESDEP"_s, u"MAR.DESMAR AS MARCA"_s,
        u"GRA.REFPRO"_s, u"GRA.PESBRU"_s, u"GRA.VOLUME"_s, u"GRA.QTDMUL"_s,
        u"DIV.NOMITE AS NOMDIV"_s, u"SUB.NOMITE AS NOMSUB"_s, u"SUBORI.NOMITE AS NOMSUBORI"_s, u"MED.UNIMED"_s,
        u"CLI.NOMCLI"_s, u"CLI.ULTNOM"_s,
        u"IVO.FILROM AS NEW_FILROM"_s, u"IVO.SEQROM AS NEW_SEQROM"_s,
        u"CASE WHEN IVO.FLGEST = 'P' THEN TRUNC(GRA.PESBRU * IVO.CONTEM, 2) ELSE 0 END AS PESSEP"_s,
        u"CASE WHEN IVO.FLGEST = 'P' THEN TRUNC(GRA.VOLUME * IVO.CONTEM, 2) ELSE 0 END AS VOLSEP"_s,
        u"CASE WHEN IVO.FLGEST = 'P' THEN TRUNC(IVO.VLRITE * IVO.CONTEM, 2) ELSE 0 END AS VLRSEP"_s,
        QLatin1String(kQtdSeparar) + u" AS QTDSEP"_s,
        u"ENDE.REGIAO AS CODREG"_s, u"ENDE.NOMCID"_s, u"ENDE.BAIRRO"_s, u"ENDE.SIGEST"_s,
        u"CAST(COALESCE(ENDE.CODCEP, '') || ' - ' || COALESCE(ENDE.CODLOG, '') AS VARCHAR(11)) AS CEP"_s,
        u"CAST(COALESCE(ENDE.ENDERE, '') || ' ' || COALESCE(ENDE.NUMERO, '') || ' ' || COALESCE(ENDE.COMPLE, '')"
        u" AS VARCHAR(107)) AS ENDERE"_s,
        u"REG.REGIAO"_s,
        u"USU.APEUSU"_s,
        u"CASE WHEN IMP.CODFIL IS NOT NULL THEN CAST('NF ' || COALESCE(IMP.CODSER, '') || '/' || "
        u"COALESCE(LTRIM(IMP.NUMECF), '') || '-' || COALESCE(LTRIM(IMP.NUMNOT), '') AS VARCHAR(30)) END AS DOCIMP"_s,
        u"CAST('T' AS CHAR(1)) AS DIVISIVEL"_s,
        u"PLA.VLRMIN"_s, u"PLA.VLRMAX"_s, u"PLA.APEPGT"_s,
        u"CAST('F' AS CHAR(1)) AS RETIRADO_CARGA"_s,
    };
    // grouped by every output column but the two stock sums, by position
    QStringList agrupamento;
    // The positions hold only while these columns open the select list and the two sums close it.
    // Each string of the two lists must be exactly one output column: two in one string would
    // shift the count and leave the last columns ungrouped.
    for (int i = 1; i <= colunas.size() + extras.size(); ++i)
        agrupamento << QString::number(i);

    QStringList sql;
    sql << u"SELECT "_s + (colunas + extras).join(u",\n       "_s) + u","_s;
    sql << u"       SUM(SAL.QTDEST) AS QTDEST, SUM(SAL.RESERV) AS RESERV"_s;
    sql << u"  FROM ("_s;
    // DAV items without and with a load, then sale items without and with a load.
    sql << ramoMontagem(true, false) + u" UNION ALL\n"_s + ramoMontagem(true, true) + u" UNION ALL\n"_s
               + ramoMontagem(false, false) + u" UNION ALL\n"_s + ramoMontagem(false, true);
    sql << u"       ) IVO"_s;
    // From here to the payment plan the joins are inner, so an item lacking its product, grade,
    // unit, customer, address, seller or plan is not listed. The LEFT joins further down only add
    // descriptions.
    sql << u" INNER JOIN TT_PRO PRO ON PRO.FILMAT = IVO.FILMAT AND PRO.CODMAT = IVO.CODMAT"_s;
    sql << u" INNER JOIN TT_GRA GRA ON GRA.FILMAT = IVO.FILMAT AND GRA.CODMAT = IVO.CODMAT"
           u" AND GRA.CODCOR = IVO.CODCOR AND GRA.CODTAM = IVO.CODTAM"_s;
    sql << u" INNER JOIN TD_MED MED ON MED.CODTAB = GRA.UNIDAD"_s;
    sql << u" INNER JOIN TT_DIV DIV ON DIV.CODITE = GRA.CODCOR"_s;
    sql << u" INNER JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM"_s;
    // the stock rows of the grade item in the item's branch, summed before the grouping (one
    // row per item to group, not one per stock row); an item without any is not listed
    sql << u" INNER JOIN LATERAL (SELECT SUM(S.QTDEST) AS QTDEST, SUM(S.RESERV) AS RESERV FROM TT_SAL S"
           u" WHERE S.CODFIL = IVO.FILVOL AND S.FILMAT = GRA.FILMAT AND S.CODMAT = GRA.CODMAT"
           u" AND S.CODCOR = GRA.CODCOR AND S.CODTAM = GRA.CODTAM HAVING COUNT(*) > 0) SAL ON 1 = 1"_s;
    sql << u" INNER JOIN TT_CLI CLI ON CLI.FILCLI = IVO.FILCLI AND CLI.CODCLI = IVO.CODCLI"_s;
    // The delivery address as the branch resolved it: the DAV item's own address when it has one,
    // else that of the DAV or the sale.
    sql << u" INNER JOIN TT_END ENDE ON ENDE.FILCLI = IVO.FILCLI AND ENDE.CODCLI = IVO.CODCLI"
           u" AND ENDE.CODFIL = IVO.FILENT AND ENDE.NUMEND = IVO.NUMENT"_s;
    sql << u" INNER JOIN TT_USU USU ON USU.FILUSU = IVO.FILVEN AND USU.CODUSU = IVO.CODVEN"_s;
    sql << u" INNER JOIN TT_PLA PLA ON PLA.FILPGT = IVO.FILPGT AND PLA.CODPGT = IVO.CODPGT"_s;
    sql << u"  LEFT JOIN TD_REG REG ON REG.CODTAB = ENDE.REGIAO"_s;
    // A second use of TT_VEN, for the document named by FILIMP and SEQIMP; without one DOCIMP
    // stays NULL.
    sql << u"  LEFT JOIN TT_VEN IMP ON IMP.CODFIL = IVO.FILIMP AND IMP.SEQUEN = IVO.SEQIMP"_s;
    sql << u"  LEFT JOIN TD_DEP DEP ON DEP.CODTAB = PRO.DEPART"_s;
    sql << u"  LEFT JOIN TT_MAR MAR ON MAR.ITEMAR = PRO.ITEMAR AND MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR"_s;
    sql << u"  LEFT JOIN TT_SUB SUBORI ON SUBORI.CODITE = IVO.EMBORI"_s;
    // Counts on TT_CFG having a single row. With none the list would be empty, and with two
    // matching rows the grouping would merge them but double QTDEST and RESERV.
    sql << u" CROSS JOIN TT_CFG CFG"_s;
    // Joined laterally, as it reads the columns of IVO. In PostgreSQL the OFFSET 0 keeps the
    // subquery from being merged into the outer query, where the function would be called again at
    // each use of QTDPEN.
    sql << QString::fromLatin1(kQtdPendente);
    // Leaves out items with nothing to handle. Items in 'D' are judged here by CONTEM, although
    // QTDSEP takes PEN.QTDPEN for them; a change to one expression does not carry over to the
    // other.
    sql << u" WHERE CASE WHEN IVO.FLGEST = 'F' THEN COALESCE(IVO.QTDFAL, 0)"
           u" WHEN IVO.FLGEST IN ('P','D') THEN COALESCE(IVO.CONTEM, 0)"
           u" ELSE COALESCE(PEN.QTDPEN, 0) END <> 0"_s;
    // Only ROMANEIO_FILIAL 'T' restricts the list to the logged branch; NULL counts as 'F'. The
    // parameter is in the text in both cases, so it has to be bound before each opening.
    sql << u"   AND (COALESCE(CFG.ROMANEIO_FILIAL, 'F') <> 'T' OR IVO.FILVOL = :FILIAL_LOGADA)"_s;
    sql << u" GROUP BY "_s + agrupamento.join(u", "_s);
    sql << u" ORDER BY IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE, IVO.FILPED, IVO.TIPPED, IVO.NUMPED, IVO.NUMITE, PRO.REFBAS"_s;
    return sql;
}

// Statements of the cached changes: a load by its key as read, a delivery item by its key
// as read (its number is given by the database on insert).
const QStringList kCargaModifica = {
    u"UPDATE TT_ROM SET FILMOT = :FILMOT, CODMOT = :CODMOT, TIPMOT = :TIPMOT, PLACAS = :PLACAS,"_s,
    u"       FLGEST = :FLGEST, SIGNAT = :SIGNAT"_s,
    u" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"_s,
};
// SIGNAT, which the update writes, is not part of the insert.
const QStringList kCargaInsere = {
    u"INSERT INTO TT_ROM (CODFIL, SEQUEN, FILMOT, CODMOT, TIPMOT, PLACAS, FLGEST)"_s,
    u"VALUES (:CODFIL, :SEQUEN, :FILMOT, :CODMOT, :TIPMOT, :PLACAS, :FLGEST)"_s,
};
const QStringList kCargaApaga = {u"DELETE FROM TT_ROM WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"_s};
// Only the state, the load, the quantities and SIGNAT are written back. The many other columns of
// qr_Montagem come from joins or are computed, and edits to them stay in the rows.
const QStringList kItemModifica = {
    u"UPDATE TT_IVO SET FLGEST = :FLGEST, FILROM = :FILROM, SEQROM = :SEQROM, CONTEM = :CONTEM,"_s,
    u"       QTDFAL = :QTDFAL, SIGNAT = :SIGNAT"_s,
    u" WHERE FILVOL = :OLD_FILVOL AND SEQUEN = :OLD_SEQUEN"_s,
};
// TEMROM and ORIGEM, by which the item query chooses its branch, are written neither here nor by
// the update.
const QStringList kItemInsere = {
    u"INSERT INTO TT_IVO (FILVOL, FILPED, TIPPED, NUMPED, NUMITE, FILIVE, SEQIVE, NUMIVE, FLGEST,"_s,
    u"                    FILROM, SEQROM, CONTEM, QTDFAL, SIGNAT)"_s,
    u"VALUES (:FILVOL, :FILPED, :TIPPED, :NUMPED, :NUMITE, :FILIVE, :SEQIVE, :NUMIVE, :FLGEST,"_s,
    u"        :FILROM, :SEQROM, :CONTEM, :QTDFAL, :SIGNAT)"_s,
};
const QStringList kItemApaga = {u"DELETE FROM TT_IVO WHERE FILVOL = :OLD_FILVOL AND SEQUEN = :OLD_SEQUEN"_s};

// Takes SEQUEN as stored, with its leading blanks: a trimmed number would give another key and
// miss the mark. The bar keeps the two parts apart, so different pairs cannot run together into
// one key.
QString chaveCarga(const QString &codfil, const QString &sequen) { return codfil + u'|' + sequen; }

// The loads' statements: a load changed only in its totals or its text is not written.
class AtualizaCargas : public TLOJARAUpdateSQL {
public:
    using TLOJARAUpdateSQL::TLOJARAUpdateSQL;
    void Apply(UpdateKind kind) override
    {
        // Returning without a statement leaves the database row as it is. Inserts and deletes are
        // not tested and go straight to the base class.
        if (kind == UpdateKind::Modify && dataSet_ && !TdmLogisticaEntrega::CargaAlterada(*dataSet_))
            return;
        TLOJARAUpdateSQL::Apply(kind);
    }
};

Query *novaQuery(QObject *dono, const char *nome)
{
    // Created without a connection; ligaConexao supplies it later to the queries that need one.
    auto *q = new Query(nullptr, dono, AccessLayer::SQLDirect);
    q->setObjectName(QLatin1String(nome));
    return q;
}

} // namespace

QStringList TdmLogisticaEntrega::TextoCargas() { return QString::fromUtf8(kCargas).split(u'\n'); }

QStringList TdmLogisticaEntrega::TextoMontagem()
{
    // Composed on the first call and kept, as the text does not depend on the instance. The logged
    // branch enters as a parameter, not as part of the text.
    static const QStringList texto = montaTextoMontagem();
    return texto;
}

TdmLogisticaEntrega::TdmLogisticaEntrega(QObject *parent) : QObject(parent)
{
    // No connection is opened here; Conecta does that, and until then db_LogEnt throws.
    setObjectName(u"dmLogisticaEntrega"_s);
    criaDatasets();
    if (!dmLogisticaEntrega)
        dmLogisticaEntrega = this;
}

TdmLogisticaEntrega::TdmLogisticaEntrega(Connection &conexao, QObject *parent) : QObject(parent)
{
    setObjectName(u"dmLogisticaEntrega"_s);
    // The connection belongs to the caller. With this flag off Conecta does nothing, and
    // Desconecta closes the datasets but neither rolls back, closes nor deletes the connection.
    conexaoPropria_ = false;
    criaDatasets();
    // After criaDatasets, because ligaConexao goes through the query pointers it creates.
    ligaConexao(&conexao);
}

TdmLogisticaEntrega::~TdmLogisticaEntrega()
{
    if (dmLogisticaEntrega == this)
        dmLogisticaEntrega = nullptr;
    // Run while the queries still exist, so they are unbound before an own connection is deleted;
    // the QObject base destroys the children only after this body.
    Desconecta();
}

void TdmLogisticaEntrega::criaDatasets()
{
    qr_Cargas = novaQuery(this, "qr_Cargas");
    qr_Cargas->SQL().Assign(TextoCargas());
    qr_Cargas->SetCachedUpdates(true);
    up_Cargas = new AtualizaCargas(this);
    up_Cargas->setObjectName(u"up_Cargas"_s);
    up_Cargas->SetModifySQL(kCargaModifica);
    up_Cargas->SetInsertSQL(kCargaInsere);
    up_Cargas->SetDeleteSQL(kCargaApaga);
    qr_Cargas->SetUpdateObject(up_Cargas);
    // the marks of the filter dialog's item filter: a load it hides does not pass while the
    // load filter asks for the visible loads
    qr_Cargas->OnFilterRecord = [this](Query &q) {
        // True keeps the row. The SQL gives VISIVEL as a constant 'T', so the filter text alone
        // would not hide a load marked in the set; this test adds that. When the filter does not
        // ask for VISIVEL, marked loads pass too.
        return !exigeVisivel_
               || !cargasOcultas_.contains(chaveCarga(q.FieldByName(u"CODFIL"_s).AsString(),
                                                      q.FieldByName(u"SEQUEN"_s).AsString()));
    };

    // A second copy of the loads, with a position and filter of its own. It gets no statement
    // here: AbreDados copies the one of qr_Cargas.
    qr_CargasCombo = novaQuery(this, "qr_CargasCombo");
    qr_CargasCombo->SetCachedUpdates(true);

    // An in-memory table: its fields are declared here, it has no SQL, and ligaConexao leaves it
    // out. The same holds for qr_Totais and qr_Grupos.
    qr_Pedidos = novaQuery(this, "qr_Pedidos");
    for (const char *nome : {"DOCUME", "FILCLI", "CODCLI", "FILENT"})
        qr_Pedidos->AddFieldDef(QLatin1String(nome), FieldType::String, 60);
    qr_Pedidos->AddFieldDef(u"NUMENT"_s, FieldType::Integer);
    for (const char *nome : {"NOMCLI", "ULTNOM", "REGIAO"})
        qr_Pedidos->AddFieldDef(QLatin1String(nome), FieldType::String, 60);
    for (const char *nome : {"VLRNOT", "VOLUME", "PESBRU", "QTDITE", "CONTEM", "VLRLIQ"})
        qr_Pedidos->AddFieldDef(QLatin1String(nome), FieldType::Float);
    qr_Pedidos->AddFieldDef(u"CODFIL"_s, FieldType::String, 3);
    qr_Pedidos->AddFieldDef(u"CODSER"_s, FieldType::String, 2);
    qr_Pedidos->AddFieldDef(u"NUMECF"_s, FieldType::String, 3);
    qr_Pedidos->AddFieldDef(u"NUMNOT"_s, FieldType::String, 6);
    qr_Pedidos->AddFieldDef(u"OBSORC"_s, FieldType::Memo);
    qr_Pedidos->AddFieldDef(u"BAIRRO"_s, FieldType::String, 40);
    qr_Pedidos->AddFieldDef(u"SIGEST"_s, FieldType::String, 2);
    qr_Pedidos->AddFieldDef(u"CEP"_s, FieldType::String, 11);
    qr_Pedidos->AddFieldDef(u"ENDERE"_s, FieldType::String, 105);
    qr_Pedidos->AddFieldDef(u"NOMCID"_s, FieldType::String, 35);
    qr_Pedidos->AddFieldDef(u"APEPGT"_s, FieldType::String, 10);
    qr_Pedidos->AddFieldDef(u"VLRMIN"_s, FieldType::Float);
    qr_Pedidos->AddFieldDef(u"VLRMAX"_s, FieldType::Float);
    qr_Pedidos->AddFieldDef(u"DATHOR"_s, FieldType::DateTime);
    qr_Pedidos->AddFieldDef(u"APEUSU"_s, FieldType::String, 20);

    // The delivery items being distributed. Cached updates let an item change load or state in the
    // rows alone until the changes are applied.
    qr_Montagem = novaQuery(this, "qr_Montagem");
    qr_Montagem->SQL().Assign(TextoMontagem());
    qr_Montagem->SetCachedUpdates(true);
    up_Montagem = new TLOJARAUpdateSQL(this);
    up_Montagem->setObjectName(u"up_Montagem"_s);
    up_Montagem->SetModifySQL(kItemModifica);
    up_Montagem->SetInsertSQL(kItemInsere);
    up_Montagem->SetDeleteSQL(kItemApaga);
    qr_Montagem->SetUpdateObject(up_Montagem);

    // One row per load, keyed by FILROM and SEQROM, which receive CODFIL and SEQUEN of qr_Cargas.
    // SEQROM has ten characters to take the number with its padding, as in "         1".
    qr_Totais = novaQuery(this, "qr_Totais");
    qr_Totais->AddFieldDef(u"FILROM"_s, FieldType::String, 3);
    qr_Totais->AddFieldDef(u"SEQROM"_s, FieldType::String, 10);
    for (const char *nome : {"PESDOC", "VOLDOC", "VLRDOC"})
        qr_Totais->AddFieldDef(QLatin1String(nome), FieldType::Float);

    qr_Grupos = novaQuery(this, "qr_Grupos");
    for (const char *nome : {"FILCLI", "CODCLI", "FILEND"})
        qr_Grupos->AddFieldDef(QLatin1String(nome), FieldType::String, 6);
    qr_Grupos->AddFieldDef(u"NUMEND"_s, FieldType::Integer);
    for (const char *nome : {"APEPGT", "VENUSU", "FILROM", "SEQROM", "CODSER"})
        qr_Grupos->AddFieldDef(QLatin1String(nome), FieldType::String, 20);
    qr_Grupos->AddFieldDef(u"VLRLIQ"_s, FieldType::Float);
    qr_Grupos->AddFieldDef(u"ORIGEM"_s, FieldType::String, 1);
    qr_Grupos->AddFieldDef(u"VLRMIN"_s, FieldType::Float);
    qr_Grupos->AddFieldDef(u"VLRMAX"_s, FieldType::Float);
    qr_Grupos->AddFieldDef(u"NOMCLI"_s, FieldType::String, 60);
    qr_Grupos->AddFieldDef(u"ULTNOM"_s, FieldType::String, 60);
    qr_Grupos->AddFieldDef(u"ENDERE"_s, FieldType::String, 105);

    // The answer is whether a row comes back: a plate not in TT_VEI gives an empty result, not an
    // 'F'.
    qr_Vei = novaQuery(this, "qr_Vei");
    qr_Vei->SQL().Assign({u"SELECT CAST('T' AS CHAR(1)) AS EXISTE"_s, u"  FROM TT_VEI"_s,
                          u" WHERE PLACAS = :PLACAS"_s});
    // Has no fixed statement; chamaProcedimento writes a new one for each call.
    qr_UsoGeral = novaQuery(this, "qr_UsoGeral");
}

void TdmLogisticaEntrega::ligaConexao(Connection *conexao)
{
    // Accepts null, which Desconecta uses to unbind the queries. A new query that reads the
    // database must be added to the list below or kept in comandos_, or it would still point to a
    // connection already deleted.
    conexao_ = conexao;
    for (Query *q : {qr_Cargas, qr_CargasCombo, qr_Montagem, qr_Vei, qr_UsoGeral})
        q->SetConnection(conexao);
    for (Query *q : std::as_const(comandos_))
        q->SetConnection(conexao);
}

Connection &TdmLogisticaEntrega::db_LogEnt() const
{
    // Turns a call made before Conecta, or after Desconecta, into a database error instead of a
    // null dereference.
    if (!conexao_)
        throw EDatabaseError(u"A conexão da distribuição de carga não está aberta."_s);
    return *conexao_;
}

bool TdmLogisticaEntrega::Conectado() const { return conexao_ && conexao_->Connected(); }

void TdmLogisticaEntrega::Conecta()
{
    // Calling it again while connected changes nothing, and a connection handed in is not
    // replaced.
    if (!conexaoPropria_ || conexao_)
        return;
    // Gives each connection of the process a name of its own: "logent1", "logent2" and so on. The
    // number is not reused after a disconnect.
    static std::atomic<int> numero{0};
    // Held by the unique_ptr until the login succeeds. If ConectaSQLDirect throws, the connection
    // is destroyed and conexao_ stays null, so Conecta can be tried again.
    auto conexao = std::make_unique<Connection>(u"logent"_s + QString::number(++numero), this);
    ConectaSQLDirect(*conexao, ServidorLogin, true);
    ligaConexao(conexao.release());
}

void TdmLogisticaEntrega::FechaDados()
{
    // Closes the in-memory tables as well. The set encomendas_ is left alone here; AbreDados is
    // what empties it.
    for (Query *q : {qr_Cargas, qr_CargasCombo, qr_Pedidos, qr_Montagem, qr_Totais, qr_Grupos, qr_Vei})
        q->Close();
    LimpaMarcasCargas();
}

void TdmLogisticaEntrega::Desconecta()
{
    FechaDados();
    if (!conexaoPropria_ || !conexao_)
        return;
    // Kept in a local because ligaConexao(nullptr) clears conexao_. The queries must let go before
    // the delete, or they would hold a dangling pointer.
    Connection *conexao = conexao_;
    ligaConexao(nullptr);
    // Work not yet committed is discarded on disconnect; whoever wants it kept must commit first.
    if (conexao->InTransaction())
        conexao->Rollback();
    conexao->Close();
    delete conexao;
}

void TdmLogisticaEntrega::chamaProcedimento(const QString &nome, const QString &argumentos)
{
    // The unit takes over a transaction already open on the connection (an order placed
    // since the last save) and commits it with the call; on an error it rolls back.
    UnitOfWork unidade(db_LogEnt(), UnitOfWork::WhenOpen::TakeOver);
    // The previous statement is closed before its text is replaced. The arguments go into the call
    // as SQL text, so the caller supplies them already quoted.
    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().SetText(SQLChamaProcedure(nome, argumentos));
    qr_UsoGeral->ExecSQL();
    unidade.Commit();
}

void TdmLogisticaEntrega::CriaSeparacao(bool completa, QChar letra)
{
    // The full variant is used only when asked for and TipoBanco() is 1; on any other database a
    // full request runs the plain procedure. The letter A is passed as 'A', quotes included.
    const QString procedimento = completa && TipoBanco() == 1 ? u"CRIA_SEPARACAO_FULL"_s : u"CRIA_SEPARACAO"_s;
    chamaProcedimento(procedimento, u"'"_s + letra + u"'"_s);
}

// Takes no arguments. Like CriaSeparacao it commits before returning, and also commits whatever
// was pending on the connection; lists already open are not reloaded here.
void TdmLogisticaEntrega::VinculaRomaneio() { chamaProcedimento(u"VINCULA_ROMANEIO"_s, QString()); }

void TdmLogisticaEntrega::AbreDados(const QString &filialLogada)
{
    // Opening starts from a clean state: no hidden loads, no entries in encomendas_, and the
    // filters of the lists switched off, so the first view shows all rows read.
    LimpaMarcasCargas();
    encomendas_.clear();
    qr_Cargas->Close();
    qr_Cargas->SetFiltered(false);
    qr_Cargas->Open();
    qr_CargasCombo->Close();
    qr_CargasCombo->SetFiltered(false);
    // Copied at each opening, so the combo follows the statement qr_Cargas has at that moment.
    qr_CargasCombo->SQL().Assign(qr_Cargas->SQL().Lines());
    qr_CargasCombo->Open();
    qr_Pedidos->SetFiltered(false);
    qr_Pedidos->CreateDataSet();
    qr_Totais->SetFiltered(false);
    // Creates the totals table without filling it; IniciaTotaisCargas adds the rows afterwards.
    qr_Totais->CreateDataSet();
    qr_Grupos->CreateDataSet();
    qr_Montagem->Close();
    qr_Montagem->SetFiltered(false);
    // Bound before Open because the statement names the parameter even when the configuration does
    // not restrict by branch.
    qr_Montagem->ParamByName(u"FILIAL_LOGADA"_s).SetAsString(filialLogada);
    qr_Montagem->Open();
}

void TdmLogisticaEntrega::ReabreDados(const QString &filialLogada)
{
    // Copied first because AbreDados empties the set. The hidden-load marks are not saved, so
    // after a reload every load is visible again.
    const QSet<QString> encomendas = encomendas_;
    AbreDados(filialLogada);
    encomendas_ = encomendas;
}

void TdmLogisticaEntrega::IniciaTotaisCargas()
{
    // Runs once after AbreDados: each load is appended without looking for an existing row, so a
    // second call would duplicate the totals. It walks qr_Cargas under its current filter, and
    // loads filtered out would get no row.
    const int linha = qr_Cargas->RecNo();
    for (qr_Cargas->First(); !qr_Cargas->Eof(); qr_Cargas->Next()) {
        qr_Totais->Append();
        qr_Totais->FieldByName(u"FILROM"_s).SetAsString(qr_Cargas->FieldByName(u"CODFIL"_s).AsString());
        qr_Totais->FieldByName(u"SEQROM"_s).SetAsString(qr_Cargas->FieldByName(u"SEQUEN"_s).AsString());
        qr_Totais->FieldByName(u"PESDOC"_s).SetAsFloat(qr_Cargas->FieldByName(u"TOTPES"_s).AsFloat());
        qr_Totais->FieldByName(u"VOLDOC"_s).SetAsFloat(qr_Cargas->FieldByName(u"TOTVOL"_s).AsFloat());
        qr_Totais->FieldByName(u"VLRDOC"_s).SetAsFloat(qr_Cargas->FieldByName(u"TOTVLR"_s).AsFloat());
        qr_Totais->Post();
    }
    // Returns to the row that was current before the walk; with no rows there is no position to
    // restore.
    if (linha > 0)
        qr_Cargas->SetRecNo(linha);
}

bool TdmLogisticaEntrega::CargaVisivel(const QString &codfil, const QString &sequen) const
{
    // Only the hidden loads are recorded, so a key not in the set, even of a load that does not
    // exist, counts as visible.
    return !cargasOcultas_.contains(chaveCarga(codfil, sequen));
}

void TdmLogisticaEntrega::DefineCargaVisivel(const QString &codfil, const QString &sequen, bool visivel)
{
    // Changes the set alone and does not touch qr_Cargas. Marking the same load twice has no
    // further effect.
    if (visivel)
        cargasOcultas_.remove(chaveCarga(codfil, sequen));
    else
        cargasOcultas_.insert(chaveCarga(codfil, sequen));
}

void TdmLogisticaEntrega::LimpaMarcasCargas() { cargasOcultas_.clear(); }

void TdmLogisticaEntrega::DefineFiltroCargas(const QString &filtro)
{
    // Finds the condition with any spacing and in either case, so "visivel='T'" counts too. The
    // leading word boundary keeps a longer name that merely ends in VISIVEL from matching.
    static const QRegularExpression visivel(u"\\bVISIVEL\\s*=\\s*'T'"_s, QRegularExpression::CaseInsensitiveOption);
    // Set before the filter is handed over, so the record test already uses the new value when the
    // rows are filtered. A filter such as "FLGEST = 'A'" sets it to false, and loads marked as
    // hidden then pass.
    exigeVisivel_ = visivel.match(filtro).hasMatch();
    qr_Cargas->SetFilter(filtro);
    // A blank text switches filtering off instead of applying an empty condition.
    qr_Cargas->SetFiltered(!filtro.trimmed().isEmpty());
}
