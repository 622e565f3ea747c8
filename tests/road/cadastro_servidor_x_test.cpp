// The registration clerk at a real X server: the demo store's main window, "Produtos" ›
// "Cadastro" clicked in its menu tree, a new product typed and chosen with the keyboard
// and the mouse (xdotool), F12; another station reads it. Elsewhere it skips.
#include "dia_de_entrega.h"

#include "platform/widgets/dbgrid.h"
#include "products/ljfcdpro.h"
#include "products/products_forms.h"
#include "support/screenshot.h"
#include "support/teclado.h"
#include "support/teclado_x.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTabBar>
#include <QTabWidget>

using namespace Qt::StringLiterals;

class CadastroNoServidorX : public road::DiaDeEntrega {
protected:
    static void SetUpTestSuite()
    {
        if (!teclado_x::NoServidorX())
            return;
        DiaDeEntrega::SetUpTestSuite();
        RegisterProductsForms();
    }
    static void TearDownTestSuite()
    {
        if (teclado_x::NoServidorX())
            DiaDeEntrega::TearDownTestSuite();
    }
    void SetUp() override
    {
        if (!teclado_x::NoServidorX())
            GTEST_SKIP() << "precisa de um servidor X (scripts/xserver_test.sh)";
        DiaDeEntrega::SetUp();
    }
    void TearDown() override
    {
        if (teclado_x::NoServidorX())
            DiaDeEntrega::TearDown();
    }

    TfrmProduto *tela = nullptr;

    template <typename T>
    T *W(const char *nome) const
    {
        return teclado::Em<T>(tela, nome);
    }
    // The tabs of the pages that hold the control clicked, outermost first (the window brought
    // to the front first when the window manager left it behind).
    bool MostraPaginas(QWidget *alvo)
    {
        if (QApplication::activeWindow() != tela->window() && !teclado_x::Ativa(tela->window()))
            return false;
        for (const auto &par : teclado::PaginasDe(alvo, tela)) {
            QTabWidget *tw = par.first;
            QWidget *pagina = par.second;
            if (tw->currentWidget() == pagina)
                continue;
            if (!teclado_x::Clica(tw->tabBar(), tw->tabBar()->tabRect(tw->indexOf(pagina)).center())
                || !teclado_x::Espera([tw, pagina] { return tw->currentWidget() == pagina; }))
                return false;
        }
        // the page scrolled until the control is in sight, as the wheel does
        for (QWidget *w = alvo->parentWidget(); w && w != tela->parentWidget(); w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w))
                area->ensureWidgetVisible(alvo);
        QApplication::processEvents();
        const QRect tela_ = QApplication::primaryScreen()->geometry();
        return tela_.contains(alvo->mapToGlobal(alvo->rect().center()));
    }
    // A click into the edit, its text selected and typed over, Tab.
    void Escreve(const char *nome, const QString &texto)
    {
        auto *e = W<QLineEdit>(nome);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(MostraPaginas(e)) << nome;
        ASSERT_TRUE(teclado_x::Clica(e)) << nome;
        ASSERT_TRUE(teclado_x::Espera([e] { return e->hasFocus(); })) << nome;
        ASSERT_TRUE(teclado_x::Teclas({u"ctrl+a"_s}));
        ASSERT_TRUE(teclado_x::Digita(texto));
        ASSERT_TRUE(teclado_x::Espera([e, texto] { return e->text().trimmed() == texto; }))
            << nome << " " << e->text().toStdString();
        ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
        ASSERT_TRUE(teclado_x::Espera([e] { return !e->hasFocus(); })) << nome;
    }
    // A click on the combo opens its list; the entry's first letters typed and Return choose it.
    void Escolhe(const char *nome, const QString &inicio, const QString &entrada)
    {
        auto *c = W<QComboBox>(nome);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(MostraPaginas(c)) << nome;
        ASSERT_TRUE(teclado_x::Clica(c)) << nome;
        ASSERT_TRUE(teclado_x::Espera([c] { return c->view() && c->view()->isVisible(); }))
            << nome << " " << c->isEnabled() << c->hasFocus() << " " << c->count() << " "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "-");
        ASSERT_TRUE(teclado_x::Digita(inicio));
        ASSERT_TRUE(teclado_x::Teclas({u"Return"_s}));
        ASSERT_TRUE(teclado_x::Espera([c] { return !c->view()->isVisible(); })) << nome;
        EXPECT_TRUE(c->currentText().startsWith(entrada)) << nome << " " << c->currentText().toStdString();
    }
    // A click on the combo opens its list; Down pressed until the entry is lit, Return chooses it
    // (for an entry whose first letter the X server's keyboard does not type).
    void EscolheComSetas(const char *nome, const QString &entrada)
    {
        auto *c = W<QComboBox>(nome);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(MostraPaginas(c)) << nome;
        ASSERT_TRUE(teclado_x::Espera([c] { return c->isEnabled(); })) << nome;
        ASSERT_TRUE(teclado_x::Clica(c)) << nome;
        ASSERT_TRUE(teclado_x::Espera([c] { return c->view() && c->view()->isVisible(); })) << nome;
        for (int i = 0; i <= c->count() && c->view()->currentIndex().data().toString() != entrada; ++i) {
            const int antes = c->view()->currentIndex().row();
            ASSERT_TRUE(teclado_x::Teclas({u"Down"_s}));
            teclado_x::Espera([c, antes] { return c->view()->currentIndex().row() != antes; }, 2000);
        }
        ASSERT_EQ(c->view()->currentIndex().data().toString(), entrada) << nome;
        ASSERT_TRUE(teclado_x::Teclas({u"Return"_s}));
        ASSERT_TRUE(teclado_x::Espera([c] { return !c->view()->isVisible(); })) << nome;
        EXPECT_EQ(c->currentText(), entrada) << nome;
    }
    // The grid's cell of the current row reached (clicked, or walked to with the arrows), the
    // text typed over it, Return.
    void NaCelula(DBGrid *g, const QString &campo, const QString &texto)
    {
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        ASSERT_TRUE(i.isValid()) << campo.toStdString();
        if (!g->hasFocus() && g->viewport()->rect().contains(g->visualRect(i).center())) {
            ASSERT_TRUE(teclado_x::Clica(g->viewport(), g->visualRect(i).center())) << campo.toStdString();
        } else {
            // the grid already in hand, or the cell out of sight: the arrows walk the row to the
            // cell as the grid scrolls along (a click on the row's reference first, when needed)
            if (!g->hasFocus() || !g->currentIndex().isValid()) {
                const QModelIndex ref = g->model()->index(g->CurrentLine(), g->ColumnIndex(u"REFPRO"_s));
                ASSERT_TRUE(teclado_x::Clica(g->viewport(), g->visualRect(ref).center())) << campo.toStdString();
                ASSERT_TRUE(teclado_x::Espera([g, ref] { return g->hasFocus() && g->currentIndex() == ref; }))
                    << campo.toStdString();
            }
            for (int passos = 0; passos < g->model()->columnCount() && g->currentIndex().column() != i.column(); ++passos) {
                const int antes = g->currentIndex().column();
                ASSERT_TRUE(teclado_x::Teclas({antes < i.column() ? u"Right"_s : u"Left"_s}));
                teclado_x::Espera([g, antes] { return g->currentIndex().column() != antes; }, 2000);
            }
        }
        ASSERT_TRUE(teclado_x::Espera([g, i] { return g->currentIndex() == i; }))
            << campo.toStdString() << " " << g->currentIndex().column() << "/" << i.column() << " " << g->currentIndex().row()
            << "/" << i.row() << " " << g->hasFocus() << " " << Avisos().join(u'|').toStdString();
        ASSERT_TRUE(teclado_x::Digita(texto));
        ASSERT_TRUE(teclado_x::Teclas({u"Return"_s}));
        QCoreApplication::processEvents();
    }
};

// The clerk logs in, opens the menu, clicks "Produtos" › "Cadastro", "Novo", and types a belt of
// one item: its description, basic reference, classification, NCM, taxes and the single grade's
// item with its reference and sales unit (its other units take it); F12 saves it, and another
// station reads it.
TEST_F(CadastroNoServidorX, ANewProductTypedFromTheMenuOnTheXServer)
{
    ASSERT_NO_FATAL_FAILURE(Entra({u"CADASTRO"_s, QString(), u"141421"_s}));
    frmMenu->resize(1366, 740);
    // the login form was answered off the screen: the main window kept the X server's focus
    // all along, and takes the program's back
    QApplication::setActiveWindow(frmMenu);
    ASSERT_TRUE(teclado_x::Ativa(frmMenu));

    // the menu: its label at the top clicked opens the tree, "Produtos" then "Cadastro" clicked
    auto *abreMenu = frmMenu->findChild<QLabel *>(u"ImgMenuCom"_s);
    auto *arvore = frmMenu->findChild<QTreeWidget *>(u"TreeMenu"_s);
    ASSERT_TRUE(abreMenu && arvore);
    ASSERT_TRUE(teclado_x::Clica(abreMenu));
    ASSERT_TRUE(teclado_x::Espera([arvore] { return arvore->isVisible(); }));
    const auto clicaNo = [arvore](QTreeWidgetItem *no) {
        arvore->scrollToItem(no);
        return teclado_x::Clica(arvore->viewport(), arvore->visualItemRect(no).center());
    };
    const QList<QTreeWidgetItem *> produtos = arvore->findItems(u"Produtos"_s, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(produtos.isEmpty());
    QTreeWidgetItem *noProdutos = produtos.first();
    for (QTreeWidgetItem *p = noProdutos->parent(); p; p = p->parent())
        if (!p->isExpanded()) {
            ASSERT_TRUE(clicaNo(p));
            ASSERT_TRUE(teclado_x::Espera([p] { return p->isExpanded(); }));
        }
    ASSERT_TRUE(clicaNo(noProdutos));
    ASSERT_TRUE(teclado_x::Espera([noProdutos] { return noProdutos->isExpanded(); }));
    QTreeWidgetItem *noCadastro = nullptr;
    for (int i = 0; i < noProdutos->childCount(); ++i)
        if (noProdutos->child(i)->text(0) == u"Cadastro"_s)
            noCadastro = noProdutos->child(i);
    ASSERT_NE(noCadastro, nullptr);
    ASSERT_TRUE(clicaNo(noCadastro));
    ASSERT_TRUE(teclado_x::Espera([this] { return TelaAberta(u"frmProduto"_s) != nullptr; }))
        << Avisos().join(u'|').toStdString();
    tela = qobject_cast<TfrmProduto *>(TelaAberta(u"frmProduto"_s));
    ASSERT_NE(tela, nullptr);
    // the screen's window maximized in the work area, as the clerk does on a small screen
    tela->parentWidget()->showMaximized();
    QApplication::processEvents();

    ASSERT_TRUE(teclado_x::Clica(W<QWidget>("btNovo")));
    ASSERT_TRUE(teclado_x::Espera([this] { return tela->Edicao(); })) << Avisos().join(u'|').toStdString();
    const QString codmat = W<QLineEdit>("EditCodigo")->text().trimmed().rightJustified(5, u' ');
    EXPECT_EQ(Avisos(), QStringList());

    ASSERT_NO_FATAL_FAILURE(Escreve("edDESMAT", u"CINTO DE COURO LISO"_s));
    ASSERT_NO_FATAL_FAILURE(Escreve("edREFBAS", u"CIN500"_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cbDepto", u"AC"_s, u"ACESSÓRIOS"_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cbClasse1", u"AC"_s, u"ACESSÓRIOS"_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cbClasse2", u"AD"_s, u"ADULTO"_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cbClasse3", u"B"_s, u"BÁSICO"_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cbClasse4", u"S"_s, u"SINTÉTICO"_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cbSaz", u"AN"_s, u"ANO TODO"_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cbCTR", u"L"_s, u"LOJA"_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cb_Finalidade", u"0"_s, u"0 - MERCADORIA"_s));
    EXPECT_EQ(Avisos(), QStringList());
    ASSERT_NO_FATAL_FAILURE(Escreve("cd_CodNCM", u"65050090"_s));
    Avisos();   // the NCM without a tax model
    ASSERT_NO_FATAL_FAILURE(Escolhe("cb_SITIPI", u"53"_s, u"53 - "_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cb_CODENQ", u"999"_s, u"999"_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cbRESIPI", u"0"_s, u"0,00"_s));
    ASSERT_NO_FATAL_FAILURE(Escolhe("cbRESIRR", u"0"_s, u"0,00"_s));

    // the single grade; its item's reference and units
    ASSERT_NO_FATAL_FAILURE(EscolheComSetas("cbGrade", u"ÚNICO"_s));
    auto *grade = W<DBGrid>("gdGrade");
    ASSERT_TRUE(MostraPaginas(grade));
    // the grade of one colour and one size gives its only item at once
    ASSERT_TRUE(teclado_x::Espera([grade] { return grade->DataSet()->RecordCount() == 1; }));
    ASSERT_NO_FATAL_FAILURE(NaCelula(grade, u"REFPRO"_s, u"CIN500-U"_s));
    Avisos();   // a reference that is no barcode
    ASSERT_NO_FATAL_FAILURE(NaCelula(grade, u"UNIDAD"_s, u"UN"_s));
    SalvaTela(tela->parentWidget(), u"road_cadastro_servidor_x"_s);

    ASSERT_TRUE(teclado_x::Teclas({u"F12"_s}));
    EXPECT_TRUE(teclado_x::Espera([this] { return !tela->Edicao(); })) << Avisos().join(u'|').toStdString();
    // nothing refused: at most the notice of a reference that is no barcode, as the cell is left
    const QStringList avisos = Avisos();
    EXPECT_EQ(avisos.filter(u"não é um código EAN válido"_s).size(), avisos.size()) << avisos.join(u'|').toStdString();
    EXPECT_EQ(Valor(u"SELECT pro.desmat || '|' || pro.refbas || '|' || pro.depart || '|' || pro.codncm || '|' || gra.refpro"
                    " || '|' || gra.unidad || '|' || gra.unifor FROM tt_pro pro JOIN tt_gra gra USING (filmat, codmat)"
                    " WHERE pro.filmat = '001' AND pro.codmat = '%1'"_s.arg(codmat))
                  .toString(),
              u"CINTO DE COURO LISO|CIN500|2|65050090|CIN500-U|UN|UN"_s);
    Fecha(u"frmProduto"_s);
}
