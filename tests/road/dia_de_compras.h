// The buying and stocking day on the demo store: the delivery day's station with the stock,
// product, pricing and purchasing screens registered, the supplier-tax queue the demo's rows
// filled worked off once, and the purchase order screen neither printing on its save nor keeping
// a chosen layout from one test to the next; and the purchase order's dialogs as its buyer
// answers them.
#pragma once
#include "dia_de_entrega.h"

#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "pricing/ljfatuifc.h"
#include "pricing/pricing_forms.h"
#include "products/products_forms.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/purchasing_forms.h"
#include "stock/ljfinven.h"
#include "stock/ljflcto.h"
#include "stock/stock_forms.h"
#include "support/celula_grade.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

namespace road {

class DiaDeCompras : public DiaDeEntrega {
protected:
    static void SetUpTestSuite()
    {
        DiaDeEntrega::SetUpTestSuite();
        RegisterStockForms();
        RegisterProductsForms();
        RegisterPricingForms();
        RegisterPurchasingForms();
        // the supplier-tax queue the demo's rows filled, worked off as its screen does
        TfrmAtualizaIFC fila;
        fila.ProcessaFila();
        ASSERT_EQ(fila.Estado(), 'S');
    }
    void SetUp() override
    {
        DiaDeEntrega::SetUp();
        TfrmPedCompra::ImprimeAoSalvar = false;
        TfrmPedCompra::LayoutEscolhido.clear();
    }
    void TearDown() override
    {
        TfrmPedCompra::ImprimeAoSalvar = false;
        TfrmPedCompra::LayoutEscolhido.clear();
        DiaDeEntrega::TearDown();
    }

    // "Aplica (Atualiza Saldo utilizando data atual)" (or, asked for, "... data do inventário")
    // from the loaded inventory's OK menu, asked and confirmed, the products not counted not taken
    // as zero: told done, and another station reads the inventory applied.
    void AplicaInventario(TfrmInventario *inventario, const QString &sequen, bool dataDoInventario = false)
    {
        respostas.Queue(mb::IDYES);
        respostas.Queue(mb::IDNO);
        QAction *aplica = inventario->AcaoMenu(dataDoInventario ? 1 : 0);
        ASSERT_NE(aplica, nullptr);
        EXPECT_EQ(aplica->text(), dataDoInventario ? QStringLiteral("Aplica (Atualiza Saldo utilizando data do inventário)")
                                                   : QStringLiteral("Aplica (Atualiza Saldo utilizando data atual)"));
        aplica->trigger();
        QApplication::processEvents();
        EXPECT_EQ(Avisos(), (QStringList{QStringLiteral("Deseja aplicar este Inventário?"),
                                         QStringLiteral("Considerar os produtos não contados como zero?"),
                                         QStringLiteral("Operação realizada com sucesso.")}));
        EXPECT_EQ(Valor(QStringLiteral("SELECT flgest FROM tt_inv WHERE codfil = '001' AND sequen = '%1'").arg(sequen))
                      .toString(),
                  QStringLiteral("E"));
    }

    // ---- "Lançamento no Estoque"

    TFrmLcto *lancamento = nullptr;
    DBGrid *GradeLancamento() { return lancamento->findChild<DBGrid *>(QStringLiteral("Grade")); }
    void DigitaLancamento(const QString &campo, const QString &texto)
    {
        ASSERT_TRUE(DigitaCelulaAtual(GradeLancamento(), campo, texto)) << campo.toStdString();
    }
    void EscolheLancamento(const QString &campo, const QString &codigo)
    {
        ASSERT_TRUE(EscolheCelulaAtual(GradeLancamento(), campo, codigo))
            << campo.toStdString() << " " << codigo.toStdString();
    }
    // A row typed: "Inclui", branch, reason, reference, quantity, document, sub-stock (and the
    // sub-stock a transfer goes to).
    void LinhaLancamento(const QString &motivo, const QString &ref, const QString &qtd, const QString &documento,
                         const QString &para = {})
    {
        auto *inclui = lancamento->findChild<QToolButton *>(QStringLiteral("btInclui"));
        ASSERT_NE(inclui, nullptr);
        QTest::mouseClick(inclui, Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(EscolheLancamento(QStringLiteral("CODFIL"), QStringLiteral("001")));
        ASSERT_NO_FATAL_FAILURE(EscolheLancamento(QStringLiteral("TIPLAN"), motivo));
        ASSERT_NO_FATAL_FAILURE(DigitaLancamento(QStringLiteral("REFERENCIA"), ref));
        ASSERT_NO_FATAL_FAILURE(DigitaLancamento(QStringLiteral("QTDDIG"), qtd));
        ASSERT_NO_FATAL_FAILURE(DigitaLancamento(QStringLiteral("DOCUME"), documento));
        ASSERT_NO_FATAL_FAILURE(EscolheLancamento(QStringLiteral("CODMUL"), QStringLiteral("0")));
        if (!para.isEmpty())
            ASSERT_NO_FATAL_FAILURE(EscolheLancamento(QStringLiteral("CODMULPARA"), para));
    }
};

// The instalments dialog ("frmParcela") answered: so many instalments, so many days apart, F12.
inline void Parcelas(QDialog &d, int quantas, int dias)
{
    for (const auto &[campo, valor] : {std::pair{"QTDPAR", quantas}, std::pair{"INTDIA", dias}}) {
        auto *e = d.findChild<QLineEdit *>(QLatin1String(campo));
        ASSERT_NE(e, nullptr) << campo;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QString::number(valor));
    }
    QTest::keyClick(&d, Qt::Key_F12);
}

// The item discounts dialog ("FrmDescontos") answered: a new discount of the percentage typed,
// of the kind "DESCONTO COMERCIAL" chosen in its cell's list, OK. descontos is the dialog's list
// of discounts.
inline void DescontoComercial(QDialog &d, Query &descontos, const QString &percentual)
{
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btInclui")), Qt::LeftButton);
    auto *grade = d.findChild<DBGrid *>(QStringLiteral("DBGridDescontos"));
    ASSERT_NE(grade, nullptr);
    const int linha = descontos.RecNo() - 1;
    ASSERT_TRUE(DigitaCelulaGrade(grade, linha, QStringLiteral("DESCON"), percentual))
        << linha << " " << grade->model()->rowCount() << " " << descontos.RecordCount() << " "
        << int(descontos.State()) << " " << grade->ColumnIndex(QStringLiteral("DESCON")) << " " << descontos.Filtered();
    // its kind, chosen in the cell's list
    const QModelIndex tipo = grade->model()->index(linha, grade->ColumnIndex(QStringLiteral("TIPDES")));
    ASSERT_TRUE(tipo.isValid());
    grade->setFocus();
    grade->setCurrentIndex(tipo);
    grade->edit(tipo);
    auto *lista = grade->findChild<QComboBox *>();
    ASSERT_NE(lista, nullptr);
    const int comercial = lista->findText(QStringLiteral("DESCONTO COMERCIAL"));
    ASSERT_GE(comercial, 0);
    lista->setCurrentIndex(comercial);
    QTest::keyClick(lista, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btOk")), Qt::LeftButton);
}

// The purchase suggestion's criteria as its buyer sets them: the first comparison, the stock
// wanted a week from today, the first entry of each price table.
inline void CriteriosSugestao(QDialog &d)
{
    auto *comparativo = d.findChild<QComboBox *>(QStringLiteral("Cmbcomparativo"));
    ASSERT_NE(comparativo, nullptr);
    comparativo->setCurrentIndex(0);
    Q_EMIT comparativo->activated(0);
    auto *estoque = d.findChild<QDateEdit *>(QStringLiteral("DtEstoque"));
    ASSERT_NE(estoque, nullptr);
    estoque->setDate(QDate::currentDate().addDays(7));
    for (const char *nome : {"luTPR1", "luTPR2"}) {
        auto *t = d.findChild<QComboBox *>(QLatin1String(nome));
        ASSERT_NE(t, nullptr) << nome;
        t->setCurrentIndex(0);
        Q_EMIT t->activated(0);
    }
}

// The rows of the purchase suggestion's search as "reference|Sugestão", in its order.
inline QStringList Sugestoes(Query &linhas)
{
    QStringList r;
    for (linhas.First(); !linhas.Eof(); linhas.Next())
        r << linhas.FieldByName(QStringLiteral("REFPRO")).AsString().trimmed() + u'|'
                 + QString::number(linhas.FieldByName(QStringLiteral("SUGCOM")).AsFloat());
    return r;
}

// The quantity typed into the "Sugestão" of the suggestion's row of that reference.
inline void DigitaSugestao(DBGrid *grade, Query &linhas, const QString &refpro, const QString &quantidade)
{
    ASSERT_TRUE(linhas.Locate(QStringLiteral("REFPRO"), refpro)) << refpro.toStdString();
    ASSERT_TRUE(DigitaCelulaGrade(grade, grade->CurrentLine(), QStringLiteral("SUGCOM"), quantidade))
        << refpro.toStdString();
    if (linhas.Editing())
        linhas.Post();
}

} // namespace road
