/*
 * Loads one sale document into a set of queries on a single connection, reports on its state and
 * writes the edits back. AbreVenda has to come first, because the cheques and postings take their
 * key from the row it leaves in Venda. Once a load is finished, GuardaEstadoCarregado takes a
 * snapshot of the header, and DocumentoAlterado later compares the row with it. The checks on
 * commissions, postings and IPI just report what they find; the caller decides whether to go on to
 * Grava, which applies the cached changes in one transaction. The postings query normally carries
 * a filter, so the methods that must see every posting switch it off and on again around their
 * loop.
 */
#include "documents/ljdconnot.h"
#include "documents/ljdconnot_atualizacoes.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "shell/ljfprinc_sessao.h"

#include <cmath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

// Filled by the constructor while it is null and cleared by the destructor of that same object, so
// a second module does not take the first one's place.
TDmConsultaNota *DmConsultaNota = nullptr;

namespace {

// The header of one document. The series' model comes before VEN.* so that MODNOT is the
// series' (the document's own model column stays behind as MODNOT_1). The inner joins leave
// out a document without its operator, salesperson, payment plan, customer, nature, series or
// business unit. An address is the customer's row of the address columns' branch and number.
const QString kSqlVenda = uR"(SELECT SER.MODNOT,
       VEN.*,
       CASE WHEN NULLIF(TRIM(ENT.ENDERE), '') IS NULL THEN NULL
            ELSE ENT.ENDERE || ', ' || COALESCE(ENT.NUMERO, '') || ' - ' || COALESCE(ENT.COMPLE, '') END AS ENDERE_ENT,
       ENT.BAIRRO AS ENT_BAIRRO, ENT.NOMCID AS ENT_CIDADE, ENT.NUMERO AS ENT_NUMERO, ENT.SIGEST AS ENT_ESTADO,
       ENT.LOCTRA AS ENT_PONTO, ENT.COMPLE AS ENT_COMPLE, ENT.ENDERE AS ENT_ENDERECO,
       CASE WHEN NULLIF(TRIM(ENT.CODCEP), '') IS NULL THEN NULL
            ELSE ENT.CODCEP || '-' || COALESCE(ENT.CODLOG, '') END AS ENT_CEP,
       COALESCE(VEN.VLRSEG, 0) AS VLRSEG1, COALESCE(VEN.VLRFRE, 0) AS VLRFRE1,
       COALESCE(VEN.BASUBS, 0) AS BASUBS1, COALESCE(VEN.SUBSTT, 0) AS SUBSTT1,
       NULLIF(COALESCE(VEN.FILVEN, '') || COALESCE(VEN.CODVEN, ''), '') AS USUVEN,
       NULLIF(COALESCE(VEN.FILVDP, '') || COALESCE(VEN.CODVDP, ''), '') AS USUVENP,
       VEN.FILVDP AS OLD_FILVDP, VEN.CODVDP AS OLD_CODVDP, VEN.FILVEN AS OLD_FILVEN, VEN.CODVEN AS OLD_CODVEN,
       VEN.CMSIND AS OLD_CMSIND, VEN.FILGUI AS OLD_FILGUI, VEN.CODGUI AS OLD_CODGUI,
       COALESCE(VEN.DOCNFP, 'NULL') AS OLD_DOCNFP,
       CASE WHEN COALESCE(VEN.VLRLIQ, 0) = 0 THEN 0
            ELSE COALESCE(VEN.CMSIND, 0) / VEN.VLRLIQ * 100 END AS CMSIND_PER,
       USU.APEUSU, VND.APEUSU AS APEVEN, PLA.APEPGT, CLI.NOMCLI, CLI.ULTNOM,
       NAT.NATURE,
       CASE WHEN VEN.UFLOJA = 'T' THEN NAT.NATDEN ELSE NAT.NATFOR END AS CFOP,
       CASE WHEN VEN.UFLOJA = 'F' THEN NAT.NATFOR ELSE NAT.NATDEN END AS NATUREZA,
       CASE WHEN COALESCE(VEN.VLRNOT, 0) <> 0
            THEN COALESCE(VEN.VLRLIQ, 0) - COALESCE(VEN.VLRSEG, 0) - COALESCE(VEN.OUTTAX, 0)
                 - COALESCE(VEN.VLRFRE, 0) - COALESCE(VEN.SUBSTT, 0) - VEN.VLRNOT
            ELSE 0 END AS DESCONTO_VAL,
       CASE WHEN COALESCE(VEN.VLRNOT, 0) <> 0
            THEN (COALESCE(VEN.VLRLIQ, 0) - COALESCE(VEN.VLRSEG, 0) - COALESCE(VEN.OUTTAX, 0)
                  - COALESCE(VEN.VLRFRE, 0) - COALESCE(VEN.SUBSTT, 0) - VEN.VLRNOT) / VEN.VLRNOT * 100
            ELSE 0 END AS DESCONTO_PER,
       (SELECT COALESCE(SUM(IVE.VLR001), 0)
          FROM TT_IVE IVE
         WHERE IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN AND IVE.TIP001 = 'M') AS VALOR_ICMS,
       (SELECT COALESCE(SUM(IVE.TAX002), 0)
          FROM TT_IVE IVE
         WHERE IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN AND IVE.TIP001 = 'M') AS VALOR_IPI,
       CASE WHEN VEN.EMIDES = 'T' THEN 1 ELSE 2 END AS FREPOR,
       CASE TIPOVENDA(VEN.CODFIL, VEN.SEQUEN) WHEN '+' THEN 'S' WHEN '-' THEN 'E' ELSE 'T' END AS TIPOVENDA,
       DEN.DESEND AS DESENT, DFA.DESEND AS DESFAT, DCO.DESEND AS DESCOB,
       VXP.PLACAS, VXP.QTD_KM,
       (SELECT CASE WHEN COUNT(*) = 0 THEN NULL
                    WHEN COALESCE((SELECT SUM(VDI.QTDMOV)
                                     FROM TT_IVE VDI
                                    WHERE VDI.CODFIL = VEN.CODFIL AND VDI.SEQUEN = VEN.SEQUEN
                                      AND VDI.QTDMOV > 0 AND VDI.SITKIT IN ('2', '3') AND VDI.SITMOV <> 'C'), 0)
                         - ABS(COALESCE(SUM(DVI.QTDMOV), 0)) = 0 THEN 'Devolvida totalmente'
                    ELSE 'Devolvida parcialmente' END
          FROM TT_IVE DVI
         WHERE DVI.FILORI = VEN.CODFIL AND DVI.NUMORI = VEN.SEQUEN
           AND DVI.QTDMOV < 0 AND DVI.SITKIT IN ('2', '3') AND DVI.SITMOV <> 'C') AS TIPO_DEVOLUCAO,
       CASE VEN.IMPEST WHEN 'P' THEN 'Estornada Não Impressa' WHEN 'I' THEN 'Estornada Impressa' END AS TIPO_ESTORNO,
       GUI.NOMCLI AS GUI_NOMCLI, GUI.ULTNOM AS GUI_ULTNOM,
       CTR.DESCTR,
       CFG.SISDFE
  FROM TT_VEN VEN
 INNER JOIN TT_USU USU ON USU.FILUSU = VEN.FILUSU AND USU.CODUSU = VEN.CODUSU
 INNER JOIN TT_USU VND ON VND.FILUSU = VEN.FILVEN AND VND.CODUSU = VEN.CODVEN
 INNER JOIN TT_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT
 INNER JOIN TT_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI
 INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT
 INNER JOIN TD_SER SER ON SER.CODSER = VEN.CODSER
 INNER JOIN TD_CTR CTR ON CAST(CTR.CODTAB AS VARCHAR(10)) = TRIM(VEN.CODCTR)
  LEFT JOIN TT_END ENT ON ENT.FILCLI = VEN.FILCLI AND ENT.CODCLI = VEN.CODCLI
                      AND ENT.CODFIL = VEN.FILENT AND ENT.NUMEND = VEN.ENDENT
  LEFT JOIN TD_END DEN ON DEN.CODTAB = ENT.TIPEND
  LEFT JOIN TT_END FAT ON FAT.FILCLI = VEN.FILCLI AND FAT.CODCLI = VEN.CODCLI
                      AND FAT.CODFIL = VEN.FILFAT AND FAT.NUMEND = VEN.ENDFAT
  LEFT JOIN TD_END DFA ON DFA.CODTAB = FAT.TIPEND
  LEFT JOIN TT_END COB ON COB.FILCLI = VEN.FILCLI AND COB.CODCLI = VEN.CODCLI
                      AND COB.CODFIL = VEN.FILCOB AND COB.NUMEND = VEN.ENDCOB
  LEFT JOIN TD_END DCO ON DCO.CODTAB = COB.TIPEND
  LEFT JOIN TT_VXP VXP ON VXP.CODFIL = VEN.CODFIL AND VXP.SEQUEN = VEN.SEQUEN
  LEFT JOIN TT_CLI GUI ON GUI.FILCLI = VEN.FILGUI AND GUI.CODCLI = VEN.CODGUI
 CROSS JOIN TT_CFG CFG
 WHERE VEN.CODFIL = :CODFIL
   AND VEN.NUMECF = :NUMECF
   AND VEN.CODSER = :CODSER
   AND VEN.NUMNOT = :NUMNOT
   AND VEN.CNT_RO = :CNT_RO)"_s;

// The customer's addresses as the combos show them: city / address type / branch / document /
// state, each trimmed, and " - DESATIVADO" for a deactivated one.
const QString kSqlEnderecos = uR"(SELECT ENE.FILCLI, ENE.CODCLI, ENE.CODFIL, ENE.SIGNAT, ENE.NUMEND, ENE.NOMCID, ENE.SIGEST,
       COALESCE(TRIM(ENE.NOMCID), '') || '/' || COALESCE(TRIM(TDE.DESEND), '') || '/' ||
       COALESCE(TRIM(ENE.CODFIL), '') || '/' || COALESCE(TRIM(ENE.NUMDOC), '') || '/' ||
       COALESCE(TRIM(ENE.SIGEST), '') ||
       CASE WHEN ENE.SIGNAT < 0 THEN ' - DESATIVADO' ELSE '' END AS ENDERECO
  FROM TT_END ENE
  LEFT JOIN TD_END TDE ON TDE.CODTAB = ENE.TIPEND
 WHERE ENE.FILCLI = :FILCLI
   AND ENE.CODCLI = :CODCLI
 ORDER BY ENE.CODFIL, ENE.NUMEND)"_s;

// Uses the same two-part key as kSqlBusca, but reads TV_PAR and also brings the document number.
const QString kSqlParceiro = uR"(SELECT NOMCLI, ULTNOM, NUMDOC, FILCLI, CODCLI
  FROM TV_PAR
 WHERE FILCLI = :FILCLI
   AND CODCLI = :CODCLI)"_s;

const QString kSqlBusca = uR"(SELECT FILCLI, CODCLI, NOMCLI, ULTNOM
  FROM TT_CLI
 WHERE FILCLI = :FILCLI
   AND CODCLI = :CODCLI)"_s;

// The cheques the sale's instalments were paid with, with the state's text of the dictionary.
const QString kSqlCheques = uR"(SELECT CHR.*, CLI.NOMCLI, USU.APEUSU, COB.DESCOB, REC.NUMPAR, REC.SUBPAR,
       DOM.DESDOM AS STATUS
  FROM TT_REC REC
 INNER JOIN TT_CHR CHR ON CHR.CODFIL = REC.FILREC AND CHR.SEQUEN = REC.SEQCHE
  LEFT JOIN TT_CLI CLI ON CLI.FILCLI = CHR.FILCLI AND CLI.CODCLI = CHR.CODCLI
  LEFT JOIN TT_USU USU ON USU.FILUSU = CHR.FILUSU AND USU.CODUSU = CHR.CODUSU
  LEFT JOIN TD_COB COB ON COB.CODTAB = CHR.PORTAD
  LEFT JOIN TT_DOM DOM ON DOM.CODARQ = 'CHR' AND DOM.NOMCPO = 'FLGEST' AND DOM.CODCHR = CHR.FLGEST
 WHERE REC.CODFIL = :CODFIL
   AND REC.SEQUEN = :SEQUEN
 ORDER BY REC.NUMPAR, REC.SUBPAR)"_s;

// The postings the sale generated, with the texts of their account type and state.
const QString kSqlLancamentos = uR"(SELECT CCC.*, USU.APEUSU, CLI.NOMCLI AS CLIENTE, TCC.DESCCC,
       CASE WHEN CCC.CHKFAT = 'T' THEN 'Sim' ELSE 'Não' END AS FATURAR,
       DOM.DESDOM AS SITUACAO,
       CASE WHEN CCC.SEQFAT IS NULL THEN 'Não' ELSE 'Sim' END AS FATURA
  FROM TT_CCC CCC
  LEFT JOIN TT_USU USU ON USU.FILUSU = CCC.FILUSU AND USU.CODUSU = CCC.CODUSU
  LEFT JOIN TT_CLI CLI ON CLI.FILCLI = CCC.FILCLI AND CLI.CODCLI = CCC.CODCLI
  LEFT JOIN TD_CCC TCC ON TCC.CODTAB = CCC.TIPCCC
  LEFT JOIN TT_DOM DOM ON DOM.CODARQ = 'CCC' AND DOM.NOMCPO = 'STATUS' AND DOM.CODCHR = CCC.STATUS
 WHERE CCC.CODVEN = :CODFIL
   AND CCC.SEQVEN = :SEQUEN
 ORDER BY CCC.NUMPAR, CCC.SUBPAR, CCC.CODFIL, CCC.SEQUEN)"_s;

// Several rows may carry the same plate; the ordering makes the lowest FILCLI, then CODCLI, the
// one that is returned, so PlacaDoCliente gives the same answer on each call.
const QString kSqlPlaca = uR"(SELECT FILCLI, CODCLI FROM TT_VEI WHERE PLACAS = :PLACAS ORDER BY FILCLI, CODCLI LIMIT 1)"_s;
const QString kSqlSeries = uR"(SELECT UPPER(CODSER) AS CODSER FROM TD_SER ORDER BY CODSER)"_s;
const QString kSqlConfiguracao = uR"(SELECT MULT_VENDEDORES, SISDFE FROM TT_CFG)"_s;
// COUNT without GROUP BY returns one row even when nothing matches, so ComissoesPagas can read QTD
// without testing for an empty result.
const QString kSqlComissoesPagas = uR"(SELECT COUNT(*) AS QTD
  FROM TT_CMS
 WHERE FILREC = :FILREC
   AND SEQREC = :SEQREC
   AND FLGEST IN ('P', '2'))"_s;

// An IPI tax situation and the legal frameworks it admits, with the line of an item that
// contradicts it.
struct RegraIPI {
    // Either code selects the rule: SITIPI 2 and 52 both demand a framework from 301 to 399.
    int situacoes[2];
    // Both ends belong to the range: for situation 52, frameworks 301 and 399 pass while 300 and
    // 400 are reported.
    int de, ate;
    // UTF-8 text that ends in a blank because the item number is appended to it.
    const char *mensagem;
};
// No situation code appears in two entries, so an item yields at most one message. A situation
// missing from the table, such as 50, is accepted with whatever framework it has.
const RegraIPI kRegrasIPI[] = {
    {{2, 52}, 301, 399, "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção no Item: "},
    {{4, 54}, 1, 99, "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Imunidade no Item: "},
    {{5, 55}, 101, 199, "Incompatibilidade entre enquadramento legal do IPI e CST do IPI de Suspensão no Item: "},
};

// Pending changes of a dataset: cached and not yet applied, or typed into the row in edit.
bool Pendente(const Query *q)
{
    // A closed query counts as having nothing pending, so a tab whose data was not opened does not
    // make the document look changed.
    return q->Active() && (q->UpdatesPending() || q->Modified());
}

// The value of a money column at cents, for comparing a typed commission with the stored one.
qint64 Centavos(const Field &f) { return f.IsNull() ? 0 : qint64(std::llround(f.AsFloat() * 100)); }

// Nothing is trimmed here, so two keys whose texts differ just in padding blanks count as
// different.
bool MesmoTexto(const Field &a, const Field &b) { return a.AsString() == b.AsString(); }

// Nulls are settled before the values are compared: two nulls are equal whatever their types, and
// a null differs from any value. Clearing a column that held 0 is therefore a change.
bool MesmoValor(const QVariant &a, const QVariant &b)
{
    const bool nuloA = !a.isValid() || a.isNull();
    const bool nuloB = !b.isValid() || b.isNull();
    if (nuloA || nuloB)
        return nuloA == nuloB;
    return a == b;
}

} // namespace

TDmConsultaNota::TDmConsultaNota(QObject *owner) : TDmConsultaNota(SharedDatabase(), owner) {}

TDmConsultaNota::TDmConsultaNota(Connection &conexao, QObject *owner) : QObject(owner), conexao_(&conexao)
{
    setObjectName(u"DmConsultaNota"_s);
    // The update objects are created before the queries because the SetUpdateObject calls below
    // need them.
    upVenda = CriaAtualizacaoVenda(this);
    upLanca = CriaAtualizacaoLancamento(this);
    upVendedores = CriaAtualizacaoVendedores(this);
    upItens = CriaAtualizacaoItens(this);
    // Not attached to a query in this constructor; GravaCarta copies its insert statement into a
    // query of its own.
    upCarta = CriaAtualizacaoCartas(this);

    Venda = CriaQuery(u"Venda"_s, kSqlVenda);
    Venda->SetCachedUpdates(true);
    Venda->SetUpdateObject(upVenda);
    // Three separate queries over one statement, so each address combo can have its own current
    // row and be reopened without moving the other two.
    qrEndEnt = CriaQuery(u"qrEndEnt"_s, kSqlEnderecos);
    qrEndFat = CriaQuery(u"qrEndFat"_s, kSqlEnderecos);
    qrEndCob = CriaQuery(u"qrEndCob"_s, kSqlEnderecos);
    qr_Parceiro = CriaQuery(u"qr_Parceiro"_s, kSqlParceiro);
    qrBusca = CriaQuery(u"qrBusca"_s, kSqlBusca);
    qrCheques = CriaQuery(u"qrCheques"_s, kSqlCheques);
    qrLanca = CriaQuery(u"qrLanca"_s, kSqlLancamentos);
    qrLanca->SetCachedUpdates(true);
    qrLanca->SetUpdateObject(upLanca);
    // Created without a statement, since its text depends on the kit choice; MontaItens has to run
    // before this query can be opened.
    qrDin_Itens = CriaQuery(u"qrDin_Itens"_s, QString());
    qrDin_Itens->SetCachedUpdates(true);
    qrDin_Itens->SetUpdateObject(upItens);
    CriaQueriesAbas();
    CriaQueriesImpressao();

    // The first module built becomes the program's instance. One created later, for example on
    // another connection, works on its own and leaves the pointer alone.
    if (!DmConsultaNota)
        DmConsultaNota = this;
}

TDmConsultaNota::~TDmConsultaNota()
{
    // The test matters when a second module is destroyed: clearing the pointer then would hide the
    // first one, which is still alive.
    if (DmConsultaNota == this)
        DmConsultaNota = nullptr;
}

// The module is passed as owner of the new query, which is why the destructor deletes none of
// them. The object name repeats the member's name.
Query *TDmConsultaNota::CriaQuery(const QString &nome, const QString &sql)
{
    auto *q = new Query(conexao_, this);
    q->setObjectName(nome);
    // An empty text means that the statement is supplied later, as for qrDin_Itens.
    if (!sql.isEmpty())
        q->SQL().SetText(sql);
    return q;
}

// Closing first lets Open run the statement again with the new key. The parameter names come from
// the caller because the statements differ, for instance :FILCLI and :CODCLI for addresses but
// :CODFIL and :SEQUEN for cheques. Both values are bound as text exactly as given, so any padding
// the stored key needs must already be in them.
void TDmConsultaNota::Reabre(Query &q, const QString &nome1, const QString &valor1, const QString &nome2,
                             const QString &valor2)
{
    q.Close();
    q.ParamByName(nome1).SetAsString(valor1);
    q.ParamByName(nome2).SetAsString(valor2);
    q.Open();
}

void TDmConsultaNota::Reabre(Query &q, const QString &codfil, const QString &sequen)
{
    Reabre(q, u"CODFIL"_s, codfil, u"SEQUEN"_s, sequen);
}

void TDmConsultaNota::AbreVenda(const QString &codfil, const QString &numecf, const QString &codser,
                                const QString &numnot, int cntRo)
{
    Venda->Close();
    Venda->ParamByName(u"CODFIL"_s).SetAsString(codfil);
    Venda->ParamByName(u"NUMECF"_s).SetAsString(numecf);
    // Trimming before padding gives the same key whether the caller passes a typed or a stored
    // value: series "D" and "D " both become "D ", and number "123" becomes three blanks followed
    // by 123. Without the padding the equality tests in the statement could miss the document.
    Venda->ParamByName(u"CODSER"_s).SetAsString(PreencheDireita(codser.trimmed(), u' ', 2));
    Venda->ParamByName(u"NUMNOT"_s).SetAsString(PreencheEsquerda(numnot.trimmed(), u' ', 6));
    Venda->ParamByName(u"CNT_RO"_s).SetAsInteger(cntRo);
    Venda->Open();
    // Runs after Open because it looks up the fields of the opened header.
    FormataVenda();
}

void TDmConsultaNota::FormataVenda()
{
    for (const char *campo : {"VLRNOT", "VLRLIQ", "DESCON", "DESCONTO_PER", "DESCONTO_VAL", "BASUBS1", "SUBSTT1",
                              "CMSIND_PER"})
        FormataCampoNumerico(Venda->FindField(QLatin1String(campo)), 10, 2, false, 0);
    for (const char *campo : {"VLRFRE1", "VLRADU"})
        FormataCampoNumerico(Venda->FindField(QLatin1String(campo)), 12, 2, false, 0);
    // Has to follow the first loop, which also handles DESCON, so that this pattern is the last
    // one set. It shows two decimals at least and up to four: 1.5 appears as 1.50 and 1.2345 in
    // full.
    if (Field *descon = Venda->FindField(u"DESCON"_s))
        descon->SetDisplayFormat(u"##,###,##0.00##"_s);
}

// Reopens just the list it is given, so a change of customer needs one call for each of the three
// combos. Deactivated addresses are included, marked in their text.
void TDmConsultaNota::AbreEnderecos(Query &lista, const QString &filcli, const QString &codcli)
{
    Reabre(lista, u"FILCLI"_s, filcli, u"CODCLI"_s, codcli);
}

void TDmConsultaNota::AbreIndicador(const QString &filgui, const QString &codgui)
{
    Reabre(*qr_Parceiro, u"FILCLI"_s, filgui, u"CODCLI"_s, codgui);
}

// Needs Venda open on a document, since the key is read from its current row. The cheques are
// reached through the sale's TT_REC rows, so one cheque that paid two instalments appears twice,
// with a different NUMPAR or SUBPAR.
void TDmConsultaNota::AbreCheques()
{
    Reabre(*qrCheques, u"CODFIL"_s, Venda->FieldByName(u"CODFIL"_s).AsString(), u"SEQUEN"_s,
           Venda->FieldByName(u"SEQUEN"_s).AsString());
    FormataCampoNumerico(qrCheques->FindField(u"VLRCHE"_s), 10, 2, true, 0);
}

// Needs the header row in the same way. Here the key matches CODVEN and SEQVEN, the posting's
// reference to the sale, and not the posting's own CODFIL and SEQUEN.
void TDmConsultaNota::AbreLancamentos()
{
    Reabre(*qrLanca, u"CODFIL"_s, Venda->FieldByName(u"CODFIL"_s).AsString(), u"SEQUEN"_s,
           Venda->FieldByName(u"SEQUEN"_s).AsString());
    FormataCampoNumerico(qrLanca->FindField(u"VLRLAN"_s), 10, 2, true, 0);
}

// Expects qrLanca to be open. The search moves the current row and does not put it back, so a
// caller that depends on the selected posting has to position it again.
bool TDmConsultaNota::ExisteLancamentoProcessado()
{
    bool processado = false;
    // With the filter on, the loop would see just the postings it lets through and could miss a
    // processed one belonging to another instalment.
    qrLanca->SetFiltered(false);
    for (qrLanca->First(); !qrLanca->Eof(); qrLanca->Next())
        if (qrLanca->FieldByName(u"STATUS"_s).AsString() == u"P"_s) {
            processado = true;
            break;
        }
    qrLanca->SetFiltered(true);
    return processado;
}

// Read-only is a property of the column and not of the row, so the result holds for the posting
// that is current now. When another posting becomes current, the method has to be called again.
void TDmConsultaNota::DefineColunasEditaveisLancamento(bool mudancaParcela)
{
    if (!qrLanca->Active())
        return;
    const bool aberto = qrLanca->FieldByName(u"STATUS"_s).AsString() != u"P"_s;
    bool tipo, demais;
    if (mudancaParcela) {
        // An instalment without postings has no row to edit, so both flags become false.
        const bool existe = !qrLanca->IsEmpty();
        tipo = existe && TemPermissao(196) && aberto;
        demais = existe && aberto;
    } else {
        tipo = TemPermissao(196) && aberto;
        // A user with 197 but not 196 can change the value or the document number of an open
        // posting, but not its account type.
        demais = (TemPermissao(196) || TemPermissao(197)) && aberto;
    }
    // Each field is set on every call, to editable or to read-only, so nothing remains from the
    // previous posting. A column added to the statement starts out read-only until it is named
    // here.
    for (int i = 0; i < qrLanca->FieldCount(); ++i) {
        Field &campo = qrLanca->Fields(i);
        const QString nome = campo.FieldName().toUpper();
        if (nome == u"TIPCCC"_s)
            campo.SetReadOnly(!tipo);
        else if (nome == u"NUMDOC"_s || nome == u"VLRLAN"_s || nome == u"COMPLE"_s || nome == u"PLACAS"_s)
            campo.SetReadOnly(!demais);
        else
            campo.SetReadOnly(true);
    }
}

// An unknown plate and a plate of another customer both give false; the caller cannot tell them
// apart from the result. The query is local, so no dataset shown on the screen is disturbed.
bool TDmConsultaNota::PlacaDoCliente(const QString &placa, const QString &filcli, const QString &codcli)
{
    Query q(conexao_);
    q.SQL().SetText(kSqlPlaca);
    q.ParamByName(u"PLACAS"_s).SetAsString(placa);
    q.Open();
    return !q.IsEmpty() && q.FieldByName(u"FILCLI"_s).AsString() == filcli && q.FieldByName(u"CODCLI"_s).AsString() == codcli;
}

// The row found stays current in qrBusca, where the caller can read the customer's names after a
// true result.
bool TDmConsultaNota::BuscaCliente(const QString &filcli, const QString &codcli)
{
    Reabre(*qrBusca, u"FILCLI"_s, filcli, u"CODCLI"_s, codcli);
    return !qrBusca->IsEmpty();
}

QStringList TDmConsultaNota::Series()
{
    Query q(conexao_);
    q.SQL().SetText(kSqlSeries);
    q.Open();
    QStringList series;
    for (q.First(); !q.Eof(); q.Next())
        series << q.FieldByName(u"CODSER"_s).AsString();
    return series;
}

// The work query is shared with other methods, ComissoesPagas among them, so it is closed before
// its statement is replaced and again once the values have been copied out. Anything a caller was
// still reading through it is lost.
void TDmConsultaNota::LeConfiguracao(bool &multiplosVendedores, QString &sisdfe)
{
    Query &q = UsoGeral();
    q.Close();
    q.SQL().SetText(kSqlConfiguracao);
    q.Open();
    // Any value other than "T", including an empty one, means a single salesperson.
    multiplosVendedores = q.FieldByName(u"MULT_VENDEDORES"_s).AsString() == u"T"_s;
    sisdfe = q.FieldByName(u"SISDFE"_s).AsString().trimmed();
    q.Close();
}

// Executes at once instead of going through a cache, so it is undone together with the other
// writes when Grava calls it inside its transaction.
int TDmConsultaNota::ReabreComissoes(const QString &codfil, const QString &sequen)
{
    Query q(conexao_);
    q.SQL().SetText(kSqlReabreComissoes);
    q.ParamByName(u"FILREC"_s).SetAsString(codfil);
    q.ParamByName(u"SEQREC"_s).SetAsString(sequen);
    q.ExecSQL();
    return q.RowsAffected();
}

// Values are kept by field position, so the snapshot fits only the column layout of the statement
// that was open. It has to be taken after the load has finished its own changes to the row, or
// those would count as the user's.
void TDmConsultaNota::GuardaEstadoCarregado()
{
    // Cleared before the early return, so a header that is closed or empty leaves no values of the
    // previous document behind.
    carregado_.clear();
    if (!Venda->Active() || Venda->IsEmpty())
        return;
    for (int i = 0; i < Venda->FieldCount(); ++i)
        carregado_ << Venda->Fields(i).Value();
}

bool TDmConsultaNota::DocumentoAlterado() const
{
    // The size test skips the comparison when no snapshot was taken and keeps the index inside the
    // list. Because values are compared, a column that was changed and then typed back to its old
    // value does not count.
    if (Venda->Active() && !Venda->IsEmpty() && carregado_.size() == Venda->FieldCount())
        for (int i = 0; i < Venda->FieldCount(); ++i)
            if (!MesmoValor(Venda->Fields(i).Value(), carregado_.at(i)))
                return true;
    // These three have no snapshot; here a pending change counts even if it restores the old
    // value.
    return Pendente(qrLanca) || Pendente(qrDin_Itens) || Pendente(qrVendedores);
}

// The index test also covers an empty snapshot, for which a null value is returned.
QVariant TDmConsultaNota::ValorCarregado(const QString &campo) const
{
    const Field *f = Venda->Active() ? Venda->FindField(campo) : nullptr;
    return f && f->Index() < carregado_.size() ? carregado_.at(f->Index()) : QVariant();
}

// ---------------------------------------------------------------- save

bool TDmConsultaNota::ComissaoAlterada() const
{
    const Query &v = *Venda;
    // The OLD_ columns are second copies of the same columns selected by the header's statement.
    // Editing FILVEN leaves OLD_FILVEN as it was read, so the pair shows the change.
    for (const char *campo : {"FILVEN", "CODVEN", "FILVDP", "CODVDP", "FILGUI", "CODGUI"})
        if (!MesmoTexto(v.FieldByName(QLatin1String(campo)), v.FieldByName(u"OLD_"_s + QLatin1String(campo))))
            return true;
    // Compared in whole cents so that rounding noise is not a change: 10.004 and 10.00 both give
    // 1000, while 10.01 gives 1001. A null commission equals 0.
    return Centavos(v.FieldByName(u"CMSIND"_s)) != Centavos(v.FieldByName(u"OLD_CMSIND"_s))
           || Pendente(qrVendedores);
}

int TDmConsultaNota::ComissoesPagas()
{
    Query &q = UsoGeral();
    q.Close();
    q.SQL().SetText(kSqlComissoesPagas);
    q.ParamByName(u"FILREC"_s).SetAsString(Chave("CODFIL"));
    q.ParamByName(u"SEQREC"_s).SetAsString(Chave("SEQUEN"));
    q.Open();
    const int pagas = q.FieldByName(u"QTD"_s).AsInteger();
    q.Close();
    return pagas;
}

// Reports one fault at a time: the loop ends with the first posting that has one, and within a
// posting the document number is tested before the account type and the value. The current row is
// not restored.
QString TDmConsultaNota::LancamentoIncompleto()
{
    if (!qrLanca->Active() || qrLanca->IsEmpty())
        return QString();
    qrLanca->SetFiltered(false);
    QString falta;
    for (qrLanca->First(); !qrLanca->Eof() && falta.isEmpty(); qrLanca->Next()) {
        // Text made up of blanks counts as missing. A value of 0 does not, since its text is not
        // blank.
        const auto vazio = [&](const char *campo) {
            const Field &f = qrLanca->FieldByName(QLatin1String(campo));
            return f.IsNull() || f.AsString().trimmed().isEmpty();
        };
        if (vazio("NUMDOC"))
            falta = u"Existem lançamentos em conta corrente sem um número de documento definido"_s;
        else if (vazio("TIPCCC"))
            falta = u"Existem lançamentos em conta corrente sem um tipo de conta definido"_s;
        else if (vazio("VLRLAN"))
            falta = u"Existem lançamentos em conta corrente sem um valor definido"_s;
    }
    qrLanca->SetFiltered(true);
    return falta;
}

QString TDmConsultaNota::InconsistenciaIPI()
{
    if (!qrDin_Itens->Active())
        return QString();
    QString texto;
    // The item the user was on is remembered here and selected again after the loop.
    const int linha = qrDin_Itens->RecNo();
    for (qrDin_Itens->First(); !qrDin_Itens->Eof(); qrDin_Itens->Next()) {
        const QString enquadramento = qrDin_Itens->FieldByName(u"CODENQ"_s).AsString().trimmed();
        // An item without a legal framework has nothing to contradict and is skipped.
        if (enquadramento.isEmpty())
            continue;
        // A blank or non-numeric situation becomes 0, which no rule lists, so the item is
        // accepted.
        bool numero = false;
        int situacao = qrDin_Itens->FieldByName(u"SITIPI"_s).AsString().trimmed().toInt(&numero);
        if (!numero)
            situacao = 0;
        // Text that is not a number turns into 0, which lies outside all the ranges, so it is
        // reported when the situation has a rule. With SITIPI "52", CODENQ "301" passes and "401"
        // adds a line.
        const int codigo = enquadramento.toInt();
        for (const RegraIPI &regra : kRegrasIPI)
            if ((situacao == regra.situacoes[0] || situacao == regra.situacoes[1])
                && (codigo < regra.de || codigo > regra.ate))
                texto += u"\r\n"_s + QString::fromUtf8(regra.mensagem)
                         + qrDin_Itens->FieldByName(u"NUMITE"_s).AsString();
    }
    // A row number of 0 or less gives no position to return to.
    if (linha > 0)
        qrDin_Itens->SetRecNo(linha);
    // Each message starts with a line break, so a non-empty result can be appended directly to a
    // heading.
    return texto;
}

// The queries that are closed are passed over, so a tab that was not opened costs nothing. The
// checks are not repeated here; the caller must have made them before.
void TDmConsultaNota::Grava(bool reabreComissoes)
{
    UnitOfWork gravacao(*conexao_);
    // Done inside the unit of work, so the commissions do not stay reopened if a later write
    // fails.
    if (reabreComissoes)
        ReabreComissoes(Chave("CODFIL"), Chave("SEQUEN"));
    for (Query *q : {Venda, qrLanca, qrVendedores, qrDin_Itens}) {
        if (!q->Active())
            continue;
        // Moves a row still in edit into the cache. Without it, values just typed would not be
        // among the pending updates applied below.
        q->Post();
        // The filter is lifted so that changed postings of instalments other than the selected one
        // are within reach of the update too.
        if (q == qrLanca)
            q->SetFiltered(false);
        // through the connection: a failed commit leaves every change to be written again
        if (q->UpdatesPending())
            conexao_->ApplyUpdates({q});
        if (q == qrLanca)
            q->SetFiltered(true);
    }
    // Reached when all the open queries have been applied without an error; leaving earlier
    // through an exception means nothing is committed.
    gravacao.Commit();
}

// Writes the letter with a separate insert on the given connection instead of applying the query's
// own changes, so its transaction is independent of the module's connection.
void TDmConsultaNota::GravaCarta(Connection &conexao)
{
    Query &carta = *qrCartaConsulta;
    carta.Post();
    Query inclui(&conexao);
    inclui.SQL().Assign(upCarta->InsertSQL());
    // Parameters are filled by name, so each one in the insert statement must have a column of the
    // same name in qrCartaConsulta.
    for (Param *p : inclui.Params()) {
        const Field &f = carta.FieldByName(p->Name());
        // A null column is passed on as null and not as a converted blank or zero.
        if (f.IsNull())
            p->Clear();
        else
            p->SetValue(f.Value());
    }
    {
        // The inner block ends the unit of work before the letters are read again.
        UnitOfWork registro(conexao);
        inclui.ExecSQL();
        registro.Commit();
    }
    // Must follow the commit: the letters may be read on a different connection from the one that
    // wrote, and that one would not see an uncommitted row.
    AbreCartas();
}
