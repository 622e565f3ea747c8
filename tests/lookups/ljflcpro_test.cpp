// The product lookup, offscreen, on the demo store: the direct hit (the auxiliary product never
// found), the checks of the search in their order, the slow-search rule, the reference mode
// that hides the other groups, words, grade, supplier and positive-stock filters, quotes, and
// the result closed with the dialog.
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljdlcpro.h"
#include "lookups/ljflcpro.h"
#include "lookups/ljlocalizadores.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

using namespace Qt::StringLiterals;

// Runs the product search form against a real demo database, with dialogs driven by a callback and
// message boxes answered from a script. A test installs a callback with AoMostrar and then calls
// LocalizaProduto; an empty key gives no direct hit, so the dialog opens and the callback works on
// it while it is visible. Results are read from the data module's query rather than from the grid.
// The database belongs to the whole suite, while the form and data module are new for each test,
// so a test that changes a row has to put it back itself.
class AchaProTest : public LocalizadorTeste<TfrmAchaPro> {
protected:
    static void SetUpTestSuite()
    {
        CriaSuite(u"acha_pro"_s, {"db/demo/070_loja_demo.sql", "db/demo/105_etiquetas.sql",
                                  "db/demo/135_referencias_grade.sql"});
    }
    void SetUp() override
    {
        // Type 1 gives the SQL form this server accepts, and type 0 gives the Oracle one, as the
        // last steps of FiltersFindTheProducts show. The setting and the work branch are globals,
        // so they are set before a search can read them.
        DefineTipoBanco(1);
        UsuarioApelido = u"TESTE"_s;
        FilialTrabalho = u"001"_s;
        dm = new TdmAchaPro(suite->Db());
        form = new TfrmAchaPro;
        form->resize(1200, 680);
    }
    void TearDown() override
    {
        // The runner still holds a callback whose captured locals died with the test body, so it
        // goes first. The data module was created before the form and is deleted after it.
        SetModalRunner(nullptr);
        delete form;
        delete dm;
        DefineTipoBanco(0);
    }

    void Digita(const char *edit, const QString &texto) { W<QLineEdit>(edit)->setText(texto); }
    void Marca(const char *caixa, bool on = true) { W<QCheckBox>(caixa)->setChecked(on); }
    // The product codes of the result (sorted).
    QStringList Produtos()
    {
        QStringList r;
        Query &q = dm->qrDin_Produto();
        if (!q.Active())
            return r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(u"CODMAT"_s).AsString().trimmed();
        // The loop leaves the query at its end. Going back to the first row lets a later OK take a
        // real record.
        q.First();
        r.sort();
        return r;
    }
    QStringList Pesquisa(bool respondeSim = true)
    {
        // Starts each search with an empty message record, so Texts() afterwards holds this search
        // only. The queued 6 is the "yes" to the slow-search question, which a broad filter such
        // as a one-letter name start may raise.
        respostas.Clear();
        if (respondeSim)
            respostas.Queue(6);
        form->Pesquisar();
        return Produtos();
    }
    void Limpa()
    {
        // Combo boxes keep their value between cases; only the check boxes that switch them on are
        // cleared. ckGrafia is left alone too, so a caller that depends on it must set it.
        for (QLineEdit *e : form->findChildren<QLineEdit *>())
            if (!e->isReadOnly())
                e->clear();
        for (QCheckBox *c : form->findChildren<QCheckBox *>())
            if (c->objectName() != u"ckGrafia"_s)
                c->setChecked(false);
        W<QRadioButton>("rbTodos")->setChecked(true);
    }
    QStringList Consulta(const QString &sql)
    {
        // Goes straight to the database without the form, which gives an expected result
        // independent of the search's own SQL. Only the first column is read, trimmed and sorted
        // the same way as Produtos() so the two lists compare directly.
        Query q(&suite->Db());
        q.SQL() << sql;
        q.Open();
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.Fields(0).AsString().trimmed();
        r.sort();
        return r;
    }

    ScriptedAnswerer respostas;
    TdmAchaPro *dm = nullptr;
};

TEST_F(AchaProTest, TheDirectHitNeverFindsTheAuxiliaryProduct)
{
    // The callback does nothing, so a dialog that opens ends without a choice. The counter
    // mostrado then tells the two paths apart: 0 for a direct hit, 1 when the window was needed.
    AoMostrar([](QDialog &) {});
    struct Caso {
        const char *nota;
        QString filmatAux, codmatAux;   // empty: NULL
        QString filmat, codmat;
        bool achou;
    };
    // The third and fourth rows ask for the same key, 001 and "    3". With the auxiliary branch
    // set to 001 it is refused; with that branch NULL the auxiliary product counts as 000 and "
    // 3", so the asked key no longer matches it and is found.
    const Caso casos[] = {
        {"existing product", {}, {}, u"001"_s, u"    1"_s, true},
        {"unpadded code is another key", {}, {}, u"001"_s, u"1"_s, false},
        {"auxiliary product", u"001"_s, u"    3"_s, u"001"_s, u"    3"_s, false},
        {"auxiliary without branch is branch 000", {}, u"    3"_s, u"001"_s, u"    3"_s, true},
        {"blank part", {}, {}, u"001"_s, u"  "_s, false},
        {"quote in the key", {}, {}, u"0'1"_s, u"    1"_s, false},
    };
    for (const Caso &c : casos) {
        suite->Exec(u"UPDATE tt_cfg SET filmat_aux = %1, codmat_aux = %2"_s.arg(
            c.filmatAux.isEmpty() ? u"NULL"_s : u"'"_s + c.filmatAux + u"'"_s,
            c.codmatAux.isEmpty() ? u"NULL"_s : u"'"_s + c.codmatAux + u"'"_s));
        mostrado = 0;
        // LocalizaProduto takes both parts by reference, so copies are passed. The key must come
        // back unchanged both on a hit and when the dialog closes without a choice.
        QString f = c.filmat, k = c.codmat;
        EXPECT_EQ(form->LocalizaProduto(f, k), c.achou) << c.nota;
        EXPECT_EQ(f + k, c.filmat + c.codmat) << c.nota;
        EXPECT_EQ(mostrado, c.achou ? 0 : 1) << c.nota;
    }
    // the auxiliary product is not listed by a search either
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = '001', codmat_aux = '    3'"_s);
    QStringList vistos;
    AoMostrar([&](QDialog &) {
        Digita("edProdutoInicia", u"B"_s);
        vistos = Pesquisa();
    });
    // Both parts are empty, which forces the dialog open and so runs the callback that fills
    // vistos.
    QString f, k;
    form->LocalizaProduto(f, k);
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = NULL, codmat_aux = NULL"_s);
    EXPECT_EQ(vistos, QStringList{u"8"_s});   // the shorts; the cap (3) is the auxiliary one

    // a service's key is taken whatever the type flags
    suite->Exec(u"UPDATE tt_pro SET tippro = '1' WHERE codmat = '    6'"_s);
    f = u"001"_s;
    k = u"    6"_s;
    // The search above opened the dialog, so the count restarts here; the check after the two
    // calls then covers both of them.
    mostrado = 0;
    EXPECT_TRUE(form->LocalizaProduto(f, k, true, false));
    EXPECT_TRUE(LocalizaProduto(f, k, true, false));   // through the program's entry
    suite->Exec(u"UPDATE tt_pro SET tippro = '0' WHERE codmat = '    6'"_s);
    EXPECT_EQ(mostrado, 0);
}

TEST_F(AchaProTest, ChecksInTheirOrderAndTheSlowSearchRule)
{
    AoMostrar([&](QDialog &) {
        struct Caso {
            const char *nota;
            std::function<void()> prepara;
            QStringList mensagens;
            bool pesquisou;
        };
        // A ticked department with a value passes the "empty" check, so the only thing left to
        // stop this search is the slow-search question.
        auto depto = [&] { Marca("CheckBoxDepto"); DefineValorComboDominio(W<QComboBox>("ComboDepto"), u"1"_s); };
        // A filter made of two parts needs both: a producer branch without its code is refused,
        // and so is a supplier code without its branch. Positive stock alone does not count as a
        // condition. One six-letter name start still asks, while three starts of three letters in
        // different fields do not.
        const Caso casos[] = {
            {"basic reference empty", [&] { Marca("ckREFBAS"); }, {u"Entre com o código da referência básica do Produto."_s}, false},
            {"producer without code", [&] { Marca("CheckBoxMarca"); DefineValorComboDominio(W<QComboBox>("edMarcaFil"), u"001"_s); },
             {u"Entre com o produtor."_s}, false},
            {"classification empty", [&] { Marca("ck_cla"); }, {u"Entre com a classe."_s}, false},
            {"controlled product empty", [&] { Marca("ck_lpc"); }, {u"Entre com o produto controlado."_s}, false},
            {"department empty", [&] { Marca("CheckBoxDepto"); }, {u"Entre com o departamento."_s}, false},
            {"class named by its label", [&] { Marca("CheckBoxClasse1"); }, {u"Entre com a classe LINHA."_s}, false},
            {"class without a label", [&] { Marca("CheckBoxClasse2"); }, {u"Entre com a classe 2."_s}, false},
            {"grade reference empty", [&] { Marca("CheckBoxRef"); }, {u"Entre com a referência de grade."_s}, false},
            {"sale reference empty", [&] { Marca("ckREFEAN"); }, {u"Entre com a referência de venda."_s}, false},
            {"supplier without branch", [&] { Marca("ckFornecedor"); Digita("edCodFor", u"   101"_s); },
             {u"Entre com o fornecedor."_s}, false},
            {"only positive stock", [&] { Marca("Ck_estPos"); },
             {u"Preencha pelo menos uma das condições ao lado antes de iniciar a pesquisa."_s}, false},
            {"a six-letter name start alone asks (no)", [&] { Digita("edProdutoInicia", u"CAMISE"_s); respostas.Queue(7); },
             {u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s}, false},
            {"a department alone asks (yes)", [&] { depto(); respostas.Queue(6); },
             {u"Esta pesquisa fará uma busca demorada. Confirma mesmo assim?"_s}, true},
            {"name, especificação and brand starts of three do not ask",
             [&] { Digita("edProdutoInicia", u"CAM"_s); Digita("ed_EspIni", u"MAL"_s); Digita("edMarIni", u"ARA"_s); }, {}, true},
            {"reference mode does not ask", [&] { Marca("CheckBoxRef"); Digita("edReferencia", u"CAM100-PT-P"_s); }, {}, true},
        };
        for (const Caso &c : casos) {
            Limpa();
            respostas.Clear();
            // Closed before each case so that Active() afterwards speaks for this search and not
            // for the one before.
            dm->qrDin_Produto().Close();
            // Runs after the answers are cleared, because some cases queue their own reply: 7 for
            // no, 6 for yes.
            c.prepara();
            form->Pesquisar();
            EXPECT_EQ(respostas.Texts(), c.mensagens) << c.nota;
            // The only text here starting with "Esta" is the slow-search question, which has its
            // own caption; the refusals share "Aviso".
            for (const MessageRequest &m : respostas.Shown())
                EXPECT_EQ(m.caption, m.text.startsWith(u"Esta"_s) ? u"Pesquisa de produto"_s : u"Aviso"_s) << c.nota;
            EXPECT_EQ(dm->qrDin_Produto().Active(), c.pesquisou) << c.nota;
        }
        // The last case did search and its query is still open, so this reads the result of the
        // reference CAM100-PT-P.
        EXPECT_EQ(Produtos(), QStringList{u"1"_s});
    });
    QString f, k;
    form->LocalizaProduto(f, k);
}

TEST_F(AchaProTest, FiltersFindTheProducts)
{
    // The expected list for the positive-stock case is computed from the stock rows of branch 001,
    // the work branch set in SetUp, with the same "C" name start that the case types.
    const QStringList positivos = Consulta(
        u"SELECT DISTINCT ltrim(s.codmat) FROM tt_sal s JOIN tt_pro p ON p.filmat = s.filmat AND p.codmat = s.codmat"
        u" WHERE s.codfil = '001' AND s.codmul = 0 AND s.qtdest > 0 AND p.desmat LIKE 'C%'"_s);
    // With an empty list the positive-stock case would expect no products and could pass without
    // showing that the filter finds anything.
    ASSERT_FALSE(positivos.isEmpty());
    struct Caso {
        const char *nota;
        std::function<void()> prepara;
        QStringList produtos;
    };
    // The two "BASICA" rows differ only in ckGrafia: ticked finds product 1, unticked finds
    // nothing. The hidden-situation row uses CAM100-PT-P, which finds product 1 under rbTodos, so
    // its empty result comes from rbDesativados still applying after reference mode hides that
    // group.
    const Caso casos[] = {
        {"name with a quote", [&] { Digita("edProdutoInicia", u"COPO D'AGUA"_s); }, {u"7"_s}},
        {"name contains", [&] { Digita("edProdutoCom", u"JEANS"_s); }, {u"2"_s}},
        {"basic reference pattern", [&] { Marca("ckREFBAS"); Digita("edREFBAS", u"C%"_s); }, {u"1"_s, u"2"_s, u"7"_s}},
        {"words, spelling ignored", [&] { Digita("edFonetica", u"BASICA"_s); }, {u"1"_s}},
        {"words as written", [&] { Digita("edFonetica", u"BASICA"_s); Marca("ckGrafia", false); }, {}},
        {"division long name", [&] { Digita("edDivisao", u"AZUL%"_s); }, {u"2"_s}},
        {"subdivision", [&] { Digita("edSubdivisao", u"CAIXA%"_s); }, {u"5"_s}},
        {"supplier", [&] { Marca("ckFornecedor"); DefineValorComboDominio(W<QComboBox>("edFilFor"), u"001"_s); Digita("edCodFor", u"   102"_s); },
         {u"2"_s}},
        {"grade reference", [&] { Marca("CheckBoxRef"); Digita("edReferencia", u"COP'700"_s); }, {u"7"_s}},
        {"sale reference", [&] { Marca("ckREFEAN"); Digita("edREFEAN", u"2000000000015"_s); }, {u"1"_s}},
        {"hidden situation still filters",
         [&] { W<QRadioButton>("rbDesativados")->setChecked(true); Marca("CheckBoxRef"); Digita("edReferencia", u"CAM100-PT-P"_s); }, {}},
        {"positive stock in the work branch", [&] { Digita("edProdutoInicia", u"C"_s); Marca("Ck_estPos"); }, positivos},
    };
    AoMostrar([&](QDialog &) {
        for (const Caso &c : casos) {
            Limpa();
            // Ticked before prepara so that the "as written" case can untick it again.
            Marca("ckGrafia");
            c.prepara();
            EXPECT_EQ(Pesquisa(), c.produtos) << c.nota << "\n" << form->TextoPesquisa().toStdString();
            // Only the last message is compared, since the slow-search question may come before
            // it. With no message at all, value(-1) yields an empty string and the check fails
            // instead of reading out of range.
            if (c.produtos.isEmpty())
                EXPECT_EQ(respostas.Texts().value(respostas.Texts().size() - 1), u"Nenhum produto satisfaz a condição."_s) << c.nota;
        }
        Limpa();
        Digita("edFonetica", u"D'AGUA"_s);
        Pesquisa();
        EXPECT_TRUE(form->TextoPesquisa().contains(u"FROM produtos_nomes(1, 'D''AGUA'))"_s)) << form->TextoPesquisa().toStdString();
        // From here the search is built in the Oracle form; TearDown sets the same value, so
        // nothing has to be restored.
        DefineTipoBanco(0);
        EXPECT_EQ(Pesquisa(false), QStringList());   // the Oracle form fails on this server; only its text matters
    });
    QString f, k;
    // The failing query may throw out of the callback and through LocalizaProduto. The exception
    // is swallowed because the check that follows needs only the text of the last search, in which
    // the apostrophe must be doubled.
    try {
        form->LocalizaProduto(f, k);
    } catch (...) {
    }
    EXPECT_TRUE(form->TextoPesquisa().contains(u"FROM TABLE (PRODUTOS_NOMES(1, 'D''AGUA')))"_s)) << form->TextoPesquisa().toStdString();
}

TEST_F(AchaProTest, ReferenceModeHidesTheOtherGroups)
{
    AoMostrar([&](QDialog &) {
        auto *nome = W<QGroupBox>("gbNome");
        auto *situacao = W<QGroupBox>("rgAtivos");
        Marca("ckREFEAN");
        // A child widget counts as visible only while its window is, so these checks belong inside
        // the callback. The later checks that the groups reappear also show that the window itself
        // was open.
        EXPECT_FALSE(nome->isVisible());
        EXPECT_FALSE(situacao->isVisible());
        EXPECT_FALSE(W<QGroupBox>("gbPalavras")->isVisible());
        Marca("CheckBoxRef");   // while "de Venda" is ticked: both end unticked
        EXPECT_FALSE(W<QCheckBox>("CheckBoxRef")->isChecked());
        EXPECT_FALSE(W<QCheckBox>("ckREFEAN")->isChecked());
        EXPECT_TRUE(nome->isVisible());
        EXPECT_TRUE(situacao->isVisible());
    });
    QString f, k;
    form->LocalizaProduto(f, k);
    EXPECT_EQ(mostrado, 1);
}

TEST_F(AchaProTest, OkGivesTheKeyAndTheResultIsClosedWithTheDialog)
{
    AoMostrar([&](QDialog &d) {
        QTest::keyClick(W<QLineEdit>("edProdutoInicia"), Qt::Key_F12);   // nothing chosen yet
        EXPECT_TRUE(respostas.Texts().isEmpty());   // OK is off without a result
        Digita("edProdutoInicia", u"CAL"_s);
        // A failed ASSERT leaves only this lambda; the test goes on after LocalizaProduto and its
        // key checks then fail too.
        ASSERT_EQ(Pesquisa(), QStringList{u"2"_s});
        W<QPushButton>("bt_MostraSaldo")->click();
        EXPECT_TRUE(W<QWidget>("pn_Saldo")->isVisible());
        SalvaTela(&d, u"frmAchaPro"_s);
        // F12 on the grid accepts the current row, which Produtos() left at the first record. The
        // branch "001" and the padded code "    2" join to "001    2".
        QTest::keyClick(form->Grade(), Qt::Key_F12);
    });
    QString f, k;
    EXPECT_TRUE(form->LocalizaProduto(f, k));
    EXPECT_EQ(f + k, u"001    2"_s);
    EXPECT_FALSE(dm->qrDin_Produto().Active());
    EXPECT_FALSE(W<QWidget>("pn_Saldo")->isVisible());
}
