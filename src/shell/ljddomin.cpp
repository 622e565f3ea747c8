/*
 * Fills combo boxes from numbered lists, where a list is a SELECT stored in a constant table. A
 * fill finds the statement by the list's number, puts the caller's filter in at the %MACRO% mark,
 * runs it on the session connection and turns the rows into pairs of description and code. The
 * combo shows the description and keeps the code as item data, and its value is read and set by
 * that code, not by the shown text. Nothing is remembered between fills: the query is local to the
 * call, and a refill has to save the chosen code itself.
 */
#include "shell/ljddomin.h"

#include "foundation/ljufnger_geral.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"

#include <QComboBox>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// One row of the table. Callers pass the list's number, and that number is also the row's
// position, so a new list goes at the end with the next number; a row put in the middle would
// shift those after it and make them unreachable.
struct ListaDominio {
    // Must equal the row's index in the table. Lista compares the two and treats a row that does
    // not match as missing.
    int numero;
    // A view that owns no characters. The table gives it string literals, which live as long as
    // the program.
    QLatin1StringView nome;
    // The first three columns have fixed roles: description, active flag ('T' for active) and
    // code. Further columns, such as TIPCOB in list 20, are not read by the fills. %MACRO% marks
    // where a filter may go and is not SQL, so a text that has it must pass through TextoFiltrado
    // before it is run. Lists such as 35 and 74 have no mark and run as they stand.
    QString texto;
};

// The statement of each list, as stored in the data module.
const QList<ListaDominio> &Listas()
{
    // Some statements have columns with a hidden purpose. Lists 27 and 28 select their order
    // column fifth because they sort by position, with ORDER BY 5,1. List 126 adds ' -->
    // Desativado' in SQL and gives 'T' as its flag, so the fill does not add the mark again; its
    // code ends in T or F and so differs from the code list 55 gives the same user. List 120
    // groups codes by their first four characters and takes the name of the smallest: 84011000 "A"
    // and 84012000 "B" give "8401 (A)", since SUBSTR from 9 skips the padded code.
    static const QList<ListaDominio> listas = {
    {0, "Classe1"_L1, u"SELECT CLASS1, CL1ATI, CODTAB FROM TD_CL1 %MACRO% ORDER BY 1"_s},
    {1, "Classe2"_L1, u"SELECT CLASS2, CL2ATI, CODTAB FROM TD_CL2 %MACRO% ORDER BY 1"_s},
    {2, "Classe3"_L1, u"SELECT CLASS3, CL3ATI, CODTAB FROM TD_CL3 %MACRO% ORDER BY 1"_s},
    {3, "Classe4"_L1, u"SELECT CLASS4, CL4ATI, CODTAB FROM TD_CL4 %MACRO% ORDER BY 1"_s},
    {4, "Departamento"_L1, u"SELECT DESDEP, DEPATI, CODTAB FROM TD_DEP %MACRO% ORDER BY 1"_s},
    {5, "Etiqueta"_L1, u"SELECT DESETI, ETIATI, CODTAB FROM TD_ETI %MACRO% ORDER BY 1"_s},
    {6, "Sazonalidade"_L1, u"SELECT DESSAZ, SAZATI, CODTAB FROM TD_SAZ %MACRO% ORDER BY 1"_s},
    {7, "UniMedida"_L1, u"SELECT UNIMED, MEDATI, CODTAB FROM TD_MED %MACRO% ORDER BY 1"_s},
    {8, "ICMS"_L1, u"SELECT RESICM, ICMATI, CODTAB FROM TD_ICM %MACRO% ORDER BY 1"_s},
    {9, "IPI"_L1, u"SELECT RESIPI, IPIATI, CODTAB FROM TD_IPI %MACRO% ORDER BY 1"_s},
    {10, "ISS"_L1, u"SELECT RESISS, ISSATI, CODTAB FROM TD_ISS %MACRO% ORDER BY 1"_s},
    {11, "IRRF"_L1, u"SELECT RESIRR, IRRATI, CODTAB FROM TD_IRR %MACRO% ORDER BY 1"_s},
    {12, "ICMS_CE"_L1, u"SELECT ICMSES, ES_ATI, CODTAB FROM TD_IES %MACRO% ORDER BY 1"_s},
    {13, "ICMS_ME"_L1, u"SELECT ICMSME, ME_ATI, CODTAB FROM TD_IME %MACRO% ORDER BY 1"_s},
    {14, "ICMS_BR"_L1, u"SELECT ICMSRE, RE_ATI, CODTAB FROM TD_IRE %MACRO% ORDER BY 1"_s},
    {15, "ICMS_BR_2"_L1, u"SELECT ICMSRE|| ' (revenda) ' || REDCON || ' (cons. final)', RE_ATI,CODTAB FROM TD_IRE %MACRO% ORDER BY 1"_s},
    {16, "ICMS_7"_L1, u"SELECT ICMSR1, R1_ATI, CODTAB FROM TD_IR1 %MACRO% ORDER BY 1"_s},
    {17, "ICMS_12"_L1, u"SELECT ICMSR2, R2_ATI, CODTAB FROM TD_IR2 %MACRO% ORDER BY 1"_s},
    {18, "Tributario"_L1, u"SELECT CODTRI, TRIATI, CODTAB FROM TD_TRI %MACRO% ORDER BY 1"_s},
    {19, "Fiscal"_L1, u"SELECT CODFIS, FISATI, CODTAB FROM TD_FIS %MACRO% ORDER BY 1"_s},
    {20, "Cobranca"_L1, u"SELECT DESCOB, COBATI, CODTAB, TIPCOB FROM TD_COB %MACRO% ORDER BY 1"_s},
    {21, "Moeda"_L1, u"SELECT DESMOE, MOEATI, CODTAB FROM TD_MOE %MACRO% ORDER BY 1"_s},
    {22, "ListaGrade"_L1, u"SELECT NOMGRA, GRAATI, CODTAB FROM TD_GRA %MACRO% ORDER BY 1"_s},
    {23, "Categ1"_L1, u"SELECT NOMCT1, CT1ATI, CODTAB FROM TD_CT1 %MACRO% ORDER BY NOMCT1"_s},
    {24, "Setor"_L1, u"SELECT DESSET, SETATI, CODTAB FROM TD_SET %MACRO% ORDER BY 1"_s},
    {25, "Categ2"_L1, u"SELECT NOMCT2, CT2ATI, CODTAB FROM TD_CT2 %MACRO% ORDER BY NOMCT2"_s},
    {26, "Categ3"_L1, u"SELECT NOMCT3, CT3ATI, CODTAB FROM TD_CT3 %MACRO% ORDER BY NOMCT3"_s},
    {27, "Divisao"_L1, u"SELECT DIV.NOMEXT, GRA.GRAATI, DIV.CODITE, GRA.CODTAB, DIV.ORDDIV FROM TD_GRA GRA, TT_DIV DIV WHERE DIV.CODDIV = GRA.CODDIV %MACRO% ORDER BY 5,1"_s},
    {28, "Subdivisao"_L1, u"SELECT SUB.NOMEXT, GRA.GRAATI, SUB.CODITE, GRA.CODTAB, SUB.ORDSUB FROM TD_GRA GRA, TT_SUB SUB WHERE SUB.CODSUB = GRA.CODSUB %MACRO% ORDER BY 5,1"_s},
    {29, "CentroCusto"_L1, u"SELECT CENCUS, CUSATI, CODTAB FROM TD_CUS %MACRO% WHERE CUSATI = 'T' ORDER BY 1"_s},
    {30, "Serie"_L1, u"SELECT CODSER || ' - ' || DESSER,SERATI,CODSER FROM TD_SER %MACRO% ORDER BY 1"_s},
    {31, "Filial"_L1, u"SELECT CODFIL||' ('||NOMFIL||')' AS NOMFIL,FILATI,CODFIL FROM TD_FIL %MACRO% ORDER BY 3,1"_s},
    {32, "Lancamento"_L1, u"SELECT DESLAN||' ('||SINLAN||')' AS DESLAN,LANATI,CODTAB FROM TD_LAN %MACRO% ORDER BY 1"_s},
    {33, "Cartao"_L1, u"SELECT DESOUT, CARATI, CODTAB FROM TD_CAR %MACRO% ORDER BY 1"_s},
    {34, "Concor"_L1, u"SELECT NOMCNC, CNCATI, CODTAB FROM TD_CNC %MACRO% ORDER BY 1"_s},
    {35, "Resultado"_L1, u"SELECT RESULT,ROSATI,CODTAB FROM TD_ROS ORDER BY RESULT"_s},
    {36, "TipDoc"_L1, u"SELECT TIPDOC||' ('||DESDOC||')' AS DESDOC,DOCATV,TIPDOC FROM TD_DOC %MACRO% ORDER BY 3,1"_s},
    {37, "Grupo"_L1, u"SELECT DESGRU, GRUATI, CODTAB FROM TD_GRU %MACRO% ORDER BY 1"_s},
    {38, "CentroResultado"_L1, u"SELECT DESCTR, CTRATI, CODTAB FROM TD_CTR %MACRO% ORDER BY 1"_s},
    {39, "Usuario"_L1, u"SELECT APEUSU, 'T', APEUSU FROM TT_USU %MACRO% ORDER BY 1"_s},
    {40, "Coletor"_L1, u"SELECT NOMCOL, COLATI, CODTAB FROM TD_COL %MACRO% ORDER BY 1"_s},
    {41, "DocPagar"_L1, u"SELECT DESDOP, DOPATI, CODTAB FROM TD_DOP %MACRO% ORDER BY 1"_s},
    {42, "DocReceber"_L1, u"SELECT DESCTR, CTRATI, CODTAB FROM TD_CTR %MACRO% ORDER BY 1"_s},
    {43, "DCLATAR"_L1, u"SELECT DESCLT,'T',CODTAB FROM TD_CLT %MACRO% ORDER BY DESCLT"_s},
    {44, "DJusAtr"_L1, u"SELECT DESJUS,'T',CODTAB FROM TD_JUS %MACRO% ORDER BY DESJUS"_s},
    {45, "Modulo"_L1, u"SELECT MODULO,'T',CODTAB FROM TD_MOD %MACRO% ORDER BY MODULO"_s},
    {46, "Financeira"_L1, u"SELECT DESFIN, FINATI, CODTAB FROM TD_FIN %MACRO% ORDER BY 1"_s},
    {47, "Conta"_L1, u"SELECT CTA.TITCTA,'T', CTB.FILCTA||CTB.SEQCTA||CTB.TIPCTA FROM TT_CTA CTA, TT_CTB CTB WHERE CTB.FILCTA = CTA.CODFIL AND CTB.SEQCTA = CTA.SEQUEN AND CTB.TIPCTA = CTA.TIPCTA %MACRO% ORDER BY 1"_s},
    {48, "GrauJuridicoFinanceiro"_L1, u"SELECT DESCON, CONATI, CODTAB FROM TD_CON WHERE TIPCON = 'J' %MACRO% ORDER BY 1"_s},
    {49, "TipoVeiculo"_L1, u"SELECT DESVTP, VTPATI, CODTAB FROM TD_VTP %MACRO% ORDER BY 1"_s},
    {50, "CorVeiculo"_L1, u"SELECT DESCOR, CORATI, CODTAB FROM TD_VCR %MACRO% ORDER BY 1"_s},
    {51, "DDesconto"_L1, u"SELECT TIPDES,'T',CODTAB FROM TD_DES %MACRO% ORDER BY TIPDES"_s},
    {52, "Liberacao"_L1, u"SELECT DESLIB,'T',CODTAB FROM TD_LIB %MACRO% ORDER BY DESLIB"_s},
    {53, "UF"_L1, u"SELECT NOMEST,ESTATI,ESTADO,PERREP FROM TD_EST %MACRO% ORDER BY 1"_s},
    {54, "VendasPerdidas"_L1, u"SELECT MOTVPE, VPEATI, CODTAB FROM TD_VPE %MACRO% ORDER BY 1"_s},
    {55, "Vendedor"_L1, u"SELECT APEUSU, 'T',FILUSU||CODUSU FROM TT_USU %MACRO% ORDER BY 1"_s},
    {56, "ContasNum"_L1, u"SELECT TITCTA,'T',CODFIL||'*'||SEQUEN||'*'||TIPCTA AS XUNXO FROM TT_CTA WHERE TIPCTA = 'N' order by titcta"_s},
    {57, "ContasGer"_L1, u"SELECT TITCTA,'T',CODFIL||'*'||SEQUEN||'*'||TIPCTA AS XUNXO FROM TT_CTA WHERE TIPCTA = 'G'"_s},
    {58, "ContasGerNum"_L1, u"SELECT TITCTA,'T',CODFIL||'*'||SEQUEN||'*'||TIPCTA AS CODTAB FROM TT_CTA WHERE TIPCTA IN ('N','G') ORDER BY 1"_s},
    {59, "Homologacao"_L1, u"SELECT DESHOM,'T',CODHOM FROM TD_HOM %MACRO% ORDER BY DESHOM"_s},
    {60, "Natureza"_L1, u"SELECT NATURE, NATATI, CODTAB FROM TD_NAT %MACRO% ORDER BY NATURE"_s},
    {61, "Fluxo"_L1, u"SELECT DESDOM,'T',CODCHR FROM TT_DOM %MACRO% ORDER BY DESDOM"_s},
    {62, "Portador"_L1, u"SELECT DESCOB, COBATI, CODTAB FROM TD_COB WHERE GERTIT = 'T' %MACRO% ORDER BY 1"_s},
    {63, "Banco"_L1, u"SELECT NBANCO, BCOATI, CBANCO FROM TD_BCO %MACRO% ORDER BY 1"_s},
    {64, "Carteira"_L1, u"SELECT DESCCB, CCBATI, CODTAB FROM TD_CCB %MACRO% ORDER BY 1"_s},
    {65, "CarteiraBancos"_L1, u"SELECT DESCRB, 'T', CODTAB FROM TT_CRB %MACRO% ORDER BY 1"_s},
    {66, "Especie"_L1, u"SELECT DESECB, ECBATI, CODTAB FROM TD_ECB %MACRO% ORDER BY 1"_s},
    {67, "Instrucoes"_L1, u"SELECT DESINS, INSATI, CODTAB FROM TD_INS %MACRO% ORDER BY 1"_s},
    {68, "SubEstoque"_L1, u"SELECT DESMUL, MULATI, CODTAB FROM TD_MUL %MACRO% ORDER BY 1"_s},
    {69, "Severidade"_L1, u"SELECT DESPRI, PRIATI, CODTAB FROM TD_PRI %MACRO% ORDER BY DESPRI"_s},
    {70, "Funcionalidade"_L1, u"SELECT DESFUN, FUNATI, CODTAB FROM TD_FUN %MACRO% ORDER BY DESFUN"_s},
    {71, "ClassifChamado"_L1, u"SELECT DESCWS, CWSATI,CODTAB FROM TD_CWS %MACRO% WHERE TIPCWS in ('A','S') ORDER BY DESCWS"_s},
    {72, "ClassifWorkflow"_L1, u"SELECT DESCWS, CWSATI,CODTAB FROM TD_CWS %MACRO% WHERE TIPCWS in ('A','W') ORDER BY DESCWS"_s},
    {73, "TipoConta"_L1, u"SELECT DESCCC, CCCATI, CODTAB FROM TD_CCC %MACRO% ORDER BY DESCCC"_s},
    {74, "Bico"_L1, u"SELECT ('Filial '||BIC.FILBIC||' - Bomba '||BOM.NUMBOM||' - Bico '||BIC.SEQBOM) AS DESBIC, BIC.BICATV, BIC.CODTAB FROM TD_BIC BIC INNER JOIN TD_BOM BOM ON BOM.CODTAB = BIC.CODBOM ORDER BY BIC.FILBIC, BOM.NUMBOM, BIC.SEQBOM"_s},
    {75, "ECF"_L1, u"SELECT NUMECF, ECFATI, CODTAB FROM TD_ECF %MACRO%"_s},
    {76, "CFP"_L1, u"SELECT DESCFP, CFPATI, CODTAB FROM TD_CFP %MACRO%"_s},
    {77, "Situacao"_L1, u"SELECT DESSIT, SITATI, CODTAB FROM TD_SIT %MACRO% ORDER BY DESSIT"_s},
    {78, "CFO"_L1, u"SELECT DESCFO, CFOATI, CODTAB FROM TD_CFO %MACRO%"_s},
    {79, "LPC"_L1, u"SELECT DESLPC, LPCATI, CODTAB FROM TD_LPC %MACRO% ORDER BY 1"_s},
    {80, "SituacaoItemOrcamento"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'IOR' AND NOMCPO = 'FLGEST' ORDER BY DESDOM"_s},
    {81, "UsoCta"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'CTA' AND NOMCPO = 'USOCTA' %MACRO% ORDER BY 1"_s},
    {82, "TipoEntrega"_L1, u"SELECT DESENT, ENTATI, TIPENT FROM TD_ENT %MACRO% ORDER BY DESENT"_s},
    {83, "SitRom"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'ROM' AND NOMCPO = 'FLGEST' %MACRO% ORDER BY 1"_s},
    {84, "SitIvo"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'IVO' AND NOMCPO = 'FLGEST' %MACRO% ORDER BY 1"_s},
    {85, "Regiao"_L1, u"SELECT REGIAO, REGATI, CODTAB FROM TD_REG %MACRO% ORDER BY 1"_s},
    {86, "Operadora"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'IITF' AND NOMCPO = 'OPERAD' %MACRO% ORDER BY 1"_s},
    {87, "PlanoPgto"_L1, u"SELECT pla.DESPGT, 'T' AS ATIVO, COALESCE(pla.FILPGT,'')||COALESCE(pla.CODPGT,'') as FILCODPLA FROM TT_PLA pla WHERE COALESCE(pla.SIGNAT,0) >= 0 AND pla.APLICA IN (0,2) AND (pla.PROPOR IS NULL OR pla.PROPOR = 'F') AND pla.renego = 'F' ORDER BY pla.APEPGT"_s},
    {88, "SitFat"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'RAT' AND NOMCPO = 'SITFAT' %MACRO% ORDER BY 1"_s},
    {89, "TipoMon"_L1, u"SELECT DESMON, MONATI, CODTAB FROM TD_MON %MACRO% ORDER BY DESMON"_s},
    {90, "TipTed"_L1, u"SELECT DESTED, TEDATI, CODTAB FROM TD_TED %MACRO% ORDER BY 1"_s},
    {91, "CNAE"_L1, u"SELECT CODNAE||' - '||NOMNAE AS NOME, 'T', SECNAE FROM TT_NAE %MACRO% ORDER BY CODNAE"_s},
    {92, "SITIPI"_L1, u"SELECT DESDOM, 'T', CODSTR FROM TT_DOM WHERE CODARQ = 'PRO' AND NOMCPO = 'SITIPI' ORDER BY CODSTR"_s},
    {93, "SITPIS"_L1, u"SELECT CODSTR||' - '||DESDOM, 'T', CODSTR FROM TT_DOM WHERE CODARQ = 'PRO' AND NOMCPO = 'SITPIS' ORDER BY CODSTR"_s},
    {94, "SITCOF"_L1, u"SELECT CODSTR||' - '||DESDOM, 'T', CODSTR FROM TT_DOM WHERE CODARQ = 'PRO' AND NOMCPO = 'SITCOF' ORDER BY CODSTR"_s},
    {95, "NCM"_L1, u"SELECT CODNCM||' ('||NOMNCM||')' AS NOME, FLGATI, CODNCM FROM TT_NCM %MACRO% ORDER BY CODNCM"_s},
    {96, "CODSRV"_L1, u"SELECT CODSRV||' - '||DESSRV AS NOME, 'T', CODSRV FROM TT_SRV WHERE SRVATI <> 'F' AND NIVSRV <> 1 ORDER BY CODSRV"_s},
    {97, "CODBOM"_L1, u"SELECT CAST(NUMBOM ||CASE WHEN MODELO IS NOT NULL THEN ' - ' || MODELO ELSE '' END AS VARCHAR(254)), BOMATI, CODTAB FROM TD_BOM ORDER BY CODTAB"_s},
    {98, "CODFCE"_L1, u"SELECT CAST(CODFCE || ' - ' || DESFCE AS VARCHAR(254)) AS NOME,'T',CODFCE FROM TD_FCE"_s},
    {99, "Pais"_L1, u"SELECT DESPAI, 'T', CODPAI FROM TD_PAI %MACRO% ORDER BY DESPAI"_s},
    {100, "CODFPS"_L1, u"SELECT CAST(CODFPS || ' - ' || DESFPS AS VARCHAR(254)) AS NOME,'T',CODFPS FROM TD_FPS"_s},
    {101, "CODMNF"_L1, u"SELECT CAST(CODMNF || ' - ' || DESMNF AS VARCHAR(254)) AS NOME,'T',CODMNF FROM TD_MNF WHERE 1=1 %MACRO% ORDER BY CODMNF"_s},
    {102, "CODTRI"_L1, u"SELECT CODTRI,'T',CODTAB FROM TD_TRI ORDER BY CODTRI"_s},
    {103, "CODANP"_L1, u"SELECT NOMANP || ' - (' || CODANP|| ')' AS NOME_ANP,'T', CODANP FROM TT_ANP"_s},
    {104, "ORIPRO"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'PRO' AND NOMCPO = 'ORIPRO' ORDER BY DESDOM"_s},
    {105, "TarefaModelo"_L1, u"SELECT DESTAR, 'T', CODFIL || SEQUEN AS CODIGO FROM TT_WOR WHERE MODELO = 'T' ORDER BY DESTAR"_s},
    {106, "LAYPAD"_L1, u"SELECT DESDOM, 'T', CODINT FROM TT_DOM WHERE CODARQ = 'BXC' AND NOMCPO = 'LAYPAD' ORDER BY DESDOM"_s},
    {107, "Protocolo"_L1, u"Select desdom, 'T', codchr From TT_DOM Where codarq = 'PTC' and nomcpo = 'TIPPTC'"_s},
    {108, "UF2"_L1, u"SELECT NOMEST, ESTATI, ESTADO FROM TD_EST ORDER BY NOMEST"_s},
    {109, "MVA"_L1, u"Select DESDOM, 'T', CODCHR From TT_DOM Where codarq = 'MVA' and nomcpo = 'TIPOPE'"_s},
    {110, "DESRTT"_L1, u"SELECT DESRTT, 'T',CODTAB FROM TD_RTT WHERE TIPCTA_DRTT = 'G' ORDER BY DESRTT"_s},
    {111, "SitECo"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'ORC' AND NOMCPO = 'FLGECO' ORDER BY DESDOM"_s},
    {112, "SitRDV"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'RDV' AND NOMCPO = 'TIPRDV' ORDER BY DESDOM"_s},
    {113, "MEIO_ESTAC"_L1, u"SELECT DESCAR,'T',CODTAB FROM TD_OUT ORDER BY CODTAB"_s},
    {114, "IUF"_L1, u"SELECT ESTADO, ESTATI, ESTADO AS CODIGO FROM TD_EST %MACRO% ORDER BY ESTADO"_s},
    {115, "SITPIS_NAT"_L1, u"SELECT CODSTR||' - '||DESDOM, 'T', CODSTR FROM TT_DOM WHERE CODARQ = 'DNAT' AND NOMCPO = 'SITPIS' ORDER BY CODSTR"_s},
    {116, "SITCOF_NAT"_L1, u"SELECT CODSTR||' - '||DESDOM, 'T', CODSTR FROM TT_DOM WHERE CODARQ = 'DNAT' AND NOMCPO = 'SITCOF' ORDER BY CODSTR"_s},
    {117, "SITPIS_ICO"_L1, u"SELECT CODSTR||' - '||DESDOM, 'T', CODSTR FROM TT_DOM WHERE CODARQ = 'ICO' AND NOMCPO = 'SITPIS' ORDER BY CODSTR"_s},
    {118, "SITCOF_ICO"_L1, u"SELECT CODSTR||' - '||DESDOM, 'T', CODSTR FROM TT_DOM WHERE CODARQ = 'ICO' AND NOMCPO = 'SITCOF' ORDER BY CODSTR"_s},
    {119, "TipoEntidade"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'CLI' AND NOMCPO = 'DETTIP' ORDER BY CODSTR"_s},
    {120, "NCM2"_L1, u"SELECT SUBSTR(CODNCM,1,4)||' ('||SUBSTR(MIN(RPAD(TO_CHAR(CODNCM),8,' ')||NOMNCM),9)||')' AS NOME, MAX(FLGATI) AS FLGATI, SUBSTR(CODNCM,1,4) AS CODNCM FROM TT_NCM %MACRO% GROUP BY SUBSTR(CODNCM,1,4) ORDER BY SUBSTR(CODNCM,1,4)"_s},
    {121, "NATBCC"_L1, u"SELECT CAST(CODSTR || ' - ' || DESDOM AS VARCHAR(254)) AS NOME, 'T', CODSTR FROM TT_DOM WHERE CODARQ = 'PRO' AND NOMCPO = 'NATBCC' ORDER BY CODSTR"_s},
    {122, "NATFRE"_L1, u"SELECT CAST(CODCHR || ' - ' || DESDOM AS VARCHAR(254)) AS NOME, 'T', CODCHR FROM TT_DOM %MACRO% WHERE CODARQ = 'COM' AND NOMCPO = 'NATFRE' ORDER BY CODCHR"_s},
    {123, "ProdutosPorCartoes"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'GRAC' AND NOMCPO = 'TIPCAR' ORDER BY DESDOM"_s},
    {124, "DSAD"_L1, u"SELECT DESSAD, 'T', CODTAB FROM TD_SAD WHERE SADATI = 'T' %MACRO% ORDER BY DESSAD"_s},
    {125, "FinalidadeTblPrc"_L1, u"SELECT DESDOM, 'T', CODINT, (CASE WHEN CODINT = 2 THEN 1 ELSE 0 END) AS ORDEM FROM TT_DOM WHERE CODARQ = 'TPR' AND NOMCPO = 'VAREJO' ORDER BY ORDEM, CODINT"_s},
    {126, "VendedorSituacao"_L1, u"SELECT CAST(CASE WHEN COALESCE(SIGNAT,0) >= 0 THEN APEUSU ELSE APEUSU||' --> Desativado' END AS VARCHAR(25)) AS APEUSU, 'T', FILUSU||CODUSU||CAST(CASE WHEN COALESCE(SIGNAT,0) >= 0 THEN 'T' ELSE 'F' END AS CHAR(1)) AS CHAVE FROM TT_USU ORDER BY 1"_s},
    {127, "DSTF"_L1, u"SELECT DESSTF, 'T', CODTAB FROM TD_STF WHERE STFATI = 'T' ORDER BY DESSTF"_s},
    {128, "DRGC"_L1, u"SELECT CAST(CODTAB || ' - ' || DESRGC AS VARCHAR(254)) AS NOME, RGCATI, CODTAB FROM TD_RGC WHERE RGCATI = 'T' ORDER BY 1"_s},
    {129, "PoliticaFrete"_L1, u"SELECT DESFRE, 'T', CODTAB FROM TD_FRE WHERE FREATI = 'T' %MACRO% ORDER BY DESFRE"_s},
    {130, "DPES"_L1, u"SELECT DESPES, 'T', CODTAB FROM TD_PES WHERE PESATI = 'T' %MACRO% ORDER BY DESPES"_s},
    {131, "DVEI"_L1, u"SELECT PLACAS, 'T', CODTAB FROM TD_VEI WHERE VEIATI = 'T' %MACRO% ORDER BY PLACAS"_s},
    {132, "SUBTRI"_L1, u"SELECT CODCHR||' - '||DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'IUF' AND NOMCPO = 'SUBTRI' ORDER BY CODSTR"_s},
    {133, "Classe_ABC"_L1, u"SELECT CAST(DESDOM AS CHAR(1)), 'T', CODINT FROM TT_DOM WHERE CODARQ = 'PRO' AND NOMCPO = 'CLSABC' ORDER BY CODINT"_s},
    {134, "Classe_XYZ"_L1, u"SELECT CAST(DESDOM AS CHAR(1)), 'T', CODINT FROM TT_DOM WHERE CODARQ = 'PRO' AND NOMCPO = 'CLSXYZ' ORDER BY CODINT"_s},
    {135, "RegraClasseABC"_L1, u"select Cast(DESDOM as VARCHAR(20)), 'T', CODINT from TT_DOM where CODARQ = 'CFG' and NOMCPO = 'REGRA_CLSABC' order by CODINT"_s},
    {136, "RegraClasseXYZ"_L1, u"select Cast(DESDOM as VARCHAR(20)), 'T', CODINT from TT_DOM where CODARQ = 'CFG' and NOMCPO = 'REGRA_CLSXYZ' order by CODINT"_s},
    {137, "TIPDIA_FLUXO"_L1, u"SELECT CAST(DESDOM AS varCHAR(20)), 'T',CODCHR FROM TT_DOM WHERE CODARQ = 'CFG' AND NOMCPO = 'TIPDIA_FLUXO' ORDER BY CODSTR"_s},
    {138, "GIRO_ESTOQUE"_L1, u"SELECT CAST(DESDOM AS varCHAR(30)), 'T',CODCHR FROM TT_DOM WHERE CODARQ = 'CFG' AND NOMCPO = 'GIRO_ESTOQUE' ORDER BY CODSTR"_s},
    {139, "DNIV"_L1, u"SELECT DESNIV, NIVATI, CODTAB AS CODNIV FROM TD_NIV WHERE NIVATI = 'T' %MACRO% ORDER BY DESNIV"_s},
    {140, "TIPDIA_ELASTICIDADE"_L1, u"SELECT CAST(DESDOM AS varCHAR(30)), 'T',CODCHR FROM TT_DOM WHERE CODARQ = 'CFG' AND NOMCPO = 'TIPDIA_ELASTICIDADE' ORDER BY CODSTR"_s},
    {141, "TIPDIA_VDU_PP"_L1, u"SELECT CAST(DESDOM AS varCHAR(30)), 'T',CODCHR FROM TT_DOM WHERE CODARQ = 'CFG' AND NOMCPO = 'TIPDIA_VDU_PP' ORDER BY CODSTR"_s},
    {142, "REGRA_MEDIA_VENDAS"_L1, u"SELECT CAST(DESDOM AS varCHAR(30)), 'T',CODCHR FROM TT_DOM WHERE CODARQ = 'CFG' AND NOMCPO = 'REGRA_MEDIA_VENDAS' ORDER BY CODCHR"_s},
    {143, "CK4G_REGRA_ATUALIZACAO"_L1, u"SELECT CAST(DESDOM AS varCHAR(30)), 'T',CODCHR FROM TT_DOM WHERE CODARQ = 'CFG' AND NOMCPO = 'CK4G_REGRA_ATUALIZACAO' ORDER BY CODCHR"_s},
    {144, "SEMESTLOTE"_L1, u"select Cast(DESDOM as VARCHAR(30)), 'T',CODINT from TT_DOM where CODARQ = 'CFG' and NOMCPO = 'SEMESTLOTE' order by CODINT"_s},
    {145, "SangriaReforca"_L1, u"SELECT CX_DES, CX_ATI, CODTAB FROM TD_CAI %MACRO% ORDER BY CX_DES"_s},
    {146, "TipoSUGPRO"_L1, u"select Cast(DESDOM as VARCHAR(30)), 'T',CODINT from TT_DOM where CODARQ = 'CFG' and NOMCPO = 'TIPSUGPRO' order by CODCHR"_s},
    {147, "TipoOutros"_L1, u"SELECT DESCAR, OUTATI, CODTAB FROM TD_OUT %MACRO% ORDER BY DESCAR"_s},
    {148, "NivelTela"_L1, u"select Cast(CODINT||' - '||DESDOM as VARCHAR(30)), 'T',CODINT from TT_DOM where CODARQ = 'DCOB' and NOMCPO = 'COBNIV' order by CODCHR"_s},
    {149, "SAD_FLGPES"_L1, u"select Cast(DESDOM as VARCHAR(30)), 'T',CODCHR from TT_DOM where CODARQ = 'DSAD' and NOMCPO = 'FLGPES' order by CODCHR"_s},
    {150, "CKNEGATIVO"_L1, u"select Cast(DESDOM as VARCHAR(30)), 'T',CODINT from TT_DOM where CODARQ = 'CFG' and NOMCPO = 'CKNEGATIVO' order by CODINT"_s},
    {151, "GrupoImagem"_L1, u"SELECT DESIMG, IMGATI, CODTAB FROM TD_IMG %MACRO% ORDER BY DESIMG"_s},
    {152, "TipoComercio"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'DFIL' AND NOMCPO = 'TIPCOM' ORDER BY CODCHR"_s},
    {153, "DominioInt"_L1, u"select CAST(DESDOM as VARCHAR(30)), 'T',CODINT from TT_DOM %MACRO% order by CODINT"_s},
    {154, "DominioCodInt"_L1, u"select CAST(TRIM(TO_CHAR(CODINT, '9999999990'))||' - '||DESDOM as VARCHAR(50)), 'T',CODINT from TT_DOM %MACRO% order by CODINT"_s},
    {155, "DominioChr"_L1, u"select CAST(DESDOM as VARCHAR(30)), 'T',CODCHR from TT_DOM %MACRO% order by CODCHR"_s},
    {156, "DominioCodChr"_L1, u"select CAST(CODCHR||' - '||DESDOM as VARCHAR(30)), 'T',CODCHR from TT_DOM %MACRO% order by CODCHR"_s},
    {157, "DominioStr"_L1, u"select CAST(DESDOM AS VARCHAR(30)), 'T',CODSTR from TT_DOM %MACRO% order by CODSTR"_s},
    {158, "DominioCodStr"_L1, u"select CAST(CODSTR||' - '||DESDOM AS VARCHAR(30)), 'T',CODSTR from TT_DOM %MACRO% order by CODSTR"_s},
    {159, "TabelaPreco"_L1, u"SELECT DESPRE, CASE WHEN SIGNAT >= 0 THEN 'T' ELSE 'F' END,CODFIL||TRIM(TO_CHAR(CODPRE)) FROM TT_TPR %MACRO% ORDER BY 1"_s},
    {160, "qr_PeriodoEntrega"_L1, u"SELECT DESDOM, 'T', CODCHR FROM TT_DOM WHERE CODARQ = 'IOR' AND NOMCPO = 'PERENT' %MACRO% ORDER BY DESDOM"_s},
    {161, "qr_CODENQ"_L1, u"SELECT CODENQ || ' - ' || DESENQ, 'T', CODENQ FROM TT_ENQ ORDER BY CODENQ"_s},
    {162, "qr_REGRA_CODFIS"_L1, u"select Cast(DESDOM as VARCHAR(30)), 'T', CODINT from TT_DOM where CODARQ = 'CFG' and NOMCPO = 'REGRA_CODFIS' order by CODINT"_s},
    {163, "qr_FLGCFE"_L1, u"SELECT CAST(DESDOM AS VARCHAR(30)), 'T', CODSTR FROM TT_DOM WHERE CODARQ = 'DECF' AND NOMCPO = 'FLGCFE' ORDER BY CODTAB"_s},
    {164, "qrCESxNCM"_L1, u"SELECT SUBSTR(CES.CODCES,1,2)||'.'||SUBSTR(CES.CODCES,3,3)||'.'||SUBSTR(CES.CODCES,6,2) || ' - ' || CES.DESCES AS CEST, CES.CESATI, CES.CODCES FROM TT_CESxNCM CXN JOIN TT_CES CES ON CES.CODCES = CXN.CODCES %MACRO% ORDER BY CES.CODCES"_s},
    {165, "qrConsultaDinamica"_L1, u"SELECT TAB.DESDOM, TAB.DOMATI, TAB.CODDOM FROM ( SELECT CAST('Desconto no Item' AS VARCHAR(30)) AS DESDOM, CAST('T' AS VARCHAR(1)) AS DOMATI, CAST('DESCONTO_ITEM' AS VARCHAR(30)) AS CODDOM FROM DUAL UNION ALL SELECT CAST('Desconto na Venda' AS VARCHAR(30)) AS DESDOM, CAST('T' AS VARCHAR(1)) AS DOMATI, CAST('DESCONTO_VENDA' AS VARCHAR(30)) AS CODDOM FROM DUAL UNION ALL SELECT CAST('Preço do Item' AS VARCHAR(30)) AS DESDOM, CAST('T' AS VARCHAR(1)) AS DOMATI, CAST('PRECO_ITEM' AS VARCHAR(30)) AS CODDOM FROM DUAL UNION ALL SELECT CAST('Rodapé do Cupom' AS VARCHAR(30)) AS DESDOM, CAST('T' AS VARCHAR(1)) AS DOMATI, CAST('RODAPE_CUPOM' AS VARCHAR(30)) AS CODDOM FROM DUAL UNION ALL SELECT CAST('Bônus' AS VARCHAR(30)) AS DESDOM, CAST('T' AS VARCHAR(1)) AS DOMATI, CAST('BONUS' AS VARCHAR(30)) AS CODDOM FROM DUAL ) TAB %MACRO% ORDER BY TAB.DESDOM"_s},
    };
    // The table is built on the first call and stays until the program ends, so references and
    // pointers to its rows remain valid.
    return listas;
}

// Finds the row of a list, or nullptr when the number has none. The pointer leads into the
// constant table, so the caller neither frees nor changes it.
const ListaDominio *Lista(int lista)
{
    // Keeps a negative or too large number away from at(), which requires a valid index.
    if (lista < 0 || lista >= ListasDominio)
        return nullptr;
    // The table must have at least ListasDominio rows for this to hold. Its last number is 165, so
    // ListasDominio may be 166 at most, and the two must be raised together when a list is added.
    const ListaDominio &l = Listas().at(lista);
    // A row out of its place counts as missing, which is better than running another list's
    // statement.
    return l.numero == lista ? &l : nullptr;
}

}  // namespace

// Gives the statement as stored, with the %MACRO% mark still in it where the list has one. An
// unknown number gives an empty text and no exception, unlike the fills.
QString TdmDominio::TextoLista(int lista)
{
    const ListaDominio *l = Lista(lista);
    return l ? l->texto : QString();
}

// Gives the list's name from the table, or an empty text for an unknown number.
QString TdmDominio::NomeLista(int lista)
{
    const ListaDominio *l = Lista(lista);
    // The view is copied into a QString here, so the caller's text does not depend on the table.
    return l ? QString(l->nome) : QString();
}

// Builds the statement to run from the stored text and a condition. The filter is a bare
// condition, without WHERE or AND, because the right word is chosen here from the place of the
// mark. It goes in as SQL text and without brackets, so literals must already be quoted, as in
// CONATI = 'T', and a filter with OR needs brackets of its own. The stored text is left alone; the
// result is a new string.
QString TdmDominio::TextoFiltrado(int lista, const QString &filtro)
{
    const QString texto = TextoLista(lista);
    // Without a filter the mark still has to go, since the database could not parse it.
    if (filtro.isEmpty())
        return SubstituiTexto(texto, u"%MACRO%"_s, QString(), true);
    // The statements mix cases, such as "Where" in list 107, so the keywords are searched in an
    // upper-case copy.
    const QString maiusculo = texto.toUpper();
    const qsizetype marca = maiusculo.indexOf("%MACRO%"_L1);
    // Finds the first WHERE, or -1 when there is none. Its place relative to the mark decides
    // between the three ways of adding the filter.
    const qsizetype where = maiusculo.indexOf("WHERE"_L1);
    if (marca >= 0 && where > marca) {
        // The mark stands ahead of the list's own WHERE (lists 29, 71, 72, 122), where a
        // condition cannot go: the filter joins that WHERE's condition, before the ORDER BY.
        const QString semMarca = SubstituiTexto(texto, u"%MACRO%"_s, QString(), true);
        // Positions are taken again because removing the mark has moved what follows it. They are
        // found in the upper-case copy but used to cut semMarca, which works because these
        // statements are plain ASCII and keep their length in upper case.
        const QString semMarcaMaiusculo = semMarca.toUpper();
        // The last ORDER BY is the one that sorts the whole statement; an earlier one could belong
        // to a subquery.
        qsizetype fim = semMarcaMaiusculo.lastIndexOf("ORDER BY"_L1);
        // Covers a statement with no ORDER BY after its WHERE, where lastIndexOf gives -1 or an
        // earlier position. The filter then goes at the very end.
        if (fim < semMarcaMaiusculo.indexOf("WHERE"_L1))
            fim = semMarca.size();
        // For list 29 and the filter CODTAB = 5, the part before the cut ends in "WHERE CUSATI =
        // 'T'" and the part after it is "ORDER BY 1", so the statement ends in "WHERE CUSATI = 'T'
        // AND CODTAB = 5 ORDER BY 1". The spaces are added here because trimmed() removed the one
        // before ORDER BY.
        const QString filtrado = semMarca.left(fim).trimmed() + u" AND "_s + filtro + u" "_s + semMarca.mid(fim);
        // Drops the space left at the end when nothing follows the filter.
        return filtrado.trimmed();
    }
    // Here a WHERE, if there is one, stands before the mark, so the filter extends its condition:
    // list 48 with CONATI = 'T' gives "WHERE TIPCON = 'J' AND CONATI = 'T' ORDER BY 1". Without
    // one the filter brings its own: list 0 with CL1ATI = 'T' gives "FROM TD_CL1 WHERE CL1ATI =
    // 'T' ORDER BY 1".
    const QString condicao = (where >= 0 ? u"AND "_s : u"WHERE "_s) + filtro;
    // In a text without the mark there is no place for the condition, so a filter given for list
    // 35 or 74 has no effect on the rows.
    return SubstituiTexto(texto, u"%MACRO%"_s, condicao, true);
}

namespace {

// The entries of a list (with the filter): the description, marked when the row is not active,
// and the row's code.
QList<QPair<QString, QVariant>> entradasLista(int lista, const QString &filtro)
{
    // Checked before a query is made, because TextoFiltrado would answer an unknown number with an
    // empty statement. The message names the highest valid number, which is one less than the
    // count.
    if (!Lista(lista))
        throw EDatabaseError(u"Lista de domínio inexistente: %1. As listas vão de 0 a %2."_s
                                 .arg(lista)
                                 .arg(ListasDominio - 1));
    // Each fill builds its statement from the stored text on a query of its own, so the text
    // is back to its stored form after every call, a failed one included: a filter never
    // outlives the fill it was given to.
    Query query(&SessionConnection(), nullptr, AccessLayer::UniDAC);
    // The filter's column names must fit the list's own statement. In list 165, for example, the
    // mark stands outside the subquery, so a filter there uses the columns of TAB.
    query.SQL().SetText(TdmDominio::TextoFiltrado(lista, filtro));
    query.Open();
    QList<QPair<QString, QVariant>> entradas;
    // A statement that finds no rows skips the loop and gives an empty list, which is not an
    // error.
    for (query.First(); !query.Eof(); query.Next()) {
        QString descricao = query.Fields(0).AsString();
        // Anything but an exact "T" counts as not active, a lower-case "t" or an empty flag
        // included. The row is kept and marked, so a record that still holds its code can show it:
        // "Azul" with flag F becomes "Azul --> Desativado". Lists that select a literal 'T' never
        // get this mark.
        if (query.Fields(1).AsString() != "T"_L1)
            descricao += u" --> Desativado"_s;
        // The code is stored as text even where the column is a number, as CODINT in list 133.
        // DefineValorComboDominio searches with a QString, so a code of 2 is kept and found as
        // "2".
        entradas.append({descricao, query.Fields(2).AsString()});
    }
    // If opening or reading throws, this line is not reached and the local query is destroyed as
    // the exception leaves the function.
    query.Close();
    return entradas;
}

}  // namespace

// Replaces the combo's items with the rows of the list that pass the filter and leaves nothing
// chosen. An unknown list number or a failing query raises an exception to the caller.
void PreencheComboDominioFiltro(QComboBox *combo, int lista, const QString &filtro)
{
    // The combo is emptied before the list is read, so after an exception it is left empty and not
    // with its former items.
    combo->clear();
    // The rows are all read and the query is closed before the first item is added, so slots that
    // react to the combo do not run in the middle of the read.
    for (const auto &[descricao, codigo] : entradasLista(lista, filtro))
        combo->addItem(descricao, codigo);
    // Qt makes the first item added to an empty combo the current one. Without this line the user
    // would seem to have chosen the first row.
    combo->setCurrentIndex(-1);
}

// The same fill with an empty filter, which removes the mark and keeps just the conditions written
// in the list's own statement.
void PreencheComboDominio(QComboBox *combo, int lista)
{
    PreencheComboDominioFiltro(combo, lista, QString());
}

// Reads the list again and keeps the user's choice by its code, so the choice survives a changed
// description or a new order of rows. If the code is gone from the list, the combo ends with
// nothing chosen. The refill has no filter, even if the combo was first filled with one.
void RepreencheComboDominio(QComboBox *combo, int lista)
{
    // Must be read before the refill, which clears the items and their codes.
    const QString valor = ValorComboDominio(combo);
    PreencheComboDominio(combo, lista);
    // With nothing chosen before, the refill has already left the combo in the right state.
    // Searching for an empty code could instead select a row whose code is empty.
    if (!valor.isEmpty())
        DefineValorComboDominio(combo, valor);
}

// Gives the pairs a combo would get, for callers that show the list in some other way. Inactive
// rows are included with their mark, and an unknown number raises the same exception as a fill.
QList<QPair<QString, QVariant>> ItensListaDominio(int lista)
{
    return entradasLista(lista, QString());
}

// Returns the code of the chosen item, not its shown text. An empty result means that nothing is
// chosen or that the chosen row has an empty code; the two cannot be told apart here.
QString ValorComboDominio(const QComboBox *combo)
{
    return combo->currentIndex() < 0 ? QString() : combo->currentData().toString();
}

// Chooses the item with this code. The combo must already be filled, since the value is looked up
// among its present items and is not kept for a later fill.
void DefineValorComboDominio(QComboBox *combo, const QString &valor)
{
    // findData gives -1 for a code that is not in the list, and setCurrentIndex(-1) then clears
    // the choice, so an old selection does not stay behind. When two rows share a code, the first
    // one is chosen.
    combo->setCurrentIndex(combo->findData(valor));
}
