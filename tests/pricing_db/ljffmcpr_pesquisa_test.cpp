// The search of the price formation screen against the real server: each filter narrows the
// list as its condition says, the checks stop the search with their texts, and the average
// cost of every listed item and branch is refreshed once, committed before the list is read
// (a savepoint of a transaction found open; an error undoes it all and reaches the error form).
#include "formacao_fixture.h"

#include "foundation/ljfmsger.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/unitofwork.h"
#include "pricing/ljdfmcpr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Drives the price formation screen against one database shared by the whole class and compares
// what the screen lists, says and writes. A test builds a Tela, sets its widgets, calls
// btPesquisarClick() directly, then reads the rows through Filtradas(), the messages through
// respostas and the average-cost calls through Chamadas(). The database outlives the single test
// and SetUp() empties just the call log, so a test that adds purchases has to delete them itself.
// The screen and Chamadas() use different sessions, so a call shows up there once the screen's
// transaction has committed.
class FormacaoPrecoPesquisa : public ::testing::Test {
protected:
    // The routine created here logs its five arguments and returns 0, so a test sees which items
    // were refreshed without depending on a computed cost. It raises for item '  909' while some
    // row has falha = true. Its own inserts leave falha at the default false, so logging a call
    // does not arm the error.
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"formacao_pesquisa"_s);
        suite->Exec(QString::fromUtf8(formacao::kLojaFormacao));
        suite->Exec(QString::fromUtf8(formacao::kCasosFiltro));
        // the average-cost routine of this database writes down each call
        suite->Exec(u"CREATE TABLE tt_chamadas_cm (args text, falha boolean DEFAULT false);"
                    u"CREATE OR REPLACE FUNCTION calculacustomedio(p_codfil text, p_filmat text, p_codmat text,"
                    u" p_codcor text, p_codtam text) RETURNS numeric LANGUAGE plpgsql AS $$ BEGIN"
                    u" INSERT INTO tt_chamadas_cm (args) VALUES (concat_ws('|', p_codfil, p_filmat, p_codmat, p_codcor, p_codtam));"
                    u" IF p_codmat = '  909' AND EXISTS (SELECT 1 FROM tt_chamadas_cm WHERE falha) THEN"
                    u"  RAISE EXCEPTION 'custo medio indisponivel'; END IF;"
                    u" RETURN 0; END $$;"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    // This also removes a row with falha = true left by an earlier test, which would make the
    // routine raise on item 909 in the next search.
    void SetUp() override { suite->Exec(u"DELETE FROM tt_chamadas_cm"_s); }
    // One entry per logged call, such as "001|001|  908|9101|9111", sorted so that the order of
    // the calls does not matter. concat_ws skips nulls, so a null argument would give a shorter
    // entry rather than an empty place.
    QStringList Chamadas() { return formacao::Coluna(suite->Geral(), u"SELECT args FROM tt_chamadas_cm ORDER BY args"_s); }

    static DatabaseSuite *suite;
    formacao::Estacao estacao;
    ScriptedAnswerer respostas;
};
DatabaseSuite *FormacaoPrecoPesquisa::suite = nullptr;

// The listed rows of items 908 and 909, as "DOCUME CODMAT CODPRE".
QStringList Filtradas(const formacao::Tela &t)
{
    QStringList out;
    // The spaces on both sides make the item number match as a whole field, so a number that
    // merely contains 908 is not taken. The shop's other items are dropped, which keeps the
    // expected lists short.
    for (const QString &l : t.Linhas())
        if (l.contains(u" 908 "_s) || l.contains(u" 909 "_s))
            out << l;
    // The sort goes by character code, not by number: V-5, V-6, V0, V10, V11. Expected lists have
    // to be written in that same order, because they are compared element by element.
    out.sort();
    return out;
}

// Chooses by the data behind the entry, not its text. findData() gives -1 for a value the combo
// lacks, which leaves nothing selected instead of failing here.
void EscolheDado(QComboBox *c, const QVariant &dado) { c->setCurrentIndex(c->findData(dado)); }

} // namespace

TEST_F(FormacaoPrecoPesquisa, EachFilterNarrowsTheListAsItsConditionSays)
{
    struct Caso {
        const char *descricao;
        std::function<void(formacao::Tela &)> filtro;
        QStringList esperadas;
    };
    // "S" keeps just the named table and "E" lists the others. With "E" the deactivated table 93
    // is listed too, unlike in the default search. An empty name leaves the second combo as it is.
    const auto tabela = [](formacao::Tela &t, const char *selecao, const QString &nome = QString()) {
        EscolheDado(t.W<QComboBox>("cmbSelecionaTabela"), QString::fromLatin1(selecao));
        if (!nome.isEmpty())
            t.W<QComboBox>("cmbTabelaPrecos")->setCurrentIndex(t.W<QComboBox>("cmbTabelaPrecos")->findText(nome));
    };
    const auto documento = [](formacao::Tela &t, const QString &serie, const QString &subserie, const QString &numero) {
        t.W<QCheckBox>("chkDocumento")->setChecked(true);
        t.Digita("edCODFIL", u"001"_s);
        t.Digita("edCODSER", serie);
        t.Digita("edSUBSER", subserie);
        t.Digita("edNUMNOT", numero);
    };
    // The start is a reduction whichever sign it is typed with: 5 and -5 both put the lower limit
    // at -5, so V-5 is listed and V-6 is not. The end keeps its sign, so 10 admits V10 and stops
    // V11.
    const auto variacao = [](formacao::Tela &t, const QString &de, const QString &ate) {
        t.Digita("dbPercIni", de);
        t.Digita("dbPercFim", ate);
    };
    // The unfiltered content of table 91, seven rows. The cases below narrow the search to this
    // table so that a row missing from their lists was removed by the filter under test.
    const QStringList tabela91Todas = {u"ANTERIOR 909 91"_s, u"ULTIMA 909 91"_s, u"V-5 908 91"_s, u"V-6 908 91"_s,
                                       u"V0 908 91"_s,       u"V10 908 91"_s,    u"V11 908 91"_s};
    const Caso casos[] = {
        {"the active tables (the default): 93 is deactivated; the purchase that keeps its cost is left out", {},
         {u"ANTERIOR 909 91"_s, u"ULTIMA 909 91"_s, u"V-5 908 91"_s, u"V-5 908 92"_s, u"V-6 908 91"_s,
          u"V-6 908 92"_s, u"V0 908 91"_s, u"V0 908 92"_s, u"V10 908 91"_s, u"V10 908 92"_s, u"V11 908 91"_s,
          u"V11 908 92"_s}},
        {"only table 91", [&](formacao::Tela &t) { tabela(t, "S", u"TABELA VAREJO"_s); }, tabela91Todas},
        {"every table but 91",
         [&](formacao::Tela &t) { tabela(t, "E", u"TABELA VAREJO"_s); },
         {u"V-5 908 92"_s, u"V-5 908 93"_s, u"V-6 908 92"_s, u"V-6 908 93"_s, u"V0 908 92"_s, u"V0 908 93"_s,
          u"V10 908 92"_s, u"V10 908 93"_s, u"V11 908 92"_s, u"V11 908 93"_s}},
        {"variation 5 to 10: PERDIF from -5 to 10",
         [&](formacao::Tela &t) {
             tabela(t, "S", u"TABELA VAREJO"_s);
             variacao(t, u"5"_s, u"10"_s);
         },
         {u"ANTERIOR 909 91"_s, u"ULTIMA 909 91"_s, u"V-5 908 91"_s, u"V0 908 91"_s, u"V10 908 91"_s}},
        {"variation -5 to 10 is the same",
         [&](formacao::Tela &t) {
             tabela(t, "S", u"TABELA VAREJO"_s);
             variacao(t, u"-5"_s, u"10"_s);
         },
         {u"ANTERIOR 909 91"_s, u"ULTIMA 909 91"_s, u"V-5 908 91"_s, u"V0 908 91"_s, u"V10 908 91"_s}},
        {"variation from 5 with the end emptied: no upper limit",
         [&](formacao::Tela &t) {
             // V11 comes in because the upper limit is gone, while V-6 stays out because the lower
             // limit of -5 still holds.
             tabela(t, "S", u"TABELA VAREJO"_s);
             variacao(t, u"5"_s, QString());
         },
         {u"ANTERIOR 909 91"_s, u"ULTIMA 909 91"_s, u"V-5 908 91"_s, u"V0 908 91"_s, u"V10 908 91"_s,
          u"V11 908 91"_s}},
        {"series 1 finds the stored \"1 \"; the blank sub-series is compared as none",
         [&](formacao::Tela &t) {
             tabela(t, "S", u"TABELA VAREJO"_s);
             documento(t, u"1"_s, QString(), u"303"_s);
         },
         {u"V0 908 91"_s}},
        {"a sub-series typed",
         [&](formacao::Tela &t) {
             // Same series and number as the case before, and a different purchase: 303 exists
             // once without a sub-series (V0) and once with A (V10). The blank search returned V0
             // alone, so a blank field means "no sub-series" and not "whichever sub-series".
             tabela(t, "S", u"TABELA VAREJO"_s);
             documento(t, u"1"_s, u"A"_s, u"303"_s);
         },
         {u"V10 908 91"_s}},
        {"\"Última\": only the purchase the item points to",
         [&](formacao::Tela &t) {
             tabela(t, "S", u"TABELA VAREJO"_s);
             t.W<QRadioButton>("rbUltima")->setChecked(true);
         },
         {u"ULTIMA 909 91"_s}},
        {"\"Data de Formação\": items formed before the date",
         [&](formacao::Tela &t) {
             tabela(t, "S", u"TABELA VAREJO"_s);
             t.W<QCheckBox>("cb_formacao")->setChecked(true);
             t.W<QDateEdit>("ed_anterior")->setDate(QDate(2026, 1, 1));
         },
         {u"ANTERIOR 909 91"_s, u"ULTIMA 909 91"_s}},
        {"the registration's rows",
         [&](formacao::Tela &t) {
             tabela(t, "S", u"TABELA VAREJO"_s);
             t.W<QRadioButton>("rbCadastro")->setChecked(true);
         },
         {u"CADASTRO 909 91"_s}},
    };
    // A new screen for each case keeps one case's filters from leaking into the next. The recorded
    // messages are printed on a mismatch, since a search stopped by a check would otherwise show
    // up as nothing more than an empty list.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        respostas.Clear();
        formacao::Tela t;
        t.form->show();
        // The default case has no filter function, and calling an empty std::function throws.
        if (c.filtro)
            c.filtro(t);
        t.form->btPesquisarClick();
        EXPECT_EQ(Filtradas(t), c.esperadas) << respostas.Texts().join(u'|').toStdString();
    }

    // an apostrophe typed into a filter is a character like any other
    respostas.Clear();
    formacao::Tela t;
    t.form->show();
    // Both values hold an apostrophe that would end a quoted SQL literal early if it were pasted
    // into the statement. The expected outcome is the ordinary "nothing found" message, which
    // shows that the statement ran and simply matched no purchase.
    documento(t, u"1"_s, u"'"_s, u"3'03"_s);
    t.form->btPesquisarClick();
    EXPECT_FALSE(t.Itens().Active());
    EXPECT_EQ(respostas.Texts().last(), u"Nenhuma compra satisfaz a condição!"_s);
}

TEST_F(FormacaoPrecoPesquisa, SearchesOnOneScreenFollowTheValuesTypedEachTime)
{
    // the same filters with other values, the list left with Esc in between: the list follows
    // what was typed last, and the server keeps the one statement it prepared for the list
    // instead of a new one per search
    formacao::Tela t;
    t.form->show();
    EscolheDado(t.W<QComboBox>("cmbSelecionaTabela"), u"S"_s);
    t.W<QComboBox>("cmbTabelaPrecos")->setCurrentIndex(t.W<QComboBox>("cmbTabelaPrecos")->findText(u"TABELA VAREJO"_s));
    t.W<QCheckBox>("chkDocumento")->setChecked(true);
    t.Digita("edCODFIL", u"001"_s);
    t.Digita("edCODSER", u"1"_s);
    // The third number matches nothing and the fourth is valid again, so the run also covers a
    // search that follows an empty one on the same screen.
    const struct {
        QString numero;
        QStringList esperadas;
    } buscas[] = {
        {u"301"_s, {u"V-6 908 91"_s}},
        {u"303"_s, {u"V0 908 91"_s}},
        {u"3'03"_s, {}},
        {u"302"_s, {u"V-5 908 91"_s}},
    };
    // Created before the first search so that its count covers all four. Values written into the
    // SQL text would make a different statement for each number; the expected count of 1 holds
    // while the text stays the same and just the parameters change.
    const testdb::PreparedRuns preparadas(suite->Db());
    for (const auto &b : buscas) {
        SCOPED_TRACE(b.numero.toStdString());
        respostas.Clear();
        // After the 3'03 search the list is closed and the screen is already at its filters, so no
        // Esc is sent before 302.
        if (t.Itens().Active())   // back to the filters: Esc on the list, and Yes
            QTest::keyClick(t.Grade(), Qt::Key_Escape);
        t.Digita("edNUMNOT", b.numero);
        t.form->btPesquisarClick();
        // A closed list counts as no rows, which is what the 3'03 search is compared with.
        EXPECT_EQ(t.Itens().Active() ? Filtradas(t) : QStringList(), b.esperadas)
            << respostas.Texts().join(u'|').toStdString();
    }
    EXPECT_EQ(preparadas.Since(u"%TT_CLI CLI%"_s).statements, 1);
}

// The whole list of messages is compared, so both the texts and their order matter. Where the
// slow-search question comes first, it was accepted and a later check stopped the search. A check
// listed without it stopped the search before the question was asked.
TEST_F(FormacaoPrecoPesquisa, ChecksStopTheSearchWithTheirTexts)
{
    struct Caso {
        const char *descricao;
        std::function<void(formacao::Tela &)> estado;
        QStringList textos;
    };
    const QString demorada = u"Esta pesquisa poderá fazer uma busca demorada.\r\nConfirma mesmo assim?"_s;
    const Caso casos[] = {
        {"the simulation switched off in the database",
         [](formacao::Tela &t) {
             // The simulation box is enabled under the registration origin and disabled under the
             // purchases, so the origin is chosen first. The same goes for the order in which a
             // user could reach this state.
             t.W<QRadioButton>("rbCadastro")->setChecked(true);
             t.W<QCheckBox>("cdPorSimulacao")->setChecked(true);
         },
         {u"Formação por Preço Simulado não está ativada na base.\r\nPara ativá-la é necessário ir em: \r\nLJConfig "
          u">>> Outros >>> Ambiente >>> Guia \"Produto\" >>> Guia \"Formação de Preço de Venda\"\r\ne habilitar "
          u"opção \"Habilitar Formação por Preço Simulado\""_s}},
        {"an invalid period of the cost update",
         [](formacao::Tela &t) {
             t.W<QRadioButton>("rbCadastro")->setChecked(true);
             t.W<QCheckBox>("cbDtAtualizacao")->setChecked(true);
             // The period starts on 2 May and ends on 1 May, so it is reversed by a single day.
             t.W<QDateEdit>("edInicial")->setDate(QDate(2026, 5, 2));
             t.W<QDateEdit>("edFinal")->setDate(QDate(2026, 5, 1));
         },
         {u"No filtro \"Data de atualização do custo\" o período informado é inválido!"_s}},
        {"a department ticked without one chosen", [](formacao::Tela &t) { t.W<QCheckBox>("CheckBoxDepto")->setChecked(true); },
         {u"Preencha o campo departamento do produto!"_s}},
        {"the slow search declined",
         [this](formacao::Tela &) { respostas.Queue(7); }, {demorada}},
        {"a supplier ticked without its code",
         [](formacao::Tela &t) { t.W<QCheckBox>("CheckBoxPar")->setChecked(true); }, {u"Preencha os dados do parceiro!"_s}},
        {"a product ticked without its code", [](formacao::Tela &t) { t.W<QCheckBox>("CheckProduto")->setChecked(true); },
         {demorada, u"Preencha os dados do produto!"_s}},
        {"a reference ticked and blank", [](formacao::Tela &t) { t.W<QCheckBox>("CheckBoxGrade")->setChecked(true); },
         {demorada, u"Preencha a referência do item de grade!"_s}},
        {"the registration without a row",
         [](formacao::Tela &t) {
             // This case passes the checks and does search, but no item was formed before the year
             // 2000. The loop still expects no logged call, so a search without rows must not
             // refresh a cost.
             t.W<QRadioButton>("rbCadastro")->setChecked(true);
             t.W<QCheckBox>("cb_formacao")->setChecked(true);
             t.W<QDateEdit>("ed_anterior")->setDate(QDate(2000, 1, 1));
         },
         {demorada, u"Nenhum produto satisfaz a condição!"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        // Cleared before the screen is built, so a message raised while it is shown or filled
        // counts as well and breaks the comparison.
        respostas.Clear();
        formacao::Tela t;
        t.form->show();
        c.estado(t);
        t.form->btPesquisarClick();
        EXPECT_EQ(respostas.Texts(), c.textos);
        EXPECT_FALSE(t.Itens().Active());
        EXPECT_TRUE(Chamadas().isEmpty());
    }

    // the product screen's search asks nothing; the flag goes with the cleared screen
    respostas.Clear();
    QString pedido;
    // Replaces the product lookup with one that notes the codes it receives and accepts them
    // unchanged, so the test sees exactly what the screen asked for.
    LocalizadoresPrograma().LocalizaProduto = [&pedido](QString &filmat, QString &codmat, bool, bool) {
        pedido = filmat + u'|' + codmat;
        return true;
    };
    // The lookup is shared by the program and its lambda refers to the local pedido, so it must be
    // removed before pedido goes. Locals are destroyed in reverse order: first the screen, then
    // this guard, then pedido.
    const auto semProduto = qScopeGuard([] { LocalizadoresPrograma().LocalizaProduto = nullptr; });
    formacao::Tela t;
    t.W<QCheckBox>("CheckProduto")->setChecked(true);
    t.form->show();
    EscolheDado(t.W<QComboBox>("EdtFilialPro"), u"001"_s);
    t.Digita("comboDlgcodigo", u"909"_s);
    // The typed 909 reaches the lookup padded on the left to five characters, the form in which
    // item codes are stored, together with the branch chosen in the combo.
    EXPECT_EQ(pedido, u"001|  909"_s);
    EXPECT_EQ(t.W<QLineEdit>("edtproduto")->text(), u"PRODUTO 909"_s);
    t.W<QRadioButton>("rbCadastro")->setChecked(true);
    // setChecked() does not emit clicked(), so the click handler of the origin is called by hand.
    t.form->OrigemDadosClick();
    // With this flag set the search goes through without the slow-search question, which the
    // ticked product brought up in the case above. LimpaTela() has to reset it, or the flag would
    // stay set for the next use of the screen.
    t.form->FormadoPeloCadastro = true;
    t.form->btPesquisarClick();
    EXPECT_EQ(Filtradas(t), QStringList{u"CADASTRO 909 91"_s}) << respostas.Texts().join(u'|').toStdString();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    t.form->LimpaTela();
    EXPECT_FALSE(t.form->FormadoPeloCadastro);
}

// A document whose sub-series was stored in blanks rather than null (as a text column keeps an
// empty one) is found by its series and number with the sub-series left blank.
TEST_F(FormacaoPrecoPesquisa, ABlankSubSeriesStoredInBlanksIsNoSubSeries)
{
    // The two purchases differ in how "no sub-series" is stored, three blanks in 309 and an empty
    // string in 310. Their separate numbers let each search find just its own row. Series and
    // number are stored padded, while the test types them bare.
    suite->Exec(u"INSERT INTO tw_fpv (codfil, sequen, codser, subser, numnot, numite, docume, filmat, codmat, codcor,"
                u" codtam, filfor, codfor, cusaqs, perdif, atucus, datcmp) VALUES ('001', '       309', '1 ', '   ',"
                u" '      309', 1, 'BRANCOS', '001', '  909', 9101, 9111, '001', '   901', 50, 0, 'T', DATE '2026-05-07'),"
                u" ('001', '       310', '1 ', '', '      310', 1, 'VAZIA', '001', '  909', 9101, 9111, '001',"
                u" '   901', 50, 0, 'T', DATE '2026-05-07')"_s);
    // The other tests compare every listed row of item 909, so these two purchases would turn up
    // in their lists if they stayed in the shared database. The guard removes them even when the
    // test ends early.
    const auto apaga = qScopeGuard([] { suite->Exec(u"DELETE FROM tw_fpv WHERE docume IN ('BRANCOS', 'VAZIA')"_s); });
    const std::pair<QString, QStringList> casos[] = {
        {u"309"_s, {u"BRANCOS 909 91"_s}},
        {u"310"_s, {u"VAZIA 909 91"_s}},
    };
    for (const auto &[numero, esperadas] : casos) {
        SCOPED_TRACE(numero.toStdString());
        respostas.Clear();
        formacao::Tela t;
        t.form->show();
        EscolheDado(t.W<QComboBox>("cmbSelecionaTabela"), u"S"_s);
        t.W<QComboBox>("cmbTabelaPrecos")->setCurrentIndex(t.W<QComboBox>("cmbTabelaPrecos")->findText(u"TABELA VAREJO"_s));
        t.W<QCheckBox>("chkDocumento")->setChecked(true);
        t.Digita("edCODFIL", u"001"_s);
        t.Digita("edCODSER", u"1"_s);
        t.Digita("edSUBSER", QString());
        t.Digita("edNUMNOT", numero);
        t.form->btPesquisarClick();
        EXPECT_EQ(Filtradas(t), esperadas) << respostas.Texts().join(u'|').toStdString();
    }
}

// The origin and the purchases of the purchase origin are two choices, each clicked with the
// mouse: a click on one origin clears the other and leaves "Todas"/"Última" as they were, the
// filters follow the origin shown, and the search reads the origin checked.
TEST_F(FormacaoPrecoPesquisa, TheOriginAndThePurchasesAreTwoChoicesClickedOnScreen)
{
    struct Clique {
        const char *botao;
        const char *origem;    // the one origin checked after the click
        const char *compras;   // the one of "Todas"/"Última" checked after the click
        bool documento;        // the document filter open
    };
    // The clicks build on one another on a single screen, so their order matters. Row 3 picks
    // "Última", row 4 moves to the registration, and row 5 returns to the purchases and must still
    // find "Última" checked.
    const Clique cliques[] = {
        {"rbCadastro", "rbCadastro", "rbTodas", false},
        {"rbCompra", "rbCompra", "rbTodas", true},   // back to the purchases: "Todas" kept
        {"rbUltima", "rbCompra", "rbUltima", true},
        {"rbCadastro", "rbCadastro", "rbUltima", false},
        {"rbCompra", "rbCompra", "rbUltima", true},
        {"rbTodas", "rbCompra", "rbTodas", true},
    };
    formacao::Tela t;
    t.form->show();
    const QStringList origens{u"rbCompra"_s, u"rbCadastro"_s}, compras{u"rbTodas"_s, u"rbUltima"_s};
    for (const Clique &c : cliques) {
        SCOPED_TRACE(c.botao);
        // A real click goes through Qt's exclusive grouping of radio buttons. If the four buttons
        // formed one group, clicking "Última" would clear the purchase origin, and the checks
        // below would fail.
        QTest::mouseClick(t.W<QRadioButton>(c.botao), Qt::LeftButton);
        for (const QString &r : origens)
            EXPECT_EQ(t.form->findChild<QRadioButton *>(r)->isChecked(), r == QLatin1String(c.origem)) << r.toStdString();
        for (const QString &r : compras)
            EXPECT_EQ(t.form->findChild<QRadioButton *>(r)->isChecked(), r == QLatin1String(c.compras)) << r.toStdString();
        EXPECT_EQ(t.W<QCheckBox>("chkDocumento")->isEnabled(), c.documento);
        EXPECT_EQ(t.W<QCheckBox>("cdPorSimulacao")->isEnabled(), !c.documento);
    }

    // the registration clicked and then the purchases: the purchases are listed
    QTest::mouseClick(t.W<QRadioButton>("rbCadastro"), Qt::LeftButton);
    QTest::mouseClick(t.W<QRadioButton>("rbCompra"), Qt::LeftButton);
    t.form->btPesquisarClick();
    const QStringList linhas = Filtradas(t);
    // Without this check an empty list would pass the loop below, which would have no row to look
    // at.
    EXPECT_FALSE(linhas.isEmpty()) << respostas.Texts().join(u'|').toStdString();
    for (const QString &l : linhas)
        EXPECT_FALSE(l.startsWith(u"CADASTRO "_s)) << l.toStdString();
}

// Runs three searches: one that commits, one whose refresh fails halfway, and one inside a
// transaction the test opened. The call log, read from another session, tells them apart.
TEST_F(FormacaoPrecoPesquisa, TheAverageCostOfEachItemAndBranchIsRefreshedOnceAndCommittedFirst)
{
    formacao::Tela t;
    t.form->show();
    EscolheDado(t.W<QComboBox>("cmbSelecionaTabela"), u"T"_s);
    // The typed 11 gives a lower limit of -11, so V-6, V-5 and V0 of item 908 are listed. Three
    // purchases in three tables make nine rows but a single item and branch, hence one expected
    // call for 908.
    t.Digita("dbPercIni", u"11"_s);   // item 908's purchases from -11 to 0 and 909's
    t.Digita("dbPercFim", u"0"_s);
    t.form->btPesquisarClick();
    ASSERT_TRUE(t.Itens().Active()) << respostas.Texts().join(u'|').toStdString();
    // 908 in branches 001 (three purchases, three tables) and 002 (none listed: PERDIF 11), 909 in 001,
    // and every other item bought in 001 with a variation of 0
    const QStringList chamadas = Chamadas();
    // A set drops repeated entries, so equal sizes mean that no item and branch was refreshed
    // twice.
    EXPECT_EQ(chamadas.size(), QSet<QString>(chamadas.begin(), chamadas.end()).size());
    EXPECT_TRUE(chamadas.contains(u"001|001|  908|9101|9111"_s));
    EXPECT_TRUE(chamadas.contains(u"001|001|  909|9101|9111"_s));
    EXPECT_FALSE(chamadas.contains(u"002|001|  908|9101|9111"_s));
    EXPECT_EQ(chamadas.size(), 9);   // 901..909
    EXPECT_FALSE(SessionConnection().InTransaction());

    // an error undoes every call of the refresh and reaches the error form; nothing is listed
    TfrmMsgDBError erros;
    erros.FormCreate();
    QStringList formularioErro;
    // Takes the place of running dialogs: the text of an error form is collected and other dialogs
    // are closed without being noted, so the size checked below counts error forms alone.
    SetModalRunner([&formularioErro](QDialog &d) {
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
            formularioErro << f->TextoExibido();
        return 0;
    });
    // The marker row makes the routine raise on item 909. It is written by the test's own session,
    // outside the refresh, so it survives the rollback and must be the sole row left. Another
    // entry beside it would be a call that was not undone.
    suite->Exec(u"DELETE FROM tt_chamadas_cm; INSERT INTO tt_chamadas_cm (args, falha) VALUES ('falha', true)"_s);
    respostas.Clear();
    formacao::Tela falha;
    falha.form->show();
    falha.form->FormadoPeloCadastro = true;
    falha.form->btPesquisarClick();
    EXPECT_FALSE(falha.Itens().Active());
    EXPECT_EQ(Chamadas(), QStringList{u"falha"_s});
    EXPECT_EQ(formularioErro.size(), 1);
    EXPECT_TRUE(formularioErro.join(u'|').contains(u"custo medio indisponivel"_s)) << formularioErro.join(u'|').toStdString();
    EXPECT_FALSE(SessionConnection().InTransaction());

    // a transaction found open: the refresh is a savepoint of it, and the caller decides
    suite->Exec(u"DELETE FROM tt_chamadas_cm"_s);
    {
        // Declared before the screen, so it is destroyed after it. Nothing commits it, so leaving
        // the block rolls back the outer transaction and the refresh made within it.
        UnitOfWork externa(SessionConnection());
        formacao::Tela aberta;
        aberta.form->show();
        aberta.form->FormadoPeloCadastro = true;
        aberta.form->btPesquisarClick();
        ASSERT_TRUE(aberta.Itens().Active());
        // The search must release its own savepoint without ending the transaction it found open.
        EXPECT_TRUE(SessionConnection().InTransaction());
        EXPECT_TRUE(Chamadas().isEmpty());   // not committed yet: another session sees nothing
    }
    // Still empty after the block: had the refresh committed on its own, its calls would have
    // outlived the rollback and would appear here.
    EXPECT_TRUE(Chamadas().isEmpty());
}
