// The report viewer over a real report: pages, navigation and zoom, printing, the export
// menu and Gravar repeating the last export, the filter text of the heading, sending as PDF,
// the report form's life and the folder chooser.
#include "shell/ljfrelat.h"

#include "ambiente_shell.h"
#include "platform/answerer.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/report/output.h"
#include "platform/report/template.h"
#include "shell/ljfdummy.h"
#include "shell/ljflcdir.h"
#include "shell/ljfreeml.h"
#include "foundation/ljufnger_geral.h"
#include "support/answerer_script.h"
#include "support/print.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIODevice>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <vector>
#include <QAction>
#include <QByteArray>
#include <QDialog>
#include <QIODevice>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The report form of the tests: a listing of tr_itens_rel (rows up to a limit), its heading
// printing the filter text of DUMMY's qrFiltros, "Página N de M" at the foot.
class FormItens : public TFormRelatorio {
public:
    // The queries and pipelines are set up before the report is described. DUMMY must already
    // exist, because plFiltros binds to its data source in the initializer list.
    FormItens(Connection &conn, int linhas, const QString &designer = QString())
        : itens(&conn), plItens(u"plItens"_s, &itens), plFiltros(u"plFiltros"_s, DUMMY->dsFiltros())
    {
        // This name reaches the e-mail queue as its third argument when the viewer sends the
        // report.
        setObjectName(u"frmRelItens"_s);
        // The limit sets the report's length: 5 rows fit on one page, while 120 take the whole
        // table and fill more than two.
        itens.SQL().SetText(u"SELECT codigo, descricao, valor FROM tr_itens_rel WHERE codigo <= %1 ORDER BY codigo"_s
                                .arg(linhas));
        itens.Open();
        bindings.AddPipeline(&plItens);
        bindings.AddPipeline(&plFiltros);
        report::Report &rp = AdicionaRelatorio(u"rpItens"_s);
        rp.documentName = u"Itens"_s;
        rp.pipeline = u"plItens"_s;
        report::Band &cab = rp.PageHeader(14);
        cab.Add(report::MakeLabel(u"lbTitulo"_s, {0, 0, 120, 6}, u"Relação de Itens"_s));
        // The heading field names plFiltros because the report itself runs on plItens. The detail
        // fields leave the pipeline empty and so rely on the report's own.
        cab.Add(report::MakeField(u"dbFiltros"_s, {0, 7, 190, 5}, u"plFiltros"_s, u"FILTROS"_s));
        report::Band &d = rp.Detail(6);
        d.Add(report::MakeField(u"dbCodigo"_s, {0, 0, 20, 5}, QString(), u"codigo"_s));
        d.Add(report::MakeField(u"dbDescricao"_s, {25, 0, 80, 5}, QString(), u"descricao"_s));
        d.Add(report::MakeField(u"dbValor"_s, {120, 0, 40, 5}, QString(), u"valor"_s, u"#,0.00"_s));
        rp.PageFooter(8).Add(MakeSystem(u"svPagina"_s, {140, 1, 50, 5}, report::SystemKind::PageNoOfCount));
        // An empty name leaves the form without a designer, the usual state in these tests.
        if (!designer.isEmpty())
            AdicionaDesigner(designer, rp);
    }
    // itens is declared before the pipelines because members are built in declaration order and
    // plItens takes its address.
    Query itens;
    report::QueryPipeline plItens, plFiltros;
};

// The viewer's arguments a test changes; the others keep the callers' usual values.
struct Argumentos {
    // Every field has a default, so a test names just what it changes, as in {.linhas = 5}.
    int linhas = 120;
    QString relatorio = u"rpItens"_s;
    QString modelo = {};
    // The default text already holds quotes, so each viewer opened with it passes them through the
    // filter.
    QString filtro = u"Loja 'Centro'"_s;
    QString arquivoTexto = {};
    QString pdfPrefixo = {}, pdfSufixo = {};
    QString designerNoForm = {};   // the designer the report form holds (the viewer asks for "dsItens")
    QString permissao = {};
};

// Answers the modal dialogs: the print dialog is accepted, the folder chooser gets `pasta`,
// the save dialog gets `arquivo`; each dialog run is recorded.
struct Dialogos {
    QString pasta, arquivo;
    QStringList vistos;          // class of each dialog run
    QString nomeProposto;        // the save dialog's file name when it opened
    QString filtroSalvar;
    // The runner captures this object's address, so the object must stay where it was built for as
    // long as dialogs can run. The destructor removes the runner.
    Dialogos()
    {
        SetModalRunner([this](QDialog &d) {
            vistos << QString::fromLatin1(d.metaObject()->className());
            if (auto *dir = qobject_cast<TfrmDir *>(&d)) {
                // An empty folder stands for the user cancelling the chooser; the save dialog
                // below treats an empty file name the same way.
                if (pasta.isEmpty())
                    return int(QDialog::Rejected);
                dir->DefineDiretorio(pasta);
                return int(QDialog::Accepted);
            }
            if (auto *salvar = qobject_cast<QFileDialog *>(&d)) {
                // "fileNameEdit" is the object name of the name field inside Qt's own file dialog.
                // It is read before selectFile, which would replace the proposed name with the
                // test's.
                if (auto *nome = salvar->findChild<QLineEdit *>(u"fileNameEdit"_s))
                    nomeProposto = nome->text();
                filtroSalvar = salvar->nameFilters().join(u'|');
                if (arquivo.isEmpty())
                    return int(QDialog::Rejected);
                salvar->selectFile(arquivo);
                return int(QDialog::Accepted);
            }
            // Any other dialog, such as the print dialog, is accepted with the values it opened
            // with.
            return int(QDialog::Accepted);
        });
    }
    ~Dialogos() { SetModalRunner(nullptr); }
};

} // namespace

class RelatoriosTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Numbers are padded to three digits, "Item 001" to "Item 120", so a search for one item
        // cannot match part of another. Finding "Item 120" in an output shows that the last row
        // got there.
        suite = new DatabaseSuite(u"relatorios"_s);
        suite->Exec(u"CREATE TABLE tr_itens_rel (codigo integer PRIMARY KEY, descricao varchar(40), valor numeric(12,2));"
                    "INSERT INTO tr_itens_rel SELECT g, 'Item ' || lpad(g::text, 3, '0'), g * 1.5"
                    " FROM generate_series(1, 120) g;"_s);
    }
    static void TearDownTestSuite() { delete suite; suite = nullptr; }
    // The report forms bind to DUMMY when they are built, so this comes before any viewer, and
    // each test starts with a new one.
    void SetUp() override { dummy = std::make_unique<TDUMMY>(); }
    void TearDown() override { dummy.reset(); }

    // Builds the viewer with a factory that creates the report form when asked. The factory copies
    // linhas and designer, so it does not depend on the argument object, which is often a
    // temporary.
    std::unique_ptr<TFRMRELATORIOS> Abre(const Argumentos &a = {})
    {
        const int linhas = a.linhas;
        const QString designer = a.designerNoForm;
        // A form already in this variable would be used as it is, so it is cleared to make the
        // viewer call the factory.
        form = nullptr;
        return std::make_unique<TFRMRELATORIOS>(
            nullptr,
            [linhas, designer] { return static_cast<TFormRelatorio *>(new FormItens(suite->Db(), linhas, designer)); },
            form, a.relatorio, u"dsItens"_s, a.modelo, a.filtro, u"001"_s, u"0000000042"_s, a.arquivoTexto,
            a.pdfPrefixo, a.pdfSufixo, false, true, a.permissao);
    }

    static DatabaseSuite *suite;
    AmbienteShell ambiente;
    std::unique_ptr<TDUMMY> dummy;
    // The viewer receives this variable itself, not a copy: it stores the form it creates here and
    // sets it back to null when it frees the form. The variable must therefore outlive the viewer.
    TFormRelatorio *form = nullptr;
};
DatabaseSuite *RelatoriosTest::suite = nullptr;

// Drives the preview by buttons, page field and direct calls, checking after each step that the
// page shown and the number in the field agree, then goes through the zoom modes.
TEST_F(RelatoriosTest, PaginasNavegacaoLimitadaEZoom)
{
    auto v = Abre();
    v->show();
    const int total = v->TotalPaginas();
    // With fewer than three pages, the second page and the one before the last could not be told
    // from the ends.
    ASSERT_GT(total, 2);
    EXPECT_EQ(v->windowTitle(), u"Relatórios"_s);
    EXPECT_EQ(v->edPaginaAtual()->minimum(), 1);
    EXPECT_EQ(v->edPaginaAtual()->maximum(), total);
    EXPECT_EQ(v->PaginaAtual(), 1);
    EXPECT_EQ(v->edPaginaAtual()->value(), 1);
    EXPECT_TRUE(v->Documento().PageTexts(0).contains(u"Relação de Itens"_s));

    // buttons move the preview and the page field; the ends hold
    struct Passo {
        QToolButton *botao;
        int pagina;
    };
    // The steps build on each other: Anterior on page 1 stays at 1, Proximo gives 2, Ultimo the
    // last, Proximo stays there, Anterior goes one back and Primeiro returns to 1.
    const Passo passos[] = {
        {v->SpdBtnAnterior(), 1}, {v->SpdBtnProximo(), 2}, {v->SpdBtnUltimo(), total},
        {v->SpdBtnProximo(), total}, {v->SpdBtnAnterior(), total - 1}, {v->SpdBtnPrimeiro(), 1},
    };
    for (const Passo &p : passos) {
        p.botao->click();
        EXPECT_EQ(v->PaginaAtual(), p.pagina) << p.botao->objectName().toStdString();
        EXPECT_EQ(v->edPaginaAtual()->value(), p.pagina);
    }
    // typing a page goes there; a number past the end stops at the last page
    v->edPaginaAtual()->setFocus();
    v->edPaginaAtual()->selectAll();
    QTest::keyClicks(v->edPaginaAtual(), u"2"_s);
    // The page changes while typing; no Enter is needed.
    EXPECT_EQ(v->PaginaAtual(), 2);
    // The field's maximum is the page count, so 999 is cut to the last page. VaiParaPagina(0)
    // below is the same check at the lower end.
    v->edPaginaAtual()->setValue(999);
    EXPECT_EQ(v->PaginaAtual(), total);
    v->VaiParaPagina(0);
    EXPECT_EQ(v->PaginaAtual(), 1);
    EXPECT_EQ(v->edPaginaAtual()->value(), 1);

    // zoom: whole page at start, the width is larger, 100 % toggles with its hint
    EXPECT_EQ(v->ZoomAtual(), TFRMRELATORIOS::Zoom::PaginaInteira);
    // The starting scale is kept so that switching 100 % off can be shown to restore it.
    const double inteira = v->Escala();
    v->SpdBtnLargura()->click();
    EXPECT_EQ(v->ZoomAtual(), TFRMRELATORIOS::Zoom::Largura);
    EXPECT_GT(v->Escala(), inteira);
    v->SpdBtnCemPorCento()->click();
    EXPECT_EQ(v->ZoomAtual(), TFRMRELATORIOS::Zoom::CemPorCento);
    // The scale is in pixels per millimetre: at 96 dots per inch, 100 % is 96 / 25.4, about 3.78.
    EXPECT_NEAR(v->Escala(), v->logicalDpiX() / 25.4, 1e-9);
    EXPECT_EQ(v->SpdBtnCemPorCento()->toolTip(), u"Diminui"_s);
    v->SpdBtnCemPorCento()->click();
    EXPECT_EQ(v->ZoomAtual(), TFRMRELATORIOS::Zoom::PaginaInteira);
    EXPECT_EQ(v->SpdBtnCemPorCento()->toolTip(), u"Amplia 100%"_s);
    EXPECT_DOUBLE_EQ(v->Escala(), inteira);
    // The width mode is set first, so the Altura button has a mode to change; it leads back to the
    // whole page.
    v->SpdBtnLargura()->click();
    v->SpdBtnAltura()->click();
    EXPECT_EQ(v->ZoomAtual(), TFRMRELATORIOS::Zoom::PaginaInteira);

    // no drill-downs and no designer: those buttons stay out of the way
    for (QToolButton *b : {v->SpdBtnExpandir(), v->SpdBtnEncolher(), v->SpdBtnEditar()}) {
        // The viewer is on screen, so a false isVisible() comes from the button and not from a
        // hidden parent.
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    }
    EXPECT_EQ(v->SpdBtnImprimir()->toolTip(), u"Imprimir.  Via teclado use F8"_s);
    EXPECT_EQ(v->SpdBtnSalvar()->toolTip(), u"Gravar a consulta. Via teclado use F12"_s);
    SalvaTela(v.get(), u"relatorios_visualizador"_s);
}

// Runs one key sequence in the page field and another in the preview, each from page 1, and
// compares preview and field after every key.
TEST_F(RelatoriosTest, TeclasDePaginaENumeroAlemDoFimVaiParaAUltima)
{
    auto v = Abre();
    v->show();
    QApplication::setActiveWindow(v.get());
    const int total = v->TotalPaginas();
    ASSERT_GT(total, 2);
    // PgDn, PgUp, End and Home page the report in the preview; in the page field PgDn and PgUp
    // page it and Home and End move the field's cursor
    struct Tecla {
        Qt::Key tecla;
        int pagina;
    };
    // The expected pages are cumulative. PageDown after End and PageUp after Home must stay at the
    // ends instead of wrapping round.
    const Tecla naVisualizacao[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 2},
                                    {Qt::Key_End, total},  {Qt::Key_PageDown, total}, {Qt::Key_Home, 1},
                                    {Qt::Key_PageUp, 1}};
    // In the field, End and Home leave the report on page 2, since they only move the text cursor.
    const Tecla noCampo[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 2},
                             {Qt::Key_End, 2},      {Qt::Key_Home, 2},     {Qt::Key_PageUp, 1}};
    for (QWidget *foco : {static_cast<QWidget *>(v->edPaginaAtual()), static_cast<QWidget *>(v->ppViewer())}) {
        SCOPED_TRACE(foco->objectName().toStdString());
        v->VaiParaPagina(1);
        foco->setFocus();
        const bool campo = foco == v->edPaginaAtual();
        for (const Tecla &t : campo ? std::vector<Tecla>(std::begin(noCampo), std::end(noCampo))
                                    : std::vector<Tecla>(std::begin(naVisualizacao), std::end(naVisualizacao))) {
            // The key goes to the widget that really holds the focus, as a user's key would; foco
            // is the fallback when Qt reports none.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : foco, t.tecla);
            EXPECT_EQ(v->PaginaAtual(), t.pagina) << t.tecla;
            EXPECT_EQ(v->edPaginaAtual()->value(), t.pagina) << t.tecla;
        }
    }
    // the field's cursor: Home before the number, End after it
    v->VaiParaPagina(total);
    v->edPaginaAtual()->setFocus();
    // The spin box keeps its text in an inner QLineEdit, and the cursor position can only be read
    // there.
    auto *texto = v->edPaginaAtual()->findChild<QLineEdit *>();
    ASSERT_NE(texto, nullptr);
    QTest::keyClick(texto, Qt::Key_Home);
    EXPECT_EQ(texto->cursorPosition(), 0);
    QTest::keyClick(texto, Qt::Key_End);
    // After End the cursor stands behind the last digit, so its position equals the number of
    // digits: 1 for a total of 9, 2 for 10.
    EXPECT_EQ(texto->cursorPosition(), int(QString::number(total).size()));
    EXPECT_EQ(v->PaginaAtual(), total);
    // a page typed past the last one goes to the last one
    v->edPaginaAtual()->setFocus();
    v->edPaginaAtual()->selectAll();
    QTest::keyClicks(v->edPaginaAtual(), QString::number(total + 7));
    QTest::keyClick(v->edPaginaAtual(), Qt::Key_Return);
    EXPECT_EQ(v->PaginaAtual(), total);
    EXPECT_EQ(v->edPaginaAtual()->value(), total);
    // The text is checked besides the value, because the digits typed must be replaced by the
    // number of the last page.
    EXPECT_EQ(v->edPaginaAtual()->text(), QString::number(total));
}

// With a single page both limits of the field are 1: typing 5 leaves 1 in it, and Proximo has
// nowhere to go.
TEST_F(RelatoriosTest, RelatorioDeUmaPaginaLimitaOCampoAUm)
{
    auto v = Abre({.linhas = 5});
    v->show();
    ASSERT_EQ(v->TotalPaginas(), 1);
    EXPECT_EQ(v->edPaginaAtual()->maximum(), 1);
    v->edPaginaAtual()->setFocus();
    v->edPaginaAtual()->selectAll();
    QTest::keyClicks(v->edPaginaAtual(), u"5"_s);
    EXPECT_EQ(v->edPaginaAtual()->value(), 1);
    EXPECT_EQ(v->PaginaAtual(), 1);
    v->SpdBtnProximo()->click();
    EXPECT_EQ(v->PaginaAtual(), 1);
}

// Follows the filter from the viewer's argument to DUMMY's query and on to the printed heading,
// using F8 and the printer folder in place of a real printer.
TEST_F(RelatoriosTest, F8ImprimeUmPdfComOFiltroDoCabecalho)
{
    PrinterFolderFixture impressora;
    Dialogos dialogos;
    // a filter with quotes and a line break prints as typed: it is a value, not SQL text
    auto v = Abre({.filtro = u"Loja 'Centro' d'Oeste\r\nPeríodo: maio"_s});
    // The "\r\n" of the argument is held as a single "\r": the line feed is taken out and the
    // quotes stay as they are.
    EXPECT_EQ(DUMMY->qrFiltros().FieldByName(u"FILTROS"_s).AsString(), u"Loja 'Centro' d'Oeste\rPeríodo: maio"_s);
    v->show();
    QTest::keyClick(v.get(), Qt::Key_F8);
    EXPECT_EQ(dialogos.vistos, QStringList{u"QPrintDialog"_s});
    // One F8 gives one job; the ASSERT also keeps LastJob from being read when nothing was
    // printed.
    ASSERT_EQ(impressora.Jobs().size(), 1);
    PrintedPdf pdf(impressora.LastJob());
    ASSERT_TRUE(pdf.Valid());
    EXPECT_EQ(pdf.PageCount(), v->TotalPaginas());
    EXPECT_TRUE(pdf.PageText(0).contains(u"Loja 'Centro' d'Oeste"_s)) << pdf.PageText(0).toStdString();
    EXPECT_TRUE(pdf.PageText(0).contains(u"Página 1 de %1"_s.arg(v->TotalPaginas())));
    KeepPrint(impressora.LastJob(), u"relatorios_f8"_s);

    // an empty filter leaves the filter query as the last report left it
    v.reset();
    // Three blanks count as an empty filter, so the second viewer does not touch the query and the
    // first viewer's text is still there.
    auto outro = Abre({.filtro = u"   "_s});
    EXPECT_EQ(DUMMY->qrFiltros().FieldByName(u"FILTROS"_s).AsString(), u"Loja 'Centro' d'Oeste\rPeríodo: maio"_s);
}

// Triggers the ten export items in turn and reads each result back in its own format. Afterwards
// it checks that Gravar and F12 repeat whichever export came last.
TEST_F(RelatoriosTest, CadaItemDoMenuGravaSeuArquivoEGravarRepeteOUltimo)
{
    QTemporaryDir saida;
    Dialogos dialogos;
    auto v = Abre();
    v->show();

    // before any choice Gravar opens the export menu
    v->SpdBtnSalvar()->click();
    EXPECT_TRUE(v->PopupMenu1()->isVisible());
    EXPECT_TRUE(dialogos.vistos.isEmpty());
    // The menu is closed here so that finding it hidden later, after the second Gravar, means that
    // it was not opened.
    v->PopupMenu1()->hide();

    QStringList nomes;
    // Separators are listed as "-", so the comparison also fixes their position, on which the
    // index arithmetic below depends.
    for (QAction *a : v->PopupMenu1()->actions())
        nomes << (a->isSeparator() ? u"-"_s : a->objectName() + u':' + a->text());
    EXPECT_EQ(nomes, (QStringList{u"ItemBMP:Bitmap (*.bmp)"_s, u"ItemHTML:HyperText (*.html)"_s,
                                  u"ItemHTM:HTMLLayerFile (*.htm)"_s, u"ItemJPG:Jpg (*.jpg)"_s, u"-"_s,
                                  u"ItemRTF:Rich Text (*.rtf)"_s, u"ItemWK1:Lotus (*.wk1)"_s, u"ItemXLS:Excel (*.xls)"_s,
                                  u"ItemWQ1:Quattro (*.wq1)"_s, u"ItemPDF:Acrobat (*.pdf)"_s, u"ItemRAF:Padrão (*.raf)"_s}));

    const int paginas = v->TotalPaginas();
    auto texto = [](const QString &arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    for (int i = 0; i < 10; ++i) {
        // The masks have the form "*.bmp"; dropping two characters leaves "bmp".
        const QString ext = QString::fromLatin1(Extensoes[i].mascara).mid(2);
        const QString pasta = saida.filePath(u"item%1"_s.arg(i));
        QDir().mkpath(pasta);
        dialogos.pasta = pasta;
        dialogos.arquivo = pasta + u"/relatorio."_s + ext;
        dialogos.vistos.clear();
        // The separator takes position 4 of the menu, so formats 0 to 3 sit at their own index and
        // the later ones move by one: format 4, rtf, is action 5.
        v->PopupMenu1()->actions().value(i < 4 ? i : i + 1)->trigger();
        SCOPED_TRACE(ext.toStdString());
        // Adding up the checked states shows that the items exclude each other: choosing one
        // clears the mark of the one before.
        int marcados = 0;
        for (QAction *a : v->PopupMenu1()->actions())
            marcados += a->isChecked();
        EXPECT_EQ(marcados, 1);
        EXPECT_TRUE(v->PopupMenu1()->actions().value(i < 4 ? i : i + 1)->isChecked());
        // The first four formats write one file per page, so they ask for a folder instead of a
        // file name and number their files from IMG00001.
        if (i < 4) {
            EXPECT_EQ(dialogos.vistos, QStringList{u"TfrmDir"_s});
            const QStringList paginasGravadas = QDir(pasta).entryList({u"IMG*."_s + ext}, QDir::Files, QDir::Name);
            ASSERT_EQ(paginasGravadas.size(), paginas);
            EXPECT_EQ(paginasGravadas.first(), u"IMG00001."_s + ext);
            // Image pages must decode as pictures; the two HTML formats are read as text and
            // searched for the first item.
            if (ext == u"bmp"_s || ext == u"jpg"_s)
                EXPECT_FALSE(QImage(pasta + u'/' + paginasGravadas.first()).isNull());
            else
                EXPECT_TRUE(texto(pasta + u'/' + paginasGravadas.first()).contains(u"Item 001"_s));
            continue;
        }
        EXPECT_EQ(dialogos.vistos, QStringList{u"QFileDialog"_s});
        EXPECT_EQ(dialogos.filtroSalvar, QString::fromUtf8(Extensoes[i].titulo));
        if (ext != u"pdf"_s) {   // the PDF keeps the dialog's last name unless prefix and suffix are given
            EXPECT_TRUE(dialogos.nomeProposto.isEmpty());
        }
        const QString arquivo = dialogos.arquivo;
        ASSERT_TRUE(QFile::exists(arquivo));
        if (ext == u"rtf"_s) {
            EXPECT_TRUE(texto(arquivo).startsWith(u"{\\rtf"_s));
            EXPECT_TRUE(texto(arquivo).contains(u"Item 001"_s));
        } else if (ext == u"wk1"_s || ext == u"wq1"_s) {
            // The worksheet is read back cell by cell. "Item 120" is the last row of the table, so
            // finding it proves that the export went through all pages.
            int versao = 0;
            QString erro;
            const auto celulas = ReadWorksheet(arquivo, &versao, &erro);
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
            EXPECT_TRUE(std::any_of(celulas.begin(), celulas.end(), [](const SheetCellRead &c) { return c.text == u"Item 120"_s; }));
        } else if (ext == u"xls"_s) {
            QString erro;
            const auto celulas = ReadSylk(arquivo, &erro);
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
            EXPECT_TRUE(std::any_of(celulas.begin(), celulas.end(), [](const SheetCellRead &c) { return c.text == u"Item 120"_s; }));
        } else if (ext == u"pdf"_s) {
            PrintedPdf pdf(arquivo);
            ASSERT_TRUE(pdf.Valid());
            EXPECT_EQ(pdf.PageCount(), paginas);
            EXPECT_TRUE(pdf.Text().contains(u"Item 120"_s));
        } else if (ext == u"raf"_s) {
            // The archive is loaded into a new document and must yield the same number of pages.
            EXPECT_EQ(report::Document::LoadArchive(arquivo).PageCount(), paginas);
        }
    }

    // Gravar and F12 repeat the last export (the page file) without the menu
    dialogos.vistos.clear();
    // The loop ended with the page file, so that is the export Gravar has to repeat. A new name
    // shows that the save dialog was asked again.
    dialogos.arquivo = saida.filePath(u"de_novo.raf"_s);
    v->SpdBtnSalvar()->click();
    EXPECT_FALSE(v->PopupMenu1()->isVisible());
    EXPECT_EQ(dialogos.vistos, QStringList{u"QFileDialog"_s});
    EXPECT_EQ(report::Document::LoadArchive(dialogos.arquivo).PageCount(), paginas);
    dialogos.arquivo = saida.filePath(u"f12.raf"_s);
    QTest::keyClick(v.get(), Qt::Key_F12);
    // vistos was not cleared after Gravar, so the second entry is the dialog opened by F12.
    EXPECT_EQ(dialogos.vistos.size(), 2);
    EXPECT_EQ(report::Document::LoadArchive(dialogos.arquivo).PageCount(), paginas);

    // Excel, then F12: the save dialog opens again for Excel
    v->PopupMenu1()->findChild<QAction *>(u"ItemXLS"_s)->trigger();
    dialogos.vistos.clear();
    dialogos.arquivo = saida.filePath(u"f12.xls"_s);
    QTest::keyClick(v.get(), Qt::Key_F12);
    EXPECT_EQ(dialogos.vistos, QStringList{u"QFileDialog"_s});
    // The dialog's filter tells that F12 now follows the Excel choice and not the earlier page
    // file.
    EXPECT_EQ(dialogos.filtroSalvar, u"Excel (*.xls)"_s);
    EXPECT_TRUE(QFile::exists(dialogos.arquivo));

    // a cancelled dialog writes nothing
    dialogos.arquivo.clear();
    const QString nada = saida.filePath(u"nada.xls"_s);
    QTest::keyClick(v.get(), Qt::Key_F12);
    EXPECT_FALSE(QFile::exists(nada));
}

// The save dialog's proposed name is read for three pairs of prefix and suffix. Only a complete
// pair is joined, so "001" and "0000123" give "0010000123.pdf"; with either one missing the field
// stays empty.
TEST_F(RelatoriosTest, NomeDoPdfPropostoSoComPrefixoESufixo)
{
    QTemporaryDir saida;
    struct Caso {
        QString prefixo, sufixo, proposto;
    };
    const Caso casos[] = {
        {u"001"_s, u"0000123"_s, u"0010000123.pdf"_s},
        {u"001"_s, QString(), QString()},
        {QString(), u"0000123"_s, QString()},
    };
    for (const Caso &c : casos) {
        // A new recorder for each case starts with an empty nomeProposto, so no name carries over.
        // Its empty arquivo cancels the dialog, and nothing is written.
        Dialogos dialogos;
        auto v = Abre({.linhas = 5, .pdfPrefixo = c.prefixo, .pdfSufixo = c.sufixo});
        v->PopupMenu1()->findChild<QAction *>(u"ItemPDF"_s)->trigger();
        EXPECT_EQ(dialogos.nomeProposto, c.proposto) << c.prefixo.toStdString() << "+" << c.sufixo.toStdString();
    }
}

// Sends twice: first through the registered queue dialog, to see that it opens after the PDF is
// written, then through a replaced hook, to see the arguments and the PDF it finds.
TEST_F(RelatoriosTest, EnviarGravaRelatorioPdfEChamaAFilaDeEmails)
{
    const QString arquivo = PastaTemporaria() + u"Relatorio.pdf"_s;
    // the program's e-mail queue dialog opens once the report is written
    {
        // The hook is global, so its value is saved before registration and put back afterwards;
        // otherwise later tests would run with this one's setting.
        AbreRelacaoEmailsFn anterior = AbreRelacaoEmailsHook();
        RegistraFormulariosRelacaoEmails();
        QString mostrado;
        SetModalRunner([&](QDialog &d) {
            mostrado = d.objectName();
            EXPECT_TRUE(QFile::exists(arquivo));
            return int(QDialog::Rejected);
        });
        auto v = Abre({.linhas = 5});
        v->SpdBtnEnviar()->click();
        SetModalRunner({});
        AbreRelacaoEmailsHook() = anterior;
        EXPECT_EQ(mostrado, u"frmRelacaoEmails"_s);
        // The first PDF is removed so that the second part cannot find it and take it for its own.
        QFile::remove(arquivo);
    }
    AbreRelacaoEmailsFn anterior = AbreRelacaoEmailsHook();
    QStringList chamadas;
    // -1 means the hook was never called, and 0 that it was called without a valid PDF.
    int paginasNaChamada = -1;
    AbreRelacaoEmailsHook() = [&](const QString &filcli, const QString &codcli, const QString &nomeForm) {
        // Joining the three arguments lets one comparison check their values and order as well as
        // the number of calls.
        chamadas << filcli + u'|' + codcli + u'|' + nomeForm;
        PrintedPdf pdf(arquivo);
        paginasNaChamada = pdf.Valid() ? pdf.PageCount() : 0;
        return true;
    };
    auto v = Abre();
    v->SpdBtnEnviar()->click();
    AbreRelacaoEmailsHook() = anterior;
    EXPECT_EQ(chamadas, QStringList{u"001|0000000042|frmRelItens"_s});
    // This viewer has all 120 rows, so equal counts show that the whole report was sent and not
    // just the page on view.
    EXPECT_EQ(paginasNaChamada, v->TotalPaginas());
}

// Covers who frees the report form in three situations: created by the factory, created for a
// viewer whose constructor then throws, and handed over by the caller.
TEST_F(RelatoriosTest, FormDeRelatoriosCriadoELiberadoComOVisualizador)
{
    auto v = Abre({.linhas = 5});
    // A QPointer turns null when its object is deleted, so it tells a form really freed from a
    // variable merely set to null.
    QPointer<TFormRelatorio> criado = form;
    ASSERT_TRUE(criado);
    // The name is given in capitals to show that the form finds its reports without regard to
    // case.
    EXPECT_EQ(v->Relatorio(), form->Relatorio(u"RPITENS"_s));
    v.reset();
    EXPECT_FALSE(criado);
    EXPECT_EQ(form, nullptr);

    // a report name the form lacks fails and frees the form it created
    EXPECT_THROW(Abre({.relatorio = u"rpOutro"_s}), Exception);
    EXPECT_EQ(form, nullptr);

    // a form created by the caller is used as it is, and still freed with the viewer
    form = new FormItens(suite->Db(), 3);
    QPointer<TFormRelatorio> doChamador = form;
    {
        // No factory is passed, so the viewer can only use the form already in the variable.
        TFRMRELATORIOS viewer(nullptr, nullptr, form, u"rpItens"_s, QString(), QString(), QString(), QString(),
                              QString(), QString(), QString(), QString(), false, false, QString());
        // With a limit of three the page holds Item 001, 002 and 003, which are the three texts
        // containing "Item 00".
        EXPECT_EQ(viewer.Documento().PageTexts(0).filter(u"Item 00"_s).size(), 3);
    }
    EXPECT_FALSE(doChamador);
}

// One argument serves for both a template file and a template folder; the test opens a viewer with
// each and checks which of ArquivoModelo and PastaModelo received it.
TEST_F(RelatoriosTest, ModeloArquivoTextoEPastaDoModelo)
{
    QTemporaryDir pasta;
    // a template file is loaded (its layout prints) and no folder is kept
    FormItens base(suite->Db(), 1);
    // This form only serves to write the template. Its extra label marks the layout, so its
    // presence in the viewer shows that the file was loaded.
    report::Report &rp = *base.Relatorio(u"rpItens"_s);
    rp.PageHeader(14).Add(report::MakeLabel(u"lbModelo"_s, {0, 0, 120, 6}, u"Layout do arquivo"_s));
    const QString modelo = pasta.filePath(u"itens.RTM"_s);
    SaveTemplate(rp, modelo);
    const QString texto = pasta.filePath(u"itens.txt"_s);
    {
        auto v = Abre({.linhas = 5, .modelo = modelo, .arquivoTexto = texto});
        EXPECT_EQ(v->ArquivoModelo(), modelo);
        EXPECT_TRUE(v->Documento().PageTexts(0).contains(u"Layout do arquivo"_s));
        EXPECT_NE(v->PastaModelo(), modelo);
        // the text file was printed at once
        QFile f(texto);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString conteudo = QString::fromUtf8(f.readAll());
        // Layout and data come from different places: the label from the saved template, "Item
        // 005" from the viewer's own five rows, as the template's form had only one.
        EXPECT_TRUE(conteudo.contains(u"Item 005"_s));
        EXPECT_TRUE(conteudo.contains(u"Layout do arquivo"_s));
    }
    // a folder is kept as the template folder: the save dialog opens there
    Dialogos dialogos;
    auto v = Abre({.linhas = 5, .modelo = pasta.path()});
    EXPECT_EQ(v->PastaModelo(), pasta.path());
    EXPECT_TRUE(v->ArquivoModelo().isEmpty());
    v->PopupMenu1()->findChild<QAction *>(u"ItemRTF"_s)->trigger();
    // Both paths are made canonical because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(v->Salvar()->directory()).canonicalPath(), QDir(pasta.path()).canonicalPath());
}

// Editar needs a designer of the requested name on the form, and a permission check may still stop
// the click. The name is matched without regard to case, so DSITENS serves for dsItens, and a
// blank permission text means no check.
TEST_F(RelatoriosTest, EditarSoComODesignerDoFormESemPermissaoAvisa)
{
    ScriptedAnswerer respostas;
    QStringList rodados;
    // Each dialog is recorded by name and rejected, so an empty list means that no designer
    // opened.
    SetModalRunner([&](QDialog &d) {
        rodados << d.objectName();
        return int(QDialog::Rejected);
    });
    struct Caso {
        const char *oque;
        QString designerNoForm, permissao;
        bool botao;        // Editar shown and enabled
        QString aviso;     // the warning of a click, empty: the designer opens
    } casos[] = {
        {"no designer on the form", {}, {}, false, {}},
        {"the form's designer has another name", u"dsOutro"_s, {}, false, {}},
        {"designer, permission lacking", u"dsItens"_s, u"312"_s, true,
         u"Usuário sem permissão para editar relatório.\nPermissão: 312."_s},
        {"designer, blank permission text", u"DSITENS"_s, u"  "_s, true, {}},
    };
    for (const Caso &c : casos) {
        respostas.Clear();
        rodados.clear();
        auto v = Abre({.linhas = 5, .designerNoForm = c.designerNoForm, .permissao = c.permissao});
        v->show();
        QToolButton *editar = v->SpdBtnEditar();
        EXPECT_EQ(editar->text(), u"E&ditar"_s);
        EXPECT_EQ(editar->toolTip(), u"Edita o relatório atual"_s);
        EXPECT_EQ(editar->isVisible(), c.botao) << c.oque;
        EXPECT_EQ(editar->isEnabled(), c.botao) << c.oque;
        EXPECT_EQ(v->DesignerRelatorio() != nullptr, c.botao) << c.oque;
        if (!c.botao)
            continue;
        editar->click();
        if (c.aviso.isEmpty()) {
            EXPECT_TRUE(respostas.Shown().isEmpty()) << c.oque;
            // The designer that opens carries the name exactly as the form registered it, capitals
            // included.
            EXPECT_EQ(rodados, QStringList{c.designerNoForm}) << c.oque;
        } else {
            ASSERT_EQ(respostas.Shown().size(), 1) << c.oque;
            EXPECT_EQ(respostas.Shown()[0].text, c.aviso);
            EXPECT_EQ(respostas.Shown()[0].caption, u"Aviso"_s);
            EXPECT_EQ(respostas.Shown()[0].flags, mb::OK + mb::ICONWARNING);
            EXPECT_TRUE(rodados.isEmpty()) << c.oque << ": the designer opened";
        }
    }
    SetModalRunner(nullptr);
}

TEST_F(RelatoriosTest, EditarSemAPastaDeModelosDizQualFalta)
{
    ScriptedAnswerer respostas;
    QTemporaryDir raiz;
    // The path lies inside a new temporary folder and is never created, so it is certain to be
    // missing on any machine.
    const QString falta = raiz.filePath(u"RB/Etiquetas"_s);
    Query q(&suite->Geral());
    q.SQL() << u"SELECT RBPATH FROM TT_CFG"_s;
    q.Open();
    // The old setting is kept as a QVariant, so a null can be put back as a null and not as an
    // empty text.
    const QVariant anterior = q.FieldByName(u"RBPATH"_s).Value();
    q.Close();
    auto defineRbpath = [&](const QVariant &valor) {
        Query u(&suite->Geral());
        // The cast gives the parameter a type even when the value is null.
        u.SQL() << u"UPDATE TT_CFG SET RBPATH = :P::varchar"_s;
        u.ParamByName(u"P"_s).SetValue(valor);
        u.ExecSQL();
    };
    defineRbpath(falta);
    bool rodou = false;
    SetModalRunner([&](QDialog &) {
        rodou = true;
        return int(QDialog::Rejected);
    });
    {
        // no template folder given: the configured one, which does not exist
        auto v = Abre({.linhas = 5, .designerNoForm = u"dsItens"_s});
        v->SpdBtnEditar()->click();
    }
    SetModalRunner(nullptr);
    // The setting is restored before the checks: a failed ASSERT leaves the test at once, and the
    // other tests of the suite share this database.
    defineRbpath(anterior);
    EXPECT_FALSE(rodou);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].text, u"Diretório configurado para o Report Builder ("_s + falta + u") não existe."_s);
    EXPECT_EQ(respostas.Shown()[0].caption, u"Erro"_s);
    EXPECT_EQ(respostas.Shown()[0].flags, mb::OK + mb::ICONERROR);
}

// Plays a user's edit inside the modal runner: add a label, type its text, save and close. The
// viewer must then show the new layout, and a second viewer must get the same pages from the saved
// file.
TEST_F(RelatoriosTest, EditarGravaRelatorioRtmNaPastaEOVisualizadorMostraOLayoutEditado)
{
    QTemporaryDir pasta;
    const QString gravado = QDir(pasta.path()).filePath(u"Relatorio.rtm"_s);
    // the folder with and without its separator: the same file
    for (const QString &modelo : QStringList{pasta.path(), pasta.path() + u'/'}) {
        // The first round's file is removed so that finding it later proves this round saved it.
        QFile::remove(gravado);
        auto v = Abre({.linhas = 5, .modelo = modelo, .designerNoForm = u"dsItens"_s});
        v->show();
        // The mark must be absent before the edit, or finding it afterwards would prove nothing.
        ASSERT_FALSE(v->Documento().PageTexts(0).contains(u"Editado no designer"_s));
        QString arquivoDoDesigner;
        SetModalRunner([&](QDialog &d) {
            auto *ds = qobject_cast<report::Designer *>(&d);
            if (!ds)
                return int(QDialog::Rejected);
            arquivoDoDesigner = ds->TemplateFile();
            EXPECT_EQ(ds->CurrentReport(), v->Relatorio());
            // the user puts a label in the page header, types its text, saves and closes
            ds->AddAction(report::ElementKind::Label)->trigger();
            // The title ends at 120 from the left, so 130 is a free spot in the header. The click
            // both places the label and selects it, which lets edTexto edit its text.
            QTest::mouseClick(ds->Canvas(), Qt::LeftButton, {}, ds->BandPoint(*v->Relatorio()->pageHeader, {130, 0}));
            auto *texto = ds->findChild<QPlainTextEdit *>(u"edTexto"_s);
            texto->selectAll();
            QTest::keyClicks(texto, u"Editado no designer"_s);
            // Saving before reject leaves no pending change, so closing needs no answer to a
            // question.
            ds->SaveAction()->trigger();
            ds->reject();
            return int(QDialog::Rejected);
        });
        v->SpdBtnEditar()->click();
        SetModalRunner(nullptr);
        EXPECT_EQ(arquivoDoDesigner, gravado) << modelo.toStdString();
        ASSERT_TRUE(QFile::exists(gravado)) << modelo.toStdString();
        // The viewer was opened with a folder only; after the save it works from the file written
        // there.
        EXPECT_EQ(v->ArquivoModelo(), gravado);
        EXPECT_EQ(v->PaginaAtual(), 1);
        EXPECT_TRUE(v->Documento().PageTexts(0).contains(u"Editado no designer"_s));

        // the saved file, given to another viewer, prints the same pages
        const report::Document editado = v->Documento();
        v.reset();
        auto outro = Abre({.linhas = 5, .modelo = gravado});
        ASSERT_EQ(outro->TotalPaginas(), editado.PageCount());
        for (int p = 0; p < editado.PageCount(); ++p)
            EXPECT_EQ(outro->Documento().PageTexts(p), editado.PageTexts(p)) << p;
    }
}

// The layout is changed in the designer and the change is refused on closing. The file is then
// compared byte by byte and the preview text by text with their earlier state.
TEST_F(RelatoriosTest, EditarUmModeloDeArquivoSemGravarNaoMudaArquivoNemPaginas)
{
    ScriptedAnswerer respostas;
    QTemporaryDir pasta;
    const QString modelo = pasta.filePath(u"Itens.RTM"_s);
    {
        // Writes the starting template from a form that is freed at the end of the block, before
        // the viewer opens.
        FormItens base(suite->Db(), 1);
        SaveTemplate(*base.Relatorio(u"rpItens"_s), modelo);
    }
    QFile f(modelo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    // Closed here so that the same QFile can be opened again after the edit to read what is on
    // disk then.
    f.close();
    auto v = Abre({.linhas = 5, .modelo = modelo, .designerNoForm = u"dsItens"_s});
    const QStringList paginas = v->Documento().PageTexts(0);
    QString arquivoDoDesigner;
    SetModalRunner([&](QDialog &d) {
        auto *ds = qobject_cast<report::Designer *>(&d);
        if (!ds)
            return int(QDialog::Rejected);
        arquivoDoDesigner = ds->TemplateFile();
        // the title removed, then the designer closed answering "No"
        ds->SelectElement(ds->CurrentReport()->FindElement(u"lbTitulo"_s));
        QTest::keyClick(ds->Canvas(), Qt::Key_Delete);
        // The answer is queued before reject, since closing asks the question within that same
        // call.
        respostas.Queue(mb::IDNO);
        ds->reject();
        return int(QDialog::Rejected);
    });
    v->SpdBtnEditar()->click();
    SetModalRunner(nullptr);
    // a layout loaded from a file is edited in that file
    EXPECT_EQ(arquivoDoDesigner, modelo);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].text, u"O layout do relatório foi alterado. Gravar as alterações?"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_EQ(v->Documento().PageTexts(0), paginas);
    // The deleted title is still printed, so the refused change did not stay in the report held in
    // memory either.
    EXPECT_TRUE(v->Documento().PageTexts(0).contains(u"Relação de Itens"_s));
    // Relatorio.rtm is the name used when only a folder is given; with a template file none may
    // appear beside it.
    EXPECT_FALSE(QFile::exists(pasta.filePath(u"Relatorio.rtm"_s)));
}

// The chooser runs twice, once accepted after entering a subfolder and once cancelled. The path
// passed by reference must change only the first time.
TEST(LocalizaDiretorio, OkDevolveAPastaEscolhidaESaiNaoMuda)
{
    QTemporaryDir raiz;
    QDir(raiz.path()).mkpath(u"b/c"_s);
    // The blanks at the end are not part of the path: the dialog has to open on the folder without
    // them.
    QString pasta = raiz.path() + u"  "_s;
    QString vista, rotulo;
    SetModalRunner([&](QDialog &d) {
        // The cast to a reference throws if any other dialog arrives, so the test cannot go on
        // with the wrong one.
        auto &dir = dynamic_cast<TfrmDir &>(d);
        EXPECT_EQ(dir.windowTitle(), u"Localiza Diretório"_s);
        vista = dir.Diretorio();
        // entering a folder of the list follows it in the label
        const auto itens = dir.ListaDir()->findItems(u"b"_s, Qt::MatchExactly);
        if (itens.isEmpty())
            return int(QDialog::Rejected);
        // The signal is emitted directly, which stands for the user activating the entry with a
        // double click or Enter.
        Q_EMIT dir.ListaDir()->itemActivated(itens.first());
        rotulo = dir.Label1()->text();
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(SelecionaDiretorio(pasta));
    EXPECT_EQ(vista, QDir::cleanPath(raiz.path()));
    EXPECT_EQ(pasta, QDir::cleanPath(raiz.path() + u"/b"_s));
    EXPECT_EQ(rotulo, pasta);

    SetModalRunner([](QDialog &) { return int(QDialog::Rejected); });
    QString outra = raiz.path();
    EXPECT_FALSE(SelecionaDiretorio(outra));
    // After a cancel the caller's text is exactly what was passed in.
    EXPECT_EQ(outra, raiz.path());
    SetModalRunner(nullptr);
}
