// The order screen's discounts and instalments worked as a buyer works them: the net value
// when the header's values are left, the item discount dialog with the supplier's standing
// discounts, the order discount grid's typing and its blank last line, the instalments
// suggested through "Parcelamento" and typed by days; and the instalment arithmetic itself.
#include "demo_compras.h"
#include "fixture_descontos_parcelas.h"
#include "fixture_tela_pedidos.h"
#include "tela_pedido.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "pricing/ljfatuifc.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/ljfclpar.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfdescontos.h"
#include "purchasing/ljfprodxfor.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/linhas_sql.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QLockFile>
#include <QModelIndex>
#include <QPoint>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;

// The rows of a dataset, the fields' values joined by '|', numbers written plainly.
QStringList linhas(Query &q, const QStringList &campos)
{
    QStringList resultado;
    const int linha = q.RecNo();
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList valores;
        for (const QString &campo : campos) {
            const Field &f = q.FieldByName(campo);
            if (f.IsNumeric() && !f.IsNull())
                valores << QString::number(f.AsFloat());
            else if (campo == u"DATVEN"_s && !f.IsNull())
                valores << f.AsDate().toString(u"dd/MM/yyyy"_s);
            else
                valores << f.AsString();
        }
        resultado << valores.join(u'|');
    }
    if (linha > 0)
        q.SetRecNo(linha);
    return resultado;
}

} // namespace

class TelaDescontosParcelas : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = new DatabaseSuite(u"tela_descontos_parcelas"_s);
        for (const char *arquivo : kDemoCompras)
            suite->Exec(LeArquivoProjeto(u"db/demo/"_s + QString::fromLatin1(arquivo)));
        suite->Exec(QString::fromUtf8(kFixtureTelaPedidos));
        suite->Exec(QString::fromUtf8(kFixtureDescontosParcelas));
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
        SetModalRunner([this](QDialog &d) {
            dialogos << d.objectName();
            if (!noDialogo)
                return int(QDialog::Rejected);
            d.show();
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            noDialogo(d);
            const int r = d.result();
            d.hide();
            return r;
        });
    }
    void TearDown() override
    {
        frm.reset();
        dm.reset();
        SetModalRunner(nullptr);
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }

    // The screen with the order typed in its number field.
    void abre(int numero)
    {
        AbreTelaPedido(suite->Geral(), numero, dm, frm, &acoes);
        ASSERT_TRUE(frm->EmEdicao);
        respostas.Clear();
    }
    template <typename T = QWidget> T *W(const char *nome) const { return FilhoTela<T>(*frm, nome); }
    // Types into the header field, its text selected, and leaves it with Tab.
    void digita(const char *campo, const QString &texto)
    {
        QApplication::setActiveWindow(frm.get());
        auto *e = W<QLineEdit>(campo);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Types into a cell of the grid's current row: its editor, the text, Enter.
    void celula(DBGrid *g, Query &q, const QString &campo, const QString &texto)
    {
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        ASSERT_TRUE(i.isValid()) << campo.toStdString();
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        auto *e = g->findChild<QLineEdit *>();
        ASSERT_NE(e, nullptr) << campo.toStdString();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Chooses the text in the combo of a cell of the grid's current row.
    void escolhe(DBGrid *g, Query &q, const QString &campo, const QString &texto)
    {
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(campo));
        ASSERT_TRUE(i.isValid()) << campo.toStdString();
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        auto *cb = g->findChild<QComboBox *>();
        ASSERT_NE(cb, nullptr) << campo.toStdString();
        const int indice = cb->findText(texto);
        ASSERT_GE(indice, 0) << texto.toStdString();
        cb->setCurrentIndex(indice);
        QTest::keyClick(cb, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void clica(QAbstractButton *botao)
    {
        QTest::mouseClick(botao, Qt::LeftButton);
        QApplication::processEvents();
    }
    double num(Query &q, const char *campo) { return q.FieldByName(QString::fromLatin1(campo)).AsFloat(); }
    QStringList Le(const QString &sql) { return LinhasSql(suite->Geral(), sql); }

    std::unique_ptr<TdmPedCompra> dm;
    std::unique_ptr<TfrmPedCompra> frm;
    AcoesPedCompra acoes;
    ScriptedAnswerer respostas;
    QStringList dialogos;
    std::function<void(QDialog &)> noDialogo;
};

// ---------------------------------------------------------------- net value

// Leaving "Taxas", "Bonificação" or "Valor" of the demo order 15 (868.00, freight 35.00)
// works the net value out again from its parts; the screen then closes with the focus still in
// "Valor" and the value typed there, which must not touch the closed screen.
TEST_F(TelaDescontosParcelas, LeavingAHeaderValueGivesTheNetValue)
{
    abre(15);
    Query &p = *dm->Pedido;
    W<QTabWidget>("pcCondicoes")->setCurrentWidget(W("tsDesconto"));
    ASSERT_DOUBLE_EQ(num(p, "VLRTOT"), 868.00);
    ASSERT_DOUBLE_EQ(num(p, "VLRFRE"), 35.00);
    const struct {
        const char *campo;
        const char *digitado;
        double vlrliq;
    } casos[] = {
        {"DBOUTTAX", "10", 868 + 10 + 35 - 26.04},           // the stored discount -26.04 kept
        {"DBVLRBON", "6,5", 868 + 10 + 35 - 6.5 - 26.04},
        {"DBDESCON", "-30", 868 + 10 + 35 - 6.5 - 30},
        {"DBDESCON", "0,1", 868 + 10 + 35 - 6.5 + 0.1},     // an increase
        {"DBOUTTAX", "0,07", 868 + 0.07 + 35 - 6.5 + 0.1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        digita(c.campo, QString::fromLatin1(c.digitado));
        EXPECT_NEAR(num(p, "VLRLIQ"), c.vlrliq, 1e-9);
        // to the cent, as stored
        EXPECT_EQ(p.FieldByName(u"VLRLIQ"_s).AsString().toDouble() * 100,
                  std::round(c.vlrliq * 100));
    }
    auto *valor = W<QLineEdit>("DBDESCON");
    valor->setFocus();
    QTest::keyClicks(valor, u"5"_s);
    frm.reset();   // the focus leaves "Valor" while the screen goes
    dm.reset();
}

// ---------------------------------------------------------------- item discounts

// The VLRDES cell's button on order 92001: the item without discounts of its own gets the
// supplier's 10 % and 5 % for its grade item, which on 100.00 give -14.50 and an item value
// of 85.50; the item with its own 20 % does not get the supplier's 3 % added. Esc and the
// window's close leave the dialog open; "O&K" closes it. All rows deleted, the discount is 0.
TEST_F(TelaDescontosParcelas, ItemDiscountDialogWithTheSuppliersDiscounts)
{
    abre(92001);
    W<QTabWidget>("pcPedido")->setCurrentWidget(W("tsItens"));
    QApplication::processEvents();
    Query &item = *dm->Item;
    auto *grade = W<DBGrid>("DBGridItens");
    const QStringList campos = {u"NUMDES"_s, u"DESCON"_s, u"TIPDES"_s};

    struct Caso {
        int linha;
        QStringList listados;
        bool apagaTudo;
        double vlrdes, vlrite;
    } casos[] = {
        {1, {u"1|10|901"_s, u"2|5|902"_s}, false, -14.50, 85.50},
        {2, {u"1|20|901"_s}, false, -20.00, 80.00},
        {1, {u"1|10|901"_s, u"2|5|902"_s}, true, 0.00, 100.00},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.linha);
        item.SetRecNo(c.linha);
        QStringList listados;
        bool abertoAposEsc = false, abertoAposFechar = false;
        noDialogo = [&](QDialog &d) {
            listados = linhas(*dm->quDescon, campos);
            QTest::keyClick(&d, Qt::Key_Escape);
            abertoAposEsc = d.isVisible();
            d.close();
            abertoAposFechar = d.isVisible();
            if (c.apagaTudo)
                while (!dm->quDescon->IsEmpty())
                    QTest::mouseClick(d.findChild<QPushButton *>(u"btExclui"_s), Qt::LeftButton);
            if (c.linha == 1 && !c.apagaTudo)
                SalvaTela(&d, u"pedido_descontos_item"_s);
            QTest::mouseClick(d.findChild<QPushButton *>(u"btOk"_s), Qt::LeftButton);
        };
        ASSERT_TRUE(grade->ClickEditButton(u"VLRDES"_s));
        EXPECT_EQ(listados, c.listados);
        EXPECT_TRUE(abertoAposEsc);
        EXPECT_TRUE(abertoAposFechar);
        EXPECT_DOUBLE_EQ(num(item, "VLRDES"), c.vlrdes);
        EXPECT_DOUBLE_EQ(num(item, "VLRITE"), c.vlrite);
        EXPECT_EQ(item.FieldByName(u"TRODES"_s).AsString(), u"T"_s);
    }
    EXPECT_EQ(dialogos, QStringList(3, u"FrmDescontos"_s));
    // the save finds every item's rows: item 1 has none left, item 2 its own 20 %
    EXPECT_FALSE(dm->quDescon->Filtered());
    EXPECT_EQ(linhas(*dm->quDescon, campos), QStringList{u"1|20|901"_s});
}

// An item without discounts of its own or of its supplier: "Inclui" gives the empty grid a
// line, where the percentage and the kind are typed cell by cell (the grid posting each cell);
// "O&K" with a line still missing either names what is missing and stays open, and once the
// line is complete it closes with the item's discount worked out.
TEST_F(TelaDescontosParcelas, ADiscountIsTypedIntoANewLineOfAnItemWithoutDiscounts)
{
    abre(92003);
    W<QTabWidget>("pcPedido")->setCurrentWidget(W("tsItens"));
    QApplication::processEvents();
    Query &item = *dm->Item;
    Query &d = *dm->quDescon;
    item.SetRecNo(2);
    const struct {
        const char *nota;
        QString percentual, tipo;   // typed into the new line ("" for nothing)
        QStringList mensagens;      // what O&K says
        bool aberto;                // the dialog still open after O&K
    } passos[] = {
        {"nothing typed", {}, {}, {u"Informe o desconto!\rInforme o tipo de desconto!\r"_s}, true},
        {"the percentage only", u"8"_s, {}, {u"Informe o tipo de desconto!\r"_s}, true},
        {"the kind too", {}, u"PRAZO TESTE"_s, {}, false},
    };
    QStringList vistos;
    noDialogo = [&](QDialog &dialogo) {
        auto *g = dialogo.findChild<DBGrid *>(u"DBGridDescontos"_s);
        ASSERT_EQ(g->model()->rowCount(), 0);
        clica(dialogo.findChild<QPushButton *>(u"btInclui"_s));
        ASSERT_EQ(g->model()->rowCount(), 1);
        for (const auto &p : passos) {
            SCOPED_TRACE(p.nota);
            if (!p.percentual.isEmpty())
                celula(g, d, u"DESCON"_s, p.percentual);
            if (!p.tipo.isEmpty())
                escolhe(g, d, u"TIPDES"_s, p.tipo);
            respostas.Clear();
            clica(dialogo.findChild<QPushButton *>(u"btOk"_s));
            EXPECT_EQ(respostas.Texts(), p.mensagens);
            EXPECT_EQ(dialogo.result() != QDialog::Accepted, p.aberto);
            EXPECT_EQ(g->model()->rowCount(), 1);
        }
        vistos = linhas(d, {u"NUMDES"_s, u"DESCON"_s, u"TIPDES"_s});
    };
    ASSERT_TRUE(W<DBGrid>("DBGridItens")->ClickEditButton(u"VLRDES"_s));
    EXPECT_EQ(vistos, QStringList{u"1|8|902"_s});
    EXPECT_DOUBLE_EQ(num(item, "VLRDES"), -8.00);
    EXPECT_DOUBLE_EQ(num(item, "VLRITE"), 92.00);
    // the rows' own check is back once the dialog is gone: a line without its kind is refused
    d.Append();
    d.FieldByName(u"DESCON"_s).SetValue(3);
    respostas.Clear();
    EXPECT_THROW(d.Post(), EAbort);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Informe o tipo de desconto!\r"_s});
    d.Cancel();
}

// ---------------------------------------------------------------- order discounts

// The order discount grid of order 92001 (base 1000.00, freight 20.00) typed: 10 % and then
// -5 typed, which stays a discount of 5 until the type column makes it an increase: DESCON
// -55.00 and the net value 965.00; -7 typed is the discount 7; a blank line added and the grid
// left drops it.
TEST_F(TelaDescontosParcelas, OrderDiscountGridTyping)
{
    abre(92001);
    W<QTabWidget>("pcCondicoes")->setCurrentWidget(W("tsDesconto"));
    QApplication::processEvents();
    Query &p = *dm->Pedido;
    Query &d = *dm->qr_DescPed;
    auto *g = W<DBGrid>("DBGridDescontos");
    auto *inclui = W<QToolButton>("btIncluiDesconto");
    const QStringList campos = {u"NUMDES"_s, u"DIGITAVEL"_s, u"DESCON"_s, u"TIPO"_s, u"TIPDES"_s};

    clica(inclui);
    celula(g, d, u"DIGITAVEL"_s, u"10"_s);
    escolhe(g, d, u"TIPDES"_s, u"COMERCIAL TESTE"_s);
    EXPECT_DOUBLE_EQ(num(p, "DESCON"), -100.00);
    clica(inclui);
    celula(g, d, u"DIGITAVEL"_s, u"-5"_s);
    escolhe(g, d, u"TIPDES"_s, u"PRAZO TESTE"_s);
    EXPECT_EQ(linhas(d, campos).value(1), u"2|5|5|Desconto|902"_s);
    EXPECT_DOUBLE_EQ(num(p, "DESCON"), -145.00);
    escolhe(g, d, u"TIPO"_s, u"Acréscimo"_s);
    EXPECT_EQ(linhas(d, campos),
              (QStringList{u"1|10|10|Desconto|901"_s, u"2|5|-5|Acréscimo|902"_s}));
    EXPECT_DOUBLE_EQ(num(p, "DESCON"), -55.00);
    EXPECT_DOUBLE_EQ(num(p, "VLRLIQ"), 965.00);

    clica(inclui);
    celula(g, d, u"DIGITAVEL"_s, u"-7"_s);
    escolhe(g, d, u"TIPDES"_s, u"COMERCIAL TESTE"_s);
    EXPECT_EQ(linhas(d, campos).value(2), u"3|7|7|Desconto|901"_s);
    EXPECT_DOUBLE_EQ(num(p, "DESCON"), 1000 * 0.9 * 1.05 * 0.93 - 1000);
    SalvaTela(frm.get(), u"pedido_descontos"_s);

    // a blank line, then the grid left for "Valor"
    clica(inclui);
    g->setFocus();
    ASSERT_EQ(d.RecordCount(), 4);
    W<QLineEdit>("DBDESCON")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(d.RecordCount(), 3);
    EXPECT_DOUBLE_EQ(num(p, "DESCON"), 1000 * 0.9 * 1.05 * 0.93 - 1000);
}

// ---------------------------------------------------------------- instalments

// "Sugerir o nº de pagamentos" on order 92001: the supplier counts from the delivery
// (01/01/2027), the first 30 days after it, three instalments every 30 days over the net value
// 1020.00; the dialog comes filled and F12 confirms. Cancelled, nothing changes.
TEST_F(TelaDescontosParcelas, SuggestedInstalmentsFromTheSuppliersTerms)
{
    abre(92001);
    Query &c = *dm->Condicoes;
    QString datpar, vlrtot;
    int qtdpar = 0, intdia = 0;
    noDialogo = [&](QDialog &d) {
        datpar = d.findChild<QDateEdit *>(u"DATPAR"_s)->date().toString(u"dd/MM/yyyy"_s);
        qtdpar = d.findChild<QLineEdit *>(u"QTDPAR"_s)->text().toInt();
        intdia = d.findChild<QLineEdit *>(u"INTDIA"_s)->text().toInt();
        vlrtot = d.findChild<QLineEdit *>(u"VLRTOT"_s)->text();
        SalvaTela(&d, u"pedido_parcelas_dialogo"_s);
        QTest::keyClick(&d, Qt::Key_F12);
    };
    QTest::mouseClick(W<QToolButton>("btSugereCondicao"), Qt::LeftButton);
    EXPECT_EQ(datpar, u"31/01/2027"_s);
    EXPECT_EQ(qtdpar, 3);
    EXPECT_EQ(intdia, 30);
    EXPECT_EQ(vlrtot, u"1020,00"_s);
    const QStringList campos = {u"NUMPAR"_s, u"DATVEN"_s, u"DIASAPARTPED"_s, u"DIASAPARTENT"_s, u"VLRPAR"_s};
    const QStringList esperado = {
        u" 1|31/01/2027|91|30|340"_s,
        u" 2|02/03/2027|121|60|340"_s,
        u" 3|01/04/2027|151|90|340"_s,
    };
    EXPECT_EQ(linhas(c, campos), esperado);
    EXPECT_DOUBLE_EQ(frm->TotalParcelas, 1020.00);
    EXPECT_EQ(W<DBGrid>("DBGridCondicoes")->FooterValue(u"VLRPAR"_s), u"1.020,00"_s);
    W<QTabWidget>("pcCondicoes")->setCurrentWidget(W("tsCondicoes"));
    SalvaTela(frm.get(), u"pedido_parcelas"_s);

    noDialogo = [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); };
    QTest::mouseClick(W<QToolButton>("btSugereCondicao"), Qt::LeftButton);
    EXPECT_EQ(linhas(c, campos), esperado);
}

// The dialog's total and count typed as a buyer types them, F12 pressed in the field: the total
// read as every typed number is read ("1.5" is 1,50, never 15,00); a text that is no total and a
// count past 99 are refused saying so, the count keeping what it had (never a digit dropped).
TEST_F(TelaDescontosParcelas, TheInstalmentDialogReadsTheTotalAndTheCountAsTyped)
{
    abre(92001);
    Query &c = *dm->Condicoes;
    const QStringList campos = {u"NUMPAR"_s, u"VLRPAR"_s};
    const struct {
        const char *total;   // typed into "Valor total das parcelas" (null: left as the dialog filled it)
        const char *numero;  // typed into "Nº de parcelas" (null: left)
        QStringList parcelas;   // the instalments afterwards (empty: none made)
        const char *mensagem;   // said while typing or at F12
    } casos[] = {
        {"1.5", "3", {u" 1|0.5"_s, u" 2|0.5"_s, u" 3|0.5"_s}, nullptr},
        {"0.250", "1", {u" 1|0.25"_s}, nullptr},
        {".5", "2", {u" 1|0.25"_s, u" 2|0.25"_s}, nullptr},
        {"1.234,5", "2", {u" 1|617.25"_s, u" 2|617.25"_s}, nullptr},
        {"0.250,5", "2", {},
         "\"0.250,5\" não é um número válido para \"Valor total das parcelas\". Informe o número com a vírgula antes "
         "dos decimais, como 1234,56."},
        {"1e3", nullptr, {},
         "\"1e3\" não é um número válido para \"Valor total das parcelas\". Informe o número com a vírgula antes dos "
         "decimais, como 1234,56."},
        // the third digit is refused with the limit: the count stays the supplier's 3
        {nullptr, "100", {u" 1|340"_s, u" 2|340"_s, u" 3|340"_s},
         "100 não é um valor válido para o campo \"Nº de parcelas\". O intervalo válido é de 1 até 99."},
        {nullptr, "abc", {},
         "\"abc\" não é um número válido para \"Nº de parcelas\". Informe um número inteiro, como 30."},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(std::string(caso.total ? caso.total : "-") + " / " + (caso.numero ? caso.numero : "-"));
        const QStringList antes = linhas(c, campos);
        QStringList ditas;
        bool aberto = false;
        noDialogo = [&](QDialog &d) {
            const auto digita = [&d](const char *campo, const char *texto) {
                auto *e = d.findChild<QLineEdit *>(QLatin1String(campo));
                ASSERT_NE(e, nullptr) << campo;
                e->setFocus();
                e->selectAll();
                QTest::keyClicks(e, QString::fromLatin1(texto));
            };
            if (caso.numero)
                digita("QTDPAR", caso.numero);
            if (caso.total)
                digita("VLRTOT", caso.total);
            QTest::keyClick(&d, Qt::Key_F12);
            aberto = d.isVisible() && d.result() != QDialog::Accepted;
            ditas = respostas.Texts();
            if (aberto)
                QTest::keyClick(&d, Qt::Key_Escape);
        };
        respostas.Clear();
        QTest::mouseClick(W<QToolButton>("btSugereCondicao"), Qt::LeftButton);
        noDialogo = nullptr;
        EXPECT_EQ(ditas, caso.mensagem ? QStringList{QString::fromUtf8(caso.mensagem)} : QStringList());
        if (caso.parcelas.isEmpty()) {
            EXPECT_TRUE(aberto);   // refused at F12: the dialog stayed open, nothing made
            EXPECT_EQ(linhas(c, campos), antes);
        } else {
            EXPECT_EQ(linhas(c, campos), caso.parcelas);
        }
    }
}

// Order 92002 has no delivery date: days typed from the order give the due date; days typed
// from the delivery are emptied and the due date stays; equal due dates are ascending, an
// earlier one after a later one is not.
TEST_F(TelaDescontosParcelas, InstalmentDaysAndDueDatesFollowEachOther)
{
    abre(92002);
    W<QTabWidget>("pcCondicoes")->setCurrentWidget(W("tsCondicoes"));
    Query &c = *dm->Condicoes;
    auto *g = W<DBGrid>("DBGridCondicoes");
    const QStringList campos = {u"NUMPAR"_s, u"DATVEN"_s, u"DIASAPARTPED"_s, u"DIASAPARTENT"_s, u"VLRPAR"_s};
    c.First();
    celula(g, c, u"DIASAPARTPED"_s, u"30"_s);
    EXPECT_EQ(linhas(c, campos), QStringList{u" 1|01/12/2026|30||100"_s});
    celula(g, c, u"DIASAPARTENT"_s, u"30"_s);
    EXPECT_EQ(linhas(c, campos), QStringList{u" 1|01/12/2026|30||100"_s});
    EXPECT_TRUE(frm->DataCrescente());

    clica(W<QToolButton>("btIncluiCondicao"));
    celula(g, c, u"DIASAPARTPED"_s, u"30"_s);
    celula(g, c, u"VLRPAR"_s, u"50"_s);
    EXPECT_EQ(linhas(c, campos).value(1), u" 2|01/12/2026|30||50"_s);
    EXPECT_TRUE(frm->DataCrescente());   // equal dates ascend
    celula(g, c, u"DIASAPARTPED"_s, u"29"_s);
    EXPECT_EQ(linhas(c, campos).value(1), u" 2|30/11/2026|29||50"_s);
    EXPECT_FALSE(frm->DataCrescente());
    EXPECT_DOUBLE_EQ(frm->TotalParcelas, 150.00);
}

// What is typed or pasted into the instalment grid of order 92002 (one instalment of 100,00 due
// 01/12/2026, 30 days after the order) and into a 10 % line of the order discount grid of order
// 92001 goes through the field's reader first: a number is stored as it reads it ("0.250" is
// 0,25, "1.234" is 1234), and the due date follows the days read; a text that is no number, or a
// fraction of days, is refused in Portuguese naming the column, the row as it was.
TEST_F(TelaDescontosParcelas, TypedTextsInTheInstalmentAndDiscountGridsAreReadByTheField)
{
    const auto naoNumero = [](const char *texto, const char *coluna) {
        return u"\"%1\" não é um número válido para \"%2\". Informe o número com a vírgula antes dos decimais, como "
               u"1234,56."_s.arg(QString::fromUtf8(texto), QString::fromUtf8(coluna));
    };
    const auto inteiro = [](const char *texto, const char *coluna) {
        return u"\"%1\" não é válido para \"%2\": o campo aceita só números inteiros."_s.arg(QString::fromUtf8(texto),
                                                                                           QString::fromUtf8(coluna));
    };
    // a day column asks for whole numbers
    const auto naoInteiro = [](const char *texto, const char *coluna) {
        return u"\"%1\" não é um número válido para \"%2\". Informe um número inteiro, como 30."_s.arg(
            QString::fromUtf8(texto), QString::fromUtf8(coluna));
    };
    const auto intervalo = [](const char *texto, const char *coluna, const char *de, const char *ate) {
        return u"%1 não é um valor válido para o campo \"%2\". O intervalo válido é de %3 até %4."_s.arg(
            QString::fromUtf8(texto), QString::fromUtf8(coluna), QString::fromUtf8(de), QString::fromUtf8(ate));
    };
    struct Caso {
        const char *campo;
        const char *texto;
        QString guardado;   // the row afterwards (empty: as it was, with the message)
        QString mensagem;
    };
    const char *dias = "Dias a partir do pedido";
    const QString parcela = u" 1|01/12/2026|30||100"_s;
    const Caso parcelas[] = {
        {"DIASAPARTPED", "abc", {}, naoInteiro("abc", dias)},
        {"DIASAPARTPED", "--5", {}, naoInteiro("--5", dias)},
        {"DIASAPARTPED", "12,5,0", {}, naoInteiro("12,5,0", dias)},
        {"DIASAPARTPED", "1e3", {}, naoInteiro("1e3", dias)},
        {"DIASAPARTPED", "1.5", {}, inteiro("1.5", dias)},
        {"DIASAPARTPED", "1.234", u" 1|19/03/2030|1234||100"_s, {}},
        {"DIASAPARTPED", "30", parcela, {}},
        // past a whole number's range, and days that would put the due date outside the calendar
        // (years 1 to 9999, counted from the order's 01/11/2026)
        {"DIASAPARTPED", "9999999999", {}, intervalo("9999999999", dias, "-2147483648", "2147483647")},
        {"DIASAPARTPED", "2147483648", {}, intervalo("2147483648", dias, "-2147483648", "2147483647")},
        {"DIASAPARTPED", "-2147483648", {}, intervalo("-2147483648", dias, "-739920", "2912138")},
        {"DIASAPARTPED", "300000000", {}, intervalo("300000000", dias, "-739920", "2912138")},
        {"VLRPAR", "abc", {}, naoNumero("abc", "Parcela")},
        {"VLRPAR", "1e3", {}, naoNumero("1e3", "Parcela")},
        {"VLRPAR", "0.250", u" 1|01/12/2026|30||0.25"_s, {}},
        {"VLRPAR", "12.5", u" 1|01/12/2026|30||12.5"_s, {}},
        {"VLRPAR", "1.234,5", u" 1|01/12/2026|30||1234.5"_s, {}},
        {"VLRPAR", "100", parcela, {}},
    };
    abre(92002);
    W<QTabWidget>("pcCondicoes")->setCurrentWidget(W("tsCondicoes"));
    Query &c = *dm->Condicoes;
    auto *g = W<DBGrid>("DBGridCondicoes");
    const QStringList campos = {u"NUMPAR"_s, u"DATVEN"_s, u"DIASAPARTPED"_s, u"DIASAPARTENT"_s, u"VLRPAR"_s};
    // each text typed into the first row: the row afterwards, the message
    const auto digitaTodos = [&](DBGrid *grade, Query &q, const QStringList &colunas, const auto &casos, QString antes) {
        for (const Caso &k : casos) {
            SCOPED_TRACE(std::string(k.campo) + " " + k.texto);
            respostas.Clear();
            q.First();
            celula(grade, q, QString::fromLatin1(k.campo), QString::fromUtf8(k.texto));
            EXPECT_EQ(respostas.Texts(), k.mensagem.isEmpty() ? QStringList() : QStringList{k.mensagem});
            const QString agora = k.guardado.isEmpty() ? antes : k.guardado;
            EXPECT_EQ(linhas(q, colunas), QStringList{agora});
            antes = agora;
        }
    };
    digitaTodos(g, c, campos, parcelas, parcela);

    const char *percentual = "(%) Percentual";
    const Caso descontos[] = {
        {"DIGITAVEL", "abc", {}, naoNumero("abc", percentual)},
        {"DIGITAVEL", "12,5,0", {}, naoNumero("12,5,0", percentual)},
        {"DIGITAVEL", "1e3", {}, naoNumero("1e3", percentual)},
        {"DIGITAVEL", "0.5", u"1|0.5|0.5|Desconto"_s, {}},
        {"DIGITAVEL", "12.5", u"1|12.5|12.5|Desconto"_s, {}},
        // what the stored percentage (numeric(9,4)) holds, and no more
        {"DIGITAVEL", "99999999999", {},
         u"\"99999999999\" tem mais dígitos antes da vírgula do que \"(%) Percentual\" aceita (até 5)."_s},
        {"DIGITAVEL", "12,12345", {}, u"\"12,12345\" tem mais casas decimais do que \"(%) Percentual\" aceita (até 4)."_s},
    };
    frm.reset();
    dm.reset();
    abre(92001);
    W<QTabWidget>("pcCondicoes")->setCurrentWidget(W("tsDesconto"));
    Query &d = *dm->qr_DescPed;
    auto *gd = W<DBGrid>("DBGridDescontos");
    const QStringList colunas = {u"NUMDES"_s, u"DIGITAVEL"_s, u"DESCON"_s, u"TIPO"_s};
    clica(W<QToolButton>("btIncluiDesconto"));
    celula(gd, d, u"DIGITAVEL"_s, u"10"_s);
    escolhe(gd, d, u"TIPDES"_s, u"COMERCIAL TESTE"_s);
    ASSERT_EQ(linhas(d, colunas), QStringList{u"1|10|10|Desconto"_s});
    digitaTodos(gd, d, colunas, descontos, u"1|10|10|Desconto"_s);
}

// Order 92002 (created 01/11/2026, one instalment due 01/12/2026): a delivery date chosen on
// the header gives the days from the delivery, another order date the days from the order,
// the delivery date emptied empties its days; a creation chosen after the server's date and
// time becomes that when the field is left.
TEST_F(TelaDescontosParcelas, HeaderDatesMoveTheInstalmentDays)
{
    abre(92002);
    Query &c = *dm->Condicoes;
    Query &p = *dm->Pedido;
    auto *datped = W<QDateEdit>("DBDATPED");
    auto *datent = W<QDateEdit>("DBDATENT");
    const QStringList campos = {u"DATVEN"_s, u"DIASAPARTPED"_s, u"DIASAPARTENT"_s};
    const struct {
        QDateEdit *data;
        QDate escolhida;
        QString parcela;
    } casos[] = {
        {datent, QDate(2026, 11, 15), u"01/12/2026|30|16"_s},
        {datped, QDate(2026, 10, 31), u"01/12/2026|31|16"_s},
        {datent, DiaEmBranco(), u"01/12/2026|31|"_s},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.data->objectName().toStdString());
        k.data->setDate(k.escolhida);
        EXPECT_EQ(linhas(c, campos), QStringList{k.parcela});
    }

    const QDateTime agora = DataHoraServidor();
    datped->setFocus();
    datped->setDate(agora.date().addDays(5));
    EXPECT_EQ(p.FieldByName(u"DATPED"_s).AsDate(), agora.date().addDays(5));
    W<QLineEdit>("DBPEDFOR")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(p.FieldByName(u"DATPED"_s).AsDate(), agora.date());
    EXPECT_LE(p.FieldByName(u"DATPED"_s).AsDateTime(), DataHoraServidor());
    EXPECT_EQ(datped->date(), agora.date());
}

// ---------------------------------------------------------------- the instalment dialog

// Every failed check of "O&K" in one error box, in order, the dialog left open; "Dia Fixo"
// switches the interval off.
TEST(Parcelamento, ChecksListEveryFailureInOrder)
{
    ScriptedAnswerer respostas;
    TfrmParcela f;
    f.findChild<QDateEdit *>(u"DATPAR"_s)->setDate(DiaEmBranco());
    Query &campos = f.Campos();
    campos.Edit();
    for (const QString &campo : {u"QTDPAR"_s, u"INTDIA"_s, u"VLRTOT"_s})
        campos.FieldByName(campo).Clear();
    campos.Post();
    f.findChild<QComboBox *>(u"TIPCLC"_s)->setCurrentIndex(-1);
    f.findChild<QComboBox *>(u"RESPAR"_s)->setCurrentIndex(-1);
    f.show();
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Informe a data de início do parcelamento!\n\rO nº mínimo de parcelas é um!\n\r"
                          u"O intervalo mínimo é de um dia!\n\rO valor precisa ser informado!\n\r"
                          u"A forma de cálculo precisa ser informada!\n\rDestino do resto não foi informado!"_s});
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.result(), 0);

    auto *intervalo = f.findChild<QLineEdit *>(u"INTDIA"_s);
    QTest::mouseClick(f.findChild<QCheckBox *>(u"ckDiaFixo"_s), Qt::LeftButton);
    EXPECT_FALSE(intervalo->isEnabled());
    QTest::mouseClick(f.findChild<QCheckBox *>(u"ckDiaFixo"_s), Qt::LeftButton);
    EXPECT_TRUE(intervalo->isEnabled());
}

// The splits: each instalment exact, the remainder where it was asked for.
TEST(Parcelamento, SplitsOfTheTotal)
{
    using parcelas::Resto;
    const struct {
        const char *total;
        int n, decimais;
        bool arredonda;
        Resto resto;
        QStringList valores;
    } casos[] = {
        {"100.00", 3, 2, true, Resto::Primeira, {u"33.34"_s, u"33.33"_s, u"33.33"_s}},
        {"100.00", 3, 2, true, Resto::Ultima, {u"33.33"_s, u"33.33"_s, u"33.34"_s}},
        {"100.00", 3, 2, true, Resto::Ignora, {u"33.33"_s, u"33.33"_s, u"33.33"_s}},
        {"100.00", 3, 0, false, Resto::Primeira, {u"34"_s, u"33"_s, u"33"_s}},
        // the share rounded up leaves a negative remainder
        {"200.00", 3, 0, true, Resto::Primeira, {u"66"_s, u"67"_s, u"67"_s}},
        // half to even: 0.125 -> 0.12, 0.375 -> 0.38
        {"0.25", 2, 2, true, Resto::Ignora, {u"0.12"_s, u"0.12"_s}},
        {"0.75", 2, 2, true, Resto::Ignora, {u"0.38"_s, u"0.38"_s}},
        // large values keep every decimal
        {"123456.78", 1, 2, true, Resto::Primeira, {u"123456.78"_s}},
        {"123456.78", 3, 2, true, Resto::Ultima, {u"41152.26"_s, u"41152.26"_s, u"41152.26"_s}},
        {"1000000.01", 2, 2, true, Resto::Ultima, {u"500000"_s, u"500000.01"_s}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.total) + " / " + std::to_string(c.n));
        parcelas::Parcelamento p;
        p.inicio = QDate(2026, 1, 10);
        p.quantidade = c.n;
        p.total = QString::fromLatin1(c.total);
        p.decimais = c.decimais;
        p.arredonda = c.arredonda;
        p.resto = c.resto;
        QStringList valores;
        for (const parcelas::Parcela &x : parcelas::Calcula(p))
            valores << parcelas::TextoDecimal(x.valor);
        EXPECT_EQ(valores, c.valores);
    }
}

// Over many totals, counts and precisions: with the remainder placed the instalments add up
// to the total exactly, and every other instalment is the same share.
TEST(Parcelamento, PlacedRemainderMakesTheSumTheTotal)
{
    QRandomGenerator gerador(92);
    for (int i = 0; i < 3000; ++i) {
        parcelas::Parcelamento p;
        p.inicio = QDate(2026, 1, 10);
        const qint64 centavos = gerador.bounded(qint64(1), qint64(100000000000));
        p.total = QString::number(centavos / 100) + u"."_s + QString::number(centavos % 100).rightJustified(2, u'0');
        p.quantidade = gerador.bounded(1, 100);
        p.decimais = gerador.bounded(0, 5);
        p.arredonda = gerador.bounded(2) == 0;
        p.resto = gerador.bounded(2) == 0 ? parcelas::Resto::Primeira : parcelas::Resto::Ultima;
        const QList<parcelas::Parcela> r = parcelas::Calcula(p);
        ASSERT_EQ(r.size(), p.quantidade) << p.total.toStdString();
        qint64 soma = 0;
        for (const parcelas::Parcela &x : r)
            soma += x.valor;
        ASSERT_EQ(soma, centavos * 100) << p.total.toStdString() << " in " << p.quantidade;
        const int fixa = p.resto == parcelas::Resto::Primeira ? p.quantidade - 1 : 0;
        for (int k = 0; k < r.size(); ++k) {
            const bool comResto = (p.resto == parcelas::Resto::Primeira) ? k == 0 : k == r.size() - 1;
            if (!comResto)
                ASSERT_EQ(r.at(k).valor, r.at(fixa).valor);
        }
        // the share has the decimals asked for
        qint64 unidade = 1;
        for (int d = p.decimais; d < 4; ++d)
            unidade *= 10;
        if (p.quantidade > 1)
            ASSERT_EQ(r.at(fixa).valor % unidade, 0);
    }
}

// Due dates: monthly on the start's day, the month's last day when shorter (leap and common
// years); every 30 days.
TEST(Parcelamento, DueDates)
{
    const struct {
        QDate inicio;
        bool diaFixo;
        QStringList datas;
    } casos[] = {
        {QDate(2028, 1, 31), true, {u"31/01/2028"_s, u"29/02/2028"_s, u"31/03/2028"_s}},
        {QDate(2027, 1, 31), true, {u"31/01/2027"_s, u"28/02/2027"_s, u"31/03/2027"_s}},
        {QDate(2027, 1, 10), false, {u"10/01/2027"_s, u"09/02/2027"_s, u"11/03/2027"_s}},
        {QDate(2028, 1, 10), false, {u"10/01/2028"_s, u"09/02/2028"_s, u"10/03/2028"_s}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.inicio.toString(Qt::ISODate).toStdString());
        parcelas::Parcelamento p;
        p.inicio = c.inicio;
        p.quantidade = 3;
        p.intervalo = 30;
        p.diaFixo = c.diaFixo;
        p.total = u"100"_s;
        QStringList datas;
        for (const parcelas::Parcela &x : parcelas::Calcula(p))
            datas << x.vencimento.toString(u"dd/MM/yyyy"_s);
        EXPECT_EQ(datas, c.datas);
    }
}

// ---------------------------------------------------------------- products the supplier does not sell

// Order 92003 of the supplier 101: the grade items it does not sell listed once each (one is
// on two lines); F6 leaves the links as they were; F12 links each once and queues one
// supplier-tax recalculation per new link; checked again, nothing is listed.
TEST_F(TelaDescontosParcelas, ProductsTheSupplierDoesNotSell)
{
    abre(92003);
    const QString links = u"SELECT filmat || codmat || '/' || codcor || '/' || codtam FROM tt_pxf"
                          u" WHERE filfor = '001' AND codfor = '   101' ORDER BY 1"_s;
    const QString fila = u"SELECT count(*) FROM tm_ifc"_s;
    const QStringList antes = Le(links);
    const int filaAntes = Le(fila).value(0).toInt();
    QStringList listados;
    Qt::Key tecla = Qt::Key_F6;
    noDialogo = [&](QDialog &d) {
        listados = linhas(*dm->qrDin_ProdXFor, {u"CODCOR"_s, u"CODTAM"_s, u"DESMAT"_s});
        if (tecla == Qt::Key_F12)
            SalvaTela(&d, u"pedido_produtos_fornecedor"_s);
        QTest::keyClick(&d, tecla);
    };
    EXPECT_EQ(VerificaProdutosFornecedor(*dm, frm.get()), 0);
    ASSERT_EQ(listados.size(), 2) << listados.join(u' ').toStdString();
    EXPECT_EQ(Le(links), antes);

    tecla = Qt::Key_F12;
    listados.clear();
    EXPECT_EQ(VerificaProdutosFornecedor(*dm, frm.get()), 2);
    EXPECT_EQ(listados.size(), 2);
    EXPECT_EQ(Le(links).size(), antes.size() + 2);
    EXPECT_EQ(Le(fila).value(0).toInt(), filaAntes + 2);
    EXPECT_FALSE(suite->Geral().InTransaction());

    dialogos.clear();
    EXPECT_EQ(VerificaProdutosFornecedor(*dm, frm.get()), 0);
    EXPECT_TRUE(dialogos.isEmpty());
    EXPECT_TRUE(respostas.Texts().isEmpty());
}

// Writing the links fails (the server refuses one with a text of its own): nothing is linked,
// a warning in Portuguese says so without the server's text, and the caller goes on outside any
// transaction. A link another station made while the list was open is no failure.
TEST_F(TelaDescontosParcelas, LinkFailureWarnsAndALinkMadeMeanwhileIsNoFailure)
{
    abre(92003);
    suite->Exec(uR"SQL(
DELETE FROM tt_pxf WHERE filfor = '001' AND codfor = '   101' AND filmat = '001' AND codmat = '    2';
CREATE FUNCTION recusa_pxf_teste() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'link refused by the test' USING ERRCODE = 'XX000'; END $$;
CREATE TRIGGER tg_recusa_pxf_teste BEFORE INSERT ON tt_pxf FOR EACH ROW
  WHEN (NEW.codfor = '   101' AND NEW.codtam = 13) EXECUTE FUNCTION recusa_pxf_teste();
)SQL"_s);
    const QString links = u"SELECT codcor || '/' || codtam FROM tt_pxf WHERE filfor = '001' AND codfor = '   101'"
                          u" AND filmat = '001' AND codmat = '    2' ORDER BY 1"_s;
    noDialogo = [](QDialog &d) { QTest::keyClick(&d, Qt::Key_F12); };
    EXPECT_EQ(VerificaProdutosFornecedor(*dm, frm.get()), 0);
    const QStringList avisos = respostas.Texts();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos.at(0).startsWith(u"Não foi possível relacionar os produtos ao fornecedor."_s));
    EXPECT_FALSE(avisos.at(0).contains(u"refused"_s)) << avisos.at(0).toStdString();
    EXPECT_TRUE(Le(links).isEmpty());
    EXPECT_FALSE(suite->Geral().InTransaction());
    suite->Exec(u"DROP TRIGGER tg_recusa_pxf_teste ON tt_pxf; DROP FUNCTION recusa_pxf_teste();"_s);

    // another station links one of the two while the list is open
    respostas.Clear();
    noDialogo = [](QDialog &d) {
        Query outra(&suite->Db());
        outra.SQL().SetText(u"INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor)"
                            u" VALUES ('001', '    2', 3, 11, '001', '   101', 'F')"_s);
        outra.ExecSQL();
        QTest::keyClick(&d, Qt::Key_F12);
    };
    EXPECT_EQ(VerificaProdutosFornecedor(*dm, frm.get()), 1);
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Le(links), (QStringList{u"3/11"_s, u"3/13"_s}));
}

// ---------------------------------------------------------------- the discounts saved

// An item's discounts changed in the dialog and the order saved: the item's own rows are
// written, and the supplier's standing discounts of that grade item are replaced by them (the
// line deleted in the dialog goes); the standing discounts of other grade items stay. Saved
// again with nothing changed, the standing discounts are not written again.
TEST_F(TelaDescontosParcelas, ChangedItemDiscountsReplaceTheSuppliersOnSave)
{
    suite->Exec(uR"SQL(
INSERT INTO tt_dxg (codfil, filmat, codmat, codcor, codtam, filfor, codfor, numdes, descon, tipdes) VALUES
  ('001', '001', '    2', 3, 13, '001', '   102', 1, 8, '901'),
  ('001', '001', '    2', 3, 13, '001', '   102', 2, 4, '902');
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, codmoe, datped, datent,
                    qtdtot, vlrtot, outtax, vlrbon, vlrfre, descon, vlrliq, filend, numend) VALUES
  ('001', '   92009', 'A', 'F', '001', '   102', '001', '     2', 0, timestamp '2026-11-01 10:00',
   timestamp '2027-01-01 00:00', 1, 100, 0, 0, 0, 0, 100, '001', 1);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, unicom, univen, vlruni, vlrdes, vlrite, vlrfre, vlrven, ipiite, icmite,
                    basicm, vlricm, outicm, iseicm, filent, codmul, codmoe, qtdcan, qtdent) VALUES
  ('001', '   92009', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 13, 'CAL200-AZ-G', 'A',
   1, 1, 1, 'UN', 'UN', 100, 0, 100, 0, 0, 0, 12, 100, 12, 0, 0, '001', 0, 0, 0, 0);
CREATE TABLE teste_dxg_escritas (n integer);
CREATE FUNCTION teste_dxg_conta() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN INSERT INTO teste_dxg_escritas VALUES (1); RETURN NULL; END $$;
CREATE TRIGGER teste_dxg_conta AFTER INSERT OR DELETE ON tt_dxg FOR EACH ROW EXECUTE FUNCTION teste_dxg_conta();
)SQL"_s);
    const auto dxg = [this](int codtam) {
        return Le(u"SELECT numdes, descon, tipdes FROM tt_dxg WHERE filfor = '001' AND codfor = '   102'"
                  " AND filmat = '001' AND codmat = '    2' AND codcor = 3 AND codtam = %1 ORDER BY numdes"_s.arg(codtam));
    };
    const QStringList outroItem = dxg(11);
    abre(92009);
    W<QTabWidget>("pcPedido")->setCurrentWidget(W("tsItens"));
    QApplication::processEvents();
    QStringList listados;
    noDialogo = [&](QDialog &d) {
        if (d.objectName() != u"FrmDescontos"_s)
            return;
        listados = linhas(*dm->quDescon, {u"NUMDES"_s, u"DESCON"_s, u"TIPDES"_s});
        dm->quDescon->Last();
        QTest::mouseClick(d.findChild<QPushButton *>(u"btExclui"_s), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(u"btOk"_s), Qt::LeftButton);
    };
    ASSERT_TRUE(W<DBGrid>("DBGridItens")->ClickEditButton(u"VLRDES"_s));
    EXPECT_EQ(listados, (QStringList{u"1|8|901"_s, u"2|4|902"_s}));
    noDialogo = nullptr;
    const auto ok = [this] {
        QApplication::setActiveWindow(frm.get());
        auto *b = W<QToolButton>("btOk");
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
        QApplication::processEvents();
    };
    ok();
    ASSERT_FALSE(frm->EmEdicao) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(dxg(13), QStringList{u"1|8.0000|901"_s});
    EXPECT_EQ(Le(u"SELECT dxi.numdes, dxi.descon, dxi.tipdes FROM tt_dxi dxi JOIN tt_ipe ipe ON ipe.sequen = dxi.seqipe"
                 " WHERE ipe.codfil = '001' AND ipe.numped = '   92009'"_s),
              QStringList{u"1|8.0000|901"_s});
    EXPECT_EQ(Le(u"SELECT vlrdes, vlrite FROM tt_ipe WHERE codfil = '001' AND numped = '   92009'"_s),
              QStringList{u"-8.00|92.00"_s});
    EXPECT_EQ(dxg(11), outroItem);
    // saved again unchanged: the standing discounts are left alone
    suite->Exec(u"DELETE FROM teste_dxg_escritas"_s);
    abre(92009);
    ok();
    EXPECT_FALSE(frm->EmEdicao) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(Le(u"SELECT count(*) FROM teste_dxg_escritas"_s), QStringList{u"0"_s});
    EXPECT_EQ(dxg(13), QStringList{u"1|8.0000|901"_s});
}
