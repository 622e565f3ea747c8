// The assembly control's search offscreen on the fixture orders: each filter alone and
// combined, the four orderings, the two no-row texts, the rows a search gives (both dates kept
// apart, the texts of the codes, what may be edited, the change log per order, colours), the
// product filter taking its own reference, the filters kept between openings, the modes and
// keys.
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "shipping/montagem_tela.h"
#include "support/screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

// Drives the assembly control window through its widgets and click handlers, then reads the result
// from the grid's dataset, the recorded messages and the state of the buttons. The tests move
// between two modes: in search mode the filters are open, and a search that finds rows switches to
// editing, where undoing leads back. Limpa comes before most searches because filters, mode and
// messages live on in the same window from one search to the next. The expected values lean on
// four fixture orders, numbered 1 to 4, of which order 3 has no sale behind it.
class MontagemPesquisaTest : public MontagemTela {
protected:
    // GoogleTest calls this once before the first test of the class, so what CriaSuite prepares is
    // shared by the tests and not rebuilt for each.
    static void SetUpTestSuite() { CriaSuite(u"montagem_pesquisa"_s); }
};

// Runs a table of cases through one loop: clear the screen, set the case's filters, search,
// compare the orders found. An empty list of orders marks a case that must find nothing, and then
// the message, the mode and the closed grid are checked instead.
TEST_F(MontagemPesquisaTest, EachFilterAloneAndCombinedFindsItsOrders)
{
    const QString nenhum = u"Nenhum registro encontrado!"_s;
    // Only the case of note 7003 expects this text; the other cases without rows expect the
    // general one. Both are compared whole.
    const QString semMontagem = u"Não exite montagem para esta venda!"_s;
    struct Caso {
        const char *nota;
        // Called in the loop after the screen is cleared, not when the table is built, so a lambda
        // may count on finding no filter set.
        std::function<void()> prepara;
        // Sorted as text, since the orders found are sorted as strings before the comparison: an
        // order "10" would have to stand before "2".
        QStringList ordens;   // sorted
        QString mensagem;     // when nothing is found
    };
    const Caso casos[] = {
        {"no filter: every order", [] {}, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}, {}},
        {"place U", [&] { Marca("ckLocalizacao"); Escolhe("cbLocalizacao", u"U"_s); }, {u"1"_s, u"4"_s}, {}},
        {"place E", [&] { Marca("ckLocalizacao"); Escolhe("cbLocalizacao", u"E"_s); }, {u"3"_s}, {}},
        {"kind C", [&] { Marca("ckTipo"); Escolhe("cbTipo", u"C"_s); }, {u"2"_s}, {}},
        {"created by MONTADOR2", [&] { Marca("ckUsuario"); EscolheTexto("cbUsuario", u"MONTADOR2"_s); }, {u"2"_s}, {}},
        {"assembler MONTADOR1", [&] { Marca("ckMontador"); EscolheTexto("cbMontador", u"MONTADOR1"_s); },
         {u"1"_s, u"3"_s}, {}},
        {"state C", [&] { Marca("ckSituacao"); Escolhe("cbSituacao", u"C"_s); }, {u"3"_s}, {}},
        {"DAV setting T", [&] { Marca("ckExecucao"); Escolhe("cbExecucao", u"T"_s); }, {u"1"_s}, {}},
        {"DAV setting I: the sale item's own DAV item", [&] { Marca("ckExecucao"); Escolhe("cbExecucao", u"I"_s); },
         {u"2"_s}, {}},
        {"DAV setting F", [&] { Marca("ckExecucao"); Escolhe("cbExecucao", u"F"_s); }, {}, nenhum},
        {"created between 03-05 and 03-10", [&] { Datas("FiltroMontagem", 0, QDate(2026, 3, 5), QDate(2026, 3, 10)); },
         {u"2"_s, u"4"_s}, {}},
        {"updated on 03-13", [&] { Datas("FiltroMontagem", 1, QDate(2026, 3, 13), QDate(2026, 3, 13)); }, {u"3"_s}, {}},
        {"product GRD600", [&] { Marca("ckProduto"); Digita("cbREFPRO", u"GRD600"_s); }, {u"1"_s, u"4"_s}, {}},
        {"product MES630 (an order by hand)", [&] { Marca("ckProduto"); Digita("cbREFPRO", u"MES630"_s); }, {u"3"_s}, {}},
        {"a product reference that names no item finds nothing",
         [&] { Marca("ckProduto"); Digita("cbREFPRO", u"XYZ' OR '1'='1"_s); }, {}, nenhum},
        {"customer 001/202", [&] { Marca("ckCliente"); Escolhe("cbFILCLI", u"001"_s); Digita("cbCODCLI", u"202"_s); },
         {u"2"_s}, {}},
        {"customer code without a branch: no condition",
         [&] { Marca("ckCliente"); W<QComboBox>("cbFILCLI")->setCurrentIndex(-1); Digita("cbCODCLI", u"202"_s); },
         {u"1"_s, u"2"_s, u"3"_s, u"4"_s}, {}},
        {"CEP range", [&] { Marca("ckCEP"); Digita("edCEPIni", u"02000000"_s); Digita("edCEPFim", u"02999999"_s); },
         {u"2"_s, u"4"_s}, {}},
        {"document with the series alone", [&] { Marca("ckDocumento"); Digita("Edserie", u"1"_s); }, {u"1"_s}, {}},
        {"document ECF and note", [&] { Marca("ckDocumento"); Digita("EdECF", u"1"_s); Digita("Ednota", u"7002"_s); },
         {u"2"_s}, {}},
        {"document with nothing filled: no condition", [&] { Marca("ckDocumento"); },
         {u"1"_s, u"2"_s, u"3"_s, u"4"_s}, {}},
        {"a note without orders", [&] { Marca("ckDocumento"); Digita("Ednota", u"7003"_s); }, {}, semMontagem},
        {"sale period", [&] { Datas("FiltroVenda", 0, QDate(2026, 3, 1), QDate(2026, 3, 2)); }, {u"1"_s, u"4"_s}, {}},
        {"region NORTE", [&] { Marca("ckRegiao"); EscolheTexto("cbRegiao", u"NORTE"_s); }, {u"2"_s, u"4"_s}, {}},
        {"sale branch 001", [&] { Marca("ckFiliais"); Escolhe("cbFiliais", u"001"_s); }, {u"1"_s, u"2"_s, u"4"_s}, {}},
        {"nature 2", [&] { Marca("ckNatureza"); Escolhe("cbNatureza", u"2"_s); }, {u"2"_s}, {}},
        {"series 2", [&] { Marca("ckSerie"); Escolhe("cbSerie", u"2 "_s); }, {u"2"_s, u"4"_s}, {}},
        {"a ticked box without a value counts for nothing", [&] { Marca("ckSituacao"); Marca("ckRegiao"); },
         {u"1"_s, u"2"_s, u"3"_s, u"4"_s}, {}},
        {"combined: assembler, series and state",
         [&] {
             // Each condition must narrow the others. MONTADOR2 has orders 2 and 4, series 2 also
             // gives 2 and 4, and state A then drops order 2, which is executed, leaving 4.
             Marca("ckMontador");
             EscolheTexto("cbMontador", u"MONTADOR2"_s);
             Marca("ckSerie");
             // The series value carries a trailing blank: the list is searched for "2 " and not
             // "2".
             Escolhe("cbSerie", u"2 "_s);
             Marca("ckSituacao");
             Escolhe("cbSituacao", u"A"_s);
         },
         {u"4"_s}, {}},
    };
    for (const Caso &c : casos) {
        Limpa();
        // the state and region lists start with nothing chosen
        W<QComboBox>("cbSituacao")->setCurrentIndex(-1);
        // The case that ticks ckSituacao and ckRegiao without choosing a value depends on these
        // two resets; an entry already chosen would turn its ticks into real conditions.
        W<QComboBox>("cbRegiao")->setCurrentIndex(-1);
        c.prepara();
        tela->btPesquisarClick();
        QStringList achadas = Ordens();
        // The grid's order follows the ordering option, which has its own test, so only the set of
        // orders counts here.
        achadas.sort();
        EXPECT_EQ(achadas, c.ordens) << c.nota;
        if (c.ordens.isEmpty()) {
            // Comparing the whole list also fails when a second message appears.
            EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem}) << c.nota;
            // value(0) gives a default entry when nothing was shown, so a missing message fails
            // this check without stopping the remaining cases.
            EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s) << c.nota;
            // A search without rows must leave the user among the filters, with no dataset open,
            // ready to change them.
            EXPECT_TRUE(tela->ModoPesquisa()) << c.nota;
            EXPECT_FALSE(Grade()->Active()) << c.nota;
        } else {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nota;
            EXPECT_FALSE(tela->ModoPesquisa()) << c.nota;
        }
    }
}

// Searches without filters once per option and compares the rows unsorted. The sale day case can
// be traced from the fixture: order 4 was sold on 03-01, order 1 on 03-02 and order 2 on 03-05.
// Order 3, which has no sale, ends last under each option.
TEST_F(MontagemPesquisaTest, TheFourOrderingsSortAsNamed)
{
    struct Caso {
        const char *radio;
        QStringList ordens;
    };
    const Caso casos[] = {
        {"rgOrdenacao_0", {u"1"_s, u"2"_s, u"4"_s, u"3"_s}},   // region, branch, document
        {"rgOrdenacao_1", {u"1"_s, u"4"_s, u"2"_s, u"3"_s}},   // region, customer
        {"rgOrdenacao_2", {u"4"_s, u"2"_s, u"1"_s, u"3"_s}},   // customer
        {"rgOrdenacao_3", {u"4"_s, u"1"_s, u"2"_s, u"3"_s}},   // sale day, branch, document
    };
    for (const Caso &c : casos) {
        Limpa();
        W<QRadioButton>(c.radio)->setChecked(true);
        tela->btPesquisarClick();
        EXPECT_EQ(Ordens(), c.ordens) << c.radio;
    }
    // the window opens on "Região, Cliente"
    delete tela;
    Abre();
    // The loop left rgOrdenacao_3 checked in the window just deleted, so this choice comes from
    // the opening and is no leftover.
    EXPECT_TRUE(W<QRadioButton>("rgOrdenacao_1")->isChecked());
}

TEST_F(MontagemPesquisaTest, RowsOfASearchKeepBothDatesAndEditOnlyWhatIsTheirs)
{
    Limpa();
    tela->btPesquisarClick();
    Query *q = Grade();
    // Stops the test here if the count differs, because the checks below walk to each of the four
    // orders.
    ASSERT_EQ(q->RecordCount(), 4);
    EXPECT_TRUE(q->FieldNames().contains(u"dathor"_s, Qt::CaseInsensitive));
    // The sale and the order both bring a DATHOR column, and the order's is reached under the
    // suffixed name. Case is ignored because only the presence of the two fields matters.
    EXPECT_TRUE(q->FieldNames().contains(u"dathor_1"_s, Qt::CaseInsensitive));

    struct Linha {
        const char *ordem;
        // Empty for an order made by hand, which has no sale to take a date from.
        const char *venda;        // the sale's DATHOR
        const char *gerada;       // the order's DATHOR_1
        const char *textos;       // LOCAL / TIPO / SITUACAO
        const char *nomes;        // NOMRES / NOMUSU
        bool clienteEditavel;     // no sale: the customer and the product may change
        int alteracoes;           // entries of its change log
    };
    const Linha linhas[] = {
        {"1", "2026-03-02T10:00:00", "2026-03-03T09:00:00", "Urbana/Inicial/Aberta", "MONTADOR1/GERENTE", false, 2},
        {"2", "2026-03-05T11:00:00", "2026-03-06T09:00:00", "Interurbana/Corretiva/Executada", "MONTADOR2/MONTADOR2",
         false, 1},
        {"3", "", "2026-03-12T09:00:00", "Dentro da Empresa/Inicial/Cancelada", "MONTADOR1/GERENTE", true, 0},
        {"4", "2026-03-01T09:00:00", "2026-03-08T09:00:00", "Urbana/Inicial/Aberta", "MONTADOR2/GERENTE", false, 0},
    };
    DBGrid *grade = W<DBGrid>("grdMontagem");
    for (const Linha &l : linhas) {
        // SEQUEN is matched as text padded on the left to ten characters, so "1" becomes nine
        // blanks and a 1. Moving to the row also changes what the log dataset holds, which the
        // count further down relies on. A failed search stops the test, as the checks would
        // otherwise read the previous row.
        ASSERT_TRUE(q->Locate(u"SEQUEN"_s, PreencheEsquerda(QString::fromLatin1(l.ordem), u' ', 10))) << l.ordem;
        const QDateTime venda = q->FieldByName(u"DATHOR"_s).AsDateTime();
        EXPECT_EQ(venda.isValid() ? venda.toString(Qt::ISODate) : QString(), QString::fromLatin1(l.venda)) << l.ordem;
        EXPECT_EQ(q->FieldByName(u"DATHOR_1"_s).AsDateTime().toString(Qt::ISODate), QString::fromLatin1(l.gerada))
            << l.ordem;
        EXPECT_EQ(Campo("LOCAL") + u'/' + Campo("TIPO") + u'/' + Campo("SITUACAO"), QString::fromUtf8(l.textos)) << l.ordem;
        EXPECT_EQ(Campo("NOMRES") + u'/' + Campo("NOMUSU"), QString::fromLatin1(l.nomes)) << l.ordem;
        EXPECT_EQ(Campo("INCLUSO"), u"T"_s) << l.ordem;
        // The customer and product fields are locked when a sale supplies them; in the fixture
        // only order 3 leaves them open. The next two loops cover the fields that stay open and
        // those that stay locked whichever the order.
        for (const char *campo : {"FILCLI", "CODCLI", "NOMCLI", "FILMAT", "CODMAT", "REFPRO", "DESMAT"})
            EXPECT_EQ(q->FieldByName(QString::fromLatin1(campo)).ReadOnly(), !l.clienteEditavel) << l.ordem << campo;
        for (const char *campo : {"LOCALI", "TIPMON", "FLGEST", "NOMRES", "OBSERV"})
            EXPECT_FALSE(q->FieldByName(QString::fromLatin1(campo)).ReadOnly()) << l.ordem << campo;
        for (const char *campo : {"CODFIL", "DOCUME", "VLRLIQ"})
            EXPECT_TRUE(q->FieldByName(QString::fromLatin1(campo)).ReadOnly()) << l.ordem << campo;
        // The log follows the current order: it holds two entries on order 1, one on order 2 and
        // none on the others.
        EXPECT_EQ(dm->qrLog->RecordCount(), l.alteracoes) << l.ordem;
        // the hint colour on the codes, the button face where nothing may be typed
        const int linha = q->RecNo() - 1;
        EXPECT_EQ(grade->CellColors(linha, grade->ColumnIndex(u"FLGEST"_s), false).background, CorObrigatorio());
        EXPECT_EQ(grade->CellColors(linha, grade->ColumnIndex(u"DOCUME"_s), false).background, CorDesabilitado());
    }
    // the first order: its log newest last, the sale's observation shown as text
    q->Locate(u"SEQUEN"_s, u"         1"_s);
    // Order 1 has two log entries, and the memo shows the one the log dataset stands on, so the
    // cursor must be moved to the newer one first.
    dm->qrLog->Last();
    EXPECT_EQ(W<QPlainTextEdit>("mmLog")->toPlainText(), u"LOCALI: I -> U"_s);
    EXPECT_EQ(W<QPlainTextEdit>("OBSVEN")->toPlainText().trimmed(), u"MONTAR NO QUARTO"_s);
    EXPECT_EQ(Campo("TXTOBS"), u"LEVAR A FURADEIRA"_s);
    EXPECT_EQ(Campo("VLRLIQ").isEmpty(), false);
    EXPECT_EQ(q->FieldByName(u"VLRLIQ"_s).DisplayText(), u"1.500,00"_s);

    // editing: the filters locked, the grid's buttons and the apply group open
    EXPECT_FALSE(W<QWidget>("pcFiltros")->isEnabled());
    EXPECT_FALSE(W<QWidget>("btPesquisar")->isEnabled());
    for (const char *b : {"btDesfaz", "btOk", "btInsereCT", "btApagaCT", "sbGrupoNotas", "cbAplMontador", "sb_Situacao"})
        EXPECT_TRUE(W<QWidget>(b)->isEnabled()) << b;
    // Turned to this page only for the saved picture; no check follows.
    W<QTabWidget>("pcOpcoes")->setCurrentIndex(1);
    SalvaTela(tela, u"controle_montagem"_s);
}

// Guards against the filter using a product key left by a lookup made elsewhere in the window.
// Three references with different orders make a mix-up visible: EST610 leads to order 2, GRD600 to
// 1 and 4, MES630 to 3.
TEST_F(MontagemPesquisaTest, TheProductFilterTakesTheKeyOfItsOwnReference)
{
    Limpa();
    // the reference is looked up when the field is left: the description shows
    Marca("ckProduto");
    auto *ref = W<QLineEdit>("cbREFPRO");
    ref->setText(u"est610"_s.toUpper());
    // setText does not emit editingFinished, so the signal is sent by hand to stand for leaving
    // the field.
    Q_EMIT ref->editingFinished();
    EXPECT_EQ(W<QLabel>("lbDESMAT")->text(), u"ESTANTE"_s);
    // another reference is looked up elsewhere (a new order's cell) ...
    tela->btInsereCTClick();
    Grade()->Edit();
    Grade()->FieldByName(u"REFPRO"_s).SetAsString(u"GRD600"_s);
    Grade()->Post();
    tela->cbGridReferenciaExit();
    // Shows that the second lookup really took place and gave the key of GRD600, without which the
    // search below would prove nothing.
    EXPECT_EQ(Campo("CODMAT"), u"   60"_s);
    tela->btDesfazClick();   // drops the new order
    // Drops whatever undoing the new order showed, so that it is not counted with later messages.
    respostas.Clear();
    // ... and the filter still searches its own reference
    tela->btPesquisarClick();
    // With the key of GRD600 the search would give orders 1 and 4.
    EXPECT_EQ(Ordens(), QStringList{u"2"_s});
    // a reference typed and never left counts as well
    Limpa();
    Marca("ckProduto");
    {
        // Keeps the text change from reaching the window's handlers, so the search itself must
        // notice the new reference. The inner block ends the silence before the search; a key
        // still held from EST610 would give order 2.
        const QSignalBlocker sem(ref);
        ref->setText(u"MES630"_s);
    }
    tela->btPesquisarClick();
    EXPECT_EQ(Ordens(), QStringList{u"3"_s});
}

// Sets four filters that are remembered and one that is not, closes the window, and checks a new
// one field by field before searching with it.
TEST_F(MontagemPesquisaTest, TickedFiltersComeBackAfterClosingAndReopening)
{
    Marca("ckNatureza");
    Escolhe("cbNatureza", u"2"_s);
    Marca("ckSerie");
    Escolhe("cbSerie", u"2 "_s);
    Marca("ckCliente");
    Escolhe("cbFILCLI", u"001"_s);
    auto *codigo = W<QLineEdit>("cbCODCLI");
    codigo->setText(u"202"_s);
    Q_EMIT codigo->editingFinished();
    // The name comes from the lookup made on leaving the code field, with the branch chosen just
    // before; its apostrophe must survive the trip.
    EXPECT_EQ(W<QLineEdit>("edCliente")->text(), u"JOANA D'AVILA"_s);
    Marca("ckDocumento");
    Digita("EdECF", u"001"_s);
    Digita("Edserie", u"2"_s);
    auto *nota = W<QLineEdit>("Ednota");
    nota->setText(u"7002"_s);
    Q_EMIT nota->editingFinished();
    // Leaving the field pads the number on the left to six characters: 7002 gets two blanks.
    EXPECT_EQ(nota->text(), u"  7002"_s);
    Marca("ckRegiao");   // not kept
    // Closed as a user would close it, before the object is deleted; a true result means the
    // window accepted the close.
    EXPECT_TRUE(tela->close());

    delete tela;
    Abre();
    for (const char *caixa : {"ckNatureza", "ckSerie", "ckCliente", "ckDocumento"})
        EXPECT_TRUE(W<QCheckBox>(caixa)->isChecked()) << caixa;
    EXPECT_FALSE(W<QCheckBox>("ckRegiao")->isChecked());
    EXPECT_EQ(ValorComboDominio(W<QComboBox>("cbNatureza")), u"2"_s);
    EXPECT_EQ(ValorComboDominio(W<QComboBox>("cbSerie")), u"2 "_s);
    EXPECT_EQ(ValorComboDominio(W<QComboBox>("cbFILCLI")), u"001"_s);
    // Typed as 202, the code comes back in its padded form of six characters.
    EXPECT_EQ(W<QLineEdit>("cbCODCLI")->text(), u"   202"_s);
    EXPECT_EQ(W<QLineEdit>("edCliente")->text(), u"JOANA D'AVILA"_s);
    EXPECT_EQ(W<QLineEdit>("EdECF")->text(), u"001"_s);
    EXPECT_EQ(W<QLineEdit>("Edserie")->text(), u"2"_s);
    EXPECT_EQ(W<QLineEdit>("Ednota")->text(), u"  7002"_s);
    // their fields are enabled by the restored boxes, and they search
    EXPECT_TRUE(W<QLineEdit>("EdECF")->isEnabled());
    tela->btPesquisarClick();
    // Order 2 is the one that meets all four filters: nature 2 and customer 001/202 each find it
    // alone, and series 2 finds it along with order 4.
    EXPECT_EQ(Ordens(), QStringList{u"2"_s});
}

// Sends F4 and Esc to widgets in both modes. The steps build on each other: the search by F4 opens
// editing, Esc leads back to searching, and the Esc that closes the window has to come last.
TEST_F(MontagemPesquisaTest, KeysWorkOnlyWhereTheirButtonsAre)
{
    Limpa();
    // shown: the filters and the empty grid's buttons
    EXPECT_TRUE(Grade()->Active());
    // After Limpa the grid is open without rows, unlike the state after undoing, where the dataset
    // is closed and btOk is disabled.
    EXPECT_TRUE(Grade()->IsEmpty());
    for (const char *b : {"btPesquisar", "btInsereCT", "btOk", "sbGrupoNotas"})
        EXPECT_TRUE(W<QWidget>(b)->isEnabled()) << b;
    Marca("ckSituacao");
    Escolhe("cbSituacao", u"E"_s);
    // The key goes to the check box, not to the search button, so it must work from wherever the
    // focus is among the filters.
    QTest::keyClick(W<QCheckBox>("ckSituacao"), Qt::Key_F4);
    EXPECT_EQ(Ordens(), QStringList{u"2"_s});
    // editing: F4 does nothing, Esc undoes (nothing changed, no question)
    QTest::keyClick(W<DBGrid>("grdMontagem"), Qt::Key_F4);
    EXPECT_EQ(Ordens(), QStringList{u"2"_s});
    QTest::keyClick(W<DBGrid>("grdMontagem"), Qt::Key_Escape);
    // Esc with nothing changed must go back without asking; a recorded question would show up
    // here.
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_TRUE(tela->ModoPesquisa());
    EXPECT_FALSE(Grade()->Active());
    EXPECT_FALSE(W<QWidget>("btOk")->isEnabled());
    // Esc in a lookup field stays there; elsewhere, while searching, it closes the window
    W<QLineEdit>("cbREFPRO")->setFocus();
    QTest::keyClick(W<QLineEdit>("cbREFPRO"), Qt::Key_Escape);
    EXPECT_TRUE(tela->isVisible());
    QTest::keyClick(W<QCheckBox>("ckSituacao"), Qt::Key_Escape);
    // The window object must outlive its closing, since it is still queried here.
    EXPECT_FALSE(tela->isVisible());
}
