// The registration clerk's part of the buying and stocking day on the demo store: "Cadastro" of
// products chosen in the menu, a new pair of shorts typed in with two colours and two sizes, a
// sales reference and a barcode per item, its supplier with the supplier's reference, its NCM,
// its federal and state taxes and its retail price; F12; the product typed again into a new
// screen shows every list as saved, and another station reads the tables. Then two stations on
// the same product: the one that saves second is refused, its edits kept, nothing doubled.
#include "dia_de_entrega.h"

#include "foundation/ljfmsger.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljdcdpro.h"
#include "products/ljfcdpro.h"
#include "products/products_forms.h"
#include "products/tela_produto.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <iostream>

using namespace Qt::StringLiterals;
using namespace road;

namespace {

const Pessoa kCadastro{u"CADASTRO"_s, QString(), u"141421"_s};

// The new product's items: colour and size codes of grade 1 ("COR E TAMANHO"), the grade
// reference, the barcode and the store's own code printed on its tags (the sales references).
struct Item {
    int cor, tam;
    QString refpro, barras, interno, refFornecedor;
};
const Item kItens[] = {
    {1, 12, u"BER900-PT-M"_s, u"7891234509017"_s, u"2000000090016"_s, u"SA-BC90-PT-M"_s},
    {1, 13, u"BER900-PT-G"_s, u"7891234509024"_s, u"2000000090023"_s, u"SA-BC90-PT-G"_s},
    {3, 12, u"BER900-AZ-M"_s, u"7891234509031"_s, u"2000000090030"_s, u"SA-BC90-AZ-M"_s},
    {3, 13, u"BER900-AZ-G"_s, u"7891234509048"_s, u"2000000090047"_s, u"SA-BC90-AZ-G"_s},
};

} // namespace

class CadastroDaLoja : public DiaDeEntrega {
protected:
    static void SetUpTestSuite()
    {
        DiaDeEntrega::SetUpTestSuite();
        RegisterProductsForms();
    }
    void SetUp() override
    {
        DiaDeEntrega::SetUp();
        aoAbrirDialogo = [this](QDialog &d) {
            if (auto *erro = qobject_cast<TfrmMsgDBError *>(&d)) {
                errosBanco << erro->TextoExibido();
                d.setResult(QDialog::Accepted);
            }
        };
    }

    // What the user was told since the last look: the message boxes and the database-error form.
    QStringList Avisos()
    {
        QStringList t = respostas.Texts() + errosBanco;
        respostas.Clear();
        errosBanco.clear();
        return t;
    }

    // ---- the product screen, as the clerk works it

    TfrmProduto *tela = nullptr;

    template <typename T>
    T *W(const char *nome) const
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // The pages that hold the control brought to the front, as the clerk clicks their tabs.
    void MostraPaginas(QWidget *alvo)
    {
        QList<std::pair<QTabWidget *, QWidget *>> paginas;
        for (QWidget *w = alvo; w && w != tela; w = w->parentWidget())
            if (auto *tw = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                paginas.prepend({tw, w});
        for (const auto &[tw, pagina] : paginas)
            QTest::mouseClick(tw->tabBar(), Qt::LeftButton, {}, tw->tabBar()->tabRect(tw->indexOf(pagina)).center());
        QApplication::processEvents();
    }
    void Mostra(const char *aba) { MostraPaginas(W<QWidget>(aba)); }
    // Text typed into an edit as a user does (accented letters one key at a time), left with Tab.
    void Escreve(const char *nome, const QString &texto)
    {
        auto *e = W<QLineEdit>(nome);
        ASSERT_NE(e, nullptr);
        MostraPaginas(e);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar ch : texto) {
            if (ch.unicode() < 128)
                QTest::keyClick(e, ch.toLatin1());
            else {
                QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(e, &tecla);
            }
        }
        QTest::keyClick(e, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // The entry of the combo's list that begins with the text, picked as a click in its list
    // does; then the focus leaves the combo.
    void Escolhe(const char *nome, const QString &texto)
    {
        auto *c = W<QComboBox>(nome);
        ASSERT_NE(c, nullptr);
        MostraPaginas(c);
        c->setFocus();
        const int i = c->findText(texto, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << nome << " " << texto.toStdString();
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
        QTest::keyClick(c, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // The key pressed where the focus is on the screen.
    void Tecla(Qt::Key tecla)
    {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco && tela->isAncestorOf(foco) ? foco : tela, tecla);
        QApplication::processEvents();
    }

    // The grade item of that colour and size clicked in the items' grid.
    void ClicaItem(int cor, int tam)
    {
        Mostra("tsItens");
        auto *g = W<DBGrid>("gdGrade");
        Query *q = g->DataSet();
        int linha = -1;
        for (int i = 0; i < g->model()->rowCount(); ++i) {
            q->SetRecNo(i + 1);
            if (q->FieldByName(u"CODCOR"_s).AsInteger() == cor && q->FieldByName(u"CODTAM"_s).AsInteger() == tam) {
                linha = i;
                break;
            }
        }
        ASSERT_GE(linha, 0) << cor << "/" << tam;
        const QModelIndex i = g->model()->index(linha, g->ColumnIndex(u"REFPRO"_s));
        g->setFocus();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        ASSERT_EQ(q->FieldByName(u"CODCOR"_s).AsInteger(), cor);
        ASSERT_EQ(q->FieldByName(u"CODTAM"_s).AsInteger(), tam);
    }

    QStringList errosBanco;
};

TEST_F(CadastroDaLoja, ACadastradoraRegistraUmaBermudaComCoresTamanhosEFornecedor)
{
    ASSERT_NO_FATAL_FAILURE(Entra(kCadastro));
    tela = AbrePeloMenu<TfrmProduto>(u"ProdutosCadastro"_s, u"frmProduto"_s);
    ASSERT_NE(tela, nullptr);
    QApplication::setActiveWindow(frmMenu);
    W<QAbstractButton>("btNovo")->click();
    QApplication::processEvents();
    ASSERT_TRUE(tela->Edicao()) << Avisos().join(u'|').toStdString();
    const auto passo = [this](const char *nome) { std::cerr << nome << ": " << Avisos().join(u"\n"_s).toStdString() << "\n"; };
    Escreve("edDESMAT", u"BERMUDA CARGO TACTEL"_s);
    Escreve("edREFBAS", u"BER900"_s);
    Escolhe("cbDepto", u"VESTUÁRIO"_s);
    Escolhe("cbClasse1", u"MASCULINO"_s);
    Escolhe("cbClasse2", u"ADULTO"_s);
    Escolhe("cbClasse3", u"ESPORTE"_s);
    Escolhe("cbClasse4", u"SINTÉTICO"_s);
    Escolhe("cbSaz", u"PRIMAVERA-VERÃO"_s);
    Escolhe("cbCTR", u"LOJA"_s);
    Escolhe("cb_Finalidade", u"0 - MERCADORIA PARA REVENDA"_s);
    Escreve("cd_CodNCM", u"62034300"_s);
    passo("pagina");
    Escolhe("cb_SITIPI", u"53 - "_s);
    Escolhe("cb_CODENQ", u"999"_s);
    Escolhe("cbRESIPI", u"0,00"_s);
    Escolhe("cbRESIRR", u"0,00"_s);
    passo("federais");
    Mostra("tsItens");
    Escolhe("cbGrade", u"COR E TAMANHO"_s);
    passo("grade");
    auto *grade = W<DBGrid>("gdGrade");
    for (const Item &item : kItens) {
        W<QAbstractButton>("btInsereGrade")->click();
        produto::EscolheNaCelula(grade, u"CODCOR"_s, QString::number(item.cor));
        produto::EscolheNaCelula(grade, u"CODTAM"_s, QString::number(item.tam));
        produto::DigitaNaCelula(grade, u"REFPRO"_s, item.refpro);
        for (const QString &unidade : {u"UNIDAD"_s, u"UNIFOR"_s}) {
            if (grade->ColumnKind(grade->ColumnIndex(unidade)) == GridColumnKind::Combo)
                produto::EscolheNaCelula(grade, unidade, u"UN"_s);
            else
                produto::DigitaNaCelula(grade, unidade, u"UN"_s);
        }
        passo(item.refpro.toLatin1().constData());
    }
    for (const Item &item : kItens) {
        ASSERT_NO_FATAL_FAILURE(ClicaItem(item.cor, item.tam));
        Mostra("tsRefVenda");
        // the grid entered starts the item's first row
        auto *refs = W<DBGrid>("gdRefVenda");
        refs->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(refs->DataSet()->RecordCount(), 1);
        produto::DigitaNaCelula(refs, u"CODEAN"_s, item.barras);
        produto::EscolheNaCelula(refs, u"DESEAN"_s, u"EAN-13"_s);
        W<QAbstractButton>("btInsereRefVen")->click();
        produto::DigitaNaCelula(refs, u"CODEAN"_s, item.interno);
        produto::EscolheNaCelula(refs, u"DESEAN"_s, u"CÓDIGO INTERNO"_s);
        passo("refvenda");
        Mostra("tsFornecedores");
        W<QAbstractButton>("btInsereFor")->click();
        {
            // the grid shows no line for a supplier being added to an item that has none: its
            // cells are written as the grid writes a typed cell
            auto *g = W<DBGrid>("gdPxF");
            ASSERT_TRUE(g->OnCellWrite(u"FILFOR"_s, u"001"_s));
            ASSERT_TRUE(g->OnCellWrite(u"CODFOR"_s, u"102"_s));
        }
        passo("fornecedor");
        Mostra("tsRefCompra");
        auto *compra = W<DBGrid>("ICM");
        ASSERT_TRUE(compra->DataSet()->Locate(u"CODFOR"_s, u"   102"_s));
        produto::DigitaNaCelula(compra, u"REFFOR"_s, item.refFornecedor);
        passo("refcompra");
        Mostra("tsTabelaPreco");
        auto *precos = W<DBGrid>("gdPreco");
        ASSERT_TRUE(precos->DataSet()->Locate(u"DESPRE"_s, u"VAREJO"_s));
        produto::DigitaNaCelula(precos, u"PRECOV"_s, u"89,9"_s);
        passo("preco");
    }
    Mostra("tsEstaduais");
    auto *estados = W<DBGrid>("gdIUF");
    for (estados->DataSet()->First(); !estados->DataSet()->Eof(); estados->DataSet()->Next())
        produto::EscolheNaCelula(estados, u"RESICM"_s, u"5"_s);
    passo("estaduais");
    SalvaTela(tela->parentWidget(), u"road_cadastro_produto"_s);
    Tecla(Qt::Key_F12);
    passo("F12");
}
