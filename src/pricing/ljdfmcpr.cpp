/*
 * Builds and opens the statements behind the price formation screen. A search hands over
 * conditions written as SQL lines; their quoted literals are moved into numbered parameters, and
 * the rewritten lines go into the text of the cost refresh or of the work rows. Both paths share
 * the same two helpers, so a repeated search keeps its prepared statement. The cost refresh walks
 * a grouped item list and has the server evaluate a function per item inside one unit of work,
 * while the work rows are opened for editing in memory. The remaining queries get their fixed text
 * in the constructor and run on the same borrowed connection.
 */
#include "pricing/ljdfmcpr.h"

#include "foundation/ljufnger_dialeto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include "pricing/ljuhelperfpv.h"

#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

// Points to the module constructed while it was null. A second module alive at the same time does
// not replace it, nor take its place when the first is destroyed.
TdmFmcPre *dmFmcPre = nullptr;

namespace {

// The view's columns the rows take as they are.
const char *const kColunasVisao[] = {
    // key and document
    "CODFIL", "SEQUEN", "CODSER", "SUBSER", "NUMNOT", "NUMITE", "DOCUME", "DATOPE", "DATCMP", "ATU_EM", "OBSERV",
    "ROW_NUM",
    // item
    "FILMAT", "CODMAT", "CODCOR", "CODTAM", "REFPRO", "DESMAT", "ESPMAT", "ITEDIV", "ITESUB", "ORDDIV", "ORDSUB",
    // supplier
    "FILFOR", "CODFOR", "NOMCLI", "ULTNOM",
    // purchase totals
    "QTDMOV", "VLRMOV", "VLRUNI", "VLRFRE", "VLRSEG", "IPICOM", "ICMCOM", "VLRSUB", "VLRTOT", "DESCON", "OUTTAX",
    "VLRLIQ",
    // purchase item values
    "IPIITE", "ICMITE", "SUBITE", "FREITE", "SEGITE", "TAXITE", "VLRICM", "VLRIPI", "COMPIS", "COMCOF", "VLR_COMPIS",
    "VLR_COMCOF", "ICMFRE", "ALIFRE", "PICFRE", "ST_FRE", "ICMSRE", "PAUTAF", "AFICUS", "ACRFIN", "CUSAQS", "CUSREP",
    "PERDIF", "PERTOT",
    // sale percentages
    "VENPIS", "VENCOF", "PERSOC", "PERIVE", "PERCOM", "PEROPE", "PEROPEFIX", "PERENC", "PERIRE",
    // sale values and shares
    "VLR_VENPIS", "VLR_VENCOF", "VLRSOC", "VLRIVE", "VLRCOM", "VLROPE", "VLROPEFIX", "VLRENC", "VLRIRE", "CUSFIN",
    "PARVLR", "PARIPI", "PARICM", "PARSUB", "PARFRE", "PARTAX", "PARSEG", "PAR_VENPIS", "PAR_VENCOF", "PARCTS",
    "PARIVE", "PARCOM", "PAROPE", "PARIRE", "PARAQS",
    // prices
    "PERLUC", "VLRLUC", "PREATU", "DIFPRE", "LUCATU", "PREPSI",
    // the rest the view delivers
    "UF_FOR", "DEPART", "CLASS1", "CLASS2", "CLASS3", "CLASS4", "MVACOM", "SUBFED", "MARGEM", "PARMAR", "PERSOC_R",
    "PERIRE_R", "ALIINT", "PARALI", "SUBTRI", "VLRPRE", "OUTDES", "DESPAR", "OUTRAS", "PAROUT", "VLRRET_ITE",
    "VLRRET_UNI", "VLRRET_PAR", "FILPRE", "CODPRE", "VAREJO", "DESPRE", "CODNCM", "TIPMPB", "ORIPRO", "REGTRI",
    "TIPLUC", "ALIICMAGR", "VLRICMAGR", "PARICMAGR", "PISFRE", "PFRPIS", "PSTFRE", "ATUCUS", "MULTIP", "ULTELA",
    "DIAELA", "CODMOE", "PRECOV", "APRBON", "PARAPRBON", "GRA_DATFPV", "GRA_FILCOM", "GRA_SEQCOM", "GRA_ITECOM",
    "TPR_SIGNAT", "PAR_COMPIS", "PAR_COMCOF", "PERIVE_PERTOT",
};

// Returns the tail of the select list. `preco` is an expression, not an alias, because a select
// list cannot refer to its own aliases; it is therefore repeated in each column that starts from
// the price. By markup, VLRMRK 80 with MARKUP 20 gives 80 / 0.8 = 100.
QString ColunasCalculadas(bool porMarkup)
{
    // The price the row starts from: the stored calculation, or the markup's price (no price
    // for a markup of 100, where the division has no result).
    const QString preco = porMarkup ? u"(FPV.VLRMRK / NULLIF(1 - FPV.MARKUP / 100, 0))"_s : u"FPV.PRECAL"_s;
    QStringList c;
    // Each entry is one column without a trailing comma, since the join adds them. Sums count a
    // null part as 0. A signed column comes twice: PARDES of -5 is delivered as 5 and PARDES_ORI
    // keeps -5. RESICM is reduced by its percentage, so 50 with ICMSRE 20 gives 40. A null VAREJO
    // falls into the ELSE and reads ATACADO. PRESUG stays null without a price, so the function is
    // not called for it.
    c << u"       CAST(' ' AS VARCHAR(1)) AS ALTERADO"_s
      << u"       CAST('F' AS VARCHAR(1)) AS ACASUG"_s
      << u"       CAST('F' AS VARCHAR(1)) AS ISEMPB"_s
      // 'T' while the row's last recalculation was refused: such a row is not programmed
      << u"       CAST('F' AS VARCHAR(1)) AS CALCULO_RECUSADO"_s
      << u"       CAST(NULL AS VARCHAR(256)) AS TEXTO_MPDOBEM"_s
      << u"       CAST(CASE WHEN FPV.ORIPRO = '4' THEN 'T' ELSE 'F' END AS VARCHAR(1)) AS PPB"_s
      << u"       CAST(CASE FPV.TIPMPB WHEN 'C' THEN 'Conjunto CPU Teclado e Mouse' WHEN 'T' THEN 'Tablets' END"
         u" AS VARCHAR(40)) AS DESC_TIPMPB"_s
      << u"       CAST(CASE WHEN FPV.VAREJO IN (0, 2) THEN 'VAREJO' WHEN FPV.VAREJO = 3 THEN 'REVENDA'"
         u" ELSE 'ATACADO' END AS VARCHAR(10)) AS FINALIDADE_TPR"_s
      << u"       CAST(CASE WHEN FPV.ULTELA = 1 THEN 'Unitária' WHEN FPV.ULTELA > 1 THEN 'Elástica'"
         u" WHEN FPV.ULTELA < 1 THEN 'Inelástica' END AS VARCHAR(12)) AS DESULTELA"_s
      << u"       TPR.UF_TPR"_s
      << u"       COALESCE(FPV.VLR_VENPIS, 0) + COALESCE(FPV.VLR_VENCOF, 0) + COALESCE(FPV.VLRSOC, 0)"
         u" + COALESCE(FPV.VLRIRE, 0) + COALESCE(FPV.VLRCOM, 0) + COALESCE(FPV.VLROPE, 0)"
         u" + COALESCE(FPV.VLRIVE, 0) AS TOTVEN"_s
      << u"       COALESCE(FPV.VLR_COMCOF, 0) + COALESCE(FPV.VLR_COMPIS, 0) AS VLR_PISCOF"_s
      << u"       COALESCE(FPV.PAR_COMPIS, 0) + COALESCE(FPV.PAR_COMCOF, 0) AS PAR_PISCOF"_s
      << u"       COALESCE(FPV.COMPIS, 0) + COALESCE(FPV.COMCOF, 0) AS PISCOFINS"_s
      << u"       FPV.RESICM - FPV.RESICM * COALESCE(FPV.ICMSRE, 0) / 100 AS RESICM"_s
      << u"       ABS(FPV.PARDES) AS PARDES"_s << u"       FPV.PARDES AS PARDES_ORI"_s
      << u"       ABS(FPV.DESITE) AS DESITE"_s << u"       FPV.DESITE AS DESITE_ORI"_s
      << u"       ABS(FPV.PARDESESP) AS PARDESESP"_s << u"       FPV.PARDESESP AS PARDESESP_ORI"_s
      << u"       ABS(FPV.VLRDESESP) AS VLRDESESP"_s << u"       FPV.VLRDESESP AS VLRDESESP_ORI"_s
      << u"       %1 AS PRECAL"_s.arg(preco) << u"       %1 AS EDPRECAL"_s.arg(preco)
      << u"       CASE WHEN FPV.PREPSI = 'T' AND %1 IS NOT NULL THEN CAST(PRECOPSICOLOGICO(%1) AS FLOAT)"
         u" END AS PRESUG"_s.arg(preco)
      << u"       %1 * FPV.MULTIP AS EDPREMUL"_s.arg(preco)
      << u"       COALESCE(FPV.MARKUP, 0) AS MARKUP"_s << u"       COALESCE(FPV.MARKUP, 0) AS MARKUPCAL"_s
      << u"       FPV.PERLUC AS EDPERLUC"_s << u"       COALESCE(FPV.VLRMRK, 0) AS VLRMRK"_s;
    return c.join(u",\n"_s);
}


// The conditions with each quoted value in place of a parameter (":V1", ":V2", ... in order),
// the values in `valores`. The statement's text then stays the same when only the values the
// user typed or picked change, and the server keeps what it parsed and planned for it instead
// of doing it again on every search. A doubled quote inside a value stands for one quote.
QStringList CondicoesComParametros(const QStringList &condicoes, QStringList &valores)
{
    // Numbering follows the size of `valores`, which runs on across the conditions: X = 'A'
    // followed by Y IN ('B','C') gives :V1, then :V2 and :V3. The list must come in empty, because
    // EntregaTexto binds from V1 to its first entry.
    QStringList saida;
    for (const QString &condicao : condicoes) {
        QString texto;
        texto.reserve(condicao.size());
        for (int i = 0; i < condicao.size(); ++i) {
            // Text outside quotes is copied unchanged, so an unquoted number stays in the
            // statement and a different number makes a different text.
            if (condicao.at(i) != u'\'') {
                texto += condicao.at(i);
                continue;
            }
            QString valor;
            int j = i + 1;
            for (; j < condicao.size(); ++j) {
                if (condicao.at(j) == u'\'') {
                    // For 'D''AGUA' the second quote is followed by another: one quote is added to
                    // the value, `j` skips its twin, and the scan goes on to the closing quote,
                    // giving D'AGUA.
                    if (j + 1 < condicao.size() && condicao.at(j + 1) == u'\'') {
                        valor += u'\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                valor += condicao.at(j);
            }
            if (j >= condicao.size()) {   // an unclosed quote: left to the server as it is
                texto += QStringView(condicao).mid(i);
                break;
            }
            valores << valor;
            // The value was appended first, so the size is already its number counted from 1. The
            // blanks keep the marker apart from text that touched the quotes.
            texto += u" :V%1 "_s.arg(valores.size());
            // Leaves `i` on the closing quote; the loop's own step then moves past it.
            i = j;
        }
        saida << texto;
    }
    return saida;
}

// Hands the text and the values to the query; the text only when it changed, so the statement
// the server prepared for it is kept.
void EntregaTexto(Query &q, const QString &texto, const QStringList &valores)
{
    if (q.SQL().Text() != texto)
        q.SQL().SetText(texto);
    // Values are bound as text whatever the column compared. A colon typed by the user travels
    // inside the value and is not taken for a parameter marker.
    for (int i = 0; i < valores.size(); ++i)
        q.ParamByName(u"V%1"_s.arg(i + 1)).SetAsString(valores.at(i));
}
} // namespace

// The connection is borrowed: the destructor does not free it, so it has to outlive the module. A
// null `db` selects the session connection.
TdmFmcPre::TdmFmcPre(QObject *owner, Connection *db) : QObject(owner), db_(db ? db : &SessionConnection())
{
    setObjectName(u"dmFmcPre"_s);
    // Takes the member pointer by reference, so each call fills the member itself. The query gets
    // this module as owner.
    const auto cria = [this](Query *&q, const char *nome) {
        q = new Query(db_, this, AccessLayer::UniDAC);
        q->setObjectName(QString::fromLatin1(nome));
    };
    cria(qrDin_ItensCompra, "qrDin_ItensCompra");
    qrDin_ItensCompra->SetCachedUpdates(true);
    cria(Parceiro, "Parceiro");
    // The casts bring the codes to the fixed width of the key: a shorter code is padded with
    // blanks before it is compared.
    Parceiro->SQL().SetText(u"SELECT * FROM TT_CLI WHERE FILCLI = CAST(:FILCLI AS CHAR(3))"
                            u" AND CODCLI = CAST(:CODCLI AS CHAR(6))"_s);
    cria(MemVar, "MemVar");
    // Selects two constants only to obtain one row with two numeric fields of two decimals that
    // can be edited like any other row.
    MemVar->SQL().SetText(u"SELECT CAST(0 AS NUMERIC(15,2)) AS PERCINI, CAST(0 AS NUMERIC(15,2)) AS PERCFIM"
                          u" FROM DUAL"_s);
    cria(TabelasPrecos, "TabelasPrecos");
    TabelasPrecos->SQL().SetText(u"SELECT CODFIL, CODPRE, DESPRE FROM TT_TPR ORDER BY DESPRE"_s);
    cria(qr_cfg, "qr_cfg");
    // An unnamed class gets a default caption here, so callers do not receive a null for it.
    qr_cfg->SQL().SetText(u"SELECT FILPRE, CODPRE,"
                          u" COALESCE(CLASS1, 'Classe1') AS CLASS1, COALESCE(CLASS2, 'Classe2') AS CLASS2,"
                          u" COALESCE(CLASS3, 'Classe3') AS CLASS3, COALESCE(CLASS4, 'Classe4') AS CLASS4,"
                          u" PRE_PSI_UTILIZA FROM TT_CFG"_s);
    cria(qr_PrePsi, "qr_PrePsi");
    qr_PrePsi->SQL().Assign(kSqlPrecoPsicologico);
    cria(UsoGeral2, "UsoGeral2");
    if (!dmFmcPre)
        dmFmcPre = this;
}

TdmFmcPre::~TdmFmcPre()
{
    if (dmFmcPre == this)
        dmFmcPre = nullptr;
}

void TdmFmcPre::AbreMemVar()
{
    // Closing first drops whatever was typed in the earlier row; the new row starts from the
    // constants again and is left in edit for the caller.
    MemVar->Close();
    MemVar->Open();
    MemVar->Edit();
}

void TdmFmcPre::AbreParceiro(const QString &filcli, const QString &codcli)
{
    // Closed before the parameters change, so that Open runs with the new supplier. A supplier
    // that does not exist leaves the query open and empty.
    Parceiro->Close();
    Parceiro->ParamByName(u"FILCLI"_s).SetAsString(filcli);
    Parceiro->ParamByName(u"CODCLI"_s).SetAsString(codcli);
    Parceiro->Open();
}

// Runs two statements on one local query. The list is sorted by state, so its first entry says
// nothing about the main address; that one is found through the address key (FILEND, NUMEND) kept
// in the supplier's own row. `principal` becomes empty when the supplier or that address is not
// found.
QStringList TdmFmcPre::EstadosParceiro(const QString &filcli, const QString &codcli, QString &principal)
{
    QStringList estados;
    Query q(db_);
    q.SQL().SetText(u"SELECT DISTINCT SIGEST FROM TT_END WHERE FILCLI = CAST(:FILCLI AS CHAR(3))"
                    u" AND CODCLI = CAST(:CODCLI AS CHAR(6)) AND SIGEST IS NOT NULL ORDER BY SIGEST"_s);
    q.ParamByName(u"FILCLI"_s).SetAsString(filcli);
    q.ParamByName(u"CODCLI"_s).SetAsString(codcli);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        estados << q.Fields(0).AsString();
    q.Close();
    q.SQL().SetText(u"SELECT ENDE.SIGEST FROM TT_CLI CLI JOIN TT_END ENDE ON ENDE.FILCLI = CLI.FILCLI"
                    u" AND ENDE.CODCLI = CLI.CODCLI AND ENDE.CODFIL = CLI.FILEND AND ENDE.NUMEND = CLI.NUMEND"
                    u" WHERE CLI.FILCLI = CAST(:FILCLI AS CHAR(3)) AND CLI.CODCLI = CAST(:CODCLI AS CHAR(6))"_s);
    q.ParamByName(u"FILCLI"_s).SetAsString(filcli);
    q.ParamByName(u"CODCLI"_s).SetAsString(codcli);
    q.Open();
    principal = q.IsEmpty() ? QString() : q.Fields(0).AsString();
    return estados;
}

bool TdmFmcPre::PrecoSimuladoAtivo()
{
    Query q(db_);
    q.SQL().SetText(u"select FPV_PRECO_SIMULADO from TT_CFG"_s);
    q.Open();
    // Only the first row is looked at, and only a capital T counts once blanks are trimmed; an
    // empty table means switched off.
    return !q.IsEmpty() && q.Fields(0).AsString().trimmed() == u"T"_s;
}

bool TdmFmcPre::ExisteMPBem()
{
    Query q(db_);
    // The answer depends on whether a row comes back, so one row is enough to ask for.
    q.SQL().SetText(u"SELECT 1 AS OK FROM TT_MPB WHERE 1=1 "_s + ClausulaLimiteLinhas(1, 'T'));
    q.Open();
    return !q.IsEmpty();
}

QString TdmFmcPre::SqlItensCusto(const QString &visao, const QStringList &condicoes)
{
    QStringList s;
    // The 1 = 1 lets each condition begin with its AND and keeps the text valid with no condition
    // at all, which then selects the whole view. The grouping reduces an item present in 40 rows
    // of the view to one, so its cost is calculated once.
    s << u"SELECT FPV.CODFIL, FPV.FILMAT, FPV.CODMAT, FPV.CODCOR, FPV.CODTAM"_s << u"  FROM %1 FPV"_s.arg(visao)
      << u" WHERE 1 = 1"_s;
    s << condicoes;
    s << u" GROUP BY FPV.CODFIL, FPV.FILMAT, FPV.CODMAT, FPV.CODCOR, FPV.CODTAM"_s;
    return s.join(u'\n');
}

int TdmFmcPre::AtualizaCustoMedio(const QString &visao, const QStringList &condicoes)
{
    UsoGeral2->Close();
    QStringList valores;
    // `valores` is filled while the second argument is being evaluated. It works because the last
    // parameter is a reference and is read inside EntregaTexto, after the conditions were
    // rewritten; taken by value it could be copied while still empty.
    EntregaTexto(*UsoGeral2, SqlItensCusto(visao, CondicoesComParametros(condicoes, valores)), valores);
    // Set up before Open, so the item list is closed on an error as well as on a normal return.
    const auto fecha = qScopeGuard([this] { UsoGeral2->Close(); });
    UsoGeral2->Open();
    int itens = 0;
    {
        UnitOfWork trabalho(*db_);
        Query calcula(db_);
        for (UsoGeral2->First(); !UsoGeral2->Eof(); UsoGeral2->Next()) {
            // All five parts are passed as quoted text, colour and size included.
            const auto valor = [this](const char *c) { return QuotedStr(UsoGeral2->FieldByName(QString::fromLatin1(c)).AsString()); };
            const QString expressao = u"CALCULACUSTOMEDIO("_s + valor("CODFIL") + u","_s + valor("FILMAT") + u","_s
                                      + valor("CODMAT") + u","_s + valor("CODCOR") + u","_s + valor("CODTAM") + u")"_s;
            // Opening the select is what makes the server run the function; the result is not
            // read. A separate query is used because UsoGeral2 is still being walked.
            calcula.Close();
            calcula.SQL().SetText(SQLAvaliaExpressao(expressao));
            calcula.Open();
            calcula.Close();
            ++itens;
        }
        // An exception in the loop skips this line, and the unit then undoes the items already
        // recalculated.
        trabalho.Commit();
    }
    return itens;
}

QString TdmFmcPre::SqlItens(const QString &visao, bool porMarkup, const QStringList &condicoes, const QString &ordem)
{
    QStringList colunas;
    for (const char *c : kColunasVisao)
        colunas << u"       FPV.%1"_s.arg(QString::fromLatin1(c));
    QStringList s;
    // The order of the pieces matters: the view's columns, a comma, then the calculated ones,
    // which carry no comma at the end. Conditions and order clause can use the aliases FPV, CLI
    // and TPR. Both joins are inner, so a row whose supplier or price table is missing does not
    // appear.
    s << u"SELECT"_s << colunas.join(u",\n"_s) + u","_s << ColunasCalculadas(porMarkup);
    s << u"  FROM TT_CLI CLI"_s
      << u" INNER JOIN %1 FPV ON CLI.FILCLI = FPV.FILFOR AND CLI.CODCLI = FPV.CODFOR"_s.arg(visao)
      // each price table's state: of its destination branch, or of the installation's branch
      << u" INNER JOIN (SELECT TPR.CODFIL, TPR.CODPRE,"_s
      << u"                    CASE WHEN TPR.FILDES IS NULL"_s
      << u"                         THEN (SELECT MIN(FIL.UFLOJA) FROM TD_FIL FIL, TT_IDF IDF"_s
      << u"                                WHERE FIL.CODFIL = IDF.CODLOJ)"_s
      << u"                         ELSE (SELECT FIL.UFLOJA FROM TD_FIL FIL WHERE FIL.CODFIL = TPR.FILDES)"_s
      << u"                    END AS UF_TPR"_s
      << u"               FROM TT_TPR TPR) TPR ON TPR.CODFIL = FPV.FILPRE AND TPR.CODPRE = FPV.CODPRE"_s
      << u" WHERE 1 = 1"_s;
    s << condicoes;
    s << ordem;
    return s.join(u'\n');
}

void TdmFmcPre::AbreItens(const QString &visao, bool porMarkup, const QStringList &condicoes, const QString &ordem)
{
    Query &q = *qrDin_ItensCompra;
    q.Close();
    QStringList valores;
    EntregaTexto(q, SqlItens(visao, porMarkup, CondicoesComParametros(condicoes, valores), ordem), valores);
    q.Open();
    // Done after each Open, once the fields of this result exist. Without it a calculated or
    // joined column could refuse the screen's edits.
    for (int i = 0; i < q.FieldCount(); ++i)
        q.Fields(i).SetReadOnly(false);
}

void TdmFmcPre::FechaConsultas()
{
    // The edits of the work rows live only in memory, so closing them here discards those edits.
    for (Query *q : {qrDin_ItensCompra, Parceiro, MemVar, TabelasPrecos, qr_cfg, qr_PrePsi, UsoGeral2})
        q->Close();
}
