// The sales-suggestion rules of product 001/70 on their panels, typed as a user does, saved with
// the product; and "&Sugere", which rebuilds the summary the points of sale read, seen by a
// second station, also while another station rebuilds it.
#include "tela_produto70.h"

#include "foundation/ljfmsger.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljflcgra.h"
#include "platform/data/unitofwork.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <cmath>

namespace produto {
namespace {

// Rules of each kind: two of the product (one product; a brand) and one of item 1/11 (one item).
const char *const kRegras = R"(
INSERT INTO tt_cxg (codfil, filmat, codmat, codcor, codtam, filcxg, codcxg, corcxg, tamcxg, filmar, codmar, tipmar) VALUES
  ('001', '001', '   70', NULL, NULL, '001', '    3', NULL, NULL, NULL, NULL, NULL),
  ('001', '001', '   70', NULL, NULL, NULL, NULL, NULL, NULL, '001', '   101', 'M'),
  ('001', '001', '   70', 1, 11, '001', '    1', 1, 12, NULL, NULL, NULL);
)";

// Each panel repeats the same child names, so the helpers take a panel position first and look up
// the name inside that panel only. Tests type through the widgets, then check the current record
// of dm->qrDin_SugVen or the saved rows.
class SugestoesTest : public Produto70 {
protected:
    static void SetUpTestSuite() { Prepara70(u"produto_sugestoes"_s); }
    // ProdutoNovo and the LocalizaGrade hook are shared by the whole program and outlive the
    // screen, so a value left by one test would change how the next one starts.
    void TearDown() override
    {
        TfrmProduto::ProdutoNovo = false;
        LocalizadoresPrograma().LocalizaGrade = nullptr;
        erros.reset();
        Produto70::TearDown();
    }
    // An index past the last panel gives null instead of stopping the program, which lets No
    // report it as a test failure.
    QWidget *Painel(int i) { return tela->PaineisSugestao().value(i); }
    template <typename T>
    T *No(int painel, const char *nome)
    {
        QWidget *p = Painel(painel);
        EXPECT_TRUE(p) << painel;
        return p ? p->findChild<T *>(QString::fromLatin1(nome)) : nullptr;
    }
    // The product tab "&Sug. ao Vender" shown by the user.
    void AbaDoProduto()
    {
        W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsProduto"));
        W<QTabWidget>("pcProduto")->setCurrentWidget(W<QWidget>("tsSugVen"));
    }
    // The kind chosen in a panel's combo, as the user picks it.
    void Tipo(int painel, int indice)
    {
        auto *c = No<QComboBox>(painel, "cbHabilita");
        c->setFocus();
        c->setCurrentIndex(indice);
        Q_EMIT c->activated(indice);
    }
    // Text typed into a panel's edit, then Tab.
    void Digita(int painel, const char *nome, const QString &texto)
    {
        auto *e = No<QLineEdit>(painel, nome);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // Names come back in the order of the list below, not in screen order, so expected lists must
    // follow it. A field inside a disabled parent also counts as closed.
    QStringList Habilitados(int painel)
    {
        QStringList nomes;
        for (const char *n : {"cbClass1", "cbDepartamento", "cbFilialMarca", "cdCodigoMarca", "cbFilialProduto",
                              "cdCodigoProduto", "cdRefPro"})
            if (No<QWidget>(painel, n)->isEnabled())
                nomes << QString::fromLatin1(n);
        return nomes;
    }
    // Gives the rows stored in tr_cxg, a slash, then the rows tv_cxg yields now. Checks for one
    // stored row include the slash, so that "10/3" is not taken for "1/3".
    QString Resumo() { return B(u"SELECT count(*) || '/' || (SELECT count(*) FROM tv_cxg) FROM tr_cxg"_s); }

    // Created only by the test that makes the view fail; the fixture owns it so that it is
    // released even when an assertion ends that test early.
    std::unique_ptr<TfrmMsgDBError> erros;
};

TEST_F(SugestoesTest, TheRulesLoadWithOneStatementAndShowOnTheProductOrTheItemTab)
{
    Prepara(QString::fromUtf8(kRegras));
    Query *q = dm->qrDin_SugVen;
    const QString texto = q->SQL().Text();
    EXPECT_FALSE(texto.contains(u"70"_s)) << "the key is bound";
    EXPECT_EQ(q->ParamByName(u"CODMAT"_s).AsString(), u"   70"_s);
    // All three rules are loaded together, the item's included; the tab shown decides which of
    // them get a panel.
    EXPECT_EQ(q->RecordCount(), 3);

    AbaDoProduto();
    EXPECT_EQ(tela->PaineisSugestao().size(), 2) << "the product's own rules";
    EXPECT_EQ(W<QWidget>("paSugVen")->parentWidget(), W<QWidget>("tsSugVen"));
    QStringList vistos;
    for (int i = 0; i < 2; ++i)
        vistos << No<QComboBox>(i, "cbHabilita")->currentText() + u'|' + No<QLineEdit>(i, "dbDESMAT")->text() + u'|'
                      + No<QLineEdit>(i, "dbNOMCLI")->text();
    // Sorting makes the comparison independent of the order in which the panels were built.
    vistos.sort();
    EXPECT_EQ(vistos, (QStringList{u"Regras||CONFECÇÕES ARAPUÃ LTDA"_s, u"Unico Produto|BONÉ|"_s}))
        << vistos.join(u" / "_s).toStdString();

    // the panels shown at once follow the height (a panel of 417, at least one)
    QList<int> visiveis;
    for (const int altura : {300, 720, 1400}) {
        tela->resize(1100, altura);
        // The resize has to reach the layout before the height of paSugVen is read below.
        QCoreApplication::processEvents();
        // The division is rounded, not cut: a height of 626 gives 1.50 and so 2 panels, while 200
        // gives 0.48, rounds to 0 and is raised to 1.
        const int esperado = qMax(1, int(std::lround(W<QWidget>("paSugVen")->height() / 417.0)));
        EXPECT_EQ(tela->PaineisVisiveisSugestao(), esperado) << altura;
        visiveis << tela->PaineisVisiveisSugestao();
    }
    EXPECT_GE(visiveis.first(), 1);
    EXPECT_GT(visiveis.last(), visiveis.first());
    tela->resize(1100, 720);

    AbaDaGrade("tsSugVenGrade", 11);
    // Both tabs share one paSugVen, which moves to the tab being shown; at the start of this test
    // its parent was tsSugVen.
    EXPECT_EQ(W<QWidget>("paSugVen")->parentWidget(), W<QWidget>("tsSugVenGrade"));
    ASSERT_EQ(tela->PaineisSugestao().size(), 1);
    EXPECT_EQ(No<QComboBox>(0, "cbHabilita")->currentText(), u"Unico Item de Grade"_s);
    // This is the reference of the suggested item (product 1, colour 1, size 12), not of item
    // 1/11, which owns the rule.
    EXPECT_EQ(No<QLineEdit>(0, "cdRefPro")->text(), u"CAM100-PT-M"_s);
    EXPECT_EQ(Habilitados(0), QStringList{u"cdRefPro"_s});
    SalvaTela(tela, u"produto_sugestoes_item"_s);
    AbaDaGrade("tsSugVenGrade", 12);
    // Size 12 appears in the rule only as the suggested size. A filter that matched tamcxg instead
    // of codtam would wrongly show a panel here.
    EXPECT_TRUE(tela->PaineisSugestao().isEmpty());

    // another load runs the same statement
    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    Carrega(u"70"_s);
    EXPECT_EQ(dm->qrDin_SugVen->SQL().Text(), texto);
}

// Panels are addressed by the order of insertion, 0 to 2, and each new rule becomes the current
// record, so the dataset checks always concern the panel just filled.
TEST_F(SugestoesTest, EachKindOpensItsFieldsAndRulesTypedOnSeveralPanelsAreAllSaved)
{
    Prepara();
    TdmAchaGra dmGra(suite->Db());
    TfrmAchaGra achaGra;
    // The hook accepts one reference and returns it unchanged, so the product and colour checked
    // later must be filled in by the screen.
    LocalizadoresPrograma().LocalizaGrade = [](QString &ref, bool) { return ref == u"BON300"_s; };
    QStringList produtos;
    // Each search is recorded with its exact arguments before it is answered, which exposes the
    // padding applied to the code. Only product 3 of branch 001 is found.
    LocalizadoresPrograma().LocalizaProduto = [&produtos](QString &fil, QString &cod, bool, bool) {
        produtos << fil + u'|' + cod;
        return fil == u"001"_s && cod == u"    3"_s;
    };
    LocalizadoresPrograma().LocalizaProdutor = [](QString &fil, QString &cod) {
        return fil == u"001"_s && cod == u"   101"_s;
    };
    AbaDoProduto();
    ASSERT_TRUE(tela->PaineisSugestao().isEmpty());

    // one item: only the reference opens; the reference fills the product and the item
    tela->findChild<QToolButton *>(u"nvSugInsert"_s)->click();
    ASSERT_EQ(tela->PaineisSugestao().size(), 1);
    EXPECT_TRUE(Habilitados(0).isEmpty()) << "every field closed until a kind is chosen";
    Tipo(0, 2);
    EXPECT_EQ(Habilitados(0), QStringList{u"cdRefPro"_s});
    Digita(0, "cdRefPro", u"BON300"_s);
    EXPECT_EQ(C(dm->qrDin_SugVen, "CODCXG").AsString() + u'/' + C(dm->qrDin_SugVen, "CORCXG").AsString(),
              u"    3/100"_s);
    EXPECT_EQ(No<QLineEdit>(0, "dbDESMAT")->text(), u"BONÉ"_s);
    EXPECT_FALSE(No<QLineEdit>(0, "dbITEDIV")->text().isEmpty());

    // one product: code "12" of branch "01" is looked for as "   12"; then product 3
    tela->findChild<QToolButton *>(u"nvSugInsert"_s)->click();
    ASSERT_EQ(tela->PaineisSugestao().size(), 2);
    Tipo(1, 1);
    EXPECT_EQ(Habilitados(1), (QStringList{u"cbFilialProduto"_s, u"cdCodigoProduto"_s}));
    // Clearing the selection first makes the typed "01" stand as free text and not as an item of
    // the list.
    No<QComboBox>(1, "cbFilialProduto")->setCurrentIndex(-1);
    No<QComboBox>(1, "cbFilialProduto")->setEditText(u"01"_s);
    Digita(1, "cdCodigoProduto", u"12"_s);
    // The code is padded on the left to five characters, while the branch is passed as typed. This
    // is checked before the second search adds another entry.
    EXPECT_EQ(produtos, QStringList{u"01|   12"_s});
    EXPECT_TRUE(C(dm->qrDin_SugVen, "FILCXG").IsNull()) << "nothing found: no suggested product";
    No<QComboBox>(1, "cbFilialProduto")->setEditText(u"001"_s);
    Digita(1, "cdCodigoProduto", u"3"_s);
    EXPECT_EQ(C(dm->qrDin_SugVen, "CODCXG").AsString(), u"    3"_s) << produtos.join(u","_s).toStdString();
    EXPECT_EQ(No<QLineEdit>(1, "dbDESMAT")->text(), u"BONÉ"_s);

    // rules: the brand typed with its branch
    tela->findChild<QToolButton *>(u"nvSugInsert"_s)->click();
    Tipo(2, 0);
    EXPECT_EQ(Habilitados(2), (QStringList{u"cbClass1"_s, u"cbDepartamento"_s, u"cbFilialMarca"_s, u"cdCodigoMarca"_s}));
    No<QComboBox>(2, "cbFilialMarca")->setEditText(u"001"_s);
    // The brand hook accepts only "   101", so the three digits typed must be padded to six
    // characters, one more than a product code.
    Digita(2, "cdCodigoMarca", u"101"_s);
    EXPECT_EQ(No<QLineEdit>(2, "dbNOMCLI")->text(), u"CONFECÇÕES ARAPUÃ LTDA"_s);
    SalvaTela(tela, u"produto_sugestoes"_s);

    // Emptied so that a message shown while saving is the only thing the next check can find.
    respostas.Clear();
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // Each rule becomes product/colour/brand/own colour. COALESCE is needed because joining text
    // with NULL gives NULL, and string_agg would drop that rule unnoticed. The item rule reads
    // "3/100/-/P", where P means codcor is NULL, a rule of the whole product. Sorting by sequen
    // checks that the rules were saved in the order they were typed.
    EXPECT_EQ(B(u"SELECT string_agg(COALESCE(trim(codcxg), '-') || '/' || COALESCE(corcxg::text, '-') || '/' ||"
                u" COALESCE(trim(codmar), '-') || '/' || COALESCE(codcor::text, 'P'), ',' ORDER BY sequen)"
                u"  FROM tt_cxg WHERE codmat = '   70'"_s),
              u"3/100/-/P,3/-/-/P,-/-/101/P"_s);
}

TEST_F(SugestoesTest, WithoutTheChangeRightTheRuleFieldsStayClosedButANewProductOpensThem)
{
    // Inclusion is granted and change denied; exclusion keeps its default of granted.
    Direitos(true, false);
    Prepara(QString::fromUtf8(kRegras));
    AbaDoProduto();
    ASSERT_EQ(tela->PaineisSugestao().size(), 2);
    ASSERT_TRUE(dm->qrDin_SugVen->Locate(u"HABILITA"_s, u"0"_s));
    tela->ConfiguraSugestao(u"0"_s);
    // RecNo counts from 1 and panels from 0, so the record found at RecNo 2 is panel 1.
    const int regra = dm->qrDin_SugVen->RecNo() - 1;
    EXPECT_TRUE(Habilitados(regra).isEmpty());
    TfrmProduto::ProdutoNovo = true;
    // Changing the flag does not touch the widgets; the fields are opened or closed again only
    // when the kind is configured anew.
    tela->ConfiguraSugestao(u"0"_s);
    EXPECT_EQ(Habilitados(regra), (QStringList{u"cbClass1"_s, u"cbDepartamento"_s, u"cbFilialMarca"_s, u"cdCodigoMarca"_s}));
}

// The refusals and the failure come before the successful run because they all check that the
// single row seeded here survives, and success removes it.
TEST_F(SugestoesTest, SugereRebuildsTheSummaryWholeOrLeavesItAsItWas)
{
    // The seeded row belongs to product 9, for which kRegras has no rule, so it serves as a mark
    // of the old content.
    suite->Exec(QString::fromUtf8(kListas70) + QString::fromUtf8(kRegras)
                + u"DELETE FROM tr_cxg; INSERT INTO tr_cxg VALUES ('001', '    9', 1, 1, '001', '    9', 1, 1);"_s);
    Abre();
    const QString antes = B(u"SELECT count(*) FROM tr_cxg"_s) + u"/"_s;
    ASSERT_EQ(antes, u"1/"_s);
    struct Caso {
        const char *nota;
        bool permissao;
        int resposta;
        QStringList textos;
    };
    const Caso casos[] = {
        {"without permission 288", false, mb::IDYES,
         {u"Usuário sem permissão \"288 - Acesso a sugerir ao vender\""_s}},
        {"No to the question", true, mb::IDNO,
         {u"Confirma gerar tabela de produtos a serem sugeridos na venda?"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        respostas.Clear();
        // The bits count from 0 and the permissions from 1, so permission 288 is bit 287.
        PermissoesSessao.setBit(287, c.permissao);
        respostas.Queue(c.resposta);
        Clica("sbGerarSug");
        EXPECT_EQ(respostas.Texts(), c.textos);
        EXPECT_TRUE(Resumo().startsWith(u"1/"_s)) << "the old rows stay";
    }
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Confirmação"_s);
    PermissoesSessao.setBit(287, true);

    // the view failing: the transaction's text in Portuguese, the old rows kept
    erros = std::make_unique<TfrmMsgDBError>();
    erros->FormCreate();
    QStringList mostrados;
    // The runner takes the place of the modal loop, so no dialog waits for a user. It keeps the
    // text of the database error dialog only and accepts whatever is shown.
    SetModalRunner([&mostrados](QDialog &d) {
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
            mostrados << f->TextoExibido();
        return int(QDialog::Accepted);
    });
    // Renaming keeps the real view for later. The replacement has the same columns but a NULL
    // filcxg in every row, so the rebuild fails on its data and not on a missing view.
    suite->Exec(u"ALTER VIEW tv_cxg RENAME TO tv_cxg_guardada;"
                u"CREATE VIEW tv_cxg AS SELECT filmat, codmat, codcor, codtam, CAST(NULL AS char(3)) AS filcxg,"
                u" codcxg, corcxg, tamcxg FROM tv_cxg_guardada;"_s);
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    Clica("sbGerarSug");
    // The real view is put back before any assertion, since a fatal one would leave the test and
    // the rest of the suite would run on the broken view.
    suite->Exec(u"DROP VIEW tv_cxg; ALTER VIEW tv_cxg_guardada RENAME TO tv_cxg;"_s);
    // The error may arrive through the dialog or through the answerer. The answerer's first text
    // is the confirmation question, so it is skipped, and exactly one message must remain.
    const QStringList vistos = mostrados + respostas.Texts().mid(1);
    ASSERT_EQ(vistos.size(), 1) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_TRUE(vistos.first().startsWith(u"Não foi possível completar a Transação. Erro: "_s))
        << vistos.first().toStdString();
    // "violates" is the server's English wording for a broken constraint; finding it would mean
    // the raw text reached the user.
    EXPECT_FALSE(vistos.first().contains(u"violates"_s)) << vistos.first().toStdString();
    EXPECT_TRUE(Resumo().startsWith(u"1/"_s));
    EXPECT_FALSE(SharedDatabase().InTransaction());

    // Yes: rebuilt whole, as the second station sees it
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    Clica("sbGerarSug");
    EXPECT_EQ(respostas.Texts().value(1), u"Concluído. Sugestões Geradas."_s);
    const QString resumo = Resumo();
    // Equal halves mean one stored row for each row of the view. The check on product 70 further
    // down rules out a match of zero with zero.
    EXPECT_EQ(resumo.section(u'/', 0, 0), resumo.section(u'/', 1, 1));
    EXPECT_EQ(B(u"SELECT count(*) FROM tr_cxg WHERE codmat = '    9'"_s), u"0"_s);
    EXPECT_EQ(B(u"SELECT count(*) FROM tr_cxg WHERE codmat = '   70'"_s),
              B(u"SELECT count(*) FROM tv_cxg WHERE codmat = '   70'"_s));
    EXPECT_NE(B(u"SELECT count(*) FROM tr_cxg WHERE codmat = '   70'"_s), u"0"_s);
    EXPECT_FALSE(TfrmProduto::ProdutoNovo);
}

TEST_F(SugestoesTest, TwoStationsRebuildingAtOnceLeaveOneCopyAndAnOpenTransactionKeepsItsOwnEnd)
{
    suite->Exec(QString::fromUtf8(kListas70) + QString::fromUtf8(kRegras));
    // station A has rebuilt inside its transaction and not yet committed
    auto transacao = std::make_unique<UnitOfWork>(*estacao);
    TfrmProduto::GeraSugestoesVenda(*estacao);
    EXPECT_TRUE(estacao->InTransaction()) << "a savepoint, not this command's commit";
    // station B rebuilds meanwhile: it waits for A's lock, then rebuilds from what A left
    testdb::OutraSessao b(suite->Name(), [](Connection &c) {
        TfrmProduto::GeraSugestoesVenda(c);
        return Valor(c, u"SELECT count(*) FROM tr_cxg"_s);
    });
    // A must not commit until B is seen waiting; otherwise B could start after the commit and the
    // two rebuilds would never overlap.
    ASSERT_TRUE(b.EsperaUmBloqueio(suite->Db()));
    transacao->Commit();
    transacao.reset();
    const QString porB = b.Resultado();
    const QString total = Valor(suite->Db(), u"SELECT count(*) FROM tv_cxg"_s);
    // If B added its rows beside those A had committed, this count would be twice the total.
    EXPECT_EQ(porB, total);
    EXPECT_EQ(Valor(suite->Db(), u"SELECT count(*) FROM tr_cxg"_s), total) << "one copy of the rows";
}

} // namespace
} // namespace produto
