#include "purchasing/ljdcdped_sql.h"
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pedcompra_sql {

// Key parameters are cast to bpchar, the type of the key columns, so their indexes serve.

// The order's highest item number counts the customer-order lines that still name an item of
// the order (a received or cancelled line keeps naming a deleted item): a new item never takes
// a number such a line names.
const QString Pedido = uR"SQL(
SELECT PED.*,
       USU.APEUSU, MOE.DESMOE, CLI.PEDELE, CLI.CODFRE AS FOR_CODFRE, CLI.CODFRE_ENC AS FOR_CODFRE_ENC,
       ENDE.CODFIL AS ENDFIL, ENDE.NUMEND AS ENDNUM, ENDE.CODDDD, ENDE.CODDDI, ENDE.NUMFON,
       ENDE.NUMDOC, ENDE.CODCEP, ENDE.CODLOG, DEND.DESEND,
       CAST(TRIM(COALESCE(ENDE.ENDERE, '')) || '/' || TRIM(COALESCE(ENDE.NUMERO, '')) || '/'
            || TRIM(COALESCE(ENDE.BAIRRO, '')) || '/' || TRIM(COALESCE(ENDE.NOMCID, '')) || '/'
            || TRIM(COALESCE(ENDE.SIGEST, '')) || '/' || TRIM(COALESCE(ENDE.LOCTRA, '')) || '/'
            || COALESCE(ENDE.CODDDI, '') || ' ' || COALESCE(ENDE.CODDDD, '') || ' '
            || COALESCE(ENDE.NUMFON, '') AS VARCHAR(400)) AS ENDERECO,
       DDOP.DESDOP,
       GREATEST((SELECT MAX(IPE.NUMITE) FROM TT_IPE IPE
                  WHERE IPE.CODFIL = PED.CODFIL AND IPE.NUMPED = PED.NUMPED),
                (SELECT MAX(ENC.ITEIPE) FROM TT_IVEXIPE ENC
                  WHERE ENC.FILIPE = PED.CODFIL AND ENC.NUMIPE = PED.NUMPED)) AS MAX_NUMITE,
       CAST(0 AS NUMERIC(5)) AS PED_CODFRE
  FROM TT_PED PED
  LEFT JOIN TT_USU USU ON USU.FILUSU = PED.FILUSU AND USU.CODUSU = PED.CODUSU
  LEFT JOIN TD_MOE MOE ON CAST(MOE.CODTAB AS TEXT) = CAST(PED.CODMOE AS TEXT)
  LEFT JOIN TT_CLI CLI ON CLI.FILCLI = PED.FILFOR AND CLI.CODCLI = PED.CODFOR
  LEFT JOIN TT_END ENDE ON ENDE.FILCLI = PED.FILFOR AND ENDE.CODCLI = PED.CODFOR
                       AND ENDE.CODFIL = PED.FILEND AND ENDE.NUMEND = PED.NUMEND
  LEFT JOIN TD_END DEND ON DEND.CODTAB = ENDE.TIPEND
  LEFT JOIN TD_DOP DDOP ON DDOP.CODTAB = PED.CODDOP
 WHERE PED.CODFIL = CAST(:CODFIL AS BPCHAR) AND PED.NUMPED = CAST(:NUMPED AS BPCHAR)
)SQL"_s;

// The grade item, the last purchase, the lot and the sales statistics are look-ups of each
// item in lateral subqueries fenced with OFFSET 0, and the single values scalar subqueries:
// each is planned on its own, so the statement is planned in a few milliseconds however many
// tables it reads. With :BUSCA other than 'T' the statistics' subquery returns no row and its
// functions are not called.
const QString Item = uR"SQL(
SELECT IPE.CODFIL, IPE.NUMPED, IPE.NUMITE, IPE.ORDITE, IPE.SEQUEN, IPE.FILMAT, IPE.CODMAT,
       IPE.CODCOR, IPE.CODTAM, IPE.CODBUS, IPE.FLGEST, IPE.QTDPED, IPE.VALCON, IPE.QTDITE,
       IPE.UNICOM, IPE.UNIVEN, IPE.VLRUNI, IPE.VLRDES, IPE.VLRITE, IPE.VLRFRE, IPE.VLRVEN,
       IPE.IPIITE, IPE.ICMITE, IPE.BASICM, IPE.VLRICM, IPE.OUTICM, IPE.ISEICM, IPE.FILENT,
       IPE.CODMUL, IPE.CODMOE, IPE.DATREB, IPE.QTDCAN, IPE.QTDENT, IPE.FILLOT, IPE.SEQLOT,
       IPE.FILICO, IPE.SEQICO, IPE.NUMICO, IPE.ATU_EM,
       GRA.DESMAT, GRA.ESPMAT, GRA.DECIMA, GRA.NOMSUB, GRA.PESBRU, GRA.ITEDIV AS NOMITDIV,
       GRA.ITESUB AS NOMITSUB, GRA.REFPRO, GRA.QTDMUL, GRA.PRECOM, GRA.DATCOM, GRA.CODEXT,
       GRA.REFBAS, GRA.QTDCOM AS OLDQTDCOM, GRA.VOLUME, GRA.USALOT, GRA.PESLIQ, GRA.TIPPRO,
       GRA.SUBFRE, GRA.DESFRE, GRA.VALEST, GRA.SIGNAT, GRA.PREFIS, GRA.NOMDIV,
       GRA.MARCA AS DESMAR,
       (SELECT ICM.RESICM
          FROM TT_IDF IDF
          JOIN TD_FIL FIL ON FIL.CODFIL = IDF.CODLOJ
          JOIN TT_IUF IUF ON IUF.ESTADO = FIL.UFLOJA AND IUF.REGESP = FIL.REGESP
          LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM
         WHERE IUF.FILMAT = IPE.FILMAT AND IUF.CODMAT = IPE.CODMAT
         LIMIT 1) AS RESICM,
       (SELECT MED.UNIMED FROM TD_MED MED WHERE MED.CODTAB = IPE.UNICOM) AS UNIMEDCOM,
       (SELECT COALESCE(NULLIF(MED.DESMED, ''), MED.UNIMED) FROM TD_MED MED
         WHERE MED.CODTAB = IPE.UNICOM) AS DESMEDCOM,
       (SELECT MED.UNIMED FROM TD_MED MED WHERE MED.CODTAB = IPE.UNIVEN) AS UNIMEDVEN,
       (SELECT COALESCE(NULLIF(MED.DESMED, ''), MED.UNIMED) FROM TD_MED MED
         WHERE MED.CODTAB = IPE.UNIVEN) AS DESMEDVEN,
       (SELECT MUL.DESMUL FROM TD_MUL MUL WHERE MUL.CODTAB = IPE.CODMUL) AS DESMUL,
       (SELECT MOE.DESMOE FROM TD_MOE MOE
         WHERE CAST(MOE.CODTAB AS TEXT) = CAST(IPE.CODMOE AS TEXT)) AS DESMOE,
       (SELECT PRE.PRECOV FROM TT_PRE PRE
         WHERE PRE.FILPRE = CAST(:FILPRE AS BPCHAR) AND PRE.CODPRE = CAST(:CODPRE AS INTEGER)
           AND PRE.FILMAT = IPE.FILMAT AND PRE.CODMAT = IPE.CODMAT
           AND PRE.CODCOR = IPE.CODCOR AND PRE.CODTAM = IPE.CODTAM) AS PRECOV,
       SAL.PTOPED, SAL.QTDMIN, COALESCE(SAL.QTDREP, GRA.QTDREP) AS QTDREP, SAL.QTDMAX,
       SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, SAL.QTDEST, SAL.RESERV,
       SAL.QTDEST - SAL.RESERV AS SALREA,
       COMP.NOMFOR, COMP.DOCUME, COMP.PAGAMENTOS, COMP.DOCPAG, COMP.OLDNUMPED,
       (SELECT MIN(REF.REFFOR) FROM TT_REF REF
         WHERE REF.FILMAT = IPE.FILMAT AND REF.CODMAT = IPE.CODMAT
           AND REF.CODCOR = IPE.CODCOR AND REF.CODTAM = IPE.CODTAM
           AND REF.FILFOR = CAST(:FILFOR AS BPCHAR) AND REF.CODFOR = CAST(:CODFOR AS BPCHAR)) AS REFFOR,
       LOTE.NUMLOT, LOTE.LOT_FILFOR, LOTE.LOT_CODFOR, LOTE.LOT_NOMFOR, LOTE.LOT_ULTNOM,
       COALESCE(IPE.VLRITE, 0) - COALESCE(IPE.VLRDES, 0) AS VLRBRU,
       (COALESCE(IPE.VLRITE, 0) - COALESCE(IPE.VLRDES, 0)) / NVLZ(IPE.QTDPED, 1) AS VLRUSD,
       COALESCE(IPE.IPIITE, 0) AS ORGIPI, COALESCE(IPE.ICMITE, 0) AS ORGICM,
       IPE.QTDPED * GRA.VOLUME AS TOTMTC, IPE.QTDPED AS QTDATE,
       CAST(0.00 AS NUMERIC(5,2)) AS PERBAS, CAST(0 AS NUMERIC(12,2)) AS QTDDES,
       CAST('F' AS CHAR(1)) AS TRODES, CAST('F' AS CHAR(1)) AS VIRTUAL,
       CAST('F' AS CHAR(1)) AS NOVO_ITEM, CAST('F' AS CHAR(1)) AS ICMIPI_SUG,
       IPE.QTDPED AS OLD_QTDPED, IPE.QTDITE AS OLD_QTDITE, IPE.FLGEST AS OLD_FLGEST,
       IPE.FILMAT AS OLD_FILMAT, IPE.CODMAT AS OLD_CODMAT, IPE.CODCOR AS OLD_CODCOR,
       IPE.CODTAM AS OLD_CODTAM, IPE.CODBUS AS OLD_CODBUS,
       COALESCE(EST.V1, 0) AS VENDA1, COALESCE(EST.V2, 0) AS VENDA2, COALESCE(EST.V3, 0) AS VENDA3,
       COALESCE(EST.V4, 0) AS VENDA4, COALESCE(EST.V5, 0) AS VENDA5, COALESCE(EST.V6, 0) AS VENDA6,
       COALESCE(EST.GIRO, 0) AS GIREST,
       CAST(COALESCE(EST.V1 + EST.V2 + EST.V3 + EST.V4 + EST.V5 + EST.V6, 0) AS DOUBLE PRECISION) AS TOTVEN,
       CAST(COALESCE(EST.V1 + EST.V2 + EST.V3 + EST.V4 + EST.V5 + EST.V6, 0) AS DOUBLE PRECISION) / 6 AS MEDVEN
  FROM TT_IPE IPE
  JOIN LATERAL (SELECT V.DESMAT, V.ESPMAT, V.DECIMA, V.NOMSUB, V.PESBRU, V.ITEDIV, V.ITESUB,
                       V.REFPRO, V.QTDMUL, V.PRECOM, V.DATCOM, V.CODEXT, V.REFBAS, V.QTDCOM,
                       V.VOLUME, V.USALOT, V.PESLIQ, V.TIPPRO, V.SUBFRE, V.DESFRE, V.VALEST,
                       V.SIGNAT, V.PREFIS, V.NOMDIV, V.MARCA, V.QTDREP, V.FILCOM, V.SEQCOM
                  FROM TV_IPR_FAST V
                 WHERE V.FILMAT = IPE.FILMAT AND V.CODMAT = IPE.CODMAT
                   AND V.CODCOR = IPE.CODCOR AND V.CODTAM = IPE.CODTAM
                OFFSET 0) GRA ON TRUE
  LEFT JOIN TT_SAL SAL ON SAL.CODFIL = IPE.CODFIL AND SAL.FILMAT = IPE.FILMAT
                      AND SAL.CODMAT = IPE.CODMAT AND SAL.CODCOR = IPE.CODCOR
                      AND SAL.CODTAM = IPE.CODTAM AND SAL.CODMUL = IPE.CODMUL
  LEFT JOIN LATERAL (
       SELECT CLI.NOMCLI AS NOMFOR,
              CAST(COALESCE(TRIM(COM.CODSER), '') || '/' || COALESCE(TRIM(COM.SUBSER), '') || '-'
                   || COALESCE(TRIM(COM.NUMNOT), '') AS VARCHAR(40)) AS DOCUME,
              (SELECT SUBSTR(AGREGATXT(TO_CHAR(PGT.DATVEN, 'DD/MM/YYYY HH24:MI:SS')
                                       ORDER BY PGT.DATVEN, PGT.NUMPAR), 1, 4000)
                 FROM TV_PGT PGT WHERE PGT.CODFIL = COM.CODFIL AND PGT.SEQUEN = COM.SEQUEN) AS PAGAMENTOS,
              (SELECT SUBSTR(AGREGATXT(DOP.DESDOP ORDER BY DOP.CODTAB), 1, 4000)
                 FROM TV_DPG DPG JOIN TD_DOP DOP ON DOP.CODTAB = DPG.CODDOP
                WHERE DPG.CODFIL = COM.CODFIL AND DPG.SEQUEN = COM.SEQUEN) AS DOCPAG,
              (SELECT SUBSTR(AGREGATXT(PEDS.NUMERO ORDER BY PEDS.NUMERO), 1, 4000)
                 FROM (SELECT DISTINCT TRIM(IPC.CODFIL) || '/' || TRIM(IPC.NUMPED) AS NUMERO
                         FROM TT_IPE IPC
                        WHERE IPC.FILICO = COM.CODFIL AND IPC.SEQICO = COM.SEQUEN) PEDS) AS OLDNUMPED
         FROM TT_COM COM
         LEFT JOIN TT_CLI CLI ON CLI.FILCLI = COM.FILFOR AND CLI.CODCLI = COM.CODFOR
        WHERE COM.CODFIL = GRA.FILCOM AND COM.SEQUEN = GRA.SEQCOM
       OFFSET 0) COMP ON TRUE
  LEFT JOIN LATERAL (
       SELECT LOT.NUMLOT, LOT.FILFOR AS LOT_FILFOR, LOT.CODFOR AS LOT_CODFOR,
              FORN.NOMCLI AS LOT_NOMFOR, FORN.ULTNOM AS LOT_ULTNOM
         FROM TT_LOT LOT
         LEFT JOIN TV_FOR FORN ON FORN.FILCLI = LOT.FILFOR AND FORN.CODCLI = LOT.CODFOR
        WHERE LOT.CODFIL = IPE.FILLOT AND LOT.SEQUEN = IPE.SEQLOT
       OFFSET 0) LOTE ON TRUE
  LEFT JOIN LATERAL (
       SELECT TOTALVENDA(CAST(:DT1INI AS TIMESTAMP), CAST(:DT1FIM AS TIMESTAMP), IPE.FILMAT, IPE.CODMAT,
                         IPE.CODCOR, IPE.CODTAM, CAST(:FILIAL AS TEXT)) AS V1,
              TOTALVENDA(CAST(:DT2INI AS TIMESTAMP), CAST(:DT2FIM AS TIMESTAMP), IPE.FILMAT, IPE.CODMAT,
                         IPE.CODCOR, IPE.CODTAM, CAST(:FILIAL AS TEXT)) AS V2,
              TOTALVENDA(CAST(:DT3INI AS TIMESTAMP), CAST(:DT3FIM AS TIMESTAMP), IPE.FILMAT, IPE.CODMAT,
                         IPE.CODCOR, IPE.CODTAM, CAST(:FILIAL AS TEXT)) AS V3,
              TOTALVENDA(CAST(:DT4INI AS TIMESTAMP), CAST(:DT4FIM AS TIMESTAMP), IPE.FILMAT, IPE.CODMAT,
                         IPE.CODCOR, IPE.CODTAM, CAST(:FILIAL AS TEXT)) AS V4,
              TOTALVENDA(CAST(:DT5INI AS TIMESTAMP), CAST(:DT5FIM AS TIMESTAMP), IPE.FILMAT, IPE.CODMAT,
                         IPE.CODCOR, IPE.CODTAM, CAST(:FILIAL AS TEXT)) AS V5,
              TOTALVENDA(CAST(:DT6INI AS TIMESTAMP), CAST(:DT6FIM AS TIMESTAMP), IPE.FILMAT, IPE.CODMAT,
                         IPE.CODCOR, IPE.CODTAM, CAST(:FILIAL AS TEXT)) AS V6,
              GIROESTOQUE(CAST(:DT6INI AS TIMESTAMP), CAST(:DT1FIM AS TIMESTAMP), IPE.FILMAT, IPE.CODMAT,
                          IPE.CODCOR, IPE.CODTAM, CAST(:FILIAL AS TEXT)) AS GIRO
        WHERE CAST(:BUSCA AS TEXT) = 'T'
       OFFSET 0) EST ON TRUE
 WHERE IPE.CODFIL = CAST(:CODFIL AS BPCHAR) AND IPE.NUMPED = CAST(:NUMPED AS BPCHAR)
   AND IPE.CODMUL = 0
 ORDER BY IPE.ORDITE, IPE.NUMITE
)SQL"_s;

const QString Condicoes = uR"SQL(
SELECT CPE.CODFIL, CPE.NUMPED, CPE.NUMPAR, CPE.DATVEN, CPE.VLRPAR,
       DATE_TRUNC('day', PED.DATPED) AS DATAPEDIDO, DATE_TRUNC('day', PED.DATENT) AS DATAENTREGA,
       CAST(CPE.DATVEN AS pg_catalog.date) - CAST(PED.DATPED AS pg_catalog.date) AS DIASAPARTPED,
       CAST(CPE.DATVEN AS pg_catalog.date) - CAST(PED.DATENT AS pg_catalog.date) AS DIASAPARTENT
  FROM TT_CPE CPE
  JOIN TT_PED PED ON PED.CODFIL = CPE.CODFIL AND PED.NUMPED = CPE.NUMPED
 WHERE CPE.CODFIL = CAST(:CODFIL AS BPCHAR) AND CPE.NUMPED = CAST(:NUMPED AS BPCHAR)
 ORDER BY CPE.NUMPAR
)SQL"_s;

const QString DescPed = uR"SQL(
SELECT DES.CODFIL, DES.NUMPED, DES.NUMDES, DES.TIPDES, DES.DESCON,
       CAST(ABS(DES.DESCON) AS NUMERIC(9,4)) AS DIGITAVEL,
       CAST(CASE WHEN DES.DESCON < 0 THEN 'Acréscimo' ELSE 'Desconto' END AS VARCHAR(10)) AS TIPO,
       DDES.TIPDES AS DESCRICAO
  FROM TT_PEDXDDES DES
  LEFT JOIN TD_DES DDES ON DDES.CODTAB = DES.TIPDES
 WHERE DES.CODFIL = CAST(:CODFIL AS BPCHAR) AND DES.NUMPED = CAST(:NUMPED AS BPCHAR)
 ORDER BY DES.NUMDES
)SQL"_s;

// The discounts of the order's stored items only (the screen filters them per item): the whole
// table would grow with every order ever placed.
const QString Descon = uR"SQL(
SELECT DXI.*
  FROM TT_DXI DXI
 WHERE DXI.CODFIL = CAST(:CODFIL AS BPCHAR)
   AND DXI.SEQIPE IN (SELECT IPE.SEQUEN FROM TT_IPE IPE
                       WHERE IPE.CODFIL = CAST(:CODFIL AS BPCHAR) AND IPE.NUMPED = CAST(:NUMPED AS BPCHAR))
 ORDER BY DXI.SEQIPE, DXI.NUMDES
)SQL"_s;

// The save only appends rows to these two: they open empty.
const QString DescXGrade = u"SELECT DXG.* FROM TT_DXG DXG WHERE DXG.FILMAT IS NULL"_s;
const QString ModeloPxF =
    u"SELECT FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR FROM TT_PXF WHERE FILMAT IS NULL"_s;

const QString Fornecedor = uR"SQL(
SELECT FORN.*, PXF.FILMAT, PXF.CODMAT, PXF.CODCOR, PXF.CODTAM,
       COALESCE(PXF.PERIPI, PXF.IPICUS) AS PERIPI, COALESCE(PXF.PERICM, PXF.ICMCUS) AS PERICM,
       PXF.BASICM, PXF.DACCUS
  FROM TV_FOR FORN
  LEFT JOIN TT_PXF PXF ON PXF.FILFOR = FORN.FILPAR AND PXF.CODFOR = FORN.CODPAR
                      AND PXF.TIPFOR = FORN.TIPPAR
 WHERE FORN.FILPAR = CAST(:FILFOR AS BPCHAR) AND FORN.CODPAR = CAST(:CODFOR AS BPCHAR)
 ORDER BY PXF.FILMAT, PXF.CODMAT, PXF.CODCOR, PXF.CODTAM
)SQL"_s;

const QString Enderecos = uR"SQL(
SELECT ENDE.FILCLI, ENDE.CODCLI, ENDE.CODFIL, ENDE.NUMEND, ENDE.NOMCID, ENDE.SIGNAT, ENDE.SIGEST,
       ENDE.REGIAO,
       CAST(TRIM(COALESCE(ENDE.NOMCID, '')) || '/' || TRIM(COALESCE(DEND.DESEND, '')) || '/'
            || TRIM(ENDE.CODFIL) || '/' || TRIM(COALESCE(ENDE.NUMDOC, '')) || '/'
            || TRIM(COALESCE(ENDE.SIGEST, ''))
            || CASE WHEN ENDE.SIGNAT < 0 THEN ' - DESATIVADO' ELSE '' END AS VARCHAR(300)) AS ENDERECO
  FROM TT_END ENDE
  LEFT JOIN TD_END DEND ON DEND.CODTAB = ENDE.TIPEND
 WHERE ENDE.FILCLI = CAST(:FILCLI AS BPCHAR) AND ENDE.CODCLI = CAST(:CODCLI AS BPCHAR)
 ORDER BY ENDE.CODFIL, ENDE.NUMEND
)SQL"_s;

const QString TabelasPreco = uR"SQL(
SELECT TPR.CODFIL, TPR.CODPRE, TPR.DESPRE, TPR.TOTQTD,
       TPR.CODFIL || CAST(TPR.CODPRE AS TEXT) AS FILCODPRE, TPR.CATEG1, TPR.CATEG2, TPR.CATEG3
  FROM TT_TPR TPR
 WHERE COALESCE(TPR.SIGNAT, 0) >= 0
 ORDER BY TPR.DESPRE
)SQL"_s;

const QString TiposDocumento = u"SELECT DOP.* FROM TD_DOP DOP ORDER BY DOP.CODTAB"_s;

// One grade item: its texts, units, weights and freight flags, its purchase value with the
// supplier (the configuration's kind, "C" when none), six months of sales and the turnover in
// the order's branch, its stock and last purchase in the work branch, its price in the chosen
// table.
const QString Detalhe = uR"SQL(
SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM, GRA.REFPRO, GRA.REFBAS, GRA.DESMAT,
       GRA.ESPMAT, GRA.DECIMA, GRA.NOMDIV, GRA.ITEDIV AS NOMITDIV, GRA.NOMSUB, GRA.ITESUB AS NOMITSUB,
       GRA.TIPPRO, GRA.USALOT, GRA.VALEST, GRA.SIGNAT, GRA.UNIDAD, GRA.UNIFOR, GRA.VALCON,
       GRA.QTDEMB, GRA.QTDMUL, GRA.PESBRU, GRA.PESLIQ, GRA.VOLUME, GRA.SUBFRE, GRA.DESFRE,
       GRA.PREFIS, GRA.CODEXT, GRA.MARCA AS DESMAR,
       (SELECT MED.UNIMED FROM TD_MED MED WHERE MED.CODTAB = GRA.UNIFOR) AS UNIMEDCOM,
       (SELECT COALESCE(NULLIF(MED.DESMED, ''), MED.UNIMED) FROM TD_MED MED
         WHERE MED.CODTAB = GRA.UNIFOR) AS DESMEDCOM,
       (SELECT MED.UNIMED FROM TD_MED MED WHERE MED.CODTAB = GRA.UNIDAD) AS UNIMEDVEN,
       (SELECT COALESCE(NULLIF(MED.DESMED, ''), MED.UNIMED) FROM TD_MED MED
         WHERE MED.CODTAB = GRA.UNIDAD) AS DESMEDVEN,
       CASE WHEN CAST(:TIPPED AS TEXT) = 'C'
            THEN VALORESPRODUTO(VAL.TIPO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,
                                CAST(:CODFIL AS TEXT), CAST(:FILFOR AS TEXT), CAST(:CODFOR AS TEXT))
            ELSE VALORESPRODUTO(VAL.TIPO, GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM,
                                CAST(:CODFIL AS TEXT))
       END AS VALPRO,
       EST.V1 AS VENDA1, EST.V2 AS VENDA2, EST.V3 AS VENDA3, EST.V4 AS VENDA4, EST.V5 AS VENDA5,
       EST.V6 AS VENDA6,
       CAST(EST.V1 + EST.V2 + EST.V3 + EST.V4 + EST.V5 + EST.V6 AS DOUBLE PRECISION) AS TOTVEN,
       CAST(EST.V1 + EST.V2 + EST.V3 + EST.V4 + EST.V5 + EST.V6 AS DOUBLE PRECISION) / 6 AS MEDVEN,
       EST.GIRO AS GIREST,
       DET.QTDEST, DET.RESERV, DET.SALREA, DET.PTOPED, DET.QTDMIN, DET.QTDMAX, DET.QTDREP,
       DET.LOCAL1, DET.LOCAL2, DET.LOCAL3, DET.FAZCMP, DET.PRECOM, DET.DATCOM, DET.QTDCOM,
       DET.ICMCOM, DET.IPICOM, DET.FILCOM, DET.SEQCOM, DET.COM_FILFOR, DET.COM_CODFOR,
       DET.COM_NOMFOR,
       CAST(COALESCE(TRIM(DET.COM_CODSER), '') || '/' || COALESCE(TRIM(DET.COM_SUBSER), '') || '-'
            || COALESCE(TRIM(DET.COM_NUMNOT), '') AS VARCHAR(40)) AS DOCUME,
       (SELECT PRE.PRECOV FROM TT_PRE PRE
         WHERE PRE.FILPRE = CAST(:FILPRE AS BPCHAR) AND PRE.CODPRE = CAST(:CODPRE AS INTEGER)
           AND PRE.FILMAT = GRA.FILMAT AND PRE.CODMAT = GRA.CODMAT
           AND PRE.CODCOR = GRA.CODCOR AND PRE.CODTAM = GRA.CODTAM) AS PRECOV
  FROM TV_IPR_FAST GRA
  CROSS JOIN (SELECT COALESCE(NULLIF(TRIM((SELECT CFG.VALOR_AQUISICAO FROM TT_CFG CFG LIMIT 1)), ''),
                              'C') AS TIPO) VAL
  CROSS JOIN LATERAL (
       SELECT TOTALVENDA(CAST(:DATINI1 AS TIMESTAMP), CAST(:DATFIM1 AS TIMESTAMP), GRA.FILMAT, GRA.CODMAT,
                         GRA.CODCOR, GRA.CODTAM, CAST(:FILIAL_PED AS TEXT)) AS V1,
              TOTALVENDA(CAST(:DATINI2 AS TIMESTAMP), CAST(:DATFIM2 AS TIMESTAMP), GRA.FILMAT, GRA.CODMAT,
                         GRA.CODCOR, GRA.CODTAM, CAST(:FILIAL_PED AS TEXT)) AS V2,
              TOTALVENDA(CAST(:DATINI3 AS TIMESTAMP), CAST(:DATFIM3 AS TIMESTAMP), GRA.FILMAT, GRA.CODMAT,
                         GRA.CODCOR, GRA.CODTAM, CAST(:FILIAL_PED AS TEXT)) AS V3,
              TOTALVENDA(CAST(:DATINI4 AS TIMESTAMP), CAST(:DATFIM4 AS TIMESTAMP), GRA.FILMAT, GRA.CODMAT,
                         GRA.CODCOR, GRA.CODTAM, CAST(:FILIAL_PED AS TEXT)) AS V4,
              TOTALVENDA(CAST(:DATINI5 AS TIMESTAMP), CAST(:DATFIM5 AS TIMESTAMP), GRA.FILMAT, GRA.CODMAT,
                         GRA.CODCOR, GRA.CODTAM, CAST(:FILIAL_PED AS TEXT)) AS V5,
              TOTALVENDA(CAST(:DATINI6 AS TIMESTAMP), CAST(:DATFIM6 AS TIMESTAMP), GRA.FILMAT, GRA.CODMAT,
                         GRA.CODCOR, GRA.CODTAM, CAST(:FILIAL_PED AS TEXT)) AS V6,
              GIROESTOQUE(CAST(:DATINI AS TIMESTAMP), CAST(:DATFIM AS TIMESTAMP), GRA.FILMAT, GRA.CODMAT,
                          GRA.CODCOR, GRA.CODTAM, CAST(:FILIAL_PED AS TEXT)) AS GIRO
       OFFSET 0) EST
  LEFT JOIN LATERAL (
       SELECT D.* FROM TV_GRA_DET D
        WHERE D.FILMAT = GRA.FILMAT AND D.CODMAT = GRA.CODMAT AND D.CODCOR = GRA.CODCOR
          AND D.CODTAM = GRA.CODTAM AND D.CODFIL = CAST(:CODFIL AS BPCHAR)
       OFFSET 0) DET ON TRUE
 WHERE GRA.FILMAT = CAST(:FILMAT AS BPCHAR) AND GRA.CODMAT = CAST(:CODMAT AS BPCHAR)
   AND GRA.CODCOR = CAST(:CODCOR AS INTEGER) AND GRA.CODTAM = CAST(:CODTAM AS INTEGER)
)SQL"_s;

// Detalhe over the grade items of a JSON array, each item's view read by its key.
const QString DetalheItens = [] {
    QString texto = Detalhe;
    texto.replace(u"  FROM TV_IPR_FAST GRA\n"_s,
                  u"  FROM JSON_TO_RECORDSET(CAST(:CHAVES AS JSON)) AS K(filmat TEXT, codmat TEXT, codcor INTEGER, codtam INTEGER)\n"
                  "  JOIN LATERAL (SELECT G.* FROM TV_IPR_FAST G\n"
                  "                 WHERE G.FILMAT = CAST(K.filmat AS BPCHAR) AND G.CODMAT = CAST(K.codmat AS BPCHAR)\n"
                  "                   AND G.CODCOR = K.codcor AND G.CODTAM = K.codtam OFFSET 0) GRA ON TRUE\n"_s);
    texto.truncate(texto.indexOf(u" WHERE GRA.FILMAT = CAST(:FILMAT AS BPCHAR)"_s));
    return texto;
}();

const QString Simulado = uR"SQL(
SELECT COALESCE(IFC.BASIPI, 0) AS BASIPI, COALESCE(IFC.VLRIPI, 0) AS VLRIPI,
       COALESCE(IFC.PERICM, 0) AS PERICM, COALESCE(IFC.REDICM, 0) AS REDICM
  FROM TT_IFC IFC
 WHERE IFC.FILMAT = CAST(:FILMAT AS BPCHAR) AND IFC.CODMAT = CAST(:CODMAT AS BPCHAR)
   AND IFC.CODCOR = CAST(:CODCOR AS INTEGER) AND IFC.CODTAM = CAST(:CODTAM AS INTEGER)
   AND IFC.FILFOR = CAST(:FILFOR AS BPCHAR) AND IFC.CODFOR = CAST(:CODFOR AS BPCHAR)
   AND IFC.FILCMP = CAST(:FILCMP AS BPCHAR) AND IFC.UF_ORI = CAST(:UF_ORI AS BPCHAR)
)SQL"_s;

const QString PoliticaFrete = u"SELECT DFRE.* FROM TD_FRE DFRE WHERE DFRE.CODTAB = CAST(:CODTAB AS INTEGER)"_s;

// The band of a weight: the first row, the band with the lowest weights first. An empty end
// of a weight range is no limit on that side.
const QString FaixasFrete = uR"SQL(
SELECT FRP.CODFRE, FRP.CODREG, FRP.CODPES, FRP.VLRFRE, DFRE.DESFRE, REG.REGIAO, PES.DESPES,
       PES.PESINI, PES.PESFIM
  FROM TT_FRP FRP
  JOIN TD_FRE DFRE ON DFRE.CODTAB = FRP.CODFRE
  JOIN TD_REG REG ON REG.CODTAB = FRP.CODREG
  JOIN TD_PES PES ON PES.CODTAB = FRP.CODPES
 WHERE FRP.CODREG = CAST(:REGIAO AS INTEGER) AND FRP.CODFRE = CAST(:CODFRE AS INTEGER)
   AND (PES.PESINI IS NULL OR PES.PESINI <= CAST(:PESO AS NUMERIC))
   AND (PES.PESFIM IS NULL OR CAST(:PESO AS NUMERIC) <= PES.PESFIM) AND FRP.VLRFRE > 0
 ORDER BY PES.PESINI NULLS FIRST, FRP.CODPES
)SQL"_s;

// ---------------------------------------------------------------- the order screen's rules

// The configuration row's order settings.
const QString Configuracao = uR"SQL(
SELECT CFG.OBRIG_ICMS_PED, CFG.ATUPED, CFG.PRAZO_ENT_PEDIDO, CFG.PARC_PEDIDO, CFG.VALOR_AQUISICAO,
       CFG.FILCMP, CFG.FILPRE, CFG.CODPRE, CFG.FIL_BASF, CFG.COD_BASF
  FROM TT_CFG CFG
)SQL"_s;

// A user's payment-term window and purchase limit.
const QString LimitesUsuario = uR"SQL(
SELECT USU.PRZPAG_MIN, USU.PRZPAG_MAX, USU.LIMCOM
  FROM TT_USU USU
 WHERE USU.FILUSU = CAST(:FILUSU AS BPCHAR) AND USU.CODUSU = CAST(:CODUSU AS VARCHAR)
)SQL"_s;

// A branch's purchase limit, when it has one, and what is open against it: the totals of its
// open and authorised orders ("A", "2") but the order on screen (:PEDFIL, :NUMPED), which the
// caller adds as it stands, and its open and authorised payables.
const QString LimiteFilial = uR"SQL(
SELECT FIL.LIMCOM,
       COALESCE((SELECT SUM(PED.VLRTOT) FROM TT_PED PED
                  WHERE PED.CODFIL = FIL.CODFIL AND PED.FLGEST IN ('2', 'A')
                    AND (PED.CODFIL, PED.NUMPED)
                        IS DISTINCT FROM (CAST(:PEDFIL AS BPCHAR), CAST(:NUMPED AS BPCHAR))), 0)
       + COALESCE((SELECT SUM(PAG.VLRPAR) FROM TT_PAG PAG
                    WHERE PAG.CODFIL = FIL.CODFIL AND PAG.FLGEST IN ('2', 'A')), 0) AS LITIME_ULTRAPASSADO
  FROM TD_FIL FIL
 WHERE FIL.CODFIL = CAST(:CODFIL AS BPCHAR) AND COALESCE(FIL.LIMCOM, 0) > 0
)SQL"_s;

// What a user has committed: the instalments of the open and authorised orders the user
// registered (the order on screen left out), counted in whole days from the delivery forecast
// (the order date without one) to the due date, and the open and authorised payables of the
// purchases the user registered, in whole days from the purchase date. Every instalment
// counts, two of the same value and term too.
const QString CompromissosUsuario = uR"SQL(
SELECT COALESCE(SUM(X.VALOR * X.DIAS), 0) AS DIAS_X_VALOR, COALESCE(SUM(X.VALOR), 0) AS VALOR,
       COALESCE(SUM(X.VALOR_ABERTO), 0) AS VALOR_ABERTO
  FROM (SELECT CPE.VLRPAR AS VALOR,
               CAST(CPE.DATVEN AS pg_catalog.date)
               - CAST(COALESCE(PED.DATENT, PED.DATPED) AS pg_catalog.date) AS DIAS,
               CPE.VLRPAR AS VALOR_ABERTO
          FROM TT_PED PED
          JOIN TT_CPE CPE ON CPE.CODFIL = PED.CODFIL AND CPE.NUMPED = PED.NUMPED
         WHERE PED.FLGEST IN ('2', 'A')
           AND PED.FILUSU = CAST(:FILUSU AS BPCHAR) AND PED.CODUSU = CAST(:CODUSU AS VARCHAR)
           AND (PED.CODFIL, PED.NUMPED)
               IS DISTINCT FROM (CAST(:PEDFIL AS BPCHAR), CAST(:NUMPED AS BPCHAR))
        UNION ALL
        SELECT PAG.VLRPAR,
               CAST(PAG.DATVEN AS pg_catalog.date) - CAST(COM.DATCMP AS pg_catalog.date),
               PAG.VLRPAR
          FROM TT_COM COM
          JOIN TT_PAG PAG ON PAG.CODFIL = COM.CODFIL AND PAG.SEQUEN = COM.SEQUEN
         WHERE PAG.FLGEST IN ('2', 'A')
           AND COM.FILUSU = CAST(:FILUSU AS BPCHAR) AND COM.CODUSU = CAST(:CODUSU AS VARCHAR)) X
)SQL"_s;

// Whether a grade item is bought in a branch and sub-stock: its stock row's FAZCMP, the
// configuration's auxiliary item left out (no row: bought).
const QString FazCompra = uR"SQL(
SELECT SAL.FAZCMP
  FROM TT_SAL SAL
  LEFT JOIN (SELECT COALESCE(CFG.FILMAT_AUX, '000') AS FILMAT, CFG.CODMAT_AUX AS CODMAT,
                    CFG.CODCOR_AUX AS CODCOR, CFG.CODTAM_AUX AS CODTAM
               FROM TT_CFG CFG LIMIT 1) AUX ON TRUE
 WHERE SAL.FILMAT = CAST(:FILMAT AS BPCHAR) AND SAL.CODMAT = CAST(:CODMAT AS BPCHAR)
   AND SAL.CODCOR = CAST(:CODCOR AS INTEGER) AND SAL.CODTAM = CAST(:CODTAM AS INTEGER)
   AND SAL.CODFIL = CAST(:CODFIL AS BPCHAR) AND SAL.CODMUL = CAST(:CODMUL AS INTEGER)
   AND (SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM)
       IS DISTINCT FROM (AUX.FILMAT, AUX.CODMAT, AUX.CODCOR, AUX.CODTAM)
)SQL"_s;

// ObtemChaveGrade of each reference: the grade item whose reference is the one given, else the
// one given in capitals.
const QString ChavesGrade = uR"SQL(
SELECT R.REFERENCIA, G.FILMAT, G.CODMAT, G.CODCOR, G.CODTAM
  FROM JSON_ARRAY_ELEMENTS_TEXT(CAST(:REFERENCIAS AS JSON)) AS R(REFERENCIA)
  JOIN LATERAL (SELECT GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM FROM TT_GRA GRA
                 WHERE GRA.REFPRO IN (CAST(R.REFERENCIA AS VARCHAR), UPPER(CAST(R.REFERENCIA AS VARCHAR)))
                 ORDER BY GRA.REFPRO <> CAST(R.REFERENCIA AS VARCHAR) LIMIT 1) G ON TRUE
)SQL"_s;

// FazCompra of many grade items: those whose stock row says they are not bought.
const QString NaoCompraveis = uR"SQL(
SELECT SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM
  FROM JSON_TO_RECORDSET(CAST(:CHAVES AS JSON)) AS K(filmat TEXT, codmat TEXT, codcor INTEGER, codtam INTEGER)
  JOIN TT_SAL SAL ON SAL.FILMAT = CAST(K.filmat AS BPCHAR) AND SAL.CODMAT = CAST(K.codmat AS BPCHAR)
                 AND SAL.CODCOR = K.codcor AND SAL.CODTAM = K.codtam
  LEFT JOIN (SELECT COALESCE(CFG.FILMAT_AUX, '000') AS FILMAT, CFG.CODMAT_AUX AS CODMAT,
                    CFG.CODCOR_AUX AS CODCOR, CFG.CODTAM_AUX AS CODTAM
               FROM TT_CFG CFG LIMIT 1) AUX ON TRUE
 WHERE SAL.CODFIL = CAST(:CODFIL AS BPCHAR) AND SAL.CODMUL = CAST(:CODMUL AS INTEGER)
   AND SAL.FAZCMP = 'F'
   AND (SAL.FILMAT, SAL.CODMAT, SAL.CODCOR, SAL.CODTAM)
       IS DISTINCT FROM (AUX.FILMAT, AUX.CODMAT, AUX.CODCOR, AUX.CODTAM)
)SQL"_s;

// The roots of the CNPJ of two branches (the first eight digits of NUMDOC of each branch's own
// partner row, code "     0"), NULL for a branch without that row. Punctuation is not part of
// the root: a document stored as "12.345.678/0001-90" has the root 12345678.
const QString RaizesDocumento = uR"SQL(
SELECT (SELECT SUBSTR(REGEXP_REPLACE(COALESCE(CLI.NUMDOC, ''), '[^0-9]', '', 'g'), 1, 8) FROM TT_CLI CLI
         WHERE CLI.FILCLI = CAST(:FILIALA AS BPCHAR) AND CLI.CODCLI = '     0') AS RAIZA,
       (SELECT SUBSTR(REGEXP_REPLACE(COALESCE(CLI.NUMDOC, ''), '[^0-9]', '', 'g'), 1, 8) FROM TT_CLI CLI
         WHERE CLI.FILCLI = CAST(:FILIALB AS BPCHAR) AND CLI.CODCLI = '     0') AS RAIZB
)SQL"_s;

// The branches of the suppliers with the code (as stored, right-aligned in 6).
const QString FiliaisFornecedor = uR"SQL(
SELECT DISTINCT FORN.FILPAR FROM TV_FOR FORN WHERE FORN.CODPAR = CAST(:CODFOR AS BPCHAR) ORDER BY FORN.FILPAR
)SQL"_s;

// An order exchanged electronically: the supplier (its branch and trimmed code) and the
// order's external number zero-filled to 12.
const QString PedidoEletronico = uR"SQL(
SELECT COUNT(*) AS EXISTE
  FROM TI_DES DES
 WHERE DES.CODFOR = CAST(:CODFOR AS VARCHAR) AND DES.NUMPED = CAST(:NUMPED AS VARCHAR)
)SQL"_s;

// The name of an active price table.
const QString DescricaoTabelaPreco = uR"SQL(
SELECT TPR.DESPRE
  FROM TT_TPR TPR
 WHERE TPR.CODFIL = CAST(:CODFIL AS BPCHAR) AND TPR.CODPRE = CAST(:CODPRE AS INTEGER)
   AND COALESCE(TPR.SIGNAT, 0) >= 0
)SQL"_s;

// The supplier's standard and special-order freight policies.
const QString PoliticasFreteFornecedor = uR"SQL(
SELECT CLI.CODFRE, CLI.CODFRE_ENC
  FROM TT_CLI CLI
 WHERE CLI.FILCLI = CAST(:FILCLI AS BPCHAR) AND CLI.CODCLI = CAST(:CODCLI AS BPCHAR)
)SQL"_s;

// ---------------------------------------------------------------- update objects

namespace {
const QString kColunasPedido =
    u"codfil, numped, flgest, tipfor, codusu, filfor, filusu, codfor, codmoe, vlrliq, vlrtot, codapr, "
    "filapr, atu_em, datent, datped, signat, descon, outtax, qtdtot, vlrbon, conpgt, observ, pedfor, "
    "venent, conven, filend, numend, pedext, codcon, datenv, atuped, coddop, desesp, vlrfre, freori"_s;

const QString kColunasItem =
    u"CODFIL, NUMPED, NUMITE, ORDITE, SEQUEN, FILMAT, CODMAT, CODCOR, CODTAM, CODBUS, FLGEST, QTDPED, "
    "VALCON, QTDITE, UNICOM, UNIVEN, VLRUNI, VLRDES, VLRITE, VLRFRE, VLRVEN, IPIITE, ICMITE, BASICM, "
    "VLRICM, OUTICM, ISEICM, FILENT, CODMUL, CODMOE, DATREB, QTDCAN, QTDENT, FILLOT, SEQLOT, ATU_EM"_s;

// "a, b" -> ":a, :b"
QString parametros(const QString &colunas)
{
    QStringList p;
    for (const QString &c : colunas.split(u',', Qt::SkipEmptyParts))
        p << u':' + c.trimmed();
    return p.join(u", "_s);
}
// "a, b" -> "a = :a, b = :b"
QString atribuicoes(const QString &colunas)
{
    QStringList p;
    for (const QString &c : colunas.split(u',', Qt::SkipEmptyParts))
        p << c.trimmed() + u" = :"_s + c.trimmed();
    return p.join(u", "_s);
}
} // namespace

// The header is updated only while its row version is the one read: a header saved by
// another station since touches no row, and the apply fails.
const Atualizacao Pedido_upd{
    {u"update tt_ped set "_s + atribuicoes(kColunasPedido) + u", export = :export"_s,
     u" where codfil = :old_codfil and numped = :old_numped and versao = :old_versao"_s},
    {u"insert into tt_ped ("_s + kColunasPedido + u")"_s, u"values ("_s + parametros(kColunasPedido) + u")"_s},
    {u"delete from tt_ped where codfil = :old_codfil and numped = :old_numped and versao = :old_versao"_s},
};

const Atualizacao Item_upd{
    {u"UPDATE TT_IPE SET "_s + atribuicoes(kColunasItem) + u", FILICO = :FILICO, SEQICO = :SEQICO, NUMICO = :NUMICO"_s,
     u" WHERE CODFIL = :OLD_CODFIL AND NUMPED = :OLD_NUMPED AND NUMITE = :OLD_NUMITE"_s},
    {u"INSERT INTO TT_IPE ("_s + kColunasItem + u")"_s, u"VALUES ("_s + parametros(kColunasItem) + u")"_s},
    {u"DELETE FROM TT_IPE WHERE CODFIL = :OLD_CODFIL AND NUMPED = :OLD_NUMPED AND NUMITE = :OLD_NUMITE"_s},
};

const Atualizacao Condicoes_upd{
    {u"UPDATE TT_CPE SET CODFIL = :CODFIL, NUMPED = :NUMPED, NUMPAR = :NUMPAR, DATVEN = :DATVEN, VLRPAR = :VLRPAR"_s,
     u" WHERE CODFIL = :OLD_CODFIL AND NUMPED = :OLD_NUMPED AND NUMPAR = :OLD_NUMPAR"_s},
    {u"INSERT INTO TT_CPE (CODFIL, NUMPED, NUMPAR, DATVEN, VLRPAR)"_s,
     u"VALUES (:CODFIL, :NUMPED, :NUMPAR, :DATVEN, :VLRPAR)"_s},
    {u"DELETE FROM TT_CPE WHERE CODFIL = :OLD_CODFIL AND NUMPED = :OLD_NUMPED AND NUMPAR = :OLD_NUMPAR"_s},
};

const Atualizacao DescPed_upd{
    {u"UPDATE TT_PEDXDDES SET CODFIL = :CODFIL, NUMPED = :NUMPED, NUMDES = :NUMDES, TIPDES = :TIPDES,"_s,
     u"       DESCON = :DESCON"_s,
     u" WHERE CODFIL = :OLD_CODFIL AND NUMDES = :OLD_NUMDES AND NUMPED = :OLD_NUMPED"_s},
    {u"INSERT INTO TT_PEDXDDES (CODFIL, NUMPED, NUMDES, TIPDES, DESCON)"_s,
     u"VALUES (:CODFIL, :NUMPED, :NUMDES, :TIPDES, :DESCON)"_s},
    {u"DELETE FROM TT_PEDXDDES WHERE CODFIL = :OLD_CODFIL AND NUMDES = :OLD_NUMDES AND NUMPED = :OLD_NUMPED"_s},
};

const Atualizacao Descon_upd{
    {u"UPDATE TT_DXI SET CODFIL = :CODFIL, NUMDES = :NUMDES, SEQIPE = :SEQIPE, TIPDES = :TIPDES,"_s,
     u"       DESCON = :DESCON"_s,
     u" WHERE CODFIL = :OLD_CODFIL AND NUMDES = :OLD_NUMDES AND SEQIPE = :OLD_SEQIPE"_s},
    {u"INSERT INTO TT_DXI (CODFIL, NUMDES, SEQIPE, TIPDES, DESCON)"_s,
     u"VALUES (:CODFIL, :NUMDES, :SEQIPE, :TIPDES, :DESCON)"_s},
    {u"DELETE FROM TT_DXI WHERE CODFIL = :OLD_CODFIL AND NUMDES = :OLD_NUMDES AND SEQIPE = :OLD_SEQIPE"_s},
};

// The database numbers a new row (SEQUEN).
const Atualizacao DescXGrade_upd{
    {u"UPDATE TT_DXG SET FILMAT = :FILMAT, CODMAT = :CODMAT, CODCOR = :CODCOR, CODTAM = :CODTAM,"_s,
     u"       FILFOR = :FILFOR, CODFOR = :CODFOR, NUMDES = :NUMDES, DESCON = :DESCON, TIPDES = :TIPDES"_s,
     u" WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"_s},
    {u"INSERT INTO TT_DXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES)"_s,
     u"VALUES (:CODFIL, :FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILFOR, :CODFOR, :NUMDES, :DESCON, :TIPDES)"_s},
    {u"DELETE FROM TT_DXG WHERE CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN"_s},
};

const Atualizacao PxF_upd{
    {u"UPDATE TT_PXF SET FILMAT = :FILMAT, CODMAT = :CODMAT, CODCOR = :CODCOR, CODTAM = :CODTAM,"_s,
     u"       FILFOR = :FILFOR, CODFOR = :CODFOR, TIPFOR = :TIPFOR"_s,
     u" WHERE FILMAT = :OLD_FILMAT AND CODMAT = :OLD_CODMAT AND CODCOR = :OLD_CODCOR AND CODTAM = :OLD_CODTAM"_s,
     u"   AND FILFOR = :OLD_FILFOR AND CODFOR = :OLD_CODFOR"_s},
    {u"INSERT INTO TT_PXF (FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR)"_s,
     u"VALUES (:FILMAT, :CODMAT, :CODCOR, :CODTAM, :FILFOR, :CODFOR, :TIPFOR)"_s},
    {u"DELETE FROM TT_PXF WHERE FILMAT = :OLD_FILMAT AND CODMAT = :OLD_CODMAT AND CODCOR = :OLD_CODCOR"_s,
     u"   AND CODTAM = :OLD_CODTAM AND FILFOR = :OLD_FILFOR AND CODFOR = :OLD_CODFOR"_s},
};

// ---------------------------------------------------------------- the save's sets

namespace {
QStringList colunasDoConjunto(const QString &colunas)
{
    QStringList n;
    for (const QString &c : colunas.split(u',', Qt::SkipEmptyParts))
        n << c.trimmed().toUpper();
    return n;
}
EscritaEmConjunto::Tabela tabelaDoConjunto(const QString &tabela, const QStringList &inserir, const QStringList &alterar,
                                   const QStringList &chave)
{
    // a change or removal finds its row by its key alone, as the update objects' statements do
    return {tabela, inserir, alterar, chave, chave, {}};
}
} // namespace

const EscritaEmConjunto::Tabela ItemConjunto =
    tabelaDoConjunto(u"TT_IPE"_s, colunasDoConjunto(kColunasItem), colunasDoConjunto(kColunasItem) + QStringList{u"FILICO"_s, u"SEQICO"_s, u"NUMICO"_s},
             {u"CODFIL"_s, u"NUMPED"_s, u"NUMITE"_s});
const EscritaEmConjunto::Tabela DesconConjunto =
    tabelaDoConjunto(u"TT_DXI"_s, colunasDoConjunto(u"CODFIL, NUMDES, SEQIPE, TIPDES, DESCON"_s), colunasDoConjunto(u"CODFIL, NUMDES, SEQIPE, TIPDES, DESCON"_s),
             {u"CODFIL"_s, u"NUMDES"_s, u"SEQIPE"_s});
const EscritaEmConjunto::Tabela DescPedConjunto =
    tabelaDoConjunto(u"TT_PEDXDDES"_s, colunasDoConjunto(u"CODFIL, NUMPED, NUMDES, TIPDES, DESCON"_s),
             colunasDoConjunto(u"CODFIL, NUMPED, NUMDES, TIPDES, DESCON"_s), {u"CODFIL"_s, u"NUMDES"_s, u"NUMPED"_s});
const EscritaEmConjunto::Tabela CondicoesConjunto =
    tabelaDoConjunto(u"TT_CPE"_s, colunasDoConjunto(u"CODFIL, NUMPED, NUMPAR, DATVEN, VLRPAR"_s), colunasDoConjunto(u"CODFIL, NUMPED, NUMPAR, DATVEN, VLRPAR"_s),
             {u"CODFIL"_s, u"NUMPED"_s, u"NUMPAR"_s});

// The order's stored items locked in the order of their key, before any of them is written.
const QString TravaItens = uR"SQL(
SELECT IPE.NUMITE
  FROM TT_IPE IPE
 WHERE IPE.CODFIL = CAST(:CODFIL AS BPCHAR) AND IPE.NUMPED = CAST(:NUMPED AS BPCHAR)
 ORDER BY IPE.CODFIL, IPE.NUMPED, IPE.NUMITE
   FOR UPDATE
)SQL"_s;

// Customer-order lines covered by items the save deletes or cancels (:ITENS, an array of item
// numbers) wait again for another purchase: each line linked to one of them gets back its
// empty link and the state 'A'; the final lines ('R', 'C') keep their link. The lines are
// locked in the order of their key first.
const QString LiberaEncomendas = uR"SQL(
UPDATE TT_IVEXIPE ENC
   SET FILIPE = NULL, NUMIPE = NULL, ITEIPE = NULL, FLGEST = 'A'
 WHERE (ENC.CODFIL, ENC.SEQUEN) IN (
       SELECT L.CODFIL, L.SEQUEN
         FROM TT_IVEXIPE L
        WHERE L.FILIPE = CAST(:CODFIL AS BPCHAR) AND L.NUMIPE = CAST(:NUMPED AS BPCHAR)
          AND L.ITEIPE = ANY (CAST(:ITENS AS INTEGER[])) AND L.FLGEST NOT IN ('R', 'C')
        ORDER BY L.CODFIL, L.SEQUEN
          FOR UPDATE)
)SQL"_s;

// The supplier's discounts of the grade items given (:ITENS: CODFIL and the grade item's key)
// removed, locked in the order of their key first.
const QString ApagaDescontosGrade = uR"SQL(
DELETE FROM TT_DXG DXG
 WHERE (DXG.CODFIL, DXG.SEQUEN) IN (
       SELECT D.CODFIL, D.SEQUEN
         FROM JSON_TO_RECORDSET(CAST(:ITENS AS JSON))
              AS X(CODFIL BPCHAR, FILMAT BPCHAR, CODMAT BPCHAR, CODCOR INTEGER, CODTAM INTEGER)
         JOIN TT_DXG D ON D.FILMAT = X.FILMAT AND D.CODMAT = X.CODMAT AND D.CODCOR = X.CODCOR
                      AND D.CODTAM = X.CODTAM AND D.CODFIL = X.CODFIL
        WHERE D.FILFOR = CAST(:FILFOR AS BPCHAR) AND D.CODFOR = CAST(:CODFOR AS BPCHAR)
        ORDER BY D.CODFIL, D.SEQUEN
          FOR UPDATE OF D)
)SQL"_s;

// The supplier's discount lines of grade items (:LINHAS, in their order; the database numbers
// each row).
const QString InsereDescontosGrade = uR"SQL(
INSERT INTO TT_DXG (CODFIL, FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, NUMDES, DESCON, TIPDES)
SELECT X.CODFIL, X.FILMAT, X.CODMAT, X.CODCOR, X.CODTAM, CAST(:FILFOR AS BPCHAR), CAST(:CODFOR AS BPCHAR),
       X.NUMDES, X.DESCON, X.TIPDES
  FROM JSON_TO_RECORDSET(CAST(:LINHAS AS JSON))
       AS X(L INTEGER, CODFIL BPCHAR, FILMAT BPCHAR, CODMAT BPCHAR, CODCOR INTEGER, CODTAM INTEGER,
            NUMDES INTEGER, DESCON NUMERIC, TIPDES VARCHAR)
 ORDER BY X.L
)SQL"_s;

// The IPI and ICMS percentages and the ICMS base of the supplier's relation with each grade
// item given (:LINHAS, one row per grade item), the relations locked in the order of their
// key first.
const QString ImpostosFornecedor = uR"SQL(
WITH X AS (
       SELECT *
         FROM JSON_TO_RECORDSET(CAST(:LINHAS AS JSON))
              AS X(FILMAT BPCHAR, CODMAT BPCHAR, CODCOR INTEGER, CODTAM INTEGER, PERIPI NUMERIC,
                   PERICM NUMERIC, BASICM NUMERIC)),
     L AS MATERIALIZED (
       SELECT P.FILMAT, P.CODMAT, P.CODCOR, P.CODTAM
         FROM X
         JOIN TT_PXF P ON P.FILMAT = X.FILMAT AND P.CODMAT = X.CODMAT AND P.CODCOR = X.CODCOR
                      AND P.CODTAM = X.CODTAM
        WHERE P.FILFOR = CAST(:FILFOR AS BPCHAR) AND P.CODFOR = CAST(:CODFOR AS BPCHAR)
        ORDER BY P.FILMAT, P.CODMAT, P.CODCOR, P.CODTAM, P.FILFOR, P.CODFOR
          FOR UPDATE OF P)
UPDATE TT_PXF PXF
   SET PERIPI = X.PERIPI, PERICM = X.PERICM, BASICM = X.BASICM
  FROM L
  JOIN X ON X.FILMAT = L.FILMAT AND X.CODMAT = L.CODMAT AND X.CODCOR = L.CODCOR AND X.CODTAM = L.CODTAM
 WHERE PXF.FILMAT = L.FILMAT AND PXF.CODMAT = L.CODMAT AND PXF.CODCOR = L.CODCOR AND PXF.CODTAM = L.CODTAM
   AND PXF.FILFOR = CAST(:FILFOR AS BPCHAR) AND PXF.CODFOR = CAST(:CODFOR AS BPCHAR)
)SQL"_s;

// The state the database keeps for the order once its items are written.
const QString EstadoGravado =
    u"UPDATE TT_PED SET FLGEST = 'Y' WHERE CODFIL = CAST(:CODFIL AS BPCHAR) AND NUMPED = CAST(:NUMPED AS BPCHAR)"_s;

// Each item given (:ITENS, in their order) becomes the cost origin of its grade item.
const QString AtualizaGradePeloItem = uR"SQL(
SELECT COUNT(UPDGRAIPE(X.CODFIL, X.NUMPED, X.NUMITE))
  FROM (SELECT *
          FROM JSON_TO_RECORDSET(CAST(:ITENS AS JSON)) AS X(L INTEGER, CODFIL TEXT, NUMPED TEXT, NUMITE NUMERIC)
         ORDER BY X.L
        OFFSET 0) X
)SQL"_s;

} // namespace pedcompra_sql
