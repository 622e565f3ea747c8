// The DAV history window's part of TdmHistoricoOrcamento: the search of DAVs by filters and the
// details of the DAV under the cursor (items, linked sale documents, manifests and their items,
// delivery items), on the shared database.
#include "documents/ljdhiorc.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/sysutils.h"

#include <QList>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The DAV's key, bound as CODFIL, TIPPED, NUMPED.
const QString kChaveItens = u"IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED"_s;

// The items of the DAV. Description (DESMAT) and extra description (ESPMAT) are the box item's
// when the item was sold in a box. REPLICAR is the print tick.
const QString kSqlItens = uR"(SELECT CAST('T' AS CHAR(1)) AS REPLICAR, IOR.NUMITE, IOR.ORDITE,
       CAST(CASE IOR.FLGEST WHEN 'A' THEN 'Em Aberto' WHEN 'E' THEN 'Vendido' WHEN 'C' THEN 'Cancelado'
                            WHEN 'T' THEN 'Em andamento' WHEN 'R' THEN 'Reservado' ELSE 'Concluído' END
            AS VARCHAR(20)) AS SITUAC,
       IPR.REFPRO,
       CAST(CASE WHEN TIN.CODFIL IS NOT NULL THEN TIN.DESMAT ELSE IPR.DESMAT END AS VARCHAR(60)) AS DESMAT,
       CAST(CASE WHEN TIN.CODFIL IS NOT NULL THEN TIN.ESPMAT ELSE IPR.ESPMAT END AS VARCHAR(60)) AS ESPMAT,
       IOR.QTDITE, IOR.VLRENT, IOR.VLRITE, IOR.VLRITE - IOR.VLRENT AS VLRDES,
       CAST(CASE WHEN COALESCE(IOR.VLRITE, 0) <> 0 AND COALESCE(IOR.VLRENT, 0) <> 0
                 THEN IOR.VLRITE / IOR.VLRENT * 100 - 100 ELSE 0 END AS NUMERIC(15,4)) AS TAXDES,
       ROUND(IOR.QTDITE * IOR.VLRITE - IOR.QTDITE * IOR.VLRENT, 2) AS TOTDES,
       ROUND(IOR.QTDITE * IOR.VLRENT, 2) AS VLRPGT,
       ROUND(IOR.QTDITE * IOR.VLRITE, 2) AS VLRCUS,
       CAST(CASE WHEN NULLIF(TRIM(IOR.FILEQP), '') IS NOT NULL THEN IOR.FILEQP || '/' || TRIM(IOR.SEQEQP)
                 ELSE TRIM(IOR.SEQEQP) END AS VARCHAR(20)) AS CODEQP,
       EQP.DESEQP, VEN.CODFIL, VEN.NUMECF, VEN.CODSER, IOR.ENTREG,
       CAST(CASE IOR.PERENT WHEN 'M' THEN 'MANHÃ' WHEN 'T' THEN 'TARDE' WHEN 'N' THEN 'NOITE' END AS VARCHAR(10))
            AS PERENT,
       VEN.NUMNOT, IOR.NUMFOR, IPR.NOMITDIV, IPR.NOMITSUB, MAR.DESMAR
  FROM TT_IOR IOR
  JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED
  JOIN TV_IPR IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT AND IPR.CODCOR = IOR.CODCOR
                 AND IPR.CODTAM = IOR.CODTAM
  LEFT JOIN TT_VEN VEN ON VEN.CODFIL = IOR.FILIVE AND VEN.SEQUEN = IOR.SEQIVE
  LEFT JOIN LATERAL (SELECT T.CODFIL, T.DESMAT, T.ESPMAT
                       FROM TT_BSC BSC
                       JOIN TT_TIN T ON T.CODFIL = BSC.FILTIN AND T.SEQUEN = BSC.SEQTIN
                      WHERE BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED AND BSC.NUMPED = IOR.NUMPED
                        AND BSC.ITEPED = IOR.NUMITE
                      ORDER BY T.CODFIL, T.SEQUEN
                      LIMIT 1) TIN ON TRUE
  LEFT JOIN TT_EQP EQP ON EQP.CODFIL = IOR.FILEQP AND EQP.SEQUEN = IOR.SEQEQP
  LEFT JOIN TT_MAR MAR ON MAR.FILMAR = IPR.FILMAR AND MAR.CODMAR = IPR.CODMAR AND MAR.ITEMAR = IPR.ITEMAR
 WHERE )"_s + kChaveItens + uR"(
 ORDER BY IOR.ORDITE, IOR.NUMITE)"_s;

// The sale documents of the DAV: the invoices of its items' sale items, the documents whose
// items point back to those (remittances, returns), and those whose items point back to them.
const QString kSqlNotas = uR"(WITH N1 AS (SELECT IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE
              FROM TT_IOR IOR
              JOIN TT_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE
             WHERE IOR.CODFIL = :CODFIL AND IOR.NUMPED = :NUMPED),
     N2 AS (SELECT I.CODFIL, I.SEQUEN, I.NUMITE
              FROM N1 JOIN TT_IVE I ON I.FILORI = N1.CODFIL AND I.NUMORI = N1.SEQUEN AND I.ITEORI = N1.NUMITE),
     N3 AS (SELECT I.CODFIL, I.SEQUEN, I.NUMITE
              FROM N2 JOIN TT_IVE I ON I.FILORI = N2.CODFIL AND I.NUMORI = N2.SEQUEN AND I.ITEORI = N2.NUMITE)
SELECT VEN.CODFIL,
       CAST(CASE VEN.FLGEST WHEN 'A' THEN 'Aberto' WHEN 'Q' THEN 'Quitado' ELSE 'Cancelado' END AS VARCHAR(10))
            AS FLGEST,
       VEN.CODSER, VEN.NUMNOT, VEN.DATHOR, VEN.VLRLIQ, VEN.VLRNOT, VEN.DESCON,
       CAST(SUBSTR(COALESCE(CASE WHEN VEN.UFLOJA = 'T' THEN NAT.NATDEN ELSE NAT.NATFOR END, ''), 1, 4) || ' - '
            || COALESCE(NAT.NATURE, '') AS VARCHAR(80)) AS NATURE,
       USU.APEUSU, VDD.APEUSU AS APEVDD, VEN.SEQUEN, VEN.NUMECF
  FROM (SELECT CODFIL, SEQUEN FROM N1
        UNION
        SELECT CODFIL, SEQUEN FROM N2
        UNION
        SELECT CODFIL, SEQUEN FROM N3) DOC
  JOIN TT_VEN VEN ON VEN.CODFIL = DOC.CODFIL AND VEN.SEQUEN = DOC.SEQUEN
  LEFT JOIN TT_USU USU ON USU.FILUSU = VEN.FILUSU AND USU.CODUSU = VEN.CODUSU
  LEFT JOIN TT_USU VDD ON VDD.FILUSU = VEN.FILVEN AND VDD.CODUSU = VEN.CODVEN
  LEFT JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
 ORDER BY VEN.DATHOR, VEN.CODFIL, VEN.SEQUEN)"_s;

// The delivery items of the DAV's items: through the items' sale items (A) and through the DAV
// items themselves (B). %1 the columns of each route.
const QString kRotasEntrega = uR"(SELECT %1
          FROM TT_IOR IOR
          JOIN TT_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE
          JOIN TT_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
          JOIN TT_IVO IVO ON IVO.FILIVE = IVE.CODFIL AND IVO.SEQIVE = IVE.SEQUEN AND IVO.NUMIVE = IVE.NUMITE
         WHERE )"_s + kChaveItens + uR"(
        UNION
        SELECT %2
          FROM TT_IOR IOR
          JOIN TT_IVO IVO ON IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED AND IVO.NUMPED = IOR.NUMPED
                         AND IVO.NUMITE = IOR.NUMITE
         WHERE )"_s + kChaveItens;

QString rotasEntrega(const QString &colunasVenda, const QString &colunasOrcamento)
{
    return QString(kRotasEntrega).replace(u"%1"_s, colunasVenda).replace(u"%2"_s, colunasOrcamento);
}

// The manifests holding a delivery item of the DAV, with user, carrier and driver.
const QString kSqlRomaneios = uR"(SELECT ROM.CODFIL, ROM.SEQUEN, ROM.DATOPE, ROM.VLRFRE, ROM.PLACAS,
       CAST(RTF2TXT(ROM.OBSERV) AS VARCHAR(4000)) AS OBSERV,
       CAST(CASE ROM.FLGEST WHEN 'A' THEN 'Aberto' WHEN 'E' THEN 'Entregue' ELSE 'Fechado' END AS VARCHAR(10))
            AS FLGEST,
       USU.APEUSU, TRA.NOMCLI AS NOMTRA, TRA.ULTNOM AS ULTTRA, MOT.NOMCLI AS NOMMOT, MOT.ULTNOM AS ULTMOT
  FROM TT_ROM ROM
  LEFT JOIN TT_USU USU ON USU.FILUSU = ROM.FILUSU AND USU.CODUSU = ROM.CODUSU
  LEFT JOIN (TT_REL RTR JOIN TT_CLI TRA ON TRA.FILCLI = RTR.FILPAR AND TRA.CODCLI = RTR.CODPAR)
         ON RTR.FILPAR = ROM.FILTRA AND RTR.CODPAR = ROM.CODTRA AND RTR.TIPPAR = 'T'
  LEFT JOIN (TT_REL RMO JOIN TT_CLI MOT ON MOT.FILCLI = RMO.FILPAR AND MOT.CODCLI = RMO.CODPAR)
         ON RMO.FILPAR = ROM.FILMOT AND RMO.CODPAR = ROM.CODMOT AND RMO.TIPPAR = 'O'
 WHERE (ROM.CODFIL, ROM.SEQUEN) IN (
        )"_s + rotasEntrega(u"IVO.FILROM, IVO.SEQROM"_s, u"IVO.FILROM, IVO.SEQROM"_s) + uR"()
 ORDER BY ROM.CODFIL, ROM.SEQUEN)"_s;

// Per manifest and grade item: the sale item's quantity (or the DAV item's), the manifest
// line's delivery and the delivery item's state.
const QString kSqlItemRomaneio = uR"(SELECT DISTINCT ROM.CODFIL, ROM.SEQUEN, IPR.REFPRO, IPR.NOMPRO, IPR.ITEDIV, IPR.ITESUB,
       X.QTDMOV,
       CAST(CASE WHEN X.ENTREG IS NULL OR X.ENTREG = 'A' THEN 'Aberto' WHEN X.ENTREG = 'E' THEN 'Entregue' END
            AS VARCHAR(10)) AS ENTREG,
       CAST(CASE X.FLGIVO WHEN 'A' THEN 'Aberto' WHEN 'C' THEN 'Cancelado' WHEN 'D' THEN 'Devolver'
                          WHEN 'E' THEN 'Entregue' WHEN 'F' THEN 'Em Falta' WHEN 'N' THEN 'Não Separar'
                          WHEN 'O' THEN 'Encomendado' WHEN 'P' THEN 'Separado' END AS VARCHAR(12)) AS SITUACAO
  FROM ()"_s
    + rotasEntrega(uR"(IVO.FILROM, IVO.SEQROM, IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, IVE.CODTAM, IVE.QTDMOV,
               (SELECT IRO.ENTREG FROM TT_IRO IRO
                 WHERE IRO.CODFIL = IVO.FILROM AND IRO.SEQUEN = IVO.SEQROM
                   AND IRO.FILVEN = IVE.CODFIL AND IRO.SEQVEN = IVE.SEQUEN
                 ORDER BY CASE WHEN IRO.FLGEST = 'N' THEN 0 ELSE 1 END, IRO.SEQCAN
                 LIMIT 1) AS ENTREG,
               IVO.FLGEST AS FLGIVO)"_s,
                   uR"(IVO.FILROM, IVO.SEQROM, IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM, IOR.QTDITE,
               CAST(NULL AS CHAR(1)), IVO.FLGEST)"_s)
    + uR"() X
  JOIN TT_ROM ROM ON ROM.CODFIL = X.FILROM AND ROM.SEQUEN = X.SEQROM
  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = X.FILMAT AND IPR.CODMAT = X.CODMAT AND IPR.CODCOR = X.CODCOR
                      AND IPR.CODTAM = X.CODTAM
 ORDER BY ROM.CODFIL, ROM.SEQUEN, IPR.REFPRO)"_s;

// The delivery items of the DAV's items and of their sale items, with the stock of the
// grade item at the delivery item's branch (every sub-stock).
const QString kSqlEntregas = uR"(SELECT D.FLGEST,
       CAST(CASE WHEN NULLIF(TRIM(ROM.PLACAS), '') IS NOT NULL
                 THEN ROM.PLACAS || '-' || ROM.CODFIL || '/' || TRIM(ROM.SEQUEN) END AS VARCHAR(25)) AS CARGAS,
       D.DOCUME, D.DOCITE, IPR.REFPRO, IPR.DESMAT, IPR.MEDUNI AS UNIMED, D.CONTEM, D.QTDFAL,
       SUM(SAL.QTDEST) AS QTDEST, SUM(SAL.RESERV) AS RESERV, GRA.PESBRU, GRA.VOLUME, D.DATSEP,
       CASE D.FLGEST WHEN 'F' THEN D.QTDFAL WHEN 'P' THEN D.CONTEM
                     ELSE QTD_A_SEPARAR(D.FILIVE, D.SEQIVE, D.NUMIVE, D.FILPED, D.TIPPED, D.NUMPED, D.NUMITE) END
            AS QTDSEP,
       D.VLRLIQ,
       CAST(CASE WHEN D.FLGEST IN ('P', 'E') THEN 'T' ELSE 'F' END AS CHAR(1)) AS PODE_DEVOLVER,
       D.FILVOL, D.SEQUEN, IPR.REFBAS
  FROM ()"_s
    + rotasEntrega(uR"(IVO.FILVOL, IVO.SEQUEN, IVO.FLGEST, IVO.CONTEM, IVO.QTDFAL, IVO.DATSEP, IVO.FILROM, IVO.SEQROM,
               IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE, IVO.FILPED, IVO.TIPPED, IVO.NUMPED, IVO.NUMITE,
               IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, IVE.CODTAM,
               CAST('NF ' || COALESCE(TRIM(VEN.CODSER), '') || '/' || COALESCE(VEN.NUMECF, '') || '-'
                    || COALESCE(TRIM(VEN.NUMNOT), '')
                    || CASE WHEN VEN.CNT_RO > 0 THEN '[' || VEN.CNT_RO || ']' ELSE '' END AS VARCHAR(40)) AS DOCUME,
               IVO.NUMIVE AS DOCITE,
               ROUND(IVE.VLRMOV * VEN.VLRLIQ / NULLIF(VEN.VLRNOT, 0) / NULLIF(IVE.QTDMOV, 0), 2) AS VLRLIQ)"_s,
                   uR"(IVO.FILVOL, IVO.SEQUEN, IVO.FLGEST, IVO.CONTEM, IVO.QTDFAL, IVO.DATSEP, IVO.FILROM, IVO.SEQROM,
               IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE, IVO.FILPED, IVO.TIPPED, IVO.NUMPED, IVO.NUMITE,
               IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM,
               CAST('Orçamento ' || IVO.FILPED || '-' || IVO.TIPPED || '/' || LTRIM(IVO.NUMPED, '0') AS VARCHAR(40)),
               IVO.NUMITE,
               ROUND(IOR.VLRCUS / NULLIF(IOR.QTDITE, 0), 2))"_s)
    + uR"() D
  JOIN TV_IPR_FAST IPR ON IPR.FILMAT = D.FILMAT AND IPR.CODMAT = D.CODMAT AND IPR.CODCOR = D.CODCOR
                      AND IPR.CODTAM = D.CODTAM
  JOIN TT_GRA GRA ON GRA.FILMAT = D.FILMAT AND GRA.CODMAT = D.CODMAT AND GRA.CODCOR = D.CODCOR
                 AND GRA.CODTAM = D.CODTAM
  LEFT JOIN TT_ROM ROM ON ROM.CODFIL = D.FILROM AND ROM.SEQUEN = D.SEQROM
  LEFT JOIN TT_SAL SAL ON SAL.CODFIL = D.FILVOL AND SAL.FILMAT = D.FILMAT AND SAL.CODMAT = D.CODMAT
                      AND SAL.CODCOR = D.CODCOR AND SAL.CODTAM = D.CODTAM
 GROUP BY D.FLGEST, ROM.PLACAS, ROM.CODFIL, ROM.SEQUEN, D.DOCUME, D.DOCITE, IPR.REFPRO, IPR.DESMAT, IPR.MEDUNI,
          D.CONTEM, D.QTDFAL, GRA.PESBRU, GRA.VOLUME, D.DATSEP, D.FILIVE, D.SEQIVE, D.NUMIVE, D.FILPED, D.TIPPED,
          D.NUMPED, D.NUMITE, D.VLRLIQ, D.FILVOL, D.SEQUEN, IPR.REFBAS
 ORDER BY D.DOCUME, D.DOCITE, IPR.REFBAS, D.FILVOL, D.SEQUEN)"_s;

// The columns of the search that belong to the DAV (the outer select groups by them).
const QStringList kColunasOrcamento{
    u"CODFIL"_s, u"NUMPED"_s,  u"TIPPED"_s, u"FLGORC"_s, u"FILPRE"_s, u"CODPRE"_s,  u"SITUAC"_s,
    u"DESPGT"_s, u"APEVEN"_s,  u"PED_EM"_s, u"QTDPAR"_s, u"VLRPAR"_s, u"VLRTOT"_s,  u"VLRDES"_s,
    u"DATENT"_s, u"SINAL"_s,   u"APEAPR"_s, u"FILCLI"_s, u"CODCLI"_s, u"FILVEN"_s,  u"CODVEN"_s,
    u"DESREG"_s, u"NOMCLI"_s,  u"TITULO"_s, u"ADIANTAMENTOCC"_s, u"VLRADI"_s};

// One route of the search: a row per DAV item and linked delivery item. The sale-item route
// reaches the delivery items through the item's sale item; the other through the DAV item.
void rota(QStringList &sql, bool porVenda)
{
    sql.append(u"        SELECT ORC.CODFIL, ORC.NUMPED, ORC.TIPPED, ORC.FLGEST AS FLGORC, ROM.FLGEST AS FLGROM,"_s);
    sql.append(u"               IVO.FLGEST AS FLGIVO, ORC.FILPRE, ORC.CODPRE,"_s);
    sql.append(u"               CAST(CASE ORC.FLGEST WHEN 'A' THEN 'Em Aberto' WHEN 'E' THEN 'Vendido'"_s);
    sql.append(u"                                    WHEN 'C' THEN 'Cancelado' ELSE 'Concluído' END AS VARCHAR(20)) AS SITUAC,"_s);
    sql.append(u"               PLA.DESPGT, VEN.APEUSU AS APEVEN, ORC.PED_EM, ORC.QTDPAR, ORC.VLRPAR, ORC.VLRTOT,"_s);
    sql.append(u"               ORC.VLRDES, ORC.DATENT, ORC.SINAL, APR.APEUSU AS APEAPR, ORC.FILCLI, ORC.CODCLI,"_s);
    sql.append(u"               ORC.FILVEN, ORC.CODVEN, COALESCE(RIT.REGIAO, ROR.REGIAO) AS DESREG, CLI.NOMCLI,"_s);
    sql.append(u"               CASE WHEN CX.VOLUME IS NOT NULL OR CX.PESBRU IS NOT NULL THEN CX.VOLUME"_s);
    sql.append(u"                    ELSE GRA.VOLUME END AS VOLUME,"_s);
    sql.append(u"               CASE WHEN CX.VOLUME IS NOT NULL OR CX.PESBRU IS NOT NULL THEN CX.PESBRU"_s);
    sql.append(u"                    ELSE GRA.PESBRU END AS PESBRU,"_s);
    sql.append(u"               IOR.NUMITE, IOR.QTDITE, COALESCE(EIT.REGIAO, EOR.REGIAO) AS REGIAO,"_s);
    sql.append(u"               CAST(CASE ORC.TIPPED WHEN 'O' THEN 'Orçamento' WHEN 'S' THEN 'Ordem de Serviço' END"_s);
    sql.append(u"                    AS VARCHAR(20)) AS TITULO,"_s);
    sql.append(u"               CAST(CASE WHEN NULLIF(TRIM(ORC.FILADI), '') IS NOT NULL"_s);
    sql.append(u"                         THEN ORC.FILADI || '/' || TRIM(ORC.SEQADI) END AS VARCHAR(14)) AS ADIANTAMENTOCC,"_s);
    sql.append(u"               ORC.VLRADI"_s);
    sql.append(u"          FROM TT_ORC ORC"_s);
    sql.append(u"          JOIN TT_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED"_s);
    if (porVenda) {
        sql.append(u"          JOIN TT_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE"_s);
        sql.append(u"          LEFT JOIN TT_IVO IVO ON IVO.FILIVE = IVE.CODFIL AND IVO.SEQIVE = IVE.SEQUEN"_s);
        sql.append(u"                              AND IVO.NUMIVE = IVE.NUMITE"_s);
    } else {
        sql.append(u"          LEFT JOIN TT_IVO IVO ON IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED"_s);
        sql.append(u"                              AND IVO.NUMPED = IOR.NUMPED AND IVO.NUMITE = IOR.NUMITE"_s);
    }
    sql.append(u"          LEFT JOIN TT_ROM ROM ON ROM.CODFIL = IVO.FILROM AND ROM.SEQUEN = IVO.SEQROM"_s);
    sql.append(u"          JOIN TT_GRA GRA ON GRA.FILMAT = IOR.FILMAT AND GRA.CODMAT = IOR.CODMAT"_s);
    sql.append(u"                         AND GRA.CODCOR = IOR.CODCOR AND GRA.CODTAM = IOR.CODTAM"_s);
    sql.append(u"          LEFT JOIN TT_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT"_s);
    sql.append(u"          JOIN TT_USU VEN ON VEN.FILUSU = ORC.FILVEN AND VEN.CODUSU = ORC.CODVEN"_s);
    sql.append(u"          LEFT JOIN TT_USU APR ON APR.FILUSU = ORC.FILAPR AND APR.CODUSU = ORC.CODAPR"_s);
    sql.append(u"          LEFT JOIN TT_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI"_s);
    sql.append(u"          LEFT JOIN TT_END EOR ON EOR.FILCLI = ORC.FILCLI AND EOR.CODCLI = ORC.CODCLI"_s);
    sql.append(u"                              AND EOR.CODFIL = ORC.FILENT AND EOR.NUMEND = ORC.NUMENT"_s);
    sql.append(u"          LEFT JOIN TD_REG ROR ON ROR.CODTAB = EOR.REGIAO"_s);
    sql.append(u"          LEFT JOIN TT_END EIT ON EIT.FILCLI = ORC.FILCLI AND EIT.CODCLI = ORC.CODCLI"_s);
    sql.append(u"                              AND EIT.CODFIL = IOR.FILEND AND EIT.NUMEND = IOR.NUMEND"_s);
    sql.append(u"          LEFT JOIN TD_REG RIT ON RIT.CODTAB = EIT.REGIAO"_s);
    sql.append(TdmHistoricoOrcamento::JuncaoCaixa().chopped(1));
}

// The search's statement up to its conditions (constant: composed once) and its grouping.
const QString &cabecaPesquisa()
{
    static const QString texto = []() -> QString {
        QStringList distintas;
        for (const QString &c : kColunasOrcamento)
            distintas << u"U."_s + c;
        QStringList sql;
        // Each DAV once (per region of its items), with the weight and volume of its items whose
        // rows pass the conditions: every item counted once, however many delivery items, routes
        // or manifests it has.
        sql.append(u"SELECT DAV.CODFIL, DAV.NUMPED, CAST(LPAD(DAV.NUMPED, 10, '0') AS VARCHAR(10)) AS LPNPED, DAV.TIPPED,"_s);
        sql.append(u"       DAV.FLGORC, DAV.FILPRE, DAV.CODPRE, DAV.SITUAC, DAV.DESPGT, DAV.APEVEN, DAV.PED_EM,"_s);
        sql.append(u"       CASE WHEN DAV.SINAL > 0 THEN DAV.QTDPAR + 1 ELSE DAV.QTDPAR END AS QTDPAR,"_s);
        sql.append(u"       DAV.VLRPAR, DAV.VLRTOT, DAV.VLRDES, DAV.DATENT, DAV.SINAL, DAV.APEAPR, DAV.FILCLI, DAV.CODCLI,"_s);
        sql.append(u"       DAV.FILVEN, DAV.CODVEN, DAV.DESREG, DAV.NOMCLI, DAV.TITULO, DAV.ADIANTAMENTOCC, DAV.VLRADI,"_s);
        sql.append(u"       SUM(DAV.VOLUME * DAV.QTDITE) AS VOLUME, SUM(DAV.PESBRU * DAV.QTDITE) AS PESBRU"_s);
        sql.append(u"  FROM (SELECT DISTINCT "_s + distintas.join(u", "_s) + u", U.NUMITE, U.VOLUME, U.PESBRU, U.QTDITE"_s);
        sql.append(u"          FROM ("_s);
        rota(sql, true);
        sql.append(u"        UNION"_s);
        rota(sql, false);
        sql.append(u"               ) U"_s);
        sql.append(u"         WHERE 1=1"_s);
        return sql.join(u'\n');
    }();
    return texto;
}

const QString &agrupamentoPesquisa()
{
    static const QString texto = []() -> QString {
        QStringList grupo;
        for (const QString &c : kColunasOrcamento)
            grupo << u"DAV."_s + c;
        return u" GROUP BY "_s + grupo.join(u", "_s);
    }();
    return texto;
}

Query *novaConsulta(QObject *dono, const QString &nome, const QString &sql = QString())
{
    auto *q = new Query(nullptr, dono);
    q->setObjectName(nome);
    if (!sql.isEmpty())
        q->SQL().SetText(sql);
    return q;
}

void formata(Query *q, const QStringList &campos, quint8 digitos, quint8 decimais, bool negativos = false)
{
    for (const QString &nome : campos)
        FormataCampoNumerico(q->FindField(nome), digitos, decimais, negativos, decimais);
}

} // namespace

bool FiltrosHistorico::AlgumaCondicao() const
{
    return ContaSituacaoOrc() || ContaSituacaoRom() || ContaSituacaoSep() || ContaVendedor() || ContaPeriodo()
           || ContaCliente() || ContaOrcamento() || ContaRegiao() || ContaTitulo();
}

void TdmHistoricoOrcamento::CriaConsultasHistorico()
{
    qrOrcamento = novaConsulta(this, u"qrOrcamento"_s);
    qrItensOrcamento = novaConsulta(this, u"qrItensOrcamento"_s, kSqlItens);
    // the print ticks are the user's alone: kept in the cache, never written
    qrItensOrcamento->SetCachedUpdates(true);
    qrNotas = novaConsulta(this, u"qrNotas"_s, kSqlNotas);
    qrRomaneios = novaConsulta(this, u"qrRomaneios"_s, kSqlRomaneios);
    qrItemRomaneio = novaConsulta(this, u"qrItemRomaneio"_s, kSqlItemRomaneio);
    qr_Ivo = novaConsulta(this, u"qr_Ivo"_s, kSqlEntregas);
    qrOrcamento->AfterScroll = [this](Query &) { qrOrcamentoAfterScroll(); };
}

QList<Query *> TdmHistoricoOrcamento::detalhesHistorico() const
{
    return {qrItensOrcamento, qrNotas, qrRomaneios, qrItemRomaneio, qr_Ivo};
}

Connection &TdmHistoricoOrcamento::Geral()
{
    Connection &banco = SharedDatabase();
    QList<Query *> consultas = detalhesHistorico();
    consultas << qrOrcamento;
    for (Query *q : consultas)
        if (q->GetConnection() != &banco)
            q->SetConnection(&banco);
    return banco;
}

bool TdmHistoricoOrcamento::VinculaRomaneio()
{
    try {
        Connection &banco = Geral();
        UnitOfWork unidade(banco);
        Query q(&banco);
        q.SQL().Add(SQLChamaProcedure(u"VINCULA_ROMANEIO"_s, QString()));
        q.Open();
        q.Close();
        unidade.Commit();
        return true;
    } catch (const Exception &e) {
        ExibeMensagem(u"Erro ao executar função VINCULA_ROMANEIO. Erro: "_s + e.Message(), u"Erro"_s,
                      TipoMensagem::Erro);
        return false;
    }
}

void TdmHistoricoOrcamento::MontaPesquisa(const FiltrosHistorico &f)
{
    Geral();
    qrOrcamento->Close();
    TSqlAdd sql(*qrOrcamento);
    sql.Add(cabecaPesquisa());
    if (f.ContaCliente()) {
        sql.Add(u"           AND U.FILCLI = :FILCLI"_s);
        sql.Add(u"           AND U.CODCLI = :CODCLI"_s);
    }
    sql.AddIf(u"           AND U.FLGORC = :FLGORC"_s, f.ContaSituacaoOrc());
    if (f.ContaVendedor()) {
        sql.Add(u"           AND U.FILVEN = :FILVEN"_s);
        sql.Add(u"           AND U.CODVEN = :CODVEN"_s);
    }
    if (f.ContaPeriodo()) {
        sql.Add(u"           AND TRUNC(U.PED_EM) BETWEEN TO_DATE(:DATADE::text, 'DD/MM/YYYY')"_s);
        sql.Add(u"                                   AND TO_DATE(:DATAATE::text, 'DD/MM/YYYY')"_s);
    }
    if (f.ContaOrcamento()) {
        sql.Add(u"           AND U.CODFIL = :CODFIL"_s);
        sql.Add(u"           AND U.NUMPED = :NUMPED"_s);
    }
    sql.AddIf(u"           AND U.FLGROM = :FLGROM"_s, f.ContaSituacaoRom());
    sql.AddIf(u"           AND U.FLGIVO = :FLGIVO"_s, f.ContaSituacaoSep());
    sql.AddIf(u"           AND U.REGIAO = :REGIAO::integer"_s, f.ContaRegiao());
    sql.Add(f.ContaTitulo() ? u"           AND U.TIPPED = :TIPPED"_s
                            : u"           AND ((U.TIPPED = 'O') OR (U.TIPPED = 'S'))"_s);
    sql.Add(u"       ) DAV"_s);
    sql.Add(agrupamentoPesquisa());
    sql.Add(u" ORDER BY DAV.NUMPED, DAV.CODFIL, DAV.TIPPED"_s);

    // the typed and chosen values, bound
    auto liga = [&](const QString &nome, const QString &valor) { qrOrcamento->ParamByName(nome).SetAsString(valor); };
    if (f.ContaCliente()) {
        liga(u"FILCLI"_s, f.filcli);
        liga(u"CODCLI"_s, f.codcli);
    }
    if (f.ContaSituacaoOrc())
        liga(u"FLGORC"_s, f.flgorc);
    if (f.ContaVendedor()) {
        liga(u"FILVEN"_s, f.filven);
        liga(u"CODVEN"_s, f.codven);
    }
    if (f.ContaPeriodo()) {
        liga(u"DATADE"_s, f.de.toString(u"dd/MM/yyyy"_s));
        liga(u"DATAATE"_s, f.ate.toString(u"dd/MM/yyyy"_s));
    }
    if (f.ContaOrcamento()) {
        liga(u"CODFIL"_s, f.codfil);
        liga(u"NUMPED"_s, f.numped);
    }
    if (f.ContaSituacaoRom())
        liga(u"FLGROM"_s, f.flgrom);
    if (f.ContaSituacaoSep())
        liga(u"FLGIVO"_s, f.flgivo);
    if (f.ContaRegiao())
        liga(u"REGIAO"_s, f.codreg);
    if (f.ContaTitulo())
        liga(u"TIPPED"_s, f.tipped);
}

bool TdmHistoricoOrcamento::Pesquisa(const FiltrosHistorico &filtros)
{
    // the cursor event stays off while the statement changes and the rows arrive
    {
        auto evento = std::move(qrOrcamento->AfterScroll);
        qrOrcamento->AfterScroll = nullptr;
        const auto devolve = qScopeGuard([&] { qrOrcamento->AfterScroll = std::move(evento); });
        FechaHistorico();
        MontaPesquisa(filtros);
        qrOrcamento->Open();
        for (int i = 0; i < qrOrcamento->FieldCount(); ++i)
            qrOrcamento->Fields(i).SetReadOnly(true);
        formata(qrOrcamento, {u"VLRPAR"_s, u"VLRTOT"_s, u"VLRDES"_s, u"VLRADI"_s}, 12, 2, true);
        formata(qrOrcamento, {u"PESBRU"_s}, 14, 4);
        formata(qrOrcamento, {u"VOLUME"_s}, 15, 5);
    }
    if (qrOrcamento->IsEmpty()) {
        FechaHistorico();
        return false;
    }
    qrOrcamento->First();
    return true;
}

void TdmHistoricoOrcamento::qrOrcamentoAfterScroll()
{
    Geral();
    const QList<Query *> detalhes = detalhesHistorico();
    for (Query *q : detalhes)
        q->Close();
    if (!qrOrcamento->Active() || qrOrcamento->IsEmpty())
        return;
    const QString codfil = qrOrcamento->FieldByName(u"CODFIL"_s).AsString();
    const QString tipped = qrOrcamento->FieldByName(u"TIPPED"_s).AsString();
    const QString numped = qrOrcamento->FieldByName(u"NUMPED"_s).AsString();
    for (Query *q : detalhes) {
        q->ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q->ParamByName(u"NUMPED"_s).SetAsString(numped);
        // the delivery items are read for the DAV of type O of that number, whatever the
        // type of the DAV shown
        if (Param *tipo = q->FindParam(u"TIPPED"_s))
            tipo->SetAsString(q == qr_Ivo ? u"O"_s : tipped);
        q->Open();
    }

    // the print tick is the one column the user may change
    for (int i = 0; i < qrItensOrcamento->FieldCount(); ++i) {
        Field &campo = qrItensOrcamento->Fields(i);
        campo.SetReadOnly(campo.FieldName().compare(u"REPLICAR"_s, Qt::CaseInsensitive) != 0);
    }
    formata(qrItensOrcamento, {u"VLRENT"_s, u"VLRITE"_s, u"VLRDES"_s, u"TOTDES"_s, u"VLRPGT"_s, u"VLRCUS"_s,
                               u"TAXDES"_s},
            12, 2, true);
    formata(qrNotas, {u"VLRLIQ"_s, u"VLRNOT"_s, u"DESCON"_s}, 12, 2, true);
    formata(qrRomaneios, {u"VLRFRE"_s}, 12, 2);
    formata(qr_Ivo, {u"PESBRU"_s}, 14, 4);
    formata(qr_Ivo, {u"VOLUME"_s}, 15, 5);
    formata(qr_Ivo, {u"VLRLIQ"_s}, 12, 2, true);
    for (Query *q : {qrNotas, qrRomaneios, qrItemRomaneio, qr_Ivo})
        for (int i = 0; i < q->FieldCount(); ++i)
            q->Fields(i).SetReadOnly(true);
    FiltraItemRomaneio();
}

void TdmHistoricoOrcamento::FiltraItemRomaneio()
{
    if (!qrItemRomaneio->Active())
        return;
    QString codfil, sequen;
    if (qrRomaneios->Active() && !qrRomaneios->IsEmpty()) {
        codfil = qrRomaneios->FieldByName(u"CODFIL"_s).AsString();
        sequen = qrRomaneios->FieldByName(u"SEQUEN"_s).AsString();
    }
    qrItemRomaneio->SetFilter(u"CODFIL = "_s + QuotedStr(codfil) + u" AND SEQUEN = "_s + QuotedStr(sequen));
    qrItemRomaneio->SetFiltered(true);
}

void TdmHistoricoOrcamento::FechaHistorico()
{
    // the details before the result they hang on
    QList<Query *> consultas = detalhesHistorico();
    consultas << qrOrcamento;
    for (Query *q : consultas)
        q->Close();
}

double TdmHistoricoOrcamento::ValorTotal() const
{
    if (!qrOrcamento->Active())
        return 0;
    Field *valor = qrOrcamento->FindField(u"VLRTOT"_s);
    if (!valor)
        return 0;
    const int coluna = valor->Index();
    double total = 0;
    for (int linha = 0; linha < qrOrcamento->RecordCount(); ++linha)
        total += qrOrcamento->ValueAt(linha, coluna).toDouble();
    return ArredondaDecimais(total, 2);
}

void TdmHistoricoOrcamento::MarcaItens(Marcacao marcacao)
{
    Query *q = qrItensOrcamento;
    if (!q->Active() || q->IsEmpty())
        return;
    const int atual = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) {
        Field &marca = q->FieldByName(u"REPLICAR"_s);
        QString novo;
        switch (marcacao) {
        case Marcacao::Todos: novo = u"T"_s; break;
        case Marcacao::Nenhum: novo = u"F"_s; break;
        case Marcacao::Inverte: novo = marca.AsString() == u"F"_s ? u"T"_s : u"F"_s; break;
        }
        if (marca.AsString() == novo)
            continue;
        q->Edit();
        marca.SetAsString(novo);
        q->Post();
    }
    q->SetRecNo(atual);
}

QList<int> TdmHistoricoOrcamento::ItensMarcados() const
{
    QList<int> itens;
    Query *q = qrItensOrcamento;
    if (!q->Active())
        return itens;
    const int marca = q->FieldByName(u"REPLICAR"_s).Index();
    const int numero = q->FieldByName(u"NUMITE"_s).Index();
    for (int linha = 0; linha < q->RecordCount(); ++linha)
        if (q->ValueAt(linha, marca).toString() == u"T"_s)
            itens << q->ValueAt(linha, numero).toInt();
    return itens;
}
