/*
 * Keeps the delivery items (TT_IVO) that a picking works on, for a DAV, a sales note or a restock
 * order. The statements are constants at the top, and cria binds them to queries that live as
 * children of the module and share one connection. A document is picked in steps: its items are
 * checked, its delivery items are created under a lock on its header, and its lines are opened in
 * the query of its kind. That query holds the screen's edits as cached updates and can be filtered
 * to the lines still open. The methods that replace or delete a document's rows look for load and
 * volume links, and SituacaoDocumento derives one state from stored and displayed rows.
 */
#include "shipping/ljdsepme.h"

#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "shipping/ljdsepme_interno.h"

#include <QMap>
#include <QObject>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

// Starts null, and the destructor clears it again when the module it points to dies, so a reader
// has to expect null.
TdmSeparacaoMer *dmSeparacaoMer = nullptr;


namespace {

// ---------------------------------------------------------------- picking lines

// The columns every line query shares after the document's own: the grade item, the stock of
// the work branch, the delivery item and the line's state marks. %1 is the line's quantity,
// %2 its unit value.
const QString kColunasItem = uR"(IPR.DESMAT, IPR.ESPMAT, IPR.REFPRO, IPR.ITEDIV, IPR.ITESUB, IPR.NOMDIV, IPR.NOMSUB,
       IPR.NOMIMG, IPR.LOCALI,
       SAL.QTDEST,
       IVO.*, IVO.CONTEM AS OLD_CONTEM,
       CASE IVO.FLGEST WHEN 'A' THEN 1 ELSE 9 END AS ORDEM,
       CASE WHEN IVO.CONTEM = IVO.CONFERIDO THEN 'F' ELSE 'T' END AS BUSCAR_CNF,
       PRD.ULTNOM AS PRODUTOR, MAR.DESMAR AS MARCA,
       'F' AS IVO_DUPLICADA)"_s;

// Stock of the work branch, producer and brand of a grade item; %1 is the item's alias.
QString JuncoesItem(const QString &item, const QString &tamanho)
{
    // The outer joins keep an item that has no stock row, producer or brand; its columns are then
    // null. Producer and brand hang on IPR, so the statement must join IPR before this text. The
    // second argument is the size expression, separate from the alias, so that a note's stock can
    // follow the size sold (IVE.CODTAM) while its IPR row follows EMBORI.
    return uR"(  LEFT OUTER JOIN TT_SAL SAL ON SAL.CODFIL = :SALCODFIL AND SAL.FILMAT = %1.FILMAT AND SAL.CODMAT = %1.CODMAT
                              AND SAL.CODCOR = %1.CODCOR AND SAL.CODTAM = %2 AND SAL.CODMUL = 0
  LEFT OUTER JOIN TT_CLI PRD ON PRD.FILCLI = IPR.FILMAR AND PRD.CODCLI = IPR.CODMAR
  LEFT OUTER JOIN TT_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR AND MAR.ITEMAR = IPR.ITEMAR)"_s
        .arg(item, tamanho);
}

// The lines of a DAV. The quantity is the delivered one when there is one; "sold" marks an item
// whose state is "E" in any letter case.
const QString kSqlLinhasPedido = uR"(SELECT IOR.CODFIL, IOR.NUMPED AS NUMNOT, CAST(NULL AS CHAR(3)) AS NUMECF, CAST(NULL AS CHAR(2)) AS CODSER,
       ORC.FILCLI AS FILPAR, ORC.CODCLI AS CODPAR, ORC.PED_EM AS DATOPE, ORC.FLGEST AS ORC_FLGEST,
       ORC.FLGEST AS ESTADO,
       %1,
       CASE WHEN IOR.QTDENT > 0 THEN IOR.QTDENT ELSE IOR.QTDITE END AS QTDITE,
       IOR.VLRITE,
       TRUNC(CASE WHEN IOR.QTDENT > 0 THEN IOR.QTDENT ELSE IOR.QTDITE END * IOR.VLRITE, 2) AS VLRTOT,
       TRUNC(IVO.CONTEM * IOR.VLRITE, 2) AS VLRSEP,
       CASE WHEN IVO.CONTEM = IOR.QTDITE THEN 'T' ELSE 'F' END AS BOOSEPARADO,
       CASE WHEN IVO.CONTEM = IOR.QTDITE THEN 'F' ELSE 'T' END AS BUSCAR,
       CASE WHEN UPPER(IOR.FLGEST) = 'E' THEN 'T' ELSE 'F' END AS BOOVEN
  FROM TT_IOR IOR
 INNER JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT
                      AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM
 INNER JOIN TT_IVO IVO ON IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED
                      AND IVO.NUMPED = IOR.NUMPED AND IVO.NUMITE = IOR.NUMITE
%2
 WHERE IOR.CODFIL = :FILPED AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
   AND IPR.TIPPRO = '0'
 ORDER BY ORDEM, IOR.NUMITE, IVO.SEQUEN)"_s.arg(kColunasItem, JuncoesItem(u"IOR"_s, u"IOR.CODTAM"_s));

// The lines of a sales note. An item sold in its packaging of origin (EMBORI) is the grade
// item of that size, with the packaging's quantity; its stock is that of the item as sold.
const QString kSqlLinhasNota = uR"(SELECT VEN.CODFIL, VEN.NUMNOT, VEN.NUMECF, VEN.CODSER,
       VEN.FILCLI AS FILPAR, VEN.CODCLI AS CODPAR, VEN.DATHOR AS DATOPE, VEN.FLGEST AS VEN_FLGEST,
       CAST('A' AS CHAR(1)) AS ESTADO,
       %1,
       CASE WHEN IVE.EMBORI IS NULL THEN IVE.QTDMOV ELSE IVE.EMBQTD END AS QTDITE,
       IVE.VLRMOV AS VLRITE,
       TRUNC(IVE.QTDMOV * IVE.VLRMOV, 2) AS VLRTOT,
       TRUNC(IVO.CONTEM * IVE.VLRMOV, 2) AS VLRSEP,
       CASE WHEN IVE.EMBORI IS NOT NULL THEN ''
            WHEN IVO.CONTEM = IVE.QTDMOV THEN 'T'
            WHEN IVO.CONTEM = IVE.EMBQTD THEN 'F' END AS BOOSEPARADO,
       CASE WHEN IVE.EMBORI IS NOT NULL THEN ''
            WHEN IVO.CONTEM = IVE.QTDMOV THEN 'F'
            WHEN IVO.CONTEM = IVE.EMBQTD THEN 'T' END AS BUSCAR
  FROM TT_IVE IVE
 INNER JOIN TT_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT
                      AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = COALESCE(IVE.EMBORI, IVE.CODTAM)
 INNER JOIN TT_IVO IVO ON IVO.FILIVE = IVE.CODFIL AND IVO.SEQIVE = IVE.SEQUEN AND IVO.NUMIVE = IVE.NUMITE
%2
 WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN
   AND IPR.TIPPRO = '0'
 ORDER BY ORDEM, IVE.NUMITE, IVO.SEQUEN)"_s.arg(kColunasItem, JuncoesItem(u"IVE"_s, u"IVE.CODTAM"_s));

// The lines of a restock order (an order of the restock supplier); values rounded.
const QString kSqlLinhasReposicao = uR"(SELECT IPE.CODFIL, IPE.NUMPED AS NUMNOT, CAST(NULL AS CHAR(3)) AS NUMECF, CAST(NULL AS CHAR(2)) AS CODSER,
       PED.FILFOR AS FILPAR, PED.CODFOR AS CODPAR, PED.DATPED AS DATOPE, PED.FLGEST AS PED_FLGEST,
       PED.FLGEST AS ESTADO,
       %1,
       IPE.QTDITE,
       IPE.VLRUNI AS VLRITE,
       ROUND(IPE.QTDITE * IPE.VLRUNI, 2) AS VLRTOT,
       ROUND(IVO.CONTEM * IPE.VLRUNI, 2) AS VLRSEP,
       CASE WHEN IVO.CONTEM = IPE.QTDITE THEN 'T' ELSE 'F' END AS BOOSEPARADO,
       CASE WHEN IVO.CONTEM = IPE.QTDITE THEN 'F' ELSE 'T' END AS BUSCAR
  FROM TT_IPE IPE
 INNER JOIN TT_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IPE.FILMAT AND IPR.CODMAT = IPE.CODMAT
                      AND IPR.CODCOR = IPE.CODCOR AND IPR.CODTAM = IPE.CODTAM
 INNER JOIN TT_IVO IVO ON IVO.FILIPE = IPE.CODFIL AND IVO.NUMIPE = IPE.NUMPED AND IVO.ITEIPE = IPE.NUMITE
%2
 WHERE IPE.CODFIL = :CODFIL AND IPE.NUMPED = :NUMPED
   AND IPR.TIPPRO = '0' AND PED.CODFOR = '     0'
 ORDER BY ORDEM, IPE.NUMITE, IVO.SEQUEN)"_s.arg(kColunasItem, JuncoesItem(u"IPE"_s, u"IPE.CODTAM"_s));

// The update objects: the screen changes only the delivery item's state; the insert carries a
// new line's origin group (%1 the columns, %2 their parameters).
const QStringList kSqlModifica = {u"UPDATE TT_IVO SET FLGEST = :FLGEST"_s,
                                  u" WHERE FILVOL = :OLD_FILVOL AND SEQUEN = :OLD_SEQUEN"_s};
// Uses the same key as the update, FILVOL and SEQUEN, so a removed line takes its own delivery
// item with it and leaves the document's other rows alone.
const QStringList kSqlExclui = {u"DELETE FROM TT_IVO WHERE FILVOL = :OLD_FILVOL AND SEQUEN = :OLD_SEQUEN"_s};
// Builds the two-part INSERT for one kind of document from its list of origin columns. "FILIVE,
// SEQIVE, NUMIVE" becomes those three columns in the first part and ":FILIVE, :SEQIVE, :NUMIVE" in
// the second. SEQUEN is not in the column list, so the database has to supply it.
QStringList SqlInsere(const QString &origem)
{
    // Both lists come from this single split, which keeps columns and parameters in the same order
    // and number.
    QStringList colunas = origem.split(u',');
    QStringList params;
    for (QString &c : colunas) {
        // Splitting "FILIVE, SEQIVE" leaves a blank before the second name; without the trim the
        // parameter would read ": SEQIVE", which is no parameter name.
        c = c.trimmed();
        params << u":"_s + c;
    }
    // The fixed names after %1 must stand in the same order in both strings, because an INSERT
    // pairs columns and values by position. A column added to one has to be added to the other.
    return {u"INSERT INTO TT_IVO (FILVOL, %1, CONTEM, CONFERIDO, FILUSU, CODUSU, FLGEST, SIGNAT, FILROM, SEQROM, QTDFAL)"_s
                .arg(colunas.join(u", "_s)),
            u"VALUES (:FILVOL, %1, :CONTEM, :CONFERIDO, :FILUSU, :CODUSU, :FLGEST, :SIGNAT, :FILROM, :SEQROM, :QTDFAL)"_s
                .arg(params.join(u", "_s))};
}

// ---------------------------------------------------------------- documents

// Items of product type 0 of a document.
const QString kSqlItemPedido = uR"(SELECT COUNT(*) AS QTD
  FROM TT_IOR IOR
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT
                      AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED AND IPR.TIPPRO = '0')"_s;
// Finds the grade item by COALESCE(EMBORI, CODTAM), as the note's line query does, so an item sold
// in its packaging of origin is judged by the product type of that packaging.
const QString kSqlItemNota = uR"(SELECT COUNT(*) AS QTD
  FROM TT_IVE IVE
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT
                      AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = COALESCE(IVE.EMBORI, IVE.CODTAM)
 WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN AND IPR.TIPPRO = '0')"_s;
// The supplier code is compared with its padding, five blanks and a zero. An order of another
// supplier therefore counts 0, just as it shows no line in the restock line query.
const QString kSqlItemReposicao = uR"(SELECT COUNT(*) AS QTD
  FROM TT_IPE IPE
 INNER JOIN TT_PED PED ON PED.CODFIL = IPE.CODFIL AND PED.NUMPED = IPE.NUMPED
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IPE.FILMAT AND IPR.CODMAT = IPE.CODMAT
                      AND IPR.CODCOR = IPE.CODCOR AND IPR.CODTAM = IPE.CODTAM
 WHERE IPE.CODFIL = :CODFIL AND IPE.NUMPED = :NUMPED AND PED.CODFOR = '     0' AND IPR.TIPPRO = '0')"_s;

// Yields a row only while the DAV header is in state 'E', so the mere presence of a row is the
// answer.
const QString kSqlPedFaturado =
    uR"(SELECT FLGEST FROM TT_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND FLGEST = 'E')"_s;
// One delivery item in state 'E' is enough to yield a row; it does not ask whether all the DAV's
// items are there.
const QString kSqlPedSeparado = uR"(SELECT FILVOL, SEQUEN FROM TT_IVO
 WHERE FILPED = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED AND FLGEST = 'E')"_s;
// Tests the stored state of a single delivery item by its key. SituacaoDocumento gives it the
// first line of the open query.
const QString kSqlRepSeparado =
    uR"(SELECT FLGEST FROM TT_IVO WHERE FILVOL = :FILVOL AND SEQUEN = :SEQUEN AND FLGEST = 'E')"_s;
// For FLGTIP 0 the name is joined with ULTNOM. The COALESCE is needed because joining a null would
// make the whole name null, and RTRIM drops the blank that remains when ULTNOM is empty.
const QString kSqlCliente = uR"(SELECT CASE WHEN CLI.FLGTIP = 0 THEN RTRIM(CLI.NOMCLI || ' ' || COALESCE(CLI.ULTNOM, ''))
            ELSE CLI.NOMCLI END AS NOMCLI
  FROM TT_ORC ORC
 INNER JOIN TT_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI
 WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED)"_s;
// Looks the user up by CODEXT, and returns the FILUSU and CODUSU pair that delivery items store.
const QString kSqlNomeUsu = uR"(SELECT FILUSU, CODUSU, APEUSU, NOMUSU FROM TT_USU WHERE CODEXT = :CODEXT)"_s;
// Has no condition, so the reader takes the first row of TT_CFG.
const QString kSqlConfig = uR"(SELECT MASK_LOCALI FROM TT_CFG)"_s;
const QString kSqlCaminhoRelatorios = uR"(SELECT RBPATH FROM TT_CFG)"_s;
// A count of 0 is stored as null, so "nothing picked" has one form in the table: 3 stays 3, 0
// becomes null. The filter for open lines relies on null meaning open. The statement writes
// straight to the row, outside the cached updates of the line queries.
const QString kSqlAtualiza = uR"(UPDATE TT_IVO
   SET CONTEM = CASE CAST(:CONTEM AS NUMERIC) WHEN 0 THEN NULL ELSE CAST(:CONTEM AS NUMERIC) END
 WHERE FILVOL = :FILVOL AND SEQUEN = :SEQUEN)"_s;
// Follows the same rule for CONFERIDO. As a null never equals anything in SQL, a line whose
// CONFERIDO or CONTEM is null gets BUSCAR_CNF 'T' from the line queries.
const QString kSqlAtualizaConferido = uR"(UPDATE TT_IVO
   SET CONFERIDO = CASE CAST(:CONFERIDO AS NUMERIC) WHEN 0 THEN NULL ELSE CAST(:CONFERIDO AS NUMERIC) END
 WHERE FILVOL = :FILVOL AND SEQUEN = :SEQUEN)"_s;
// Returns the header's state whatever it is, where kSqlPedFaturado answers just for 'E'.
const QString kSqlEstadoPedido =
    uR"(SELECT FLGEST FROM TT_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED)"_s;
// Turns what is printed on a note into its key SEQUEN. If several sales match, the order makes the
// lowest SEQUEN come first, and that is the row LocalizaNota takes.
const QString kSqlNota = uR"(SELECT SEQUEN FROM TT_VEN
 WHERE CODFIL = :CODFIL AND NUMECF = :NUMECF AND CODSER = :CODSER AND NUMNOT = :NUMNOT
 ORDER BY SEQUEN)"_s;
// A DAV item invoiced into a sale item that has delivery items: its goods were picked under the
// note and get no second delivery item (%1 the DAV item's alias).
QString PicadoNaNota(const QString &item)
{
    // For a DAV item not invoiced yet, FILIVE, SEQIVE and NUMIVE are null, the comparisons match
    // nothing and EXISTS is false. Callers that put NOT before this text therefore keep such
    // items.
    return uR"(EXISTS (SELECT 1 FROM TT_IVO IVN
                WHERE IVN.FILIVE = %1.FILIVE AND IVN.SEQIVE = %1.SEQIVE AND IVN.NUMIVE = %1.NUMIVE))"_s.arg(item);
}

// Counts the DAV items that have no delivery item of their own and were not picked under a note.
// With items 1, 2 and 3, delivery items for 1 and a note that picked 2, the count is 1.
const QString kSqlItensPedidoSemEntrega = uR"(SELECT COUNT(*) AS QTD
  FROM TT_IOR IOR
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
   AND IOR.NUMITE NOT IN (SELECT IVO.NUMITE FROM TT_IVO IVO
                           WHERE IVO.FILPED = :CODFIL AND IVO.TIPPED = :TIPPED AND IVO.NUMPED = :NUMPED)
   AND NOT )"_s + PicadoNaNota(u"IOR"_s);

// ---------------------------------------------------------------- creating delivery items

// The document's header, locked for the creation of its delivery items.
const QString kSqlTravaPedido =
    uR"(SELECT 1 FROM TT_ORC WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED FOR UPDATE)"_s;
// The header is what gets locked because the delivery items may not exist yet, and rows that do
// not exist cannot be locked. The lock holds until the transaction ends.
const QString kSqlTravaNota = uR"(SELECT 1 FROM TT_VEN WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN FOR UPDATE)"_s;
const QString kSqlTravaReposicao = uR"(SELECT 1 FROM TT_PED WHERE CODFIL = :CODFIL AND NUMPED = :NUMPED FOR UPDATE)"_s;

// Removes just the rows whose item has left the DAV. Rows of the remaining items are untouched, so
// what was already counted on them survives a repeated creation.
const QString kSqlExcluiItensSumidosPedido = uR"(DELETE FROM TT_IVO
 WHERE FILPED = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED
   AND NUMITE NOT IN (SELECT IOR.NUMITE FROM TT_IOR IOR
                       WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED))"_s;
// The NOT EXISTS on TT_IVO makes the insert repeatable: with items 1, 2 and 3 and rows for 1 and
// 2, only 3 is added. The casts give the parameters a type, which a bare parameter in a SELECT
// list lacks. Items of any product type in TV_IPR get a row, also those the picking never shows;
// kSqlFechaForaPedido closes these later.
const QString kSqlInsereItensPedido = uR"(INSERT INTO TT_IVO (FILVOL, FILPED, TIPPED, NUMPED, NUMITE, FILUSU, CODUSU, FLGEST)
SELECT CAST(:FILVOL AS CHAR(3)), IOR.CODFIL, IOR.TIPPED, IOR.NUMPED, IOR.NUMITE,
       CAST(:FILUSU AS CHAR(3)), CAST(:CODUSU AS VARCHAR(6)), 'A'
  FROM TT_IOR IOR
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
   AND EXISTS (SELECT 1 FROM TV_IPR IPR
                WHERE IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT
                  AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM)
   AND NOT EXISTS (SELECT 1 FROM TT_IVO IVO
                    WHERE IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED
                      AND IVO.NUMPED = IOR.NUMPED AND IVO.NUMITE = IOR.NUMITE)
   AND NOT %1
 ORDER BY IOR.NUMITE)"_s.arg(PicadoNaNota(u"IOR"_s));

// Delivery items of a note's or restock order's goods items (what its line query shows).
const QString kSqlLinhasExistentesNota = uR"(SELECT COUNT(*) AS QTD
  FROM TT_IVO IVO
 INNER JOIN TT_IVE IVE ON IVE.CODFIL = IVO.FILIVE AND IVE.SEQUEN = IVO.SEQIVE AND IVE.NUMITE = IVO.NUMIVE
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT
                      AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = COALESCE(IVE.EMBORI, IVE.CODTAM)
 WHERE IVO.FILIVE = :CODFIL AND IVO.SEQIVE = :SEQUEN AND IPR.TIPPRO = '0')"_s;
// Removes all rows of the note, including those of items no picking line shows, and the quantities
// counted on them are lost. kSqlInsereItensNota then starts again from state 'A' with nothing
// counted.
const QString kSqlExcluiItensNota = uR"(DELETE FROM TT_IVO WHERE FILIVE = :CODFIL AND SEQIVE = :SEQUEN)"_s;
// An item invoiced from a DAV item that has delivery items was picked under the DAV: its goods
// are on their way already and get no second delivery item.
const QString kSqlInsereItensNota = uR"(INSERT INTO TT_IVO (FILVOL, FILIVE, SEQIVE, NUMIVE, FILUSU, CODUSU, FLGEST)
SELECT CAST(:FILVOL AS CHAR(3)), IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE,
       CAST(:FILUSU AS CHAR(3)), CAST(:CODUSU AS VARCHAR(6)), 'A'
  FROM TT_IVE IVE
 WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN
   AND EXISTS (SELECT 1 FROM TV_IPR IPR
                WHERE IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT
                  AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = COALESCE(IVE.EMBORI, IVE.CODTAM))
   AND NOT EXISTS (SELECT 1 FROM TT_IOR IOR
                    INNER JOIN TT_IVO IVO ON IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED
                                         AND IVO.NUMPED = IOR.NUMPED AND IVO.NUMITE = IOR.NUMITE
                    WHERE IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE)
 ORDER BY IVE.NUMITE)"_s;

// The first DAV (branch, type, number) that picked goods of the note: a DAV item invoiced into
// one of its items that has delivery items.
const QString kSqlPedidoDaNota = uR"(SELECT IOR.CODFIL, IOR.TIPPED, IOR.NUMPED
  FROM TT_IVE IVE
 INNER JOIN TT_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE
 WHERE IVE.CODFIL = :CODFIL AND IVE.SEQUEN = :SEQUEN
   AND EXISTS (SELECT 1 FROM TT_IVO IVO
                WHERE IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED
                  AND IVO.NUMPED = IOR.NUMPED AND IVO.NUMITE = IOR.NUMITE)
 ORDER BY IOR.CODFIL, IOR.TIPPED, IOR.NUMPED
 LIMIT 1)"_s;

// The first note (branch, series, ECF, number) that picked goods of the DAV: a sale item of one
// of its items that has delivery items.
const QString kSqlNotaDoPedido = uR"(SELECT VEN.CODFIL, VEN.CODSER, VEN.NUMECF, VEN.NUMNOT
  FROM TT_IOR IOR
 INNER JOIN TT_VEN VEN ON VEN.CODFIL = IOR.FILIVE AND VEN.SEQUEN = IOR.SEQIVE
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
   AND )"_s + PicadoNaNota(u"IOR"_s) + uR"(
 ORDER BY IOR.NUMITE
 LIMIT 1)"_s;

// The first load and the first volume the delivery items of a document are on (%1 their
// condition), their rows locked when %2 says FOR UPDATE.
const QString kSqlVinculos = uR"(SELECT FILROM, SEQROM, FILVOL, SEQVOL
  FROM TT_IVO
 WHERE %1
 ORDER BY FILVOL, SEQUEN
 %2)"_s;
// The three conditions serve both the reading of links and the delete in ExcluiItens. Their
// columns carry no alias, and their parameter names must match the key values passed along with
// them.
const QString kCondicaoPedido = uR"(FILPED = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED)"_s;
// Relies on SEQUEN, so the note must have been located before this condition is used.
const QString kCondicaoNota = uR"(FILIVE = :CODFIL AND SEQIVE = :SEQUEN)"_s;
const QString kCondicaoReposicao = uR"(FILIPE = :CODFIL AND NUMIPE = :NUMPED)"_s;

// Counts through TV_IPR with TIPPRO '0', so an order whose delivery items all belong to other
// product types counts as having none, and a creation goes ahead.
const QString kSqlLinhasExistentesReposicao = uR"(SELECT COUNT(*) AS QTD
  FROM TT_IVO IVO
 INNER JOIN TT_IPE IPE ON IPE.CODFIL = IVO.FILIPE AND IPE.NUMPED = IVO.NUMIPE AND IPE.NUMITE = IVO.ITEIPE
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IPE.FILMAT AND IPR.CODMAT = IPE.CODMAT
                      AND IPR.CODCOR = IPE.CODCOR AND IPR.CODTAM = IPE.CODTAM
 WHERE IVO.FILIPE = :CODFIL AND IVO.NUMIPE = :NUMPED AND IPR.TIPPRO = '0')"_s;
// Must run before kSqlInsereItensReposicao, which does not look for rows that already exist.
const QString kSqlExcluiItensReposicao = uR"(DELETE FROM TT_IVO WHERE FILIPE = :CODFIL AND NUMIPE = :NUMPED)"_s;
// Has no test for existing rows, unlike the DAV's insert. Run without the delete before it, it
// would give the order's items a second delivery item.
const QString kSqlInsereItensReposicao = uR"(INSERT INTO TT_IVO (FILVOL, FILIPE, NUMIPE, ITEIPE, FILUSU, CODUSU, FLGEST)
SELECT CAST(:FILVOL AS CHAR(3)), IPE.CODFIL, IPE.NUMPED, IPE.NUMITE,
       CAST(:FILUSU AS CHAR(3)), CAST(:CODUSU AS VARCHAR(6)), 'A'
  FROM TT_IPE IPE
 WHERE IPE.CODFIL = :CODFIL AND IPE.NUMPED = :NUMPED
   AND EXISTS (SELECT 1 FROM TV_IPR IPR
                WHERE IPR.FILMAT = IPE.FILMAT AND IPR.CODMAT = IPE.CODMAT
                  AND IPR.CODCOR = IPE.CODCOR AND IPR.CODTAM = IPE.CODTAM)
 ORDER BY IPE.NUMITE)"_s;

// The document's open delivery items that no picking line shows (items that are not goods of
// product type 0, such as a service sold with them): closed with a complete picking.
const QString kSqlFechaForaPedido = uR"(UPDATE TT_IVO IVO SET FLGEST = 'E'
 WHERE IVO.FILPED = :CODFIL AND IVO.TIPPED = :TIPPED AND IVO.NUMPED = :NUMPED AND IVO.FLGEST = 'A'
   AND NOT EXISTS (SELECT 1 FROM TT_IOR IOR
                    INNER JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT
                                         AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM
                    WHERE IOR.CODFIL = IVO.FILPED AND IOR.TIPPED = IVO.TIPPED AND IOR.NUMPED = IVO.NUMPED
                      AND IOR.NUMITE = IVO.NUMITE AND IPR.TIPPRO = '0'))"_s;
// The inner query has to pick items exactly as the note's line query does, packaging size
// included. If the two drifted apart, lines still visible on the screen would be closed here. Rows
// in a state other than 'A' are not touched.
const QString kSqlFechaForaNota = uR"(UPDATE TT_IVO IVO SET FLGEST = 'E'
 WHERE IVO.FILIVE = :CODFIL AND IVO.SEQIVE = :SEQUEN AND IVO.FLGEST = 'A'
   AND NOT EXISTS (SELECT 1 FROM TT_IVE IVE
                    INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT
                                         AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = COALESCE(IVE.EMBORI, IVE.CODTAM)
                    WHERE IVE.CODFIL = IVO.FILIVE AND IVE.SEQUEN = IVO.SEQIVE AND IVE.NUMITE = IVO.NUMIVE
                      AND IPR.TIPPRO = '0'))"_s;
// Works like the other two, matching by the order's item number ITEIPE.
const QString kSqlFechaForaReposicao = uR"(UPDATE TT_IVO IVO SET FLGEST = 'E'
 WHERE IVO.FILIPE = :CODFIL AND IVO.NUMIPE = :NUMPED AND IVO.FLGEST = 'A'
   AND NOT EXISTS (SELECT 1 FROM TT_IPE IPE
                    INNER JOIN TV_IPR IPR ON IPR.FILMAT = IPE.FILMAT AND IPR.CODMAT = IPE.CODMAT
                                         AND IPR.CODCOR = IPE.CODCOR AND IPR.CODTAM = IPE.CODTAM
                    WHERE IPE.CODFIL = IVO.FILIPE AND IPE.NUMPED = IVO.NUMIPE AND IPE.NUMITE = IVO.ITEIPE
                      AND IPR.TIPPRO = '0'))"_s;

}  // namespace

// The load takes precedence in the message when the document is on both a load and a volume. With
// load "001/12" and cancelamento true the text ends in "na carga 001/12: a separação não pode ser
// cancelada."; with false it says "refeita". The links travel in the exception, so a handler can
// use them without taking the text apart.
EDocumentoVinculado::EDocumentoVinculado(const VinculoDocumento &v, bool cancelamento)
    : Exception((v.carga.isEmpty() ? u"O documento está no volume %1: a separação não pode ser %2."_s.arg(v.volume)
                                   : u"O documento está na carga %1: a separação não pode ser %2."_s.arg(v.carga))
                    .arg(cancelamento ? u"cancelada"_s : u"refeita"_s)),
      vinculo(v)
{
}

// The switch has no default, so a compiler can warn when a new state is added without its text. A
// value outside the enumeration gives an empty text.
QString TextoSituacao(SituacaoDoc situacao)
{
    switch (situacao) {
    case SituacaoDoc::Aberto: return u"Aberto"_s;
    case SituacaoDoc::Parcial: return u"Parcial"_s;
    case SituacaoDoc::Encerrado: return u"Encerrado"_s;
    case SituacaoDoc::Cancelado: return u"Cancelado"_s;
    case SituacaoDoc::Encaixotado: return u"Encaixotado"_s;
    case SituacaoDoc::Separado: return u"Separado"_s;
    case SituacaoDoc::Faturado: return u"Faturado"_s;
    }
    return QString();
}

TdmSeparacaoMer::TdmSeparacaoMer(QObject *parent) : QObject(parent)
{
    // The shared connection may not be there yet, and a null is accepted at this point:
    // ligaConexao then does nothing, and the first call of Conexao attaches the queries.
    connection_ = Connection::Find(kSharedDatabaseName);
    cria();
}

// Keeps a pointer to the given connection and does not own it, so the connection must stay alive
// as long as the module is used.
TdmSeparacaoMer::TdmSeparacaoMer(Connection &connection, QObject *parent) : QObject(parent), connection_(&connection)
{
    cria();
}

TdmSeparacaoMer::~TdmSeparacaoMer()
{
    // The test matters when more than one module exists: one that is not the global instance can
    // be destroyed without leaving the others' users with a null pointer.
    if (dmSeparacaoMer == this)
        dmSeparacaoMer = nullptr;
}

// Builds the queries and update objects once per module. ligaConexao comes last because it
// attaches the child queries that exist at that moment; a query created after it would not be
// reached until ligaConexao ran again.
void TdmSeparacaoMer::cria()
{
    setObjectName(u"dmSeparacaoMer"_s);
    qr_ItemVolumePed = separacao_interno::NovaQuery(this, u"qr_ItemVolumePed"_s, kSqlLinhasPedido);
    qr_ItemVolumeNota = separacao_interno::NovaQuery(this, u"qr_ItemVolumeNota"_s, kSqlLinhasNota);
    qr_ItemVolumeRep = separacao_interno::NovaQuery(this, u"qr_ItemVolumeRep"_s, kSqlLinhasReposicao);
    // One row per kind of document, so the three line queries get identical wiring. The second
    // member points at the module's own pointer, which the loop fills in.
    const struct {
        Query *linhas;
        TLOJARAUpdateSQL **atualizacao;
        const char *nome;
        // These names must be columns of TT_IVO: the line queries bring them in through IVO.*, and
        // SqlInsere turns them into parameters of the same names.
        QString origem;
    } linhas[] = {
        {qr_ItemVolumePed, &upd_ItemVolumePed, "upd_ItemVolumePed", u"FILPED, TIPPED, NUMPED, NUMITE"_s},
        {qr_ItemVolumeNota, &upd_ItemVolumeNota, "upd_ItemVolumeNota", u"FILIVE, SEQIVE, NUMIVE"_s},
        {qr_ItemVolumeRep, &upd_ItemVolumeRep, "upd_ItemVolumeRep", u"FILIPE, NUMIPE, ITEIPE"_s},
    };
    for (const auto &l : linhas) {
        auto *u = new TLOJARAUpdateSQL(this);
        u->setObjectName(QString::fromLatin1(l.nome));
        u->DatabaseName = kSharedDatabaseName;
        u->SetModifySQL(kSqlModifica);
        // The insert is the one statement that differs between the three kinds, because a new row
        // has to name the item it comes from.
        u->SetInsertSQL(SqlInsere(l.origem));
        u->SetDeleteSQL(kSqlExclui);
        // Edits stay in memory until they are applied, so the screen can change a line's state
        // without touching the table at once.
        l.linhas->SetCachedUpdates(true);
        // Shows the lines still to be picked: of quantity 5, a CONTEM of null or 3 passes, while 5
        // or 6 is hidden. The flag is read from the module at each evaluation, so changing
        // emAberto_ alone does not refresh lines already filtered; FiltraEmAberto does both.
        l.linhas->OnFilterRecord = [this](Query &q) {
            if (!emAberto_)
                return true;
            // Null is tested on its own, so a line never counted is open whatever its quantity.
            const Field &contem = q.FieldByName(u"CONTEM"_s);
            return contem.IsNull() || contem.AsFloat() < q.FieldByName(u"QTDITE"_s).AsFloat();
        };
        l.linhas->SetUpdateObject(u);
        *l.atualizacao = u;
    }
    // The queries from here on answer single questions and carry no update object or filter.
    qr_ItemPedido = separacao_interno::NovaQuery(this, u"qr_ItemPedido"_s, kSqlItemPedido);
    qr_ItemNota = separacao_interno::NovaQuery(this, u"qr_ItemNota"_s, kSqlItemNota);
    qr_ItemReposicao = separacao_interno::NovaQuery(this, u"qr_ItemReposicao"_s, kSqlItemReposicao);
    qr_PedFaturado = separacao_interno::NovaQuery(this, u"qr_PedFaturado"_s, kSqlPedFaturado);
    qr_PedSeparado = separacao_interno::NovaQuery(this, u"qr_PedSeparado"_s, kSqlPedSeparado);
    qr_RepSeparado = separacao_interno::NovaQuery(this, u"qr_RepSeparado"_s, kSqlRepSeparado);
    qr_cli = separacao_interno::NovaQuery(this, u"qr_cli"_s, kSqlCliente);
    qr_NomeUsu = separacao_interno::NovaQuery(this, u"qr_NomeUsu"_s, kSqlNomeUsu);
    qrConfig = separacao_interno::NovaQuery(this, u"qrConfig"_s, kSqlConfig);
    qr_atualiza = separacao_interno::NovaQuery(this, u"qr_atualiza"_s, kSqlAtualiza);
    qr_atualiza_conferido = separacao_interno::NovaQuery(this, u"qr_atualiza_conferido"_s, kSqlAtualizaConferido);
    qrEstadoPedido = separacao_interno::NovaQuery(this, u"qrEstadoPedido"_s, kSqlEstadoPedido);
    qrNota = separacao_interno::NovaQuery(this, u"qrNota"_s, kSqlNota);
    qrItensPedidoSemEntrega = separacao_interno::NovaQuery(this, u"qrItensPedidoSemEntrega"_s, kSqlItensPedidoSemEntrega);
    qrCaminhoRelatorios = separacao_interno::NovaQuery(this, u"qrCaminhoRelatorios"_s, kSqlCaminhoRelatorios);
    criaLeitor();
    ligaConexao();
}

// Attaches the module's direct child queries to the connection and leaves those already on it
// alone, so it can be called repeatedly. Without a connection it does nothing.
void TdmSeparacaoMer::ligaConexao()
{
    if (!connection_)
        return;
    for (Query *q : findChildren<Query *>(QString(), Qt::FindDirectChildrenOnly))
        if (q->GetConnection() != connection_)
            q->SetConnection(connection_);
}

// Gives the connection, fetching the shared one on first need and attaching the queries to it.
// This is why the methods that open a member query call it first, even when they ignore the
// result: a module built before the database existed would otherwise open queries that have no
// connection.
Connection &TdmSeparacaoMer::Conexao()
{
    if (!connection_) {
        connection_ = &SharedDatabase();
        ligaConexao();
    }
    return *connection_;
}

// Maps a kind of document to its line query. Nenhum gives null, which callers have to test before
// use.
Query *TdmSeparacaoMer::Linhas(TipoDocumento tipo) const
{
    switch (tipo) {
    case TipoDocumento::Pedido: return qr_ItemVolumePed;
    case TipoDocumento::Nota: return qr_ItemVolumeNota;
    case TipoDocumento::Reposicao: return qr_ItemVolumeRep;
    case TipoDocumento::Nenhum: break;
    }
    return nullptr;
}

// The line query names its key FILPED, while Valores serves the statements that call it CODFIL, so
// the values are listed here. filialEstoque selects whose stock is shown and may differ from the
// document's branch.
void TdmSeparacaoMer::AbreLinhasPedido(const ChavePedido &chave, const QString &filialEstoque)
{
    Conexao();
    separacao_interno::Reabre(qr_ItemVolumePed, {{u"FILPED"_s, chave.codfil}, {u"TIPPED"_s, chave.tipped}, {u"NUMPED"_s, chave.numped},
                              {u"SALCODFIL"_s, filialEstoque}});
}

// Uses just the branch and SEQUEN of the key. A key typed as series, ECF and number has to go
// through LocalizaNota first.
void TdmSeparacaoMer::AbreLinhasNota(const ChaveNota &chave, const QString &filialEstoque)
{
    Conexao();
    separacao_interno::Reabre(qr_ItemVolumeNota, {{u"CODFIL"_s, chave.codfil}, {u"SEQUEN"_s, chave.sequen}, {u"SALCODFIL"_s, filialEstoque}});
}

// An order of a supplier other than the restock one opens with no lines, because the statement
// itself tests CODFOR.
void TdmSeparacaoMer::AbreLinhasReposicao(const ChaveReposicao &chave, const QString &filialEstoque)
{
    Conexao();
    separacao_interno::Reabre(qr_ItemVolumeRep, {{u"CODFIL"_s, chave.codfil}, {u"NUMPED"_s, chave.numped}, {u"SALCODFIL"_s, filialEstoque}});
}

void TdmSeparacaoMer::AbreLinhasVazias()
{
    // keys that name no document: the queries open with their fields and no row
    AbreLinhasPedido({QString(), QString(), QString()}, QString());
    // All three queries are opened, whichever kind of document comes next, so each has its fields
    // ready and none keeps lines of an earlier document.
    AbreLinhasNota({QString(), QString(), QString(), QString(), QString()}, QString());
    AbreLinhasReposicao({QString(), QString()}, QString());
}

namespace {

// Runs the work over every line of the query, whatever the filter shows, unseen by the grid;
// the filter then comes back, and with it the current line (switching the filter keeps it).
template <typename Trabalho>
auto SemFiltro(Query *q, Trabalho trabalho)
{
    // Must be declared before the restorer below. Locals are destroyed in reverse order, so the
    // signals are still blocked when the filter is switched back.
    const QSignalBlocker bloqueio(q);
    const bool filtrada = q->Filtered();
    q->SetFiltered(false);
    // Restoring in a destructor brings the filter back even when the work throws.
    struct Restaura {
        Query *q;
        bool filtrada;
        ~Restaura() { q->SetFiltered(filtrada); }
    } restaura{q, filtrada};
    // The result is complete before the filter returns, and the auto return type makes it a copy,
    // so it does not depend on the unfiltered view.
    return trabalho();
}

}  // namespace

// Counts hidden lines too, so a picking with all lines complete is not mistaken for an empty one
// while the filter is on. Null or closed queries count 0.
int TdmSeparacaoMer::totalLinhas(Query *q) const
{
    if (!q || !q->Active())
        return 0;
    return SemFiltro(q, [q] { return q->RecordCount(); });
}

int TdmSeparacaoMer::TotalLinhas(TipoDocumento tipo) const { return totalLinhas(Linhas(tipo)); }

// Tells whether the stored lines differ from those on the screen, by running the same statement
// again and comparing. It notices lines added or gone, a different state and a different item
// quantity. CONTEM is not compared, so a new count alone is no change.
bool TdmSeparacaoMer::LinhasMudaram(TipoDocumento tipo)
{
    Query *linhas = Linhas(tipo);
    // Without open lines there is nothing to compare, and the answer is false.
    if (!linhas || !linhas->Active())
        return false;
    // A query of its own is used because reopening the screen's query would lose its cached edits
    // and its current line.
    Query guardadas(&Conexao());
    guardadas.SQL().SetText(linhas->SQL().Text());
    // All parameters are copied, the stock branch among them, so both queries read the same
    // document under the same conditions.
    for (const Param *p : linhas->Params())
        guardadas.ParamByName(p->Name()).SetValue(p->Value());
    guardadas.Open();
    // each delivery item with its state and its document item's quantity
    const auto estados = [](Query *q) {
        // Maps "FILVOL|SEQUEN" to "FLGEST|QTDITE", for example "001|57" to "A|2.0000". A map makes
        // the comparison independent of row order, and the fixed four decimals keep two equal
        // quantities from differing in their text.
        QMap<QString, QString> m;
        const int filvol = q->FieldByName(u"FILVOL"_s).Index(), sequen = q->FieldByName(u"SEQUEN"_s).Index();
        const int flgest = q->FieldByName(u"FLGEST"_s).Index(), qtdite = q->FieldByName(u"QTDITE"_s).Index();
        for (int i = 0; i < q->RecordCount(); ++i)
            m.insert(q->ValueAt(i, filvol).toString() + u'|' + q->ValueAt(i, sequen).toString(),
                     q->ValueAt(i, flgest).toString() + u'|' + QString::number(q->ValueAt(i, qtdite).toDouble(), 'f', 4));
        return m;
    };
    // The displayed lines are read unfiltered because the second query has no filter; otherwise
    // lines hidden as complete would look like lines added by someone else.
    return SemFiltro(linhas, [&] { return estados(linhas) != estados(&guardadas); });
}

// Switches the view between all lines and those still open, on the three line queries together, so
// the choice also holds for the next kind of document opened.
void TdmSeparacaoMer::FiltraEmAberto(bool ligado)
{
    // Set before the filters are touched, since the filter function reads it while they are
    // switched on.
    emAberto_ = ligado;
    for (Query *q : {qr_ItemVolumePed, qr_ItemVolumeNota, qr_ItemVolumeRep}) {
        // Switched off first so that a filter already on is evaluated again; setting it to the
        // value it has might change nothing.
        q->SetFiltered(false);
        q->SetFiltered(ligado);
    }
}

// Reads the state from the database at each call, not from the open lines. An empty text means the
// DAV does not exist or has no state.
QString TdmSeparacaoMer::EstadoPedido(const ChavePedido &chave)
{
    Conexao();
    Query *q = qrEstadoPedido;
    separacao_interno::Reabre(q, separacao_interno::Valores(chave));
    const QString estado = q->IsEmpty() ? QString() : q->FieldByName(u"FLGEST"_s).AsString();
    q->Close();
    return estado;
}

// Completes the key in place: on success chave.sequen holds the note's key, which the other note
// methods need.
bool TdmSeparacaoMer::LocalizaNota(ChaveNota &chave)
{
    Conexao();
    Query *q = qrNota;
    separacao_interno::Reabre(q, {{u"CODFIL"_s, chave.codfil}, {u"NUMECF"_s, chave.numecf}, {u"CODSER"_s, chave.codser},
               {u"NUMNOT"_s, chave.numnot}});
    const bool achou = !q->IsEmpty();
    // Cleared when nothing is found, so a SEQUEN left from an earlier note cannot be used with the
    // new number.
    chave.sequen = achou ? q->FieldByName(u"SEQUEN"_s).AsString() : QString();
    q->Close();
    return achou;
}

// Tells whether the DAV has goods of product type 0. It looks at the document's items, not at
// delivery items, so it can be asked before any are created.
bool TdmSeparacaoMer::ExisteItemPedido(const ChavePedido &chave)
{
    Conexao();
    return separacao_interno::ContaQuery(qr_ItemPedido, separacao_interno::Valores(chave)) > 0;
}

// Needs chave.sequen; the note's number and series are not looked at.
bool TdmSeparacaoMer::ExisteItemNota(const ChaveNota &chave)
{
    Conexao();
    return separacao_interno::ContaQuery(qr_ItemNota, {{u"CODFIL"_s, chave.codfil}, {u"SEQUEN"_s, chave.sequen}}) > 0;
}

// False also for an order of another supplier, because the statement filters on the supplier code.
bool TdmSeparacaoMer::ExisteItemReposicao(const ChaveReposicao &chave)
{
    Conexao();
    return separacao_interno::ContaQuery(qr_ItemReposicao, {{u"CODFIL"_s, chave.codfil}, {u"NUMPED"_s, chave.numped}}) > 0;
}

// A result above 0 means the DAV has items that neither it nor a note has delivery items for.
int TdmSeparacaoMer::ItensPedidoSemEntrega(const ChavePedido &chave)
{
    Conexao();
    return separacao_interno::ContaQuery(qrItensPedidoSemEntrega, separacao_interno::Valores(chave));
}

// Empty when the DAV, or its customer, is not found. The query is left open and is reopened with
// the new key at the next call.
QString TdmSeparacaoMer::NomeClientePedido(const ChavePedido &chave)
{
    Conexao();
    Query *q = qr_cli;
    separacao_interno::Reabre(q, separacao_interno::Valores(chave));
    return q->IsEmpty() ? QString() : q->FieldByName(u"NOMCLI"_s).AsString().trimmed();
}

QString TdmSeparacaoMer::MascaraLocalizacao()
{
    Conexao();
    // Closed before it is opened so that a changed configuration is read again, and closed
    // afterwards once the text is copied out.
    qrConfig->Close();
    qrConfig->Open();
    const QString mascara = qrConfig->IsEmpty() ? QString() : qrConfig->FieldByName(u"MASK_LOCALI"_s).AsString();
    qrConfig->Close();
    return mascara;
}

namespace {

// The first load and volume of the rows the statement reads (FILROM, SEQROM, FILVOL, SEQVOL).
VinculoDocumento LeVinculos(Connection &c, const QString &sql, const separacao_interno::ValoresChave &chave)
{
    Query q(&c);
    q.SQL().SetText(sql);
    separacao_interno::Reabre(&q, chave);
    VinculoDocumento v;
    // Load and volume are sought independently and may come from different rows: if the first row
    // has just volume 001/7 and the second just load 001/12, both are returned.
    for (q.First(); !q.Eof(); q.Next()) {
        const QString filrom = q.FieldByName(u"FILROM"_s).AsString().trimmed();
        const QString seqrom = q.FieldByName(u"SEQROM"_s).AsString().trimmed();
        const QString seqvol = q.FieldByName(u"SEQVOL"_s).AsString().trimmed();
        // A load counts only with both its branch and its number, so a half-filled pair is not
        // reported as a link.
        if (v.carga.isEmpty() && !filrom.isEmpty() && !seqrom.isEmpty())
            v.carga = filrom + u'/' + seqrom;
        // SEQVOL alone decides here, because FILVOL is filled when a delivery item is created,
        // long before it is packed.
        if (v.volume.isEmpty() && !seqvol.isEmpty())
            v.volume = q.FieldByName(u"FILVOL"_s).AsString().trimmed() + u'/' + seqvol;
    }
    return v;
}

// One creation of a document's delivery items, in a unit of its own: the header locked, then,
// when another station created lines meanwhile (the statement that counts them given), nothing;
// when the rows the re-creation would delete are on a load or in a volume (the statement that
// locks and reads them given), nothing and EDocumentoVinculado; else the statement that
// deletes and the one that inserts, whose rows are returned.
int CriaItens(Connection &c, const QString &trava, const QString &existentes, const QString &vinculos,
              const QString &exclui, const QString &insere, const separacao_interno::ValoresChave &chave, const separacao_interno::ValoresChave &usuario)
{
    // Ends in a rollback unless Commit is reached, so a failure between the delete and the insert
    // leaves the old rows in place.
    UnitOfWork unidade(c);
    // Must come first: a second station creating rows for the same document waits here, and its
    // count below is then taken after the first has finished.
    separacao_interno::Executa(c, trava, chave);
    // An empty statement switches this check off; the DAV's creation uses that, because its insert
    // skips existing rows itself.
    if (!existentes.isEmpty() && separacao_interno::Conta(c, existentes, chave) > 0) {
        // Nothing was changed; the commit just ends the unit and releases the header. The 0
        // returned means no rows were added by this call.
        unidade.Commit();
        return 0;
    }
    if (!vinculos.isEmpty()) {
        const VinculoDocumento v = LeVinculos(c, vinculos, chave);
        // Tested before the delete because the links are stored on the rows themselves and would
        // vanish with them.
        if (!v.Vazio())
            throw EDocumentoVinculado(v);   // the unit rolls back: nothing changed
    }
    separacao_interno::Executa(c, exclui, chave);
    // The insert needs both the document's key and the user's values. The names in the two lists
    // differ (FILVOL, FILUSU and CODUSU against the key's), so joining them causes no clash.
    const int inseridos = separacao_interno::Executa(c, insere, chave + usuario);
    unidade.Commit();
    return inseridos;
}

// The values an insert adds to the document's key. FILVOL receives the work branch, which need not
// be the branch of the document or of the user.
separacao_interno::ValoresChave Usuario(const QString &filialTrabalho, const QString &filialUsuario, const QString &codigoUsuario)
{
    return {{u"FILVOL"_s, filialTrabalho}, {u"FILUSU"_s, filialUsuario}, {u"CODUSU"_s, codigoUsuario}};
}

}  // namespace

// Brings the DAV's rows into line with its items instead of rebuilding them, so a second call
// without changes returns 0. Both optional checks are passed empty, so this method does not raise
// EDocumentoVinculado.
int TdmSeparacaoMer::CriaItensPedido(const ChavePedido &chave, const QString &filialTrabalho,
                                     const QString &filialUsuario, const QString &codigoUsuario)
{
    // items no longer in the DAV lose their rows; the others keep theirs
    return CriaItens(Conexao(), kSqlTravaPedido, QString(), QString(), kSqlExcluiItensSumidosPedido,
                     kSqlInsereItensPedido, separacao_interno::Valores(chave), Usuario(filialTrabalho, filialUsuario, codigoUsuario));
}

namespace {

// The statement that locks and reads a document's rows before a re-creation deletes them.
QString VinculosTravados(TdmSeparacaoMer::Recriacao recriacao, const QString &condicao)
{
    // In the other mode the empty text makes CriaItens skip the link check; that mode stops
    // earlier, when it finds lines already there.
    return recriacao == TdmSeparacaoMer::Recriacao::Sempre ? kSqlVinculos.arg(condicao, u"FOR UPDATE"_s) : QString();
}

}  // namespace

// Creates the note's rows in one of two ways. SeNaoHouver leaves existing lines as they are and
// returns 0; Sempre deletes and rebuilds them, after the rows were locked and found on no load and
// in no volume. The key must already hold its SEQUEN. A result of 0 can also mean that the goods
// were all picked under a DAV.
int TdmSeparacaoMer::CriaItensNota(const ChaveNota &chave, const QString &filialTrabalho, const QString &filialUsuario,
                                   const QString &codigoUsuario, Recriacao recriacao)
{
    return CriaItens(Conexao(), kSqlTravaNota, recriacao == Recriacao::SeNaoHouver ? kSqlLinhasExistentesNota : QString(),
                     VinculosTravados(recriacao, kCondicaoNota), kSqlExcluiItensNota, kSqlInsereItensNota,
                     {{u"CODFIL"_s, chave.codfil}, {u"SEQUEN"_s, chave.sequen}},
                     Usuario(filialTrabalho, filialUsuario, codigoUsuario));
}

// Follows the same two modes as the note, with the order's own lock, count and statements. Sempre
// discards the quantities counted so far.
int TdmSeparacaoMer::CriaItensReposicao(const ChaveReposicao &chave, const QString &filialTrabalho,
                                        const QString &filialUsuario, const QString &codigoUsuario, Recriacao recriacao)
{
    return CriaItens(Conexao(), kSqlTravaReposicao,
                     recriacao == Recriacao::SeNaoHouver ? kSqlLinhasExistentesReposicao : QString(),
                     VinculosTravados(recriacao, kCondicaoReposicao), kSqlExcluiItensReposicao,
                     kSqlInsereItensReposicao, {{u"CODFIL"_s, chave.codfil}, {u"NUMPED"_s, chave.numped}},
                     Usuario(filialTrabalho, filialUsuario, codigoUsuario));
}

namespace {

// The condition on a document's delivery items and its values.
std::pair<QString, separacao_interno::ValoresChave> CondicaoDocumento(TipoDocumento tipo, const ChavePedido &pedido, const ChaveNota &nota,
                                                   const ChaveReposicao &reposicao)
{
    // Just the key of the given kind is read; the other two may be empty. Nenhum falls through to
    // an empty condition, which the caller must catch, as it would leave a WHERE with nothing
    // after it.
    switch (tipo) {
    case TipoDocumento::Pedido: return {kCondicaoPedido, separacao_interno::Valores(pedido)};
    case TipoDocumento::Nota: return {kCondicaoNota, {{u"CODFIL"_s, nota.codfil}, {u"SEQUEN"_s, nota.sequen}}};
    case TipoDocumento::Reposicao:
        return {kCondicaoReposicao, {{u"CODFIL"_s, reposicao.codfil}, {u"NUMPED"_s, reposicao.numped}}};
    case TipoDocumento::Nenhum: break;
    }
    return {};
}

// Every delivery item of the document deleted in a unit of its own, after its rows were locked
// and found on no load and in no volume.
void ExcluiItens(Connection &c, const QString &condicao, const separacao_interno::ValoresChave &chave)
{
    UnitOfWork unidade(c);
    // FOR UPDATE keeps another station from putting these rows on a load or in a volume between
    // this check and the delete.
    const VinculoDocumento v = LeVinculos(c, kSqlVinculos.arg(condicao, u"FOR UPDATE"_s), chave);
    if (!v.Vazio())
        throw EDocumentoVinculado(v, true);   // the unit rolls back: nothing deleted
    // Joined text is enough here because the condition is one of the constants above; the
    // document's values go in as parameters.
    separacao_interno::Executa(c, u"DELETE FROM TT_IVO WHERE "_s + condicao, chave);
    unidade.Commit();
}

}  // namespace

// Reads the links without locking, so the answer can be out of date a moment later. It suits a
// message or an early stop; the rebuilding and deleting methods check again under a lock.
VinculoDocumento TdmSeparacaoMer::Vinculos(TipoDocumento tipo, const ChavePedido &pedido, const ChaveNota &nota,
                                           const ChaveReposicao &reposicao)
{
    const auto [condicao, chave] = CondicaoDocumento(tipo, pedido, nota, reposicao);
    if (condicao.isEmpty())
        return {};
    return LeVinculos(Conexao(), kSqlVinculos.arg(condicao, QString()), chave);
}

// Names the note that already picked goods of this DAV, or gives an empty text when none did.
QString TdmSeparacaoMer::NotaDoPedido(const ChavePedido &chave)
{
    Query q(&Conexao());
    q.SQL().SetText(kSqlNotaDoPedido);
    separacao_interno::Reabre(&q, separacao_interno::Valores(chave));
    if (q.IsEmpty())
        return QString();
    // Branch 001, series 1, ECF 002 and number 1234 give "001 1/002-1234". Series and number are
    // trimmed so that their padding does not show.
    return u"%1 %2/%3-%4"_s.arg(q.FieldByName(u"CODFIL"_s).AsString(), q.FieldByName(u"CODSER"_s).AsString().trimmed(),
                                 q.FieldByName(u"NUMECF"_s).AsString(), q.FieldByName(u"NUMNOT"_s).AsString().trimmed());
}

// The counterpart of NotaDoPedido: names the DAV under which goods of the note were picked, as
// branch, type and number. Empty when none were, and it needs chave.sequen.
QString TdmSeparacaoMer::PedidoDaNota(const ChaveNota &chave)
{
    Query q(&Conexao());
    q.SQL().SetText(kSqlPedidoDaNota);
    separacao_interno::Reabre(&q, {{u"CODFIL"_s, chave.codfil}, {u"SEQUEN"_s, chave.sequen}});
    if (q.IsEmpty())
        return QString();
    return u"%1 %2/%3"_s.arg(q.FieldByName(u"CODFIL"_s).AsString(), q.FieldByName(u"TIPPED"_s).AsString(),
                              q.FieldByName(u"NUMPED"_s).AsString());
}

// Closes the open rows that a user cannot see and so could never close. It opens no unit of its
// own: called inside the caller's transaction, it is kept or undone together with the rest of the
// picking.
void TdmSeparacaoMer::FechaItensForaDaSeparacao(TipoDocumento tipo, const ChavePedido &pedido, const ChaveNota &nota,
                                                const ChaveReposicao &reposicao)
{
    switch (tipo) {
    case TipoDocumento::Pedido: separacao_interno::Executa(Conexao(), kSqlFechaForaPedido, separacao_interno::Valores(pedido)); break;
    case TipoDocumento::Nota:
        separacao_interno::Executa(Conexao(), kSqlFechaForaNota, {{u"CODFIL"_s, nota.codfil}, {u"SEQUEN"_s, nota.sequen}});
        break;
    case TipoDocumento::Reposicao:
        separacao_interno::Executa(Conexao(), kSqlFechaForaReposicao, {{u"CODFIL"_s, reposicao.codfil}, {u"NUMPED"_s, reposicao.numped}});
        break;
    case TipoDocumento::Nenhum: break;
    }
}

// The three deletions differ just in condition and key. All go through ExcluiItens, so a document
// on a load or in a volume raises EDocumentoVinculado with the wording for a cancellation.
void TdmSeparacaoMer::ExcluiItensPedido(const ChavePedido &chave)
{
    ExcluiItens(Conexao(), kCondicaoPedido, separacao_interno::Valores(chave));
}

// Requires chave.sequen to be filled.
void TdmSeparacaoMer::ExcluiItensNota(const ChaveNota &chave)
{
    ExcluiItens(Conexao(), kCondicaoNota, {{u"CODFIL"_s, chave.codfil}, {u"SEQUEN"_s, chave.sequen}});
}

// Deletes by order key alone and does not test the supplier.
void TdmSeparacaoMer::ExcluiItensReposicao(const ChaveReposicao &chave)
{
    ExcluiItens(Conexao(), kCondicaoReposicao, {{u"CODFIL"_s, chave.codfil}, {u"NUMPED"_s, chave.numped}});
}

// Takes the same header lock as the creation of delivery items, so the two wait for each other. It
// starts no transaction: the caller needs one open, because the lock is gone when the transaction
// ends. A key that finds no document locks nothing, and no error is raised for it here.
void TdmSeparacaoMer::TravaDocumento(TipoDocumento tipo, const ChavePedido &pedido, const ChaveNota &nota,
                                     const ChaveReposicao &reposicao)
{
    switch (tipo) {
    case TipoDocumento::Pedido: separacao_interno::Executa(Conexao(), kSqlTravaPedido, separacao_interno::Valores(pedido)); break;
    case TipoDocumento::Nota:
        separacao_interno::Executa(Conexao(), kSqlTravaNota, {{u"CODFIL"_s, nota.codfil}, {u"SEQUEN"_s, nota.sequen}});
        break;
    case TipoDocumento::Reposicao:
        separacao_interno::Executa(Conexao(), kSqlTravaReposicao, {{u"CODFIL"_s, reposicao.codfil}, {u"NUMPED"_s, reposicao.numped}});
        break;
    case TipoDocumento::Nenhum: break;
    }
}

// Derives the state by precedence: invoiced, packed, picked, then the state of the document's
// header. The first that applies is returned, so a packed and picked document reads Encaixotado.
// Stored rows are queried for the invoiced and picked tests, while the rest comes from the open
// lines.
SituacaoDoc TdmSeparacaoMer::SituacaoDocumento(TipoDocumento tipo, const ChavePedido &pedido)
{
    Conexao();
    Query *q = Linhas(tipo);
    // Asked before the lines are looked at, so an invoiced DAV is recognised even when its line
    // query is closed.
    if (tipo == TipoDocumento::Pedido && separacao_interno::TemLinha(qr_PedFaturado, separacao_interno::Valores(pedido)))
        return SituacaoDoc::Faturado;
    // With no open lines there is nothing to judge by, and the document counts as open.
    if (!q || !q->Active())
        return SituacaoDoc::Aberto;

    // every line, whatever the filter shows, read in place: the cursor stays where it is
    return SemFiltro(q, [&] {
        const auto texto = [q](int linha, const QString &campo) {
            return q->ValueAt(linha, q->FieldByName(campo).Index()).toString();
        };
        const int linhas = q->RecordCount();

        // A packed document is never picked again: a redo would drop its volume and load links.
        for (int i = 0; i < linhas; ++i)
            if (!texto(i, u"SEQVOL"_s).trimmed().isEmpty())
                return SituacaoDoc::Encaixotado;

        // Reads the table, not the displayed lines, so an edit still cached on the screen does not
        // make the DAV look picked.
        if (tipo == TipoDocumento::Pedido && separacao_interno::TemLinha(qr_PedSeparado, separacao_interno::Valores(pedido)))
            return SituacaoDoc::Separado;
        if (linhas > 0
            && separacao_interno::TemLinha(qr_RepSeparado, {{u"FILVOL"_s, texto(0, u"FILVOL"_s)}, {u"SEQUEN"_s, texto(0, u"SEQUEN"_s)}}))
            return SituacaoDoc::Separado;

        // ESTADO comes from the document's header, so the lines of one document agree and the last
        // one can decide. 'A' leaves Aberto, 'E' gives Encerrado, 'C' gives Cancelado and other
        // values give Parcial. The note's query returns a constant 'A', so a note that gets this
        // far is Aberto.
        SituacaoDoc situacao = SituacaoDoc::Aberto;
        for (int i = 0; i < linhas; ++i) {
            const QString estado = texto(i, u"ESTADO"_s);
            if (estado != u"A"_s)
                situacao = SituacaoDoc::Parcial;
            // Refines the Parcial just set, so this test has to follow it.
            if (estado == u"E"_s)
                situacao = SituacaoDoc::Encerrado;
            else if (estado == u"C"_s)
                situacao = SituacaoDoc::Cancelado;
        }
        return situacao;
    });
}

// Closes the queries found as direct children of the module. Afterwards TotalLinhas gives 0 and
// LinhasMudaram false until lines are opened again.
void TdmSeparacaoMer::FechaTudo()
{
    for (Query *q : findChildren<Query *>(QString(), Qt::FindDirectChildrenOnly))
        q->Close();
}
