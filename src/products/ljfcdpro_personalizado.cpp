// TfrmProduto: the custom fields of the product (TP_PRO) and of its grade items (TP_GRA). Their
// columns are the installation's own, so the panels are laid out from the dataset when a
// product loads, and the statements that write the cached rows are built from the dataset's
// columns before the save applies them: every value a parameter, each row matched by its own
// key and its custom columns as they were read.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_dicionario.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "products/ljdcdpro.h"
#include "products/ljfcrtcad.h"
#include "shell/ljfprinc_sessao.h"

#include <QHash>
#include <QScopeGuard>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QStringList kChaveProduto{u"FILMAT"_s, u"CODMAT"_s};
const QStringList kChaveGrade{u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s};

bool EhTexto(const Field &f)
{
    return f.DataType() == FieldType::String || f.DataType() == FieldType::FixedChar || f.DataType() == FieldType::Memo;
}

// The parameter of a column, named by the column's place in the dataset: a column's own name
// may be none a parameter can have ("Cor Nova").
QString Parametro(const Field &f) { return u"C"_s + QString::number(f.Index() + 1); }

// The value written for a column: its parameter; an empty or null text becomes one blank
// (other programs read these rows as they have always been written), a null number or date
// stays NULL.
QString Valor(const Field &f)
{
    const QString parametro = u":"_s + Parametro(f);
    return EhTexto(f) ? u"COALESCE(NULLIF("_s + parametro + u", ''), ' ')"_s : parametro;
}

// A column of the installation's own as the server quotes an identifier: a name that is also a
// word of SQL ("user", "order", "limit") or not a plain lower-case name is quoted, any other
// stays as it is. Asked once per name.
QString Coluna(const Field &f)
{
    static QHash<QString, QString> citadas;
    const QString nome = f.FieldName();
    if (const auto it = citadas.constFind(nome); it != citadas.cend())
        return *it;
    Query q(&SharedDatabase());
    q.SQL().SetText(u"SELECT QUOTE_IDENT(CAST(:NOME AS TEXT)) AS COLUNA"_s);
    q.ParamByName(u"NOME"_s).SetAsString(nome);
    q.Open();
    return *citadas.insert(nome, q.Fields(0).AsString());
}

// The grade filter of an item: "CODCOR = n AND CODTAM = m".
QString FiltroItem(Query &grade)
{
    return u"CODCOR = "_s + grade.FieldByName(u"CODCOR"_s).AsString().trimmed() + u" AND CODTAM = "_s +
           grade.FieldByName(u"CODTAM"_s).AsString().trimmed();
}

void Filtra(Query &q, const QString &filtro)
{
    if (q.Filter() == filtro && q.Filtered())
        return;
    q.SetFiltered(false);
    q.SetFilter(filtro);
    q.SetFiltered(true);
}

} // namespace

void TfrmProduto::PreencheUpdate(TLOJARAUpdateSQL &atualizacao, Query &dataSet, const QString &tabela)
{
    const QStringList &chave = tabela == u"tp_gra"_s ? kChaveGrade : kChaveProduto;
    QStringList colunas, valores, atribuicoes, condicao;
    QHash<QString, QString> parametros;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const Field &f = dataSet.Fields(i);
        if (f.Calculated())
            continue;
        parametros.insert(Parametro(f), f.FieldName());
        colunas << Coluna(f);
        valores << Valor(f);
        if (kChaveGrade.contains(f.FieldName().toUpper()))
            continue;
        atribuicoes << (atribuicoes.isEmpty() ? QString() : u","_s) + Coluna(f) + u" = "_s + Valor(f);
    }
    // the row as it was read: its key, then every custom column (null-safely), so a row another
    // station changed since the load is not touched and the apply fails its one-row rule
    for (int i = 0; i < chave.size(); ++i)
        condicao << (i == 0 ? u"where "_s : u"  and "_s) + chave.at(i).toLower() + u" = :OLD_"_s
                        + Parametro(dataSet.FieldByName(chave.at(i)));
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const Field &f = dataSet.Fields(i);
        const QString nome = f.FieldName().toUpper();
        if (f.Calculated() || kChaveGrade.contains(nome))
            continue;
        condicao << u"  and "_s + Coluna(f) + u" IS NOT DISTINCT FROM :OLD_"_s + Parametro(f);
    }
    atualizacao.SetParamFields(parametros);

    atualizacao.SetInsertSQL({u"insert into "_s + tabela, u" ("_s + colunas.join(u","_s) + u") values ("_s,
                              valores.join(u","_s) + u")"_s});
    atualizacao.SetModifySQL(QStringList{u"update "_s + tabela + u" set "_s} + atribuicoes + condicao);
    atualizacao.SetDeleteSQL(QStringList{u"delete from  "_s + tabela + u" "_s} + condicao);
}

// ---------------------------------------------------------------- load steps

void TfrmProduto::CarregaPersonalizadoGrade()
{
    Query &tp = *dm_->GradeTP;
    Query &g = *dm_->Grade;
    dm_->AbreParaProduto(tp, dm_->Produto->FieldByName(u"FILMAT"_s).AsString(),
                         dm_->Produto->FieldByName(u"CODMAT"_s).AsString());
    ConfiguraPainelRegistro(AjustaNomeBanco(u"PGRA"_s), *ui->RecViewGrade, tp,
                            AjustaNomeBanco(u"FILMAT,CODMAT,CODCOR,CODTAM,"_s));
    // pictures stored with "/" are shown with "\"; the rows are walked in the custom list itself,
    // so the grade keeps its current item and everything that follows it
    Field *figura = tp.FindField(AjustaNomeBanco(u"FIGURA"_s));
    tp.DisableControls();
    const auto volta = qScopeGuard([&] {
        if (tp.Active() && g.Active() && !g.IsEmpty())
            Filtra(tp, FiltroItem(g));
        tp.EnableControls();
    });
    if (!figura)
        return;
    tp.SetFiltered(false);
    for (tp.First(); !tp.Eof(); tp.Next()) {
        if (!figura->AsString().contains(u'/'))
            continue;
        tp.Edit();
        figura->SetAsString(figura->AsString().replace(u'/', u'\\'));
        tp.Post();
    }
}

void TfrmProduto::CarregaPersonalizadoProduto()
{
    Query &tp = *dm_->ProdutoTP;
    dm_->AbreParaProduto(tp, dm_->Produto->FieldByName(u"FILMAT"_s).AsString(),
                         dm_->Produto->FieldByName(u"CODMAT"_s).AsString());
    ConfiguraPainelRegistro(AjustaNomeBanco(u"PPRO"_s), *ui->RecViewProduto, tp, AjustaNomeBanco(u"FILMAT,CODMAT,"_s));
}

// ---------------------------------------------------------------- the grade's custom tab

void TfrmProduto::FiltraPersonalizadoItemGrade()
{
    Query &tp = *dm_->GradeTP;
    Query &g = *dm_->Grade;
    if (!tp.Active() || !g.Active() || g.IsEmpty())
        return;
    Filtra(tp, FiltroItem(g));
}

void TfrmProduto::PreparaPersonalizadoGrade()
{
    if (personalizadoGrade_)
        return;
    Query &tp = *dm_->GradeTP;
    if (tp.Active())
        FormataCamposNumericosTabela(u"TP_GRA"_s, tp);
    // the table's columns (no row needed)
    Query colunas(&SharedDatabase());
    colunas.SQL().SetText(u"SELECT * FROM TP_GRA WHERE 1 = 0"_s);
    colunas.Open();
    ui->pcGradeTP->setTabVisible(ui->pcGradeTP->indexOf(ui->tsGradeTPCampos), colunas.FieldCount() >= 5);
    Query crt(&SharedDatabase());
    crt.SQL().SetText(u"SELECT COUNT(*) AS QTD FROM TD_CRT WHERE USODET= 'G'"_s);
    crt.Open();
    if (crt.FieldByName(u"QTD"_s).AsInteger() > 0) {
        DefineCaracterizacao(caracterizacaoProduto_, true);
        Query &g = *dm_->Grade;
        if (g.Active() && !g.IsEmpty())
            frmCaraterizacaoCadastro2->CarregaGrade(g.FieldByName(u"FILMAT"_s).AsString(),
                                                    g.FieldByName(u"CODMAT"_s).AsString(),
                                                    g.FieldByName(u"CODCOR"_s).AsInteger(),
                                                    g.FieldByName(u"CODTAM"_s).AsInteger());
    } else {
        DefineCaracterizacao(caracterizacaoProduto_, false);
    }
    personalizadoGrade_ = true;
}
