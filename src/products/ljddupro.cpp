/*
 * Builds and runs the SQL that copies a product, with its chosen grade items and the tables below
 * both, under a new product code. The source is opened by AbreOrigem and the new code drawn by
 * ProximoCodigo; MontaComandos then reads foreign keys and column lists from the database
 * catalogue and turns them into INSERT ... SELECT texts. ExecutaComandos runs those texts later,
 * in list order, so a parent row exists before the rows that refer to it. The catalogue queries
 * are shared members, closed again after each read. LeVinculos, LeColunas and SQLColunasCopiaveis
 * are free functions because the grade replication uses them too.
 */
#include "products/ljddupro.h"

#include "foundation/ljufnger_codigos.h"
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

// The marker includes its surrounding quotes, so replacing it swaps the whole SQL literal:
// ':NEW_CODMAT' with its quotes becomes '00025' with one pair, not two.
QString Novo(const QString &coluna) { return u"':NEW_"_s + coluna + u"'"_s; }
QString Antigo(const QString &coluna) { return u"':OLD_"_s + coluna + u"'"_s; }

// A value in place of its placeholder: quoted, so a quote typed in it stays text.
void Substitui(QString &comando, const QString &marcador, const QString &valor)
{
    comando.replace(marcador, QuotedStr(valor));
}

}  // namespace

// The connection is kept by reference and must outlive this object. qr_Vinculos gets no text here
// because LeVinculos sets it on each call, while LeColunas relies on the text given to qr_Colunas
// here.
TdmDuplicaProduto::TdmDuplicaProduto(Connection &conexao, QObject *parent) : QObject(parent), conexao_(conexao)
{
    qr_Pro = new Query(&conexao_, this);
    // NOVREF is not read from the table: it is fifteen blanks cast to VARCHAR(15), which gives the
    // result a text column of that width beside the source's REFBAS.
    qr_Pro->SQL().SetText(u"SELECT REFBAS, FILMAT, CODMAT, ESPMAT, DESMAT, CAST(RPAD(' ', 15) AS VARCHAR(15)) AS NOVREF\r\n"
                          u"  FROM TT_PRO\r\n"
                          u" WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
    qr_Gra = new Query(&conexao_, this);
    // Each item starts with DUPLIC = 'T' and a blank NOVREF of twenty characters. The inner joins
    // leave out an item whose CODCOR or CODTAM has no row in TT_DIV or TT_SUB.
    qr_Gra->SQL().SetText(
        u"SELECT CAST('T' AS CHAR(1)) AS DUPLIC, G.FILMAT, G.CODMAT, G.CODCOR, G.CODTAM, G.GRAATI, G.REFPRO,\r\n"
        u"       CAST(RPAD(' ', 20) AS VARCHAR(20)) AS NOVREF, D.NOMITE AS NOMDIV, S.NOMITE AS NOMSUB\r\n"
        u"  FROM TT_GRA G\r\n"
        u"  JOIN TT_DIV D ON D.CODITE = G.CODCOR\r\n"
        u"  JOIN TT_SUB S ON S.CODITE = G.CODTAM\r\n"
        u" WHERE G.FILMAT = :FILMAT AND G.CODMAT = :CODMAT\r\n"
        u" ORDER BY D.ORDDIV, S.ORDSUB, D.NOMITE, S.NOMITE"_s);
    qr_Prox = new Query(&conexao_, this);
    qr_Prox->SQL().SetText(u"SELECT * FROM TT_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
    qr_Vinculos = new Query(&conexao_, this);
    qr_Colunas = new Query(&conexao_, this);
    qr_Colunas->SQL().SetText(SQLColunasCopiaveis());
}

QString SQLColunasCopiaveis()
{
    // The COALESCE calls matter: a column without a default has a null DATA_DEFAULT, and null NOT
    // LIKE ... is not true, so without them such ordinary columns would drop out of the copy. The
    // owner comes from TT_IDF, which keeps a table of the same name in another schema from adding
    // its columns.
    return u"SELECT SUBSTR(COLUMN_NAME, 1, 30) AS COLUNA\r\n"
           u"  FROM ALL_TAB_COLUMNS\r\n"
           u" WHERE TABLE_NAME = CapsLock(:TABELA)\r\n"
           u"   AND OWNER = (SELECT UPPER(IDF.USUADM) FROM TT_IDF IDF)\r\n"
           // numbered or computed by the database: a copy gets its own value
           u"   AND UPPER(COALESCE(DATA_DEFAULT, ' ')) NOT LIKE '%NEXTVAL%'\r\n"
           u"   AND COALESCE(IDENTITY_COLUMN, 'NO') = 'NO'\r\n"
           u"   AND COALESCE(VIRTUAL_COLUMN, 'NO') = 'NO'\r\n"
           u" ORDER BY COLUMN_NAME"_s;
}

TdmDuplicaProduto::~TdmDuplicaProduto() = default;

void TdmDuplicaProduto::AbreOrigem(const QString &filmat, const QString &codmat)
{
    // Both queries take the same two parameters, so the product row and its items are always
    // opened on the same key.
    for (Query *q : {qr_Pro, qr_Gra}) {
        q->Close();
        q->ParamByName(u"FILMAT"_s).SetAsString(filmat);
        q->ParamByName(u"CODMAT"_s).SetAsString(codmat);
        q->Open();
    }
}

void TdmDuplicaProduto::Fecha()
{
    for (Query *q : {qr_Pro, qr_Gra, qr_Prox, qr_Vinculos, qr_Colunas})
        q->Close();
}

// The generator receives qr_Prox already open on the given product. The query is closed again
// before returning, whatever code came back.
double TdmDuplicaProduto::ProximoCodigo(const QString &filmat, const QString &codmat, const QString &filial)
{
    qr_Prox->Close();
    qr_Prox->ParamByName(u"FILMAT"_s).SetAsString(filmat);
    qr_Prox->ParamByName(u"CODMAT"_s).SetAsString(codmat);
    qr_Prox->Open();
    const double codigo = GeraProximoCodigo(true, u"PRO"_s, u"Produto"_s, *qr_Prox, u"FILMAT"_s, u"CODMAT"_s, filial,
                                            5, true);
    qr_Prox->Close();
    return codigo;
}

int TdmDuplicaProduto::LePatipoRef()
{
    Query q(&conexao_);
    q.SQL().SetText(u"SELECT PATIPOREF FROM TT_CFG"_s);
    q.Open();
    // An empty TT_CFG counts as type 0.
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}

int TdmDuplicaProduto::ContaReferencias(const QString &tabela, const QString &coluna, const QString &valor)
{
    Query q(&conexao_);
    // Table and column names cannot be bound as parameters, so they are joined into the text and
    // must be plain identifiers; the value itself is bound.
    q.SQL().SetText(u"SELECT COUNT(*) AS QUANTI FROM "_s + tabela + u" WHERE "_s + coluna + u" = :VALOR"_s);
    q.ParamByName(u"VALOR"_s).SetAsString(valor);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Folds catalogue rows, one per key column, into one entry per constraint. It depends on the
// statement returning a constraint's rows next to each other and in key order, since callers read
// the columns by position. A table without references gives an empty list.
QList<VinculoDuplicacao> LeVinculos(Query &consulta, const QString &tabela)
{
    QList<VinculoDuplicacao> vinculos;
    consulta.Close();
    consulta.SQL().SetText(SQLChavesEstrangeiras());
    consulta.ParamByName(u"TABLE_NAME"_s).SetAsString(tabela);
    consulta.Open();
    QString restricao;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        const QString nome = consulta.FieldByName(u"CONSTRAINT_NAME"_s).AsString();
        // A changed constraint name starts a new entry: rows K1/FILMAT, K1/CODMAT, K2/FILMAT give
        // two entries with two columns and one. The isEmpty test makes sure the first row opens an
        // entry, which last() below needs.
        if (vinculos.isEmpty() || nome != restricao) {
            vinculos.append({AjustaNomeBanco(consulta.FieldByName(u"TABLE_NAME"_s).AsString().trimmed()), {}});
            restricao = nome;
        }
        vinculos.last().colunas << AjustaNomeBanco(consulta.FieldByName(u"COLUMN_NAME"_s).AsString().trimmed());
    }
    consulta.Close();
    return vinculos;
}

// Unlike LeVinculos, this expects the query to hold its statement already, with a TABELA parameter
// and a COLUNA result column.
QStringList LeColunas(Query &consulta, const QString &tabela, const QString &exclusao)
{
    QStringList colunas;
    consulta.Close();
    consulta.ParamByName(u"TABELA"_s).SetAsString(tabela);
    consulta.Open();
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        // The column name is upper-cased but the exclusion text is not, so that text must be
        // written in capitals. With "ATU_EM,CODEXT", a column named CODE would be left out as well
        // as CODEXT.
        const QString coluna = consulta.FieldByName(u"COLUNA"_s).AsString().trimmed();
        // containment in the exclusion text, not equality with one of its names
        if (!exclusao.contains(coluna.toUpper()))
            colunas << coluna;
    }
    consulta.Close();
    return colunas;
}

QList<VinculoDuplicacao> TdmDuplicaProduto::Vinculos(const QString &tabela) { return LeVinculos(*qr_Vinculos, tabela); }

QStringList TdmDuplicaProduto::Colunas(const QString &tabela, const QString &exclusao)
{
    return LeColunas(*qr_Colunas, tabela, exclusao);
}

QStringList TdmDuplicaProduto::MontaComandos(const QString &filmatOrigem, const QString &codmatOrigem,
                                             const QString &filialNova, const QString &codmatNovo,
                                             const QString &novaReferencia, const QString &descricao,
                                             const QString &especificacao, const QList<ItemDuplicacao> &itens,
                                             bool todosItens)
{
    const QString tPro = AjustaNomeBanco(u"TT_PRO"_s), tGra = AjustaNomeBanco(u"TT_GRA"_s);
    const QString tPxf = AjustaNomeBanco(u"TT_PXF"_s), tCxg = AjustaNomeBanco(u"TT_CXG"_s);
    const QString tKit = AjustaNomeBanco(u"TT_KIT"_s), tSim = AjustaNomeBanco(u"TT_SIM"_s);
    const QString cFil = AjustaNomeBanco(u"FILMAT"_s), cCod = AjustaNomeBanco(u"CODMAT"_s);
    const QString cCor = AjustaNomeBanco(u"CODCOR"_s), cTam = AjustaNomeBanco(u"CODTAM"_s);

    // dependency lists: the product's, then the grade item's (TT_GRA, TT_PXF, the others)
    QList<VinculoDuplicacao> produto{{tPro, {cFil, cCod}}};
    // The product's own entry stays in front of the catalogue's, so TT_PRO is inserted before the
    // tables that refer to it.
    produto += Vinculos(u"TT_PRO"_s);
    // TT_GRA and TT_PXF are entered by hand with their four key columns. A TT_PXF link found in
    // the catalogue is then skipped, otherwise its rows would be copied twice.
    QList<VinculoDuplicacao> grade{{tGra, {cFil, cCod, cCor, cTam}}, {tPxf, {cFil, cCod, cCor, cTam}}};
    for (const VinculoDuplicacao &v : Vinculos(u"TT_GRA"_s))
        if (v.tabela != tPxf)
            grade << v;

    QStringList comandos;
    // A. the product and the tables below it
    for (const VinculoDuplicacao &v : produto) {
        const bool sugestao = v.tabela == tCxg;
        // TT_CXG can pass even if TabelaCopiavel refuses it, but then just through a link whose
        // second column is CODMAT itself. value(1) gives an empty string for a one-column key,
        // which does not match.
        if (!(TabelaCopiavel(u"PRO"_s, v.tabela) || (sugestao && v.colunas.value(1) == cCod)))
            continue;
        // These columns stay out of the list given to MontaInsertSelect. For TT_CXG the item
        // columns go too, which fits the rows taken there: those where both are null.
        QString exclusao = u"ATU_EM,CODEXT,DATCAD"_s;
        if (sugestao)
            exclusao += u",SEQUEN,CODCOR,CODTAM"_s;
        else if (v.tabela == AjustaNomeBanco(u"TT_IFO"_s))
            exclusao += u",SEQUEN"_s;
        // For TT_PRO these three columns take typed values instead of the source's. Their order is
        // fixed: the substitutions below use positions 0, 1 and 2 for reference, description and
        // specification.
        const QStringList novos = v.tabela == tPro ? QStringList{AjustaNomeBanco(u"REFBAS"_s), AjustaNomeBanco(u"DESMAT"_s),
                                                                 AjustaNomeBanco(u"ESPMAT"_s)}
                                                   : QStringList();
        // A catalogue entry is the table name followed by its columns.
        const QList<QStringList> catalogo{QStringList{v.tabela} + Colunas(v.tabela, exclusao)};
        // The last argument is true exactly where :CLAUSULA_ESPECIAL is replaced afterwards; this
        // pairing holds for each call in this method.
        QString sql = MontaInsertSelect(v.tabela, novos, v.colunas, catalogo, sugestao);
        // OLD markers take the source key and NEW markers the copy's key, so the statement reads
        // the source rows and writes them under the new product.
        Substitui(sql, Antigo(v.colunas[0]), filmatOrigem);
        Substitui(sql, Antigo(v.colunas[1]), codmatOrigem);
        Substitui(sql, Novo(v.colunas[0]), filialNova);
        Substitui(sql, Novo(v.colunas[1]), codmatNovo);
        if (v.tabela == tPro) {
            Substitui(sql, Novo(novos[0]), novaReferencia.trimmed());
            Substitui(sql, Novo(novos[1]), descricao.trimmed());
            Substitui(sql, Novo(novos[2]), especificacao.trimmed());
        }
        if (sugestao)   // only the product-level suggestions here; the items' come with them
            sql.replace(u":CLAUSULA_ESPECIAL"_s, u" AND "_s + cCor + u" IS NULL AND "_s + cTam + u" IS NULL "_s);
        comandos << sql;
    }

    // Used by steps B and C. REFPRO is not in the list, because step B supplies it for the grade
    // items.
    const QString exclusaoGrade = u"ATU_EM,SEQUEN,CODEXT,DATCAD,CODFIS"_s;
    // B. the chosen grade items in one statement, each with its own new reference, in the order
    // chosen: a list of (order, colour, size, reference) joined to the source's items
    if (!itens.isEmpty()) {
        const QList<QStringList> catalogo{QStringList{tGra} + Colunas(tGra, exclusaoGrade)};
        const QString refpro = AjustaNomeBanco(u"REFPRO"_s);
        // Just the product key is passed as key, so colour and size are copied like ordinary
        // columns; the join added below narrows the rows to the chosen items.
        QString sql = MontaInsertSelect(tGra, {refpro}, {cFil, cCod}, catalogo, true);
        Substitui(sql, Antigo(cFil), filmatOrigem);
        Substitui(sql, Antigo(cCod), codmatOrigem);
        Substitui(sql, Novo(cFil), filialNova);
        Substitui(sql, Novo(cCod), codmatNovo);
        QStringList linhas;
        // Items (3, 7, "A1") and (3, 8, blank) become (1, 3, 7, CAST('A1' AS VARCHAR)) and (2, 3,
        // 8, CAST(NULL AS VARCHAR)). The cast fixes the column's type even when all references are
        // NULL. The typed reference goes in with the last arg call, so a %1 inside it is not taken
        // for a placeholder.
        for (const ItemDuplicacao &item : itens) {
            const QString referencia = item.novaReferencia.trimmed();
            linhas << u"(%1, %2, %3, CAST(%4 AS VARCHAR))"_s.arg(linhas.size() + 1).arg(item.codcor).arg(item.codtam)
                          .arg(referencia.isEmpty() ? u"NULL"_s : QuotedStr(referencia));
        }
        // Replaced directly, not through Substitui, which would quote the column name and store it
        // as text.
        sql.replace(Novo(refpro), u"DUP.DUP_REF"_s);
        // This matches the exact line layout that MontaInsertSelect writes. If that layout
        // changes, replace finds nothing, the join is missing and the database rejects the unknown
        // DUP. The DUP_ prefixes let CODCOR and CODTAM stand unqualified.
        sql.replace(kCrLf + u"  FROM "_s + tGra + kCrLf,
                    kCrLf + u"  FROM "_s + tGra + kCrLf + u"  JOIN (VALUES "_s + linhas.join(u","_s + kCrLf + u"        "_s)
                        + u") AS DUP(DUP_ORD, DUP_COR, DUP_TAM, DUP_REF)"_s + kCrLf + u"    ON DUP.DUP_COR = "_s + cCor
                        + u" AND DUP.DUP_TAM = "_s + cTam + kCrLf);
        sql.replace(u":CLAUSULA_ESPECIAL"_s, u" ORDER BY DUP.DUP_ORD"_s);
        comandos << sql;
    }
    // the chosen items, as the item columns of a table below the grade items hold them
    QStringList pares;
    for (const ItemDuplicacao &item : itens)
        pares << u"(%1, %2)"_s.arg(item.codcor).arg(item.codtam);

    // C. the tables below the grade items: the table's own item only (not a suggested,
    // component, similar or input item: rows naming the source in such a role belong to
    // other products)
    QStringList proprias;
    // Collects the tables that have a link through CODCOR. For those, the loop below ignores links
    // through another colour column; a table with no CODCOR link keeps the link it has.
    for (const VinculoDuplicacao &v : grade)
        if (v.colunas.size() >= 4 && v.colunas[2] == cCor)
            proprias << v.tabela;
    for (const VinculoDuplicacao &v : grade) {
        // TT_GRA was handled by step B. Links of fewer than four columns are skipped because
        // positions 2 and 3 are read further down.
        if (v.tabela == tGra || v.colunas.size() < 4 || (v.colunas[2] != cCor && proprias.contains(v.tabela)))
            continue;
        // These three tables may be copied even when TabelaCopiavel refuses them, provided the
        // link is their own CODCOR one.
        const bool especial = v.tabela == tCxg || v.tabela == tKit || v.tabela == tSim;
        if (!(TabelaCopiavel(u"GRA"_s, v.tabela) || (especial && v.colunas[2] == cCor)))
            continue;
        const QList<QStringList> catalogo{QStringList{v.tabela} + Colunas(v.tabela, exclusaoGrade)};
        const bool sugestao = v.tabela == tCxg;
        if (todosItens) {
            // every item: the product's rows in one statement; the product-level suggestions
            // came with step A, so only the items' are taken here
            QString sql = MontaInsertSelect(v.tabela, {}, v.colunas.mid(0, 2), catalogo, sugestao);
            Substitui(sql, Antigo(v.colunas[0]), filmatOrigem);
            Substitui(sql, Antigo(v.colunas[1]), codmatOrigem);
            Substitui(sql, Novo(v.colunas[0]), filialNova);
            Substitui(sql, Novo(v.colunas[1]), codmatNovo);
            if (sugestao)
                sql.replace(u":CLAUSULA_ESPECIAL"_s, u" AND "_s + v.colunas[2] + u" IS NOT NULL "_s);
            comandos << sql;
            continue;
        }
        // the chosen items' rows in one statement: the item columns copied as they are
        if (pares.isEmpty())
            continue;
        // pares has at least one entry here, since an empty IN list would not be valid SQL.
        QString sql = MontaInsertSelect(v.tabela, {}, v.colunas.mid(0, 2), catalogo, true);
        Substitui(sql, Antigo(v.colunas[0]), filmatOrigem);
        Substitui(sql, Antigo(v.colunas[1]), codmatOrigem);
        Substitui(sql, Novo(v.colunas[0]), filialNova);
        Substitui(sql, Novo(v.colunas[1]), codmatNovo);
        // For two items this gives AND (CODCOR, CODTAM) IN ((3, 7), (3, 8)). Rows with null item
        // columns never match, so the product-level suggestions copied in step A are not taken
        // again.
        sql.replace(u":CLAUSULA_ESPECIAL"_s, u"   AND ("_s + v.colunas[2] + u", "_s + v.colunas[3] + u") IN ("_s
                                                 + pares.join(u", "_s) + u")"_s);
        comandos << sql;
    }
    return comandos;
}

void TdmDuplicaProduto::ExecutaComandos(const QStringList &comandos, const std::function<void(const QString &)> &registra)
{
    // An exception from any statement leaves before Commit, and the unit of work then undoes the
    // earlier ones.
    UnitOfWork unidade(conexao_);
    Query q(&conexao_);
    for (const QString &comando : comandos) {
        // Logged before it runs, so a failing statement is the last one in the log. An empty
        // callback means no log.
        if (registra)
            registra(comando + kCrLf + kCrLf);
        q.SQL().SetText(comando);
        q.ExecSQL();
    }
    unidade.Commit();
}
