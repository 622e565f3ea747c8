// Loading a product into the product screen as the clerk does it (a code typed and Tab): the
// load's steps and lists in their order, the refusals, a new product's defaults, the status of
// a deactivated product, the keys, the field locks, the header lock, the product type's rules,
// the brand and its lines, the creation date, the pictures, and the tab switch's permissions.
#include "tela_produto.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljucaminhos.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "support/recursos.h"
#include "support/teclado.h"

#include <QAbstractButton>
#include <QAction>
#include <QBitArray>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QLocale>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTime>
#include <QToolButton>
#include <QWidget>

namespace produto {
namespace {

// The demo's shape: a scale product without grade items (12), a product without items and
// without scale (13), a deactivated T-shirt style product with one item (14).
const QString kFixture = uR"(
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart,
                    class1, filmar, codmar, tipmar, itemar, unidad, unifor, valcon, codncm,
                    oripro, valest, numite, datcad, balsim) VALUES
  ('001', '   12', 'QUEIJO MINAS', 'FRESCAL KG', 'QUEIJO MINAS', 'QUE1200', 2, '0', 2,
   3, NULL, NULL, NULL, NULL, 'KG', 'KG', 1, '04069010', '0', 'T', 0,
   date_trunc('day', localtimestamp) - interval '10 days', 'T'),
  ('001', '   13', 'CINTO COURO', 'FIVELA PRATA', 'CINTO COURO', 'CIN1300', 2, '0', 1,
   1, '001', '   102', 'M', 1, 'UN', 'UN', 1, '42033000', '0', 'T', 0,
   date_trunc('day', localtimestamp) - interval '10 days', 'F');
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart,
                    class1, unidad, unifor, valcon, codncm, oripro, valest, numite, datcad, signat, codina)
VALUES ('001', '   14', 'REGATA LISTRADA', 'MALHA LEVE', 'REGATA LISTRADA', 'REG1400', 2, '0', 1,
        1, 'UN', 'UN', 1, '61091000', '0', 'T', 0, date_trunc('day', localtimestamp) - interval '90 days', -3, 1);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, locali, precom, cusrep, qtdmul)
VALUES ('001', '   14', 100, 100, 'REG1400-U', 'D9', 20.00, 21.00, 1);
)"_s;

// The product's rows as text, read on a second station.
QString Retrato(Connection &c)
{
    // Takes one md5 for each table over all its rows, sorted by their own text so that the order
    // of reading does not matter. COALESCE covers an empty table, for which string_agg gives NULL.
    // Two equal results mean that no row visible to this connection was added, removed or changed
    // between them.
    QStringList partes;
    for (const char *t : {"tt_pro", "tt_gra", "tt_pre", "tt_sal", "tt_pxf", "tt_ref", "tt_ean", "tt_iuf", "tt_imu", "tt_kit"})
        partes << Valor(c, u"SELECT md5(COALESCE(string_agg(t::text, '|' ORDER BY t::text), '')) FROM %1 t"_s
                               .arg(QString::fromLatin1(t)));
    return partes.join(u","_s);
}

class CargaProduto : public TelaProduto {
protected:
    static void SetUpTestSuite()
    {
        // The base has to run first, because it prepares the suite on which the next line inserts
        // the rows.
        TelaProduto::SetUpTestSuite();
        // The rows go in once for the whole suite and not before each test, so tests that alter
        // configuration, product or department columns set them back before they end.
        suite->Exec(kFixture);
    }
    void SetUp() override
    {
        TelaProduto::SetUp();
        // A static member outlives the screen, so a value left by an earlier test would still be
        // there when the next screen opens.
        TfrmProduto::ProdutoNovo = false;
    }
    QColor Cor(const char *nome) { return CorControle(W<QWidget>(nome)); }
};

using CargaProdutoTest = CargaProduto;

TEST_F(CargaProdutoTest, ALoadRunsItsStepsAndOpensItsListsInOrderAndAPendingStepStopsIt)
{
    Abre();
    QStringList abertas;
    // Connected after the screen exists and before the code is typed, so the list holds exactly
    // the queries opened from that point on. With tela as the context object, the connections end
    // with the screen, before they could write to a list that is gone.
    for (Query *q : dm->findChildren<Query *>())
        QObject::connect(q, &Query::opened, tela, [&abertas, q] { abertas << q->objectName(); });
    Digita(u"1"_s);
    ASSERT_TRUE(tela->Edicao());
    EXPECT_EQ(tela->PassosCarga(),
              (QStringList{u"limpa"_s, u"auxiliar"_s, u"Produto"_s, u"OcultaItensInativos"_s, u"guardado"_s,
                           u"padroes"_s, u"Filial"_s, u"Grade"_s, u"formatosGrade"_s, u"cbGradeCloseUp"_s, u"listas"_s,
                           u"cores"_s, u"estoque"_s, u"Bloqueia"_s, u"cbTipoChange"_s, u"CarregaPersonalizadoGrade"_s,
                           u"CarregaSugestoesVenda"_s, u"impostos"_s, u"situacao"_s, u"MostraServico"_s}));
    // The calls the load makes to the tabs, with their arguments where these matter. The field
    // groups are locked in the order 0, 1, 3, 4, 2, 5, not by number, and the comparison holds the
    // load to that order.
    EXPECT_EQ(tela->naCarga,
              (QStringList{u"OcultaItensInativos"_s, u"cbTipoCloseUp"_s, u"DBUSALOTClick"_s, u"cbTIPMPBCloseUp"_s, u"ClasseCombustivel"_s, u"Bloqueia(1,0)"_s, u"Bloqueia(1,1)"_s,
                           u"Bloqueia(1,3)"_s, u"Bloqueia(1,4)"_s, u"Bloqueia(1,2)"_s, u"Bloqueia(1,5)"_s,
                           u"CarregaSugestoesVenda"_s, u"ConfiguraSugestao(2)"_s,
                           u"CarregaImpostosEstaduais"_s, u"CarregaImpostosMunicipais"_s, u"CarregaImpostosFornecedor"_s,
                           u"CarregaModeloNCM"_s, u"tsImpostosComplementoShow"_s, u"DescricaoInativacao"_s,
                           u"TravaCabecalho(0)"_s, u"MostraServico"_s}));
    // the e-commerce text on the session's scratch query right after the product; the custom
    // fields, suggestions and taxes as their steps open them; the brand's lines with the header
    EXPECT_EQ(abertas, (QStringList{u"CFG"_s, u"Produto"_s, u"qrUsoGeral"_s, u"Filial"_s, u"Grade"_s,
                                    u"qr_CodigoSaldo"_s, u"CabGrade"_s, u"Kit"_s, u"PxF"_s, u"qr_Nut"_s, u"qr_Itp"_s, u"Marca"_s, u"RefCompra"_s, u"Descontos"_s,
                                    u"D_EAN"_s, u"RefVenda"_s, u"Preco"_s, u"qrCusto"_s, u"qr_Estoque"_s,
                                    u"Similares"_s, u"GradeTP"_s, u"ProdutoTP"_s, u"qrDin_SugVen"_s, u"qrIUF"_s,
                                    u"qrIMU"_s, u"qrIFO"_s, u"qrProdutor"_s}))
        << abertas.join(u","_s).toStdString();
    EXPECT_EQ(tela->ReferenciasGrade().size(), 6);

    // a step of the tabs that fails stops the load where it stands, in browse mode
    for (const QString &pendente : {u"OcultaItensInativos"_s, u"cbTIPMPBCloseUp"_s, u"CarregaImpostosMunicipais"_s,
                                    u"MostraServico"_s}) {
        SCOPED_TRACE(pendente.toStdString());
        // Goes back to browse mode before each round, so that the check of Edicao() at the end
        // tells what this load did and not the one before it.
        tela->DefineEdicao(false);
        // The named step throws EFalhaSimulada when the load reaches it. Arriving at the line
        // after CarregaProduto therefore means that the failure was swallowed.
        tela->pendente = pendente;
        try {
            tela->CarregaProduto(false);
            ADD_FAILURE() << "the load went past " << pendente.toStdString();
        } catch (const EFalhaSimulada &e) {
            EXPECT_EQ(e.Operacao, pendente);
        }
        // The failing step being the last one recorded shows that no later step ran.
        EXPECT_EQ(tela->naCarga.last(), pendente);
        // MostraServico is the last step of the load and edit mode is already on when it runs, so
        // a failure there leaves the screen editing. The three earlier steps fail before that
        // point.
        EXPECT_EQ(tela->Edicao(), pendente == u"MostraServico"_s);
    }
}

TEST_F(CargaProdutoTest, TypedCodesLoadPaddedAndTheAuxiliaryAndUnknownCodesAreRefused)
{
    Digita(u"12"_s);
    ASSERT_TRUE(tela->Edicao());
    // The code is padded on the left to five characters: "12" becomes three blanks and 12, as in
    // the fixture's row.
    EXPECT_EQ(dm->Produto->FieldByName(u"CODMAT"_s).AsString(), u"   12"_s);
    EXPECT_EQ(dm->Produto->FieldByName(u"DESMAT"_s).AsString(), u"QUEIJO MINAS"_s);
    EXPECT_EQ(W<QLineEdit>("edDESMAT")->text(), u"QUEIJO MINAS"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();

    struct Caso {
        QString codigo, texto, titulo;
    };
    // Makes product 7 the auxiliary product for this test. Its code must then be refused with a
    // message of its own, different from the one for a code that does not exist.
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = '001', codmat_aux = '    7'"_s);
    const Caso casos[] = {
        {u"7"_s, u"O \"Produto Auxiliar de uso interno\" não pode ser alterado."_s, u"Aviso"_s},
        {u"98765"_s, u"Código de produto inexistente, verifique."_s, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        // The code field is locked while a product is open, so the screen has to return to browse
        // mode before another code can be typed.
        Clica("btDesfaz");
        respostas.Clear();
        Digita(c.codigo);
        EXPECT_EQ(respostas.Texts(), QStringList{c.texto});
        EXPECT_EQ(respostas.Shown().first().caption, c.titulo);
        EXPECT_FALSE(tela->Edicao());
        // After a refusal the clerk must be able to type another code at once, while the product's
        // panel stays off because no product is open.
        EXPECT_TRUE(Habilitado("EditCodigo"));
        EXPECT_FALSE(Habilitado("pnlPai"));
    }
    // The configuration row is shared by the whole suite, and product 7 would remain refused in
    // later tests.
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = NULL, codmat_aux = NULL"_s);
}

// The header's branch list names every branch of the store with its code; the field holds the
// code alone, typed or chosen from the list, and the load takes that code.
TEST_F(CargaProdutoTest, TheHeaderBranchListNamesEachBranchAndTheLoadTakesTheCodeChosen)
{
    Abre();
    auto *filial = W<QComboBox>("EditFilial");
    const QString filiais = Valor(suite->Geral(), u"SELECT count(*) FROM td_fil"_s);
    ASSERT_EQ(QString::number(filial->count()), filiais);
    for (int i = 0; i < filial->count(); ++i) {
        // Each entry carries the bare code as its data and shows the code followed by " (" and
        // more text. The load depends on the data, not on the text shown in the list.
        const QString codigo = filial->itemData(i).toString();
        EXPECT_EQ(codigo.size(), 3) << codigo.toStdString();
        EXPECT_TRUE(filial->itemText(i).startsWith(codigo + u" ("_s)) << filial->itemText(i).toStdString();
    }
    EXPECT_EQ(filial->currentText(), u"001"_s);
    struct Caso {
        QString filial;     // chosen from the list with the arrow keys
        bool carrega;       // product 12 exists there
    };
    // The fixture stores product 12 under branch 001 only, so the same typed code is unknown in
    // 002 and loads in 001.
    const Caso casos[] = {{u"002"_s, false}, {u"001"_s, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.filial.toStdString());
        if (tela->Edicao())
            Clica("btDesfaz");
        respostas.Clear();
        filial->setFocus();
        // The wanted branch may lie below or above the current one, so the list is walked down
        // first and then up. The second loop does nothing if the first has found it, and the count
        // bounds both, so a missing branch ends in the assertion below instead of an endless walk.
        for (int i = 0; i < filial->count() && filial->currentData().toString() != c.filial; ++i)
            QTest::keyClick(filial, Qt::Key_Down);
        for (int i = 0; i < filial->count() && filial->currentData().toString() != c.filial; ++i)
            QTest::keyClick(filial, Qt::Key_Up);
        ASSERT_EQ(filial->currentData().toString(), c.filial);
        EXPECT_EQ(filial->currentText(), c.filial);
        auto *codigo = W<QLineEdit>("EditCodigo");
        codigo->setFocus();
        codigo->clear();
        QTest::keyClicks(codigo, u"12"_s);
        // Leaving the field with Tab starts the load, which takes the branch from the list and the
        // code from this field.
        QTest::keyClick(codigo, Qt::Key_Tab);
        EXPECT_EQ(tela->Edicao(), c.carrega);
        if (c.carrega)
            EXPECT_EQ(dm->Produto->FieldByName(u"FILMAT"_s).AsString(), c.filial);
        else
            EXPECT_EQ(respostas.Texts(), QStringList{u"Código de produto inexistente, verifique."_s});
    }
}

TEST_F(CargaProdutoTest, NewHoldsItsDefaultsInTheCacheAndALoadWritesNothing)
{
    Connection outra(u"OutraEstacaoCarga"_s);
    outra.Open(testdb::params(suite->Name()));
    // Taken through the second connection before the screen opens. That connection sees only
    // committed rows, so the later comparisons show whether the screen has committed anything.
    const QString antes = Retrato(outra);
    Abre();
    TfrmProduto::AvisoUnidade = false;
    Clica("btNovo");
    ASSERT_TRUE(tela->Edicao());
    Query &p = *dm->Produto;
    EXPECT_EQ(p.State(), DataSetState::Insert);
    const QString codigo = W<QLineEdit>("EditCodigo")->text().trimmed();
    // CODMAT is the new code padded to five characters, and REFBAS is branch 001 followed by the
    // code without padding. With a code of 25 they would be three blanks and 25, and 00125.
    const QList<std::pair<const char *, QString>> padroes{
        {"CODMAT", codigo.rightJustified(5, u' ')}, {"REFBAS", u"001"_s + codigo}, {"ARRTRU", u"A"_s},
        {"CODGRA", u"0"_s}, {"CLSXYZ", u"1"_s}, {"CLSABC", u"1"_s}, {"SITIPI", u"3"_s}, {"SITPIS", u"01"_s},
        {"SITCOF", u"01"_s}, {"CODFPS", u"00"_s}, {"RETCOF", u"T"_s}, {"VALEST", u"T"_s}, {"CONFER", u"T"_s},
        {"TIPPRO", u"0"_s}, {"BALSIM", u"F"_s}, {"SUGSER", u"F"_s}, {"CODSAZ", u"0"_s}};
    for (const auto &[campo, valor] : padroes)
        EXPECT_EQ(p.FieldByName(QString::fromLatin1(campo)).AsString(), valor) << campo;
    EXPECT_TRUE(TfrmProduto::LinhaInserida);
    EXPECT_TRUE(W<QLabel>("imIMGPRO")->pixmap().isNull());
    EXPECT_TRUE(W<QTextBrowser>("wb_Browser")->toPlainText().isEmpty());
    // The new product exists in the dataset only, in insert state, and the database is as it was
    // before "Novo".
    EXPECT_EQ(Retrato(outra), antes);

    Clica("btDesfaz");
    respostas.Clear();
    // The yes waits in the queue for the question that Undo may ask, and each later Undo in this
    // test queues its own.
    respostas.Queue(mb::IDYES);
    // a stored product without grade items: grade "0" only with "Usa Balança"
    for (const auto &[codigo2, grade] : {std::pair{u"12"_s, u"0"_s}, {u"13"_s, QString()}}) {
        if (tela->Edicao()) {
            respostas.Queue(mb::IDYES);
            Clica("btDesfaz");
        }
        Digita(codigo2);
        ASSERT_TRUE(tela->Edicao());
        EXPECT_TRUE(dm->Grade->IsEmpty());
        // Both fixture products store codgra 2 and have no grade items. Product 12 has balsim 'T'
        // and must show "0", while product 13 has 'F' and must show nothing.
        EXPECT_EQ(p.FieldByName(u"CODGRA"_s).AsString(), grade) << codigo2.toStdString();
        EXPECT_FALSE(TfrmProduto::LinhaInserida);
    }
    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    Digita(u"1"_s);
    ASSERT_TRUE(tela->Edicao());
    // Filling in values during a load must not mark the product as changed, or Undo would ask
    // about changes the clerk never made.
    EXPECT_FALSE(p.Modified());
    EXPECT_EQ(Retrato(outra), antes);
    // A load that left its transaction open would keep it open for as long as the clerk looks at
    // the product.
    EXPECT_FALSE(SharedDatabase().InTransaction());
    outra.Close();
}

// "Novo" shows today's server date in "Cadastro", on a fresh screen and after a product
// registered 90 days ago was shown: the new product's row holds it.
TEST_F(CargaProdutoTest, NewShowsTodaysServerDateAsItsRegistration)
{
    Abre();
    TfrmProduto::AvisoUnidade = false;
    const QDate hoje = DataHoraServidor().date();
    auto *cadastro = W<QDateEdit>("cbDATCAD");
    // The empty entry is the round on a fresh screen. The round with product 14 first fills the
    // date editor with an old date, which "Novo" then has to replace.
    for (const char *antes : {"", "14"}) {
        SCOPED_TRACE(antes);
        if (*antes) {
            Digita(QString::fromLatin1(antes));
            ASSERT_TRUE(tela->Edicao());
            // The fixture stores the registration of product 14 as the server's current day less
            // 90 days, so the expected date is counted back from the same day.
            EXPECT_EQ(cadastro->date(), hoje.addDays(-90));
            Clica("btDesfaz");
        }
        Clica("btNovo");
        ASSERT_TRUE(tela->Edicao());
        EXPECT_EQ(cadastro->date(), hoje);
        // The editor and the field are checked separately, because a date that is only displayed
        // would not be saved with the product.
        EXPECT_EQ(dm->Produto->FieldByName(u"DATCAD"_s).AsDate(), hoje);
        // The new row is pending, so Undo asks first and the queued yes lets the next round start
        // in browse mode.
        respostas.Queue(mb::IDYES);
        Clica("btDesfaz");
    }
}

TEST_F(CargaProdutoTest, ADeactivatedProductShowsItsReasonAndActivateWithoutMenu)
{
    // The field marcador is whether the mark of a deactivated product shows, and menu whether the
    // button offers a list of reasons. The two are opposites: an active product can be deactivated
    // with a reason, while a deactivated one can only be activated.
    struct Caso {
        QString codigo, motivo, botao, dica;
        bool marcador, menu;
    };
    const Caso casos[] = {
        {u"14"_s, u"(FORA DE LINHA)"_s, u"  &Ativa  "_s, u"Ativa o registro. Via teclado use F6"_s, true, false},
        {u"1"_s, QString(), u"D&esativa"_s, u"Desativa o registro. Via teclado use F6"_s, false, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo.toStdString());
        // On the first round no screen exists yet, since Digita is what opens it, so the pointer
        // is tested before it is used.
        if (tela && tela->Edicao())
            Clica("btDesfaz");
        Digita(c.codigo);
        ASSERT_TRUE(tela->Edicao());
        auto *botao = W<QToolButton>("btDesativa");
        EXPECT_EQ(W<QLabel>("lb_Desativa")->text(), c.motivo);
        EXPECT_EQ(botao->text(), c.botao);
        EXPECT_EQ(botao->toolTip(), c.dica);
        EXPECT_EQ(W<QLabel>("sbDesativadoPro")->isVisible(), c.marcador);
        EXPECT_EQ(W<QLabel>("sbDesativadoPro")->toolTip(), u"Este produto está desativado."_s);
        EXPECT_EQ(botao->menu() != nullptr, c.menu);
        // The popup mode has to change together with the menu, or the button would keep its
        // drop-down arrow with nothing behind it.
        EXPECT_EQ(botao->popupMode(), c.menu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    }
}

TEST_F(CargaProdutoTest, EachKeyActsOnlyWhileItsButtonIsOn)
{
    int buscasProduto = 0, buscasGrade = 0;
    // The finders are replaced by counters that return false, as if the clerk had closed the
    // search without choosing. No product gets loaded, and the screen stays in the mode the test
    // needs.
    LocalizadoresPrograma().LocalizaProduto = [&](QString &, QString &, bool, bool) {
        ++buscasProduto;
        return false;
    };
    LocalizadoresPrograma().LocalizaGrade = [&](QString &, bool) {
        ++buscasGrade;
        return false;
    };
    Abre();
    QWidget *cabecalho = W<QWidget>("EditFilial");
    // browse mode: the searches answer, OK and Undo are off
    QTest::keyClick(cabecalho, Qt::Key_F4);
    QTest::keyClick(cabecalho, Qt::Key_F4, Qt::ShiftModifier);
    QTest::keyClick(cabecalho, Qt::Key_F12);
    // One count for each finder shows that F4 and Shift+F4 go to different searches, and that
    // neither key sets off the other's.
    EXPECT_EQ(buscasProduto, 1);
    EXPECT_EQ(buscasGrade, 1);
    EXPECT_FALSE(tela->chamadas.contains(u"Salva(1)"_s));

    Digita(u"1"_s);
    ASSERT_TRUE(tela->Edicao());
    QWidget *descricao = W<QWidget>("edDESMAT");
    descricao->setFocus();
    // Removes what the load itself recorded, so the comparison after F12 finds the save and
    // nothing else.
    tela->chamadas.clear();
    // edit mode: the searches and New are off; F12 saves
    for (auto tecla : {Qt::Key_F4, Qt::Key_F10})
        QTest::keyClick(descricao, tecla);
    QTest::keyClick(descricao, Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_EQ(buscasProduto, 1);
    EXPECT_EQ(buscasGrade, 1);
    // The simulated save reports failure, which keeps the product open for editing. The keys
    // tested further on, Esc among them, need that.
    tela->resultadoSalva = false;
    QTest::keyClick(descricao, Qt::Key_F12);
    EXPECT_EQ(tela->chamadas, QStringList{u"Salva(1)"_s});

    // Ctrl + "." and Ctrl + "," walk the grade items only on the grade page
    const int antes = dm->Grade->RecNo();
    // The product's first page is showing here, so the key must leave the current grade row where
    // it is, although the grade list is already open.
    QTest::keyClick(descricao, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(dm->Grade->RecNo(), antes);
    // The page is changed by a real click on the second tab, so the screen's own handling of the
    // switch runs as it does for the clerk.
    QTest::mouseClick(W<QTabWidget>("pcGeral")->tabBar(), Qt::LeftButton, {},
                      W<QTabWidget>("pcGeral")->tabBar()->tabRect(1).center());
    ASSERT_EQ(W<QTabWidget>("pcGeral")->currentWidget(), W<QWidget>("tsgrade"));
    QWidget *grade = W<QWidget>("gdGrade");
    QTest::keyClick(grade, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(dm->Grade->RecNo(), antes + 1);
    QTest::keyClick(grade, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(dm->Grade->RecNo(), antes);

    // Esc undoes while Undo is on, then closes the screen
    QTest::keyClick(grade, Qt::Key_Escape);
    // One press of Esc does one thing: it ends the editing and leaves the window open. Only the
    // next press, with Undo off, closes it.
    EXPECT_FALSE(tela->Edicao());
    EXPECT_TRUE(tela->isVisible());
    QTest::keyClick(W<QWidget>("EditFilial"), Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
}

TEST_F(CargaProdutoTest, TheLockOfEachGroupFollowsItsTableAndThePricePermission)
{
    Digita(u"1"_s);
    ASSERT_TRUE(tela->Edicao());
    // Lists the names of the columns that can be written, in upper case and sorted, so the result
    // does not depend on the order or the case in which the query returns them.
    const auto gravaveis = [](Query *q) {
        QStringList nomes;
        for (int i = 0; i < q->FieldCount(); ++i)
            if (!q->Fields(i).ReadOnly())
                nomes << q->Fields(i).FieldName().toUpper();
        nomes.sort();
        return nomes;
    };
    // One entry for each list that a lock can touch, so a single comparison shows whether a call
    // to Bloqueia changed anything anywhere.
    const auto todas = [&] {
        QStringList estado;
        for (Query *q : {dm->PxF, dm->Kit, dm->RefCompra, dm->Preco, dm->qr_Estoque, dm->Grade})
            estado << gravaveis(q).join(u","_s);
        return estado;
    };
    struct Caso {
        Query *q;
        QStringList livres;
    };
    // The columns that stay writable when each list is locked, as the load leaves them. Every
    // other column of these queries must be read-only, so a new column in a query fails the test
    // unless it is locked or named here.
    const Caso casos[] = {
        // ORDVIR is not a column of this list: it changes nothing; VLRFRE and PRELIQ are worked
        // out from the stored figures and typed like them
        {dm->PxF, {u"ALIFRE"_s, u"AFICUS"_s, u"CODFOR"_s, u"DACCUS"_s, u"DACSIM"_s, u"FILFOR"_s, u"FRESIM"_s,
                   u"ICMCUS"_s, u"ICMTIP"_s, u"IPICUS"_s, u"MVACOM"_s, u"ORDPED"_s, u"OUTCUS"_s, u"PERFRE"_s,
                   u"PRECOM"_s, u"PRELIQ"_s, u"PRESIM"_s, u"REPASE"_s, u"VLRFRE"_s}},
        {dm->Kit, {u"BRINDE"_s, u"FLGIMP"_s, u"QTDITE"_s, u"REFPRO"_s}},
        {dm->RefCompra, {u"PERICM"_s, u"PERIPI"_s, u"REFFOR"_s}},
        {dm->Preco, {u"CODMOE"_s, u"DESIDE"_s, u"DESMAX"_s, u"FLGEST"_s, u"MARKUP"_s, u"MULTIP"_s, u"PERLUC"_s,
                     u"PRECOV"_s, u"REPLIC"_s}},
        {dm->qr_Estoque, {u"FAZCMP"_s, u"FLGATI"_s, u"LOCAL1"_s, u"LOCAL2"_s, u"LOCAL3"_s, u"MOVEST"_s, u"PRECMP"_s,
                          u"PTOPED"_s, u"QTDMAX"_s, u"QTDMIN"_s, u"QTDREP"_s, u"REPCMP"_s}},
    };
    for (const Caso &c : casos) {
        // The table is written in a readable order, for instance with ALIFRE before AFICUS, and
        // must be sorted before it is compared with the sorted names.
        QStringList esperado = c.livres;
        esperado.sort();
        EXPECT_EQ(gravaveis(c.q), esperado) << c.q->objectName().toStdString();
    }
    // groups 2 and 6 change nothing
    const QStringList antes = todas();
    tela->Bloqueia(false, 2);
    tela->Bloqueia(false, 6);
    EXPECT_EQ(todas(), antes);
    // unlocked, the program writes a supplier's names; locked again they are read-only
    tela->Bloqueia(false, 0);
    EXPECT_FALSE(dm->PxF->FieldByName(u"NOMCLI"_s).ReadOnly());
    EXPECT_FALSE(dm->PxF->FieldByName(u"ULTNOM"_s).ReadOnly());
    // The lock has to come back after the program has written, or the clerk could type over names
    // that belong to the supplier's record.
    tela->Bloqueia(true, 0);
    EXPECT_TRUE(dm->PxF->FieldByName(u"NOMCLI"_s).ReadOnly());
    // without permission 70 every price column is read-only and painted grey
    PermissoesSessao.clearBit(69);
    // The permission is read when the group is locked, so changing the bit alone has no effect
    // until Bloqueia runs again for group 4, the prices. Permission 70 is bit 69, because
    // permissions count from 1 and bits from 0.
    tela->Bloqueia(true, 4);
    EXPECT_TRUE(gravaveis(dm->Preco).isEmpty());
    auto *precos = W<DBGrid>("gdPreco");
    // The index is asserted first, because a column that is not in the grid would make every
    // colour check below meaningless.
    const int coluna = precos->ColumnIndex(u"PRECOV"_s);
    ASSERT_GE(coluna, 0);
    EXPECT_EQ(precos->CellColors(0, coluna, false).background, CorDesabilitado());
    PermissoesSessao.setBit(69);
    tela->Bloqueia(true, 4);
    EXPECT_NE(precos->CellColors(0, coluna, false).background, CorDesabilitado());

    // a deactivated price table's row and every column of an inactive item are grey
    dm->Preco->First();
    // TABATV is read-only while the group is locked. The test unlocks it to change the row as the
    // program would, then locks it again so that the colours are worked out for the changed row.
    tela->Bloqueia(false, 4);
    dm->Preco->Edit();
    dm->Preco->FieldByName(u"TABATV"_s).SetAsString(u"D"_s);
    dm->Preco->Post();
    tela->Bloqueia(true, 4);
    EXPECT_EQ(precos->CellColors(0, coluna, false).background, CorDesabilitado());
    auto *compra = W<DBGrid>("ICM");
    EXPECT_EQ(W<DBGrid>("gdPxF")->CellColors(0, W<DBGrid>("gdPxF")->ColumnIndex(u"PERICM"_s), false).background,
              CorDesabilitado());
    (void)compra;
}

TEST_F(CargaProdutoTest, TheHeaderLockAndTheProductTypeFollowTheirTables)
{
    Digita(u"1"_s);
    ASSERT_TRUE(tela->Edicao());
    // open for editing
    for (const char *nome : {"edDESMAT", "cbBrinde", "cbSaz", "cbCTR", "cb_Finalidade", "DBCODRGC"})
        EXPECT_EQ(Cor(nome), CorObrigatorio()) << nome;
    for (const char *nome : {"edDESECF", "edESPMAT", "edREFBAS", "cbFILMAR", "DBPRODUTOR", "cbDATCAD", "reOBSERVPRO"})
        EXPECT_EQ(Cor(nome), CorHabilitado()) << nome;
    // The branch and the code identify the product on display, so they stay closed until the
    // editing ends.
    for (const char *nome : {"EditFilial", "EditCodigo"})
        EXPECT_EQ(Cor(nome), CorDesabilitado()) << nome;
    for (const char *nome : {"chDECIMA", "chNumExt", "ckCONTRO", "chEntreg", "chVALEST", "cbGrade"})
        EXPECT_TRUE(Habilitado(nome)) << nome;
    EXPECT_FALSE(Habilitado("chSugSer"));
    // the brand of the T-shirt has one line: the line combo is on
    EXPECT_TRUE(Habilitado("DBMARPRODUTOR"));
    EXPECT_EQ(W<QComboBox>("DBMARPRODUTOR")->currentText(), u"ARAPUÃ BÁSICOS"_s);

    // the product type: Serviço, Terceirizado, Material as the clerk picks them
    dm->Produto->FieldByName(u"FILCTA_VENEST"_s).SetAsString(u"001"_s);
    // Sets an account and the contract mark by hand before any type is chosen. This way the loop
    // can show that Serviço clears the account and that Material sets the mark back to F.
    dm->Produto->FieldByName(u"CONTRA"_s).SetAsString(u"T"_s);
    auto *tipo = W<QComboBox>("cbTipo");
    tipo->setFocus();
    struct Caso {
        const char *tipo;
        bool retem, servico, contas, contrato, icms;
        QString finalidade;
    };
    const Caso casos[] = {
        {"Serviço", true, true, false, false, true, u"09 - Serviços"_s},
        {"Terceirizado", true, false, true, true, false, u"09 - Serviços"_s},
        {"Material", false, false, true, false, true, QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipo);
        const int alvo = tipo->findText(QString::fromUtf8(c.tipo));
        // Moves one entry at a time with the arrow keys, so the types passed on the way also apply
        // their rules. The final state must depend only on the type where the walk ends.
        while (tipo->currentIndex() != alvo)
            QTest::keyClick(tipo, tipo->currentIndex() < alvo ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(tipo->currentText(), QString::fromUtf8(c.tipo));
        // isHidden tells whether the widget itself was hidden. isVisible would also be false when
        // the widget merely sits on a page that is not showing.
        EXPECT_EQ(!W<QWidget>("DBRETCOF")->isHidden(), c.retem);
        EXPECT_EQ(Habilitado("cbServico"), c.servico);
        EXPECT_EQ(Habilitado("DBVENEST"), c.contas);
        EXPECT_EQ(Habilitado("chContrato"), c.contrato);
        EXPECT_EQ(Habilitado("DBRESICM"), c.icms);
        // Serviço and Terceirizado fix the purpose at 09 and close its combo. Material leaves the
        // choice to the clerk, which is why an empty finalidade means that the combo is open.
        EXPECT_EQ(Habilitado("cb_Finalidade"), c.finalidade.isEmpty());
        if (!c.finalidade.isEmpty()) {
            EXPECT_EQ(W<QComboBox>("cb_Finalidade")->currentText(), c.finalidade);
        }
        // The service code is painted as mandatory for every type except Material.
        EXPECT_EQ(Cor("cbCODSRV"), QString::fromUtf8(c.tipo) == u"Material"_s ? CorHabilitado() : CorObrigatorio());
        if (QString::fromUtf8(c.tipo) == u"Serviço"_s) {
            EXPECT_TRUE(dm->Produto->FieldByName(u"FILCTA_VENEST"_s).IsNull());
            EXPECT_EQ(W<QComboBox>("cbServico")->currentData().toString(), u"N"_s);
        }
        if (QString::fromUtf8(c.tipo) == u"Material"_s) {
            EXPECT_EQ(dm->Produto->FieldByName(u"CONTRA"_s).AsString(), u"F"_s);
            // Index -1 means that nothing is chosen, so going back to Material must also drop the
            // "N" that Serviço had selected.
            EXPECT_EQ(W<QComboBox>("cbServico")->currentIndex(), -1);
        }
    }

    // locked for a new choice of product
    tela->TravaCabecalho(true);
    EXPECT_FALSE(Habilitado("pcGeral"));
    for (const char *nome : {"edDESMAT", "DBPRODUTOR", "cbCTR", "reOBSERVPRO", "DBCODRGC"})
        EXPECT_EQ(Cor(nome), CorDesabilitado()) << nome;
    for (const char *nome : {"EditFilial", "EditCodigo", "DBCODANP", "cb_Finalidade"})
        EXPECT_EQ(Cor(nome), CorHabilitado()) << nome;
    for (const char *nome : {"chDECIMA", "cbGrade", "chSugSer", "edPerSer"})
        EXPECT_FALSE(Habilitado(nome)) << nome;
}

TEST_F(CargaProdutoTest, BrandCreationDateAndPicturesAsTheClerkMeetsThem)
{
    QStringList marcas;
    // Stands in for the brand search. It records what it is given, accepts a typed code unchanged,
    // and answers an empty one with branch 001 and brand 102, as if the clerk had picked it from
    // the list.
    LocalizadoresPrograma().LocalizaProdutor = [&](QString &filial, QString &codigo) {
        marcas << filial + u"|"_s + codigo;
        if (codigo.isEmpty()) {
            filial = u"001"_s;
            codigo = u"   102"_s;
        }
        return true;
    };
    Digita(u"3"_s);
    ASSERT_TRUE(tela->Edicao());
    // a brand code typed short is looked up padded to 6; a brand without lines moves on
    auto *filialMarca = W<QComboBox>("cbFILMAR");
    filialMarca->setFocus();
    for (int i = 0; i < filialMarca->count() && filialMarca->currentData().toString() != u"001"_s; ++i)
        QTest::keyClick(filialMarca, Qt::Key_Down);
    ASSERT_EQ(dm->Produto->FieldByName(u"FILMAR"_s).AsString(), u"001"_s);
    auto *produtor = W<QLineEdit>("DBPRODUTOR");
    produtor->setFocus();
    produtor->selectAll();
    QTest::keyClicks(produtor, u"103"_s);
    QTest::keyClick(produtor, Qt::Key_Tab);
    // The brand code is padded to six characters, one more than a product code, so 103 is looked
    // up as three blanks and 103.
    EXPECT_EQ(marcas, QStringList{u"001|   103"_s});
    EXPECT_FALSE(Habilitado("DBMARPRODUTOR"));
    // The line combo is closed for a brand without lines, so Tab must pass over it and land on the
    // next open field.
    EXPECT_EQ(tela->focusWidget(), W<QWidget>("cbBrinde"));
    // the editor's button: the choice shows its lines at once
    QToolButton *botaoMarca = nullptr;
    // The button carries no name the test can ask for, so it is recognised by the name of its
    // default action among the buttons inside the editor.
    for (auto *b : produtor->findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->objectName() == u"btDBPRODUTOR"_s)
            botaoMarca = b;
    ASSERT_NE(botaoMarca, nullptr);
    QTest::mouseClick(botaoMarca, Qt::LeftButton);
    // The second entry is a lone bar: the button passes both the branch and the code empty, so
    // that the search starts from the whole list and not from the brand on display.
    EXPECT_EQ(marcas, (QStringList{u"001|   103"_s, u"|"_s}));
    EXPECT_EQ(dm->Produto->FieldByName(u"CODMAR"_s).AsString(), u"   102"_s);
    EXPECT_TRUE(Habilitado("DBMARPRODUTOR"));
    EXPECT_EQ(W<QComboBox>("DBMARPRODUTOR")->count(), 1);

    // a creation date of tomorrow is told when the editor is left; today passes
    for (int dias : {1, 0}) {
        respostas.Clear();
        dm->Produto->FieldByName(u"DATCAD"_s).SetAsDateTime(QDateTime(QDate::currentDate().addDays(dias), QTime(0, 0)));
        // The date was put into the field by the program and not typed, so no editor loses the
        // focus and the exit handler is called directly.
        tela->cbDATCADExit();
        // The loop variable is also the number of messages expected: 1 for tomorrow and 0 for
        // today.
        EXPECT_EQ(respostas.Texts().size(), dias) << dias;
        if (dias) {
            EXPECT_EQ(respostas.Texts().first(), u"Data de criação deverá ser menor ou igual à data atual."_s);
        }
    }

    // pictures: a missing file stays empty; the department's shows when the product has none
    QImage figura(40, 30, QImage::Format_RGB32);
    figura.fill(Qt::darkGreen);
    const QString arquivo = pasta.filePath(u"depto.png"_s);
    ASSERT_TRUE(figura.save(arquivo));
    // Product 3 is taken to belong to department 2, whose picture must appear because the
    // product's own file does not exist.
    suite->Exec(u"UPDATE td_dep SET imgdep = '%1' WHERE codtab = 2"_s.arg(arquivo));
    suite->Exec(u"UPDATE tt_pro SET nomimg = '/nao/existe.png', desdet = 'Linha um' || chr(13) || chr(10) || 'linha dois' "
                "WHERE codmat = '    3'"_s);
    Clica("btDesfaz");
    respostas.Queue(mb::IDYES);
    // The second Undo runs only if the first left the product open, and it has its yes queued. The
    // product must be closed, because the changed rows are read only by a new load.
    if (tela->Edicao())
        Clica("btDesfaz");
    Digita(u"3"_s);
    ASSERT_TRUE(tela->Edicao());
    EXPECT_TRUE(W<QLabel>("imIMGPRO")->pixmap().isNull());
    EXPECT_FALSE(W<QLabel>("imIMGDEP")->pixmap().isNull());
    // The picture pages must also turn to the one that has something to show, or the clerk would
    // be left looking at the empty product page.
    EXPECT_EQ(W<QTabWidget>("pcFoto")->currentWidget(), W<QWidget>("tsFoto2"));
    // The stored text keeps its CR LF pair here, while the browser, checked next, shows it as one
    // blank.
    EXPECT_EQ(tela->TextoHTML(), u"Linha um\r\nlinha dois"_s);
    // the browser shows the blanks as HTML does
    EXPECT_EQ(W<QTextBrowser>("wb_Browser")->toPlainText(), u"Linha um linha dois"_s);
    suite->Exec(u"UPDATE tt_pro SET nomimg = NULL, desdet = NULL WHERE codmat = '    3'"_s);
    suite->Exec(u"UPDATE td_dep SET imgdep = NULL WHERE codtab = 2"_s);

    // the description's exit fills an empty basic reference from the header
    W<QLineEdit>("edREFBAS")->clear();
    // The editor and the field are both emptied, so that neither can give the old reference back
    // when the description is left.
    dm->Produto->FieldByName(u"REFBAS"_s).Clear();
    auto *descricao = W<QLineEdit>("edDESMAT");
    descricao->setFocus();
    QTest::keyClick(descricao, Qt::Key_End);
    QTest::keyClicks(descricao, u"  "_s);
    QTest::keyClick(descricao, Qt::Key_Tab);
    // Branch 001 followed by the unpadded code 3 gives 0013, the same rule that fills REFBAS for a
    // new product.
    EXPECT_EQ(dm->Produto->FieldByName(u"REFBAS"_s).AsString(), u"0013"_s);
    // The two blanks typed at the end of the description are gone once the field is left.
    EXPECT_EQ(dm->Produto->FieldByName(u"DESMAT"_s).AsString(), u"BONÉ"_s);
}

TEST_F(CargaProdutoTest, TheTabSwitchAsksEachTabsPermissionAndOpensThePanelsOnlyForAWholeItem)
{
    Digita(u"1"_s);
    ASSERT_TRUE(tela->Edicao());
    auto *geral = W<QTabWidget>("pcGeral");
    auto *grade = W<QTabWidget>("pcGrade");
    // Finds the tab by the name of its page and clicks the middle of that tab, so the test holds
    // if the pages change their order.
    const auto clica = [](QTabWidget *pagina, const char *aba) {
        QWidget *w = pagina->findChild<QWidget *>(QString::fromLatin1(aba));
        QTest::mouseClick(pagina->tabBar(), Qt::LeftButton, {}, pagina->tabBar()->tabRect(pagina->indexOf(w)).center());
    };
    clica(geral, "tsgrade");
    ASSERT_EQ(geral->currentWidget(), W<QWidget>("tsgrade"));
    EXPECT_TRUE(Habilitado("gdPreco"));
    struct Caso {
        const char *aba;
        int permissao;
        QString nome, preparo;
        // the list the tab's preparation filters to the item
        Query *filtrada = nullptr;
    };
    // The names must match the message to the last character, which is why the one of 341 ends in
    // a blank.
    const Caso casos[] = {
        {"ts_Nut", 314, u"314 - Cadastrar informações nutricionais"_s, QString(), dm->qr_Nut},
        {"tsSimilares", 312, u"312 - Acessar produtos similares"_s, QString()},
        {"tsSugVenGrade", 288, u"288 - Acesso a sugerir ao vender"_s, u"FiltraSugestoesVenda"_s},
        {"CUSTO", 311, u"311 - Cadastrar variações de custo"_s, QString()},
        {"ts_IndiceProducao", 341, u"341 - Cadastrar índice técnico de produção "_s, QString(), dm->qr_Itp},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.aba);
        respostas.Clear();
        tela->chamadas.clear();
        // Permission numbers count from 1 and the bits from 0, so permission 314 is bit 313.
        PermissoesSessao.clearBit(c.permissao - 1);
        clica(grade, c.aba);
        EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário sem permissão \""_s + c.nome + u"\""_s});
        EXPECT_EQ(respostas.Shown().first().caption, u"Aviso Permissão"_s);
        // From the second round on, the page showing before the click is the tab that the last
        // round opened. A refusal therefore leads to the items page and not back to the page the
        // clerk came from.
        EXPECT_EQ(grade->currentWidget(), W<QWidget>("tsItens"));
        if (!c.preparo.isEmpty()) {
            // The permission has to be asked before the tab is prepared, so a refusal must leave
            // no call to the preparation and, below, no filter on the list.
            EXPECT_FALSE(tela->chamadas.contains(c.preparo));
        }
        if (c.filtrada)
            EXPECT_FALSE(c.filtrada->Filtered());
        PermissoesSessao.setBit(c.permissao - 1);
        respostas.Clear();
        clica(grade, c.aba);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(grade->currentWidget(), W<QWidget>(c.aba));
        if (!c.preparo.isEmpty()) {
            EXPECT_TRUE(tela->chamadas.contains(c.preparo)) << tela->chamadas.join(u","_s).toStdString();
        }
        if (c.filtrada) {
            EXPECT_TRUE(c.filtrada->Filtered());
            // The filter is built from the trimmed codes of the current grade row. For division 1
            // and subdivision 11 it reads CODCOR = 1 AND CODTAM = 11.
            EXPECT_EQ(c.filtrada->Filter(), u"CODCOR = "_s + dm->Grade->FieldByName(u"CODCOR"_s).AsString().trimmed()
                                                + u" AND CODTAM = "_s + dm->Grade->FieldByName(u"CODTAM"_s).AsString().trimmed());
        }
    }
    // the similar items shown are the current item's
    EXPECT_EQ(dm->Similares->Filter(), u"CODCOR = "_s + dm->Grade->FieldByName(u"CODCOR"_s).AsString().trimmed()
                                           + u" AND CODTAM = "_s + dm->Grade->FieldByName(u"CODTAM"_s).AsString().trimmed());
    EXPECT_TRUE(dm->Similares->Filtered());
    // the price tab completes the prices (one row per price table) and filters them to the item
    tela->chamadas.clear();
    clica(grade, "tsTabelaPreco");
    // The list is filtered to the current item, so its record count is that item's rows alone and
    // must equal the number of price tables.
    EXPECT_EQ(QString::number(dm->Preco->RecordCount()), Valor(SharedDatabase(), u"SELECT COUNT(*) FROM tt_tpr"_s));
    EXPECT_EQ(dm->Preco->Filter(), u"CODCOR = "_s + dm->Grade->FieldByName(u"CODCOR"_s).AsString().trimmed()
                                       + u" AND CODTAM = "_s + dm->Grade->FieldByName(u"CODTAM"_s).AsString().trimmed());
    EXPECT_TRUE(dm->Preco->Filtered());

    // a grade row without its division and subdivision: the panels are off
    clica(grade, "tsItens");
    // An appended row has neither division nor subdivision yet. Prices, stock and the other panels
    // are tied to those two codes, so they stay closed until both are known.
    dm->Grade->Append();
    clica(grade, "tsEstoque");
    for (const char *painel : {"gdPreco", "gdestoque", "gdKit", "gdPxF", "ICM", "gdRefVenda"})
        EXPECT_FALSE(Habilitado(painel)) << painel;
    // Drops the unfinished row, so the product can be left without trying to save it.
    dm->Grade->Cancel();

    // a product without grade items: the items tab asks for its first row ("Inclui")
    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    Digita(u"12"_s);
    ASSERT_TRUE(tela->Edicao());
    tela->chamadas.clear();
    clica(W<QTabWidget>("pcGeral"), "tsgrade");
    EXPECT_EQ(grade->currentWidget(), W<QWidget>("tsItens"));
    // Opening the page on an empty grade adds one row, still without its codes, so the clerk can
    // start typing at once.
    EXPECT_EQ(dm->Grade->RecordCount(), 1);
    EXPECT_TRUE(dm->Grade->FieldByName(u"CODCOR"_s).IsNull());

    // without the right to change products the panels are off
    tela->DefineEdicao(false);
    Clica("btDesfaz");
    // Takes away the stored rights for products before Direitos grants the narrower ones.
    suite->Exec(u"DELETE FROM tt_ied WHERE tabela = 'PRO'"_s);
    Direitos(true, false);
    // The next screen is opened by Digita after the rights have changed, so the checks below do
    // not rest on what the old screen had already read.
    delete tela.data();
    Digita(u"1"_s);
    ASSERT_TRUE(tela->Edicao());
    clica(W<QTabWidget>("pcGeral"), "tsgrade");
    for (const char *painel : {"gdPreco", "gdestoque", "gdKit", "gdPxF", "ICM", "gdRefVenda"})
        EXPECT_FALSE(Habilitado(painel)) << painel;
}

// Stored e-commerce texts whose layout took seconds to minutes (deep nesting, wide and nested
// tables, long lines, megabytes of markup): the load shows each through its subset, laid out
// with its text, a text past what is shown ending in a notice, and keeps it as stored.
TEST_F(CargaProdutoTest, AStoredTextOfAnyShapeShowsThroughItsSubset)
{
    // Gives an SQL literal, quotes included, with n tables one inside the other around a single
    // word.
    const auto tabelas = [](int n) -> QString {
        return u"'"_s + QString(u"<table><tr><td>"_s).repeated(n) + u"fundo"_s
               + QString(u"</td></tr></table>"_s).repeated(n) + u"'"_s;
    };
    // Builds from the inside out, repeating the whole text so far in every cell, so the size grows
    // as a power: 6 levels of 3 cells hold 729 letters, 8 levels of 3 hold 6,561, and 8 levels of
    // 4 hold 65,536.
    const auto arvore = [](int niveis, int celulas) -> QString {
        QString t = u"x"_s;
        for (int i = 0; i < niveis; ++i)
            t = u"<table><tr>"_s + QString(u"<td>"_s + t + u"</td>"_s).repeated(celulas) + u"</tr></table>"_s;
        return u"'"_s + t + u"'"_s;
    };
    const QString aviso = u"[Texto extenso ou complexo demais: mostrado só até aqui.]"_s;
    // The field desdet goes into the UPDATE as it stands, so the server can build the megabyte
    // texts with repeat(). An empty inicio asks nothing of the beginning, since every text starts
    // with the empty string.
    const struct {
        const char *nome;
        QString desdet;   // an SQL expression
        QString inicio;   // what the text shows first
        bool cortado;
    } casos[] = {
        {"twelve tables inside each other", tabelas(12), u"fundo"_s, false},
        {"200 divs inside each other", u"repeat('<div>', 200) || 'fundo' || repeat('</div>', 200)"_s, u"fundo"_s, false},
        // past 256 nested elements the parser stops
        {"a thousand divs inside each other", u"repeat('<div>', 1000) || 'fundo' || repeat('</div>', 1000)"_s,
         QString(), true},
        {"tables 8 levels x 3 cells (174 KB)", arvore(8, 3), u"x"_s, true},
        {"tables 6 levels x 3 cells (19 KB)", arvore(6, 3), u"x"_s, false},
        {"tables 8 levels x 4 cells (1.4 MB)", arvore(8, 4), u"x"_s, true},
        {"one unbroken line of 1 MB", u"repeat('a', 1048576)"_s, u"aaaa"_s, true},
        {"10 MB of <b>x</b>", u"repeat('<b>x</b>', 1310720)"_s, u"xxxx"_s, true},
        {"a cell spanning 100,000,000 columns", u"'<table><tr><td colspan=\"100000000\">x</td></tr></table>'"_s,
         u"x"_s, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        suite->Exec(u"UPDATE tt_pro SET desdet = %1 WHERE codmat = '    3'"_s.arg(c.desdet));
        // Most of these texts exist only as SQL expressions on this side, so the stored value is
        // read back to have something to compare the screen's text with.
        const QString guardado = Valor(suite->Geral(), u"SELECT desdet FROM tt_pro WHERE codmat = '    3'"_s);
        if (tela && tela->Edicao()) {
            respostas.Queue(mb::IDYES);
            Clica("btDesfaz");
        }
        Digita(u"3"_s);
        ASSERT_TRUE(tela->Edicao());
        auto *navegador = W<QTextBrowser>("wb_Browser");
        const QString mostrado = navegador->toPlainText().trimmed();
        EXPECT_TRUE(mostrado.startsWith(c.inicio)) << mostrado.left(200).toStdString();
        EXPECT_EQ(mostrado.endsWith(aviso), c.cortado);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts on a failure, and
        // they can be megabytes long.
        EXPECT_TRUE(tela->TextoHTML() == guardado);
        // Only the unbroken line has exactly 1,048,576 characters, so the length picks that one
        // case for the picture.
        if (guardado.size() == 1048576) {
            teclado::MostraPaginas(navegador, tela);
            SalvaTela(tela, u"produto_descricao_web_longa"_s);
        }
    }
    suite->Exec(u"UPDATE tt_pro SET desdet = NULL WHERE codmat = '    3'"_s);
}

// A stored text that names files and a device of the station as pictures, style sheets and
// backgrounds: the load opens none of the files, and reads nothing of the device, which it would
// read without end (the load runs under a memory limit); the text shows as it reads.
TEST_F(CargaProdutoTest, AStoredTextNamingFilesOfTheStationOpensNone)
{
    // This local folder hides the fixture's member of the same name and is removed with its
    // contents when the test ends.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_TRUE(CriaArquivosDaEstacao(pasta.path()));
    const QString texto = TextoQueNomeiaArquivos(pasta.path());
    // The text contains quotes of its own, so QuotedStr turns it into a literal the server reads
    // back unchanged.
    suite->Exec(u"UPDATE tt_pro SET desdet = %1 WHERE codmat = '    3'"_s.arg(QuotedStr(texto)));
    // The watch starts after the files have been created and the text composed, so whatever it
    // reports comes from the load.
    ArquivosAbertos lidos(pasta.path());
    ASSERT_TRUE(lidos.Observando());
    {
        // The limit of 512 MiB lasts only to the end of this block. Reading a device without end
        // would hit it and fail, instead of using up the machine's memory.
        LimiteMemoria limite(512 * 1024 * 1024);
        ASSERT_TRUE(limite.Ativo());
        Digita(u"3"_s);
        ASSERT_TRUE(tela->Edicao());
        teclado::MostraPaginas(W<QWidget>("wb_Browser"), tela);
        // Painting the browser into a picture makes it lay out and draw its content, the point at
        // which a picture or background put off until then would be fetched.
        W<QTextBrowser>("wb_Browser")->grab();
    }
    EXPECT_EQ(lidos.Lidos(), QStringList());
    EXPECT_TRUE(W<QTextBrowser>("wb_Browser")->toPlainText().startsWith(u"foto"_s));
    EXPECT_TRUE(W<QTextBrowser>("wb_Browser")->toPlainText().contains(u"tabela"_s));
    // The subset applies only to what is displayed. The text kept for saving is still the stored
    // one, file names included.
    EXPECT_EQ(tela->TextoHTML(), texto);
    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    suite->Exec(u"UPDATE tt_pro SET desdet = NULL WHERE codmat = '    3'"_s);
}

TEST_F(CargaProdutoTest, TheLoadedProductScreen)
{
    Digita(u"1"_s);
    ASSERT_TRUE(tela->Edicao());
    SalvaTela(tela, u"produto_carregado"_s);
    // The pages are switched by the program here, because this test only takes pictures; the
    // permissions asked on a click are covered by the tab switch test.
    W<QTabWidget>("pcProduto")->setCurrentWidget(W<QWidget>("tsComplementos"));
    SalvaTela(tela, u"produto_complementos"_s);
    W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsgrade"));
    SalvaTela(tela, u"produto_carregado_grade"_s);
}

} // namespace
} // namespace produto
