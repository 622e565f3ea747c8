// The order screen's item lot, typed into the detail panel's lot editor or chosen through its
// button, and the items reloaded when the supplier's address moves to another state, on the
// demo store's T-shirt and sock lots and its jeans supplier.
#include "sessao_compras.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_mensagem.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljdlclot.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflclot.h"
#include "lookups/ljdlcref.h"
#include "lookups/ljflcref.h"
#include "purchasing/ljddigat.h"
#include "purchasing/ljfdigat.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped.h"
#include "support/answerer_script.h"
#include "support/celula_grade.h"
#include "support/linhas_sql.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;

// 9801: a black P T-shirt (lots L-A and L-Z of one supplier, L-N of another, L-X inactive) and
// a sock unit (two lots numbered M-1, M-2, the inactive M-9), the T-shirt's lot already L-Z.
// 9802: the three jeans sizes. The jeans supplier gets a third address in another state.
const char *const kFixtureRegras = R"SQL(
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, qtdtot, vlrtot,
                    vlrfre, descon, outtax, vlrbon, vlrliq, filend, numend, freori) VALUES
  ('001', '    9801', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-06-01 10:00', 3, 104.2, 0, 0, 0, 0, 104.2, '001', 1, 'P'),
  ('001', '    9802', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2025-06-02 10:00', 3, 186, 0, 0, 0, 0, 186, '001', 1, 'P');
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrdes, vlrite, vlrfre, ipiite, icmite, basicm, vlricm, outicm,
                    iseicm, filent, codmul, codmoe, qtdcan, qtdent, vlrven, fillot, seqlot) VALUES
  ('001', '    9801', 1, 1, '    980101', '001', '    1', 1, 11, 'CAM100-PT-P', 'A', 2, 1, 2, 50, 0, 100, 0, 0, 12, 100, 12, 0, 0, '001', 0, 0, 0, 0, 0, '001', '      9002'),
  ('001', '    9801', 2, 2, '    980102', '001', '    5', 100, 31, 'MEI500-UN', 'A', 1, 1, 1, 4.2, 0, 4.2, 0, 0, 12, 4.2, 0.5, 0, 0, '001', 0, 0, 0, 0, 0, NULL, NULL),
  ('001', '    9802', 1, 1, '    980201', '001', '    2', 3, 11, 'CAL200-AZ-P', 'A', 1, 1, 1, 62, 0, 62, 0, 0, 12, 62, 7.44, 0, 0, '001', 0, 0, 0, 0, 0, NULL, NULL),
  ('001', '    9802', 2, 2, '    980202', '001', '    2', 3, 12, 'CAL200-AZ-M', 'A', 1, 1, 1, 62, 0, 62, 0, 0, 12, 62, 7.44, 0, 0, '001', 0, 0, 0, 0, 0, NULL, NULL),
  ('001', '    9802', 3, 3, '    980203', '001', '    2', 3, 13, 'CAL200-AZ-G', 'A', 1, 1, 1, 62, 0, 62, 0, 0, 12, 62, 7.44, 0, 0, '001', 0, 0, 0, 0, 0, NULL, NULL);
INSERT INTO tt_end (filcli, codcli, codfil, numend, tipend, endere, numero, bairro, nomcid, sigest, codcep, regiao, signat)
VALUES ('001', '   102', '001', 3, 3, 'RUA DA FIAÇÃO', '40', 'CENTRO', 'BELO HORIZONTE', 'MG', '30110', 1, 2);
-- a T-shirt for wholesale in black and white, P, M and G, the white one without G
INSERT INTO tt_pro
SELECT (jsonb_populate_record(NULL::tt_pro, to_jsonb(p) || jsonb_build_object('codmat', '  981', 'refbas', 'ATA981',
                                                                            'desmat', 'CAMISETA ATACADO'))).*
  FROM tt_pro p WHERE p.filmat = '001' AND p.codmat = '    1';
INSERT INTO tt_gra
SELECT (jsonb_populate_record(NULL::tt_gra, to_jsonb(g) || jsonb_build_object('codmat', '  981', 'sequen', nextval('sq_gra'),
                                                                            'refpro', replace(g.refpro, 'CAM100', 'ATA981')))).*
  FROM tt_gra g WHERE g.filmat = '001' AND g.codmat = '    1' AND NOT (g.codcor = 2 AND g.codtam = 13);
)SQL";

} // namespace

class RegrasPedidoCompra : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = SuiteCompras(u"regras_pedido_compra"_s, {QString::fromUtf8(kFixtureRegras)});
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
        dmGra = std::make_unique<TdmAchaGra>(suite->Geral());
        achaGra = std::make_unique<TfrmAchaGra>();
        dmLot = std::make_unique<TdmAchaLot>(suite->Geral());
        achaLot = std::make_unique<TfrmAchaLot>();
        // the lookup's box of inactive lots allowed, as another screen may leave it
        achaLot->PermiteLoteInativo = true;
        dmRef = std::make_unique<TdmAchaRef>(suite->Geral());
        dmBusca = std::make_unique<TdmBuscaProdRef>(suite->Geral());
        busca = std::make_unique<TFrmBuscaProdRef>();
        achaRef = std::make_unique<TfrmAchaRef>();
        dmAtacado = std::make_unique<TdmDigitacaoAtacado>(suite->Geral());
        SetModalRunner([this](QDialog &d) {
            const int fila = RespondeFilaIFC(d);
            if (fila >= 0)
                return fila;
            dialogos << d.objectName();
            if (d.objectName() == u"frmDigitacaoAtacado"_s && atacado) {
                d.setResult(QDialog::Rejected);
                d.show();
                atacado(d);
                d.hide();
                return d.result();
            }
            if (auto *lote = qobject_cast<TfrmAchaLot *>(&d)) {
                auto *inativos = lote->findChild<QCheckBox *>(u"ck_LotesInativos"_s);
                inativosLiberado = inativos && inativos->isEnabled();
                inativosMarcado = inativos && inativos->isChecked();
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        frm.reset();
        dm.reset();
        SetModalRunner(nullptr);
        dmAtacado.reset();
        achaRef.reset();
        busca.reset();
        dmBusca.reset();
        dmRef.reset();
        achaLot.reset();
        dmLot.reset();
        achaGra.reset();
        dmGra.reset();
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }

    void abre(int numero)
    {
        dm = std::make_unique<TdmPedCompra>(suite->Geral());
        frm = std::make_unique<TfrmPedCompra>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->resize(1100, 640);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QApplication::processEvents();
        auto *e = W<QLineEdit>("EditCodigo");
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, QString::number(numero));
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(frm->EmEdicao);
        W<QTabWidget>("pcPedido")->setCurrentIndex(1);
        QApplication::processEvents();
        respostas.Clear();
        dialogos.clear();
    }
    template <typename T = QWidget> T *W(const char *nome) const
    {
        T *w = frm->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    Query &itens() const { return *dm->Item; }
    QString txt(const char *campo) const { return itens().FieldByName(QString::fromLatin1(campo)).AsString().trimmed(); }
    // The item's figures a lot must leave alone.
    QString figuras() const
    {
        QStringList r;
        for (const char *c : {"QTDPED", "VALCON", "QTDITE", "VLRUNI", "VLRDES", "VLRITE", "VLRFRE", "ICMITE", "VLRICM"})
            r << QString::number(itens().FieldByName(QString::fromLatin1(c)).AsFloat(), 'f', 4);
        return r.join(u' ');
    }
    QString lote() const
    {
        return QStringList{txt("NUMLOT"), txt("FILLOT"), txt("SEQLOT"), txt("LOT_CODFOR"), txt("LOT_ULTNOM")}.join(u'|');
    }
    // The detail panel shown on the item (from 1), the number typed into its lot editor and Enter.
    void digitaLote(int recno, const QString &numero)
    {
        auto *zoom = W<QToolButton>("btZoom");
        if (!zoom->isChecked())
            zoom->click();
        itens().SetRecNo(recno);
        QApplication::processEvents();
        auto *e = W<QLineEdit>("db_NUMLOT");
        ASSERT_FALSE(e->isReadOnly());
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, numero);
        QTest::keyClick(e, Qt::Key_Return);
        QApplication::processEvents();
    }
    QStringList mensagens()
    {
        const QStringList t = respostas.Texts();
        respostas.Clear();
        return t;
    }

    std::unique_ptr<TdmAchaGra> dmGra;
    std::unique_ptr<TfrmAchaGra> achaGra;
    std::unique_ptr<TdmAchaLot> dmLot;
    std::unique_ptr<TfrmAchaLot> achaLot;
    std::unique_ptr<TdmAchaRef> dmRef;
    std::unique_ptr<TdmBuscaProdRef> dmBusca;
    std::unique_ptr<TFrmBuscaProdRef> busca;
    std::unique_ptr<TfrmAchaRef> achaRef;
    std::unique_ptr<TdmDigitacaoAtacado> dmAtacado;
    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;
    std::function<void(QDialog &)> atacado;
    ScriptedAnswerer respostas;
    QStringList dialogos;
    bool inativosLiberado = true;
    bool inativosMarcado = true;
};

// A number naming one active lot of the item is taken at once with its supplier; an emptied
// number clears the lot; a number of two lots, of an inactive lot or of none opens the lookup
// on the item with inactive lots kept out; no figure of the item moves.
TEST_F(RegrasPedidoCompra, LotTypedIntoTheLotEditor)
{
    struct Caso {
        const char *nota;
        int recno;
        QString numero;
        bool dialogo;
        QString lote;
        QStringList avisos;   // the lookup's own word on a number it does not know
    };
    const QStringList naoCadastrado{u"Lote não cadastrado."_s};
    const Caso casos[] = {
        {"one active lot", 1, u"L-A"_s, false, u"L-A|001|9001|204|"_s},
        {"emptied", 1, u""_s, false, u"||||"_s},
        {"another supplier's lot", 1, u"L-N"_s, false, u"L-N|001|9003|207|"_s},
        {"an inactive lot", 1, u"L-X"_s, true, u"||||"_s, naoCadastrado},
        {"no such lot", 2, u"Z-0"_s, true, u"||||"_s, naoCadastrado},
        {"two lots of the number", 2, u"M-1"_s, true, u"||||"_s},
        {"the other's single lot", 2, u"M-2"_s, false, u"M-2|001|9103|204|"_s},
    };
    abre(9801);
    itens().SetRecNo(1);
    EXPECT_EQ(txt("NUMLOT"), u"L-Z"_s);
    const QString camiseta = figuras();
    itens().SetRecNo(2);
    const QString meia = figuras();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        dialogos.clear();
        digitaLote(c.recno, c.numero);
        EXPECT_EQ(mensagens(), c.avisos);
        EXPECT_EQ(dialogos, c.dialogo ? QStringList{u"frmAchaLot"_s} : QStringList());
        itens().SetRecNo(c.recno);
        QString visto = lote();
        // the supplier's short name is the demo's: only its presence is compared
        visto = visto.section(u'|', 0, 3) + u"|"_s;
        EXPECT_EQ(visto, c.lote);
        if (!c.lote.startsWith(u'|')) {
            EXPECT_FALSE(txt("LOT_NOMFOR").isEmpty());
        }
        EXPECT_EQ(figuras(), c.recno == 1 ? camiseta : meia);
        EXPECT_EQ(W<QLineEdit>("db_NUMLOT")->text(), txt("NUMLOT"));
        if (c.dialogo) {
            EXPECT_FALSE(inativosLiberado);
            EXPECT_FALSE(inativosMarcado);
        }
    }
    itens().SetRecNo(1);
    digitaLote(1, u"L-A"_s);
    SalvaTela(frm.get(), u"pedido_lotes"_s);
}

// The editor's button lists every lot of the item, also with a number typed; cancelling the
// lookup leaves the item without a lot.
TEST_F(RegrasPedidoCompra, LotEditorButtonOpensTheLookup)
{
    abre(9801);
    W<QToolButton>("btZoom")->click();
    itens().SetRecNo(1);
    QApplication::processEvents();
    W<QToolButton>("btNUMLOT")->click();
    QApplication::processEvents();
    EXPECT_EQ(dialogos, QStringList{u"frmAchaLot"_s});
    EXPECT_FALSE(inativosLiberado);
    itens().SetRecNo(1);
    EXPECT_EQ(lote(), u"||||"_s);
}

// The jeans supplier's address moved from São Paulo to Minas Gerais: with values by the
// supplier's state the buyer is asked, Yes reloads every item (two deactivated sizes in a row,
// both answered No, both leave the order) and the totals follow; No, or any other setting,
// leaves the items as they were.
TEST_F(RegrasPedidoCompra, SupplierStateChangeReloadsTheItems)
{
    const QString pergunta = u"UF do fornecedor foi modificado.Deseja recalcular os valores e impostos dos itens?"_s;
    struct Caso {
        const char *nota;
        QString valorAquisicao;
        QList<int> respostas;
        QStringList mensagens;
        QStringList itens;   // CODBUS ICMITE, in grid order
        QString vlrtot;
    };
    const QStringList tres = {u"CAL200-AZ-P 12.00"_s, u"CAL200-AZ-M 12.00"_s, u"CAL200-AZ-G 12.00"_s};
    const Caso casos[] = {
        {"values by state, Yes then No twice", u"S"_s, {mb::IDYES, mb::IDNO, mb::IDNO},
         {pergunta, u"Produto CALÇA JEANS SLIM LAVAGEM ESCURA está desativado.\r\n\r\nDeseja mantê-lo no pedido mesmo assim?"_s,
          u"Produto CALÇA JEANS SLIM LAVAGEM ESCURA está desativado.\r\n\r\nDeseja mantê-lo no pedido mesmo assim?"_s},
         {u"CAL200-AZ-P 0.00"_s}, u"62.00"_s},
        {"values by state, No", u"S"_s, {mb::IDNO}, {pergunta}, tres, u"186.00"_s},
        {"values by the supplier", u"C"_s, {}, {}, tres, u"186.00"_s},
        {"no setting", u""_s, {}, {}, tres, u"186.00"_s},
    };
    const QString sinal = LinhasSql(suite->Geral(), u"SELECT signat FROM tt_gra WHERE filmat = '001' AND codmat = '    2' AND codtam = 12"_s).value(0);
    suite->Exec(u"UPDATE tt_gra SET signat = -1 WHERE filmat = '001' AND codmat = '    2' AND codtam IN (12, 13)"_s);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        suite->Exec(u"UPDATE tt_cfg SET valor_aquisicao = NULLIF('%1', '')"_s.arg(c.valorAquisicao));
        abre(9802);
        for (int r : c.respostas)
            respostas.Queue(r);
        W<QTabWidget>("pcPedido")->setCurrentIndex(0);
        auto *enderecos = W<QComboBox>("luEnd");
        const int mg = enderecos->findData(QStringList{u"001"_s, u"3"_s});
        ASSERT_GE(mg, 0);
        enderecos->setFocus();
        for (int i = 0; i < 4 && enderecos->currentIndex() != mg; ++i) {
            QTest::keyClick(enderecos, enderecos->currentIndex() < mg ? Qt::Key_Down : Qt::Key_Up);
            QApplication::processEvents();
        }
        ASSERT_EQ(enderecos->currentIndex(), mg);
        EXPECT_EQ(mensagens(), c.mensagens);
        QStringList vistos;
        for (itens().First(); !itens().Eof(); itens().Next())
            vistos << txt("CODBUS") + u" "_s + QString::number(itens().FieldByName(u"ICMITE"_s).AsFloat(), 'f', 2);
        EXPECT_EQ(vistos, c.itens);
        EXPECT_EQ(QString::number(dm->Pedido->FieldByName(u"VLRTOT"_s).AsFloat(), 'f', 2), c.vlrtot);
        frm.reset();
        dm.reset();
    }
    suite->Exec(u"UPDATE tt_cfg SET valor_aquisicao = NULL"_s);
    suite->Exec(u"UPDATE tt_gra SET signat = %1 WHERE filmat = '001' AND codmat = '    2' AND codtam IN (12, 13)"_s.arg(sinal));
}

// The "?" beside the special discount tells what the field is for; the arrow keys step the
// field by 1 within -999.99 and 999.99, an empty field counting as 0.
TEST_F(RegrasPedidoCompra, SpecialDiscountHelpAndSteps)
{
    abre(9801);
    W<QTabWidget>("pcPedido")->setCurrentIndex(0);
    W<QToolButton>("btnAvisoDESESP")->click();
    EXPECT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
    EXPECT_EQ(mensagens(), QStringList{u"% de Desconto/Acréscimo financeiro especial para formação de preço de venda."_s});

    auto *e = W<QLineEdit>("DBDESESP");
    struct Caso {
        QString digitado;
        Qt::Key tecla;
        double esperado;
    };
    const Caso casos[] = {
        {u""_s, Qt::Key_Up, 1}, {u""_s, Qt::Key_Down, -1}, {u"2,5"_s, Qt::Key_Up, 3.5},
        {u"999,5"_s, Qt::Key_Up, 999.99}, {u"-999"_s, Qt::Key_Down, -999.99},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, c.digitado);
        QTest::keyClick(e, c.tecla);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(dm->Pedido->FieldByName(u"DESESP"_s).AsFloat(), c.esperado);
    }
    EXPECT_EQ(mensagens(), QStringList());
}

// Each history button adds its columns at the end of the items grid with their widths and
// titles (the months named) and takes them away on the second press, the other set untouched.
TEST_F(RegrasPedidoCompra, HistoryColumnsToggle)
{
    abre(9801);
    DBGrid *g = W<DBGrid>("DBGridItens");
    auto *vendas = W<QToolButton>("bt_MostrarVendas");
    auto *compras = W<QToolButton>("bt_MostrarCompras");
    const QStringList antes = g->Selected();
    const auto novas = [&](const QStringList &base) {
        QStringList r;
        for (const QString &e : g->Selected())
            if (!base.contains(e))
                r << GridColumn::FromText(e).fieldName.toUpper() + u" "_s + QString::number(GridColumn::FromText(e).width)
                         + u" "_s + GridColumn::FromText(e).title;
        return r;
    };
    const QStringList meses = TitulosMesesVendas(DataHoraServidor());
    ASSERT_EQ(meses.size(), 6);

    QTest::mouseClick(vendas, Qt::LeftButton);
    EXPECT_TRUE(vendas->isChecked());
    EXPECT_EQ(vendas->toolTip(), u"Desativa exibição de dados de venda e giro de estoque"_s);
    QStringList esperadas;
    for (int k = 0; k < 6; ++k)
        esperadas << u"VENDA%1 10 "_s.arg(k + 1) + meses.at(k);
    esperadas << u"TOTVEN 10 Total de~Vendas"_s << u"MEDVEN 10 Média de~Vendas"_s << u"GIREST 10 Giro de~Estoque"_s;
    EXPECT_EQ(novas(antes), esperadas);
    const QStringList comVendas = g->Selected();

    QTest::mouseClick(compras, Qt::LeftButton);
    EXPECT_EQ(compras->toolTip(), u"Desativa exibição de dados de compra"_s);
    EXPECT_EQ(novas(comVendas),
              (QStringList{u"PRECOM 9 Último~Preço"_s, u"DATCOM 10 Última~Compra"_s, u"OLDNUMPED 8 Pedido"_s,
                           u"OLDQTDCOM 10 Quantidade"_s, u"NOMFOR 30 Fornecedor"_s, u"QTDEST 10 Saldo~Estoque"_s,
                           u"RESERV 10 Reserva~Atual"_s, u"SALREA 10 Saldo~Real"_s, u"DOCUME 15 Última~Compra"_s,
                           u"DOCPAG 10 Forma~Pagamentos"_s, u"PAGAMENTOS 10 Pagamentos"_s}));
    g->scrollTo(g->model()->index(0, g->ColumnIndex(u"PAGAMENTOS"_s)));
    QApplication::processEvents();
    SalvaTela(frm.get(), u"pedido_historico"_s);

    QTest::mouseClick(vendas, Qt::LeftButton);
    EXPECT_FALSE(vendas->isChecked());
    EXPECT_EQ(vendas->toolTip(), u"Ativa exibição de dados de venda e giro de estoque"_s);
    QTest::mouseClick(compras, Qt::LeftButton);
    EXPECT_FALSE(compras->isChecked());
    EXPECT_EQ(compras->toolTip(), u"Ativa exibição de dados de compra"_s);
    EXPECT_EQ(g->Selected(), antes);
}

namespace {

// Types into a cell of the wholesale grid as a user does: the cell made current, its editor
// opened, the text typed and Enter.
bool DigitaAtacado(QTableWidget *t, int linha, int coluna, const QString &texto)
{
    QTableWidgetItem *item = t->item(linha, coluna);
    if (!item || !(item->flags() & Qt::ItemIsEditable))
        return false;
    t->setFocus();
    t->setCurrentCell(linha, coluna);
    t->editItem(item);
    auto *e = t->findChild<QLineEdit *>();
    if (!e)
        return false;
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, texto);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// The grid's cells as text, a row per colour: "name|P|M|G", a missing combination "-".
QStringList CelulasAtacado(QTableWidget *t)
{
    QStringList r;
    for (int l = 0; l < t->rowCount(); ++l) {
        QStringList linha;
        for (int c = 0; c < t->columnCount(); ++c) {
            const QTableWidgetItem *i = t->item(l, c);
            linha << (c > 0 && i && !(i->flags() & Qt::ItemIsEditable) ? u"-"_s : i ? i->text() : QString());
        }
        r << linha.join(u'|');
    }
    return r;
}

} // namespace

// The code's answers without the grid: a grade reference, a basic reference or product code of
// a one-item product, an extra barcode's product, a reference with an apostrophe and the
// supplier's own reference give the grade reference at once; an unknown code and the
// configuration's auxiliary product find nothing.
TEST_F(RegrasPedidoCompra, WholesaleCodesAnsweredAtOnce)
{
    const QString barras = LinhasSql(suite->Geral(), u"SELECT codean FROM tt_ean WHERE filmat = '001' AND codmat = '    7'"_s).value(0);
    struct Caso {
        const char *nota;
        QString codigo;
        bool achou;
        QString referencia;
    };
    const Caso casos[] = {
        {"grade reference", u"CAL200-AZ-G"_s, true, u"CAL200-AZ-G"_s},
        {"basic reference of one item", u"TEN600"_s, true, u"TEN600-U"_s},
        {"product code of one item", u"3"_s, true, u"BON300"_s},
        {"extra barcode", barras, true, u"COP'700"_s},
        {"an apostrophe", u"COP'700"_s, true, u"COP'700"_s},
        {"the supplier's reference", u"F-CAL200AZP"_s, true, u"CAL200-AZ-P"_s},
        {"unknown", u"NADA'; --"_s, false, u"NADA'; --"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nota);
        dialogos.clear();
        QString codigo = c.codigo;
        QStringList linhas;
        const bool achou = TfrmDigitacaoAtacado::DigitaQuantidades(codigo, u"001"_s, u"   102"_s, u"F"_s, linhas);
        EXPECT_EQ(achou, c.achou);
        EXPECT_EQ(codigo, c.referencia);
        EXPECT_EQ(linhas, c.achou ? QStringList{QString()} : QStringList());
        EXPECT_EQ(mensagens(), c.achou ? QStringList() : QStringList{u"Nenhum produto foi encontrado com este código!"_s});
        EXPECT_EQ(dialogos, QStringList());
    }
    // the auxiliary product of the configuration is never found; an empty branch of it is "000"
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = '001', codmat_aux = '    3'"_s);
    QString codigo = u"BON300"_s;
    QStringList linhas;
    EXPECT_FALSE(TfrmDigitacaoAtacado::DigitaQuantidades(codigo, u"001"_s, u"   102"_s, u"F"_s, linhas));
    EXPECT_EQ(mensagens(), QStringList{u"Nenhum produto foi encontrado com este código!"_s});
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = NULL, codmat_aux = '    3'"_s);
    EXPECT_TRUE(TfrmDigitacaoAtacado::DigitaQuantidades(codigo, u"001"_s, u"   102"_s, u"F"_s, linhas));
    EXPECT_EQ(codigo, u"BON300"_s);
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = NULL, codmat_aux = NULL"_s);
}

// A product of several grade items opens the grid: the white G is grey and cannot be typed
// into, an emptied cell shows 0,00, and the quantities come back in colour then size order;
// confirming without a quantity is cancelling.
TEST_F(RegrasPedidoCompra, WholesaleGridByColourAndSize)
{
    QStringList vistas;
    bool brancaG = true;
    atacado = [&](QDialog &d) {
        auto *t = d.findChild<QTableWidget *>(u"gd_Referencia"_s);
        ASSERT_NE(t, nullptr);
        vistas = CelulasAtacado(t);
        QStringList titulos;
        for (int c = 0; c < t->columnCount(); ++c)
            titulos << t->horizontalHeaderItem(c)->text();
        EXPECT_EQ(titulos, (QStringList{u""_s, u"P"_s, u"M"_s, u"G"_s}));
        brancaG = DigitaAtacado(t, 1, 3, u"5"_s);
        EXPECT_TRUE(DigitaAtacado(t, 1, 2, u"2"_s));
        EXPECT_TRUE(DigitaAtacado(t, 0, 1, u"3"_s));
        EXPECT_TRUE(DigitaAtacado(t, 0, 3, u""_s));
        EXPECT_EQ(t->item(0, 3)->text(), u"0,00"_s);
        SalvaTela(&d, u"digitacao_atacado"_s);
        QTest::mouseClick(d.findChild<QPushButton *>(u"btOK"_s), Qt::LeftButton);
    };
    QString codigo = u"ATA981"_s;
    QStringList linhas;
    ASSERT_TRUE(TfrmDigitacaoAtacado::DigitaQuantidades(codigo, u"001"_s, u"   102"_s, u"F"_s, linhas));
    EXPECT_EQ(dialogos, QStringList{u"frmDigitacaoAtacado"_s});
    EXPECT_EQ(vistas, (QStringList{u"PRETO|0,00|0,00|0,00"_s, u"BRANCO|0,00|0,00|-"_s}));
    EXPECT_FALSE(brancaG);
    EXPECT_EQ(linhas, (QStringList{u"ATA981-PT-P;3;"_s, u"ATA981-BR-M;2;"_s}));

    atacado = [](QDialog &d) { QTest::mouseClick(d.findChild<QPushButton *>(u"btOK"_s), Qt::LeftButton); };
    EXPECT_FALSE(TfrmDigitacaoAtacado::DigitaQuantidades(codigo, u"001"_s, u"   102"_s, u"F"_s, linhas));
    EXPECT_EQ(linhas, QStringList());
}

// In a wholesale branch the item grid's search code takes each answer: the grid's quantities
// become items, a single grade item fills the row, an unknown code leaves no row.
TEST_F(RegrasPedidoCompra, WholesaleThroughTheItemGrid)
{
    suite->Exec(u"UPDATE td_fil SET digitacao_atacado = 'T' WHERE codfil = '001'"_s);
    atacado = [](QDialog &d) {
        auto *t = d.findChild<QTableWidget *>(u"gd_Referencia"_s);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(DigitaAtacado(t, 0, 2, u"4"_s));
        EXPECT_TRUE(DigitaAtacado(t, 1, 1, u"2"_s));
        QTest::mouseClick(d.findChild<QPushButton *>(u"btOK"_s), Qt::LeftButton);
    };
    abre(9801);
    ASSERT_TRUE(frm->DigitacaoAtacado);
    const auto novo = [&](const QString &codigo) {
        DBGrid *g = W<DBGrid>("DBGridItens");
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Insert);
        QApplication::processEvents();
        ASSERT_TRUE(DigitaCelulaGrade(g, g->CurrentLine(), u"CODBUS"_s, codigo));
    };
    const auto linhas = [&] {
        QStringList r;
        for (itens().First(); !itens().Eof(); itens().Next())
            r << txt("REFPRO") + u" "_s + QString::number(itens().FieldByName(u"QTDPED"_s).AsFloat(), 'g', 6);
        return r;
    };
    novo(u"ATA981"_s);
    EXPECT_EQ(mensagens(), QStringList());
    novo(u"CAL200-AZ-G"_s);
    EXPECT_EQ(mensagens(), QStringList());
    novo(u"NADA"_s);
    EXPECT_EQ(mensagens(), QStringList{u"Nenhum produto foi encontrado com este código!"_s});
    // the grid's first line fills the new row, the next ones are inserted at the cursor; the
    // single grade item waits for its quantity
    EXPECT_EQ(linhas(), (QStringList{u"CAM100-PT-P 2"_s, u"MEI500-UN 1"_s, u"ATA981-BR-P 2"_s, u"ATA981-PT-M 4"_s,
                                     u"CAL200-AZ-G 0"_s}));
    suite->Exec(u"UPDATE td_fil SET digitacao_atacado = 'F' WHERE codfil = '001'"_s);
}
