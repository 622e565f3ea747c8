// One day of the demo store, one database, one product: the registration clerk registers a
// new pair of jogger trousers in two colours and two sizes; the buyer orders them from the
// purchase suggestion and corrects an instalment of the stored order; the receiving clerk
// receives the order and corrects a count of the stored receipt; the stock clerk counts them and
// applies the count; the pricing clerk forms and programs their price from the purchase; the
// till sells a pair at the counter and a DAV for delivery (written by the till program); the
// dispatcher puts the DAV's store-delivered pair on a load in the load distribution, the picker
// picks the others by their barcodes, the packer packs the DAV, and once it is invoiced the
// dispatcher makes the load's manifest with its note; the product's history shows the day.
// Each person logs in with the permissions the database gives them and opens each screen from
// its menu item; after each step another station reads the tables, and at the end the balances
// are what a full rebuild of them gives.
#pragma once
#include "road/dia_de_entrega.h"

#include "platform/widgets/dbgrid.h"
#include "support/celula_grade.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <utility>

namespace diadaloja {

using namespace Qt::StringLiterals;

// The people of the day who are not on the shipping floor.
inline const road::Pessoa kCadastro{u"CADASTRO"_s, QString(), u"141421"_s};
inline const road::Pessoa kComprador{u"COMPRADOR"_s, QString(), u"314159"_s};
inline const road::Pessoa kRecebedor{u"RECEBEDOR"_s, QString(), u"271828"_s};
inline const road::Pessoa kEstoquista{u"ESTOQUISTA"_s, QString(), u"161803"_s};
inline const road::Pessoa kPrecificador{u"PRECIFICADOR"_s, QString(), u"173205"_s};

// The new product's items: colour and size of grade 1 ("COR E TAMANHO"), the grade reference,
// its barcode and the supplier's reference.
struct Item {
    int cor, tam;
    QString refpro, barras, refFornecedor;
};
inline const Item kItens[] = {
    {1, 12, u"JOG900-PT-M"_s, u"7891234519016"_s, u"SA-JG90-PT-M"_s},
    {1, 13, u"JOG900-PT-G"_s, u"7891234519023"_s, u"SA-JG90-PT-G"_s},
    {3, 12, u"JOG900-AZ-M"_s, u"7891234519030"_s, u"SA-JG90-AZ-M"_s},
    {3, 13, u"JOG900-AZ-G"_s, u"7891234519047"_s, u"SA-JG90-AZ-G"_s},
};

// What the day's documents are, once made: kept as the walk goes, read by the later steps.
struct Dia {
    QString codmat;       // the product's code, as stored (5 places)
    QString pedido;       // the purchase order's number, as stored (8 places)
    QString novaReferencia;   // the reference the receiving clerk typed
    QString inventario;   // the inventory's number, as stored
    QString dav;          // the DAV's number, as stored (8 places)
    QString nota;         // the sale document of the DAV's invoice (sequence, 10 places)
    QString carga;        // the load of the distribution, then its manifest (10 places)
};

// ---- typing, as a person does

// The pages that hold the control brought to the front, as their tabs are clicked.
inline void MostraPaginas(QWidget *alvo, QWidget *janela)
{
    QList<std::pair<QTabWidget *, QWidget *>> paginas;
    for (QWidget *w = alvo; w && w != janela; w = w->parentWidget())
        if (auto *tw = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            paginas.prepend({tw, w});
    for (const auto &[tw, pagina] : paginas)
        QTest::mouseClick(tw->tabBar(), Qt::LeftButton, {}, tw->tabBar()->tabRect(tw->indexOf(pagina)).center());
    QApplication::processEvents();
}
template <typename T>
T *Em(QWidget *janela, const char *nome)
{
    T *w = janela->findChild<T *>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}
// Text typed into an edit (accented letters one key at a time), left with the key given.
inline void Escreve(QWidget *janela, const char *nome, const QString &texto, Qt::Key saida = Qt::Key_Tab)
{
    auto *e = Em<QLineEdit>(janela, nome);
    ASSERT_NE(e, nullptr);
    MostraPaginas(e, janela);
    QApplication::setActiveWindow(janela->window());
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
    QTest::keyClick(e, saida);
    QApplication::processEvents();
}
// The entry of the combo's list that begins with the text, picked as a click in its list
// does; then the focus leaves the combo.
inline void Escolhe(QWidget *janela, const char *nome, const QString &texto)
{
    auto *c = Em<QComboBox>(janela, nome);
    ASSERT_NE(c, nullptr);
    MostraPaginas(c, janela);
    ASSERT_TRUE(c->isEnabled()) << nome;   // a choice a person can make
    c->setFocus();
    const int i = c->findText(texto, Qt::MatchStartsWith);
    ASSERT_GE(i, 0) << nome << " " << texto.toStdString();
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
    QTest::keyClick(c, Qt::Key_Tab);
    QApplication::processEvents();
}
// The key pressed where the focus is on the window.
inline void Tecla(QWidget *janela, Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    QWidget *foco = QApplication::focusWidget();
    QTest::keyClick(foco && janela->isAncestorOf(foco) ? foco : janela, tecla, modificadores);
    QApplication::processEvents();
}

class DiaDaLoja : public road::DiaDeEntrega {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // ---- the steps of the day, in order
    void CadastroRegistraOProduto();
    void CompradorPedePelaSugestao();
    void CompradorCorrigeUmaParcela();
    void GerenteAutorizaOPedido();
    void RecebedorRecebeOPedido();
    void RecebedorCorrigeUmaContagem();
    void NotaDoFornecedorLancada();
    void EstoquistaContaOProduto();
    void PrecificadorFormaEProgramaOPreco();
    void CaixaVende();
    void ExpedidorDistribuiACarga();
    void SeparadorSeparaODav();
    void EmbaladorEmbalaODav();
    void DavFaturado();
    void ExpedidorFazORomaneio();
    void GerenteConsultaOHistorico();
    void SaldosIguaisAReconstrucao();

    // ---- what another station reads

    // A grade item of the new product by its reference, as a condition on the alias's columns.
    QString DoItem(const QString &alias, const QString &refpro) const;
    // The new product's items, one line each as the statement makes it from the grade item's
    // alias "gra" joined to the table, by reference.
    QStringList PorItem(const QString &coluna, const QString &tabela, const QString &juncao,
                        const QString &onde = QString());
    // The balance rows of the new product in branch 001 as "reference|sub-stock|stock|reserved".
    QStringList Saldos();
    // Every balance row, daily summary and batch balance, one line each.
    QStringList FotoDosSaldos();

    static inline Dia dia;
};

} // namespace diadaloja
