// The walks' station itself: what the database-error form shows reaches Avisos() at any moment
// of a walk, also after a person logged in and whatever the step answers to other dialogs.
#include "dia_de_entrega.h"

#include "platform/widgets/dbgrid.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/purchasing_forms.h"
#include "support/celula_grade.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

class EstacaoDaLoja : public road::DiaDeEntrega {
protected:
    static void SetUpTestSuite()
    {
        DiaDeEntrega::SetUpTestSuite();
        RegisterPurchasingForms();
    }
    void TearDown() override
    {
        outra.ExecuteDirect(u"ALTER TABLE tt_ped DROP CONSTRAINT IF EXISTS ck_ped_pedfor_recusado"_s);
        DiaDeEntrega::TearDown();
    }
};

// The buyer, logged in, types into order 15 a supplier's number the database refuses (a rule
// planted for the test) while the step answers the other dialogs itself: the form's Portuguese
// text is among what she was told, nothing is written.
TEST_F(EstacaoDaLoja, ADatabaseErrorShownAfterTheLoginIsToldToTheWalk)
{
    ASSERT_NO_FATAL_FAILURE(Entra({u"COMPRADOR"_s, QString(), u"314159"_s}));
    QStringList vistos;
    aoAbrirDialogo = [&vistos](QDialog &d) { vistos << d.objectName(); };
    outra.ExecuteDirect(u"ALTER TABLE tt_ped ADD CONSTRAINT ck_ped_pedfor_recusado CHECK (pedfor <> 'SA-RECUSADO') NOT VALID"_s);

    auto *pedido = AbrePeloMenu<TfrmPedCompra>(u"MenuRegistroDePedidos"_s, u"frmPedCompra"_s);
    ASSERT_NE(pedido, nullptr);
    QApplication::setActiveWindow(pedido);
    auto *codigo = pedido->findChild<QLineEdit *>(u"EditCodigo"_s);
    codigo->setFocus();
    QTest::keyClicks(codigo, u"15"_s);
    QTest::keyClick(codigo, Qt::Key_Return);
    ASSERT_TRUE(pedido->EmEdicao) << Avisos().join(u'|').toStdString();
    Avisos();
    auto *numero = pedido->findChild<QLineEdit *>(u"DBPEDFOR"_s);
    ASSERT_NE(numero, nullptr);
    numero->setFocus();
    numero->selectAll();
    QTest::keyClicks(numero, u"SA-RECUSADO"_s);
    QTest::keyClick(numero, Qt::Key_Tab);
    QTest::keyClick(numero, Qt::Key_F12);
    QApplication::processEvents();
    const QStringList avisos = Avisos();
    ASSERT_EQ(avisos.size(), 1) << avisos.join(u'|').toStdString();
    EXPECT_TRUE(avisos[0].contains(u"que não é válido"_s)) << avisos[0].toStdString();
    EXPECT_EQ(Valor(u"SELECT pedfor FROM tt_ped WHERE codfil = '001' AND numped = '      15'"_s).toString(), u"SA-55871"_s);
    EXPECT_TRUE(pedido->EmEdicao);

    EXPECT_FALSE(vistos.contains(u"frmMsgDBError"_s, Qt::CaseInsensitive)) << vistos.join(u',').toStdString();
    respostas.Queue(mb::IDYES);
    pedido->findChild<QPushButton *>(u"btDesfaz"_s)->click();
    QApplication::processEvents();
    Avisos();
    Fecha(u"frmPedCompra"_s);
}
