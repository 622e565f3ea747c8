// The inventory search on the real server: the direct hit on a stored key, each filter
// narrowing the list (only inventories with items, every branch), the sub-stock warning,
// "Abertos" unticking the closing dates, the keys and the double click, the inventory screen's
// "Busca" loading the chosen inventory, and the OK menu's layout lists.
#include "foundation/ljcfiltrodata.h"
#include "foundation/ljcitemfiltrodata.h"
#include "lookups/ljlocalizadores.h"
#include "lookups/localizador_teste.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/rbpopmen.h"
#include "stock/ljdinven.h"
#include "stock/ljdlcinv.h"
#include "stock/ljfinven.h"
#include "stock/ljflcinv.h"
#include "support/answerer_script.h"
#include "support/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QByteArrayView>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLineEdit>
#include <QMenu>
#include <QModelIndex>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Besides the demo's inventories 1 (open), 2 (closed by GERENTE) and 3 (cancelled) of branch
// 001, all created by GERENTE: 53 with an apostrophe in its title in the show-room stock, 54 of
// Campinas closed in February, 55 without items.
const char kInventarios[] = R"(
INSERT INTO tt_inv (codfil, sequen, titinv, filcri, codcri, datcri, filenc, codenc, datenc, flgest, codmul) VALUES
  ('001', '        53', 'CAIXA D''ÁGUA', '001', '     3', timestamp '2026-01-15 10:00:00', NULL, NULL, NULL, 'A', 1),
  ('002', '        54', 'CAMPINAS FEVEREIRO', '001', '     4', timestamp '2026-02-01 09:00:00',
   '001', '     2', timestamp '2026-02-03 17:00:00', 'E', 0),
  ('001', '        55', 'SEM ITENS', '001', '     3', timestamp '2026-01-16 10:00:00', NULL, NULL, NULL, 'A', 0);
INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv) VALUES
  ('001', '        53', 1, '001', '    2', 3, 11, 4, 0),
  ('002', '        54', 1, '001', '    1', 1, 11, 2, 0);
)";

// Trims only the number, because SEQUEN is stored right-justified: '001' and '        53' become
// "001/53", which keeps the expected lists readable.
QString Chave(const QString &codfil, const QString &sequen) { return codfil + u'/' + sequen.trimmed(); }

}  // namespace

// Each test gets its own data module and dialog, but the database and its inventories are shared
// by the suite, so a test that changed those rows would alter what the next ones find. What a user
// does in the dialog is handed to AoMostrar before the search is called, and the returned key is
// checked after it.
class AchaInvTest : public LocalizadorTeste<TfrmAchaInv> {
protected:
    static void SetUpTestSuite()
    {
        CriaSuite(u"acha_inv"_s, {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql",
                                  "db/demo/211_estoque_inventarios.sql"});
        // Runs after the demo scripts, because the numbers, users and stocks used here are counted
        // on top of theirs. The text holds an accented title, hence the conversion from UTF-8.
        suite->Exec(QString::fromUtf8(kInventarios));
    }
    void SetUp() override
    {
        InicializaSessao();
        FilialTrabalho = u"001"_s;
        UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     2"_s;
        // a typed reference is a direct hit; the grade-item dialog is not part of these tests
        LocalizadoresPrograma().LocalizaGrade = [](QString &r, bool) { return !r.trimmed().isEmpty(); };
        // The dialog is built on this module and reads its query, so the module is created first
        // and deleted last.
        dm = new TdmAchaInv(nullptr, &suite->Geral());
        form = new TfrmAchaInv(nullptr, dm);
    }
    void TearDown() override
    {
        // The runner's steps capture the fixture or locals of a test, so it is removed before the
        // objects they use are gone.
        SetModalRunner(nullptr);
        delete form;
        form = nullptr;
        delete dm;
        LocalizadoresPrograma().LocalizaGrade = nullptr;
    }
    // The keys of the result, sorted.
    QStringList Chaves()
    {
        // A search that was never run and one that found nothing both give an empty list; a test
        // that must tell them apart checks Active() itself.
        QStringList s;
        Query &q = *dm->dinBusca;
        if (!q.Active())
            return s;
        for (q.First(); !q.Eof(); q.Next())
            s << Chave(q.FieldByName(u"CODFIL"_s).AsString(), q.FieldByName(u"SEQUEN"_s).AsString());
        // The loop moves the cursor of the query the dialog itself uses, so it goes back to the
        // first row before the test continues.
        q.First();
        // The order is that of text, not of numbers: "001/3" comes before "001/53", and a "001/10"
        // would come before "001/2". Expected lists must be written in this order.
        s.sort();
        return s;
    }
    // A click toggles the box, so a second call for the same one unticks it; some tests use that
    // to remove a filter.
    void Marca(const char *caixa) { W<QCheckBox>(caixa)->click(); }
    // A nickname or state by its text, a branch or sub-stock by its code.
    void Escolhe(const char *lista, const QString &texto)
    {
        // The text is tried first, and only a value that is no item's text is taken as a code:
        // "GERENTE" is found as text, while "002" falls through to the domain value. The assertion
        // ends this helper only; the calling test goes on after a failure.
        auto *c = W<QComboBox>(lista);
        if (c->findText(texto) >= 0)
            c->setCurrentIndex(c->findText(texto));
        else
            DefineValorComboDominio(c, texto);
        ASSERT_GE(c->currentIndex(), 0) << lista << " " << texto.toStdString();
    }
    // The dialog shown becomes the active window (its keys and focus as a user meets them).
    void Ativa()
    {
        form->activateWindow();
        // Without an active window the application has no focus widget, so tests that check the
        // focus must call this first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    void Digita(const char *campo, const QString &texto)
    {
        // The text is added to what the field already holds. Key clicks alone neither press Enter
        // nor leave the field, so editingFinished is emitted by hand for whatever the dialog does
        // at that point.
        auto *e = W<QLineEdit>(campo);
        e->setFocus();
        QTest::keyClicks(e, texto);
        Q_EMIT e->editingFinished();
    }
    void Data(TljItemFiltroData *item, const QDate &d)
    {
        item->SetChecked(true);
        // The time is midnight, so an "up to" limit reaches inventories closed later that day only
        // if the search extends it to the whole day.
        item->SetDateTime(QDateTime(d, QTime(0, 0)));
    }
    TljItemFiltroData *Item(const char *nome)
    {
        // Gives null for an unknown name, and the callers use the result without checking it.
        return W<TljFiltroData>("FiltroData")->findChild<TljItemFiltroData *>(QString::fromLatin1(nome));
    }
    // F4, F12 and Enter are the dialog's wherever the focus is.
    void Tecla(int tecla, const char *onde = "ckFilial") { QTest::keyClick(W<QWidget>(onde), Qt::Key(tecla)); }
    void Pesquisa() { Tecla(Qt::Key_F4); }

    // Collects the messages shown, adding up until Clear(); tests clear it just before the step
    // whose messages they count.
    ScriptedAnswerer respostas;
    TdmAchaInv *dm = nullptr;
};

TEST_F(AchaInvTest, AStoredKeyIsFoundAtOnceAndAnUnpaddedNumberOpensTheDialog)
{
    // Used only if the dialog opens; the first call below must return without it, which the count
    // of 0 confirms.
    AoMostrar([this] { QTest::keyClick(W<QCheckBox>("ckEncerrador"), Qt::Key_Escape); });
    QString f = u"001"_s, s = u"        53"_s;
    EXPECT_TRUE(form->LocalizaInventario(f, s));
    EXPECT_EQ(mostrado, 0);
    EXPECT_EQ(s, u"        53"_s);
    f = u"001"_s;
    // "53" is not equal to the stored ten-character number, so there is no direct hit. After Esc
    // both arguments must come back as they were given, unpadded.
    s = u"53"_s;
    EXPECT_FALSE(form->LocalizaInventario(f, s));   // shown, then Esc
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(f + s, u"00153"_s);
    EXPECT_TRUE(form->ConfirmaInventario(u"002"_s, u"        54"_s));
    // Number 54 exists, but in branch 002: both parts of the key must match.
    EXPECT_FALSE(form->ConfirmaInventario(u"001"_s, u"        54"_s));
}

TEST_F(AchaInvTest, EachFilterNarrowsTheListOfInventoriesWithItems)
{
    struct Caso {
        const char *nota;
        // Run while the dialog is shown. The widgets are looked up at that moment, so the same
        // table works although the dialog is created anew for each case.
        std::function<void()> filtros;
        QStringList chaves;
    };
    // Inventory 55 is missing because it has no items; the order is the text order of Chaves().
    const QStringList todos = {u"001/1"_s, u"001/2"_s, u"001/3"_s, u"001/53"_s, u"002/54"_s};
    const Caso casos[] = {
        {"no filter: every branch, never one without items", [] {}, todos},
        {"branch", [&] { Marca("ckFilial"); Escolhe("cbFilial", u"002"_s); }, {u"002/54"_s}},
        {"creator", [&] { Marca("ckCriador"); Escolhe("cbCriador", u"VENDEDOR"_s); }, {u"001/53"_s}},
        {"closer", [&] { Marca("ckEncerrador"); Escolhe("cbEncerrador", u"GERENTE"_s); }, {u"001/2"_s, u"002/54"_s}},
        {"title with an apostrophe", [&] { Marca("ckTitulo"); Digita("edTitulo", u"XA D'"_s); }, {u"001/53"_s}},
        {"title part", [&] { Marca("ckTitulo"); Digita("edTitulo", u"CAMP"_s); }, {u"002/54"_s}},
        {"open", [&] { Marca("ckStatus"); Escolhe("cbStatus", u"Abertos"_s); }, {u"001/1"_s, u"001/53"_s}},
        {"closed", [&] { Marca("ckStatus"); Escolhe("cbStatus", u"Encerrados"_s); }, {u"001/2"_s, u"002/54"_s}},
        {"sub-stock", [&] { Marca("ckEstoque"); Escolhe("cbEstoque", u"1"_s); }, {u"001/53"_s}},
        {"item", [&] { Marca("ckItem"); Digita("edReferencia", u"cam100-pt-p"_s); }, {u"001/1"_s, u"002/54"_s}},
        {"item box without a reference", [&] { Marca("ckItem"); }, todos},
        {"created from / up to",
         [&] {
             // The range of 10 to 20 January takes in 53, created on the 15th. Inventory 55, of
             // the 16th, also falls inside it but has no items, and 54 is of 1 February.
             Data(Item("CriacaoDesde"), QDate(2026, 1, 10));
             Data(Item("CriacaoAte"), QDate(2026, 1, 20));
         },
         {u"001/53"_s}},
        {"closed up to the day, its whole day",
         [&] { Data(Item("EncerramentoAte"), QDate(2026, 2, 3)); }, {u"002/54"_s}},
        {"two filters", [&] {
             // The filters combine with "and": GERENTE closed 001/2 and 002/54, and branch 001
             // leaves only the first.
             Marca("ckEncerrador");
             Escolhe("cbEncerrador", u"GERENTE"_s);
             Marca("ckFilial");
             Escolhe("cbFilial", u"001"_s);
         },
         {u"001/2"_s}},
    };
    for (const Caso &c : casos) {
        delete form;
        // A dialog keeps its ticked boxes from one showing to the next, so a new one is needed to
        // keep the filters of one case out of the following case.
        form = new TfrmAchaInv(nullptr, dm);
        QStringList achadas;
        AoMostrar([&] {
            c.filtros();
            // Cleared after the filters are set, so that the check below counts only what the
            // search itself says.
            respostas.Clear();
            Pesquisa();
            achadas = Chaves();
            EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nota;
            // The view compares the characters, not the pointers. The text must stay equal to the
            // note of the first case, or no screenshot is taken.
            if (QByteArrayView(c.nota) == "no filter: every branch, never one without items")
                SalvaTela(form, u"acha_inventario"_s);
        });
        // Empty keys cannot be a direct hit, so the dialog opens; nothing is chosen in it, so the
        // call returns false.
        QString f, s;
        EXPECT_FALSE(form->LocalizaInventario(f, s)) << c.nota;
        EXPECT_EQ(achadas, c.chaves) << c.nota;
    }
}

TEST_F(AchaInvTest, FiltersStartDisabledTheStockBoxNeedsAStockAndOpenUnticksTheClosingDates)
{
    AoMostrar([this] {
        Ativa();
        EXPECT_EQ(QApplication::focusWidget(), W<QCheckBox>("ckEncerrador"));
        for (const char *c : {"cbFilial", "cbCriador", "cbEncerrador", "edTitulo", "cbStatus", "cbEstoque",
                              "edReferencia"})
            EXPECT_FALSE(W<QWidget>(c)->isEnabled()) << c;
        EXPECT_TRUE(W<QComboBox>("cbCriador")->findText(u"VENDEDOR"_s) >= 0);
        EXPECT_TRUE(W<QComboBox>("cbEncerrador")->findText(u"GERENTE"_s) >= 0);
        Marca("ckTitulo");
        EXPECT_TRUE(W<QWidget>("edTitulo")->isEnabled());

        Marca("ckEstoque");
        Pesquisa();
        EXPECT_EQ(respostas.Texts(), QStringList{u"Estoque marcado, por favor selecione o estoque."_s});
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
        // The module is new in this test, so an inactive query proves that the warning stopped the
        // search before it ran.
        EXPECT_FALSE(dm->dinBusca->Active());
        // Unticks the box again; otherwise the search further down would stop at the same warning.
        Marca("ckEstoque");

        Data(Item("CriacaoDesde"), QDate(2026, 1, 1));
        Data(Item("EncerramentoDesde"), QDate(2026, 1, 1));
        Data(Item("EncerramentoAte"), QDate(2026, 3, 1));
        Marca("ckStatus");
        Escolhe("cbStatus", u"Abertos"_s);
        EXPECT_FALSE(Item("EncerramentoDesde")->Checked());
        EXPECT_FALSE(Item("EncerramentoAte")->Checked());
        // The creation date is the control: choosing "Abertos" must touch the closing dates only.
        EXPECT_TRUE(Item("CriacaoDesde")->Checked());
        respostas.Clear();
        Pesquisa();
        // An open inventory such as 53 has no closing date, so a closing limit still in force
        // would have left it out.
        EXPECT_EQ(Chaves(), (QStringList{u"001/1"_s, u"001/53"_s}));
    });
    QString f, s;
    form->LocalizaInventario(f, s);
    // The checks above live inside the dialog's steps; without this count the test would pass even
    // if the dialog never opened.
    EXPECT_EQ(mostrado, 1);
}

TEST_F(AchaInvTest, EnterMovesOnUntilASearchThenChoosesAndOkRefusesWithoutAChoice)
{
    // Enter before a search moves to the next field; after it, it is O&K
    AoMostrar([this] {
        Ativa();
        Marca("ckCriador");
        Escolhe("cbCriador", u"VENDEDOR"_s);
        auto *cb = W<QComboBox>("cbCriador");
        cb->setFocus();
        QTest::keyClick(cb, Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), cb);
        EXPECT_TRUE(form->isVisible());
        Pesquisa();
        // The same key on the same list now accepts the dialog. VENDEDOR created only 53 among the
        // inventories with items, so that is the row chosen.
        Tecla(Qt::Key_Return, "cbCriador");
    });
    QString f, s;
    ASSERT_TRUE(form->LocalizaInventario(f, s));
    EXPECT_EQ(f, u"001"_s);
    EXPECT_EQ(s, u"        53"_s);

    // nothing found: F12 says so and the dialog stays
    AoMostrar([this] {
        Marca("ckTitulo");
        Digita("edTitulo", u"NADA DISSO"_s);
        Pesquisa();
        // Drops anything the search said, leaving only the message of F12.
        respostas.Clear();
        Tecla(Qt::Key_F12);
        EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum inventário foi selecionado"_s});
        EXPECT_EQ(form->result(), int(QDialog::Rejected));
    });
    // Both still hold 001 and 53 from the first choice; kept, they would be a direct hit and the
    // dialog would not open.
    f.clear();
    s.clear();
    EXPECT_FALSE(form->LocalizaInventario(f, s));
    EXPECT_TRUE(f.isEmpty() && s.isEmpty());

    // a double click on a row chooses it (the filters stay from the last time: two unticked)
    AoMostrar([this] {
        Marca("ckTitulo");
        Marca("ckCriador");
        Marca("ckFilial");
        Escolhe("cbFilial", u"002"_s);
        Pesquisa();
        auto *g = form->Grade();
        // Taken after the search, when the first row exists: branch 002 has a single inventory
        // with items, 54.
        const QModelIndex i = g->model()->index(0, 1);
        // a double click as the mouse makes it: a click, then the second press
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    });
    ASSERT_TRUE(form->LocalizaInventario(f, s));
    EXPECT_EQ(Chave(f, s), u"002/54"_s);
}

TEST_F(AchaInvTest, BuscaOnTheInventoryScreenLoadsTheChosenInventory)
{
    TdmInventario dados(nullptr, &suite->Geral());
    TfrmInventario tela(nullptr, &dados);
    // The screen lives on the stack, so it must not delete itself when closed. The module is
    // declared before it and therefore outlives it.
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.resize(1200, 600);
    tela.show();
    soForm = true;
    AoMostrar([this] {
        Marca("ckTitulo");
        Digita("edTitulo", u"XA D'"_s);
        Pesquisa();
        Tecla(Qt::Key_F12, "edTitulo");
    });
    QTest::keyClick(tela.findChild<QPushButton *>(u"btBusca"_s), Qt::Key_F4);
    EXPECT_EQ(mostrado, 1);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    // The number arrives with its padding, as stored, which shows that the whole key was handed
    // over.
    EXPECT_EQ(tela.findChild<QLineEdit *>(u"edNumero"_s)->text(), u"        53"_s);
    EXPECT_EQ(tela.findChild<QLineEdit *>(u"edTitulo"_s)->text(), u"CAIXA D'ÁGUA"_s);
    EXPECT_TRUE(tela.EmEdicao());
}

TEST_F(AchaInvTest, SalvaEImprimeListsTheLayoutsOfItsFolderAndPrintsWithTheOneChosen)
{
    // the sheets as the screen calls them
    struct Folhas : AcoesInventario {
        void ImprimeFolha(int tipo, const QString &, const QString &s, const QString &pasta,
                          const QString &layout) override
        {
            // Only the file name is kept, so the expected text does not depend on the temporary
            // folder. The standard sheet passes no layout, which leaves a space at the end: "1 53
            // \INVCONTA ".
            chamadas << u"%1 %2 %3 %4"_s.arg(tipo).arg(s.trimmed(), pasta, QFileInfo(layout).fileName());
        }
        QStringList chamadas;
    } folhas;
    QTemporaryDir base;
    // Only the checking sheet gets a folder; the counting sheet has none and must still offer its
    // standard entry.
    ASSERT_TRUE(QDir(base.path()).mkpath(u"INVCONFE"_s));
    QFile arquivo(base.path() + u"/INVCONFE/CONFERENCIA CEGA.RTM"_s);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // An empty file is enough, since the menu lists layouts by name and the sheets are only
    // recorded here, not printed.
    arquivo.close();
    Query cfg(&suite->Geral());
    // Stands in for the configuration: a single row whose RBPATH is the temporary folder, under
    // which the menu looks for the layouts.
    cfg.SQL().SetText(u"SELECT '%1' AS RBPATH"_s.arg(base.path()));

    TdmInventario dados(nullptr, &suite->Geral());
    TfrmInventario tela(nullptr, &dados);
    tela.setAttribute(Qt::WA_DeleteOnClose, false);
    tela.SetAcoes(&folhas);
    auto *menu = qobject_cast<TRBPopupMenu *>(tela.MenuOK());
    ASSERT_NE(menu, nullptr);
    menu->SetDataSource(&cfg);
    // Fills the submenus from the data source, so it comes after SetDataSource and before they are
    // read.
    menu->AtualizaMenu();
    const auto textos = [](QMenu *m) {
        QStringList t;
        // Separators have no text of their own and would add empty entries to the lists compared.
        for (QAction *a : m->actions())
            if (!a->isSeparator())
                t << a->text();
        return t;
    };
    QMenu *contagem = tela.AcaoMenu(3)->menu();
    QMenu *conferencia = tela.AcaoMenu(4)->menu();
    ASSERT_TRUE(contagem && conferencia);
    EXPECT_EQ(textos(contagem), QStringList{u"Padrao"_s});
    // The layout appears without its .RTM ending, after the standard entry, so it is the last
    // action triggered below.
    EXPECT_EQ(textos(conferencia), (QStringList{u"Padrão"_s, u"CONFERENCIA CEGA"_s}));

    tela.CarregaInventario(u"001"_s, u"53"_s);
    ASSERT_TRUE(tela.EmEdicao());
    conferencia->actions().last()->trigger();
    EXPECT_TRUE(tela.AcaoMenu(4)->isChecked());
    // Loaded again so that the second print also starts from an inventory on the screen.
    tela.CarregaInventario(u"001"_s, u"53"_s);
    contagem->actions().first()->trigger();   // "Padrao": the standard sheet
    EXPECT_EQ(folhas.chamadas, (QStringList{u"2 53 \\INVCONFE CONFERENCIA CEGA.RTM"_s, u"1 53 \\INVCONTA "_s}));
    EXPECT_TRUE(tela.AcaoMenu(3)->isChecked());
    EXPECT_EQ(TfrmInventario::EscolhaImpressao(), 1);
    // The choice is static and outlives the screen, so it is put back to 0 for the tests that
    // follow in the same process.
    TfrmInventario::DefineEscolhaImpressao(0);
}
