/*
 * Lists the documents that reserve one grade item in a read-only grid, from one fixed query with
 * the item's four key parts as parameters. The constructor binds the query to the grid but leaves
 * it closed. CarregaOrigemReservas then closes it, sets the parameters and opens it, so a call
 * replaces the previous list. The query joins two sources with UNION ALL, order items and sale
 * items, and two items of the same document give two lines.
 */
#include "stock/ljfreorigemreservas.h"
#include "ui_ljfreorigemreservas.h"

#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include <QString>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// Each piece of a document's text is COALESCEd: a missing series or ECF number leaves its
// place empty instead of blanking the whole text.
const QString kConsulta = uR"(SELECT INT.CODFIL AS "Filial", INT.DATOPE AS "Reservado Desde", INT.NUMDOC AS "Documento",
       INT.DESTIP AS "Tipo", INT.QTDITE AS "Quantidade", INT.NOMCLI AS "Cliente"
  FROM (SELECT COALESCE(IOR.FILRES, IOR.CODFIL) AS CODFIL, IOR.QTDITE,
               CAST('Orçamento' AS VARCHAR(40)) AS DESTIP,
               CAST(COALESCE(ORC.CODFIL,'')||'/'||COALESCE(ORC.NUMPED,'') AS VARCHAR(20)) AS NUMDOC,
               ORC.PED_EM AS DATOPE,
               CAST(CASE WHEN CLI.FLGTIP = 0 THEN COALESCE(CLI.NOMCLI,'')||' '||COALESCE(CLI.ULTNOM,'')
                         ELSE CLI.NOMCLI END AS VARCHAR(95)) AS NOMCLI
          FROM TT_ORC ORC
         INNER JOIN TT_USU VDD ON VDD.FILUSU = ORC.FILVEN AND VDD.CODUSU = ORC.CODVEN
         INNER JOIN TT_IOR IOR ON IOR.CODFIL = ORC.CODFIL AND IOR.TIPPED = ORC.TIPPED AND IOR.NUMPED = ORC.NUMPED
         INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = IOR.FILMAT AND IPR.CODMAT = IOR.CODMAT
                                   AND IPR.CODCOR = IOR.CODCOR AND IPR.CODTAM = IOR.CODTAM
         INNER JOIN TT_CLI CLI ON CLI.FILCLI = ORC.FILCLI AND CLI.CODCLI = ORC.CODCLI
         CROSS JOIN TT_CFG CFG
         WHERE IOR.FLGEST = 'R'
           AND IOR.FILMAT = :filmat AND IOR.CODMAT = :codmat
           AND IOR.CODCOR = CAST(:codcor AS INTEGER) AND IOR.CODTAM = CAST(:codtam AS INTEGER)
           AND ORC.PED_EM > COALESCE( CFG.IGNORA_RESERVA, TO_DATE('01/01/1980','DD/MM/YYYY') )
        UNION ALL
        SELECT COALESCE(RES.FILRES, RES.CODFIL) AS CODFIL,
               COALESCE(RES.QTDPEN,0)-COALESCE(RES.QTDFUT,0) AS QTDITE,
               CAST(NAT.NATURE AS VARCHAR(40)) AS DESTIP,
               CAST(COALESCE(VEN.CODFIL,'')||'/'||COALESCE(VEN.CODSER,'')||'-'||COALESCE(TRIM(VEN.NUMECF),'')
                    ||'-'||COALESCE(TRIM(VEN.NUMNOT),'') AS VARCHAR(20)) AS NUMDOC,
               VEN.DATHOR AS DATOPE,
               CAST(CASE WHEN CLI.FLGTIP = 0 THEN COALESCE(CLI.NOMCLI,'')||' '||COALESCE(CLI.ULTNOM,'')
                         ELSE CLI.NOMCLI END AS VARCHAR(95)) AS NOMCLI
          FROM TT_IVE RES
         INNER JOIN TT_VEN VEN ON VEN.CODFIL = RES.CODFIL AND VEN.SEQUEN = RES.SEQUEN
         INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
         INNER JOIN TV_IPR_FAST IPR ON IPR.FILMAT = RES.FILMAT AND IPR.CODMAT = RES.CODMAT
                                   AND IPR.CODCOR = RES.CODCOR AND IPR.CODTAM = RES.CODTAM
         INNER JOIN TT_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI
         CROSS JOIN TT_CFG CFG
         WHERE RES.LANEST = ('R')
           AND RES.FILMAT = :filmat AND RES.CODMAT = :codmat
           AND RES.CODCOR = CAST(:codcor AS INTEGER) AND RES.CODTAM = CAST(:codtam AS INTEGER)
           AND RES.SITMOV = 'N'
           AND COALESCE(RES.QTDPEN,0)-COALESCE(RES.QTDFUT,0)>0
           AND RES.VEN_DATHOR > COALESCE( CFG.IGNORA_RESERVA, TO_DATE('01/01/1980','DD/MM/YYYY') )
       ) INT
 ORDER BY INT.CODFIL, INT.DATOPE, INT.NUMDOC)"_s;

} // namespace

// Runs no SQL: the grid stays empty until CarregaOrigemReservas opens the query. The query is a
// child of this widget, so Qt frees it.
TfreOrigemReservas::TfreOrigemReservas(QWidget *parent) : QWidget(parent), ui(new Ui::TfreOrigemReservas)
{
    ui->setupUi(this);
    setObjectName(u"freOrigemReservas"_s);
    qr_Consulta = new Query(&SharedDatabase(), this);
    qr_Consulta->setObjectName(u"qr_Consulta"_s);
    qr_Consulta->SQL().SetText(kConsulta);
    ui->gd_Dados->SetDataSet(qr_Consulta);
    // The text before the first tab has to equal a column alias in kConsulta, so renaming an alias
    // there means changing it here too. After it come the width and the title.
    ui->gd_Dados->SetSelected({u"Filial\t3\tFilial\tF"_s, u"Reservado Desde\t18\tReservado Desde\tF"_s,
                               u"Documento\t13\tDocumento\tF"_s, u"Tipo\t40\tTipo\tF"_s,
                               u"Quantidade\t10\tQuantidade\tF"_s, u"Cliente\t95\tCliente\tF"_s});
    ui->gd_Dados->SetReadOnly(true);
}

// The ui struct is outside Qt's parent tree, so it needs this delete; the widgets it points to go
// with their parent.
TfreOrigemReservas::~TfreOrigemReservas() { delete ui; }

// A line's branch is the one holding the reservation, FILRES, and falls back to the document's own
// when that is null, so it can differ from the branch at the start of "Documento". For sale items
// the quantity is pending minus future: 10 pending with 4 future lists 6, while 4 with 4 gives 0
// and is filtered out.
void TfreOrigemReservas::CarregaOrigemReservas(const QString &filmat, const QString &codmat, const QString &codcor,
                                               const QString &codtam)
{
    try {
        qr_Consulta->Close();
        qr_Consulta->ParamByName(u"filmat"_s).SetAsString(filmat);
        qr_Consulta->ParamByName(u"codmat"_s).SetAsString(codmat);
        // Colour and size arrive as text and the SQL casts them to INTEGER, so surrounding blanks
        // are removed first. The two keys above are compared as text and go in unchanged.
        qr_Consulta->ParamByName(u"codcor"_s).SetAsString(codcor.trimmed());
        qr_Consulta->ParamByName(u"codtam"_s).SetAsString(codtam.trimmed());
        // Both halves of the union use the same parameter names, so one assignment serves both.
        // TT_CFG is cross-joined for its cut-off date: an empty table there would empty the list
        // and a second row would repeat its lines. A null cut-off counts as 01/01/1980.
        qr_Consulta->Open();
    } catch (const EDatabaseError &erro) {
        // Only database errors are turned into this message; other exceptions reach the caller as
        // they are.
        ExibeMensagem(u"Não foi possível abrir a consulta. Erro: "_s + erro.Message(), u"Erro"_s, TipoMensagem::Erro);
        throw EAbort();
    }
}
