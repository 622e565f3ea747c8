// The purchase-order lookup offscreen on orders of one month: each filter and the states in a
// table, an order listed once however many of its items carry the reference, a supplier's order
// number with an apostrophe, the date checks, the direct hit on existing keys, the choice handed
// back and the period written back, and one prepared statement for searches of one shape.
#include "fixture_tela_pedidos.h"
#include "sessao_compras.h"

#include "foundation/ljufnger_codigos.h"
#include "lookups/ljdlcgra.h"
#include "lookups/ljdlcpar.h"
#include "lookups/ljflcgra.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "purchasing/ljdlcped.h"
#include "purchasing/ljflcped.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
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
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;
std::unique_ptr<QLockFile> papeis;

// Orders of August 2024: 9501 delivered (jeans supplier, approved by the seller), 9502 open of
// the other supplier with an apostrophe in its supplier's number, 9503 cancelled, 9504
// authorised, 9505 rejected, 9506 open with a branch of the company as supplier, 9507 open with
// two items of one grade reference; 9508 open in September.
const char *const kFixtureBusca = R"SQL(
INSERT INTO tt_ped (codfil, numped, flgest, tipfor, filfor, codfor, filusu, codusu, filapr, codapr, codmoe, datped, datent, pedfor)
VALUES
  ('001', '    9501', 'E', 'F', '001', '   102', '001', '     2', '001', '     3', 0, timestamp '2024-08-01 10:00', NULL, 'SA-1'),
  ('001', '    9502', 'A', 'F', '001', '   101', '001', '     2', NULL, NULL, 0, timestamp '2024-08-02 10:00', NULL, 'D''AGUA-7'),
  ('001', '    9503', 'C', 'F', '001', '   102', '001', '     3', NULL, NULL, 0, timestamp '2024-08-03 10:00', NULL, NULL),
  ('001', '    9504', '2', 'F', '001', '   102', '001', '     2', NULL, NULL, 0, timestamp '2024-08-04 10:00', NULL, NULL),
  ('001', '    9505', '0', 'F', '001', '   101', '001', '     2', NULL, NULL, 0, timestamp '2024-08-05 10:00', NULL, NULL),
  ('001', '    9506', 'A', 'F', '002', '     0', '001', '     2', NULL, NULL, 0, timestamp '2024-08-06 10:00', NULL, NULL),
  ('001', '    9507', 'A', 'F', '001', '   102', '001', '     2', NULL, NULL, 0, timestamp '2024-08-31 23:59', NULL, 'SA-1'),
  ('001', '    9508', 'A', 'F', '001', '   102', '001', '     2', NULL, NULL, 0, timestamp '2024-09-15 10:00', NULL, NULL);
INSERT INTO tt_ipe (codfil, numped, numite, ordite, sequen, filmat, codmat, codcor, codtam, codbus, flgest,
                    qtdped, valcon, qtdite, vlruni, vlrite, filent, codmul, qtdcan)
VALUES
  ('001', '    9501', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 12, 'CAL200-AZ-M', 'E', 1, 1, 1, 62, 62, '001', 0, 0),
  ('001', '    9507', 1, 1, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A', 1, 1, 1, 62, 62, '001', 0, 0),
  ('001', '    9507', 2, 2, lpad(nextval('sqipe')::text, 10, ' '), '001', '    2', 3, 11, 'CAL200-AZ-P', 'A', 2, 1, 2, 62, 124, '001', 0, 0);
)SQL";

QString Ped(int numero) { return QString::number(numero).rightJustified(8, u' '); }

} // namespace

class AchaPedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        papeis = testdb::lockClusterRoles();
        suite = SuiteCompras(u"acha_pedido"_s, {QString::fromUtf8(kFixtureTelaPedidos), QString::fromUtf8(kFixtureBusca)});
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
        DataInicialPeriodo = QDate(2024, 8, 1);
        DataFinalPeriodo = QDate(2024, 8, 31);
        dmPar = std::make_unique<TdmAchaPar>(suite->Db());
        par = std::make_unique<TfrmAchaPar>();
        dmGra = std::make_unique<TdmAchaGra>(suite->Geral());
        gra = std::make_unique<TfrmAchaGra>();
        dm = std::make_unique<TdmAchaPed>(suite->Geral());
        form = std::make_unique<TfrmAchaPed>(nullptr, dm.get());
        form->resize(1150, 580);
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        form.reset();
        dm.reset();
        gra.reset();
        dmGra.reset();
        par.reset();
        dmPar.reset();
    }

    template <typename T> T *W(const char *nome) const
    {
        T *w = form->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_TRUE(w) << nome;
        return w;
    }
    // Answers the lookup's modal show with acao; any other dialog is cancelled unseen.
    void AoMostrar(std::function<void()> acao)
    {
        SetModalRunner([this, acao](QDialog &d) {
            if (&d != form.get())
                return int(QDialog::Rejected);
            ++mostrado;
            d.setResult(QDialog::Rejected);
            d.show();
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            acao();
            d.hide();
            return d.result();
        });
    }
    // The numbers the result lists, in its order.
    QStringList Numeros() const
    {
        QStringList n;
        Query &q = *dm->qrDin_Pedido;
        if (!q.Active())
            return n;
        for (q.First(); !q.Eof(); q.Next())
            n << q.FieldByName(u"NUMPED"_s).AsString().trimmed();
        q.First();
        return n;
    }
    void Pesquisa()
    {
        respostas.Clear();
        QTest::keyClick(W<QCheckBox>("ckFornecedor"), Qt::Key_F4);
    }

    ScriptedAnswerer respostas;
    std::unique_ptr<TdmAchaPar> dmPar;
    std::unique_ptr<TfrmAchaPar> par;
    std::unique_ptr<TdmAchaGra> dmGra;
    std::unique_ptr<TfrmAchaGra> gra;
    std::unique_ptr<TdmAchaPed> dm;
    std::unique_ptr<TfrmAchaPed> form;
    int mostrado = 0;
};

// Each filter alone on the month's orders; no filter lists every state and supplier except the
// company's branches; an order is listed once whatever number of its items match.
TEST_F(AchaPedTest, FiltersOfTheSearch)
{
    const auto fornecedor = [this](const QString &filial, const QString &codigo) {
        W<QCheckBox>("ckFornecedor")->setChecked(true);
        DefineValorComboDominio(W<QComboBox>("cbFilFor"), filial);
        W<QLineEdit>("edCodFor")->setText(codigo);
    };
    const auto soEstados = [this](std::initializer_list<const char *> marcados) {
        for (const char *c : {"ckEntregue", "ckAberto", "ckCancelado", "ckAutorizado", "ckReprovado"})
            W<QCheckBox>(c)->setChecked(false);
        for (const char *c : marcados)
            W<QCheckBox>(c)->setChecked(true);
    };
    const QStringList todos = {u"9501"_s, u"9502"_s, u"9503"_s, u"9504"_s, u"9505"_s, u"9507"_s};
    struct Caso {
        const char *nota;
        std::function<void()> filtros;
        QStringList numeros;   // empty: "Nenhum pedido satisfaz a condição"
    } casos[] = {
        {"no filter: every state, no branch as supplier", [] {}, todos},
        {"the jeans supplier", [&] { fornecedor(u"001"_s, u"   102"_s); },
         {u"9501"_s, u"9503"_s, u"9504"_s, u"9507"_s}},
        {"a code typed without its blanks", [&] { fornecedor(u"001"_s, u"102"_s); },
         {u"9501"_s, u"9503"_s, u"9504"_s, u"9507"_s}},
        {"a branch of the company asked for by its code", [&] { fornecedor(u"002"_s, u"     0"_s); }, {u"9506"_s}},
        {"the supplier's branch alone still leaves the branches out", [&] { fornecedor(u"001"_s, QString()); }, todos},
        {"supplier's order number", [&] {
             W<QCheckBox>("ckPedFor")->setChecked(true);
             W<QLineEdit>("edPedFor")->setText(u"  SA-1 "_s);
         },
         {u"9501"_s, u"9507"_s}},
        {"a blank supplier's order number filters nothing", [&] {
             W<QCheckBox>("ckPedFor")->setChecked(true);
             W<QLineEdit>("edPedFor")->setText(u"   "_s);
         },
         todos},
        {"delivered and cancelled", [&] { soEstados({"ckEntregue", "ckCancelado"}); }, {u"9501"_s, u"9503"_s}},
        {"authorised", [&] { soEstados({"ckAutorizado"}); }, {u"9504"_s}},
        {"rejected", [&] { soEstados({"ckReprovado"}); }, {u"9505"_s}},
        {"no state ticked: every state", [&] { soEstados({}); }, todos},
        {"product reference: the order once for its two items", [&] {
             W<QCheckBox>("ckReferencia")->setChecked(true);
             W<QLineEdit>("edReferencia")->setText(u"CAL200-AZ-P"_s);
         },
         {u"9507"_s}},
        {"a blank reference finds nothing", [&] { W<QCheckBox>("ckReferencia")->setChecked(true); }, {}},
        {"another period", [&] {
             W<QDateEdit>("dtInicial")->setDate(QDate(2024, 9, 1));
             W<QDateEdit>("dtFinal")->setDate(QDate(2024, 9, 30));
         },
         {u"9508"_s}},
    };
    for (const Caso &c : casos) {
        form = std::make_unique<TfrmAchaPed>(nullptr, dm.get());
        QStringList achados, mensagens;
        AoMostrar([&] {
            c.filtros();
            Pesquisa();
            achados = Numeros();
            mensagens = respostas.Texts();
        });
        QString f, n;
        EXPECT_FALSE(form->LocalizaPedido(f, n)) << c.nota;
        EXPECT_EQ(achados, c.numeros) << c.nota;
        EXPECT_EQ(mensagens, c.numeros.isEmpty() ? QStringList{u"Nenhum pedido satisfaz a condição"_s} : QStringList())
            << c.nota;
    }
}

// The supplier's order number with an apostrophe is searched as typed; searching again with
// other values of the same filters runs the statement prepared the first time, the values
// never part of its text.
TEST_F(AchaPedTest, ApostropheAndOnePreparedStatement)
{
    QList<QStringList> achados;
    const testdb::PreparedRuns preparadas(suite->Geral());
    AoMostrar([&] {
        W<QCheckBox>("ckPedFor")->setChecked(true);
        W<QCheckBox>("ckFornecedor")->setChecked(true);
        DefineValorComboDominio(W<QComboBox>("cbFilFor"), u"001"_s);
        const std::pair<QString, QString> valores[] = {
            {u"   101"_s, u"D'AGUA-7"_s}, {u"   102"_s, u"SA-1"_s}, {u"   102"_s, u"X' OR '1'='1"_s}};
        for (const auto &[codigo, numero] : valores) {
            W<QLineEdit>("edCodFor")->setText(codigo);
            auto *e = W<QLineEdit>("edPedFor");
            e->clear();
            e->setFocus();
            QTest::keyClicks(e, numero);
            Pesquisa();
            achados << Numeros();
        }
    });
    QString f, n;
    form->LocalizaPedido(f, n);
    EXPECT_EQ(achados, (QList<QStringList>{{u"9502"_s}, {u"9501"_s, u"9507"_s}, {}}));
    const testdb::PreparedRuns::Use uso = preparadas.Since(u"%FROM TT_PED PED%"_s);
    EXPECT_EQ(uso.statements, 1);
    EXPECT_EQ(uso.runs, 3);
    Query q(&suite->Geral());
    q.SQL() << u"SELECT count(*) AS N FROM pg_prepared_statements WHERE statement LIKE '%TT_PED PED%' AND statement LIKE '%AGUA%'"_s;
    q.Open();
    EXPECT_EQ(q.FieldByName(u"N"_s).AsInteger(), 0);
}

// A final date of today passes and tomorrow is refused; an initial date after the final one is
// refused; neither refused search leaves a result.
TEST_F(AchaPedTest, DateChecks)
{
    const QDate hoje = DataHoraServidor().date();
    struct Caso {
        const char *nota;
        QDate inicio, fim;
        QString mensagem;
    } casos[] = {
        {"today", hoje.addDays(-3), hoje, u"Nenhum pedido satisfaz a condição"_s},
        {"tomorrow", hoje.addDays(-3), hoje.addDays(1), u"Data final não pode ser maior que a de hoje"_s},
        {"initial after final", QDate(2024, 8, 2), QDate(2024, 8, 1), u"Data inicial não pode ser maior que a data final"_s},
    };
    for (const Caso &c : casos) {
        QStringList mensagens;
        bool aberta = true;
        AoMostrar([&] {
            // orders of today exist in the demo store: only the states no order has
            for (const char *e : {"ckEntregue", "ckAberto", "ckCancelado", "ckAutorizado"})
                W<QCheckBox>(e)->setChecked(false);
            W<QDateEdit>("dtInicial")->setDate(c.inicio);
            W<QDateEdit>("dtFinal")->setDate(c.fim);
            Pesquisa();
            mensagens = respostas.Texts();
            aberta = dm->qrDin_Pedido->Active();
        });
        QString f, n;
        form->LocalizaPedido(f, n);
        EXPECT_EQ(mensagens, QStringList{c.mensagem}) << c.nota;
        EXPECT_FALSE(aberta) << c.nota;
    }
}

// Existing keys return at once without the window; blank or unknown keys open it. A search's
// first row is chosen, a double click on another row hands that one back, and the period
// chosen becomes the session's; OK after a search that found nothing says nothing was chosen.
TEST_F(AchaPedTest, ChoosingAnOrder)
{
    AoMostrar([] {});
    QString f = u"001"_s, n = Ped(9503);
    EXPECT_TRUE(form->LocalizaPedido(f, n));
    EXPECT_EQ(mostrado, 0);
    EXPECT_EQ(f + n, u"001"_s + Ped(9503));
    n = Ped(9599);
    EXPECT_FALSE(form->LocalizaPedido(f, n));
    EXPECT_EQ(mostrado, 1);
    EXPECT_EQ(n, Ped(9599));

    QStringList mensagens;
    AoMostrar([&] {
        W<QDateEdit>("dtInicial")->setDate(QDate(2024, 8, 2));
        W<QDateEdit>("dtFinal")->setDate(QDate(2024, 8, 5));
        W<QCheckBox>("ckFornecedor")->setChecked(true);
        DefineValorComboDominio(W<QComboBox>("cbFilFor"), u"001"_s);
        // the code typed and left: the supplier found right-aligned, with its names
        auto *codigo = W<QLineEdit>("edCodFor");
        codigo->setFocus();
        QTest::keyClicks(codigo, u"102"_s);
        QTest::keyClick(codigo, Qt::Key_Return);
        EXPECT_EQ(codigo->text(), u"   102"_s);
        EXPECT_FALSE(W<QLineEdit>("edNomCli")->text().isEmpty());
        Pesquisa();
        ASSERT_EQ(Numeros(), (QStringList{u"9503"_s, u"9504"_s}));
        EXPECT_EQ(form->Escolhidos(), QStringList{u"001;"_s + Ped(9503)});
        SalvaTela(form.get(), u"pesquisa_pedidos_compra"_s);
        // nothing found: OK tells nothing was chosen and the dialog stays
        W<QCheckBox>("ckPedFor")->setChecked(true);
        W<QLineEdit>("edPedFor")->setText(u"NADA"_s);
        Pesquisa();
        respostas.Clear();
        QTest::keyClick(W<QCheckBox>("ckFornecedor"), Qt::Key_F12);
        mensagens = respostas.Texts();
        EXPECT_EQ(form->result(), int(QDialog::Rejected));
        // the supplier again, and the second row double-clicked
        W<QCheckBox>("ckPedFor")->setChecked(false);
        Pesquisa();
        DBGrid *grade = form->Grade();
        const QModelIndex segunda = grade->model()->index(1, 2);
        // a double click as the mouse makes it: a click, then the second press
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(segunda).center());
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(segunda).center());
    });
    f.clear();
    n.clear();
    ASSERT_TRUE(form->LocalizaPedido(f, n));
    EXPECT_EQ(mensagens, QStringList{u"Nenhum pedido foi selecionado"_s});
    EXPECT_EQ(f + u"|"_s + n, u"001|"_s + Ped(9504));
    EXPECT_EQ(DataInicialPeriodo, QDate(2024, 8, 2));
    EXPECT_EQ(DataFinalPeriodo, QDate(2024, 8, 5));
    EXPECT_FALSE(dm->qrDin_Pedido->Active());
}

// The product filter's reference left: a grade reference shows its product's description and
// technical details; one that names nothing says so and is emptied; an empty field says nothing.
TEST_F(AchaPedTest, ReferenceOfTheProductFilter)
{
    const struct {
        const char *digitado;
        QString descricao;   // shown after leaving the field
        QStringList mensagens;
        QString fica;        // the field's text after it
    } casos[] = {
        {"CAL200-AZ-P", u"CALÇA JEANS"_s, {}, u"CAL200-AZ-P"_s},
        {"NAO-EXISTE", QString(), {u"A Referência não existe!..."_s}, QString()},
        {"", QString(), {}, QString()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.digitado);
        QString descricao, fica;
        QStringList mensagens;
        AoMostrar([&] {
            W<QCheckBox>("ckReferencia")->setChecked(true);
            auto *e = W<QLineEdit>("edReferencia");
            e->setFocus();
            e->clear();
            QTest::keyClicks(e, QString::fromLatin1(c.digitado));
            respostas.Clear();
            QTest::keyClick(e, Qt::Key_Return);
            mensagens = respostas.Texts();
            descricao = W<QLineEdit>("edDesMat")->text();
            fica = e->text();
        });
        QString f, n;
        form->LocalizaPedido(f, n);
        EXPECT_EQ(descricao, c.descricao);
        EXPECT_EQ(mensagens, c.mensagens);
        EXPECT_EQ(fica, c.fica);
    }
}
