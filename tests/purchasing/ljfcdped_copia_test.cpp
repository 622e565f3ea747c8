// An earlier order copied into a new one as a buyer does it ("Có&pia", F2) on the demo store's
// jeans supplier: the open quantities in purchase units (cancelled stock units taken off, a
// factor of 0 counting as 1), units, values, taxes and the lot from the source, each item
// loaded through its search code; the header's terms; the order discounts with their kinds,
// the supplier's standing increase not doubled; the freight worked out anew and the totals
// right after every path; the two refusals; the copied order saved.
#include "fixture_tela_pedidos.h"
#include "sessao_compras.h"

#include "foundation/ljfmsger.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljdlclot.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljdlcref.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflclot.h"
#include "lookups/ljflcpar.h"
#include "lookups/ljflcref.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljdlcped.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljflcped.h"
#include "shell/ljddomin.h"
#include "support/answerer_script.h"
#include "support/linhas_sql.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;

// Sources of the jeans supplier: 9601 open, with an item of 10 boxes of 12 of which 24 units
// were cancelled (on a lot, with freight of its own), an item whose factor is 0 with one unit
// cancelled, a cancelled item and one of quantity 0, a discount and an increase, its terms
// (the special-order freight, 30.00 a delivery);
// 9602 with only a cancelled item and one of quantity 0; 9603 cancelled with an open item.
const char *const kFixtureCopia = R"SQL(
INSERT INTO td_fre (codtab, desfre, freati, dfre_tipcob, dfre_valent) VALUES (9611, 'TESTE ENTREGA', 'T', 'E', 30);
UPDATE tt_cli SET codfre_enc = 9611 WHERE filcli = '001' AND codcli = '   102';
INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot, lotati) VALUES
  ('001', '      9601', '001', '    2', 3, 11, '001', '   102', 'L-JEANS', 'T');
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, datent, atuped, freori,
                    conpgt, observ, desesp, pedext, conven, filend, numend, vlrtot, vlrfre, vlrliq) VALUES
  ('001', '    9601', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-01 10:00',
   date_trunc('day', localtimestamp) + interval '40 days', 'T', 'E', '30/60 DIAS',
   '{\rtf1\ansi\deff0 {\fonttbl {\f0 Arial;}}\pard Conferir etiquetas\par}', 2.5, 'EXT-9601', 'CONVENIO 7', '001', 1,
   255, 19.98, 274.98),
  ('001', '    9602', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-02 10:00', NULL, 'F', 'P',
   NULL, NULL, NULL, NULL, NULL, '001', 1, 0, 0, 0),
  ('001', '    9603', 'C', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-05-03 10:00', NULL, 'F', 'P',
   NULL, NULL, NULL, NULL, NULL, '001', 1, 62, 0, 62);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, unicom, univen, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite,
                    filent, codmul, codmoe, qtdcan, qtdent, fillot, seqlot) VALUES
  ('001', '    9601', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A',
   10, 12, 120, 'CX', 'UN', 2, 0, 240, 9.99, 5, 12, '001', 0, 0, 24, 0, '001', '      9601'),
  ('001', '    9601', 2, 2, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 12, 'CAL200-AZ-M', 'A',
   3, 0, 3, 'UN', 'UN', 5, 0, 15, 9.99, 0, 12, '001', 0, 0, 1, 0, NULL, NULL),
  ('001', '    9601', 3, 3, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 13, 'CAL200-AZ-G', 'C',
   4, 1, 4, 'UN', 'UN', 62, 0, 248, 0, 0, 12, '001', 0, 0, 4, 0, NULL, NULL),
  ('001', '    9601', 4, 4, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 13, 'CAL200-AZ-G', 'A',
   0, 1, 0, 'UN', 'UN', 62, 0, 0, 0, 0, 12, '001', 0, 0, 0, 0, NULL, NULL),
  ('001', '    9602', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'C',
   2, 1, 2, 'UN', 'UN', 62, 0, 124, 0, 0, 12, '001', 0, 0, 2, 0, NULL, NULL),
  ('001', '    9602', 2, 2, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 12, 'CAL200-AZ-M', 'A',
   0, 1, 0, 'UN', 'UN', 62, 0, 0, 0, 0, 12, '001', 0, 0, 0, 0, NULL, NULL),
  ('001', '    9603', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A',
   1, 1, 1, 'UN', 'UN', 62, 0, 62, 0, 0, 12, '001', 0, 0, 0, 0, NULL, NULL);
INSERT INTO tt_pedxddes (codfil, numdes, numped, tipdes, descon) VALUES
  ('001', 1, '    9601', 1, 5), ('001', 2, '    9601', 1, -3);
)SQL";

// The search's choice, without its window (the copy's own test of the window is below).
class AcoesCopia : public AcoesPedCompra {
public:
    bool LocalizaPedido(QString &codfil, QString &numped) override
    {
        if (origem.isEmpty())
            return AcoesPedCompra::LocalizaPedido(codfil, numped);
        codfil = u"001"_s;
        numped = origem;
        return true;
    }
    QString origem;
};

QString Ped(int numero) { return QString::number(numero).rightJustified(8, u' '); }

} // namespace

class CopiaPedidoCompra : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = SuiteCompras(u"copia_pedido_compra"_s, {QString::fromUtf8(kFixtureTelaPedidos), QString::fromUtf8(kFixtureCopia)});
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
        papeis.reset();
    }
    void SetUp() override
    {
        SessaoComprador();
        dmPar = std::make_unique<TdmAchaPar>(suite->Db());
        achaPar = std::make_unique<TfrmAchaPar>();
        dmGra = std::make_unique<TdmAchaGra>(suite->Geral());
        achaGra = std::make_unique<TfrmAchaGra>();
        dmLot = std::make_unique<TdmAchaLot>(suite->Geral());
        achaLot = std::make_unique<TfrmAchaLot>();
        dmRef = std::make_unique<TdmAchaRef>(suite->Geral());
        dmBusca = std::make_unique<TdmBuscaProdRef>(suite->Geral());
        busca = std::make_unique<TFrmBuscaProdRef>();
        achaRef = std::make_unique<TfrmAchaRef>();
        dmPed = std::make_unique<TdmAchaPed>(suite->Geral());
        achaPed = std::make_unique<TfrmAchaPed>(nullptr, dmPed.get());
        SetModalRunner([this](QDialog &d) {
            const int fila = RespondeFilaIFC(d);
            if (fila >= 0)
                return fila;
            dialogos << d.objectName();
            if (&d == achaPed.get() && naPesquisa) {
                d.setResult(QDialog::Rejected);
                d.show();
                QApplication::setActiveWindow(&d);
                naPesquisa(*achaPed);
                d.hide();
                return d.result();
            }
            if (auto *erro = qobject_cast<TfrmMsgDBError *>(&d)) {
                erroBanco << erro->TextoExibido();
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        frm.reset();
        dm.reset();
        SetModalRunner(nullptr);
        achaPed.reset();
        dmPed.reset();
        achaRef.reset();
        busca.reset();
        dmBusca.reset();
        dmRef.reset();
        achaLot.reset();
        dmLot.reset();
        achaGra.reset();
        dmGra.reset();
        achaPar.reset();
        dmPar.reset();
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }

    // A new order drawn with F10 on the screen.
    void novo()
    {
        frm.reset();
        dm = std::make_unique<TdmPedCompra>(suite->Geral());
        frm = std::make_unique<TfrmPedCompra>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->SetAcoes(&acoes);
        frm->resize(1100, 640);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QApplication::processEvents();
        tecla(Qt::Key_F10);
        ASSERT_TRUE(frm->EmEdicao);
        respostas.Clear();
        dialogos.clear();
    }
    void tecla(Qt::Key k)
    {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco && frm->isAncestorOf(foco) ? foco : frm.get(), k);
        QApplication::processEvents();
    }
    // F2 with the source order chosen.
    void copia(int origem)
    {
        acoes.origem = Ped(origem);
        tecla(Qt::Key_F2);
    }
    template <typename T = QWidget> T *W(const char *nome) const
    {
        T *w = frm->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // Rows of a dataset, the fields' values joined by '|', numbers written plainly.
    static QStringList linhas(Query &q, const QStringList &campos)
    {
        QStringList resultado;
        if (!q.Active())
            return resultado;
        const int atual = q.RecNo();
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList valores;
            for (const QString &campo : campos) {
                const Field &f = q.FieldByName(campo);
                valores << (f.IsNumeric() && !f.IsNull() ? QString::number(f.AsFloat()) : f.AsString().trimmed());
            }
            resultado << valores.join(u'|');
        }
        if (atual > 0)
            q.SetRecNo(atual);
        return resultado;
    }
    double cabecalho(const char *campo) const { return dm->Pedido->FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    // The header's totals are those of its items: the quantity, the value with IPI, the freight
    // and the net value from them and the order's discount, to the cent.
    void totaisConferem(const char *nota)
    {
        Query &q = *dm->Item;
        double quantidade = 0, valor = 0, frete = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            const double vlrite = q.FieldByName(u"VLRITE"_s).AsFloat();
            quantidade += q.FieldByName(u"QTDPED"_s).AsFloat();
            valor += vlrite * (1 + q.FieldByName(u"IPIITE"_s).AsFloat() / 100);
            frete += q.FieldByName(u"VLRFRE"_s).AsFloat();
        }
        EXPECT_NEAR(cabecalho("QTDTOT"), quantidade, 0.00001) << nota;
        EXPECT_NEAR(cabecalho("VLRTOT"), valor, 0.005) << nota;
        EXPECT_NEAR(cabecalho("VLRFRE"), frete, 0.005) << nota;
        EXPECT_NEAR(cabecalho("VLRLIQ"),
                    cabecalho("VLRTOT") + cabecalho("OUTTAX") + cabecalho("VLRFRE") - cabecalho("VLRBON") + cabecalho("DESCON"),
                    0.005)
            << nota;
    }

    std::unique_ptr<TdmAchaPar> dmPar;
    std::unique_ptr<TfrmAchaPar> achaPar;
    std::unique_ptr<TdmAchaGra> dmGra;
    std::unique_ptr<TfrmAchaGra> achaGra;
    std::unique_ptr<TdmAchaLot> dmLot;
    std::unique_ptr<TfrmAchaLot> achaLot;
    std::unique_ptr<TdmAchaRef> dmRef;
    std::unique_ptr<TdmBuscaProdRef> dmBusca;
    std::unique_ptr<TFrmBuscaProdRef> busca;
    std::unique_ptr<TfrmAchaRef> achaRef;
    std::unique_ptr<TdmAchaPed> dmPed;
    std::unique_ptr<TfrmAchaPed> achaPed;
    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;
    AcoesCopia acoes;
    ScriptedAnswerer respostas;
    QStringList dialogos;
    QStringList erroBanco;   // the texts the database error form showed
    std::function<void(TfrmAchaPed &)> naPesquisa;
};

// The open items, the header and the discounts of order 9601 in a new order.
TEST_F(CopiaPedidoCompra, OpenItemsHeaderAndDiscounts)
{
    novo();
    copia(9601);
    // items: 10 boxes of 12 less 24 units = 8 boxes, the values following the quantity; the
    // factor 0 as 1 (3 - 1 = 2 units at 5.00); the cancelled and the zero items left out
    EXPECT_EQ(linhas(*dm->Item, {u"ORDITE"_s, u"CODBUS"_s, u"QTDPED"_s, u"VALCON"_s, u"QTDITE"_s, u"VLRUNI"_s,
                                 u"VLRITE"_s, u"VLRDES"_s, u"UNICOM"_s, u"UNIMEDCOM"_s, u"UNIVEN"_s, u"IPIITE"_s,
                                 u"ICMITE"_s, u"NUMLOT"_s, u"SEQLOT"_s}),
              (QStringList{u"1|CAL200-AZ-P|8|12|96|2|192|0|CX|CAIXA|UN|5|12|L-JEANS|9601"_s,
                           u"2|CAL200-AZ-M|2|1|2|5|10|0|UN|UNIDADE|UN|0|12||"_s}));
    // the freight worked out anew by the source's policy, not the source's figures
    EXPECT_EQ(respostas.Texts().size(), 1) << respostas.Texts().join(u" | "_s).toStdString();   // the supplier's notice
    EXPECT_NEAR(cabecalho("VLRFRE"), 30, 0.001);
    Query &q = *dm->Item;
    for (q.First(); !q.Eof(); q.Next())
        EXPECT_NE(q.FieldByName(u"VLRFRE"_s).AsFloat(), 9.99);
    // the header's terms
    const Query &p = *dm->Pedido;
    const auto campo = [&p](const char *c) { return p.FieldByName(QString::fromLatin1(c)).AsString().trimmed(); };
    EXPECT_EQ(campo("FILFOR") + campo("CODFOR") + u"|"_s + campo("FILEND") + u"/"_s + campo("NUMEND"), u"001102|001/1"_s);
    EXPECT_EQ(QStringList({campo("ATUPED"), campo("FREORI"), campo("CONPGT"), campo("PEDEXT"), campo("CONVEN"),
                           campo("DESESP")}),
              (QStringList{u"T"_s, u"E"_s, u"30/60 DIAS"_s, u"EXT-9601"_s, u"CONVENIO 7"_s, u"2.50"_s}));
    EXPECT_TRUE(W<QPlainTextEdit>("DBOBSERV")->toPlainText().contains(u"Conferir etiquetas"_s));
    EXPECT_FALSE(p.FieldByName(u"DATENT"_s).IsNull());
    // the discounts: the source's two lines, the increase with its kind and a positive value;
    // the supplier's standing increase that choosing it brought is not added to them
    EXPECT_EQ(linhas(*dm->qr_DescPed, {u"NUMDES"_s, u"TIPDES"_s, u"DESCON"_s, u"DIGITAVEL"_s, u"TIPO"_s}),
              (QStringList{u"1|1|5|5|Desconto"_s, u"2|1|-3|3|Acréscimo"_s}));
    EXPECT_LT(cabecalho("DESCON"), 0);
    totaisConferem("copied");
    SalvaTela(frm.get(), u"pedido_copiado"_s);
}

// The refusals copy nothing; the totals stay those of the order's own items.
TEST_F(CopiaPedidoCompra, RefusedSources)
{
    const struct {
        int origem;
        QString mensagem;
    } casos[] = {
        {9602, u"O Pedido possui apenas itens cancelados, não poderá ser copiado."_s},
        {9603, u"Não é possível copiar uma Pedido Cancelado."_s},
    };
    for (const auto &c : casos) {
        novo();
        const QString fornecedor = dm->Pedido->FieldByName(u"CODFOR"_s).AsString();
        copia(c.origem);
        ASSERT_EQ(respostas.Shown().size(), 1) << c.origem;
        EXPECT_EQ(respostas.Shown().at(0).text, c.mensagem);
        EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
        EXPECT_EQ(dm->Item->RecordCount(), 0) << c.origem;
        EXPECT_EQ(dm->qr_DescPed->RecordCount(), 0) << c.origem;
        EXPECT_EQ(dm->Pedido->FieldByName(u"CODFOR"_s).AsString(), fornecedor) << c.origem;
        EXPECT_EQ(cabecalho("VLRTOT"), 0) << c.origem;
        EXPECT_TRUE(frm->EmEdicao);
    }
}

// The copy chosen in the search window, then saved with OK: the stored order holds the copied
// items, quantities and discounts, no instalment, and its totals to the cent.
TEST_F(CopiaPedidoCompra, ChosenInTheSearchAndSaved)
{
    novo();
    const QString numero = dm->Pedido->FieldByName(u"NUMPED"_s).AsString();
    naPesquisa = [](TfrmAchaPed &d) {
        auto *numeroFornecedor = d.findChild<QLineEdit *>(u"edPedFor"_s);
        d.findChild<QCheckBox *>(u"ckPedFor"_s)->setChecked(true);
        numeroFornecedor->setText(u"EXT-9601"_s);
        auto *inicial = d.findChild<QDateEdit *>(u"dtInicial"_s);
        inicial->setDate(QDate(2025, 5, 1));
        QTest::keyClick(numeroFornecedor, Qt::Key_F4);
        QTest::keyClick(d.Grade(), Qt::Key_F12);
    };
    // the source's supplier number is its PEDEXT: the search finds it by PEDFOR
    suite->Exec(u"UPDATE tt_ped SET pedfor = 'EXT-9601' WHERE codfil = '001' AND numped = '    9601'"_s);
    acoes.origem.clear();
    tecla(Qt::Key_F2);
    ASSERT_EQ(dm->Item->RecordCount(), 2) << respostas.Texts().join(u" | "_s).toStdString();
    respostas.Clear();
    QApplication::setActiveWindow(frm.get());
    auto *ok = W<QToolButton>("btOk");
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, QPoint(4, ok->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(frm->EmEdicao) << respostas.Texts().join(u" | "_s).toStdString() << erroBanco.join(u" | "_s).toStdString();
    const QString chave = u"codfil = '001' AND numped = '%1'"_s.arg(numero);
    EXPECT_EQ(LinhasSql(suite->Geral(), u"SELECT numite, qtdped, valcon, qtdite, vlrite, unicom, codbus FROM tt_ipe WHERE "_s
                                            + chave + u" ORDER BY numite"_s),
              (QStringList{u"1|8.00|12.0000|96.0000|192.00|CX|CAL200-AZ-P"_s, u"2|2.00|1.0000|2.0000|10.00|UN|CAL200-AZ-M"_s}));
    EXPECT_EQ(LinhasSql(suite->Geral(), u"SELECT numdes, tipdes, descon FROM tt_pedxddes WHERE "_s + chave + u" ORDER BY numdes"_s),
              (QStringList{u"1|1|5.0000"_s, u"2|1|-3.0000"_s}));
    EXPECT_EQ(LinhasSql(suite->Geral(), u"SELECT count(*) FROM tt_cpe WHERE "_s + chave), QStringList{u"0"_s});
    EXPECT_EQ(LinhasSql(suite->Geral(),
                        u"SELECT p.qtdtot = sum(i.qtdped), p.vlrliq = p.vlrtot + COALESCE(p.outtax, 0) + p.vlrfre"
                        " - COALESCE(p.vlrbon, 0) + p.descon FROM tt_ped p JOIN tt_ipe i USING (codfil, numped) WHERE p."_s
                            + chave + u" GROUP BY p.qtdtot, p.vlrliq, p.vlrtot, p.outtax, p.vlrfre, p.vlrbon, p.descon"_s),
              QStringList{u"True|True"_s});
}
