/*
 * Turns the rows of the data dictionary into SQL text and into the settings of fields on screen. A
 * detail code first picks its own joins, extra columns and exclusions; the builder then walks the
 * described columns in order, growing the column list and the FROM part together. The finished
 * text goes to the caller's query, which is reopened only when the text changed, and titles too
 * long for a column name travel beside it in a map and become field labels after the opening. The
 * remaining functions read the dictionary or the database catalogue and apply formats, labels and
 * check boxes to a query that already has its fields.
 */
#include "foundation/ljufnger_dicionario.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljusqlad.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"

#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString kQuebra = u"\n"_s;
const QString kSeparador = u", \n       "_s;

// The server keeps at most this many bytes of a name; a longer column title would come back cut.
constexpr qsizetype kLimiteNome = 63;

// Only spaces at the end go. The title becomes a quoted column name, in which a trailing space
// would count as part of the name.
QString semEspacosFinais(const QString &titulo)
{
    QString t = titulo;
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// Doubling comes before the outer quotes are added, so those two stay single: a"b becomes "a""b".
QString entreAspasDuplas(const QString &nome)
{
    QString t = nome;
    t.replace(QLatin1Char('"'), u"\"\""_s);
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// A name of the dictionary (a table code, a column) as an SQL name: as it is when it is a plain
// name, else between double quotes, so a quote or a space in it never reaches the statement raw.
QString identificador(const QString &nome)
{
    // A leading digit, an accent or an empty name fails the pattern and gets quotes. Plain names
    // stay unquoted, so the server folds their case as usual, while a quoted one must match
    // exactly.
    static const QRegularExpression simples(u"^[A-Za-z_][A-Za-z0-9_$]*$"_s);
    return simples.match(nome).hasMatch() ? nome : entreAspasDuplas(nome);
}

// The longest start of the text that fits in the byte limit in UTF-8, cut between characters.
QString cortaEmBytes(const QString &texto, qsizetype limite)
{
    QString t = texto;
    while (t.toUtf8().size() > limite) {
        t.chop(1);
        // Characters outside the basic plane take two UTF-16 units. When the chop removed the
        // second one, the first is left alone at the end and must go too, or the text would end in
        // half a character.
        if (!t.isEmpty() && t.back().isHighSurrogate())
            t.chop(1);
    }
    return t;
}

// The column name of a title: the title itself when the server keeps it whole; else its start
// that fits, numbered when that start is already taken. The whole title of a cut name is kept
// in titulos (name -> title) for the field's label.
QString nomeDaColuna(const QString &titulo, QStringList &usados, QMap<QString, QString> *titulos)
{
    // Example with a title of 40 letters "ç", 80 bytes: the cut keeps 31 letters (62 bytes). A
    // second title with the same start gets " (2)", which leaves 59 bytes for the text, so 29
    // letters plus the suffix, 62 bytes in all.
    const QString t = semEspacosFinais(titulo);
    QString nome = t;
    if (t.toUtf8().size() > kLimiteNome) {
        nome = cortaEmBytes(t, kLimiteNome);
        for (int n = 2; usados.contains(nome); ++n) {
            const QString sufixo = u" (%1)"_s.arg(n);
            // The cut starts again from the full title at each try, with the suffix length taken
            // off the limit first, so the numbered name also fits when the number grows to two
            // digits.
            nome = cortaEmBytes(t, kLimiteNome - sufixo.toUtf8().size()) + sufixo;
        }
        if (titulos)
            titulos->insert(nome, t);
    }
    usados << nome;
    return nome;
}

// The path of a table code in TT_ARQ (empty when not described).
QString caminhoTabela(const QString &codigo)
{
    Query q(&SharedDatabase());
    q.SQL().Add(u"SELECT PATH FROM TT_ARQ WHERE CODTAB = :CODTAB"_s);
    q.ParamByName(u"CODTAB"_s).SetAsString(codigo);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
}

} // namespace

QString MontaSelectDicionario(const QString &familia, const QString &codigo, const QString &colunasExtras,
                              const QString &joinsExtras, const QString &condicao, const QString &excluidas,
                              QMap<QString, QString> *titulos)
{
    // The table's alias is its own code, so extra joins, extra columns and the condition can name
    // it directly, as in REC.NUMPAR.
    const QString apelido = identificador(codigo);
    // Dashes at both ends let a whole name be looked up as "-NAME-": with "CODCOR-CODTAM", the
    // column COD is not taken as excluded.
    const QString listaExcluidas = QLatin1Char('-') + excluidas + QLatin1Char('-');
    // The "D" prefix changes only which description is read. The alias and the TT_DOM lookup keep
    // the plain code.
    const QString codigoDicionario = familia == u"TD"_s ? QLatin1Char('D') + codigo : codigo;

    Query lay(&SharedDatabase());
    {
        TSqlAdd sql(lay);
        sql.Add(u" SELECT LAY.NOMUSU, LAY.NOMCPO, LAY.EXPRES, LAY.TIPFIL, LAY.TIPCPO, LAY.OUJOIN,"_s);
        sql.Add(u"        LAY.NUMDOM, LAY.ARQLIS, LAY.CODLIS, LAY.DESLIS, ARQ.PATH, PRI.PATH AS PATHPRI,"_s);
        sql.Add(u"        LAY.OUJOIN"_s);
        sql.Add(u"   FROM TT_LAY LAY INNER JOIN TT_ARQ PRI ON LAY.CODTAB = PRI.CODTAB"_s);
        sql.Add(u"              LEFT OUTER JOIN TT_ARQ ARQ ON LAY.ARQLIS = ARQ.CODTAB"_s);
        sql.Add(u"  WHERE LAY.CODTAB = :CODTAB"_s);
        // Columns without a title for the user are left out.
        sql.Add(u"    AND LAY.NOMUSU > '  '"_s);
        // This order is also the order of the columns in the result and of the numbers given to
        // the joined list tables.
        sql.Add(u"  ORDER BY LAY.CODGRU, LAY.SEQUEN"_s);
    }
    QString de;
    try {
        lay.ParamByName(u"CODTAB"_s).SetAsString(codigoDicionario);
        lay.Open();
        if (lay.IsEmpty()) {
            // Nothing described: the table itself still gives the FROM part for the extra columns.
            const QString caminho = caminhoTabela(codigoDicionario);
            if (caminho.isEmpty() || colunasExtras.isEmpty())
                throw EDicionarioIndisponivel();
            de = u"  From "_s + caminho + QLatin1Char(' ') + apelido + QLatin1Char(' ');
        }
    } catch (const EDatabaseError &) {
        // A failed read ends in the same silent exception as a missing description, so callers
        // have one case to handle.
        throw EDicionarioIndisponivel();
    }

    // PATHPRI belongs to the main table and is the same on each row, so the first row is enough.
    if (!lay.IsEmpty())
        de = u"  From "_s + lay.FieldByName(u"PATHPRI"_s).AsString().trimmed() + QLatin1Char(' ')
             + apelido + QLatin1Char(' ');
    // The extra joins go in before those the loop adds for list columns. A list column's condition
    // may therefore refer to them, but an extra join cannot refer to a list alias.
    if (!joinsExtras.isEmpty())
        de += kQuebra + joinsExtras;

    QString colunas;
    QStringList usados;
    int listas = 0;
    for (lay.First(); !lay.Eof(); lay.Next()) {
        const QString nome = lay.FieldByName(u"NOMCPO"_s).AsString().trimmed();
        const QString expressao = lay.FieldByName(u"EXPRES"_s).AsString().trimmed();
        // A colon would be read as a parameter marker in the final statement, and nothing here
        // would fill that parameter, so such columns are skipped.
        if (listaExcluidas.contains(QLatin1Char('-') + nome + QLatin1Char('-')) || nome.contains(QLatin1Char(':'))
            || expressao.contains(QLatin1Char(':')))
            continue;
        const QString tipo = lay.FieldByName(u"TIPFIL"_s).AsString().trimmed();
        QString e = expressao.isEmpty() ? nome : expressao;
        // Type "V" shows a text from another table in place of the code. Each such column gets its
        // own join, so the same table can be joined twice. With code REC, first list column,
        // ARQLIS "CLI" and CODLIS "REC.CODCLI = CLI.CODCLI(+)", the result is a LEFT OUTER JOIN
        // with alias REC1 on "REC.CODCLI = REC1.CODCLI".
        if (tipo == u"V"_s) {
            ++listas;
            const QString alias = identificador(codigo + QString::number(listas));
            const QString outra = lay.FieldByName(u"ARQLIS"_s).AsString().trimmed() + QLatin1Char('.');
            QString ligacao = lay.FieldByName(u"CODLIS"_s).AsString();
            // The Oracle outer-join mark must be looked for before it is removed below. Either the
            // mark or OUJOIN "T" keeps the rows that have no match in the list table.
            const bool externa = ligacao.contains(u"(+)"_s)
                                 || lay.FieldByName(u"OUJOIN"_s).AsString().trimmed() == u"T"_s;
            ligacao.replace(outra, alias + QLatin1Char('.'), Qt::CaseInsensitive);
            ligacao.remove(u"(+)"_s);
            de += kQuebra + (externa ? u"  LEFT OUTER "_s : u"       INNER "_s) + u"JOIN "_s
                  + lay.FieldByName(u"PATH"_s).AsString().trimmed() + QLatin1Char(' ') + alias
                  + u" ON "_s + ligacao;
            e = lay.FieldByName(u"DESLIS"_s).AsString();
            // The description expression gets the same alias swap as the join condition, since the
            // list table is known in this statement only by its numbered alias.
            e.replace(outra, alias + QLatin1Char('.'), Qt::CaseInsensitive);
        } else if (tipo == u"D"_s) {
            // The table code and the column name are values of TT_DOM here: always quoted.
            const QString dominio = identificador(nome);
            const QString codigoExpr = expressao == nome ? apelido + QLatin1Char('.') + dominio : expressao;
            // TIPCPO "S" compares with the integer code of the domain. Other types compare with
            // the character code, after trimming the column's padding.
            const bool inteiro = lay.FieldByName(u"TIPCPO"_s).AsString().trimmed() == u"S"_s;
            const QString comparado = inteiro ? codigoExpr : u"Trim( "_s + codigoExpr + QLatin1Char(')');
            // The text comes from a subquery rather than a join, so a row whose code has no entry
            // in TT_DOM stays in the result with a null text. NUMDOM is the longest text returned,
            // in characters.
            e = u"substr(( SELECT "_s + dominio + u".DESDOM FROM TT_DOM "_s + dominio
                + u" WHERE "_s + dominio + u".CODARQ = "_s + QuotedStr(codigo) + u"  and  "_s + dominio
                + u".NOMCPO = "_s + QuotedStr(nome) + u"  and  "_s + dominio + QLatin1Char('.')
                + (inteiro ? u"CODINT"_s : u"CODCHR"_s) + u" = "_s + comparado
                + u"       ),1,"_s + QString::number(lay.FieldByName(u"NUMDOM"_s).AsInteger())
                + QLatin1Char(')');
        } else if (!e.contains(QLatin1Char('('))) {
            // The alias keeps a plain name from being ambiguous with the joined tables: NUMPAR
            // becomes REC.NUMPAR. An expression with a parenthesis stays as the dictionary wrote
            // it.
            e = apelido + QLatin1Char('.') + e;
        }
        if (!colunas.isEmpty())
            colunas += kSeparador;
        // Naming a column also records the name as used, so it is done once per column and in
        // column order.
        colunas += e + u" as "_s
                   + entreAspasDuplas(nomeDaColuna(lay.FieldByName(u"NOMUSU"_s).AsString(), usados, titulos));
    }
    if (!colunasExtras.isEmpty())
        colunas += (colunas.isEmpty() ? QString() : kSeparador) + colunasExtras;
    // Exclusions can remove the last described column, and a SELECT without columns would be
    // invalid.
    if (colunas.isEmpty())
        throw EDicionarioIndisponivel();
    // The condition closes the statement, which lets a caller put an ORDER BY after it.
    return u"select "_s + colunas + kQuebra + de + kQuebra
           + (condicao.isEmpty() ? QString() : u"where "_s + condicao);
}

void AbreConsultaDetalhe(const QString &familia, Query &query, const QString &detalhe, const QString &condicao)
{
    // The brackets keep an OR inside the caller's condition together and let a clause follow it.
    // The condition must not be empty.
    QString cond = QLatin1Char('(') + condicao + QLatin1Char(')');
    QString joins;
    QString colunas;
    QString excluidas;
    const QString c = detalhe;
    const QStringList itens{u"IOR"_s, u"IVE"_s, u"IPE"_s, u"ICO"_s};
    if (c == u"PAG"_s) {
        // The outer join keeps payments that have no matching document.
        joins = u"       LEFT OUTER JOIN TT_DOP DOP ON PAG.FILDOP = DOP.CODFIL AND PAG.SEQDOP = DOP.SEQUEN "_s;
        colunas = u"DOP.DATPGT as \"Data do Documento\""_s;
    } else if (c == u"REC"_s) {
        // Added after the closing bracket, so it reaches the end of the statement as its sort
        // clause.
        cond += u" ORDER BY REC.NUMPAR, REC.SUBPAR, REC.DATVEN"_s;
        // VEN comes first because the join with PLA uses its payment plan columns. Both are inner
        // joins, so a row without its sale or plan is not listed.
        joins = u"       INNER JOIN TT_VEN VEN ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN "_s + kQuebra
                + u"       INNER JOIN TT_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT "_s;
        colunas = u"PLA.DESPGT as \"Plano\""_s;
    } else if (itens.contains(c)) {
        // These key columns are dropped from the described ones; the joined TV_IPR supplies
        // readable item texts instead.
        excluidas = u"CODCOR-CODTAM-CODFIL"_s;
        joins = u"       INNER JOIN TV_IPR IPR ON (IPR.FILMAT = "_s + c + u".FILMAT and IPR.CODMAT = "_s + c
                + u".CODMAT and"_s + u"  IPR.CODCOR = "_s + c + u".CODCOR and IPR.CODTAM = "_s + c
                + u".CODTAM)"_s;
        colunas = u"IPR.REFPRO as \"Referencia\""_s + kSeparador + u"IPR.DESMAT as \"Descricao\""_s
                  + kSeparador + u"IPR.ESPMAT as \"Especificacao\""_s + kSeparador
                  + u"IPR.ITEDIV as \"Divisao\""_s + kSeparador + u"IPR.ITESUB as \"Subdivisao\""_s;
        if (c == u"ICO"_s) {
            // TV_CMP holds one row per purchase item: it is joined on the item's whole key.
            joins += kQuebra
                     + u"       INNER JOIN TV_CMP COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN"
                                      " AND COM.NUMITE = ICO.NUMITE "_s
                     + kQuebra
                     + u"       LEFT OUTER JOIN TT_IPE IPE ON IPE.FILICO = ICO.CODFIL AND IPE.SEQICO = ICO.SEQUEN"
                                      " AND IPE.NUMICO = ICO.NUMITE "_s;
            colunas += kSeparador
                       + u"CASE IPE.NUMPED WHEN NULL THEN NULL ELSE substr(IPE.CODFIL,1,18) || '/' ||"
                                        " replace(IPE.NUMPED,' ','0') || '-' || IPE.NUMITE END as \"Item do Pedido\""_s;
        } else if (c == u"IPE"_s) {
            // ICO must be joined before COM, whose condition uses its key. Both are outer joins,
            // so order items not yet purchased remain listed.
            joins += kQuebra
                     + u"       LEFT OUTER JOIN TT_ICO ICO ON ICO.CODFIL = IPE.FILICO AND ICO.SEQUEN = IPE.SEQICO"
                                      " AND ICO.NUMITE = IPE.NUMICO "_s
                     + kQuebra
                     + u"       LEFT OUTER JOIN TV_CMP COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN"
                                      " AND COM.NUMITE = ICO.NUMITE "_s;
            colunas += kSeparador
                       + u"CASE COM.CODSER WHEN NULL THEN NULL ELSE substr(COM.CODSER,1,18) || '/' ||"
                                        " COALESCE(ltrim(COM.SUBSER),'') || '-' || COALESCE(ltrim(COM.NUMNOT),'') END as \"Documento\""_s;
        } else if (c == u"IVE"_s) {
            joins += kQuebra + u"       INNER JOIN TT_VEN VEN ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN "_s;
            colunas += kSeparador + u"       getorigem(IVE.CODFIL,IVE.NUMORI,IVE.ITEORI) as \"Origem\" "_s;
        }
    }
    QMap<QString, QString> titulos;
    // The map is passed by reference to both calls, and the builder has filled it before the
    // opening function's body runs.
    AbreQuerySeAlterada(query, MontaSelectDicionario(familia, c, colunas, joins, cond, excluidas, &titulos), titulos);
}

void AbreQuerySeAlterada(Query &query, const QString &sql, const QMap<QString, QString> &titulos)
{
    const QString atual = query.SQL().Text();
    // The stored text may come back with a line break at its end, which must not count as a
    // difference, or the query would be reopened each time.
    QString semQuebra = atual;
    if (semQuebra.endsWith(QLatin1Char('\n')))
        semQuebra.chop(1);
    if (sql != atual && sql != semQuebra) {
        query.Close();
        query.SQL().Clear();
        query.SQL().Add(sql);
    }
    // An open query with the same text is left as it is: its rows are not read again.
    if (!query.Active())
        query.Open();
    // Labels are set after the opening, when the fields exist, and also when the text did not
    // change.
    for (auto it = titulos.cbegin(); it != titulos.cend(); ++it) {
        if (Field *f = query.FindField(it.key()))
            f->SetDisplayLabel(it.value());
    }
}

void FormataCamposDicionario(Query &query, const QString &codigo, const QString &colunaNome)
{
    // Reads on the connection of the query being formatted, not on the shared one.
    Query q(query.GetConnection());
    q.SQL().Add(u"select LAY.NOMUSU, LAY.TAMCPO, LAY.NUMDEC, LAY.NOMCPO   from TT_LAY LAY, TT_ARQ ARQ "
                               " where ARQ.CODTAB = LAY.CODTAB    and LAY.NOMUSU > ' '   and LAY.TIPCPO = 'F'  "
                               " and ARQ.CODTAB = :CODTAB"_s);
    q.ParamByName(u"CODTAB"_s).SetAsString(codigo.trimmed());
    q.Open();
    // The reference is taken once and gives the name of the current row as the loop advances.
    Field &nome = q.FieldByName(colunaNome);
    for (; !q.Eof(); q.Next()) {
        // A described column that the query does not select is passed over.
        if (Field *f = query.FindField(nome.AsString()))
            FormataCampoNumerico(f, quint8(q.FieldByName(u"TAMCPO"_s).AsInteger()),
                                 quint8(q.FieldByName(u"NUMDEC"_s).AsInteger()), true, 0);
    }
}

Query &FormataCamposNumericosTabela(const QString &tabela, Query &query)
{
    Query q(&SharedDatabase());
    {
        TSqlAdd sql(q);
        sql.Add(u"SELECT COLUMN_NAME, DATA_SCALE, DATA_PRECISION "_s);
        sql.Add(u"  FROM USER_TAB_COLUMNS"_s);
        sql.Add(u" WHERE TABLE_NAME = :TABELA"_s);
        sql.Add(u"   AND DATA_TYPE = :TIPO"_s);
        // Keeps columns with both integer and decimal digits: precision 12 with scale 2 passes, 4
        // with 4 does not, and the next condition drops 8 with 0.
        sql.Add(u"   AND DATA_PRECISION <> DATA_SCALE"_s);
        sql.Add(u"   AND DATA_SCALE > 0"_s);
    }
    try {
        q.ParamByName(u"TABELA"_s).SetAsString(AjustaNomeBanco(tabela.trimmed()));
        q.ParamByName(u"TIPO"_s).SetAsString(AjustaNomeBanco(TipoNumericoBanco()));
        q.Open();
    } catch (const EDatabaseError &) {
        throw EDicionarioIndisponivel();
    }
    for (; !q.Eof(); q.Next())
        FormataCampoNumerico(&query.FieldByName(q.FieldByName(u"COLUMN_NAME"_s).AsString()),
                             quint8(q.FieldByName(u"DATA_PRECISION"_s).AsInteger()),
                             quint8(q.FieldByName(u"DATA_SCALE"_s).AsInteger()), true, 0);
    return query;
}

bool CampoObrigatorio(const QString &codigo, const QString &coluna)
{
    Query q(&SharedDatabase());
    q.SQL().Add(u" SELECT PODNUL   FROM tp_lay  WHERE UPPER(CODTAB) = :CODTAB    AND UPPER(NOMCPO) = :NOMCPO"_s);
    q.ParamByName(u"CODTAB"_s).SetAsString(codigo);
    q.ParamByName(u"NOMCPO"_s).SetAsString(coluna);
    q.Open();
    // A column missing from tp_lay counts as optional.
    return !q.IsEmpty() && q.Fields(0).AsString().trimmed() == u"F"_s;
}

void ConfiguraPainelRegistro(const QString &codigo, RecordViewPanel &painel, Query &query, const QString &excluidos)
{
    // The whole layout is opened once and searched for each field, which saves one statement per
    // field.
    Query layout(&SharedDatabase());
    layout.SQL().Add(u" SELECT CODTAB,NOMCPO,NOMUSU,TIPCPO,TIPFIL,DESCPO   FROM tp_lay"_s);
    layout.Open();
    painel.SetControlTypes({});
    painel.SetSelected({});
    QStringList campos, tipos;
    for (int i = 0; i < query.FieldCount(); ++i) {
        Field &f = query.Fields(i);
        const QString nome = f.FieldName().toUpper();
        // The comma ends the name in the search, so COD does not match "CODMAT,".
        if (excluidos.contains(nome + QLatin1Char(','), Qt::CaseInsensitive) || nome.contains(u"ATU_EM"_s))
            continue;
        // A successful search leaves the layout on the found row, and the reads below depend on
        // that position.
        const bool achou = layout.Locate(u"CODTAB;NOMCPO"_s, {codigo.toUpper(), nome});
        // A field with neither display width nor size gets 10.
        const int largura = f.DisplayWidth() > 0 ? f.DisplayWidth() : (f.Size() > 0 ? f.Size() : 10);
        const QString usuario = achou ? layout.FieldByName(u"NOMUSU"_s).AsString() : QString();
        if (achou && !usuario.isEmpty()) {
            f.SetDisplayLabel(usuario);
            // An entry is the field name, width, text and "F", parted by tabs. The field takes the
            // user's title as its label while the entry carries the longer description.
            campos << f.FieldName() + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t')
                          + layout.FieldByName(u"DESCPO"_s).AsString() + u"\tF"_s;
        } else {
            f.SetDisplayLabel(f.FieldName());
            campos << f.FieldName() + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + f.DisplayLabel()
                          + u"\tF"_s;
        }
        if (achou && layout.FieldByName(u"TIPCPO"_s).AsString().trimmed() == u"Y"_s
            && layout.FieldByName(u"TIPFIL"_s).AsString().trimmed() == u"L"_s)
            tipos << f.FieldName() + u";CheckBox;T;F"_s;
    }
    // The lists and the dataset must be in place before Apply, which puts them into effect.
    painel.SetSelected(campos);
    painel.SetControlTypes(tipos);
    painel.SetDataSet(&query);
    painel.Apply();
    painel.setVisible(!campos.isEmpty());
}
