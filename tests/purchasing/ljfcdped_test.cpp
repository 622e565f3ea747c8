// The purchase order screen on the demo store, worked as a buyer works it: the menu opening one
// screen, the supplier-tax queue worked off before it shows, new numbers at two stations,
// orders loaded by their typed number (and those the screen must not show), the supplier chosen
// with its address, delivery date and standing discount, the enabled controls and colours of
// each mode and state, cancelling and reactivating, undo and closing, the limits with their
// questions and authorisations, and the operations other units build saying they are not
// available yet.
#include "demo_compras.h"
#include "fixture_tela_pedidos.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/imagelist.h"
#include "pricing/ljfatuifc.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/purchasing_forms.h"
#include "shell/ambiente_shell.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_menus.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/linhas_sql.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;


const QString kNaoExiste = u"Código do pedido de compra não existe!"_s;
const QStringList kDescontoPedido = {u"NUMDES"_s, u"DIGITAVEL"_s, u"DESCON"_s, u"TIPO"_s};

// The operations of other units as the screen calls them, recorded.
class AcoesGravadas : public AcoesPedCompra {
public:
    TRetorno PreencheItem(const QString &refpro, const QString &textoBusca, const QDateTime &) override
    {
        chamadas << u"PreencheItem "_s + refpro + u" "_s + textoBusca;
        TRetorno r;
        r.Sucesso = true;
        return r;
    }
    void ProtegeCamposItem(bool travar) override { chamadas << u"ProtegeCamposItem %1"_s.arg(travar); }
    void CalculaFooter() override { chamadas << u"CalculaFooter"_s; }
    bool SalvaPedido() override
    {
        chamadas << u"SalvaPedido"_s;
        return salva;
    }
    bool LocalizaPedido(QString &codfil, QString &numped) override
    {
        chamadas << u"LocalizaPedido"_s;
        if (escolhido.isEmpty())
            return false;
        codfil = u"001"_s;
        numped = escolhido;
        return true;
    }
    void CopiaPedido() override { chamadas << u"CopiaPedido"_s; }
    void CalculaDescontoPedido() override { chamadas << u"CalculaDescontoPedido"_s; }
    void ZeraFretePedido() override { chamadas << u"ZeraFretePedido"_s; }
    void CarregaPoliticasFreteFornecedor() override { chamadas << u"CarregaPoliticasFreteFornecedor"_s; }
    void RecalculaItensUF() override { chamadas << u"RecalculaItensUF"_s; }
    void Sugestao() override { chamadas << u"Sugestao"_s; }

    QStringList chamadas;
    bool salva = false;
    QString escolhido;   // the order the search returns (empty: none)
};

QString Ped(int numero) { return QString::number(numero).rightJustified(8, u' '); }

// The rows of a dataset as the screen holds them: the fields' values joined by '|', numbers
// written plainly ("-3", "5.5").
QStringList linhas(Query &q, const QStringList &campos)
{
    QStringList resultado;
    const int linha = q.RecNo();
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList valores;
        for (const QString &campo : campos) {
            const Field &f = q.FieldByName(campo);
            valores << (f.IsNumeric() && !f.IsNull() ? QString::number(f.AsFloat()) : f.AsString());
        }
        resultado << valores.join(u'|');
    }
    if (linha > 0)
        q.SetRecNo(linha);
    return resultado;
}

bool algumaContem(const QList<MessageRequest> &mostradas, const QString &trecho)
{
    return std::any_of(mostradas.begin(), mostradas.end(),
                       [&](const MessageRequest &m) { return m.text.contains(trecho); });
}

// What a person does in the authorisation dialog.
using AcaoAutorizacao = std::function<void(QDialog &)>;

AcaoAutorizacao nomeESenha(const QString &nome, const QString &senha)
{
    return [=](QDialog &d) {
        for (auto [campo, texto] : {std::pair{"edNome", nome}, std::pair{"edSenha", senha}}) {
            auto *e = d.findChild<QLineEdit *>(QLatin1String(campo));
            e->setFocus();
            QTest::keyClicks(e, texto);
        }
        QTest::keyClick(d.findChild<QLineEdit *>(u"edSenha"_s), Qt::Key_Return);
    };
}
AcaoAutorizacao sai()
{
    return [](QDialog &d) { QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape); };
}

} // namespace

class TelaPedidoCompra : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();   // the demo's logins are the cluster's
        suite = new DatabaseSuite(u"tela_pedido_compra"_s);
        for (const char *arquivo : kDemoCompras)
            suite->Exec(LeArquivoProjeto(u"db/demo/"_s + QString::fromLatin1(arquivo)));
        suite->Exec(QString::fromUtf8(kFixtureTelaPedidos));
        // the demo's queued supplier-tax changes are worked off once
        TfrmAtualizaIFC fila;
        fila.ProcessaFila();
        ASSERT_EQ(fila.Estado(), 'S');
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
        papeis.reset();
    }
    void SetUp() override
    {
        InicializaSessao();
        DefineTipoBanco(1);
        TipoBancoLogin = 1;
        FilialTrabalho = UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     2"_s;
        UsuarioApelido = u"GERENTE"_s;
        PermissoesSessao.fill(true, NumeroPermissoes);
        achaPar = std::make_unique<TfrmAchaPar>();
        autoriza = std::make_unique<TfrmAutoriza>();
        SetModalRunner([this](QDialog &d) {
            dialogos << d.objectName();
            if (auto *fila = qobject_cast<TfrmAtualizaIFC *>(&d)) {
                // what the automatic screen does once shown
                fila->ProcessaFila();
                return fila->Estado() == 'S' ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            if (d.objectName() == u"frmAutoriza"_s && acaoAutorizacao) {
                d.show();
                QApplication::setActiveWindow(&d);
                acaoAutorizacao(d);
                const int r = d.result();
                d.hide();
                return r;
            }
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        frm.reset();
        dm.reset();
        SetModalRunner(nullptr);
        autoriza.reset();
        achaPar.reset();
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }

    // The screen of this station, shown, its other units recorded.
    void cria()
    {
        dm = std::make_unique<TdmPedCompra>(suite->Geral());
        frm = std::make_unique<TfrmPedCompra>(nullptr, dm.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->SetAcoes(&acoes);
        frm->resize(1010, 600);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        QApplication::processEvents();
    }
    template <typename T = QWidget> T *W(const char *nome) const
    {
        T *w = frm->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // A key pressed where the focus is.
    void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *foco = QApplication::focusWidget();
        QTest::keyClick(foco && frm->isAncestorOf(foco) ? foco : frm.get(), k, m);
        QApplication::processEvents();
    }
    // Types into the field as a user does: the field gets the focus, its text selected.
    void digita(const char *campo, const QString &texto)
    {
        QApplication::setActiveWindow(frm.get());
        auto *e = W<QLineEdit>(campo);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
    }
    // Chooses the branch, types the number and leaves the field with Enter.
    void carrega(const QString &numero, const QString &filial = u"001"_s)
    {
        QApplication::setActiveWindow(frm.get());
        auto *cb = W<QComboBox>("EditFilial");
        cb->setCurrentIndex(cb->findData(filial));
        auto *e = W<QLineEdit>("EditCodigo");
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, numero);
        tecla(Qt::Key_Return);
    }
    // The supplier's branch chosen and its code typed, then the field left with Enter.
    void fornecedor(const QString &filial, const QString &codigo)
    {
        auto *cb = W<DBComboBox>("DBComboFILFOR");
        const int i = cb->findData(filial);
        cb->setCurrentIndex(i);
        Q_EMIT cb->activated(i);
        digita("DBCODFOR", codigo);
        tecla(Qt::Key_Return);
    }
    // Esc, the changes abandoned when it asks.
    void desfaz()
    {
        if (frm->AlteracoesPendentes())
            respostas.Queue(mb::IDYES);
        tecla(Qt::Key_Escape);
    }
    QStringList Le(const QString &sql) { return LinhasSql(suite->Geral(), sql); }
    QString valor(const char *campo) { return dm->Pedido->FieldByName(QString::fromLatin1(campo)).AsString(); }
    // The texts shown since the last call, and forgets them.
    QStringList mensagens()
    {
        const QStringList t = respostas.Texts();
        respostas.Clear();
        return t;
    }

    std::unique_ptr<TfrmAchaPar> achaPar;
    std::unique_ptr<TfrmAutoriza> autoriza;
    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;
    AcoesGravadas acoes;
    ScriptedAnswerer respostas;
    QStringList dialogos;
    AcaoAutorizacao acaoAutorizacao;
};

// ---------------------------------------------------------------- opening

// "Registro de Pedidos" opens one screen in the work area; opened again it comes to the front;
// a user without permission 72 has the item switched off and opens nothing.
TEST_F(TelaPedidoCompra, MenuOpensOneScreenRaisesItAndNeedsPermission72)
{
    AmbienteShell ambiente;
    LoginPendente = false;
    RegisterPurchasingForms();
    TfrmMenu janela;
    janela.DefineEncerramento([] {});
    janela.resize(1366, 768);
    janela.show();
    QApplication::processEvents();
    janela.Menus()->AplicaLayout();
    janela.Menus()->AplicaPermissoes();
    QAction *item = janela.findChild<QAction *>(u"MenuRegistroDePedidos"_s);
    ASSERT_NE(item, nullptr);
    const auto telas = [&janela] {
        QList<QWidget *> lista;
        for (QMdiSubWindow *s : janela.AreaTrabalho()->subWindowList())
            if (s->widget() && s->widget()->objectName() == u"frmPedCompra"_s)
                lista << s->widget();
        return lista;
    };

    item->trigger();
    QApplication::processEvents();
    ASSERT_EQ(telas().size(), 1);
    QWidget *tela = telas().first();
    EXPECT_TRUE(qobject_cast<TfrmPedCompra *>(tela));
    EXPECT_EQ(tela->windowTitle(), u"Pedidos de Compras"_s);
    // another window in front, then the item again: the same screen comes back
    QMdiSubWindow *outra = janela.AreaTrabalho()->addSubWindow(new QWidget);
    outra->show();
    janela.AreaTrabalho()->setActiveSubWindow(outra);
    item->trigger();
    QApplication::processEvents();
    ASSERT_EQ(telas().size(), 1);
    EXPECT_EQ(telas().first(), tela);
    EXPECT_EQ(janela.AreaTrabalho()->activeSubWindow()->widget(), tela);
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join(u", "_s).toStdString();

    janela.AreaTrabalho()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PermissoesSessao.clearBit(72 - 1);
    janela.Menus()->AplicaPermissoes();
    EXPECT_FALSE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(telas().isEmpty());
}

// Supplier-tax changes queued since the last run are recalculated before the screen is used;
// with nothing queued no window shows.
TEST_F(TelaPedidoCompra, QueuedSupplierTaxChangesAreRecalculatedBeforeTheScreenShows)
{
    suite->Exec(u"UPDATE tt_pxf SET presim = 66.90 WHERE filfor = '001' AND codfor = '   102'"_s);
    ASSERT_GT(Le(u"SELECT count(*) FROM tm_ifc WHERE flgest = 'N'"_s).value(0).toInt(), 0);
    cria();
    EXPECT_EQ(dialogos, QStringList{u"frmAtualizaIFC"_s});
    EXPECT_EQ(Le(u"SELECT count(*) FROM tm_ifc"_s), QStringList{u"0"_s});
    frm.reset();

    dialogos.clear();
    cria();
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join(u", "_s).toStdString();
}

// ---------------------------------------------------------------- numbers and loading

// F10 draws the next number of the work branch in a transaction of its own: two stations, two
// numbers, each screen with a new order of its number. No number drawn (the station inside a
// transaction), nothing more happens.
TEST_F(TelaPedidoCompra, NewAtTwoStationsDrawsTwoNumbers)
{
    Connection conexaoB(u"estacaoB"_s);
    conexaoB.Open(testdb::params(suite->Name()));
    cria();
    TdmPedCompra dmB(conexaoB);
    TfrmPedCompra frmB(nullptr, &dmB);
    frmB.SetAcoes(&acoes);
    frmB.show();

    tecla(Qt::Key_F10);
    const QString primeiro = W<QLineEdit>("EditCodigo")->text();
    QTest::keyClick(&frmB, Qt::Key_F10);
    const QString segundo = frmB.findChild<QLineEdit *>(u"EditCodigo"_s)->text();
    ASSERT_EQ(primeiro.size(), 8);
    EXPECT_TRUE(primeiro.startsWith(u' '));
    EXPECT_EQ(segundo.trimmed().toInt(), primeiro.trimmed().toInt() + 1);
    EXPECT_EQ(Le(u"SELECT ultcod FROM tt_cod WHERE filcod = '001' AND codtab = 'PED'"_s),
              QStringList{segundo.trimmed()});
    // a new order: its number, open, and the defaults of the header
    EXPECT_TRUE(frm->EmEdicao);
    EXPECT_EQ(frm->EstadoEdicao, u"I"_s);
    EXPECT_EQ(valor("NUMPED"), primeiro);
    EXPECT_EQ(valor("CODFIL"), u"001"_s);
    EXPECT_EQ(valor("FLGEST"), u"A"_s);
    EXPECT_EQ(valor("CODMOE"), u"0"_s);
    EXPECT_EQ(valor("VENENT"), u"F"_s);
    EXPECT_EQ(valor("SIGNAT"), u"2"_s);
    EXPECT_EQ(valor("ATUPED"), Le(u"SELECT atuped FROM tt_cfg"_s).value(0));
    EXPECT_EQ(dm->Pedido->FieldByName(u"DATPED"_s).AsDate(), QDate::currentDate());
    EXPECT_TRUE(W<QLabel>("imgCadeadoAberto")->isHidden());
    EXPECT_TRUE(W<QLabel>("imgCadeadoFechado")->isHidden());
    EXPECT_TRUE(W<QPlainTextEdit>("DBOBSERV")->toPlainText().isEmpty());
    // nothing stored yet, and Esc on an order nobody typed in asks nothing
    EXPECT_TRUE(Le(u"SELECT numped FROM tt_ped WHERE numped = '"_s + primeiro + u"'"_s).isEmpty());
    respostas.Clear();
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_TRUE(mensagens().isEmpty());

    // no number: the screen stays as it was
    suite->Geral().StartTransaction();
    tecla(Qt::Key_F10);
    suite->Geral().Rollback();
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_TRUE(W<QPushButton>("btNovo")->isEnabled());
}

// The number typed is right-aligned in 8 and loaded; an unknown number and an order to a branch
// of the same company (a replenishment, not this screen's) answer that the order does not
// exist, and the field is emptied with nothing of that order on screen.
TEST_F(TelaPedidoCompra, TypedNumberLoadsTheOrderOrAnswersItDoesNotExist)
{
    cria();
    struct Caso {
        const char *digitado;
        const char *numero;        // the key the screen shows ("" when refused)
        const char *fornecedor;    // the supplier's name shown
    };
    const Caso casos[] = {
        {"15", "      15", "TÊXTIL SERRA AZUL S.A."},
        {" 16", "      16", "TÊXTIL SERRA AZUL S.A."},
        {"999", "", ""},
        {"501", "", ""},   // to the branch's own partner ("     0"): a replenishment
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado);
        respostas.Clear();
        carrega(QString::fromLatin1(c.digitado));
        EXPECT_EQ(W<QLineEdit>("EditCodigo")->text(), QString::fromLatin1(c.numero));
        EXPECT_EQ(W<QLineEdit>("DBNOMCLI")->text(), QString::fromUtf8(c.fornecedor));
        if (QByteArray(c.numero).isEmpty()) {
            ASSERT_EQ(respostas.Shown().size(), 1);
            EXPECT_EQ(respostas.Shown().at(0).text, kNaoExiste);
            EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
            EXPECT_EQ(respostas.Shown().at(0).flags, mb::OK + mb::ICONINFORMATION);
            EXPECT_FALSE(frm->EmEdicao);
            EXPECT_TRUE(W<QLineEdit>("EditCodigo")->hasFocus());
            EXPECT_TRUE(W<QLineEdit>("DBCODFOR")->text().isEmpty());
            EXPECT_TRUE(W<QLineEdit>("DBPEDFOR")->text().isEmpty());
        } else {
            EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
            EXPECT_TRUE(frm->EmEdicao);
            EXPECT_EQ(frm->EstadoEdicao, u"E"_s);
            EXPECT_EQ(valor("NUMPED"), QString::fromLatin1(c.numero));
            EXPECT_EQ(W<QLineEdit>("DBCODFOR")->text(), u"   102"_s);
            EXPECT_FALSE(W<QComboBox>("luEnd")->currentText().isEmpty());
            tecla(Qt::Key_Escape);
            EXPECT_FALSE(frm->EmEdicao);
        }
    }
    // the search: its choice is loaded; no choice leaves the screen as it was
    acoes.escolhido = Ped(17);
    tecla(Qt::Key_F4);
    EXPECT_EQ(W<QLineEdit>("EditCodigo")->text(), Ped(17));
    EXPECT_TRUE(frm->EmEdicao);
    EXPECT_TRUE(acoes.chamadas.contains(u"LocalizaPedido"_s));
}

// ---------------------------------------------------------------- the supplier

// A branch of the company is refused as supplier; another company's branch is taken, also one
// whose document begins with the same characters; the jeans supplier brings its first address,
// the delivery date of its lead time, its notice and its standing increase, the other supplier
// its standing discount; the recalculation question comes only when an order with items changes
// supplier.
TEST_F(TelaPedidoCompra, ChoosingTheSupplier)
{
    cria();
    tecla(Qt::Key_F10);
    ASSERT_TRUE(frm->EmEdicao);
    const QDateTime criacao = dm->Pedido->FieldByName(u"DATPED"_s).AsDateTime();

    // the company's own branch
    respostas.Clear();
    fornecedor(u"002"_s, u"0"_s);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).text, u"Não é permitido registrar pedido de compra para uma filial."_s);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
    EXPECT_EQ(respostas.Shown().at(0).flags, mb::OK + mb::ICONERROR);
    EXPECT_TRUE(dm->Pedido->FieldByName(u"CODFOR"_s).IsNull());
    EXPECT_TRUE(W<QLineEdit>("DBCODFOR")->hasFocus());

    // branches of other companies ("12.345.699/..." begins like the company's "12.345.678/...")
    for (const QString &filial : {u"003"_s, u"004"_s}) {
        SCOPED_TRACE(filial.toStdString());
        respostas.Clear();
        fornecedor(filial, u"0"_s);
        EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(valor("FILFOR"), filial);
        EXPECT_EQ(valor("CODFOR"), u"     0"_s);
        EXPECT_EQ(valor("TIPFOR"), u"F"_s);
        EXPECT_FALSE(W<QComboBox>("luEnd")->isEnabled());   // no address
    }

    // the jeans supplier
    respostas.Clear();
    acoes.chamadas.clear();
    fornecedor(u"001"_s, u"102"_s);
    EXPECT_EQ(W<QLineEdit>("DBNOMCLI")->text(), u"TÊXTIL SERRA AZUL S.A."_s);
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Pedidos acima de R$ 3.000,00 sem frete. Entregas às terças e quintas.\r\n"_s});
    EXPECT_EQ(respostas.Shown().value(0).flags, mb::OK + mb::ICONINFORMATION);
    EXPECT_EQ(valor("FILEND"), u"001"_s);
    EXPECT_EQ(valor("NUMEND"), u"1"_s);
    EXPECT_TRUE(W<QComboBox>("luEnd")->isEnabled());
    EXPECT_TRUE(W<QComboBox>("luEnd")->currentText().startsWith(u"SÃO PAULO/"_s));
    EXPECT_EQ(dm->Pedido->FieldByName(u"DATENT"_s).AsDateTime(), QDateTime(criacao.date().addDays(15), QTime(0, 0)));
    EXPECT_EQ(W<QDateEdit>("DBDATENT")->date(), criacao.date().addDays(15));
    // a positive standing discount of the supplier is an increase
    EXPECT_EQ(linhas(*dm->qr_DescPed, kDescontoPedido), QStringList{u"1|3|-3|Acréscimo"_s});
    EXPECT_EQ(acoes.chamadas, (QStringList{u"CalculaDescontoPedido"_s, u"ZeraFretePedido"_s,
                                           u"CarregaPoliticasFreteFornecedor"_s}));

    // another supplier: its discount in place of the other's; still no items, no question
    respostas.Clear();
    fornecedor(u"001"_s, u"101"_s);
    EXPECT_EQ(linhas(*dm->qr_DescPed, kDescontoPedido), QStringList{u"1|5|5|Desconto"_s});
    EXPECT_EQ(dm->qr_DescPed->FieldByName(u"TIPDES"_s).AsString(), u"1"_s);
    EXPECT_FALSE(algumaContem(respostas.Shown(), u"recalcular"_s));
    // the delivery date the first supplier gave stays
    EXPECT_EQ(dm->Pedido->FieldByName(u"DATENT"_s).AsDateTime(), QDateTime(criacao.date().addDays(15), QTime(0, 0)));
    respostas.Queue(mb::IDYES);   // abandon the new order
    tecla(Qt::Key_Escape);
    ASSERT_FALSE(frm->EmEdicao);

    // an order with items: the same supplier again asks nothing, another one asks
    carrega(u"15"_s);
    acoes.chamadas.clear();
    respostas.Clear();
    fornecedor(u"001"_s, u"102"_s);
    EXPECT_FALSE(algumaContem(respostas.Shown(), u"recalcular"_s));
    EXPECT_FALSE(acoes.chamadas.contains(u"CalculaDescontoPedido"_s));
    respostas.Clear();
    respostas.Queue(mb::IDYES);   // recalculate
    fornecedor(u"001"_s, u"101"_s);
    const QStringList textos = respostas.Texts();
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_EQ(textos.last(), u"Dados do fornecedor foram modificados.Deseja recalcular os valores e impostos dos itens?"_s);
    EXPECT_EQ(respostas.Shown().last().caption, u"Atenção"_s);
    EXPECT_EQ(respostas.Shown().last().flags, mb::YESNO + mb::ICONQUESTION);
    EXPECT_TRUE(acoes.chamadas.contains(u"RecalculaItensUF"_s));
    // the delivery date the order had stays
    EXPECT_EQ(dm->Pedido->FieldByName(u"DATENT"_s).AsDate(),
              QDate::fromString(Le(u"SELECT to_char(datent, 'YYYY-MM-DD') FROM tt_ped WHERE numped = '      15'"_s).value(0),
                                u"yyyy-MM-dd"_s));
}

// A new order's supplier code typed with its branch passed by (a click straight into the code):
// the one supplier with that code is taken, right-aligned as stored, without the look-up; a code
// no supplier has, or one several branches share, opens the look-up with the code as typed.
TEST_F(TelaPedidoCompra, SupplierCodeTypedWithoutItsBranch)
{
    cria();
    const struct {
        const char *digitado;
        const char *filial;   // the supplier taken (null: none, the look-up opened)
        const char *codigo;
        const char *nome;
    } casos[] = {
        {"102", "001", "   102", "TÊXTIL SERRA AZUL S.A."},
        {"  101 ", "001", "   101", nullptr},
        {"999", nullptr, nullptr, nullptr},   // no supplier has it
        {"0", nullptr, nullptr, nullptr},     // the branches' own rows, in four branches
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        respostas.Clear();
        dialogos.clear();
        tecla(Qt::Key_F10);
        ASSERT_TRUE(frm->EmEdicao);
        ASSERT_TRUE(W<DBComboBox>("DBComboFILFOR")->currentText().isEmpty());
        digita("DBCODFOR", QString::fromLatin1(c.digitado));
        tecla(Qt::Key_Return);
        if (c.filial) {
            EXPECT_EQ(dialogos, QStringList());
            EXPECT_EQ(valor("FILFOR"), QString::fromLatin1(c.filial));
            EXPECT_EQ(valor("CODFOR"), QString::fromLatin1(c.codigo));
            EXPECT_EQ(W<QLineEdit>("DBCODFOR")->text(), QString::fromLatin1(c.codigo));
            EXPECT_EQ(W<DBComboBox>("DBComboFILFOR")->currentData().toString(), QString::fromLatin1(c.filial));
            if (c.nome)
                EXPECT_EQ(W<QLineEdit>("DBNOMCLI")->text(), QString::fromUtf8(c.nome));
        } else {
            EXPECT_EQ(dialogos, QStringList{u"frmAchaPar"_s});
            EXPECT_TRUE(W<QLineEdit>("DBNOMCLI")->text().isEmpty());
        }
        respostas.Queue(mb::IDYES);   // abandon the new order
        tecla(Qt::Key_Escape);
        ASSERT_FALSE(frm->EmEdicao);
    }
}

// ---------------------------------------------------------------- modes, states and colours

// Which controls work, and their background, in consult mode, in a new order and in stored
// orders of each state: the key bar only in consult mode; in an order the supplier while it may
// change (not in a cancelled, delivered or authorised one), the dates and the instalments while
// the order may change, "&Cancela" and "Có&pia" not in a delivered or authorised one.
TEST_F(TelaPedidoCompra, EnabledControlsAndColoursPerModeAndState)
{
    cria();
    const QColor b = CorHabilitado(), g = CorDesabilitado(), h = CorObrigatorio();
    enum Modo { Consulta, Novo, Ativo, Cancelado, Entregue, Autorizado, NModos };
    struct Linha {
        const char *controle;
        bool habilitado[NModos];
        QColor fundo[NModos];   // invalid: not checked
    };
    const QColor x;
    const Linha linhas[] = {
        {"EditCodigo", {1, 0, 0, 0, 0, 0}, {b, g, g, g, g, g}},
        {"cb_TabPre", {1, 0, 0, 0, 0, 0}, {b, g, g, g, g, g}},
        {"btBusca", {1, 0, 0, 0, 0, 0}, {x, x, x, x, x, x}},
        {"btNovo", {1, 0, 0, 0, 0, 0}, {x, x, x, x, x, x}},
        {"btDesfaz", {0, 1, 1, 1, 1, 1}, {x, x, x, x, x, x}},
        {"btOk", {0, 1, 1, 1, 1, 1}, {x, x, x, x, x, x}},
        {"btCancela", {0, 1, 1, 1, 0, 0}, {x, x, x, x, x, x}},
        {"btCopia", {0, 1, 1, 1, 0, 0}, {x, x, x, x, x, x}},
        {"btSugestao", {0, 1, 1, 1, 0, 0}, {x, x, x, x, x, x}},
        {"DBCODFOR", {0, 1, 1, 0, 0, 0}, {g, h, h, g, g, g}},
        {"DBComboFILFOR", {0, 1, 1, 0, 0, 0}, {g, h, h, g, g, g}},
        {"btIncluiItem", {0, 1, 1, 0, 0, 0}, {x, x, x, x, x, x}},
        {"DBDATENT", {0, 1, 1, 1, 0, 0}, {g, b, b, b, g, g}},
        {"DBPEDFOR", {0, 1, 1, 1, 0, 0}, {g, b, b, b, g, g}},
        {"DBOUTTAX", {0, 1, 1, 1, 1, 1}, {g, b, b, b, b, b}},
        {"ED_CONVEN", {0, 1, 1, 1, 1, 1}, {g, h, h, h, h, h}},
        {"btIncluiCondicao", {0, 1, 1, 1, 0, 0}, {x, x, x, x, x, x}},
        {"DBGridCondicoes", {0, 1, 1, 1, 1, 1}, {g, b, b, b, g, g}},
        {"DBOBSERV", {0, 1, 1, 1, 1, 1}, {g, b, b, b, g, g}},
    };
    const char *const nomes[] = {"consulta", "novo", "ativo", "cancelado", "entregue", "autorizado"};
    const int pedidos[] = {0, 0, 15, 17, 18, 16};
    for (int modo = Consulta; modo < NModos; ++modo) {
        SCOPED_TRACE(nomes[modo]);
        if (modo == Novo)
            tecla(Qt::Key_F10);
        else if (modo != Consulta)
            carrega(QString::number(pedidos[modo]));
        ASSERT_EQ(frm->EmEdicao, modo != Consulta);
        for (const Linha &l : linhas) {
            QWidget *w = W(l.controle);
            EXPECT_EQ(w->isEnabled(), l.habilitado[modo]) << l.controle;
            if (l.fundo[modo].isValid()) {
                EXPECT_EQ(w->palette().color(QPalette::Base), l.fundo[modo]) << l.controle;
            }
        }
        // a delivered or authorised order's observation and instalments are read only
        EXPECT_EQ(W<QPlainTextEdit>("DBOBSERV")->isReadOnly(), modo == Consulta || modo >= Entregue);
        if (modo != Consulta) {
            desfaz();
            ASSERT_FALSE(frm->EmEdicao);
        }
    }
}

// Each state shows its picture, hints and "&Cancela" button; a rejected order opens as active
// with a warning (stored as it was until the save); an unknown state changes nothing of the
// display and stays editable.
TEST_F(TelaPedidoCompra, StateDisplayByState)
{
    cria();
    struct Caso {
        int pedido;
        int figura;             // -1: the picture of the order shown before
        const char *botao;
        const char *dicaBotao;
        bool botaoHabilitado;
        const char *dica;
        bool editavel;
        const char *aviso;      // "" none
        const char *flgest;     // FLGEST in the edit buffer
    };
    const Caso casos[] = {
        {15, 24, "&Cancela", "Cancela o pedido. Via teclado use F6", true, "Este pedido está ativo.", true, "", "A"},
        // the button keeps its caption, switched off
        {18, 50, "&Cancela", "Cancela o pedido. Via teclado use F6", false, "Este pedido já foi entregue.", false, "", "E"},
        {16, 29, "&Cancela", "Cancela o pedido. Via teclado use F6", false, "Este pedido foi autorizado.", false, "", "2"},
        {17, 9, "&Ativa", "Ativa o pedido. Via teclado use F6", true, "Este pedido foi cancelado.", true, "", "C"},
        {19, 24, "&Cancela", "Cancela o pedido. Via teclado use F6", true, "Este pedido está ativo.", true,
         "Este pedido estava reprovado e foi reaberto.", "A"},
        {23, 24, "&Cancela", "Cancela o pedido. Via teclado use F6", true, "Este pedido está ativo.", true, "", "X"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pedido);
        respostas.Clear();
        carrega(QString::number(c.pedido));
        ASSERT_TRUE(frm->EmEdicao);
        auto *estado = W<QLabel>("imgEstado");
        EXPECT_EQ(estado->pixmap().toImage(), SharedImages::Picture(c.figura, 24).toImage());
        EXPECT_EQ(estado->toolTip(), QString::fromUtf8(c.dica));
        auto *cancela = W<QPushButton>("btCancela");
        EXPECT_EQ(cancela->text(), QString::fromUtf8(c.botao));
        EXPECT_EQ(cancela->toolTip(), QString::fromUtf8(c.dicaBotao));
        EXPECT_EQ(cancela->isEnabled(), c.botaoHabilitado);
        EXPECT_EQ(W<QPushButton>("btCopia")->isEnabled(), c.botaoHabilitado);
        EXPECT_EQ(W("DBDATENT")->isEnabled(), c.editavel);
        EXPECT_EQ(W("ckFiltroFilial")->isEnabled(), c.editavel);
        EXPECT_EQ(valor("FLGEST"), QString::fromLatin1(c.flgest));
        if (*c.aviso) {
            ASSERT_EQ(respostas.Shown().size(), 1);
            EXPECT_EQ(respostas.Shown().at(0).text, QString::fromUtf8(c.aviso));
            EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
            EXPECT_EQ(respostas.Shown().at(0).flags, mb::OK + mb::ICONWARNING);
        } else {
            EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        }
        desfaz();
        ASSERT_FALSE(frm->EmEdicao);
    }
    EXPECT_EQ(Le(u"SELECT flgest FROM tt_ped WHERE codfil = '001' AND numped = '      19'"_s), QStringList{u"0"_s});
}

// A transmitted order shows its mark and the closed padlock and stays editable; an order the
// supplier exchanged electronically (its mark in TI_DES) keeps its supplier; without the mark
// the supplier may change.
TEST_F(TelaPedidoCompra, TransmittedAndElectronicOrders)
{
    cria();
    struct Caso {
        int pedido;
        bool transmitido;
        bool fornecedorLivre;
    };
    for (const Caso c : {Caso{20, true, true}, Caso{21, false, false}, Caso{22, false, true}, Caso{15, false, true}}) {
        SCOPED_TRACE(c.pedido);
        carrega(QString::number(c.pedido));
        ASSERT_TRUE(frm->EmEdicao);
        EXPECT_EQ(W<QCheckBox>("ckTransmitido")->isChecked(), c.transmitido);
        EXPECT_EQ(W("imgCadeadoFechado")->isVisible(), c.transmitido);
        EXPECT_EQ(W("imgCadeadoAberto")->isVisible(), !c.transmitido);
        EXPECT_EQ(W("DBCODFOR")->isEnabled(), c.fornecedorLivre);
        EXPECT_EQ(W("DBComboFILFOR")->isEnabled(), c.fornecedorLivre);
        EXPECT_EQ(W("DBCODFOR")->palette().color(QPalette::Base),
                  c.fornecedorLivre ? CorObrigatorio() : CorDesabilitado());
        EXPECT_TRUE(W("DBDATENT")->isEnabled());
        EXPECT_TRUE(W("btIncluiItem")->isEnabled());
        tecla(Qt::Key_Escape);
        ASSERT_FALSE(frm->EmEdicao);
        EXPECT_FALSE(W<QCheckBox>("ckTransmitido")->isChecked());
    }
}

// ---------------------------------------------------------------- cancel, undo, close

// F6 cancels the order and its open items in the edit buffer; F6 again reactivates it and the
// items a receipt did not take; one a receipt took stays cancelled. Nothing is stored before OK.
TEST_F(TelaPedidoCompra, CancelAndReactivateKeepReceiptLinkedItemsCancelled)
{
    cria();
    carrega(u"40"_s);
    ASSERT_TRUE(frm->EmEdicao);
    const QStringList campos = {u"NUMITE"_s, u"FLGEST"_s, u"QTDCAN"_s};
    ASSERT_EQ(linhas(*dm->Item, campos), (QStringList{u"1|A|0"_s, u"2|A|0"_s, u"3|C|1"_s, u"4|C|1"_s}));

    tecla(Qt::Key_F6);
    EXPECT_EQ(valor("FLGEST"), u"C"_s);
    EXPECT_EQ(linhas(*dm->Item, campos), (QStringList{u"1|C|0"_s, u"2|C|0"_s, u"3|C|1"_s, u"4|C|1"_s}));
    EXPECT_EQ(W<QPushButton>("btCancela")->text(), u"&Ativa"_s);
    EXPECT_EQ(W<QLabel>("imgEstado")->toolTip(), u"Este pedido foi cancelado."_s);
    EXPECT_EQ(W<QLabel>("imgEstado")->pixmap().toImage(), SharedImages::Picture(9, 24).toImage());
    EXPECT_FALSE(W("btIncluiItem")->isEnabled());
    EXPECT_FALSE(W("btExcluiItem")->isEnabled());

    tecla(Qt::Key_F6);
    EXPECT_EQ(valor("FLGEST"), u"A"_s);
    // item 2, taken by a receipt, stays cancelled; item 4, cancelled before, is open again
    EXPECT_EQ(linhas(*dm->Item, campos), (QStringList{u"1|A|0"_s, u"2|C|0"_s, u"3|C|1"_s, u"4|A|0"_s}));
    EXPECT_EQ(W<QPushButton>("btCancela")->text(), u"&Cancela"_s);
    EXPECT_EQ(W<QLabel>("imgEstado")->toolTip(), u"Este pedido está ativo."_s);
    EXPECT_TRUE(W("btIncluiItem")->isEnabled());
    EXPECT_EQ(Le(u"SELECT string_agg(numite || flgest, ',' ORDER BY numite) FROM tt_ipe "
                 "WHERE codfil = '001' AND numped = '      40'"_s),
              QStringList{u"1A,2A,3C,4C"_s});
}

// Esc asks before dropping changes (No keeps editing), asks nothing without changes or in a
// delivered order, and closes the screen when there is nothing to undo. The observation read
// from rich text and left untouched is no change.
TEST_F(TelaPedidoCompra, UndoAsksOnlyWithChangesPending)
{
    cria();
    const QString pergunta = u"Foram alterados dados do pedido. Deseja abandonar as alterações?"_s;
    carrega(u"40"_s);
    EXPECT_EQ(W<QPlainTextEdit>("DBOBSERV")->toPlainText().trimmed(), u"Entregar na doca 2\nLigar antes"_s);
    respostas.Clear();
    tecla(Qt::Key_Escape);
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_FALSE(frm->EmEdicao);

    // a change: No keeps editing, Yes leaves
    carrega(u"40"_s);
    digita("DBPEDFOR", u"PF-9"_s);
    respostas.Queue(mb::IDNO);
    tecla(Qt::Key_Escape);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).text, pergunta);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Abandono de alteração"_s);
    EXPECT_EQ(respostas.Shown().at(0).flags, mb::YESNO + mb::ICONQUESTION);
    EXPECT_TRUE(frm->EmEdicao);
    EXPECT_EQ(valor("PEDFOR"), u"PF-9"_s);
    respostas.Clear();
    respostas.Queue(mb::IDYES);
    tecla(Qt::Key_Escape);
    EXPECT_EQ(respostas.Texts(), QStringList{pergunta});
    EXPECT_FALSE(frm->EmEdicao);
    EXPECT_EQ(Le(u"SELECT coalesce(pedfor, '') FROM tt_ped WHERE codfil = '001' AND numped = '      40'"_s),
              QStringList{QString()});

    // a delivered order asks nothing
    carrega(u"18"_s);
    respostas.Clear();
    tecla(Qt::Key_Escape);
    EXPECT_TRUE(respostas.Shown().isEmpty());
    EXPECT_FALSE(frm->EmEdicao);

    // nothing to undo: Esc closes the screen
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(frm->isVisible());
}

// Closing with changes asks whether to save: Cancel stays, Yes saves and stays when the save
// does not complete, Yes with a save that completes and No close.
TEST_F(TelaPedidoCompra, ClosingQuestionAnswers)
{
    struct Caso {
        const char *nome;
        int resposta;
        bool salva;
        bool fecha;
        bool chamouSalva;
    };
    const Caso casos[] = {
        {"cancelar", mb::IDCANCEL, false, false, false},
        {"sim, a gravação não completa", mb::IDYES, false, false, true},
        {"sim, gravado", mb::IDYES, true, true, true},
        {"não", mb::IDNO, false, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        cria();
        carrega(u"40"_s);
        W<QTabWidget>("pcPedido")->setCurrentIndex(0);
        tecla(Qt::Key_F6);
        acoes.chamadas.clear();
        acoes.salva = c.salva;
        respostas.Clear();
        respostas.Queue(c.resposta);
        frm->close();
        ASSERT_EQ(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Shown().at(0).text,
                  u"Foram alterados dados do pedido. Deseja gravar as alterações antes de sair da tela?"_s);
        EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
        EXPECT_EQ(respostas.Shown().at(0).flags, mb::YESNOCANCEL + mb::ICONQUESTION);
        EXPECT_EQ(frm->isVisible(), !c.fecha);
        EXPECT_EQ(acoes.chamadas.contains(u"SalvaPedido"_s), c.chamouSalva);
        frm.reset();
        dm.reset();
    }
    // nothing changed: no question
    cria();
    carrega(u"40"_s);
    respostas.Clear();
    frm->close();
    EXPECT_TRUE(respostas.Shown().isEmpty());
    EXPECT_FALSE(frm->isVisible());
}

// Entering the items needs a supplier and a currency.
TEST_F(TelaPedidoCompra, ItemsTabNeedsSupplierAndCurrency)
{
    cria();
    tecla(Qt::Key_F10);
    auto *abas = W<QTabWidget>("pcPedido");
    respostas.Clear();
    abas->setCurrentIndex(1);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Defina primeiro o fornecedor para poder prosseguir!"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Erro"_s);
    EXPECT_EQ(abas->currentIndex(), 0);
    fornecedor(u"001"_s, u"102"_s);
    dm->Pedido->FieldByName(u"CODMOE"_s).Clear();
    respostas.Clear();
    abas->setCurrentIndex(1);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Defina primeiro a moeda para poder prosseguir!"_s});
    EXPECT_EQ(abas->currentIndex(), 0);
    dm->Pedido->FieldByName(u"CODMOE"_s).SetValue(0);
    respostas.Clear();
    abas->setCurrentIndex(1);
    EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(abas->currentIndex(), 1);
}

// "Taxas" takes what its column holds, 8 integer digits and 2 decimals, typed as a user types
// them, each value over the whole of the one before, selected: the selected digits, which the
// typing replaces, do not count against the field, also when the value before was full. An
// integer digit too many is not typed and refuses the typing as typed; a decimal too many is
// typed; either is refused when the field is left, the value before kept.
TEST_F(TelaPedidoCompra, TypingIntoTaxasOverTheValueBefore)
{
    cria();
    carrega(u"15"_s);
    const double antes = dm->Pedido->FieldByName(u"OUTTAX"_s).AsFloat();
    const struct {
        const char *digitado;
        double valor;
        const char *recusa;   // the refusal shown (null: none)
    } casos[] = {
        {"99999999999999999,999", antes,
         "\"99999999999999999,999\" tem mais dígitos antes da vírgula do que \"Taxas\" aceita (até 8)."},
        {"25", 25, nullptr},   // over a full value
        {"123456789", 25, "\"123456789\" tem mais dígitos antes da vírgula do que \"Taxas\" aceita (até 8)."},
        {"87654321,09", 87654321.09, nullptr},   // a full value over a full one
        {"1,555", 87654321.09, "\"1,555\" tem mais casas decimais do que \"Taxas\" aceita (até 2)."},
        {"12345678,9", 12345678.9, nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        respostas.Clear();
        digita("DBOUTTAX", QString::fromLatin1(c.digitado));
        QTest::keyClick(W<QLineEdit>("DBOUTTAX"), Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(dm->Pedido->FieldByName(u"OUTTAX"_s).AsFloat(), c.valor);
        EXPECT_EQ(respostas.Texts(), c.recusa ? QStringList{QString::fromUtf8(c.recusa)} : QStringList{});
    }
}

// The order's discount lines applied to the demo order: 10 % and then an increase of 5 % on a
// base made 1000.00 by the typed charges give DESCON -55.00, and the net value adds the
// freight; deleting lines recalculates, the last one gone leaves no discount, and with the
// list empty a value typed in "Valor" stays.
TEST_F(TelaPedidoCompra, OrderDiscountLinesGiveTheDiscountAndTheNetValue)
{
    cria();
    carrega(u"15"_s);
    Query &p = *dm->Pedido;
    const double vlrtot = p.FieldByName(u"VLRTOT"_s).AsFloat();
    ASSERT_LT(vlrtot, 1000.0);
    digita("DBVLRBON", u"0"_s);
    QTest::keyClick(W<QLineEdit>("DBVLRBON"), Qt::Key_Tab);
    digita("DBOUTTAX", QString::number(1000.0 - vlrtot, 'f', 2).replace(u'.', u','));
    QTest::keyClick(W<QLineEdit>("DBOUTTAX"), Qt::Key_Tab);
    ASSERT_DOUBLE_EQ(vlrtot + p.FieldByName(u"OUTTAX"_s).AsFloat(), 1000.0);
    const double vlrfre = p.FieldByName(u"VLRFRE"_s).AsFloat();

    Query &descontos = *dm->qr_DescPed;
    descontos.First();
    while (!descontos.IsEmpty())
        descontos.Delete();
    for (double percentual : {10.0, -5.0}) {
        descontos.Append();
        descontos.FieldByName(u"DIGITAVEL"_s).SetValue(std::abs(percentual));
        descontos.FieldByName(u"DESCON"_s).SetValue(percentual);
        descontos.FieldByName(u"TIPO"_s).SetValue(percentual < 0 ? u"Acréscimo"_s : u"Desconto"_s);
        descontos.FieldByName(u"TIPDES"_s).SetValue(u"1"_s);
    }
    descontos.First();
    acoes.AcoesPedCompra::CalculaDescontoPedido();
    EXPECT_DOUBLE_EQ(p.FieldByName(u"DESCON"_s).AsFloat(), -55.00);
    EXPECT_DOUBLE_EQ(p.FieldByName(u"VLRLIQ"_s).AsFloat(), 945.00 + vlrfre);
    EXPECT_EQ(descontos.RecNo(), 1);   // the list back on its row, the last one posted
    EXPECT_FALSE(descontos.Editing());

    // "Excluir deconto/acréscimo" on the first line: the increase alone, renumbered
    W<QTabWidget>("pcPedido")->setCurrentWidget(W("tsDesconto"));
    acoes.chamadas.clear();
    QTest::mouseClick(W<QToolButton>("btExcluiDesconto"), Qt::LeftButton);
    EXPECT_EQ(linhas(descontos, kDescontoPedido), QStringList{u"1|5|-5|Acréscimo"_s});
    EXPECT_EQ(acoes.chamadas, QStringList{u"CalculaDescontoPedido"_s});
    acoes.AcoesPedCompra::CalculaDescontoPedido();
    EXPECT_DOUBLE_EQ(p.FieldByName(u"DESCON"_s).AsFloat(), 50.00);
    EXPECT_DOUBLE_EQ(p.FieldByName(u"VLRLIQ"_s).AsFloat(), 1050.00 + vlrfre);

    // the last line deleted: no discount left, the net value without it
    QTest::mouseClick(W<QToolButton>("btExcluiDesconto"), Qt::LeftButton);
    EXPECT_TRUE(descontos.IsEmpty());
    EXPECT_DOUBLE_EQ(p.FieldByName(u"DESCON"_s).AsFloat(), 0.00);
    EXPECT_DOUBLE_EQ(p.FieldByName(u"VLRLIQ"_s).AsFloat(), 1000.00 + vlrfre);

    // with the list empty a value typed in "Valor" stays
    p.FieldByName(u"DESCON"_s).SetValue(-7.0);
    acoes.AcoesPedCompra::CalculaDescontoPedido();
    EXPECT_DOUBLE_EQ(p.FieldByName(u"DESCON"_s).AsFloat(), -7.00);

    // "Incluir" appends one line, a second blank one is refused; "Considerar desconto
    // progressivo" recalculates
    QTest::mouseClick(W<QToolButton>("btIncluiDesconto"), Qt::LeftButton);
    descontos.Post();
    QTest::mouseClick(W<QToolButton>("btIncluiDesconto"), Qt::LeftButton);
    EXPECT_EQ(descontos.RecordCount(), 1);
    acoes.chamadas.clear();
    QTest::mouseClick(W<QToolButton>("btDescontoProgressivo"), Qt::LeftButton);
    EXPECT_EQ(acoes.chamadas, QStringList{u"CalculaDescontoPedido"_s});
}

// The order's currency shows by its name: 0 too, the currency every new order carries.
TEST_F(TelaPedidoCompra, TheCurrencyShowsByName)
{
    cria();
    carrega(u"40"_s);
    EXPECT_EQ(valor("CODMOE"), u"0"_s);
    EXPECT_EQ(W<QComboBox>("DBCODMOE")->currentText(), u"REAL"_s);
    EXPECT_EQ(valor("DESMOE"), u"REAL"_s);
    desfaz();
    tecla(Qt::Key_F10);
    EXPECT_EQ(W<QComboBox>("DBCODMOE")->currentText(), u"REAL"_s);
}

// ---------------------------------------------------------------- lines

// A new item line takes the order's key, the next order and item numbers (never one a stored
// item holds), its identifier from the sequence at once, and zeros where it was empty; its ICMS
// stays empty when the configuration makes it compulsory. Instalments are numbered in order.
TEST_F(TelaPedidoCompra, CompletingLines)
{
    const QString configurado = Le(u"SELECT coalesce(obrig_icms_ped, '') FROM tt_cfg"_s).value(0);
    for (const bool obrigatorio : {false, true}) {
        SCOPED_TRACE(obrigatorio);
        suite->Exec(u"UPDATE tt_cfg SET obrig_icms_ped = '%1'"_s.arg(obrigatorio ? u"T"_s : u"F"_s));
        cria();
        EXPECT_EQ(frm->IcmsObrigatorio, obrigatorio);
        carrega(u"40"_s);
        Query &itens = *dm->Item;
        const int ultimo = Le(u"SELECT last_value FROM sqipe"_s).value(0).toInt();
        itens.Append();
        frm->CompletaLinha(0);
        EXPECT_EQ(itens.FieldByName(u"CODFIL"_s).AsString(), u"001"_s);
        EXPECT_EQ(itens.FieldByName(u"NUMPED"_s).AsString(), Ped(40));
        EXPECT_EQ(itens.FieldByName(u"NUMITE"_s).AsInteger(), 5);
        EXPECT_EQ(itens.FieldByName(u"ORDITE"_s).AsInteger(), 5);
        EXPECT_EQ(itens.FieldByName(u"SEQUEN"_s).AsString(), QString::number(ultimo + 1).rightJustified(10, u' '));
        for (const char *campo : {"IPIITE", "BASICM", "VLRICM", "OUTICM", "ISEICM", "QTDCAN", "QTDENT", "VLRVEN"})
            EXPECT_TRUE(!itens.FieldByName(QString::fromLatin1(campo)).IsNull()
                        && itens.FieldByName(QString::fromLatin1(campo)).AsFloat() == 0)
                << campo;
        EXPECT_EQ(itens.FieldByName(u"ICMITE"_s).IsNull(), obrigatorio);
        itens.Cancel();
        desfaz();
        frm.reset();
        dm.reset();
    }
    suite->Exec(u"UPDATE tt_cfg SET obrig_icms_ped = NULLIF('%1', '')"_s.arg(configurado));

    // the demo's order 15 has two instalments: " 1", " 2" and their total
    cria();
    carrega(u"15"_s);
    EXPECT_EQ(linhas(*dm->Condicoes, {u"NUMPAR"_s}), (QStringList{u" 1"_s, u" 2"_s}));
    EXPECT_DOUBLE_EQ(frm->TotalParcelas, 876.96);
    EXPECT_EQ(frm->SequenciaParcela.Value(), 2);
}

// ---------------------------------------------------------------- limits

// The branch's purchase limit and the buyer's payment-term window and purchase limit, as the
// save asks them, answered as a buyer and a supervisor would. Branch 009 has 9.000,00 open
// (orders of 5.000,00 and 3.000,00, a payable of 1.000,00; a cancelled order does not count);
// its order 910 is stored open, and counts once, as it stands on screen.
TEST_F(TelaPedidoCompra, LimitsOfTheBranchAndTheBuyer)
{
    suite->Exec(uR"SQL(
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, datent, vlrtot,
                    filend, numend) VALUES
  ('009', '     901', 'A', 'F', '001', '   102', '001', '     2', 0, localtimestamp, NULL, 5000, '001', 1),
  ('009', '     902', '2', 'F', '001', '   102', '001', '     2', 0, localtimestamp, NULL, 3000, '001', 1),
  ('009', '     903', 'C', 'F', '001', '   102', '001', '     2', 0, localtimestamp, NULL, 7000, '001', 1),
  ('009', '     910', 'A', 'F', '001', '   102', '009', '    90', 0, date_trunc('day', localtimestamp),
   date_trunc('day', localtimestamp), 1500, '001', 1),
  ('009', '     911', 'A', 'F', '001', '   102', '009', '    90', 0, date_trunc('day', localtimestamp), NULL, 0, '001', 1);
INSERT INTO tt_pag (codfil, sequen, numpar, vlrpar, datven, flgest) VALUES
  ('009', '         1', ' 1', 1000, localtimestamp, 'A'),
  ('009', '         1', ' 2', 4000, localtimestamp, 'C');
)SQL"_s);
    FilialTrabalho = UsuarioFilial = u"009"_s;
    UsuarioCodigo = u"    90"_s;
    UsuarioApelido = u"COMPRADORA"_s;
    cria();

    const QString filial500 =
        u"Os pedidos de compras e o contas a pagar abertos e autorizados, ultrapassaram em R$500,00 do limite "
        "estipulado para a filial (R$10.000,00).\r\nDeseja confirmar o pedido?"_s;
    const auto prazo = [](int minimo, int maximo, int media) {
        return u"O prazo médio de pagamento está fora dos limites estipulados para o usuário.\r\n\r\nMínimo: %1 / "
               "Máximo: %2 / Calculado: %3\r\n\r\nDeseja confirmar o pedido?"_s.arg(minimo).arg(maximo).arg(media);
    };
    const QString usuario300 =
        u"Os pedidos de compras e o contas a pagar abertos e autorizados ultrapassaram em R$300,00 do limite "
        "estipulado para o usuário (R$1.000,00).\r\n\r\nDeseja confirmar o pedido?"_s;
    const AcaoAutorizacao supervisora = nomeESenha(u"SUPERVISORA"_s, u"senha91"_s);
    const AcaoAutorizacao estagiario = nomeESenha(u"ESTAGIARIO"_s, u"senha92"_s);
    // the user's other commitments: an order's instalment of 500,00 and a purchase's payable of 200,00
    const QString outros = uR"SQL(
INSERT INTO tt_cpe (codfil, numped, numpar, datven, vlrpar) VALUES
  ('009', '     911', ' 1', date_trunc('day', localtimestamp) + interval '30 days', 500);
INSERT INTO tt_com (codfil, sequen, datcmp, filusu, codusu) VALUES
  ('001', '    777001', date_trunc('day', localtimestamp), '009', '    90');
INSERT INTO tt_pag (codfil, sequen, numpar, vlrpar, datven, flgest) VALUES
  ('001', '    777001', ' 1', 200, date_trunc('day', localtimestamp) + interval '30 days', 'A'),
  ('001', '    777001', ' 2', 900, date_trunc('day', localtimestamp) + interval '30 days', 'C');
)SQL"_s;

    struct Caso {
        const char *nome;
        bool filial;                 // the branch's check (true: the save stops), else the user's (true: it goes on)
        const char *limiteFilial;    // TD_FIL.LIMCOM
        double total;                // the order's VLRTOT on screen
        int minimo, maximo;          // the user's term window
        const char *limiteUsuario;   // TT_USU.LIMCOM
        QList<int> dias;             // the order's instalments of 100,00 (days from the delivery forecast)
        bool outrosCompromissos;
        int resposta;                // the answer to the question
        AcaoAutorizacao autorizacao; // empty: no authorisation asked
        bool resultado;
        QString pergunta;            // empty: no question
    };
    const Caso casos[] = {
        // the branch: 10.000,00 with 9.000,00 open and an order of 1.500,00
        {"filial excedida, não", true, "10000", 1500, 0, 0, "NULL", {}, false, mb::IDNO, {}, true, filial500},
        {"filial excedida, autorizado", true, "10000", 1500, 0, 0, "NULL", {}, false, mb::IDYES, supervisora, false,
         filial500},
        {"filial excedida, sem permissão", true, "10000", 1500, 0, 0, "NULL", {}, false, mb::IDYES, estagiario, true,
         filial500},
        {"filial excedida, autorização abandonada", true, "10000", 1500, 0, 0, "NULL", {}, false, mb::IDYES, sai(), true,
         filial500},
        {"filial no limite", true, "10000", 1000, 0, 0, "NULL", {}, false, 0, {}, false, {}},
        {"filial sem limite", true, "NULL", 1500, 0, 0, "NULL", {}, false, 0, {}, false, {}},
        {"filial com limite 0", true, "0", 1500, 0, 0, "NULL", {}, false, 0, {}, false, {}},
        // the user's term: 30 to 60 days
        {"30 e 90 dias: 60", false, "NULL", 200, 30, 60, "NULL", {30, 90}, false, 0, {}, true, {}},
        {"30 e 91 dias: 60", false, "NULL", 200, 30, 60, "NULL", {30, 91}, false, 0, {}, true, {}},
        {"30 e 93 dias: 61, não", false, "NULL", 200, 30, 60, "NULL", {30, 93}, false, mb::IDNO, {}, false,
         prazo(30, 60, 61)},
        {"30 e 93 dias: 61, autorizado", false, "NULL", 200, 30, 60, "NULL", {30, 93}, false, mb::IDYES, supervisora,
         true, prazo(30, 60, 61)},
        {"30 e 93 dias: 61, sem permissão", false, "NULL", 200, 30, 60, "NULL", {30, 93}, false, mb::IDYES, estagiario,
         false, prazo(30, 60, 61)},
        {"sem parcelas", false, "NULL", 200, 30, 60, "NULL", {}, false, 0, {}, true, {}},
        // an empty bound is no bound on its side
        {"mínimo 30, sem máximo: 93", false, "NULL", 100, 30, 0, "NULL", {93}, false, 0, {}, true, {}},
        {"mínimo 30, sem máximo: 10", false, "NULL", 100, 30, 0, "NULL", {10}, false, mb::IDNO, {}, false,
         prazo(30, 0, 10)},
        {"sem mínimo, máximo 60: 10", false, "NULL", 100, 0, 60, "NULL", {10}, false, 0, {}, true, {}},
        // the user's purchase limit
        {"1.000,00 e 1.000,004", false, "NULL", 1000.004, 0, 0, "1000", {}, false, 0, {}, true, {}},
        {"1.000,00 excedido, não", false, "NULL", 600, 0, 0, "1000", {30}, true, mb::IDNO, {}, false, usuario300},
        {"1.000,00 excedido, autorizado", false, "NULL", 600, 0, 0, "1000", {30}, true, mb::IDYES, supervisora, true,
         usuario300},
        {"usuário sem limite", false, "NULL", 5000, 0, 0, "NULL", {30}, true, 0, {}, true, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QString sql = u"UPDATE td_fil SET limcom = %1 WHERE codfil = '009';"
                      "UPDATE tt_usu SET przpag_min = %2, przpag_max = %3, limcom = %4 "
                      " WHERE filusu = '009' AND codusu = '    90';"
                      "DELETE FROM tt_cpe WHERE codfil = '009';"
                      "DELETE FROM tt_pag WHERE codfil = '001' AND sequen = '    777001';"
                      "DELETE FROM tt_com WHERE codfil = '001' AND sequen = '    777001';"_s
                          .arg(QString::fromLatin1(c.limiteFilial))
                          .arg(c.minimo)
                          .arg(c.maximo)
                          .arg(QString::fromLatin1(c.limiteUsuario));
        int parcela = 0;
        for (int dias : c.dias)
            sql += u"INSERT INTO tt_cpe (codfil, numped, numpar, datven, vlrpar) VALUES ('009', '     910', '%1', "
                   "date_trunc('day', localtimestamp) + interval '%2 days', %3);"_s
                       .arg(QString::number(++parcela).rightJustified(2, u' '))
                       .arg(dias)
                       .arg(c.outrosCompromissos ? c.total : 100);
        if (c.outrosCompromissos)
            sql += outros;
        suite->Exec(sql);
        frm->CarregaLimitesUsuario();
        carrega(u"910"_s, u"009"_s);
        ASSERT_TRUE(frm->EmEdicao) << respostas.Texts().join(u" | "_s).toStdString() << " "
                                   << W<QComboBox>("EditFilial")->currentText().toStdString();
        // the total the items make, not yet rounded
        dm->Pedido->FieldByName(u"VLRTOT"_s).SetValue(c.total);

        respostas.Clear();
        dialogos.clear();
        if (c.resposta)
            respostas.Queue(c.resposta);
        acaoAutorizacao = c.autorizacao;
        const bool resultado = c.filial ? frm->LimiteFilialExcedido() : frm->ValidaLimitesUsuario();
        EXPECT_EQ(resultado, c.resultado);
        if (c.pergunta.isEmpty()) {
            EXPECT_TRUE(respostas.Shown().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        } else {
            ASSERT_FALSE(respostas.Shown().isEmpty());
            EXPECT_EQ(respostas.Shown().at(0).text, c.pergunta);
            EXPECT_EQ(respostas.Shown().at(0).caption, u"Aviso"_s);
            EXPECT_EQ(respostas.Shown().at(0).flags, mb::YESNO + mb::ICONQUESTION);
        }
        EXPECT_EQ(dialogos.contains(u"frmAutoriza"_s), bool(c.autorizacao));
        acaoAutorizacao = nullptr;
        desfaz();
        ASSERT_FALSE(frm->EmEdicao);
    }
}

// An item is bought in a branch unless its stock row there says it is not; no row, or the
// configuration's auxiliary item, is bought.
TEST_F(TelaPedidoCompra, ItemMayBeBoughtInTheBranch)
{
    suite->Exec(uR"SQL(
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, fazcmp) VALUES
  ('001', '001', '    2', 3, 11, 0, 'F'), ('001', '001', '    2', 3, 12, 0, 'T'), ('001', '001', '    2', 3, 13, 0, 'F')
ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET fazcmp = excluded.fazcmp;
DELETE FROM tt_sal WHERE codfil = '001' AND filmat = '001' AND codmat = '    2' AND codcor = 3 AND codtam = 11 AND codmul = 1;
UPDATE tt_cfg SET filmat_aux = '001', codmat_aux = '    2', codcor_aux = 3, codtam_aux = 13;
)SQL"_s);
    cria();
    struct Caso {
        int codtam;
        const char *codfil;
        int codmul;
        bool compra;
    };
    const Caso casos[] = {
        {11, "001", 0, false},   // not bought there
        {12, "001", 0, true},    // bought
        {11, "001", 1, true},    // no row in that sub-stock
        {13, "001", 0, true},    // the auxiliary item
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(frm->ItemPodeSerComprado(u"001"_s, u"    2"_s, 3, c.codtam, QString::fromLatin1(c.codfil), c.codmul),
                  c.compra)
            << c.codtam << " " << c.codfil << " " << c.codmul;
    }
    suite->Exec(u"UPDATE tt_cfg SET filmat_aux = NULL, codmat_aux = NULL, codcor_aux = NULL, codtam_aux = NULL"_s);
}

// ---------------------------------------------------------------- the picture

TEST_F(TelaPedidoCompra, Screenshot)
{
    cria();
    frm->resize(1100, 640);
    carrega(u"40"_s);
    ASSERT_TRUE(frm->EmEdicao);
    SalvaTela(frm.get(), u"ljfcdped"_s);

    W<QTabWidget>("pcPedido")->setCurrentIndex(1);
    QApplication::processEvents();
    SalvaTela(frm.get(), u"ljfcdped_itens"_s);
}
