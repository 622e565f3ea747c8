// The product registration screen's frame: opening from the menu, creation, view and edit mode
// by the user's rights, New, the product search, OK, Undo, the close question and the keys.
#include "tela_produto.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_ini.h"
#include "platform/widgets/maskedit.h"
#include "products/products_forms.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QMdiSubWindow>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

namespace produto {
namespace {

using TelaProdutoTest = TelaProduto;

// The name frmProduto is registered several times, and each opening is meant to use the
// registration made just before it, so the order of the registrations and the AbreTela calls
// matters. The program's own screen is opened and destroyed first, then the recording one, whose
// window, toolbar, code mask and tabs are checked.
TEST_F(TelaProdutoTest, CadastroOpensTheScreenOnceAndItsToolbarIsTheListedOne)
{
    RegisterProductsForms();
    EXPECT_TRUE(ObjetoRegistrado(u"dmProduto"_s));
    // the screen of this program with the other half recorded
    RegistraFormulario(u"frmProduto"_s, [](QWidget *parent) {
        auto *t = new TelaGravando(parent);
        t->FormCreate();
        t->FormShow();
        return t;
    });
    // The global menu pointer is kept here because the test puts a local menu in its place and
    // gives the old value back at the end.
    TfrmMenu *anterior = frmMenu;
    auto menu = std::make_unique<TfrmMenu>();
    frmMenu = menu.get();
    menu->DefineEncerramento([] {});
    menu->resize(1200, 800);
    menu->show();
    // the program's own screen opens and loads a product
    RegisterProductsForms();
    menu->AbreTela(u"frmproduto"_s);
    {
        // A QPointer turns null when its object is destroyed, which lets the test see that closing
        // the window really deletes the screen instead of hiding it.
        QPointer<TfrmProduto> propria = frmProduto;
        ASSERT_FALSE(propria.isNull());
        EXPECT_EQ(propria->findChild<QMenu *>(u"pm_Desativa"_s)->actions().size(), 2);
        propria->findChild<QComboBox *>(u"EditFilial"_s)->setCurrentText(u"001"_s);
        propria->findChild<QLineEdit *>(u"EditCodigo"_s)->setText(u"1"_s);
        EXPECT_NO_THROW(propria->CarregaProduto(false));
        propria->parentWidget()->close();
        // A deferred deletion waits for the event loop, which the test never returns to, so the
        // pending deletions are delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(propria.isNull());
    }
    RegistraFormulario(u"frmProduto"_s, [](QWidget *parent) {
        auto *t = new TelaGravando(parent);
        t->FormCreate();
        t->FormShow();
        return t;
    });
    menu->AbreTela(u"frmproduto"_s);
    QPointer<TfrmProduto> aberta = frmProduto;
    ASSERT_FALSE(aberta.isNull());
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(aberta->parentWidget()), nullptr);
    EXPECT_EQ(aberta->windowTitle(), u"Cadastro de Produtos"_s);
    // A second opening while the screen exists must bring back the same object: the pointer is
    // unchanged and the menu holds one screen of this type.
    menu->AbreTela(u"frmproduto"_s);
    EXPECT_EQ(frmProduto, aberta.data());
    EXPECT_EQ(menu->findChildren<TfrmProduto *>().size(), 1);

    // Each row holds the object name, the caption with its & shortcut mark and the hint, in
    // toolbar order. The loop below compares by position, so a moved button fails just as a
    // missing one does.
    const QList<std::array<const char *, 3>> botoes{
        {"btNovo", "&Novo", "Novo registro. Via teclado use F10"},
        {"btBusca", "&Produto", "Buscar produto por ordem alfabética. Via teclado use F4"},
        {"btAcha", "&Grade", "Buscar grade por ordem alfabética. Via teclado use Shift + F4"},
        {"sbGerarSug", "&Sugere", "Gerar tabela de sugestão de venda"},
        {"bt_Duplicar", "D&uplicar", ""},
        {"btDesfaz", "&Desfaz", "Cancelar edição do registro. Via teclado use Esc"},
        {"btDesativa", "D&esativa", "Desativar produto. Via teclado use F6"},
        {"btOk", "O&K", "Gravar o registro. Via teclado use F12"}};
    QWidget *barra = aberta->findChild<QWidget *>(u"tbDesativa"_s);
    ASSERT_NE(barra, nullptr);
    // Buttons nested deeper than the bar itself are kept out, so that the count and the positions
    // line up with the list.
    const QList<QToolButton *> naBarra = barra->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(naBarra.size(), botoes.size());
    for (int i = 0; i < botoes.size(); ++i) {
        EXPECT_EQ(naBarra.at(i)->objectName(), QString::fromLatin1(botoes[i][0]));
        EXPECT_EQ(naBarra.at(i)->text(), QString::fromUtf8(botoes[i][1]));
        EXPECT_EQ(naBarra.at(i)->toolTip(), QString::fromUtf8(botoes[i][2])) << botoes[i][0];
    }
    // The mask has five positions, the width of the stored codes, which are padded on the left as
    // in '    1'. The other tests trim the edit's text before comparing it.
    EXPECT_EQ(aberta->findChild<MaskEdit *>(u"EditCodigo"_s)->EditMask(), u"99999;1; "_s);
    // every tab the data module and the other half reach
    for (const char *aba : {"tsProduto", "tsgrade", "tsItens", "tsTabelaPreco", "tsRefCompra", "tsEstoque", "ts_Nut",
                            "ts_IndiceProducao", "tsRefVenda", "tsGradeTP"})
        EXPECT_NE(aberta->findChild<QWidget *>(QString::fromLatin1(aba)), nullptr) << aba;
    aberta->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aberta.isNull());
    // The menu is destroyed while frmMenu still points at it, and the global gets its earlier
    // value straight afterwards, so later tests do not find a pointer to a dead window.
    menu.reset();
    frmMenu = anterior;
}

// The save writes the e-commerce text through the module's work query on the session connection,
// which keeps that UPDATE: the next screen opening the module's lists leaves the work query to
// its own statements and opens, and closing closes the lists.
TEST_F(TelaProdutoTest, AStatementLeftInTheWorkQueryDoesNotStopTheScreenFromOpeningAgain)
{
    // The statement is set but not run, which reproduces the state a save leaves behind. It
    // returns no rows and its parameters have no values, so opening the work query along with the
    // lists would not work.
    dm->qrUsoGeral->SQL().SetText(u"UPDATE TT_PRO SET DESDET = :DESDET WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
    EXPECT_NO_THROW(TfrmProduto::AbreFechaTabelas(*dm, 1));
    EXPECT_FALSE(dm->qrUsoGeral->Active());
    EXPECT_TRUE(dm->CTR->Active());
    EXPECT_TRUE(dm->Produto->Active());
    // The second argument picks the direction: 1 opened the lists above and 2 closes them here, as
    // the Active checks on CTR and Produto show.
    TfrmProduto::AbreFechaTabelas(*dm, 2);
    EXPECT_FALSE(dm->CTR->Active());
    EXPECT_FALSE(dm->Produto->Active());
}

TEST_F(TelaProdutoTest, CreationReadsTheConfigurationAndInstallsTheStockStatement)
{
    // The configuration is written before Abre because the screen reads it while being created.
    // Here patiporef 2 becomes reference mode 2, tipfar 'T' turns the pharmacy mode on, and
    // sugere_servicos 'T' shows the label and edit for services.
    suite->Exec(u"UPDATE tt_cfg SET mask_locali = 'AA-99', patiporef = 2, tipfar = 'T', sugere_servicos = 'T'"_s);
    suite->Exec(u"INSERT INTO td_des (codtab, tipdes) VALUES (1, 'COMERCIAL'), (2, 'FINANCEIRO')"_s);
    Abre();
    EXPECT_EQ(tela->MascaraLocal(), u"AA-99"_s);
    EXPECT_EQ(tela->ModoReferencia(), 2);
    EXPECT_TRUE(tela->ModoFarmacia());
    // isHidden asks about the control's own state. isVisible would also be false for a control
    // whose tab or window is not showing, whatever the configuration says.
    EXPECT_FALSE(W<QWidget>("lbSugSer")->isHidden());
    EXPECT_FALSE(W<QWidget>("edPerSer")->isHidden());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // Creation installs the text of the stock query without having to open it. The line count
    // together with the first and last lines shows that the whole statement was put in place.
    const QStringList linhas = dm->qr_Estoque->SQL().Lines();
    ASSERT_EQ(linhas.size(), 24);
    EXPECT_EQ(linhas.first(), u"SELECT COALESCE(SAL.CODFIL,'')||'('||COALESCE(DFIL.NOMFIL,'')||')' AS NOMFIL,"_s);
    EXPECT_EQ(linhas.last(), u" ORDER BY SAL.CODFIL, MUL.DESMUL"_s);
    // the two kinds above beside those the demo store holds: every kind of the table listed
    EXPECT_EQ(W<QComboBox>("cbTipoDescon")->count(), Valor(suite->Geral(), u"SELECT count(*) FROM td_des"_s).toInt());
    EXPECT_GE(W<QComboBox>("cbTipoDescon")->findText(u"FINANCEIRO"_s), 0);
    EXPECT_TRUE(dm->Descontos->FieldByName(u"NUMDES"_s).ReadOnly());
    // every dataset but the three of tag 1 and the session connection's work query is open; the
    // account lists are open too; the control types and the deactivation reasons are read when
    // the screen is shown and closed again
    for (Query *q : dm->findChildren<Query *>())
        EXPECT_TRUE(q->Active() || q == dm->qrDin_ExecIPIICM || q == dm->qr_Estoque || q == dm->CTR
                    || q == dm->Desativa || q == dm->qrUsoGeral)
            << q->objectName().toStdString();
    // The first screen is destroyed so that the next Abre creates another one, which has to read
    // the configuration again.
    delete tela.data();

    // an unreadable configuration: its message, no masking, mode 0, and the screen opens
    suite->Exec(u"UPDATE tt_cfg SET sugere_servicos = 'F'; ALTER TABLE tt_cfg RENAME COLUMN mask_locali TO mask_x"_s);
    respostas.Clear();
    Abre();
    // The column gets its name back right after the opening and before the expectations. The
    // screen has already made its attempt to read, so the checks below still see the result of the
    // failure.
    suite->Exec(u"ALTER TABLE tt_cfg RENAME COLUMN mask_x TO mask_locali"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Erro na abertura da tabela de configuração"_s});
    EXPECT_EQ(respostas.Shown().first().caption, u"Erro"_s);
    EXPECT_TRUE(tela->MascaraLocal().isEmpty());
    // The table still holds patiporef 2 from the first half, so a 0 here comes from the failed
    // read falling back and not from the stored value.
    EXPECT_EQ(tela->ModoReferencia(), 0);
    EXPECT_TRUE(W<QWidget>("lbSugSer")->isHidden());
    EXPECT_TRUE(W<QWidget>("btBusca")->isEnabled());
}

TEST_F(TelaProdutoTest, ViewAndEditModeEnableTheControlsOfEachCombinationOfRights)
{
    // The first three flags are the input of a round, two rights and the mode. The other three are
    // the expected state of the buttons that depend on both a right and the mode.
    struct Caso {
        bool inclui, altera, edicao;
        bool novo, desativa, duplicar;
    };
    // btNovo: view and may include; btDesativa: edit and may alter; bt_Duplicar: edit and may include
    const Caso casos[] = {
        {true, true, false, true, false, false},   {true, true, true, false, true, true},
        {true, false, false, true, false, false},  {true, false, true, false, false, true},
        {false, true, false, false, false, false}, {false, true, true, false, true, false},
        {false, false, false, false, false, false}, {false, false, true, false, false, false},
    };
    // The eight rounds cover every combination of the three inputs. With inclui true, altera false
    // and edicao true, for example, btNovo and btDesativa are disabled while bt_Duplicar is
    // enabled.
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << "inclui " << c.inclui << " altera " << c.altera << " edicao " << c.edicao);
        // Rows for 'PRO' are cleared first so that nothing kept in tt_ied by one round can
        // influence the next. The rights are then set before the screen opens.
        suite->Exec(u"DELETE FROM tt_ied WHERE tabela = 'PRO'"_s);
        Direitos(c.inclui, c.altera);
        Abre();
        // the header opens for editing before edit mode, as the load does
        tela->TravaCabecalho(!c.edicao);
        tela->DefineEdicao(c.edicao);
        EXPECT_EQ(Habilitado("btNovo"), c.novo);
        EXPECT_EQ(Habilitado("btDesativa"), c.desativa);
        EXPECT_EQ(Habilitado("bt_Duplicar"), c.duplicar);
        // These controls follow the mode alone. Their expected state is the same under all four
        // combinations of rights, and the two groups are exact opposites.
        for (const char *soEdicao : {"btDesfaz", "btOk", "pnlPai"})
            EXPECT_EQ(Habilitado(soEdicao), c.edicao) << soEdicao;
        for (const char *soVisao : {"btBusca", "btAcha", "sbGerarSug", "EditFilial", "EditCodigo"})
            EXPECT_EQ(Habilitado(soVisao), !c.edicao) << soVisao;
        if (c.edicao)
            EXPECT_EQ(tela->focusWidget(), W<QWidget>("edDESMAT"));
        else
            EXPECT_EQ(tela->focusWidget(), W<QWidget>("EditFilial"));
        EXPECT_EQ(W<QTabWidget>("pcGeral")->currentWidget(), W<QWidget>("tsProduto"));
        delete tela.data();
    }
}

TEST_F(TelaProdutoTest, NewDrawsACodeOfItsOwnAndLoadsItOnceAsANewProduct)
{
    Abre();
    // The flag is lowered beforehand, so finding it raised after the click proves that New raised
    // it.
    TfrmProduto::AvisoUnidade = false;
    // the focus leaves the code edit while the new product loads: that loads nothing more
    tela->aoCarregar = [this] {
        tela->aoCarregar = nullptr;
        // Entering the code edit and leaving it for the branch is the exit that loads a product in
        // the search test. During New it must stay silent, or the call list below would hold a
        // second load.
        W<QWidget>("EditCodigo")->setFocus();
        W<QWidget>("EditFilial")->setFocus();
    };
    Clica("btNovo");
    const QString codigo = W<QLineEdit>("EditCodigo")->text().trimmed();
    ASSERT_FALSE(codigo.isEmpty());
    // one load as a new product, then the single options; filling the code loaded nothing
    EXPECT_EQ(tela->chamadas, (QStringList{u"CarregaProduto(1)"_s, u"PreencheOpcoesUnicas"_s, u"TravaCabecalho(0)"_s}));
    EXPECT_EQ(W<QComboBox>("EditFilial")->currentText(), u"001"_s);
    EXPECT_TRUE(TfrmProduto::ProdutoNovo);
    EXPECT_TRUE(TfrmProduto::AvisoUnidade);
    EXPECT_TRUE(tela->Edicao());

    // another station draws the next code, never the same one
    Connection outra(u"OutraEstacaoProduto"_s);
    // The second connection opens the same database by name, so both draws work on the same stored
    // codes although they come from separate sessions.
    outra.Open(testdb::params(suite->Name()));
    Query produtoOutra(&outra);
    produtoOutra.SQL().SetText(u"SELECT * FROM TT_PRO WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s);
    const double outro = GeraProximoCodigo(true, u"PRO"_s, u"Produto"_s, produtoOutra, u"FILMAT"_s, u"CODMAT"_s,
                                           u"001"_s, 5, true);
    // Zero is excluded separately, because it would also differ from the first code and pass the
    // next check. That check compares numbers, so the padding of the code text plays no part.
    EXPECT_GT(outro, 0);
    EXPECT_NE(qint64(outro), codigo.toLongLong());
    outra.Close();
}

// The header's look is an operation of the other half, run when New ends whatever happened:
// its failure is told and the new product stays on screen for editing.
TEST_F(TelaProdutoTest, NewWhoseHeaderLookRaisesTellsItAndKeepsTheNewProduct)
{
    Abre();
    // The failure is switched on after the opening, so it strikes the call made by New and not one
    // made while the screen is created.
    tela->falhaTravaCabecalho = true;
    Clica("btNovo");
    EXPECT_EQ(respostas.Texts(), QStringList{u"A operação TravaCabecalho falhou."_s});
    EXPECT_EQ(tela->chamadas, (QStringList{u"CarregaProduto(1)"_s, u"PreencheOpcoesUnicas"_s, u"TravaCabecalho(0)"_s}));
    EXPECT_TRUE(tela->Edicao());
    EXPECT_TRUE(TfrmProduto::ProdutoNovo);
    // Repainting must be enabled again even though the last step raised, otherwise the new product
    // would be loaded behind a window that no longer redraws.
    EXPECT_TRUE(tela->updatesEnabled());
}

// A code cannot be drawn while a transaction is open, so New stops before loading anything. The
// closing step TravaCabecalho(0) still runs, and the screen stays in view mode.
TEST_F(TelaProdutoTest, NewInsideAnOpenTransactionGetsNoCodeAndLeavesTheScreen)
{
    Abre();
    // The 7 is a marker: finding it unchanged after the click shows that New did not write to the
    // code edit.
    W<QLineEdit>("EditCodigo")->setText(u"7"_s);
    SharedDatabase().StartTransaction();
    Clica("btNovo");
    // The rollback comes before the expectations, so the shared connection does not carry the open
    // transaction into another test, whatever the checks find.
    SharedDatabase().Rollback();
    EXPECT_EQ(tela->chamadas, QStringList{u"TravaCabecalho(0)"_s});
    EXPECT_EQ(W<QLineEdit>("EditCodigo")->text().trimmed(), u"7"_s);
    EXPECT_FALSE(tela->Edicao());
}

TEST_F(TelaProdutoTest, TheProductSearchLoadsWhatIsChosenWithTheCodeExitDetached)
{
    Abre();
    int buscas = 0;
    bool escolhe = false;
    LocalizadoresPrograma().LocalizaProduto = [&](QString &filmat, QString &codmat, bool excluiServicos,
                                                  bool somenteServicos) {
        ++buscas;
        EXPECT_TRUE(filmat.isEmpty() && codmat.isEmpty());
        EXPECT_FALSE(excluiServicos || somenteServicos);
        filmat = u"001"_s;
        codmat = u"    2"_s;
        return escolhe;
    };
    // The flag is raised first to show that starting a search clears it even when nothing is
    // chosen.
    TfrmProduto::ProdutoNovo = true;
    Clica("btBusca");
    EXPECT_EQ(buscas, 1);
    EXPECT_FALSE(TfrmProduto::ProdutoNovo);
    EXPECT_TRUE(tela->chamadas.isEmpty());
    EXPECT_TRUE(Habilitado("btBusca"));

    // leaving the code edit loads what it names
    W<QLineEdit>("EditCodigo")->setFocus();
    W<QLineEdit>("EditCodigo")->setText(u"3"_s);
    W<QWidget>("EditFilial")->setFocus();
    EXPECT_EQ(tela->chamadas, QStringList{u"CarregaProduto(0)"_s});
    EXPECT_EQ(dm->Produto->FieldByName(u"DESMAT"_s).AsString(), u"BONÉ"_s);
    // The load put the screen in edit mode, where btBusca is disabled, so view mode is restored
    // before the next search.
    tela->DefineEdicao(false);
    tela->chamadas.clear();

    escolhe = true;
    // The focus is placed in the code edit on purpose. Exactly one CarregaProduto(0) may follow,
    // which proves that neither filling the code nor leaving the edit adds a load of its own.
    W<QLineEdit>("EditCodigo")->setFocus();
    Clica("btBusca");
    EXPECT_EQ(tela->chamadas, (QStringList{u"CarregaProduto(0)"_s, u"TravaCabecalho(0)"_s}));
    EXPECT_EQ(W<QLineEdit>("EditCodigo")->text().trimmed(), u"2"_s);
    EXPECT_EQ(dm->Produto->FieldByName(u"DESMAT"_s).AsString(), u"CALÇA JEANS"_s);
}

TEST_F(TelaProdutoTest, OkRaisesTheSavingFlagAroundTheSaveAndReturnsToTheViewLook)
{
    Direitos(true, false);
    Abre();
    Carrega();
    tela->chamadas.clear();
    W<QWidget>("cbMultiploEstoqueFiltra")->setProperty("checked", true);
    // A save that returns false must change nothing on screen: the sub-stock box stays ticked and
    // TravaCabecalho is not called, but the saving flag is lowered again.
    tela->resultadoSalva = false;
    Clica("btOk");
    EXPECT_EQ(tela->chamadas, QStringList{u"Salva(1)"_s});
    EXPECT_FALSE(tela->Salvando());
    EXPECT_TRUE(W<QAbstractButton>("cbMultiploEstoqueFiltra")->isChecked());

    tela->chamadas.clear();
    // The exception passes through the click to the caller, and the flag must come down on that
    // path too.
    tela->aoSalvar = [] { throw EDatabaseError(u"falhou"_s); };
    EXPECT_THROW(Clica("btOk"), EDatabaseError);
    EXPECT_FALSE(tela->Salvando());

    tela->chamadas.clear();
    tela->aoSalvar = nullptr;
    tela->resultadoSalva = true;
    Clica("btOk");
    EXPECT_EQ(tela->chamadas, (QStringList{u"Salva(1)"_s, u"TravaCabecalho(1)"_s}));
    EXPECT_FALSE(W<QAbstractButton>("cbMultiploEstoqueFiltra")->isChecked());
    // the stock rows no longer filtered by a sub-stock
    EXPECT_FALSE(dm->qr_Estoque->Filter().contains(u"CODMUL"_s));
    EXPECT_FALSE(tela->Salvando());
}

TEST_F(TelaProdutoTest, UndoAsksOnlyWithPendingChangesOfTheSixDatasets)
{
    Abre();
    Carrega();
    // Both flags are raised in one statement so that the checks after Undo can show that it clears
    // them.
    TfrmProduto::ProdutoNovo = TfrmProduto::AvisoUnidade = true;
    // without pending changes nothing is asked
    tela->chamadas.clear();
    Clica("btDesfaz");
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_FALSE(tela->Edicao());
    EXPECT_FALSE(TfrmProduto::ProdutoNovo || TfrmProduto::AvisoUnidade);
    EXPECT_EQ(tela->chamadas, (QStringList{u"LimpaNavegador"_s, u"TravaCabecalho(1)"_s}));

    Carrega();
    QLineEdit *descricao = W<QLineEdit>("edDESMAT");
    descricao->setFocus();
    QTest::keyClicks(descricao, u" NOVA"_s);
    // Post moves the typed text from the record being edited into the dataset's cached updates,
    // which is what UpdatesPending reports. The database itself is not written.
    dm->Produto->Post();
    ASSERT_TRUE(dm->Produto->UpdatesPending());
    // The answer is queued before the click because the question is put while the click is being
    // handled. No leaves the screen in edit mode, and the Yes queued later leaves it.
    respostas.Queue(mb::IDNO);
    Clica("btDesfaz");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Foram alterados dados do produto. Deseja abandonar as alterações?"_s});
    EXPECT_EQ(respostas.Shown().last().caption, u"Abandono de alteração"_s);
    EXPECT_TRUE(tela->Edicao());
    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    EXPECT_FALSE(tela->Edicao());
    // the caches stay until the next load reopens the datasets
    EXPECT_TRUE(dm->Produto->UpdatesPending());
}

TEST_F(TelaProdutoTest, TheCloseQuestionSavesKeepsOrLeavesTheChanges)
{
    // resposta and salvaBem are the input; fecha is the expected result of close() and salvou
    // tells whether a save was attempted. Yes with a failing save, for example, calls Salva(0) and
    // still keeps the window open.
    struct Caso {
        int resposta;
        bool salvaBem, fecha, salvou;
    };
    const Caso casos[] = {
        {mb::IDCANCEL, true, false, false},
        {mb::IDYES, false, false, true},
        {mb::IDYES, true, true, true},
        {mb::IDNO, true, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.resposta);
        respostas.Clear();
        Abre();
        Carrega();
        QLineEdit *descricao = W<QLineEdit>("edDESMAT");
        descricao->setFocus();
        QTest::keyClicks(descricao, u"X"_s);
        dm->Produto->Post();
        tela->chamadas.clear();
        tela->resultadoSalva = c.salvaBem;
        respostas.Queue(c.resposta);
        EXPECT_EQ(tela->close(), c.fecha);
        EXPECT_EQ(respostas.Texts(),
                  QStringList{u"Foram alterados dados do produto. Deseja gravar as alterações antes de sair da tela?"_s});
        EXPECT_EQ(respostas.Shown().first().caption, u"Aviso"_s);
        EXPECT_EQ(tela->chamadas.contains(u"Salva(0)"_s), c.salvou);
        // nothing reached the database
        EXPECT_EQ(Valor(suite->Geral(), u"SELECT desmat FROM tt_pro WHERE codmat = '    1'"_s), u"CAMISETA BÁSICA"_s);
        // The datasets are closed along with the screen, which is checked in the rounds where the
        // close was accepted.
        if (c.fecha) {
            EXPECT_FALSE(dm->Produto->Active());
            EXPECT_TRUE(dm->qr_CTA_VENEST->Active() == false);
        }
        delete tela.data();
    }
    // a change only in the discount list closes without a question
    respostas.Clear();
    Abre();
    Carrega();
    dm->Descontos->Append();
    dm->Descontos->FieldByName(u"DESCON"_s).SetAsFloat(5);
    dm->Descontos->FieldByName(u"TIPDES"_s).SetAsString(u"1"_s);
    dm->Descontos->Post();
    // The pending change is asserted first, since a close without a question would prove nothing
    // if the list had no change to lose.
    ASSERT_TRUE(dm->Descontos->UpdatesPending());
    EXPECT_TRUE(tela->close());
    EXPECT_TRUE(respostas.Texts().isEmpty());
    delete tela.data();
    // in view mode the changes of the six datasets ask nothing either
    Abre();
    Carrega();
    dm->Produto->Edit();
    dm->Produto->FieldByName(u"DESMAT"_s).SetAsString(u"OUTRA"_s);
    dm->Produto->Post();
    // The changes stay cached while edit mode is switched off, so this case separates the two
    // conditions: pending changes alone do not bring up the question.
    tela->DefineEdicao(false);
    EXPECT_TRUE(tela->close());
    EXPECT_TRUE(respostas.Texts().isEmpty());
}

TEST_F(TelaProdutoTest, ClosingKeepsTheHideGradeStateInTheSettings)
{
    for (bool oculta : {true, false}) {
        Abre();
        tela->DefineOcultarGrade(oculta);
        EXPECT_TRUE(tela->close());
        // The default passed to ReadBool is the opposite of the expected value. With oculta true a
        // missing entry reads as false, so the check cannot pass unless closing wrote the setting.
        EXPECT_EQ(IniFile(ArquivoIni()).ReadBool(u"PRODUTOS"_s, u"OcultarGrade"_s, !oculta), oculta);
        delete tela.data();
    }
}

TEST_F(TelaProdutoTest, EnterMovesToTheNextControlOutsideGrids)
{
    Abre();
    Carrega();
    QWidget *descricao = W<QWidget>("edDESMAT");
    descricao->setFocus();
    QTest::keyClick(descricao, Qt::Key_Return);
    EXPECT_NE(tela->focusWidget(), descricao);

    QWidget *grade = W<QWidget>("gdIUF");
    // The grid's tab is brought to the front first, because a control on a hidden page does not
    // take the focus at once. Return must then stay with the grid instead of moving on.
    W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsImpostos"));
    grade->setFocus();
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_EQ(tela->focusWidget(), grade);
}

} // namespace
} // namespace produto
