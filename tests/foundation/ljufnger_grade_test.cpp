// Grid helpers on a grid over a real query: corner button, export files, layouts per user,
// columns at run time and the column menu.
#include "foundation/ljufnger_grade.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljuversao.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QIODevice>
#include <QMenu>
#include <QSize>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace {

// Each entry describes one column with four parts split by tabs: field name, width in characters,
// title, and T or F for read-only.
const QStringList kColunas{QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("NOME\t20\tNome\tF"),
                           QStringLiteral("ATIVO\t3\tAtivo\tF"), QStringLiteral("VALOR\t10\tValor\tF")};

// Shares one database and table between all tests, while the query, the form and the recorded
// answers are new for each. Dialogs and file opening are replaced by hooks that record what was
// asked, so no test waits for a person.
class GradeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(QStringLiteral("grade"));
        // The rows carry the awkward cases for the exports: angle brackets that HTML must escape,
        // a semicolon that the spreadsheet format must double, and a value with a single decimal
        // that the column's scale completes to 1234.50.
        suite->Exec(QStringLiteral(
            "CREATE TABLE tw_xgd (codigo char(3) PRIMARY KEY, nome varchar(30), ativo char(1), valor numeric(10,2));"
            "INSERT INTO tw_xgd VALUES ('001','Caneta azul','T',10.50), ('002','Borracha <macia>','F',3.25),"
            " ('003','Apontador; duplo','T',1234.5)"));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        SetUserTemporaryFolder(pasta.path());
        // Takes the place of the file dialog: notes the filter and the proposed name, then answers
        // with whatever the test put in proximoArquivo. It captures this, so TearDown has to
        // remove it before the fixture goes.
        DefineEscolhaArquivoExportacao([this](const QString &filtro, const QString &proposto) {
            filtros << filtro;
            propostos << proposto;
            return proximoArquivo;
        });
        // Notes the file that would be opened instead of starting another program.
        DefineAberturaArquivo([this](const QString &arquivo) { abertos << arquivo; });
        q = std::make_unique<Query>(&suite->Geral());
        q->SQL().Add(QStringLiteral("SELECT codigo, nome, ativo, valor FROM tw_xgd ORDER BY codigo"));
        q->Open();
        form = criaForm(20);
    }
    // The form goes first, while the query it shows is still alive. The hooks are cleared because
    // they point into this fixture, and the modal runner because it may refer to local variables
    // of a test that has already returned.
    void TearDown() override
    {
        form.reset();
        SetUserTemporaryFolder(QString());
        DefineEscolhaArquivoExportacao(nullptr);
        DefineAberturaArquivo(nullptr);
        SetModalRunner(nullptr);
    }
    // Builds the same screen each time, with equal object names, so a second form finds the layout
    // saved by the first; the tag is what varies. The forms share q, so changes made to its fields
    // carry over from one form to the next within a test. The grid belongs to the form and is
    // deleted with it.
    std::unique_ptr<QWidget> criaForm(int tag)
    {
        auto f = std::make_unique<QWidget>();
        f->setObjectName(QStringLiteral("frmTeste"));
        f->setWindowTitle(QStringLiteral("Itens em Estoque"));
        auto *layout = new QVBoxLayout(f.get());
        auto *g = new DBGrid(f.get());
        g->setObjectName(QStringLiteral("grdItens"));
        g->setProperty("Tag", tag);
        g->SetDataSet(q.get());
        g->SetSelected(kColunas);
        g->SetCheckBoxColumn(QStringLiteral("ATIVO"));
        layout->addWidget(g);
        f->resize(640, 320);
        f->show();
        return f;
    }
    // Without an argument it looks in the current form, so it must be called again after form is
    // replaced; an earlier pointer would refer to a deleted grid.
    DBGrid *grade(QWidget *f = nullptr) const { return (f ? f : form.get())->findChild<DBGrid *>(QStringLiteral("grdItens")); }
    // Gives empty bytes both for an empty file and for one that cannot be opened.
    QByteArray conteudo(const QString &arquivo) const
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Triggers the menu item with this exact text. The export runs inside trigger, so the file can
    // be read as soon as this returns. An unknown text does nothing.
    void exporta(const QString &item)
    {
        for (QAction *a : MenuExportacao(grade())->actions())
            if (a->text() == item)
                a->trigger();
    }

    static DatabaseSuite *suite;
    QTemporaryDir pasta;
    // Records the messages raised during a test; the test on existing files reads them through
    // Shown().
    ScriptedAnswerer respostas;
    std::unique_ptr<Query> q;
    // Declared after q so that it is also destroyed before it, since the grid works on that query.
    std::unique_ptr<QWidget> form;
    QString proximoArquivo;
    QStringList filtros, propostos, abertos;
};
DatabaseSuite *GradeTest::suite = nullptr;

TEST_F(GradeTest, ExportsTheShownColumnsAndRowsInThreeFormats)
{
    QStringList menu;
    for (QAction *a : MenuExportacao(grade())->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{QStringLiteral("HTML"), QStringLiteral("Excel"), QStringLiteral("Txt")}));

    proximoArquivo = pasta.filePath(QStringLiteral("itens.html"));
    // The prefix is a shared value reached by reference. It serves one export and then returns to
    // "Exporta", which is why the next proposal is ExportaExcel.xls.
    PrefixoExportacao() = QStringLiteral("Estoque");
    exporta(QStringLiteral("HTML"));
    const QString html = QString::fromUtf8(conteudo(proximoArquivo));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Código</th><th>Nome</th><th>Ativo</th><th>Valor</th>"))) << html.toStdString();
    // Text comes first and numbers are aligned to the right, with a decimal comma as on screen.
    EXPECT_TRUE(html.contains(QStringLiteral("<td>001</td><td>Caneta azul</td><td>T</td><td align=\"right\">10,50</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Borracha &lt;macia&gt;</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<caption>Itens em Estoque</caption>")));
    // One heading row and three data rows.
    EXPECT_EQ(html.count(QStringLiteral("<tr")), 4);
    EXPECT_EQ(propostos.last(), QStringLiteral("EstoqueHtml.html"));
    EXPECT_EQ(filtros.last(), QStringLiteral("(*.html)|*.html|(*.htm)|*.htm"));
    EXPECT_EQ(PrefixoExportacao(), QStringLiteral("Exporta"));
    EXPECT_EQ(abertos, QStringList{proximoArquivo});

    // The name chosen in the dialog is used as it is, even with an extension other than the
    // proposed .xls.
    proximoArquivo = pasta.filePath(QStringLiteral("itens.slk"));
    exporta(QStringLiteral("Excel"));
    EXPECT_EQ(propostos.last(), QStringLiteral("ExportaExcel.xls"));
    // The content is SYLK text in Latin-1 with CRLF line ends; reading it as UTF-8 would spoil the
    // accents.
    QStringDecoder latin1(QStringDecoder::Latin1);
    const QStringList sylk = QString(latin1.decode(conteudo(proximoArquivo))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(sylk.isEmpty());
    EXPECT_TRUE(sylk.first().startsWith(QStringLiteral("ID;P")));
    EXPECT_EQ(sylk.last(), QStringLiteral("E"));
    // Cells start at row 2 and column 2: CODIGO, the first column, is X2, and its heading is Y2,
    // so the first record is Y3.
    EXPECT_TRUE(sylk.contains(QStringLiteral("C;Y2;X2;K\"Código\"")));
    EXPECT_TRUE(sylk.contains(QStringLiteral("C;Y3;X1;K1")));
    EXPECT_TRUE(sylk.contains(QStringLiteral("C;Y3;X3;K\"Caneta azul\"")));
    // VALOR is the fourth column, hence X5. Numbers here use a decimal point and no quotes, unlike
    // the comma in the HTML and text files.
    EXPECT_TRUE(sylk.contains(QStringLiteral("C;Y3;X5;K10.50")));
    // The semicolon separates the parts of a SYLK record, so one inside a text has to be doubled.
    EXPECT_TRUE(sylk.contains(QStringLiteral("C;Y5;X3;K\"Apontador;; duplo\"")));
    EXPECT_TRUE(sylk.contains(QStringLiteral("C;Y5;X5;K1234.50")));

    proximoArquivo = pasta.filePath(QStringLiteral("itens.txt"));
    exporta(QStringLiteral("Txt"));
    EXPECT_EQ(propostos.last(), QStringLiteral("ExportaTxT.txt"));
    const QStringList txt = QString::fromUtf8(conteudo(proximoArquivo)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line comes before the headings, followed by the heading line and three records.
    ASSERT_EQ(txt.size(), 5) << conteudo(proximoArquivo).toStdString();
    // Each column is as wide as the larger of its width and its title, plus one space between
    // columns. CODIGO has width 5 but a title of six letters, so it takes 6; ATIVO grows from 3 to
    // 5; VALOR keeps 10 and is aligned to the right.
    EXPECT_EQ(txt[1], QStringLiteral("Código Nome                 Ativo      Valor"));
    EXPECT_EQ(txt[2], QStringLiteral("001    Caneta azul          T          10,50"));
    EXPECT_EQ(txt[4], QStringLiteral("003    Apontador; duplo     T        1234,50"));
}

TEST_F(GradeTest, NumbersShowTheirOptionalDecimalsOnlyWhenTheyCount)
{
    // The grid, a bound edit and the exported file read a number through the field's display
    // format: "#0.#0##" always shows two decimals and at most four.
    Field &valor = q->FieldByName(QStringLiteral("VALOR"));
    valor.SetDisplayFormat(QStringLiteral("#0.#0##"));
    DBEdit edit;
    edit.SetDataField(q.get(), QStringLiteral("VALOR"));
    q->Edit();
    valor.SetAsFloat(12.5);
    q->Post();   // no update object: the row changes on screen only
    // Index of VALOR in kColunas, counted from zero; the rows of CellText also start at zero.
    const int coluna = 3;
    EXPECT_EQ(grade()->CellText(0, coluna), QStringLiteral("12,50"));
    EXPECT_EQ(edit.text(), QStringLiteral("12,50"));
    EXPECT_EQ(grade()->CellText(1, coluna), QStringLiteral("3,25"));
    EXPECT_EQ(grade()->CellText(2, coluna), QStringLiteral("1234,50"));   // numeric(10,2) as read: "1234.50"

    // What is typed stays as typed while it is written to the row; once posted the edit
    // shows the display format again.
    edit.selectAll();
    // No call to Edit comes before this: typing into the bound edit is what starts the change that
    // the next Post closes.
    QTest::keyClicks(&edit, "7,5");
    EXPECT_EQ(edit.text(), QStringLiteral("7,5"));
    // The user types a comma, but the field's text form uses a point.
    EXPECT_EQ(valor.AsString(), QStringLiteral("7.5"));
    q->Post();
    EXPECT_EQ(edit.text(), QStringLiteral("7,50"));
    EXPECT_EQ(grade()->CellText(0, coluna), QStringLiteral("7,50"));

    // The masks built from the column's precision and scale.
    FormataCampoNumerico(&valor, 12, 2, true, 4);
    // The mask now contains commas, so thousands are grouped, with a period as the sign: 1234.50
    // reads 1.234,50. The two extra places stay hidden because they are zero.
    EXPECT_EQ(grade()->CellText(2, coluna), QStringLiteral("1.234,50"));
    proximoArquivo = pasta.filePath(QStringLiteral("valores.txt"));
    exporta(QStringLiteral("Txt"));
    const QStringList txt = QString::fromUtf8(conteudo(proximoArquivo)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(txt.size(), 5) << conteudo(proximoArquivo).toStdString();
    // The export reads the rows as the grid holds them, so the posted 7,50 appears although the
    // table still has 10.50.
    EXPECT_EQ(txt[2], QStringLiteral("001    Caneta azul          T           7,50"));
    EXPECT_EQ(txt[3], QStringLiteral("002    Borracha <macia>     F           3,25"));
    EXPECT_EQ(txt[4], QStringLiteral("003    Apontador; duplo     T       1.234,50"));
}

TEST_F(GradeTest, AnExistingFileIsNeverOverwritten)
{
    proximoArquivo = pasta.filePath(QStringLiteral("ja.html"));
    {
        // The inner block closes the file, so its content is on disk before the export looks for
        // it.
        QFile f(proximoArquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    exporta(QStringLiteral("HTML"));
    EXPECT_EQ(conteudo(proximoArquivo), QByteArray("antigo"));
    // One warning and no second question: the export ends there, leaves the content alone and
    // opens nothing.
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].text, QStringLiteral("Já existe um arquivo com o mesmo nome."));
    EXPECT_EQ(respostas.Shown()[0].caption, QStringLiteral("Aviso."));
    EXPECT_EQ(respostas.Shown()[0].flags, mb::ICONWARNING | mb::OK);
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(GradeTest, LayoutIsKeptPerUserAndGridsTaggedWithOneAreLeftAlone)
{
    QStringList eventos;
    // Used for both column events, moving and resizing. The layout is stored because this handler
    // calls SalvaLayoutGrid, and eventos counts how often it runs.
    auto salva = [&](DBGrid *g, const QString &campo) {
        eventos << campo;
        SalvaLayoutGrid(g);
    };
    ConfiguraGridsIni(form.get(), QStringLiteral("ANA"), salva, salva);
    ASSERT_TRUE(grade()->KeepsLayout());
    // The section name joins the form's name, the grid's name and the user, which keeps users and
    // screens apart. Renaming a form or a grid therefore loses its saved layouts.
    EXPECT_EQ(grade()->LayoutSection(), QStringLiteral("_frmTestegrdItensANA"));
    q->FieldByName(QStringLiteral("nome")).SetDisplayLabel(QStringLiteral("Descrição"));

    // The user moves and widens columns; each change is saved in the user's section.
    QHeaderView *h = grade()->horizontalHeader();
    // moveSection works with visual positions, so the column index is translated first;
    // resizeSection below takes the index itself.
    h->moveSection(h->visualIndex(grade()->ColumnIndex(QStringLiteral("VALOR"))), 0);
    // A width of 32 characters plus 8 pixels, which must be saved as 32.
    h->resizeSection(grade()->ColumnIndex(QStringLiteral("NOME")), 32 * grade()->CharWidth() + 8);
    EXPECT_EQ(eventos.size(), 2);
    // Ana's section of the local settings file holds the arrangement.
    const QStringList secao = IniFile(ArquivoIni()).ReadSectionValues(QStringLiteral("_frmTestegrdItensANA"));
    // Entries are numbered by position on screen and hold the field and its width. With VALOR
    // moved to the front the order is VALOR, CODIGO, NOME, ATIVO, so NOME is Coluna3.
    EXPECT_TRUE(secao.contains(QStringLiteral("Coluna1=VALOR;10"))) << secao.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(secao.contains(QStringLiteral("Coluna3=NOME;32")));

    // The same screen opened again for Ana shows her arrangement, with the program's titles.
    form = criaForm(20);
    // The title of NOME differs from the first time, to show that order and width come from the
    // saved layout while the title and the read-only mark come from the program.
    grade()->SetSelected({QStringLiteral("CODIGO\t5\tCódigo\tT"), QStringLiteral("NOME\t20\tNome do item\tF"),
                          QStringLiteral("ATIVO\t3\tAtivo\tF"), QStringLiteral("VALOR\t10\tValor\tF")});
    // Restoring needs no handlers; they matter when later changes are to be saved.
    ConfiguraGridsIni(form.get(), QStringLiteral("ANA"), nullptr, nullptr);
    EXPECT_EQ(grade()->Columns().first().fieldName, QStringLiteral("VALOR"));
    EXPECT_EQ(grade()->ColumnWidthChars(QStringLiteral("NOME")), 32);
    EXPECT_EQ(grade()->Columns().at(grade()->ColumnIndex(QStringLiteral("NOME"))).title, QStringLiteral("Nome do item"));
    EXPECT_TRUE(grade()->Columns().at(grade()->ColumnIndex(QStringLiteral("CODIGO"))).readOnly);
    // The label was set on the shared query's field, and loading a layout must not replace it with
    // the column title.
    EXPECT_EQ(q->FieldByName(QStringLiteral("nome")).DisplayLabel(), QStringLiteral("Descrição"));

    // Another user starts from the program's arrangement.
    form = criaForm(20);
    ConfiguraGridsIni(form.get(), QStringLiteral("BIA"), nullptr, nullptr);
    EXPECT_EQ(grade()->Columns().first().fieldName, QStringLiteral("CODIGO"));

    // Pairs of tag and whether the layout is kept. Both 1 and 10 switch it off, while 20, zero and
    // a negative tag leave it on.
    const std::pair<int, bool> tags[] = {{10, false}, {1, false}, {20, true}, {0, true}, {-5, true}};
    for (const auto &[tag, guarda] : tags) {
        form = criaForm(tag);
        ConfiguraGridsIni(form.get(), QStringLiteral("ANA"), nullptr, nullptr);
        EXPECT_EQ(grade()->KeepsLayout(), guarda) << "Tag " << tag;
    }
    form = criaForm(20);
    // A grid whose columns cannot be resized keeps no layout, even with a tag that would allow it.
    // This has to be set before ConfiguraGridsIni, which decides during the call.
    grade()->SetColumnResizing(false);
    ConfiguraGridsIni(form.get(), QStringLiteral("ANA"), nullptr, nullptr);
    EXPECT_FALSE(grade()->KeepsLayout());
}

TEST_F(GradeTest, CornerButtonOpensTheEditorOrTheExportMenu)
{
    // A tag of -1 marks a grid that gets no corner button.
    auto *outra = new DBGrid(form.get());
    outra->setObjectName(QStringLiteral("grdOculta"));
    outra->setProperty("Tag", -1);
    InsereBotaoGrids(form.get());
    // The second call must find the button already there and not add another.
    InsereBotaoGrids(form.get());
    const auto botoes = grade()->findChildren<QToolButton *>(QStringLiteral("btEditorGrade"));
    ASSERT_EQ(botoes.size(), 1);
    EXPECT_EQ(botoes[0]->size(), QSize(22, 22));
    EXPECT_EQ(botoes[0]->toolTip(), TituloSistema + QStringLiteral(" (Editor)"));
    EXPECT_TRUE(outra->findChildren<QToolButton *>(QStringLiteral("btEditorGrade")).isEmpty());

    QStringList mostrados;
    QStringList somenteLeitura;
    // Runs in place of each modal dialog: notes its name and its read-only edits, then reports
    // acceptance at once. It refers to the two lists above, which live only as long as this test.
    SetModalRunner([&](QDialog &d) {
        mostrados << d.objectName();
        for (auto *e : d.findChildren<DBEdit *>())
            if (e->isReadOnly())
                somenteLeitura << e->objectName();
        return int(QDialog::Accepted);
    });
    // In this test the codes 11 and 3 lead to the record editor and 12 to the export menu.
    AcaoBotaoGrade(grade(), 11);
    EXPECT_EQ(mostrados, QStringList{QStringLiteral("RecView_grdItens")});
    // CODIGO is read-only as a grid column, yet its edit in the editor is open while the grid
    // itself can be changed.
    EXPECT_TRUE(somenteLeitura.isEmpty()) << somenteLeitura.join(QLatin1Char(',')).toStdString();
    auto *editor = form->findChild<QDialog *>(QStringLiteral("RecView_grdItens"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), TituloSistema + QStringLiteral(" (Editor)"));
    // The editor names each edit "ed" plus the field and shows the current record, here the first
    // row.
    EXPECT_EQ(editor->findChild<DBEdit *>(QStringLiteral("edNOME"))->text(), QStringLiteral("Caneta azul"));

    // A read-only grid: every field read-only, the same editor reused.
    grade()->SetReadOnly(true);
    // Cleared so that the next count covers the second opening alone; mostrados keeps growing and
    // is compared by its total.
    somenteLeitura.clear();
    AcaoBotaoGrade(grade(), 3);
    EXPECT_EQ(somenteLeitura.size(), 4);
    EXPECT_EQ(form->findChildren<QDialog *>(QStringLiteral("RecView_grdItens")).size(), 1);

    AcaoBotaoGrade(grade(), 12);
    // The menu does not pass through the modal runner, so the number of dialogs stays at two.
    EXPECT_EQ(mostrados.size(), 2);
    EXPECT_TRUE(MenuExportacao(grade())->isVisible());
    MenuExportacao(grade())->close();

    q->Close();
    // With the query closed there is no record to edit, so the editor must not open.
    AcaoBotaoGrade(grade(), 3);
    EXPECT_EQ(mostrados.size(), 2);
}

TEST_F(GradeTest, ColumnsAddedRemovedAndTheColumnMenu)
{
    DBGrid *g = grade();
    // The query has no field NOM, so nothing is added, and the name must not be taken as the start
    // of NOME.
    IncluiColunaGrid(g, QStringLiteral("NOM"), QStringLiteral("NOM\t5\tAbreviado\tF"), -1);
    EXPECT_EQ(g->Selected().size(), 4);
    // The blank after the name is ignored when the column is looked up.
    RemoveColunaGrid(g, QStringLiteral("ATIVO "));
    EXPECT_EQ(g->ColumnIndex(QStringLiteral("ATIVO")), -1);
    // The position counts from zero, so 1 puts the column right after CODIGO.
    IncluiColunaGrid(g, QStringLiteral("ATIVO"), QStringLiteral("ATIVO\t3\tSituação\tF"), 1);
    EXPECT_EQ(g->ColumnIndex(QStringLiteral("ATIVO")), 1);
    RemoveColunaGrid(g, QStringLiteral("NAOHA"));
    EXPECT_EQ(g->Columns().size(), 4);

    // The tilde in a label stands for a line break in a title and has to appear as a space in the
    // menu.
    q->FieldByName(QStringLiteral("valor")).SetDisplayLabel(QStringLiteral("Valor~Unitário"));
    QMenu menu;
    // The list names fields to leave out, without regard to case, so CODIGO gets no item here. The
    // handler runs when an item is triggered and shows or hides the column.
    MontaMenuColunas(&menu, g, {QStringLiteral("codigo")}, [g](QAction *item) { AlternaColunaGrid(item, g); });
    QStringList itens;
    for (QAction *a : menu.actions())
        itens << a->objectName() + QLatin1Char('=') + a->text();
    // Items are named "mi" plus the field in capitals. Their text is the field's label, not the
    // grid title: ATIVO shows "ativo" and not "Situação".
    EXPECT_EQ(itens, (QStringList{QStringLiteral("miATIVO=ativo"), QStringLiteral("miNOME=nome"), QStringLiteral("miVALOR=Valor Unitário")}));
    QAction *valor = menu.findChild<QAction *>(QStringLiteral("miVALOR"));
    ASSERT_NE(valor, nullptr);
    valor->trigger();   // unchecks
    EXPECT_FALSE(q->FieldByName(QStringLiteral("valor")).Visible());
    // Hiding works through the field's visibility. The column stays in the grid, so its index can
    // still be found.
    EXPECT_TRUE(g->isColumnHidden(g->ColumnIndex(QStringLiteral("VALOR"))));
    GravaMenuColunas(&menu, g, QStringLiteral("ESTOQUE"));
    // The section joins the given name and the grid's name in capitals. Each item is saved under
    // its own name, 1 when checked and 0 when not.
    const QStringList secao = IniFile(ArquivoIni()).ReadSectionValues(QStringLiteral("ESTOQUE_GRDITENS"));
    EXPECT_TRUE(secao.contains(QStringLiteral("MIVALOR=0"))) << secao.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(secao.contains(QStringLiteral("MINOME=1")));

    // Loading the menu again: the saved state comes back, a field left out keeps its own.
    q->FieldByName(QStringLiteral("valor")).SetVisible(true);
    QMenu outro;
    MontaMenuColunas(&outro, g, {}, nullptr);
    CarregaMenuColunas(&outro, g, {}, QStringLiteral("ESTOQUE"));
    EXPECT_FALSE(outro.findChild<QAction *>(QStringLiteral("miVALOR"))->isChecked());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("valor")).Visible());
    // CODIGO had no item in the menu that was saved, so there is no stored state for it and it
    // stays checked.
    EXPECT_TRUE(outro.findChild<QAction *>(QStringLiteral("miCODIGO"))->isChecked());
    q->FieldByName(QStringLiteral("valor")).SetVisible(true);
    // VALOR is still stored as 0, but naming it in the list makes the load skip it, so the
    // visibility set just before remains.
    CarregaMenuColunas(&outro, g, {QStringLiteral("VALOR")}, QStringLiteral("ESTOQUE"));
    EXPECT_TRUE(q->FieldByName(QStringLiteral("valor")).Visible());

    q->FieldByName(QStringLiteral("codigo")).SetReadOnly(true);
    // Each entry gives the field name, the value in the current record and T or F for read-only,
    // ending in a semicolon. Numbers appear with a decimal point, without the display mask.
    EXPECT_EQ(ListaCamposDataSet(*q), (QStringList{QStringLiteral("codigo;001;T;"), QStringLiteral("nome;Caneta azul;F;"),
                                                   QStringLiteral("ativo;T;F;"), QStringLiteral("valor;10.50;F;")}));
}

} // namespace
