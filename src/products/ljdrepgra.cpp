/*
 * Copies chosen grade items, with the rows of the tables below them, to other products that share
 * the same CODGRA. MontaPesquisa writes the search for target products and Pesquisa runs it;
 * Conflitos names items the targets already have; MontaComandos then writes one INSERT ... SELECT
 * per table, which ExecutaComandos runs as one unit of work. The lists of keys (tupla, chaves,
 * destinos, pares) arrive as finished SQL text and are placed inside IN (...) as they are, so the
 * caller must supply them quoted, comma-separated and not empty.
 */
#include "products/ljdrepgra.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_texto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;

// The quotes belong to the marker. Replacing it therefore removes the literal altogether, and a
// column name or a subquery can take its place, as MontaComandos does.
QString Marcador(const char *tipo, const QString &coluna)
{
    return u"':"_s + QString::fromLatin1(tipo) + u"_"_s + coluna + u"'"_s;
}

}  // namespace

// The connection is held by reference and must outlive this object. qr_Pro gets its text in
// Pesquisa and qr_Vinculos in LeVinculos; the text of qr_Colunas is set once here and reused for
// each table.
TdmReplicaGrade::TdmReplicaGrade(Connection &conexao, QObject *parent) : QObject(parent), conexao_(conexao)
{
    qr_Cfg = new Query(&conexao_, this);
    qr_Cfg->SQL().SetText(u"SELECT CLASS1, CLASS2, CLASS3, CLASS4 FROM TT_CFG"_s);
    qr_Pro = new Query(&conexao_, this);
    qr_Vinculos = new Query(&conexao_, this);
    qr_Colunas = new Query(&conexao_, this);
    qr_Colunas->SQL().SetText(SQLColunasCopiaveis());
}

TdmReplicaGrade::~TdmReplicaGrade() = default;

// Returns the text without running it. In reference mode just CODGRA, the reference, the situation
// and the exclusion of the source products apply; the other filters are ignored even when filled
// in.
QString TdmReplicaGrade::MontaPesquisa(const FiltroReplica &f)
{
    // VIRTUAL starts as 'F' in each row. The left joins keep products without a matching TT_REL,
    // TT_CLI or TT_MAR row, but a brand filter below drops those without a brand, because LIKE on
    // null is not true.
    QStringList sql{
        u"SELECT CAST('F' AS CHAR(1)) AS VIRTUAL, PRO.SIGNAT, PRO.REFBAS, PRO.DESMAT, PRO.ESPMAT, CLI.NOMCLI, CLI.ULTNOM,"_s,
        u"       MAR.DESMAR AS MARCA, PRO.FILMAT, PRO.CODMAT"_s,
        u"  FROM TT_PRO PRO"_s,
        u"  LEFT JOIN TT_REL REL ON REL.FILPAR = PRO.FILMAR AND REL.CODPAR = PRO.CODMAR AND REL.TIPPAR = PRO.TIPMAR"_s,
        u"  LEFT JOIN TT_CLI CLI ON CLI.FILCLI = REL.FILPAR AND CLI.CODCLI = REL.CODPAR"_s,
        u"  LEFT JOIN TT_MAR MAR ON MAR.FILMAR = PRO.FILMAR AND MAR.CODMAR = PRO.CODMAR AND MAR.ITEMAR = PRO.ITEMAR"_s,
        u" WHERE 1=1"_s,
        u"   AND PRO.CODGRA = "_s + QuotedStr(f.codgra)};
    // Both parts are trimmed and joined with no blank between them, so "CAMISA " and "AZUL" are
    // compared as "CAMISAAZUL". COALESCE keeps a product with one null part searchable, since null
    // would otherwise void the whole concatenation.
    const QString nome = u"   AND RTRIM(LTRIM(COALESCE(PRO.DESMAT,'')))||RTRIM(LTRIM(COALESCE(PRO.ESPMAT,''))) LIKE "_s;
    const bool outros = !f.modoReferencia;
    if (outros && !f.nomeInicia.isEmpty())
        sql << nome + QuotedStr(f.nomeInicia + u"%"_s);
    // Adds to the "starts with" condition rather than replacing it; with both filled in, a product
    // must meet both.
    if (outros && !f.nomeContem.isEmpty())
        sql << nome + QuotedStr(u"%"_s + f.nomeContem + u"%"_s);
    // The producer key has two parts; when one is missing the filter is skipped, not applied by
    // half.
    if (outros && !f.filProdutor.isEmpty() && !f.codProdutor.isEmpty())
        sql << u"   AND PRO.FILMAR = "_s + QuotedStr(f.filProdutor) << u"   AND PRO.CODMAR = "_s + QuotedStr(f.codProdutor);
    if (outros && !f.departamento.isEmpty())
        sql << u"   AND PRO.DEPART = "_s + QuotedStr(f.departamento);
    // Index 0 stands for CLASS1 and index 3 for CLASS4, hence the i + 1.
    for (int i = 0; i < 4; ++i)
        if (outros && !f.classes[i].isEmpty())
            sql << u"   AND PRO.CLASS%1 = "_s.arg(i + 1) + QuotedStr(f.classes[i]);
    if (outros && !f.marcaInicia.isEmpty())
        sql << u"   AND MAR.DESMAR LIKE "_s + QuotedStr(f.marcaInicia + u"%"_s);
    if (outros && !f.marcaContem.isEmpty())
        sql << u"   AND MAR.DESMAR LIKE "_s + QuotedStr(u"%"_s + f.marcaContem + u"%"_s);
    if (f.modoReferencia)
        sql << u"   AND PRO.REFBAS = "_s + QuotedStr(f.referencia);
    // Values other than 1 and 2 add no condition. A product with a null SIGNAT appears just in
    // that case, as neither comparison is true for null.
    if (f.situacao == 1)
        sql << u"   AND PRO.SIGNAT >= 0"_s;
    else if (f.situacao == 2)
        sql << u"   AND PRO.SIGNAT < 0"_s;
    if (outros && !f.filClasse.isEmpty() && !f.codClasse.isEmpty())
        sql << u"   AND PRO.FILCLA = "_s + QuotedStr(f.filClasse) << u"   AND PRO.SEQCLA = "_s + QuotedStr(f.codClasse);
    // The match is on the full item key, product included, so this removes the products that own
    // the chosen items. A product with the same colour and size under its own key stays in the
    // list; Conflitos is what finds those.
    if (!f.tupla.isEmpty())
        sql << u"   AND (PRO.FILMAT, PRO.CODMAT) NOT IN (SELECT GRA.FILMAT, GRA.CODMAT"_s
            << u"                                         FROM TT_GRA GRA"_s
            << u"                                        WHERE (GRA.FILMAT, GRA.CODMAT, GRA.CODCOR, GRA.CODTAM) IN ("_s + f.tupla
                   + u"))"_s;
    sql << u" ORDER BY PRO.DESMAT, PRO.ESPMAT"_s;
    return sql.join(kCrLf);
}

// On true the query stays open for the caller to read; on false it has been closed again.
bool TdmReplicaGrade::Pesquisa(const QString &sql)
{
    qr_Pro->Close();
    qr_Pro->SQL().SetText(sql);
    qr_Pro->Open();
    if (qr_Pro->IsEmpty()) {
        qr_Pro->Close();
        return false;
    }
    return true;
}

QString TdmReplicaGrade::NomeClassificacao()
{
    Query q(&conexao_);
    q.SQL().SetText(u"SELECT INITCAP(LOWER(NOME_CLASSIFICACAO)) AS NOME_CLASSIFICACAO FROM TT_CFG"_s);
    q.Open();
    // Gives an empty string when TT_CFG has no row.
    return q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
}

// Gives one line for each target item whose colour and size are among the chosen pairs, in the
// form "REF1 - CAMISA - (AZUL-M)". An empty list means the query found no such item.
QStringList TdmReplicaGrade::Conflitos(const QString &destinos, const QString &pares)
{
    Query q(&conexao_);
    q.SQL().SetText(u"SELECT PRO.REFBAS, PRO.DESMAT, D.NOMITE AS NOMDIV, S.NOMITE AS NOMSUB\r\n"
                    u"  FROM TT_GRA G\r\n"
                    u"  JOIN TT_PRO PRO ON PRO.FILMAT = G.FILMAT AND PRO.CODMAT = G.CODMAT\r\n"
                    u"  JOIN TT_DIV D ON D.CODITE = G.CODCOR\r\n"
                    u"  JOIN TT_SUB S ON S.CODITE = G.CODTAM\r\n"
                    u" WHERE (G.FILMAT, G.CODMAT) IN ("_s
                    + destinos + u")\r\n   AND (G.CODCOR, G.CODTAM) IN ("_s + pares
                    + u")\r\n ORDER BY PRO.DESMAT, PRO.ESPMAT, PRO.REFBAS"_s);
    q.Open();
    QStringList linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas << q.FieldByName(u"REFBAS"_s).AsString().trimmed() + u" - "_s
                      + q.FieldByName(u"DESMAT"_s).AsString().trimmed() + u" - ("_s
                      + q.FieldByName(u"NOMDIV"_s).AsString().trimmed() + u"-"_s
                      + q.FieldByName(u"NOMSUB"_s).AsString().trimmed() + u")"_s;
    return linhas;
}

QList<TdmReplicaGrade::Vinculo> TdmReplicaGrade::vinculos() { return LeVinculos(*qr_Vinculos, u"TT_GRA"_s); }

QStringList TdmReplicaGrade::colunas(const QString &tabela, const QString &exclusao)
{
    return LeColunas(*qr_Colunas, tabela, exclusao);
}

// Reads the chosen items and the targets again from the database instead of parsing the lists, so
// rows deleted in the meantime drop out. It returns the statements and writes nothing itself.
QStringList TdmReplicaGrade::MontaComandos(const QString &tupla, const QString &chaves, PrecoReplica preco)
{
    struct Item {
        QString filmat, codmat, codcor, codtam;
    };
    QList<Item> origens, destinos;
    {
        Query q(&conexao_);
        q.SQL().SetText(u"SELECT FILMAT, CODMAT, CODCOR, CODTAM FROM TT_GRA\r\n"
                        u" WHERE (FILMAT, CODMAT, CODCOR, CODTAM) IN ("_s
                        + tupla + u")\r\n ORDER BY FILMAT, CODMAT, CODCOR, CODTAM"_s);
        q.Open();
        // CODCOR and CODTAM pass through AsInteger, so they are plain digits and can stand
        // unquoted in the VALUES list.
        for (q.First(); !q.Eof(); q.Next())
            origens.append({q.Fields(0).AsString(), q.Fields(1).AsString(), QString::number(q.Fields(2).AsInteger()),
                            QString::number(q.Fields(3).AsInteger())});
        q.Close();
        q.SQL().SetText(u"SELECT FILMAT, CODMAT FROM TT_PRO WHERE (FILMAT, CODMAT) IN ("_s + chaves
                        + u")\r\n ORDER BY FILMAT, CODMAT"_s);
        q.Open();
        // Targets carry no colour or size, because those come from the source item.
        for (q.First(); !q.Eof(); q.Next())
            destinos.append({q.Fields(0).AsString(), q.Fields(1).AsString(), {}, {}});
    }
    // never a replication that copies nothing: the chosen items or the targets are gone
    if (origens.isEmpty() || destinos.isEmpty())
        return {};

    const QString tGra = AjustaNomeBanco(u"TT_GRA"_s), tPre = AjustaNomeBanco(u"TT_PRE"_s);
    const QString cCor = AjustaNomeBanco(u"CODCOR"_s);
    // TT_GRA goes first so that the new items exist before rows of the tables below refer to them.
    QList<Vinculo> lista{{tGra, {AjustaNomeBanco(u"FILMAT"_s), AjustaNomeBanco(u"CODMAT"_s), cCor,
                                 AjustaNomeBanco(u"CODTAM"_s)}}};
    lista += vinculos();

    // A table that hangs below a grade item by its own item columns may name another item too
    // (an input, a component): rows that name the source item in that role belong to other
    // products and are never copied.
    QStringList proprias;
    for (const Vinculo &v : lista)
        if (v.colunas.size() >= 4 && v.colunas[2] == cCor)
            proprias << v.tabela;

    // the pairs of a source item and a target, in the order of the items and then of the targets
    QStringList pares;
    // Two items and three targets give six rows: the first item takes orders 1 to 3, the second 4
    // to 6. The BPCHAR casts make key comparison ignore trailing blanks, where a bare literal in
    // VALUES would be text. The six strings go into a single arg call, so a % sign in one is not
    // read as another's placeholder.
    for (const Item &o : origens)
        for (const Item &d : destinos)
            pares << u"(%1, CAST(%2 AS BPCHAR), CAST(%3 AS BPCHAR), %4, %5, CAST(%6 AS BPCHAR), CAST(%7 AS BPCHAR))"_s
                         .arg(pares.size() + 1)
                         .arg(QuotedStr(o.filmat), QuotedStr(o.codmat), o.codcor, o.codtam, QuotedStr(d.filmat),
                              QuotedStr(d.codmat));

    QStringList comandos;
    for (const Vinculo &v : lista) {
        // Links with fewer than four columns cannot name an item, and positions 2 and 3 are read
        // below.
        if (v.colunas.size() < 4 || (v.colunas[2] != cCor && proprias.contains(v.tabela)))
            continue;
        const bool especial = v.tabela == AjustaNomeBanco(u"TT_CXG"_s) || v.tabela == AjustaNomeBanco(u"TT_KIT"_s)
                              || v.tabela == AjustaNomeBanco(u"TT_SIM"_s);
        // TT_CXG, TT_KIT and TT_SIM pass even when TabelaCopiavel refuses them, but then just
        // through their CODCOR link.
        if (!(TabelaCopiavel(u"GRA"_s, v.tabela) || (especial && v.colunas[2] == cCor)))
            continue;
        QString colunaPreco;
        // With MesmoDaOrigem no column is singled out, and the price is copied like the other
        // columns. In the other modes PRECOV of TT_PRE and CUSREP of TT_GRA get a value of their
        // own.
        if (preco != PrecoReplica::MesmoDaOrigem) {
            if (v.tabela == tPre)
                colunaPreco = AjustaNomeBanco(u"PRECOV"_s);
            else if (v.tabela == tGra)
                colunaPreco = AjustaNomeBanco(u"CUSREP"_s);
        }
        // REFPRO is left out so that the new items do not carry the source item's reference.
        const QList<QStringList> catalogo{QStringList{v.tabela}
                                          + colunas(v.tabela, u"ATU_EM,SEQUEN,CODEXT,REFPRO"_s)};
        // the table's rows of the chosen items, each copied under every target: one statement
        // over a list of (order, source item, target product), in the order of the items and then
        // of the targets; the item columns copied as they are
        QString sql = MontaInsertSelect(v.tabela, colunaPreco.isEmpty() ? QStringList() : QStringList{colunaPreco},
                                        v.colunas, catalogo, true);
        // The copied row takes its product from the target, while the next lines put the colour
        // and size columns in place of their own markers, which keeps the source row's values.
        // Item ('01', '10', 3, 7) sent to product ('01', '25') becomes ('01', '25', 3, 7).
        sql.replace(Marcador("NEW", v.colunas[0]), u"REP.REP_NFIL"_s);
        sql.replace(Marcador("NEW", v.colunas[1]), u"REP.REP_NCOD"_s);
        sql.replace(Marcador("NEW", v.colunas[2]), v.colunas[2]);
        sql.replace(Marcador("NEW", v.colunas[3]), v.colunas[3]);
        // The OLD markers form the row filter: comparing all four key columns with REP ties each
        // source row to its own entries in the list, so the comma join does not pair unrelated
        // rows.
        sql.replace(Marcador("OLD", v.colunas[0]), u"REP.REP_OFIL"_s);
        sql.replace(Marcador("OLD", v.colunas[1]), u"REP.REP_OCOD"_s);
        sql.replace(Marcador("OLD", v.colunas[2]), u"REP.REP_COR"_s);
        sql.replace(Marcador("OLD", v.colunas[3]), u"REP.REP_TAM"_s);
        if (!colunaPreco.isEmpty()) {
            // Zero stands for any mode other than MesmoDaOrigem and MenorNoDestino.
            QString valor = u"0"_s;
            // Takes the target's lowest positive price in the same FILPRE and CODPRE as the row
            // being copied: with 0, 12 and 15 there, the result is 12. Inside the subquery PRE is
            // the target's row, while TT_PRE still means the outer source row. With no positive
            // price, MIN yields null. The cost variant works alike, over all the target's items.
            if (preco == PrecoReplica::MenorNoDestino && v.tabela == tPre)
                valor = u"(SELECT MIN(PRE.PRECOV) \r\n"
                        u"   FROM TT_PRE PRE\r\n"
                        u"  WHERE PRE.FILMAT = REP.REP_NFIL\r\n    AND PRE.CODMAT = REP.REP_NCOD"
                        u"\r\n    AND PRE.PRECOV > 0  \r\n"
                        u"    AND PRE.FILPRE = TT_PRE.FILPRE \r\n"
                        u"    AND PRE.CODPRE = TT_PRE.CODPRE) "_s;
            else if (preco == PrecoReplica::MenorNoDestino)
                valor = u"(SELECT MIN(GRD.CUSREP) \r\n"
                        u"   FROM TT_GRA GRD\r\n"
                        u"  WHERE GRD.FILMAT = REP.REP_NFIL\r\n    AND GRD.CODMAT = REP.REP_NCOD"
                        u"\r\n    AND GRD.CUSREP > 0) "_s;
            sql.replace(Marcador("NEW", colunaPreco), valor);
        }
        // The search text must match MontaInsertSelect's layout exactly, or nothing is replaced
        // and REP stays unknown to the statement. The subquery above is not touched: its FROM has
        // three leading blanks and an alias.
        sql.replace(kCrLf + u"  FROM "_s + v.tabela + kCrLf, kCrLf + u"  FROM "_s + v.tabela + u","_s + kCrLf + u"       (VALUES "_s
                            + pares.join(u","_s + kCrLf + u"               "_s)
                            + u") AS REP(REP_ORD, REP_OFIL, REP_OCOD, REP_COR, REP_TAM, REP_NFIL, REP_NCOD)"_s + kCrLf);
        // Placed last in the statement, so the rows are selected in the numbering of pares.
        sql.replace(u":CLAUSULA_ESPECIAL"_s, u" ORDER BY REP.REP_ORD"_s);
        comandos << sql;
    }
    return comandos;
}

// The order of the list must be kept, as the first statement creates the items the later ones
// refer to.
void TdmReplicaGrade::ExecutaComandos(const QStringList &comandos, const std::function<void(const QString &)> &registra)
{
    UnitOfWork unidade(conexao_);
    Query q(&conexao_);
    for (const QString &comando : comandos) {
        // The semicolon goes to the log alone; the database receives the bare statement. Logging
        // comes first, so a statement that fails is still recorded.
        if (registra)
            registra(comando + u";"_s + kCrLf + kCrLf);
        q.SQL().SetText(comando);
        q.ExecSQL();
    }
    // Reached just when each statement succeeded; an exception skips it and the whole replication
    // is undone.
    unidade.Commit();
}
