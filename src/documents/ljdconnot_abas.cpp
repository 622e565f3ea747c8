// The detail tabs of the sale-document maintenance: items, instalments with their cheques and
// postings, custom fields, change log, authorisations, card operations, salespeople, billed
// sales and correction letters, each for the sale in the header.
#include "documents/ljdconnot.h"
#include "foundation/ljufnger_dicionario.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljuupsql.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The items of the sale with the texts of their codes, their values, quantities, links and
// fiscal data; the kit condition is added after it.
const QStringList kSqlItens = {
    u"SELECT CAST(SUBSTR(DICM.DESDOM, 1, 30) AS VARCHAR(30)) AS DES_ICMTIP,"_s,
    u"       CAST(SUBSTR(DVIN.DESDOM, 1, 30) AS VARCHAR(30)) AS DES_VINCUL,"_s,
    u"       CAST(SUBSTR(DKIT.DESDOM, 1, 30) AS VARCHAR(30)) AS DES_SITKIT,"_s,
    u"       CAST(SUBSTR(DSIT.DESDOM, 1, 30) AS VARCHAR(30)) AS DES_SITMOV,"_s,
    u"       CAST(SUBSTR(DEST.DESDOM, 1, 30) AS VARCHAR(30)) AS DES_LANEST,"_s,
    u"       CAST(SUBSTR(DPRO.DESDOM, 1, 30) AS VARCHAR(30)) AS DES_TIPPRO,"_s,
    u"       CAST(SUBSTR(DTRI.DESDOM, 1, 30) AS VARCHAR(30)) AS DES_TIP001,"_s,
    u"       IVE.DUMMY, IVE.SEQUEN, IVE.NUMEXT, IVE.NUMITE, IVE.NUMORI, IVE.ITEORI, IVE.COMISS, IVE.EXPORT,"_s,
    u"       FIL.NOMFIL AS FIL_NOMFIL,"_s,
    u"       IOR.FILRES AS IOR_FILRES, IOR.CODFIL AS IOR_CODFIL, IOR.NUMPED AS IOR_NUMPED, IOR.NUMITE AS IOR_NUMITE,"_s,
    u"       CAST(SUBSTR(GETORIGEM(IVE.CODFIL, IVE.NUMORI, IVE.ITEORI), 1, 30) AS VARCHAR(30)) AS ORIGEM,"_s,
    u"       SUB.NOMITE AS EMBALAGEM, MUL.DESMUL,"_s,
    u"       IVE.VEN_DATHOR, IVE.REDITE,"_s,
    u"       (COALESCE(VEN.VLRLIQ, 0) - COALESCE(VEN.SUBSTT, 0))"_s,
    u"       * CASE WHEN COALESCE(VEN.VLRNOT, 0) = 0 THEN 0 ELSE IVE.VLRMOV / VEN.VLRNOT END"_s,
    u"       + COALESCE(IVE.SUBSTT, 0) AS VLRLIQ_PROP,"_s,
    u"       CASE WHEN IVE.TIP001 = 'M' THEN IVE.TAXICM ELSE 0 END AS TAXICM,"_s,
    u"       CASE WHEN IVE.TIP001 = 'M' THEN IVE.VLRICM ELSE 0 END AS VLRICM,"_s,
    u"       CASE WHEN IVE.TIP001 = 'S' THEN IVE.TAXISS ELSE 0 END AS TAXISS,"_s,
    u"       CASE WHEN IVE.TIP001 = 'S' THEN IVE.VLRISS ELSE 0 END AS VLRISS,"_s,
    u"       IVE.QTDMOV, IVE.EMBQTD,"_s,
    u"       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDCONVERTIDA(IVE.CODTAM, IVE.QTDMOV) END AS QTDCONV,"_s,
    u"       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDPENDENTE(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE, IVE.QTDMOV) END AS QTDPEN,"_s,
    u"       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDENTREGUE(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) END AS QTDENT,"_s,
    u"       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE QTDDEVOLVIDA(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) END AS QTDDEV,"_s,
    u"       COALESCE(IVE.VLRMOV, 0) AS VLRITEM, IVE.VLRMOV,"_s,
    u"       CASE WHEN IVE.QTDMOV = 0 THEN 0 ELSE ROUND(IVE.VLRMOV / IVE.QTDMOV, 4) END AS VLRUNITARIO,"_s,
    u"       IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB,"_s,
    u"       CAST(COALESCE(IVE.NATFIS, NATUREZAVENDA(VEN.UFLOJA, IVE.ICMTIP, NAT.NATDEN, NAT.NATFOR, VEN.SUBSTT))"_s,
    u"            AS VARCHAR(6)) AS CFOP,"_s,
    u"       CASE WHEN NAT.TIPNAT = 'D'"_s,
    u"            THEN (SELECT ORI.CODFIL || '-' || ORI.NUMECF || '/' || ORI.CODSER || ORI.NUMNOT"_s,
    u"                    FROM TT_VEN ORI WHERE ORI.CODFIL = IVE.FILORI AND ORI.SEQUEN = IVE.NUMORI)"_s,
    u"            ELSE NOTASVINCULADAS(IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE) END AS VINCULOS,"_s,
    u"       IVE.VLRDES, IVE.COMIND,"_s,
    u"       COALESCE(IVE.VLRIBP, COALESCE(IVE.VLRIBPFED, 0) + COALESCE(IVE.VLRIBPEST, 0)"_s,
    u"                            + COALESCE(IVE.VLRIBPMUN, 0)) AS VLRIBP,"_s,
    u"       NULLIF(COALESCE(IVE.FILVDD, '') || COALESCE(IVE.CODVDD, ''), '') AS USUVDD, USU.APEUSU AS APEVDD,"_s,
    u"       IVE.SITIPI, IVE.CODENQ, IVE.CODCES, IVE.TRAIMP,"_s,
    u"       IVE.PERFCPDES, IVE.VLRICMFCP, IVE.VLRICMDES, IVE.VLRICMORI, IVE.BASICMDES, IVE.PERPARICM,"_s,
    u"       IVE.ICMINTDES, IVE.TAXICMDES,"_s,
    u"       IVE.BAS_II, IVE.VLR_II, IVE.VLRADU, IVE.PERPISCRE, IVE.VLRPISCRE, IVE.PERCOFCRE, IVE.VLRCOFCRE,"_s,
    u"       IVE.VLRANT, IVE.VLR_CM, IVE.VLRCMG,"_s,
    u"       (SELECT CAST(OIP.DOCIMP || ' - ' || TO_CHAR(OIP.DATOPE, 'DD/MM/YYYY') || ' - '"_s,
    u"                    || COALESCE(DOIP.CODCHR, '') || '-' || COALESCE(DOIP.DESDOM, '') AS VARCHAR(60))"_s,
    u"          FROM TT_OIP OIP"_s,
    u"          LEFT JOIN TT_DOM DOIP ON DOIP.CODARQ = 'OIP' AND DOIP.NOMCPO = 'TIPDOC' AND DOIP.CODCHR = OIP.TIPDOC"_s,
    u"         WHERE OIP.CODFIL = IVE.FILOIP AND OIP.SEQUEN = IVE.SEQOIP) AS DECIMP,"_s,
    u"       IVE.CODFIL, IVE.FILVDD, IVE.CODVDD, IPR.CODNCM, IPR.MARCA"_s,
    u"  FROM TT_IVE IVE"_s,
    u" INNER JOIN TV_IPR IPR ON IPR.FILMAT = IVE.FILMAT AND IPR.CODMAT = IVE.CODMAT"_s,
    u"                      AND IPR.CODCOR = IVE.CODCOR AND IPR.CODTAM = IVE.CODTAM"_s,
    u" INNER JOIN TT_VEN VEN ON VEN.CODFIL = IVE.CODFIL AND VEN.SEQUEN = IVE.SEQUEN"_s,
    u" INNER JOIN TD_NAT NAT ON NAT.CODTAB = VEN.CODNAT"_s,
    u"  LEFT JOIN TT_DOM DICM ON DICM.CODARQ = 'IVE' AND DICM.NOMCPO = 'ICMTIP' AND DICM.CODCHR = IVE.ICMTIP"_s,
    u"  LEFT JOIN TT_DOM DVIN ON DVIN.CODARQ = 'IVE' AND DVIN.NOMCPO = 'VINCUL' AND DVIN.CODCHR = IVE.VINCUL"_s,
    u"  LEFT JOIN TT_DOM DKIT ON DKIT.CODARQ = 'IVE' AND DKIT.NOMCPO = 'SITKIT' AND DKIT.CODCHR = IVE.SITKIT"_s,
    u"  LEFT JOIN TT_DOM DSIT ON DSIT.CODARQ = 'IVE' AND DSIT.NOMCPO = 'SITMOV' AND DSIT.CODCHR = IVE.SITMOV"_s,
    u"  LEFT JOIN TT_DOM DEST ON DEST.CODARQ = 'IVE' AND DEST.NOMCPO = 'LANEST' AND DEST.CODCHR = IVE.LANEST"_s,
    u"  LEFT JOIN TT_DOM DPRO ON DPRO.CODARQ = 'IVE' AND DPRO.NOMCPO = 'TIPPRO' AND DPRO.CODCHR = IVE.TIPPRO"_s,
    u"  LEFT JOIN TT_DOM DTRI ON DTRI.CODARQ = 'IVE' AND DTRI.NOMCPO = 'TIP001' AND DTRI.CODCHR = IVE.TIP001"_s,
    u"  LEFT JOIN TD_FIL FIL ON FIL.CODFIL = IVE.FILMAT"_s,
    u"  LEFT JOIN TT_SUB SUB ON SUB.CODITE = IVE.EMBORI"_s,
    u"  LEFT JOIN TD_MUL MUL ON MUL.CODTAB = IVE.CODMUL"_s,
    u"  LEFT JOIN TT_USU USU ON USU.FILUSU = IVE.FILVDD AND USU.CODUSU = IVE.CODVDD"_s,
    u"  LEFT JOIN TT_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE"_s,
    u" WHERE IVE.CODFIL = :CODFIL"_s,
    u"   AND IVE.SEQUEN = :SEQUEN"_s,
};

// The kit condition of each choice: ordinary items and kit components, kit headers, or what the
// document printed (components when the kit printed them, else the header).
const char *const kCondicaoKit[] = {
    "   AND IVE.SITKIT IN ('2', '3')",
    "   AND IVE.SITKIT IN ('1', '2')",
    "   AND IVE.SITKIT IN ('2', IIF_CHAR_CHAR(IVE.IMPKIT, 'T', '3', '1'))",
};

// Columns of the instalments besides the dictionary's: the keys the tabs filter by and the
// payment date of a paid cheque.
const QString kColunasParcelas =
    u"REC.CODFIL, REC.SEQCHE, REC.NUMPAR, REC.SEQUEN AS SEQAUX, REC.SUBPAR AS SUBAUX, "
    "(SELECT CHR.PAGAME FROM TT_CHR CHR WHERE CHR.CODFIL = REC.FILREC AND CHR.SEQUEN = REC.SEQCHE "
    "AND CHR.FLGEST IN ('B', 'C')) AS \"Data da Baixa\""_s;

// TP_VEN is read with every column it has, so a custom field added to that table reaches the tab
// without a change here.
const QString kSqlPersonalizados = u"SELECT * FROM TP_VEN WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN"_s;

// The user and the workstation are joined with LEFT JOIN, so a log entry still shows when either
// has no row; an inner join would silently drop it from the history.
const QString kSqlLog = uR"(SELECT USU.APEUSU, LOG.DATOPE, LOG.MSGLOG, UID.NOMMAQ, UID.NOMSIS, UID.USEROS, UID.VERBAS,
       UID.VERSIS, LOG.FILUSU, LOG.CODUSU
  FROM TL_VEN LOG
  LEFT JOIN TT_USU USU ON USU.FILUSU = LOG.FILUSU AND USU.CODUSU = LOG.CODUSU
  LEFT JOIN TT_UID UID ON UID.CODUID = LOG.CODUID
 WHERE LOG.FILVEN = :CODFIL
   AND LOG.SEQVEN = :SEQUEN
 ORDER BY LOG.DATOPE)"_s;

// The subquery finds the transactions tied to the sale through FILREC and SEQREC in TT_OPE; the
// outer query then brings every TV_OPE row of those transactions, not only the rows that carry the
// sale's key. CODFIL is used twice, as the branch of the operation and as the branch of the sale.
const QString kSqlOperacoes = uR"(SELECT OPE.CODFIL, OPE.NUMECF, OPE.TRN_ID, OPE.CUPFIS, OPE.NUMITE, OPE.VLROPE, OPE.DATOPE,
       OPE.TIPOPE, RTF2TXT(OPE.DOCUME) AS DOCUME,
       TRIM(COALESCE(CLI.NOMCLI, '') || ' ' || COALESCE(CLI.ULTNOM, '')) AS CLIENTE
  FROM TV_OPE OPE
 INNER JOIN TT_CLI CLI ON CLI.FILCLI = OPE.FILCLI AND CLI.CODCLI = OPE.CODCLI
 WHERE OPE.CODFIL = :CODFIL
   AND OPE.NUMECF = :NUMECF
   AND (OPE.CODFIL, OPE.NUMECF, OPE.TRN_ID) IN (SELECT TOP.CODFIL, TOP.NUMECF, TOP.TRN_ID
                                                 FROM TT_OPE TOP
                                                WHERE TOP.FILREC = :CODFIL AND TOP.SEQREC = :SEQUEN)
 ORDER BY OPE.DATOPE, OPE.NUMITE)"_s;

// CHAVE joins branch and code into one value, the same layout that DefineVendedor cuts apart again
// at the third character.
const QString kSqlVendedores = uR"(SELECT VDD.*, VDD.FILVDD || VDD.CODVDD AS CHAVE
  FROM TT_VDD VDD
 WHERE VDD.FILVEN = :CODFIL
   AND VDD.SEQVEN = :SEQUEN
   AND VDD.TIPVDD = 'O'
 ORDER BY VDD.CODFIL, VDD.SEQUEN)"_s;

// The postings are tested with EXISTS instead of being joined, so a sale with three postings
// billed by this document still gives one row. FILFAT and SEQFAT point to the billing document in
// the header, while CODVEN and SEQVEN point to the sale that was billed, CODVEN holding its
// branch.
const QString kSqlVendasFaturadas = uR"(SELECT VEN.CODFIL, VEN.SEQUEN, VEN.CODSER, VEN.NUMECF, VEN.NUMNOT, VEN.DATHOR, VEN.VLRNOT,
       VEN.DESCON, VEN.VLRLIQ
  FROM TT_VEN VEN
 WHERE EXISTS (SELECT 1
                 FROM TT_CCC CCC
                WHERE CCC.CODVEN = VEN.CODFIL
                  AND CCC.SEQVEN = VEN.SEQUEN
                  AND CCC.FILFAT = :CODFIL
                  AND CCC.SEQFAT = :SEQUEN
                  AND CCC.STATUS IN ('P', 'A'))
 ORDER BY VEN.DATHOR, VEN.CODFIL, VEN.SEQUEN)"_s;

// The CASE has no ELSE, so an INDEMI other than 'S' or 'R' shows an empty destination. The raw
// INDEMI is selected too, because the insert statement of the letters writes that column and not
// the text.
const QString kSqlCartas = uR"(SELECT CEE.CODFIL, CEE.SEQUEN, CEE.DATINC,
       CAST(CASE CEE.INDEMI WHEN 'S' THEN 'SEFAZ' WHEN 'R' THEN 'Receita Federal' END AS VARCHAR(20)) AS SEFAZ,
       CEE.TEXTOC, CEE.DATREG, CEE.PROTOC, CEE.FILVEN, CEE.SEQVEN, CEE.INDEMI
  FROM TT_CEE CEE
 WHERE CEE.FILVEN = :CODFIL
   AND CEE.SEQVEN = :SEQUEN
 ORDER BY CEE.DATINC, CEE.SEQUEN)"_s;

// The whole sentence is put together by the database. With NUMECF 1, CODSER A, NUMNOT 250 and
// CODFIL 001 it reads "Nota Fiscal 1 - A/250 emitida na filial 001 está relacionada a esta".
const QString kSqlNotaRelacionada = uR"(SELECT 'Nota Fiscal ' || NUMECF || ' - ' || CODSER || '/' || NUMNOT || ' emitida na filial '
       || CODFIL || ' está relacionada a esta' AS TEXTO
  FROM TT_VEN
 WHERE CODFIL = :CODFIL
   AND SEQUEN = :SEQUEN)"_s;

// The authorisations given to the sale and, once per authorisation, to the DAVs of its items;
// the sale is chosen by its visible key without the reduction counter.
QString SqlAutorizacoes(const QString &codfil, const QString &numecf, const QString &codser, const QString &numnot)
{
    // The same condition closes both halves of the union, so it is built once; the values go in as
    // quoted literals, which is why the statement has no parameters to bind.
    const QString venda = u"VEN.CODFIL = "_s + QuotedStr(codfil) + u" AND VEN.NUMECF = "_s + QuotedStr(numecf)
                          + u" AND VEN.CODSER = "_s + QuotedStr(codser) + u" AND VEN.NUMNOT = "_s + QuotedStr(numnot);
    // Both halves select this one list, which keeps the columns of the union equal in number,
    // order and type. Branch 001 and user 000123 give '001/000123'; when both are empty only '/'
    // is left and NULLIF turns it into NULL.
    const QString colunas = uR"(CAST(NULLIF(TRIM(COALESCE(AUT.FILUSU, '') || '/' || COALESCE(AUT.CODUSU, '')), '/') AS VARCHAR(20)) AS CODAUT,
       RES.APEUSU AS APERES, AUT.COMPLE AS COMAUT, AUT.DATOPE AS DATAUT)"_s;
    // The first half takes authorisations that name the sale itself, the second those that name a
    // DAV whose items went into the sale. The second join repeats an authorisation for each item,
    // so a DAV with three items would list it three times; grouping by its key brings it back to
    // one row. Any column added to the list must also enter the GROUP BY.
    return u"SELECT "_s + colunas + uR"(
  FROM TT_AUT AUT
 INNER JOIN TT_VEN VEN ON AUT.CODFIL = VEN.CODFIL AND AUT.SEQVEN = VEN.SEQUEN
  LEFT JOIN TT_USU RES ON RES.FILUSU = AUT.FILUSU AND RES.CODUSU = AUT.CODUSU
 WHERE )"_s + venda + uR"(
UNION ALL
SELECT )"_s + colunas + uR"(
  FROM TT_AUT AUT
 INNER JOIN TT_IOR IOR ON AUT.CODFIL = IOR.CODFIL AND AUT.TIPPED = IOR.TIPPED AND AUT.NUMPED = IOR.NUMPED
 INNER JOIN TT_VEN VEN ON IOR.FILIVE = VEN.CODFIL AND IOR.SEQIVE = VEN.SEQUEN
  LEFT JOIN TT_USU RES ON RES.FILUSU = AUT.FILUSU AND RES.CODUSU = AUT.CODUSU
 WHERE )"_s + venda + uR"(
 GROUP BY AUT.CODFIL, AUT.SEQUEN, AUT.FILUSU, AUT.CODUSU, RES.APEUSU, AUT.COMPLE, AUT.DATOPE)"_s;
}

// Gives one numeric format to several columns of a query. The callers run it after the open,
// because it works on the fields of the result.
void Formata(Query &q, std::initializer_list<const char *> campos, quint8 digitos, quint8 decimais, bool negativos)
{
    for (const char *campo : campos)
        FormataCampoNumerico(q.FindField(QLatin1String(campo)), digitos, decimais, negativos, 0);
}

// A key column counts as empty when it is NULL and also when it holds only blanks, so a padded
// value is not taken for a real key.
bool Vazio(const Field &f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

} // namespace

// Creates the datasets of the tabs without opening them; each is opened later for the sale in the
// header. Those created with an empty text (instalments, authorisations, cheque detail) get their
// SQL at that moment, because it is composed from the current row. The update objects upVendedores
// and upCarta have to exist before this runs, since they are attached here.
void TDmConsultaNota::CriaQueriesAbas()
{
    qrDin_Parcelas = CriaQuery(u"qrDin_Parcelas"_s, QString());
    qrNotaTP = CriaQuery(u"qrNotaTP"_s, kSqlPersonalizados);
    qr_Log = CriaQuery(u"qr_Log"_s, kSqlLog);
    qr_Aut = CriaQuery(u"qr_Aut"_s, QString());
    qr_Ope = CriaQuery(u"qr_Ope"_s, kSqlOperacoes);
    qrVendedores = CriaQuery(u"qrVendedores"_s, kSqlVendedores);
    // With cached updates the edits stay in memory until they are applied, and the update object
    // then supplies the statement for each added, changed or removed row.
    qrVendedores->SetCachedUpdates(true);
    qrVendedores->SetUpdateObject(upVendedores);
    qrVendasFaturadas = CriaQuery(u"qrVendasFaturadas"_s, kSqlVendasFaturadas);
    qrCartaConsulta = CriaQuery(u"qrCartaConsulta"_s, kSqlCartas);
    qrCartaConsulta->SetCachedUpdates(true);
    qrCartaConsulta->SetUpdateObject(upCarta);
    qrDetalheCheque = CriaQuery(u"qrDetalheCheque"_s, QString());
}

// Reads a column of the current header row as text. The tabs take their keys through it, so Venda
// must already stand on the wanted sale before any of them is opened.
QString TDmConsultaNota::Chave(const char *campo) const
{
    return Venda->FieldByName(QLatin1String(campo)).AsString();
}

// Rebuilds the item query for the chosen kit view and opens it for the sale. The base text ends
// inside its WHERE clause, so the kit condition has to come next and the ORDER BY last.
void TDmConsultaNota::MontaItens(EscolhaKit kit)
{
    qrDin_Itens->Close();
    QStringList linhas = kSqlItens;
    // The value of the choice is the index into kCondicaoKit, so the order of EscolhaKit and the
    // order of that table must change together.
    linhas << QLatin1String(kCondicaoKit[int(kit)]) << u" ORDER BY IVE.NUMITE"_s;
    qrDin_Itens->SQL().Assign(linhas);
    Reabre(*qrDin_Itens, Chave("CODFIL"), Chave("SEQUEN"));
    for (int i = 0; i < qrDin_Itens->FieldCount(); ++i) {
        Field &f = qrDin_Itens->Fields(i);
        const QString nome = f.FieldName().toUpper();
        // Everything is locked except the salesperson and the two fiscal codes that the update
        // statement of the items writes. USUVDD is only the joined form of FILVDD and CODVDD,
        // which are the columns actually stored. The name is compared in upper case, so the case
        // in which the database returns it does not matter.
        f.SetReadOnly(nome != u"USUVDD"_s && nome != u"CODENQ"_s && nome != u"CODCES"_s && nome != u"FILVDD"_s
                      && nome != u"CODVDD"_s);
    }
}

// Sets the display of the amounts and rates of the items. MontaItens must have opened the query
// first, and the column names here are the aliases of its select.
void TDmConsultaNota::FormataItens()
{
    Formata(*qrDin_Itens, {"VLRITEM", "VLRMOV", "VLRLIQ_PROP", "VLRUNITARIO"}, 10, 2, true);
    Formata(*qrDin_Itens, {"COMIND"}, 9, 2, true);
    Formata(*qrDin_Itens, {"BAS_II", "VLR_II", "VLRADU", "VLRPISCRE", "VLRCOFCRE", "VLRANT"}, 12, 2, true);
    Formata(*qrDin_Itens, {"PERPISCRE", "PERCOFCRE"}, 6, 4, true);
    Formata(*qrDin_Itens, {"VLR_CM"}, 16, 4, true);
    Formata(*qrDin_Itens, {"VLRCMG"}, 6, 4, true);
}

void TDmConsultaNota::AbreParcelas()
{
    // The ORDER BY travels at the end of the condition text, so nothing may be added after it but
    // further sort columns. Branch 001 and sale 000123 give "REC.CODFIL = '001' AND REC.SEQUEN =
    // '000123' ORDER BY REC.NUMPAR, REC.SUBPAR".
    const QString condicao = u"REC.CODFIL = "_s + QuotedStr(Chave("CODFIL")) + u" AND REC.SEQUEN = "_s
                             + QuotedStr(Chave("SEQUEN")) + u" ORDER BY REC.NUMPAR, REC.SUBPAR"_s;
    QMap<QString, QString> titulos;
    const QString sql = MontaSelectDicionario(u"TV"_s, u"REC"_s, kColunasParcelas, QString(), condicao, QString(), &titulos);
    AbreQuerySeAlterada(*qrDin_Parcelas, sql, titulos);
    // These columns are hidden from the user but must stay in the select: FiltraParcela and
    // AbreDetalheCheque read them to find the postings or the cheque of the current instalment.
    for (const char *oculto : {"CODFIL", "SEQCHE", "NUMPAR", "SEQAUX", "SUBAUX"})
        if (Field *f = qrDin_Parcelas->FindField(QLatin1String(oculto)))
            f->SetVisible(false);
    // each column at least as wide as its title
    for (int i = 0; i < qrDin_Parcelas->FieldCount(); ++i) {
        Field &f = qrDin_Parcelas->Fields(i);
        // Two characters of margin are added and 12 is the floor: a title of 14 characters gives a
        // width of 16, one of 5 gives 12.
        f.SetDisplayWidth(qMax(int(f.DisplayLabel().size()) + 2, 12));
    }
    Formata(*qrDin_Parcelas, {"Vlr. Pago", "Vlr. Parcela", "Vlr. Corrigido", "Vlr. Desconto"}, 10, 2, false);
}

// The parameters are bound one by one because this query also needs NUMECF, which the short form
// of Reabre used by the other tabs does not take.
void TDmConsultaNota::AbreOperacoes()
{
    qr_Ope->Close();
    qr_Ope->ParamByName(u"CODFIL"_s).SetAsString(Chave("CODFIL"));
    qr_Ope->ParamByName(u"NUMECF"_s).SetAsString(Chave("NUMECF"));
    qr_Ope->ParamByName(u"SEQUEN"_s).SetAsString(Chave("SEQUEN"));
    qr_Ope->Open();
    Formata(*qr_Ope, {"VLROPE"}, 16, 2, true);
}

void TDmConsultaNota::AbreVendedores() { Reabre(*qrVendedores, Chave("CODFIL"), Chave("SEQUEN")); }

void TDmConsultaNota::AbrePersonalizados() { Reabre(*qrNotaTP, Chave("CODFIL"), Chave("SEQUEN")); }

void TDmConsultaNota::AbreVendasFaturadas()
{
    Reabre(*qrVendasFaturadas, Chave("CODFIL"), Chave("SEQUEN"));
    Formata(*qrVendasFaturadas, {"VLRNOT", "DESCON", "VLRLIQ"}, 10, 2, true);
}

void TDmConsultaNota::AbreLog() { Reabre(*qr_Log, Chave("CODFIL"), Chave("SEQUEN")); }

// The statement carries the key as literals, so its text is composed again for each sale and the
// query has to be closed before the text is replaced.
void TDmConsultaNota::MontaAutorizacoes()
{
    qr_Aut->Close();
    qr_Aut->SQL().SetText(SqlAutorizacoes(Chave("CODFIL"), Chave("NUMECF"), Chave("CODSER"), Chave("NUMNOT")));
    qr_Aut->Open();
}

void TDmConsultaNota::AbreCartas()
{
    // Letters typed but not yet applied are dropped before the reload, so a pending letter of one
    // sale is not carried over to the next.
    qrCartaConsulta->CancelUpdates();
    Reabre(*qrCartaConsulta, Chave("CODFIL"), Chave("SEQUEN"));
}

// Gives the notice about the document that SEQFAT points to, looked up in the same branch as the
// sale. The result is empty when the sale has no such link or the linked row is not found. A query
// of its own is used, so no dataset of the tabs moves.
QString TDmConsultaNota::TextoNotaRelacionada()
{
    if (Vazio(Venda->FieldByName(u"CODFIL"_s)) || Vazio(Venda->FieldByName(u"SEQFAT"_s)))
        return QString();
    Query q(conexao_);
    q.SQL().SetText(kSqlNotaRelacionada);
    q.ParamByName(u"CODFIL"_s).SetAsString(Chave("CODFIL"));
    q.ParamByName(u"SEQUEN"_s).SetAsString(Chave("SEQFAT"));
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(u"TEXTO"_s).AsString();
}

// Follows the current instalment by filtering rows that are already loaded. It returns true when
// the instalment was paid by cheque and qrCheques now shows that cheque, and false when the
// postings in qrLanca apply instead. The instalments must be open.
bool TDmConsultaNota::FiltraParcela()
{
    Query &parcela = *qrDin_Parcelas;
    const auto valor = [&](const char *campo) { return parcela.FieldByName(QLatin1String(campo)).AsString(); };
    if (parcela.FieldByName(u"SEQCHE"_s).IsNull()) {
        // When the postings are not open there is nothing to filter, but the answer is still
        // false, as the instalment has no cheque.
        if (qrLanca->Active()) {
            // A row only put into edit is left as it was, not posted as a change.
            if (qrLanca->State() == DataSetState::Edit && !qrLanca->Modified())
                qrLanca->Cancel();
            qrLanca->SetFiltered(false);
            // In the postings CODVEN holds the branch of the sale, so it is compared with CODFIL.
            // The filter starts with the whole sale and is narrowed only when both instalment and
            // sub-instalment are filled; with either one blank, all postings of the sale stay
            // visible.
            QString filtro = u"CODVEN = "_s + QuotedStr(valor("CODFIL")) + u" AND SEQVEN = "_s + QuotedStr(valor("SEQAUX"));
            if (!valor("NUMPAR").trimmed().isEmpty() && !valor("SUBAUX").trimmed().isEmpty())
                filtro += u" AND NUMPAR = "_s + QuotedStr(valor("NUMPAR")) + u" AND SUBPAR = "_s + QuotedStr(valor("SUBAUX"));
            qrLanca->SetFilter(filtro);
            qrLanca->SetFiltered(true);
            qrLanca->First();
            DefineColunasEditaveisLancamento(true);
        }
        return false;
    }
    qrCheques->SetFiltered(false);
    // Here SEQUEN is the number of the cheque, taken from SEQCHE, and not the number of the sale,
    // which the instalment row carries as SEQAUX.
    qrCheques->SetFilter(u"CODFIL = "_s + QuotedStr(valor("CODFIL")) + u" AND SEQUEN = "_s + QuotedStr(valor("SEQCHE"))
                         + u" AND NUMPAR = "_s + QuotedStr(valor("NUMPAR")) + u" AND SUBPAR = "_s
                         + QuotedStr(valor("SUBAUX")));
    qrCheques->SetFiltered(true);
    return true;
}

// Opens the full record of the cheque behind the current instalment. It returns false, leaving the
// detail query as it was, when the instalments are closed or empty or the current one has no
// cheque.
bool TDmConsultaNota::AbreDetalheCheque()
{
    Query &parcela = *qrDin_Parcelas;
    if (!parcela.Active() || parcela.IsEmpty() || parcela.FieldByName(u"SEQCHE"_s).IsNull())
        return false;
    AbreConsultaDetalhe(u"TT"_s, *qrDetalheCheque, u"CHR"_s,
                        u"CHR.CODFIL = "_s + QuotedStr(parcela.FieldByName(u"CODFIL"_s).AsString())
                            + u" AND CHR.SEQUEN = "_s + QuotedStr(parcela.FieldByName(u"SEQCHE"_s).AsString()));
    return true;
}

// Splits a joined salesperson key into its two columns: '001000123' becomes branch '001' and code
// '000123'. The column names are arguments, so the same split serves datasets that name them
// differently. The dataset must already accept edits.
void TDmConsultaNota::DefineVendedor(Query &q, const QString &chave, const char *filial, const char *codigo)
{
    // An empty key stores NULL in both columns instead of an empty string, so clearing the
    // salesperson leaves no half-filled reference.
    q.FieldByName(QLatin1String(filial)).SetValue(chave.isEmpty() ? QVariant() : QVariant(chave.left(3)));
    q.FieldByName(QLatin1String(codigo)).SetValue(chave.isEmpty() ? QVariant() : QVariant(chave.mid(3, 6)));
}
