/*
 * Loads what is needed to print one DAV (header, fiscal documents, items, client data, tasks,
 * services and sellers) into a set of queries, each with its data source. The constructor creates
 * them closed. Either InicializaQuery hands the key to carrega, which closes the previous load,
 * binds the key and opens the queries one after another. The header goes first, because it proves
 * that the DAV exists and supplies the client key used by later queries. The automatic and the
 * history print share this path and differ in the item statement, which SqlItens builds for each
 * load, and in the additional services.
 */
#include "documents/ljdhiorc.h"

#include "documents/datasource.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The columns of one of the DAV's three client addresses under its prefix (EENT_, EFAT_,
// ECOB_): the address row (alias = the prefix without "_") and its type (alias tipo).
QString colunasEndereco(const QString &prefixo, const QString &tipo)
{
    // The list is built once and serves the three addresses, so a column added here appears in the
    // header three times, once under each prefix. The names must exist in TT_END, the table that
    // juncaoEndereco puts behind the prefix alias.
    static const QStringList colunas{u"NUMEND"_s, u"CODFIL"_s, u"ENDCOB"_s, u"ENDCOR"_s, u"BAIRRO"_s, u"NUMDOC"_s,
                                     u"INSEST"_s, u"ENDERE"_s, u"COMPLE"_s, u"CODCEP"_s, u"CODDDD"_s, u"NUMFON"_s,
                                     u"NUMFAX"_s, u"LOCTRA"_s, u"REGIAO"_s, u"CODLOG"_s, u"FLGNAC"_s, u"ESTRAN"_s,
                                     u"CONTAT"_s, u"NUMERO"_s, u"NOMCID"_s, u"SIGEST"_s, u"SIGNAT"_s, u"CODARC"_s,
                                     u"TIPARC"_s};
    const QString e = prefixo;
    // Each piece added below ends in a comma and a line break, so the fragment cannot close a
    // select list: sqlPedido has to follow the last call with another column, as it does with
    // PLA.DESPGT.
    QString sql;
    // With prefix EENT and column NUMEND the line becomes "EENT.NUMEND AS EENT_NUMEND,". The
    // prefixed name keeps the three addresses apart from each other and from header columns with
    // the same plain name, such as NOMCID of the branch's city or NUMDOC of the client.
    for (const QString &c : colunas)
        sql += u"       %1.%2 AS %1_%2,\n"_s.arg(e, c);
    // The type's description comes from the second alias, not from the address row, and is NULL
    // when the address has no registered type.
    sql += u"       %2.DESEND AS %1_APEEND,\n"_s.arg(e, tipo);
    // In SQL a NULL operand makes the whole concatenation NULL, so each part that may be missing
    // is turned into an empty text first. The labels and separators therefore remain even without
    // an address: CIDEST is then " - " and CEPLOG is "-", while the plain columns above are NULL.
    // The casts give each text a fixed maximum width.
    sql += uR"(       CAST('Fone: ' || COALESCE(TRIM(%1.CODDDD), '') || ' ' || COALESCE(TRIM(%1.NUMFON), '')
            || ' / Fax: ' || COALESCE(TRIM(%1.NUMFAX), '') AS VARCHAR(80)) AS %1_FONFAX,
       CAST(COALESCE(TRIM(%1.NOMCID), '') || ' - ' || COALESCE(%1.SIGEST, '') AS VARCHAR(60)) AS %1_CIDEST,
       CAST(COALESCE(TRIM(%1.CODCEP), '') || '-' || COALESCE(TRIM(%1.CODLOG), '') AS VARCHAR(10)) AS %1_CEPLOG,
)"_s.arg(e);
    return sql;
}

// The join of one of the client addresses (branch and number columns of the DAV) and its type.
QString juncaoEndereco(const QString &alias, const QString &tipo, const QString &filial, const QString &numero)
{
    // For the delivery address the markers give EENT.CODFIL = ORC.FILENT and EENT.NUMEND =
    // ORC.NUMENT. The client key is part of the condition too, so an address is found only among
    // those of the DAV's own client. The type is joined second because its condition reads TIPEND
    // from the address alias. Both are left joins: a DAV without this address keeps its header
    // row.
    return uR"(  LEFT JOIN TT_END %1 ON %1.FILCLI = ORC.FILCLI AND %1.CODCLI = ORC.CODCLI
                       AND %1.CODFIL = ORC.%3 AND %1.NUMEND = ORC.%4
  LEFT JOIN TD_END %2 ON %2.CODTAB = %1.TIPEND
)"_s.arg(alias, tipo, filial, numero);
}

// The DAV header. Seller and supervisor are left joins: a DAV whose supervisor is not set (or
// a user no longer registered) still prints, with the name empty.
const QString &sqlPedido()
{
    // Built on the first call and then reused. The aliases passed to colunasEndereco and
    // juncaoEndereco must agree pair by pair, or the select list names a table that is not joined.
    // ITE sums without GROUP BY, so it gives one row even for a DAV without items; its sums are
    // then NULL and both item flags become 'F'. TT_CFG is joined on TRUE, so a single header row
    // depends on that table holding at most one row. VLRTOTPAR adds the down payment to the
    // instalments: SINAL 100, QTDPAR 3 and VLRPAR 50 give 250.
    static const QString sql = uR"(SELECT ORC.CODFIL, ORC.TIPPED, ORC.NUMPED,
       CAST('00' || ORC.NUMPED AS VARCHAR(10)) AS NUMPED2,
       CAST(CASE WHEN ORC.FLGEST = 'R' THEN 'A' ELSE ORC.FLGEST END AS CHAR(1)) AS FLGEST,
       ORC.FLGEST AS OLD_FLGEST,
       ORC.FILPRE, ORC.CODPRE, ORC.FILCLI, ORC.CODCLI, ORC.FILENT, ORC.NUMENT, ORC.FILFAT, ORC.NUMFAT,
       ORC.FILCOB, ORC.NUMCOB, ORC.FILVEN, ORC.CODVEN, ORC.FILUSU, ORC.CODUSU, ORC.FILAPR, ORC.CODAPR,
       ORC.FILPGT, ORC.CODPGT, ORC.PED_EM, ORC.DATAPR, ORC.DATPRI, ORC.DATENT, ORC.VLRTOT, ORC.VLRFRE,
       ORC.VLRDES, ORC.SINAL, ORC.QTDPAR, ORC.VLRPAR, ORC.FILADI, ORC.SEQADI, ORC.VLRADI, ORC.DOCNFP,
       ORC.TIPENT, ORC.APRCLI, ORC.APROVA, ORC.CHVAPR, ORC.PREDAV, ORC.NUMBLO, ORC.NUMRES, ORC.FLGBON,
       ORC.COMAND, ORC.FLGECO, ORC.DDDCLI, ORC.TELCLI, ORC.PLACAS, ORC.QTD_KM, ORC.E_MAIL, ORC.OBSORC,
       ORC.ATU_EM, ORC.SIGNAT,
       CAST(CASE WHEN NULLIF(TRIM(ORC.FILADI), '') IS NOT NULL THEN 'T' ELSE 'F' END AS CHAR(1)) AS ADIANTAMENTO_PAGO,
       CASE WHEN ORC.DOCNFP = '00000000000000' THEN 1 ELSE 0 END AS STTNFP,
       COALESCE(ORC.SINAL, 0) + COALESCE(ORC.QTDPAR, 0) * COALESCE(ORC.VLRPAR, 0) AS VLRTOTPAR,
       ORC.VLRTOT - COALESCE(ORC.VLRFRE, 0) - COALESCE(ORC.VLRDES, 0) AS TOTITE,
       ORC.VLRTOT + COALESCE(ORC.VLRFRE, 0) - COALESCE(ORC.VLRDES, 0) AS PLA_TOTITE_CALC,
       CAST(CASE WHEN ITE.RESERVADOS > 0 THEN 'T' ELSE 'F' END AS CHAR(1)) AS ESTA_RESERVADO,
       CAST(CASE WHEN ITE.FATURADOS > 0 THEN 'T' ELSE 'F' END AS CHAR(1)) AS TEM_ITEM_FATURADO,
       CLI.NOMCLI, CLI.ULTNOM, CLI.NOMTRA, CLI.NUMDOC, CLI.INSEST, CLI.CONJUG, CLI.DATNAS,
       CLI.E_MAIL AS CLI_E_MAIL, CLI.FLGTIP, CLI.FILVIN, CLI.CODVIN,
       CAST(TRIM(COALESCE(TRIM(CLI.NOMCLI), '') || ' ' || COALESCE(TRIM(CLI.ULTNOM), '')) AS VARCHAR(121))
            AS NOME_COMPLETO,
       CAST(CASE WHEN CLI.FLGTIP = 0 THEN 'CPF:' ELSE 'CNPJ:' END AS VARCHAR(5)) AS DOCUMENTO,
       CAST(COALESCE(NULLIF(TRIM(CLI.NUMDOC), ''), VIN.NUMDOC) AS VARCHAR(20)) AS CLI_NUMDOC,
       CAST(CASE TRIM(CLI.CODSEX) WHEN '0' THEN 'Não conhecido' WHEN '1' THEN 'Masculino'
                                  WHEN '2' THEN 'Feminino' END AS VARCHAR(20)) AS SEXO,
       CAST(CASE CLI.ESTCIV WHEN 0 THEN 'Indefinido' WHEN 1 THEN 'Solteiro' WHEN 2 THEN 'Casado'
                            WHEN 3 THEN 'Viuvo' WHEN 4 THEN 'Divorciado' WHEN 5 THEN 'União Estável' END
            AS VARCHAR(20)) AS EST_CIVIL,
       CAST(CASE SPC.TIPRES WHEN 0 THEN 'Alugada' WHEN 1 THEN 'Financiada' WHEN 2 THEN 'Própria'
                            WHEN 3 THEN 'Mora com parentes' WHEN 4 THEN 'Mora no trabalho'
                            WHEN 5 THEN 'Não informada' END AS VARCHAR(20)) AS TIPO_RES,
       CAST(CASE SPC.ONURES WHEN 0 THEN 'Alugada' WHEN 1 THEN 'Financiada' ELSE '' END AS VARCHAR(20)) AS ONUS,
       CAST(CASE WHEN SPC.CHEQUE = 'T' THEN 'Sim' ELSE 'Não' END AS VARCHAR(3)) AS CHEQUE,
       CAST(CASE WHEN SPC.CARCRE = 'T' THEN 'Sim' ELSE 'Não' END AS VARCHAR(3)) AS CAR_CRED,
       CAST(CASE WHEN SPC.CARLOJ = 'T' THEN 'Sim' ELSE 'Não' END AS VARCHAR(3)) AS CAR_LOJA,
       CAST(CASE WHEN SPC.TEMAUT = 'T' THEN 'Sim' ELSE 'Não' END AS VARCHAR(3)) AS TEM_AUTO,
       OCU.DESOCU, OCC.DESOCU AS DESOCU_CONJUGE,
)"_s + colunasEndereco(u"EENT"_s, u"TENT"_s) + colunasEndereco(u"EFAT"_s, u"TFAT"_s)
        + colunasEndereco(u"ECOB"_s, u"TCOB"_s) + uR"(       PLA.DESPGT AS PLA_DESPGT, PLA.APEPGT AS PLA_APEPGT, PLA.APLICA AS PLA_APLICA,
       PLA.PROPOR AS PLA_PROPOR, PLA.RENEGO AS PLA_RENEGO, PLA.VLRMIN AS PLA_VLRMIN, PLA.VLRMAX AS PLA_VLRMAX,
       PLA.CODMOE AS PLA_CODMOE, PLA.SIGNAT AS PLA_SIGNAT,
       VEN.NOMUSU AS VEND_NOMUSU, VEN.APEUSU AS VEND_APEUSU, VEN.E_MAIL AS VEND_E_MAIL,
       SUP.NOMUSU AS SUP_NOMUSU, SUP.APEUSU AS SUP_APEUSU,
       TPR.DESPRE, APR.DESAPR,
       CAST(CASE ORC.TIPPED WHEN 'O' THEN 'ORCAMENTO' WHEN 'S' THEN 'ORDEM DE SERVICO' WHEN 'P' THEN 'PRE-VENDA'
                            ELSE '' END AS VARCHAR(20)) AS DES_TIPPED,
       CAST(CASE ORC.TIPPED WHEN 'O' THEN 'DAV: ' WHEN 'S' THEN 'DAV-OS: ' ELSE '' END AS VARCHAR(10)) AS DES_DAV,
       CAST(CASE ORC.PREDAV WHEN 'D' THEN 'DAV' WHEN 'P' THEN 'Pré-venda' ELSE '' END AS VARCHAR(10)) AS DESPREDAV,
       FIL.RAZSOC, FIL.CGCFIL, FIL.PATPED, FIL.UFLOJA, MUN.NOMCID,
       CAST(COALESCE(TRIM(FIL.ENDERE), '') || ' ' || COALESCE(TRIM(FIL.COMPLE), '') || ', '
            || COALESCE(TRIM(FIL.NUMERO), '') || ', ' || COALESCE(TRIM(FIL.BAIRRO), '') AS VARCHAR(160)) AS ENDERECO,
       CAST('(' || COALESCE(TRIM(FIL.CODDDD), '') || ') ' || COALESCE(TRIM(FIL.NUMFON), '') AS VARCHAR(30)) AS FONFIL,
       CAST(']E[' AS VARCHAR(3)) AS ONEXPANDIDO, CAST('[E]' AS VARCHAR(3)) AS OFFEXPANDIDO,
       CAST(']C[' AS VARCHAR(3)) AS ONCOMPRIMIDO, CAST('[C]' AS VARCHAR(3)) AS OFFCOMPRIMIDO,
       CAST(']8[' AS VARCHAR(3)) AS ONOITAVOS, CAST(']6[' AS VARCHAR(3)) AS ONSEXTOS,
       CFG.ENVIAR_ENTREGA,
       CAST('F' AS CHAR(1)) AS ALTERADO, 0 AS VLRDESCONTO, 0 AS VLRACRESCIMO
  FROM TT_ORC ORC
  LEFT JOIN TT_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI
  LEFT JOIN TT_CLI VIN ON VIN.FILCLI = CLI.FILVIN AND VIN.CODCLI = CLI.CODVIN
  LEFT JOIN TT_SPC SPC ON SPC.FILCLI = ORC.FILCLI AND SPC.CODCLI = ORC.CODCLI
  LEFT JOIN TD_OCU OCU ON OCU.CODTAB = SPC.CODOCU
  LEFT JOIN TD_OCU OCC ON OCC.CODTAB = SPC.OCUCON
  LEFT JOIN TT_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT
)"_s + juncaoEndereco(u"EENT"_s, u"TENT"_s, u"FILENT"_s, u"NUMENT"_s)
        + juncaoEndereco(u"EFAT"_s, u"TFAT"_s, u"FILFAT"_s, u"NUMFAT"_s)
        + juncaoEndereco(u"ECOB"_s, u"TCOB"_s, u"FILCOB"_s, u"NUMCOB"_s)
        + uR"(  LEFT JOIN TT_USU VEN ON VEN.FILUSU = ORC.FILVEN AND VEN.CODUSU = ORC.CODVEN
  LEFT JOIN TT_USU SUP ON SUP.FILUSU = ORC.FILUSU AND SUP.CODUSU = ORC.CODUSU
  LEFT JOIN TT_TPR TPR ON TPR.CODFIL = ORC.FILPRE AND TPR.CODPRE = ORC.CODPRE
  LEFT JOIN TD_APR APR ON APR.CODTAB = ORC.CHVAPR
  LEFT JOIN TD_FIL FIL ON FIL.CODFIL = ORC.CODFIL
  LEFT JOIN TT_MUN MUN ON MUN.CODIGO = FIL.CODCID
  LEFT JOIN TT_CFG CFG ON TRUE
  LEFT JOIN LATERAL (SELECT SUM(CASE WHEN I.FLGEST = 'R' THEN 1 ELSE 0 END) AS RESERVADOS,
                            SUM(CASE WHEN I.FLGEST = 'E' THEN 1 ELSE 0 END) AS FATURADOS
                       FROM TT_IOR I
                      WHERE I.CODFIL = ORC.CODFIL AND I.TIPPED = ORC.TIPPED AND I.NUMPED = ORC.NUMPED) ITE ON TRUE
 WHERE ORC.CODFIL = :CODFIL AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED)"_s;
    return sql;
}

// The sale documents reached from the DAV's items through their sale items.
const QString kSqlDocFis = uR"(SELECT DISTINCT VEN.NUMNOT, VEN.CODSER, VEN.NUMECF
  FROM TT_IOR IOR
  JOIN TT_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE
  JOIN TT_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
 WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
 ORDER BY VEN.NUMNOT, VEN.CODSER, VEN.NUMECF)"_s;

// The condition 1 = 0 means this statement returns no row; it only defines the names, types and
// widths of the columns. It has no parameters, which is why carrega opens it without binding a
// key.
const QString kSqlSugestoes = uR"(SELECT CAST('   ' AS CHAR(3)) AS FILPGT, CAST('   ' AS CHAR(3)) AS CODPGT,
       CAST(RPAD(' ', 10) AS VARCHAR(10)) AS APEPGT, CAST(RPAD(' ', 35) AS VARCHAR(35)) AS DESPGT,
       TRUNC(AGORA()) AS PED_DATPRI, 0 AS PED_QTDPAR, CAST(0 AS NUMERIC(15,2)) AS PED_VLRPAR,
       CAST(0 AS NUMERIC(15,2)) AS PED_VLRENT
  FROM DUAL
 WHERE 1 = 0)"_s;

// The indicators of the client; none for the configured walk-in consumer.
const QString kSqlIndicadores = uR"(SELECT IND.*
  FROM TV_IND_CLI IND
 WHERE IND.FILCLI = :FILCLI AND IND.CODCLI = :CODCLI
   AND NOT EXISTS (SELECT 1 FROM TT_CFG CFG WHERE CFG.VC_FILCLI = IND.FILCLI AND CFG.VC_CODCLI = IND.CODCLI))"_s;

// The counterpart of kSqlContatos: between them they split the client's contacts by CLACON. The
// inner join leaves out a contact whose relation is missing or not registered, and such a contact
// appears in kSqlContatos instead. The two also differ when nothing matches: this one is empty,
// while kSqlContatos still returns the client's row with the contact columns NULL. A change to the
// 'F' test has to be made in both, or a contact would show twice or not at all.
const QString kSqlParentes = uR"(SELECT CON.FILCLI, CON.CODCLI, CON.NUMCON, CON.CONTAT, CON.DATNAS, CON.TELCON,
       CON.CELCON, CON.NUMFAX, CON.NOMTRA, CON.E_MAIL, CON.RELCON, TDC.DESCON, TDC.CLACON
  FROM TT_CON CON
  JOIN TD_CON TDC ON TDC.CODTAB = CON.RELCON
 WHERE CON.FILCLI = :FILCLI AND CON.CODCLI = :CODCLI AND TDC.CLACON = 'F'
 ORDER BY CON.NUMCON)"_s;

// The client with the contacts that are not family (a contact without a relation counts).
const QString kSqlContatos = uR"(SELECT CLI.FILCLI, CLI.CODCLI, CLI.NOMCLI, CON.NUMCON, CON.CONTAT, CON.DATNAS,
       CON.TELCON, CON.CELCON, CON.NUMFAX, CON.NOMTRA, CON.E_MAIL, CON.RELCON, TDC.DESCON
  FROM TT_CLI CLI
  LEFT JOIN (TT_CON CON LEFT JOIN TD_CON TDC ON TDC.CODTAB = CON.RELCON)
         ON CON.FILCLI = CLI.FILCLI AND CON.CODCLI = CLI.CODCLI AND COALESCE(TDC.CLACON, ' ') <> 'F'
 WHERE CLI.FILCLI = :FILCLI AND CLI.CODCLI = :CODCLI
 ORDER BY CON.NUMCON)"_s;

// Lists all tasks of the DAV, found by FILPED, TIPPED and NUMPED; CODFIL and SEQUEN are the task's
// own key and set the order. The item statement uses the same order but takes only the first task
// of each item, so both must sort alike for the item to show the task that comes first here.
// TT_USU is joined three times, once for each role a user has in the task, and a role left unset
// gives a NULL name.
const QString kSqlTarefas = uR"(SELECT WOR.CODFIL, WOR.SEQUEN, WOR.DESTAR, WOR.FILPED, WOR.TIPPED, WOR.NUMPED,
       WOR.NUMITE, WOR.CODSIT, SIT.DESSIT, SIT.DESSIT AS SITUAC, RES.APEUSU AS APE_RES,
       TES.APEUSU AS APE_TES, USU.APEUSU AS APE_USU, WOR.PROJET, WOR.MODULO, WOR.TARPRE, WOR.COBRAR,
       RETORNAFLAG('C') AS FLGCAN
  FROM TT_WOR WOR
  LEFT JOIN TD_SIT SIT ON SIT.CODTAB = WOR.CODSIT
  LEFT JOIN TT_USU RES ON RES.FILUSU = WOR.FILRES AND RES.CODUSU = WOR.CODRES
  LEFT JOIN TT_USU TES ON TES.FILUSU = WOR.FILTES AND TES.CODUSU = WOR.CODTES
  LEFT JOIN TT_USU USU ON USU.FILUSU = WOR.FILUSU AND USU.CODUSU = WOR.CODUSU
 WHERE WOR.FILPED = :FILPED AND WOR.TIPPED = :TIPPED AND WOR.NUMPED = :NUMPED
 ORDER BY WOR.CODFIL, WOR.SEQUEN)"_s;

// The service items (SERITE: the item they serve); TOTAL is what the services of that item add up to.
const QString kSqlServicos = uR"(SELECT IOR.CODFIL, IOR.TIPPED, IOR.NUMPED, IOR.NUMITE, IOR.ORDITE, IOR.SERITE,
       IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, IOR.CODTAM, IOR.QTDITE, IOR.VLRITE, IOR.VLRCUS, IOR.FLGEST,
       PRO.DESMAT, PRO.ESPMAT, IOR.PERSER, IOR.SUGSER,
       (SELECT SUM(S.VLRCUS) FROM TT_IOR S
         WHERE S.CODFIL = IOR.CODFIL AND S.TIPPED = IOR.TIPPED AND S.NUMPED = IOR.NUMPED
           AND S.SERITE = IOR.SERITE) AS TOTAL
  FROM TT_IOR IOR
  JOIN TT_PRO PRO ON PRO.FILMAT = IOR.FILMAT AND PRO.CODMAT = IOR.CODMAT
 WHERE IOR.NUMPED = :numped AND IOR.CODFIL = :codfil AND IOR.TIPPED = :tipped AND IOR.SERITE IS NOT NULL
 ORDER BY IOR.NUMITE)"_s;

// The additional services that add to the DAV's total, with their validity as one text.
const QString kSqlServicosAdicionais = uR"(SELECT SAV.CODFIL, SAV.SEQUEN, SAV.FILPED, SAV.TIPPED, SAV.NUMPED,
       SAV.NUMITE, SAV.CODSAD, SAV.VALSAD, SAV.NUMSER, SAV.TIPVAL, SAV.VALIDA, SAV.SOMTOT, SAD.DESSAD, SAD.SADATI,
       CAST(COALESCE(SAD.DESSAD, '') || ' - ' || COALESCE(CAST(SAV.VALIDA AS VARCHAR(10)), '')
            || CASE SAV.TIPVAL WHEN 0 THEN 'Sem Garantia' WHEN 1 THEN ' dia(s)' WHEN 2 THEN ' mês(es)'
                               ELSE ' ano(s)' END AS VARCHAR(100)) AS VALIDADE
  FROM TT_SAV SAV
  JOIN TD_SAD SAD ON SAD.CODTAB = SAV.CODSAD
 WHERE SAV.FILPED = :FILPED AND SAV.NUMPED = :NUMPED AND SAV.TIPPED = :TIPPED AND SAV.SOMTOT = 'T'
 ORDER BY SAV.NUMITE, SAV.CODFIL, SAV.SEQUEN)"_s;

// The DAV's sellers, and its own seller as 'P' when not among them.
const QString kSqlVendedores = uR"(SELECT VDD.FILVDD, VDD.CODVDD, VDD.TIPVDD, USU.APEUSU, USU.NOMUSU
  FROM TT_VDD VDD
  LEFT JOIN TT_USU USU ON USU.FILUSU = VDD.FILVDD AND USU.CODUSU = VDD.CODVDD
 WHERE VDD.FILPED = :FILPED AND VDD.TIPPED = :TIPPED AND VDD.NUMPED = :NUMPED
UNION ALL
SELECT ORC.FILVEN, ORC.CODVEN, CAST('P' AS CHAR(1)), USU.APEUSU, USU.NOMUSU
  FROM TT_ORC ORC
  LEFT JOIN TT_USU USU ON USU.FILUSU = ORC.FILVEN AND USU.CODUSU = ORC.CODVEN
 WHERE ORC.CODFIL = :FILPED AND ORC.TIPPED = :TIPPED AND ORC.NUMPED = :NUMPED
   AND NOT EXISTS (SELECT 1 FROM TT_VDD V
                    WHERE V.FILPED = ORC.CODFIL AND V.TIPPED = ORC.TIPPED AND V.NUMPED = ORC.NUMPED
                      AND V.FILVDD = ORC.FILVEN AND V.CODVDD = ORC.CODVEN))"_s;

// The goods item statement, parts shared by both prints. %1: LOCALI; %2: PESBRU; %3: PESLIQ;
// %4: joins of the history print; %5: the item filter of the history print.
const QString kSqlItens = uR"(SELECT ITE.*, CAST('F' AS CHAR(1)) AS REPLICAR,
       ICM.RESICM, IRE.ICMSRE, CFP.DESCFP, ISS.RESISS, MUL.DESMUL, AMB.DESAMB, DOM.DESDOM AS DESENT
  FROM (SELECT IOR.CODFIL, IOR.TIPPED, IOR.NUMPED, IOR.NUMITE, IOR.ORDITE, IOR.FILMAT, IOR.CODMAT, IOR.CODCOR,
               IOR.CODTAM, IOR.QTDITE, IOR.QTDENT, IOR.VLRITE, IOR.VLRENT, IOR.VLRCUS, IOR.VLRPGT, IOR.TIPENT,
               IOR.FILEND, IOR.NUMEND, IOR.ENTREG, IOR.PERENT, IOR.FLGENC, IOR.FLGIVO, IOR.CODMUL, IOR.CODAMB,
               IOR.SERITE, IOR.SEREQP, IOR.PERSER, IOR.SUGSER, IOR.FILIVE, IOR.SEQIVE, IOR.NUMIVE, IOR.FILEQP,
               IOR.SEQEQP, IOR.FILDOU, IOR.SEQDOU, IOR.FILRCT, IOR.SEQRCT, IOR.PERIPI, IOR.FILRES,
               IOR.FLGEST AS OLD_FLGEST, IOR.QTDITE AS OLD_QTDITE, IOR.VLRITE AS OLD_VLRITE,
               IOR.VLRCUS AS OLD_VLRCUS, IOR.TIPENT AS OLD_TIPENT,
               SIT.FLGEST, CAST(CASE SIT.FLGEST WHEN 'C' THEN 'Cancelado' WHEN 'O' THEN 'Concluído'
                                                WHEN 'A' THEN 'Em aberto' WHEN 'T' THEN 'Em andamento'
                                                WHEN 'E' THEN 'Faturado/Vendido' WHEN 'R' THEN 'Reservado'
                                END AS VARCHAR(20)) AS SITITE,
               IPR.REFPRO, IPR.REFBAS, IPR.DESMAT, IPR.ESPMAT, IPR.NOMDIV, IPR.ITEDIV, IPR.NOMSUB, IPR.ITESUB,
               IPR.MEDUNI AS UNIMED, IPR.DEPART, IPR.FATCON, IPR.CODSAL, IPR.ETIQUE, IPR.TIPPRO, IPR.CODNCM,
               IPR.FILMAR, IPR.CODMAR, IPR.ITEMAR, IPR.TIPMAR,
               DEP.DESDEP, UNI.DESMED AS DESUNI, APL.DESMED AS DESAPL, EMB.DESMED AS DESEMB,
               IRR.RESIRR, IPI.RESIPI, TRI.CODTRI, MAR.DESMAR,
               PRE.PRECOV AS PRECO, PRE.DESMAX AS PRE_DESMAX,
               CAST(PRE.PRECOV + PRE.PRECOV * COALESCE(IPI.TAXA, 0) / 100 AS NUMERIC(15,4)) AS PRECOV,
               CAST(PRE.PRECOV + PRE.PRECOV * COALESCE(IPI.TAXA, 0) / 100 AS NUMERIC(15,4)) AS PRECOP,
               CAST(DES.TAXDES AS NUMERIC(15,4)) AS TAXDES, CAST(DES.TAXDES AS NUMERIC(15,4)) AS OLD_TAXDES,
               CASE WHEN COALESCE(PRE.PRECOV, 0) = 0 THEN 0 ELSE IOR.VLRITE - PRE.PRECOV END AS VLRDES,
               IOR.QTDITE * (IOR.VLRITE - PRE.PRECOV) AS TOTDES,
               CASE WHEN COALESCE(PRE.DESMAX, 0) <> 0 THEN PRE.DESMAX ELSE GRA.DESMAX END AS DESMAX,
               CAST(RTRIM(COALESCE(IPR.NOMPRO, '') || ' ' || COALESCE(MAR.DESMAR, '')) AS VARCHAR(254)) AS NOMPRO,
               CAST(COALESCE(NULLIF(TRIM(PRO.NOMIMG), ''), NULLIF(TRIM(DEP.IMGDEP), ''),
                             NULLIF(TRIM(FIL.IMGFIL), '')) AS VARCHAR(255)) AS NOMIMG,
               RTF2TXT(PRO.OBSERV) AS OBSERV,
               CAST(CASE WHEN NULLIF(TRIM(IOR.FILEQP), '') IS NOT NULL THEN IOR.FILEQP || '/' || TRIM(IOR.SEQEQP)
                         ELSE TRIM(IOR.SEQEQP) END AS VARCHAR(20)) AS CODEQP,
               EQP.DESEQP, COALESCE(RES.APEUSU, TEC.APEUSU) AS TECEQP,
               CAST(TRUNC(WOR.TARPRE / 60) || ':' || LPAD(MOD(WOR.TARPRE, 60)::TEXT, 2, '0') AS VARCHAR(12))
                    AS TARPREVIR,
               CAST(TRUNC(WOR.COBRAR / 60) || ':' || LPAD(MOD(WOR.COBRAR, 60)::TEXT, 2, '0') AS VARCHAR(12))
                    AS COBRARVIR,
               WSI.DESSIT AS WOR_DESSIT, DOU.NOMDOU,
               CAST(DOU.NUMCRM || CASE WHEN NULLIF(TRIM(DOU.ESTCRM), '') IS NOT NULL AND DOU.ESTCRM <> '0'
                                       THEN '-' || DOU.ESTCRM ELSE '' END AS VARCHAR(30)) AS CODCRM,
               RCT.DATRCT,
               (SELECT MAX(IVO.FILROM || IVO.SEQROM) FROM TT_IVO IVO
                 WHERE IVO.FILPED = IOR.CODFIL AND IVO.TIPPED = IOR.TIPPED AND IVO.NUMPED = IOR.NUMPED
                   AND IVO.NUMITE = IOR.NUMITE) AS CHVROM,
               (SELECT MAX(EAN.CODEAN) FROM TT_EAN EAN
                 WHERE EAN.FILMAT = IOR.FILMAT AND EAN.CODMAT = IOR.CODMAT AND EAN.CODCOR = IOR.CODCOR
                   AND EAN.CODTAM = IOR.CODTAM) AS CODEAN,
               CAST(ENDERECOCOMPLETO(ORC.FILCLI, ORC.CODCLI, IOR.FILEND, IOR.NUMEND) AS VARCHAR(255)) AS CHVEND,
               SLD.QTDEST,
               CASE WHEN IPR.CODSAL IS NOT NULL
                    THEN TRUNC((SLD.QTDEST - COALESCE(SAL.RESERV, 0)) / COALESCE(NULLIF(IPR.FATCON, 0), 1))
                    ELSE SLD.QTDEST - COALESCE(SAL.RESERV, 0) END AS ESTOQUE,
               COALESCE(SAL.RESERV, 0) AS RESERV,
               CAST(CASE WHEN IOR.FLGENC = 'T' AND EXISTS (
                              SELECT 1 FROM TT_IVEXIPE X
                               WHERE X.FILPED = IOR.CODFIL AND X.TIPPED = IOR.TIPPED AND X.NUMPED = IOR.NUMPED
                                 AND X.NUMITE = IOR.NUMITE AND X.FLGEST = 'R')
                         THEN 'T' ELSE 'F' END AS CHAR(1)) AS RECEBEU_ENCOMENDA,
               CAST(CASE WHEN IOR.FLGENC = 'T' AND EXISTS (
                              SELECT 1 FROM TT_IVEXIPE X
                               WHERE X.FILPED = IOR.CODFIL AND X.TIPPED = IOR.TIPPED AND X.NUMPED = IOR.NUMPED
                                 AND X.NUMITE = IOR.NUMITE AND X.FILIPE IS NOT NULL AND X.FLGEST <> 'C')
                         THEN 'T' ELSE 'F' END AS CHAR(1)) AS TEM_PEDIDO,
               CAST(CASE WHEN CFG.ENVIAR_ENTREGA = 'T' THEN
                         CASE IOR.TIPENT WHEN '6' THEN 'Apenas Orçamento' WHEN '0' THEN 'Cliente Leva'
                                         WHEN '4' THEN 'Em Outra Loja' WHEN '1' THEN 'Entrega Direta'
                                         WHEN '5' THEN 'Entrega Futura' WHEN '2' THEN 'Loja Entrega'
                                         WHEN '3' THEN 'Retira no Depósito' WHEN '7' THEN 'Venda sob Encomenda' END
                    END AS VARCHAR(30)) AS DESTIPENT,
               CAST(RPAD(%1, 40) AS VARCHAR(40)) AS LOCALI,
               %2 AS PESBRU, %3 AS PESLIQ,
               MAXI.MAXITE, MAXI.MAXORD,
               FIL.UFLOJA, FIL.REGESP, FIL.CODCID,
               CAST('T' AS CHAR(1)) AS ITEM_INSERIR, CAST('F' AS CHAR(1)) AS INSTAR,
               0 AS DESCONTO_ITEM, 0 AS PERDESCONTO_ITEM
          FROM TT_IOR IOR
          JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.TIPPED = IOR.TIPPED AND ORC.NUMPED = IOR.NUMPED
          JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT
                              AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM
          JOIN TT_PRO PRO ON PRO.FILMAT = IOR.FILMAT AND PRO.CODMAT = IOR.CODMAT
          JOIN TT_GRA GRA ON GRA.FILMAT = IOR.FILMAT AND GRA.CODMAT = IOR.CODMAT
                         AND GRA.CODCOR = IOR.CODCOR AND GRA.CODTAM = IOR.CODTAM
          JOIN TD_FIL FIL ON FIL.CODFIL = ORC.CODFIL
          CROSS JOIN (SELECT MAX(M.NUMITE) AS MAXITE, MAX(M.ORDITE) AS MAXORD
                        FROM TT_IOR M
                       WHERE M.CODFIL = :CODFIL AND M.TIPPED = :TIPPED AND M.NUMPED = :NUMPED%5) MAXI
          CROSS JOIN LATERAL (SELECT CAST(CASE WHEN IOR.FLGEST = 'R' AND COALESCE(IOR.FLGENC, 'F') <> 'T'
                                               THEN 'A' ELSE IOR.FLGEST END AS CHAR(1)) AS FLGEST) SIT
          LEFT JOIN TT_PLA PLA ON PLA.FILPGT = ORC.FILPGT AND PLA.CODPGT = ORC.CODPGT
          LEFT JOIN TT_PRE PRE ON PRE.FILPRE = ORC.FILPRE AND PRE.CODPRE = ORC.CODPRE
                              AND PRE.FILMAT = IOR.FILMAT AND PRE.CODMAT = IOR.CODMAT
                              AND PRE.CODCOR = IOR.CODCOR AND PRE.CODTAM = IOR.CODTAM
          CROSS JOIN LATERAL (SELECT COALESCE(IOR.VLRITE * 100
                                              / NULLIF(COALESCE(NULLIF(PRE.PRECOV, 0), IOR.VLRITE), 0) - 100, 0)
                                     AS TAXDES) DES
          LEFT JOIN TT_CFG CFG ON TRUE
          LEFT JOIN TD_DEP DEP ON DEP.CODTAB = PRO.DEPART
          LEFT JOIN TD_MED UNI ON UNI.CODTAB = IPR.MEDUNI
          LEFT JOIN TD_MED APL ON APL.CODTAB = GRA.UNIAPL
          LEFT JOIN TD_MED EMB ON EMB.CODTAB = GRA.UNIEMB
          LEFT JOIN TD_IRR IRR ON IRR.CODTAB = PRO.RESIRR
          LEFT JOIN (SELECT T.CODTAB, T.RESIPI,
                            CASE WHEN T.RESIPI ~ '^\s*[0-9]+([.,][0-9]+)?\s*$'
                                 THEN REPLACE(TRIM(T.RESIPI), ',', '.')::NUMERIC END AS TAXA
                       FROM TD_IPI T) IPI ON IPI.CODTAB = PRO.RESIPI
          LEFT JOIN TD_TRI TRI ON TRI.CODTRI = PRO.CODTRI
          LEFT JOIN TT_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR AND MAR.ITEMAR = PRO.ITEMAR
          LEFT JOIN TT_SAL SAL ON SAL.CODFIL = ORC.CODFIL AND SAL.FILMAT = IOR.FILMAT AND SAL.CODMAT = IOR.CODMAT
                              AND SAL.CODCOR = IOR.CODCOR AND SAL.CODTAM = IOR.CODTAM AND SAL.CODMUL = IOR.CODMUL
          CROSS JOIN LATERAL (SELECT CASE WHEN EXISTS (
                                              SELECT 1 FROM TT_KIT K
                                                JOIN TT_GRA KG ON KG.FILMAT = K.FILMAT AND KG.CODMAT = K.CODMAT
                                                              AND KG.CODCOR = K.CODCOR AND KG.CODTAM = K.CODTAM
                                               WHERE KG.REFPRO = IPR.REFPRO)
                                          THEN COALESCE(TRUNC(SALDOKIT(AGORA(), IOR.FILMAT, IOR.CODMAT, IOR.CODCOR,
                                                                       IOR.CODTAM, ORC.CODFIL, IOR.CODMUL)), 0)
                                          ELSE COALESCE(SAL.QTDEST, 0) END AS QTDEST) SLD
          LEFT JOIN TT_EQP EQP ON EQP.CODFIL = IOR.FILEQP AND EQP.SEQUEN = IOR.SEQEQP
          LEFT JOIN TT_USU TEC ON TEC.FILUSU = EQP.FILTEC AND TEC.CODUSU = EQP.CODTEC
          LEFT JOIN LATERAL (SELECT W.* FROM TT_WOR W
                              WHERE W.FILPED = IOR.CODFIL AND W.TIPPED = IOR.TIPPED AND W.NUMPED = IOR.NUMPED
                                AND W.NUMITE = IOR.NUMITE
                              ORDER BY W.CODFIL, W.SEQUEN
                              LIMIT 1) WOR ON TRUE
          LEFT JOIN TD_SIT WSI ON WSI.CODTAB = WOR.CODSIT
          LEFT JOIN TT_USU RES ON RES.FILUSU = WOR.FILRES AND RES.CODUSU = WOR.CODRES
          LEFT JOIN TT_DOU DOU ON DOU.CODFIL = IOR.FILDOU AND DOU.SEQUEN = IOR.SEQDOU
          LEFT JOIN TT_RCT RCT ON RCT.CODFIL = IOR.FILRCT AND RCT.SEQUEN = IOR.SEQRCT
%4         WHERE IOR.CODFIL = :CODFIL AND IOR.TIPPED = :TIPPED AND IOR.NUMPED = :NUMPED
           AND IOR.SERITE IS NULL%6) ITE
  LEFT JOIN TT_IUF IUF ON IUF.FILMAT = ITE.FILMAT AND IUF.CODMAT = ITE.CODMAT AND IUF.ESTADO = ITE.UFLOJA
                      AND IUF.REGESP = ITE.REGESP
  LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM
  LEFT JOIN TD_IRE IRE ON IRE.CODTAB = IUF.REDESP
  LEFT JOIN TD_CFP CFP ON CFP.CODTAB = IUF.CODCFP
  LEFT JOIN TT_IMU IMU ON IMU.FILMAT = ITE.FILMAT AND IMU.CODMAT = ITE.CODMAT AND IMU.CODCID = ITE.CODCID
  LEFT JOIN TD_ISS ISS ON ISS.CODTAB = IMU.RESISS
  LEFT JOIN TD_MUL MUL ON MUL.CODTAB = ITE.CODMUL
  LEFT JOIN TD_AMB AMB ON AMB.CODTAB = ITE.CODAMB
  LEFT JOIN TT_DOM DOM ON DOM.CODARQ = 'IOR' AND DOM.NOMCPO = 'TIPENT' AND DOM.CODCHR = ITE.TIPENT
 ORDER BY ITE.SITITE, ITE.ORDITE)"_s;

// The locations of the automatic print: the balance's locations joined with ", ", else the
// product's location.
const QString kLocalizacaoAutomatica =
    uR"(COALESCE(NULLIF(CONCAT_WS(', ', NULLIF(TRIM(SAL.LOCAL1), ''), NULLIF(TRIM(SAL.LOCAL2), ''),
                                          NULLIF(TRIM(SAL.LOCAL3), '')), ''), IPR.LOCALI))"_s;
// The location expression of the history print, where a database function receives the three
// balance locations and the product's one. Like the automatic one, it takes the place of %1 in
// kSqlItens and may use only aliases known there, such as SAL and IPR. The surrounding RPAD and
// cast bring the result to 40 characters, so a longer list of locations is cut.
const QString kLocalizacaoHistorico = uR"(FORMATALOCALIZACAO(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, IPR.LOCALI))"_s;

} // namespace

// The grade item a box sale's item is registered as (the box's row 'B' in use).
const QString &TdmHistoricoOrcamento::JuncaoCaixa()
{
    // Goes in place of %4, after the other joins, because the lateral subquery reads the key of
    // IOR. ORDER BY with LIMIT 1 takes the lowest matching ITI.NUMITE, so an item with several box
    // rows still prints once. Inside, the joins are inner: if one link of the chain from TT_BSC to
    // TT_GRA is missing there is no row, the CX columns are NULL and the weights come from the
    // product.
    static const QString sql = uR"(          LEFT JOIN LATERAL (SELECT BG.PESBRU, BG.PESLIQ, BG.VOLUME
                               FROM TT_BSC BSC
                               JOIN TT_ITI ITI ON ITI.CODFIL = BSC.FILTIN AND ITI.SEQUEN = BSC.SEQTIN
                                              AND ITI.TIPITI = 'B' AND ITI.FLGATI = 'T'
                               JOIN TT_GRAXSC GXS ON GXS.FILITI = ITI.CODFIL AND GXS.SEQITI = ITI.SEQUEN
                                                 AND GXS.NUMITI = ITI.NUMITE
                               JOIN TT_GRA BG ON BG.FILMAT = GXS.FILMAT AND BG.CODMAT = GXS.CODMAT
                                             AND BG.CODCOR = GXS.CODCOR AND BG.CODTAM = GXS.CODTAM
                              WHERE BSC.FILPED = IOR.CODFIL AND BSC.TIPPED = IOR.TIPPED
                                AND BSC.NUMPED = IOR.NUMPED AND BSC.ITEPED = IOR.NUMITE
                              ORDER BY ITI.NUMITE
                              LIMIT 1) CX ON TRUE
)"_s;
    return sql;
}

// Without a connection the queries are created unconnected, and carrega asks for the session
// connection only at the first load. The module can therefore be constructed without touching the
// session.
TdmHistoricoOrcamento::TdmHistoricoOrcamento(QObject *parent) : TdmHistoricoOrcamento(nullptr, parent) {}

// Only the address of the connection is kept, so the connection has to outlive the use of this
// module. With this constructor carrega never turns to the session connection.
TdmHistoricoOrcamento::TdmHistoricoOrcamento(Connection &connection, QObject *parent)
    : TdmHistoricoOrcamento(&connection, parent)
{
}

// The common end of both public constructors; here the connection may be null. It creates the
// objects and sets the fixed statements, but opens nothing: there is no DAV key yet.
TdmHistoricoOrcamento::TdmHistoricoOrcamento(Connection *connection, QObject *parent)
    : QObject(parent), connection_(connection)
{
    setObjectName(u"dmHistoricoOrcamento"_s);
    // A query created here for the print must also be listed in consultasImpressao, since the late
    // connection and the closing before each load both work from that list.
    qrPedido = cria(u"qrPedido"_s, sqlPedido());
    qrDocFis = cria(u"qrDocFis"_s, kSqlDocFis);
    // The item query starts without a statement, because its text depends on the kind of print and
    // on the chosen items; carrega sets it before each opening.
    qrdyn_Item = cria(u"qrdyn_Item"_s, QString());
    qr_Sug = cria(u"qr_Sug"_s, kSqlSugestoes);
    qr_IndCli = cria(u"qr_IndCli"_s, kSqlIndicadores);
    qr_Parentes = cria(u"qr_Parentes"_s, kSqlParentes);
    qr_Contatos = cria(u"qr_Contatos"_s, kSqlContatos);
    qr_Tarefas = cria(u"qr_Tarefas"_s, kSqlTarefas);
    qr_Servicos = cria(u"qr_Servicos"_s, kSqlServicos);
    qr_SrvAdicionais = cria(u"qr_SrvAdicionais"_s, kSqlServicosAdicionais);
    qr_MultVendedor = cria(u"qr_MultVendedor"_s, kSqlVendedores);

    // Each source receives the pointer of its query, so this block has to stay after the one that
    // creates the queries. The pairs are fixed from here on: a new load reopens the same query
    // objects, and the sources need not be linked again.
    dsPedido = new TDataSource(u"dsPedido"_s, qrPedido, this);
    dsDocFis = new TDataSource(u"dsDocFis"_s, qrDocFis, this);
    dsItem = new TDataSource(u"dsItem"_s, qrdyn_Item, this);
    ds_Sug = new TDataSource(u"ds_Sug"_s, qr_Sug, this);
    ds_IndCli = new TDataSource(u"ds_IndCli"_s, qr_IndCli, this);
    ds_Parentes = new TDataSource(u"ds_Parentes"_s, qr_Parentes, this);
    ds_Contatos = new TDataSource(u"ds_Contatos"_s, qr_Contatos, this);
    ds_Tarefas = new TDataSource(u"ds_Tarefas"_s, qr_Tarefas, this);
    ds_Servicos = new TDataSource(u"ds_Servicos"_s, qr_Servicos, this);
    ds_SrvAdicionais = new TDataSource(u"ds_SrvAdicionais"_s, qr_SrvAdicionais, this);
    ds_MultVendedor = new TDataSource(u"ds_MultVendedor"_s, qr_MultVendedor, this);
    // Called last, when the queries and sources above already exist.
    CriaConsultasHistorico();
}

// Gives a query the module's connection, which may still be null at this point, and the object
// name passed by the caller. The returned query is closed, and its parameters are not bound.
Query *TdmHistoricoOrcamento::cria(const QString &nome, const QString &sql)
{
    auto *q = new Query(connection_, this, AccessLayer::UniDAC);
    q->setObjectName(nome);
    // An empty text means that the statement comes later, as for qrdyn_Item, so nothing is set.
    if (!sql.isEmpty())
        q->SQL().SetText(sql);
    return q;
}

// Fills the six markers of kSqlItens: location, gross weight, net weight, box join and the item
// filter twice, once for the subquery MAXI and once for the items themselves. The history flag
// steers all of them together. They must not be mixed, because the weight expression of the
// history print names the alias CX, which exists only when JuncaoCaixa is inserted as well.
QString TdmHistoricoOrcamento::SqlItens(bool historico, const QList<int> &itens)
{
    QStringList numeros;
    for (int n : itens)
        numeros << QString::number(n);
    // the chosen items of the history print (none chosen: no row; the screen never asks so)
    auto escolhidos = [&](const QString &alias) {
        // The automatic print takes every goods item of the DAV, so both filter markers simply
        // disappear.
        if (!historico)
            return QString();
        // For items 2 and 5 the alias M gives " AND M.NUMITE IN (2, 5)", and IOR gives the same
        // filter on the outer rows. MAXITE and MAXORD are thus the highest values among the chosen
        // items, not of the whole DAV. An empty list needs its own text because "IN ()" is not
        // valid SQL. The numbers come from ints and need no quoting, and a repeated number does
        // not repeat a row.
        return numeros.isEmpty() ? u" AND 1 = 0"_s : u" AND %1.NUMITE IN (%2)"_s.arg(alias, numeros.join(u", "_s));
    };
    // a box sale's item weighs what the box's grade item weighs
    auto peso = [&](const QString &coluna) {
        // Both weights come from the same source. As soon as the box row has either of them, the
        // two are read from CX, so a box with only a net weight prints a NULL gross weight instead
        // of mixing in the product's.
        return historico ? u"CASE WHEN CX.PESBRU IS NOT NULL OR CX.PESLIQ IS NOT NULL THEN CX.%1 ELSE IPR.%1 END"_s.arg(coluna)
                         : u"IPR.%1"_s.arg(coluna);
    };
    // Works on a copy, since replace changes the string and kSqlItens is shared. None of the
    // inserted texts contains a marker, so no step alters what an earlier one put in. Discounts
    // come out negative: with a list price of 200, an item value of 180 and quantity 3, TAXDES is
    // 180 * 100 / 200 - 100 = -10, VLRDES is -20 and TOTDES is -60. A missing or zero list price
    // gives TAXDES 0 instead of a division by zero. PRECOV includes the IPI rate: 200 at 10
    // percent is 220, while PRECO stays 200.
    return QString(kSqlItens)
        .replace(u"%1"_s, historico ? kLocalizacaoHistorico : kLocalizacaoAutomatica)
        .replace(u"%2"_s, peso(u"PESBRU"_s))
        .replace(u"%3"_s, peso(u"PESLIQ"_s))
        .replace(u"%4"_s, historico ? JuncaoCaixa() : QString())
        .replace(u"%5"_s, escolhidos(u"M"_s))
        .replace(u"%6"_s, escolhidos(u"IOR"_s));
}

// The automatic print. Leaving the list out is not the same as passing an empty one: here the item
// query returns all goods items, while an empty list in the other overload selects none.
void TdmHistoricoOrcamento::InicializaQuery(const QString &codfil, const QString &tipped, const QString &numped)
{
    carrega(codfil, tipped, numped, false, {});
}

// The history print of the chosen item numbers. The list decides only which goods items are shown;
// their order comes from the statement. The services, tasks and sellers are still those of the
// whole DAV.
void TdmHistoricoOrcamento::InicializaQuery(const QString &codfil, const QString &tipped, const QString &numped,
                                            const QList<int> &itens)
{
    carrega(codfil, tipped, numped, true, itens);
}

// The one list of the queries that carrega manages. A query missing from it would stay without a
// connection in a module made without one, and would keep the rows of the previous DAV open during
// the next load.
QList<Query *> TdmHistoricoOrcamento::consultasImpressao() const
{
    return {qrPedido,    qrDocFis,    qrdyn_Item,  qr_Sug,           qr_IndCli,       qr_Parentes,
            qr_Contatos, qr_Tarefas,  qr_Servicos, qr_SrvAdicionais, qr_MultVendedor};
}

// Also runs at the start of the first load, when none of these queries has been opened yet. The
// query objects, their statements and their data sources remain for the next load.
void TdmHistoricoOrcamento::Fecha()
{
    for (Query *q : consultasImpressao())
        q->Close();
}

// Each load starts from closed queries and ends with those of the chosen print open. An exception
// on the way leaves the queries opened so far open and the later ones closed; the next call closes
// them again before it begins.
void TdmHistoricoOrcamento::carrega(const QString &codfil, const QString &tipped, const QString &numped,
                                    bool historico, const QList<int> &itens)
{
    // the session connection of the program when the module was made without one
    if (!connection_) {
        // Stored in the member, so this happens once and later loads keep the same connection. The
        // queries were created with a null connection and do not follow the member, so each has to
        // be given it here.
        connection_ = &SessionConnection();
        for (Query *q : consultasImpressao())
            q->SetConnection(connection_);
    }
    // Closing everything before the first statement runs means that a DAV that is not found cannot
    // leave the items or client of the previous one on display.
    Fecha();
    // the key as given, on every statement: blanks and zeros are part of it
    auto chave = [&](Query *q, const QString &filial, const QString &tipo, const QString &numero) {
        // The three values are the same for every statement; only the parameter names differ,
        // because some tables hold the DAV's branch as FILPED and their own as CODFIL. Each name
        // is set once even where the statement uses it in several places, as the item and seller
        // statements do.
        q->ParamByName(filial).SetAsString(codfil);
        q->ParamByName(tipo).SetAsString(tipped);
        q->ParamByName(numero).SetAsString(numped);
    };

    // The header has to come before the rest: the client key is read from its row. In this row
    // FLGEST shows 'R' as 'A', and the stored value is in OLD_FLGEST.
    chave(qrPedido, u"CODFIL"_s, u"TIPPED"_s, u"NUMPED"_s);
    qrPedido->Open();
    // Ends the load before any detail query is opened. The message joins the key parts without
    // separators: "001", "O" and "000123" read "DAV 001O000123 não encontrado."
    if (qrPedido->IsEmpty())
        throw EDatabaseError(u"DAV %1 não encontrado."_s.arg(codfil + tipped + numped));
    // The client is identified by its own branch and code, which need not be the DAV's branch, so
    // codfil cannot stand in for filcli in the client queries below.
    const QString filcli = qrPedido->FieldByName(u"FILCLI"_s).AsString();
    const QString codcli = qrPedido->FieldByName(u"CODCLI"_s).AsString();

    chave(qrDocFis, u"CODFIL"_s, u"TIPPED"_s, u"NUMPED"_s);
    qrDocFis->Open();

    // The text is set before the key, since the parameters belong to the statement; on the first
    // load the query has no text at all. It is rebuilt every time because the previous load may
    // have been the other kind of print or had other items.
    qrdyn_Item->SQL().SetText(SqlItens(historico, itens));
    chave(qrdyn_Item, u"CODFIL"_s, u"TIPPED"_s, u"NUMPED"_s);
    // Rows come sorted by the description in SITITE and then by ORDITE, so items of the same
    // situation stand together. A reserved item ('R') counts as open ('A') unless FLGENC is 'T'.
    // Where CODSAL is set, ESTOQUE is counted in whole units of FATCON: a balance of 50 with 8
    // reserved and a factor of 12 gives 42 / 12, cut to 3. Service items, those with SERITE
    // filled, are left to qr_Servicos.
    qrdyn_Item->Open();

    qr_Sug->Open();
    // These three depend on the client and not on the DAV, so they take the key read from the
    // header instead of going through chave.
    for (Query *q : {qr_IndCli, qr_Parentes, qr_Contatos}) {
        q->ParamByName(u"FILCLI"_s).SetAsString(filcli);
        q->ParamByName(u"CODCLI"_s).SetAsString(codcli);
        q->Open();
    }
    chave(qr_Tarefas, u"FILPED"_s, u"TIPPED"_s, u"NUMPED"_s);
    qr_Tarefas->Open();
    // The names are in lower case here because kSqlServicos writes its parameters that way.
    chave(qr_Servicos, u"codfil"_s, u"tipped"_s, u"numped"_s);
    qr_Servicos->Open();
    // the automatic print leaves the additional services out
    if (historico) {
        // In the automatic print this query stays closed after Fecha, which is not the same as
        // open and empty; code that reads it has to allow for that.
        chave(qr_SrvAdicionais, u"FILPED"_s, u"TIPPED"_s, u"NUMPED"_s);
        qr_SrvAdicionais->Open();
    }
    // The same three parameters serve both halves of the union: the registered sellers, and the
    // header's seller when he is not among them. A DAV without rows in TT_VDD therefore still
    // gives one row, with type 'P'.
    chave(qr_MultVendedor, u"FILPED"_s, u"TIPPED"_s, u"NUMPED"_s);
    qr_MultVendedor->Open();
}
