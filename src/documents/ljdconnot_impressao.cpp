// The data of the second copy of a sale document: the issuer, the recipient, the instalments,
// the ICMS base, the carrier and the printed items, each for the sale in the header.
#include "documents/ljdconnot.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The branch, and from its own partner row its address, phone and state registration.
const QString kSqlEmitente = uR"(SELECT FIL.RAZSOC, FIL.CGCFIL,
       COALESCE(FIL.ENDERE, '') || ', ' || COALESCE(ENE.NUMERO, '') AS ENDERECO,
       ENE.BAIRRO, ENE.INSEST, ENE.CODDDD, ENE.NUMFON, ENE.SIGEST,
       COALESCE(ENE.CODCEP, '') || '-' || COALESCE(ENE.CODLOG, '') AS CEP,
       MUN.NOMCID
  FROM TD_FIL FIL
  LEFT JOIN TT_CLI CLI ON CLI.FILCLI = FIL.CODFIL AND CLI.CODCLI = '     0' AND CLI.FLGTIP = 5
  LEFT JOIN TT_END ENE ON ENE.FILCLI = CLI.FILCLI AND ENE.CODCLI = CLI.CODCLI
  LEFT JOIN TT_MUN MUN ON MUN.CODIGO = FIL.CODCID
 WHERE FIL.CODFIL = :CODFIL
 ORDER BY ENE.CODFIL, ENE.NUMEND)"_s;

const QString kSqlServicosAdicionais = uR"(SELECT * FROM TV_SAV WHERE VEN_CODFIL = :CODFIL AND VEN_SEQUEN = :SEQUEN)"_s;

// The customer with every column of its addresses (one row per address) and of its credit file.
const QString kSqlCliente = uR"(SELECT CLI.*, ENE.*, SPC.*,
       CASE WHEN CLI.FLGTIP = 0 THEN COALESCE(CLI.NOMCLI, '') || ' ' || COALESCE(CLI.ULTNOM, '')
            ELSE CLI.NOMCLI END AS NOME,
       CASE WHEN NULLIF(TRIM(ENE.ENDERE), '') IS NULL THEN NULL
            ELSE ENE.ENDERE || ', ' || COALESCE(ENE.NUMERO, '') || ' - ' || COALESCE(ENE.COMPLE, '') END AS ENDERECO,
       CASE WHEN NULLIF(TRIM(ENE.CODCEP), '') IS NULL THEN NULL
            ELSE ENE.CODCEP || '-' || COALESCE(ENE.CODLOG, '') END AS CEP
  FROM TT_CLI CLI
  LEFT JOIN TT_END ENE ON ENE.FILCLI = CLI.FILCLI AND ENE.CODCLI = CLI.CODCLI
  LEFT JOIN TT_SPC SPC ON SPC.FILCLI = CLI.FILCLI AND SPC.CODCLI = CLI.CODCLI
 WHERE CLI.FILCLI = :FILCLI
   AND CLI.CODCLI = :CODCLI
 ORDER BY ENE.CODFIL, ENE.NUMEND)"_s;

// An instalment number as a number, for the order and the choice of the columns (NULL when it
// is not one).
const QString kNumeroParcela = u"CASE WHEN TRIM(REC.NUMPAR) ~ '^[0-9]+$' THEN CAST(TRIM(REC.NUMPAR) AS INTEGER) END"_s;

const QString kSqlParcelas = u"SELECT LPAD(TRIM(REC.NUMPAR), 2, '0') AS NUMPAR, REC.VLRPAR, "
                             "TO_CHAR(REC.DATVEN, 'DD/MM/YYYY') AS DATVEN, REC.SUBPAR\n"
                             "  FROM TT_REC REC\n"
                             " WHERE REC.CODFIL = :CODFIL AND REC.SEQUEN = :SEQUEN AND REC.FLGEST <> 'C'\n"
                             " ORDER BY "_s + kNumeroParcela + u", REC.NUMPAR, REC.SUBPAR"_s;

// The instalments of one column of a three-column layout: numbers first + 3k up to 30, without
// a sub-instalment.
QString SqlColunaParcelas(int primeira)
{
    return u"SELECT LPAD(TRIM(REC.NUMPAR), 2, '0') AS NUMPAR, REC.VLRPAR, TO_CHAR(REC.DATVEN, 'DD/MM/YYYY') AS DATVEN\n"
           "  FROM TT_REC REC\n"
           " WHERE REC.CODFIL = :CODFIL AND REC.SEQUEN = :SEQUEN\n"
           "   AND COALESCE(NULLIF(TRIM(REC.SUBPAR), ''), '0') = '0'\n"
           "   AND "_s + kNumeroParcela + u" BETWEEN %1 AND 30\n   AND MOD("_s.arg(primeira) + kNumeroParcela
           + u" - %1, 3) = 0\n ORDER BY "_s.arg(primeira) + kNumeroParcela;
}

// The ICMS base of the goods: each item's value reduced by its reduction, plus the document's
// discount or surcharge on it, at cents; items of substituted ICMS and kit components are out.
const QString kSqlBaseICMS = uR"(SELECT COALESCE(SUM(ROUND((IVE.VLRMOV - IVE.VLRMOV * COALESCE(IVE.REDITE, 0) / 100)
                           * (1 + COALESCE(VEN.DESCON, 0) / 100), 2)), 0) AS BASICM
  FROM TT_IVE IVE
 INNER JOIN TT_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN
 WHERE IVE.CODFIL = :CODFIL
   AND IVE.SEQUEN = :SEQUEN
   AND COALESCE(IVE.ICMTIP, ' ') <> '3'
   AND COALESCE(IVE.SITKIT, ' ') <> '3')"_s;

const QString kSqlTransportadora = uR"(SELECT TRA.NUMDOC, TRA.INSEST,
       COALESCE(TRA.NOMCLI, '') || ' ' || COALESCE(TRA.ULTNOM, '') AS NOME,
       CASE WHEN NULLIF(TRIM(ENE.ENDERE), '') IS NULL THEN NULL
            ELSE ENE.ENDERE || ', ' || COALESCE(ENE.NUMERO, '') || ' - ' || COALESCE(ENE.COMPLE, '') END AS ENDERECO,
       ENE.NOMCID, ENE.SIGEST
  FROM TV_TRA TRA
  LEFT JOIN TT_END ENE ON ENE.FILCLI = TRA.FILCLI AND ENE.CODCLI = TRA.CODCLI
 WHERE TRA.FILCLI = :FILCLI
   AND TRA.CODCLI = :CODCLI
 ORDER BY ENE.CODFIL, ENE.NUMEND)"_s;

// The printed items: ordinary items and, per kit, its components when the kit printed them or
// else its header.
const QStringList kSqlItensPedido = {
    u"SELECT IPR.REFPRO, IPR.NOMPRO, IPR.MEDUNI,"_s,
    u"       IVE.VLRMOV / NVLZ(IVE.QTDMOV, 1) AS PRECOV,"_s,
    u"       VEN.DESCON, IVE.QTDMOV,"_s,
    u"       IVE.VLRDES * 100 / NVLZ(IVE.VLRMOV, 1) AS DESCONTO,"_s,
    u"       COALESCE(IVE.TAXICM, 0) AS ICMS,"_s,
    u"       CAST(SUBSTR(DSIT.DESDOM, 1, 30) AS VARCHAR(30)) AS SITUACAO,"_s,
    u"       IVE.VLRMOV AS TOTITE,"_s,
    u"       IOR.FILRES, IPR.DESMAT, IPR.ESPMAT, IVE.COMIND,"_s,
    u"       COALESCE(IVE.VLRIBP, COALESCE(IVE.VLRIBPFED, 0) + COALESCE(IVE.VLRIBPEST, 0)"_s,
    u"                            + COALESCE(IVE.VLRIBPMUN, 0)) AS VLRIBP,"_s,
    u"       IVE.VLRIBPFED, IVE.VLRIBPEST, IVE.VLRIBPMUN, IVE.CODENQ,"_s,
    u"       IVE.PERFCPDES, IVE.VLRICMFCP, IVE.VLRICMDES, IVE.VLRICMORI, IVE.BASICMDES, IVE.PERPARICM,"_s,
    u"       IVE.ICMINTDES, IVE.TAXICMDES, IVE.SITIPI, IPR.CODNCM,"_s,
    u"       CAST(SUBSTR(IVE.CODCES, 1, 2) || '.' || SUBSTR(IVE.CODCES, 3, 3) || '.' || SUBSTR(IVE.CODCES, 6, 2)"_s,
    u"            AS VARCHAR(9)) AS CODCES,"_s,
    u"       IVE.BAS_II, IVE.VLR_II, IVE.VLRADU, IVE.PERPISCRE, IVE.VLRPISCRE, IVE.PERCOFCRE, IVE.VLRCOFCRE,"_s,
    u"       IVE.VLRANT, IVE.TRAIMP, IVE.VLR_CM, IVE.VLRCMG,"_s,
    u"       (SELECT CAST(OIP.DOCIMP || ' - ' || TO_CHAR(OIP.DATOPE, 'DD/MM/YYYY') || ' - '"_s,
    u"                    || COALESCE(DOIP.CODCHR, '') || '-' || COALESCE(DOIP.DESDOM, '') AS VARCHAR(60))"_s,
    u"          FROM TT_OIP OIP"_s,
    u"          LEFT JOIN TT_DOM DOIP ON DOIP.CODARQ = 'OIP' AND DOIP.NOMCPO = 'TIPDOC' AND DOIP.CODCHR = OIP.TIPDOC"_s,
    u"         WHERE OIP.CODFIL = IVE.FILOIP AND OIP.SEQUEN = IVE.SEQOIP) AS DECIMP,"_s,
    u"       IPR.MARCA"_s,
    u"  FROM TT_IVE IVE"_s,
    u" INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT"_s,
    u"                      AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM"_s,
    u" INNER JOIN TT_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"_s,
    u"  LEFT JOIN TT_DOM DSIT ON DSIT.CODARQ = 'IVE' AND DSIT.NOMCPO = 'SITMOV' AND DSIT.CODCHR = IVE.SITMOV"_s,
    u"  LEFT JOIN TT_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE"_s,
    u" WHERE IVE.CODFIL = :CODFIL"_s,
    u"   AND IVE.SEQUEN = :SEQUEN"_s,
    u"   AND IVE.SITKIT IN ('2', IIF_CHAR_CHAR(IVE.IMPKIT, 'T', '3', '1'))"_s,
};

} // namespace

void TDmConsultaNota::CriaQueriesImpressao()
{
    qr_fil = CriaQuery(u"qr_fil"_s, kSqlEmitente);
    qr_Consulta_SAV = CriaQuery(u"qr_Consulta_SAV"_s, kSqlServicosAdicionais);
    qrCliente = CriaQuery(u"qrCliente"_s, kSqlCliente);
    qrRec1 = CriaQuery(u"qrRec1"_s, kSqlParcelas);
    qrRec2 = CriaQuery(u"qrRec2"_s, SqlColunaParcelas(2));
    qrRec3 = CriaQuery(u"qrRec3"_s, SqlColunaParcelas(3));
    qrBaseICMS = CriaQuery(u"qrBaseICMS"_s, kSqlBaseICMS);
    qrTra = CriaQuery(u"qrTra"_s, kSqlTransportadora);
    qrItensPedido = CriaQuery(u"qrItensPedido"_s, QString());
}

void TDmConsultaNota::AbreEmitente(const QString &filial)
{
    qr_fil->Close();
    qr_fil->ParamByName(u"CODFIL"_s).SetAsString(filial);
    qr_fil->Open();
    Reabre(*qr_Consulta_SAV, u"CODFIL"_s, Chave("CODFIL"), u"SEQUEN"_s, Chave("SEQUEN"));
}

void TDmConsultaNota::ConfigRelatorio(bool alfabetica)
{
    const QString codfil = Chave("CODFIL"), sequen = Chave("SEQUEN");
    Reabre(*qrCliente, u"FILCLI"_s, Chave("FILCLI"), u"CODCLI"_s, Chave("CODCLI"));
    for (Query *q : {qrRec1, qrRec2, qrRec3, qrBaseICMS})
        Reabre(*q, u"CODFIL"_s, codfil, u"SEQUEN"_s, sequen);
    Reabre(*qrTra, u"FILCLI"_s, Chave("FILTRA"), u"CODCLI"_s, Chave("CODTRA"));
    qrItensPedido->Close();
    QStringList linhas = kSqlItensPedido;
    linhas << (alfabetica ? u" ORDER BY IPR.NOMPRO, IVE.NUMITE"_s : u" ORDER BY IVE.NUMITE"_s);
    qrItensPedido->SQL().Assign(linhas);
    Reabre(*qrItensPedido, u"CODFIL"_s, codfil, u"SEQUEN"_s, sequen);
}
