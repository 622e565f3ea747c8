#include "pricing/ljdatuifc.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

// Every column CalculaLinha reads: the row's key and stored figures, the supplier's taxes of the
// product in that state, the buying branch (its regime folded into DFIL_REGTRILUC), the product,
// the grade item, the supplier and the product's tax-regime class; and the simulated supplier
// price of the grade item (TT_PXF of kind 'F', at most one per row: PXF_EXISTE 'T' when there
// is one), so a run reads it with the rows instead of once per row.
const char *const kSqlIFCSelecao = R"(SELECT IFC.FILMAT, IFC.CODMAT, IFC.CODCOR, IFC.CODTAM, IFC.OUTTAX, IFC.VLRFRE,
       IFC.VLRSEG, IFC.BASIPI, IFC.VLRIPI, IFC.VLRIPIFRE, IFC.BASICM, IFC.VLRICM, IFC.BAS_ST,
       IFC.VLR_ST, IFC.FILCMP, IFC.PERICM, IFC.LUCMVA, IFC.DESRAT,
       IFO.FILFOR, IFO.CODFOR, IFO.UF_ORI, IFO.FLGSUB, IFO.ICMTIP, IFO.PERIPI, IFO.PERICM_INT_ORIG,
       IFO.PERICM_INT_DEST, IFO.PERICM_FOR_DEST, IFO.REDICM, IFO.FLGRED_ICM_P_ST, IFO.PERMVA,
       IFO.ORIPRO,
       DFIL.REGTRI AS DFIL_REGTRI, DFIL.IE_FIL AS DFIL_IE_FIL, DFIL.UFLOJA AS DFIL_UFLOJA,
       DFIL.DESIPI AS DFIL_DESIPI,
       CASE WHEN DFIL.REGTRI = 'S' AND COALESCE(DFIL.TRISIM, 'X') = 'O' THEN 'E'
            WHEN DFIL.REGTRI = 'S' THEN 'S'
            WHEN DFIL.TIPLUC = 'R' THEN 'R'
            ELSE 'P' END AS DFIL_REGTRILUC,
       CAST(DFIL.CODFIL || '0' AS CHAR(4)) AS CHAVE_FIL,
       PRO.ORIPRO AS PRO_ORIPRO, PRO.TIPPRO AS PRO_TIPPRO, PRO.SUBFRE AS PRO_SUBFRE,
       PRO.DESFRE AS PRO_DESFRE, PRO.DESMAT AS PRO_DESMAT, PRO.SIGNAT AS PRO_SIGNAT,
       GRA.PESBRU AS GRA_PESBRU, CLI.DESCON AS FOR_DESCON, CLI.CODFRE AS CLI_CODFRE,
       CLI.CODFRE_ENC AS CLI_CODFRE_ENC, CLI.NOMCLI AS CLI_NOMCLI, CLI.ULTNOM AS CLI_ULTNOM,
       DRGC.FLGENC AS DRGC_FLGENC,
       CASE WHEN PXF.FILMAT IS NULL THEN 'F' ELSE 'T' END AS PXF_EXISTE, PXF.PRESIM AS PXF_PRESIM,
       PXF.DACSIM AS PXF_DACSIM, PXF.FRESIM AS PXF_FRESIM
  FROM TT_IFC IFC
 INNER JOIN TT_IFO IFO ON IFO.FILMAT = IFC.FILMAT AND IFO.CODMAT = IFC.CODMAT
                      AND IFO.FILFOR = IFC.FILFOR AND IFO.CODFOR = IFC.CODFOR
                      AND IFO.UF_ORI = IFC.UF_ORI
 INNER JOIN TT_CLI CLI ON CLI.FILCLI = IFO.FILFOR AND CLI.CODCLI = IFO.CODFOR
 INNER JOIN TT_GRA GRA ON GRA.FILMAT = IFC.FILMAT AND GRA.CODMAT = IFC.CODMAT
                      AND GRA.CODCOR = IFC.CODCOR AND GRA.CODTAM = IFC.CODTAM
 INNER JOIN TT_PRO PRO ON PRO.FILMAT = IFO.FILMAT AND PRO.CODMAT = IFO.CODMAT
 INNER JOIN TD_RGC DRGC ON DRGC.CODTAB = PRO.CODRGC
 INNER JOIN TD_FIL DFIL ON DFIL.CODFIL = IFC.FILCMP
  LEFT JOIN TT_PXF PXF ON PXF.FILMAT = IFC.FILMAT AND PXF.CODMAT = IFC.CODMAT
                      AND PXF.CODCOR = IFC.CODCOR AND PXF.CODTAM = IFC.CODTAM
                      AND PXF.FILFOR = IFC.FILFOR AND PXF.CODFOR = IFC.CODFOR AND PXF.TIPFOR = 'F')";

namespace {
const char *const kSqlMIFC = R"(SELECT DISTINCT ORIGEM, REGIST
  FROM TM_IFC
 WHERE FLGEST = 'P'
   AND USERID = USERENV('SESSIONID'))";

const char *const kSqlPXF = R"(SELECT FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, PRESIM, DACSIM, FRESIM
  FROM TT_PXF
 WHERE FILMAT = :FILMAT
   AND CODMAT = :CODMAT
   AND CODCOR = :CODCOR::int
   AND CODTAM = :CODTAM::int
   AND FILFOR = :FILFOR
   AND CODFOR = :CODFOR
   AND TIPFOR = :TIPFOR)";

const char *const kSqlDFRE = R"(SELECT * FROM TD_FRE WHERE CODTAB = :CODTAB::int)";

Query *novaQuery(QObject *dono, const QString &nome, const char *sql)
{
    auto *q = new Query(&SessionConnection(), dono, AccessLayer::UniDAC);
    q->setObjectName(nome);
    if (sql)
        q->SQL().SetText(QString::fromUtf8(sql));
    return q;
}
} // namespace

TdmAtualizaIFC::TdmAtualizaIFC(QObject *owner)
    : QObject(owner),
      qr_IFC(novaQuery(this, u"qr_IFC"_s, nullptr)),
      qr_MIFC(novaQuery(this, u"qr_MIFC"_s, kSqlMIFC)),
      qr_Auxiliar(novaQuery(this, u"qr_Auxiliar"_s, nullptr)),
      qr_PXF(novaQuery(this, u"qr_PXF"_s, kSqlPXF)),
      qr_DFRE(novaQuery(this, u"qr_DFRE"_s, kSqlDFRE))
{
    setObjectName(u"dmAtualizaIFC"_s);
}

TdmAtualizaIFC::~TdmAtualizaIFC() = default;
