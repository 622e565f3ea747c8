#include "foundation/ljufnger_dicionario.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljusqlad.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"

namespace {

const QString kQuebra = QStringLiteral("\n");
const QString kSeparador = QStringLiteral(", \n       ");

QString aliasEntreAspas(const QString &titulo)
{
    QString t = titulo;
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// The path of a table code in TT_ARQ (empty when not described).
QString caminhoTabela(const QString &codigo)
{
    Query q(&SharedDatabase());
    q.SQL().Add(QStringLiteral("SELECT PATH FROM TT_ARQ WHERE CODTAB = :CODTAB"));
    q.ParamByName(QStringLiteral("CODTAB")).SetAsString(codigo);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
}

} // namespace

QString MontaSelectDicionario(const QString &familia, const QString &codigo, const QString &colunasExtras,
                              const QString &joinsExtras, const QString &condicao, const QString &excluidas)
{
    const QString listaExcluidas = QLatin1Char('-') + excluidas + QLatin1Char('-');
    const QString codigoDicionario = familia == QStringLiteral("TD") ? QLatin1Char('D') + codigo : codigo;

    Query lay(&SharedDatabase());
    {
        TSqlAdd sql(lay);
        sql.Add(QStringLiteral(" SELECT LAY.NOMUSU, LAY.NOMCPO, LAY.EXPRES, LAY.TIPFIL, LAY.TIPCPO, LAY.OUJOIN,"));
        sql.Add(QStringLiteral("        LAY.NUMDOM, LAY.ARQLIS, LAY.CODLIS, LAY.DESLIS, ARQ.PATH, PRI.PATH AS PATHPRI,"));
        sql.Add(QStringLiteral("        LAY.OUJOIN"));
        sql.Add(QStringLiteral("   FROM TT_LAY LAY INNER JOIN TT_ARQ PRI ON LAY.CODTAB = PRI.CODTAB"));
        sql.Add(QStringLiteral("              LEFT OUTER JOIN TT_ARQ ARQ ON LAY.ARQLIS = ARQ.CODTAB"));
        sql.Add(QStringLiteral("  WHERE LAY.CODTAB = :CODTAB"));
        sql.Add(QStringLiteral("    AND LAY.NOMUSU > '  '"));
        sql.Add(QStringLiteral("  ORDER BY LAY.CODGRU, LAY.SEQUEN"));
    }
    QString de;
    try {
        lay.ParamByName(QStringLiteral("CODTAB")).SetAsString(codigoDicionario);
        lay.Open();
        if (lay.IsEmpty()) {
            // Nothing described: the table itself still gives the FROM part for the extra columns.
            const QString caminho = caminhoTabela(codigoDicionario);
            if (caminho.isEmpty() || colunasExtras.isEmpty())
                throw EDicionarioIndisponivel();
            de = QStringLiteral("  From ") + caminho + QLatin1Char(' ') + codigo + QLatin1Char(' ');
        }
    } catch (const EDatabaseError &) {
        throw EDicionarioIndisponivel();
    }

    if (!lay.IsEmpty())
        de = QStringLiteral("  From ") + lay.FieldByName(QStringLiteral("PATHPRI")).AsString().trimmed() + QLatin1Char(' ')
             + codigo + QLatin1Char(' ');
    if (!joinsExtras.isEmpty())
        de += kQuebra + joinsExtras;

    QString colunas;
    int listas = 0;
    for (lay.First(); !lay.Eof(); lay.Next()) {
        const QString nome = lay.FieldByName(QStringLiteral("NOMCPO")).AsString().trimmed();
        const QString expressao = lay.FieldByName(QStringLiteral("EXPRES")).AsString().trimmed();
        if (listaExcluidas.contains(QLatin1Char('-') + nome + QLatin1Char('-')) || nome.contains(QLatin1Char(':'))
            || expressao.contains(QLatin1Char(':')))
            continue;
        const QString tipo = lay.FieldByName(QStringLiteral("TIPFIL")).AsString().trimmed();
        QString e = expressao.isEmpty() ? nome : expressao;
        if (tipo == QStringLiteral("V")) {
            ++listas;
            const QString alias = codigo + QString::number(listas);
            const QString outra = lay.FieldByName(QStringLiteral("ARQLIS")).AsString().trimmed() + QLatin1Char('.');
            QString ligacao = lay.FieldByName(QStringLiteral("CODLIS")).AsString();
            const bool externa = ligacao.contains(QStringLiteral("(+)"))
                                 || lay.FieldByName(QStringLiteral("OUJOIN")).AsString().trimmed() == QStringLiteral("T");
            ligacao.replace(outra, alias + QLatin1Char('.'), Qt::CaseInsensitive);
            ligacao.remove(QStringLiteral("(+)"));
            de += kQuebra + (externa ? QStringLiteral("  LEFT OUTER ") : QStringLiteral("       INNER ")) + QStringLiteral("JOIN ")
                  + lay.FieldByName(QStringLiteral("PATH")).AsString().trimmed() + QLatin1Char(' ') + alias
                  + QStringLiteral(" ON ") + ligacao;
            e = lay.FieldByName(QStringLiteral("DESLIS")).AsString();
            e.replace(outra, alias + QLatin1Char('.'), Qt::CaseInsensitive);
        } else if (tipo == QStringLiteral("D")) {
            const QString codigoExpr = expressao == nome ? codigo + QLatin1Char('.') + nome : expressao;
            const bool inteiro = lay.FieldByName(QStringLiteral("TIPCPO")).AsString().trimmed() == QStringLiteral("S");
            const QString comparado = inteiro ? codigoExpr : QStringLiteral("Trim( ") + codigoExpr + QLatin1Char(')');
            e = QStringLiteral("substr(( SELECT ") + nome + QStringLiteral(".DESDOM FROM TT_DOM ") + nome
                + QStringLiteral(" WHERE ") + nome + QStringLiteral(".CODARQ = '") + codigo + QStringLiteral("'  and  ") + nome
                + QStringLiteral(".NOMCPO = '") + nome + QStringLiteral("'  and  ") + nome + QLatin1Char('.')
                + (inteiro ? QStringLiteral("CODINT") : QStringLiteral("CODCHR")) + QStringLiteral(" = ") + comparado
                + QStringLiteral("       ),1,") + QString::number(lay.FieldByName(QStringLiteral("NUMDOM")).AsInteger())
                + QLatin1Char(')');
        } else if (!e.contains(QLatin1Char('('))) {
            e = codigo + QLatin1Char('.') + e;
        }
        if (!colunas.isEmpty())
            colunas += kSeparador;
        colunas += e + QStringLiteral(" as ") + aliasEntreAspas(lay.FieldByName(QStringLiteral("NOMUSU")).AsString());
    }
    if (!colunasExtras.isEmpty())
        colunas += (colunas.isEmpty() ? QString() : kSeparador) + colunasExtras;
    if (colunas.isEmpty())
        throw EDicionarioIndisponivel();
    return QStringLiteral("select ") + colunas + kQuebra + de + kQuebra
           + (condicao.isEmpty() ? QString() : QStringLiteral("where ") + condicao);
}

void AbreConsultaDetalhe(const QString &familia, Query &query, const QString &detalhe, const QString &condicao)
{
    QString cond = QLatin1Char('(') + condicao + QLatin1Char(')');
    QString joins;
    QString colunas;
    QString excluidas;
    const QString c = detalhe;
    const QStringList itens{QStringLiteral("IOR"), QStringLiteral("IVE"), QStringLiteral("IPE"), QStringLiteral("ICO")};
    if (c == QStringLiteral("PAG")) {
        joins = QStringLiteral("       LEFT OUTER JOIN TT_DOP DOP ON PAG.FILDOP = DOP.CODFIL AND PAG.SEQDOP = DOP.SEQUEN ");
        colunas = QStringLiteral("DOP.DATPGT as \"Data do Documento\"");
    } else if (c == QStringLiteral("REC")) {
        cond += QStringLiteral(" ORDER BY REC.NUMPAR, REC.SUBPAR, REC.DATVEN");
        joins = QStringLiteral("       INNER JOIN TT_VEN VEN ON REC.CODFIL = VEN.CODFIL AND REC.SEQUEN = VEN.SEQUEN ") + kQuebra
                + QStringLiteral("       INNER JOIN TT_PLA PLA ON PLA.FILPGT = VEN.FILPGT AND PLA.CODPGT = VEN.CODPGT ");
        colunas = QStringLiteral("PLA.DESPGT as \"Plano\"");
    } else if (itens.contains(c)) {
        excluidas = QStringLiteral("CODCOR-CODTAM-CODFIL");
        joins = QStringLiteral("       INNER JOIN TV_IPR IPR ON (IPR.FILMAT = ") + c + QStringLiteral(".FILMAT and IPR.CODMAT = ") + c
                + QStringLiteral(".CODMAT and") + QStringLiteral("  IPR.CODCOR = ") + c + QStringLiteral(".CODCOR and IPR.CODTAM = ") + c
                + QStringLiteral(".CODTAM)");
        colunas = QStringLiteral("IPR.REFPRO as \"Referencia\"") + kSeparador + QStringLiteral("IPR.DESMAT as \"Descricao\"")
                  + kSeparador + QStringLiteral("IPR.ESPMAT as \"Especificacao\"") + kSeparador
                  + QStringLiteral("IPR.ITEDIV as \"Divisao\"") + kSeparador + QStringLiteral("IPR.ITESUB as \"Subdivisao\"");
        if (c == QStringLiteral("ICO")) {
            joins += kQuebra + QStringLiteral("       INNER JOIN TV_CMP COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN ")
                     + kQuebra
                     + QStringLiteral("       LEFT OUTER JOIN TT_IPE IPE ON IPE.FILICO = ICO.CODFIL AND IPE.SEQICO = ICO.SEQUEN"
                                      " AND IPE.NUMICO = ICO.NUMITE ");
            colunas += kSeparador
                       + QStringLiteral("CASE IPE.NUMPED WHEN NULL THEN NULL ELSE substr(IPE.CODFIL,1,18) || '/' ||"
                                        " replace(IPE.NUMPED,' ','0') || '-' || IPE.NUMITE END as \"Item do Pedido\"");
        } else if (c == QStringLiteral("IPE")) {
            joins += kQuebra
                     + QStringLiteral("       LEFT OUTER JOIN TT_ICO ICO ON ICO.CODFIL = IPE.FILICO AND ICO.SEQUEN = IPE.SEQICO"
                                      " AND ICO.NUMITE = IPE.NUMICO ")
                     + kQuebra
                     + QStringLiteral("       LEFT OUTER JOIN TV_CMP COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN ");
            colunas += kSeparador
                       + QStringLiteral("CASE COM.CODSER WHEN NULL THEN NULL ELSE substr(COM.CODSER,1,18) || '/' ||"
                                        " ltrim(COM.SUBSER) || '-' || ltrim(COM.NUMNOT) END as \"Documento\"");
        } else if (c == QStringLiteral("IVE")) {
            joins += kQuebra + QStringLiteral("       INNER JOIN TT_VEN VEN ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN ");
            colunas += kSeparador + QStringLiteral("       getorigem(IVE.CODFIL,IVE.NUMORI,IVE.ITEORI) as \"Origem\" ");
        }
    }
    AbreQuerySeAlterada(query, MontaSelectDicionario(familia, c, colunas, joins, cond, excluidas));
}

void AbreQuerySeAlterada(Query &query, const QString &sql)
{
    const QString atual = query.SQL().Text();
    QString semQuebra = atual;
    if (semQuebra.endsWith(QLatin1Char('\n')))
        semQuebra.chop(1);
    if (sql != atual && sql != semQuebra) {
        query.Close();
        query.SQL().Clear();
        query.SQL().Add(sql);
    }
    if (!query.Active())
        query.Open();
}

void FormataCamposDicionario(Query &query, const QString &codigo, const QString &colunaNome)
{
    Query q(query.GetConnection());
    q.SQL().Add(QStringLiteral("select LAY.NOMUSU, LAY.TAMCPO, LAY.NUMDEC, LAY.NOMCPO   from TT_LAY LAY, TT_ARQ ARQ "
                               " where ARQ.CODTAB = LAY.CODTAB    and LAY.NOMUSU > ' '   and LAY.TIPCPO = 'F'  "
                               " and ARQ.CODTAB = :CODTAB"));
    q.ParamByName(QStringLiteral("CODTAB")).SetAsString(codigo.trimmed());
    q.Open();
    Field &nome = q.FieldByName(colunaNome);
    for (; !q.Eof(); q.Next()) {
        if (Field *f = query.FindField(nome.AsString()))
            FormataCampoNumerico(f, quint8(q.FieldByName(QStringLiteral("TAMCPO")).AsInteger()),
                                 quint8(q.FieldByName(QStringLiteral("NUMDEC")).AsInteger()), true, 0);
    }
}

Query &FormataCamposNumericosTabela(const QString &tabela, Query &query)
{
    Query q(&SharedDatabase());
    {
        TSqlAdd sql(q);
        sql.Add(QStringLiteral("SELECT COLUMN_NAME, DATA_SCALE, DATA_PRECISION "));
        sql.Add(QStringLiteral("  FROM USER_TAB_COLUMNS"));
        sql.Add(QStringLiteral(" WHERE TABLE_NAME = :TABELA"));
        sql.Add(QStringLiteral("   AND DATA_TYPE = :TIPO"));
        sql.Add(QStringLiteral("   AND DATA_PRECISION <> DATA_SCALE"));
        sql.Add(QStringLiteral("   AND DATA_SCALE > 0"));
    }
    try {
        q.ParamByName(QStringLiteral("TABELA")).SetAsString(AjustaNomeBanco(tabela.trimmed()));
        q.ParamByName(QStringLiteral("TIPO")).SetAsString(AjustaNomeBanco(TipoNumericoBanco()));
        q.Open();
    } catch (const EDatabaseError &) {
        throw EDicionarioIndisponivel();
    }
    for (; !q.Eof(); q.Next())
        FormataCampoNumerico(&query.FieldByName(q.FieldByName(QStringLiteral("COLUMN_NAME")).AsString()),
                             quint8(q.FieldByName(QStringLiteral("DATA_PRECISION")).AsInteger()),
                             quint8(q.FieldByName(QStringLiteral("DATA_SCALE")).AsInteger()), true, 0);
    return query;
}

bool CampoObrigatorio(const QString &codigo, const QString &coluna)
{
    Query q(&SharedDatabase());
    q.SQL().Add(QStringLiteral(" SELECT PODNUL   FROM tp_lay  WHERE UPPER(CODTAB) = :CODTAB    AND UPPER(NOMCPO) = :NOMCPO"));
    q.ParamByName(QStringLiteral("CODTAB")).SetAsString(codigo);
    q.ParamByName(QStringLiteral("NOMCPO")).SetAsString(coluna);
    q.Open();
    return !q.IsEmpty() && q.Fields(0).AsString().trimmed() == QStringLiteral("F");
}

void ConfiguraPainelRegistro(const QString &codigo, RecordViewPanel &painel, Query &query, const QString &excluidos)
{
    Query layout(&SharedDatabase());
    layout.SQL().Add(QStringLiteral(" SELECT CODTAB,NOMCPO,NOMUSU,TIPCPO,TIPFIL,DESCPO   FROM tp_lay"));
    layout.Open();
    painel.SetControlTypes({});
    painel.SetSelected({});
    QStringList campos, tipos;
    for (int i = 0; i < query.FieldCount(); ++i) {
        Field &f = query.Fields(i);
        const QString nome = f.FieldName().toUpper();
        if (excluidos.contains(nome + QLatin1Char(',')) || nome.contains(QStringLiteral("ATU_EM")))
            continue;
        const bool achou = layout.Locate(QStringLiteral("CODTAB;NOMCPO"), {codigo.toUpper(), nome});
        const int largura = f.DisplayWidth() > 0 ? f.DisplayWidth() : (f.Size() > 0 ? f.Size() : 10);
        const QString usuario = achou ? layout.FieldByName(QStringLiteral("NOMUSU")).AsString() : QString();
        if (achou && !usuario.isEmpty()) {
            f.SetDisplayLabel(usuario);
            campos << f.FieldName() + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t')
                          + layout.FieldByName(QStringLiteral("DESCPO")).AsString() + QStringLiteral("\tF");
        } else {
            f.SetDisplayLabel(f.FieldName());
            campos << f.FieldName() + QLatin1Char('\t') + QString::number(largura) + QLatin1Char('\t') + f.DisplayLabel()
                          + QStringLiteral("\tF");
        }
        if (achou && layout.FieldByName(QStringLiteral("TIPCPO")).AsString().trimmed() == QStringLiteral("Y")
            && layout.FieldByName(QStringLiteral("TIPFIL")).AsString().trimmed() == QStringLiteral("L"))
            tipos << f.FieldName() + QStringLiteral(";CheckBox;T;F");
    }
    painel.SetSelected(campos);
    painel.SetControlTypes(tipos);
    painel.SetDataSet(&query);
    painel.Apply();
    painel.setVisible(!campos.isEmpty());
}
