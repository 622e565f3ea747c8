// New inventories on the real server: each filter of "Processa produtos" narrowing the items,
// the quantity limit, kits, packaging sizes and items without a balance row left out, the
// open-inventory conflicts rolled back and listed, the empty selection, the audit sample
// (reproducible, never stuck, over every sub-stock summing each item), and two stations
// generating at once; the window as the user works it from the inventory screen's "Novo".
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljlocalizadores.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdacpro.h"
#include "stock/ljdinven.h"
#include "stock/ljfacpro.h"
#include "stock/ljfinven.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"
#include "support/testdb.h"
#include "support/linhas_sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;

// Fifty products of department 9 with stock i in sub-stock 2 (AVARIAS) of branch 001 (and, as
// every grade item, an empty balance row in each other branch and sub-stock): GER1 .. GER50. 1 to 10 of class 8, the rest of class 9; 1 to 20 of producer
// 201 whose brand line is "O'NEILL PRAIA", 21 to 50 of producer 202 ("PRAIA SUL"); 1 to 5
// bought from supplier 203; GER49 an inactive grade item, GER50 a deactivated product. GER1 to
// GER3 also have 100 in sub-stock 1; GER51 has no balance row at all. The demo's
// kit and its box of 12 socks get balance rows in sub-stock 2 too.
const char kLoja[] = R"(
INSERT INTO td_dep (codtab, desdep, depati) VALUES (9, 'GERAÇÃO', 'T') ON CONFLICT DO NOTHING;
INSERT INTO td_cl1 (codtab, class1, cl1ati) VALUES (8, 'GERA A', 'T'), (9, 'GERA B', 'T') ON CONFLICT DO NOTHING;
INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, numdoc, flgtip) VALUES
  ('001', '   201', 'PRODUTOR UM', 'UM', '11.111.111/0001-11', 1),
  ('001', '   202', 'PRODUTOR DOIS', 'DOIS', '22.222.222/0001-22', 1),
  ('001', '   203', 'FORNECEDOR TRES', 'TRES', '33.333.333/0001-33', 1) ON CONFLICT DO NOTHING;
INSERT INTO tt_mar (filmar, codmar, itemar, desmar) VALUES
  ('001', '   201', 1, 'O''NEILL PRAIA'), ('001', '   202', 1, 'PRAIA SUL') ON CONFLICT DO NOTHING;
INSERT INTO tt_pro (filmat, codmat, desmat, codgra, tippro, depart, class1, filmar, codmar, itemar, unidad, signat, numite)
SELECT '001', lpad((100 + i)::text, 5, ' '), 'ITEM ' || i, 2, '0', 9, CASE WHEN i <= 10 THEN 8 ELSE 9 END, '001',
       CASE WHEN i <= 20 THEN '   201' ELSE '   202' END, 1, 'UN', CASE WHEN i = 50 THEN -1 ELSE 2 END, 0
  FROM generate_series(1, 50) i;
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, graati)
SELECT '001', lpad((100 + i)::text, 5, ' '), 100, 100, 'GER' || i, CASE WHEN i = 49 THEN 'F' ELSE 'T' END
  FROM generate_series(1, 50) i;
INSERT INTO tt_pro (filmat, codmat, desmat, codgra, tippro, depart, class1, unidad, numite)
  VALUES ('001', '  151', 'ITEM SEM SALDO', 2, '0', 9, 8, 'UN', 0);
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '  151', 100, 100, 'GER51');
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)
SELECT '001', '001', lpad((100 + i)::text, 5, ' '), 100, 100, 2, i, i % 2 FROM generate_series(1, 50) i
 ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET qtdest = EXCLUDED.qtdest, reserv = EXCLUDED.reserv;
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv)
SELECT '001', '001', lpad((100 + i)::text, 5, ' '), 100, 100, 1, 100, 0 FROM generate_series(1, 3) i
 ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET qtdest = EXCLUDED.qtdest, reserv = EXCLUDED.reserv;
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor)
SELECT '001', lpad((100 + i)::text, 5, ' '), 100, 100, '001', '   203' FROM generate_series(1, 5) i;
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, qtdest, reserv) VALUES
  ('001', '001', '    4', 100, 100, 2, 5, 0), ('001', '001', '    5', 100, 31, 2, 24, 0),
  ('001', '001', '    5', 100, 32, 2, 2, 0)
 ON CONFLICT (codfil, filmat, codmat, codcor, codtam, codmul) DO UPDATE SET qtdest = EXCLUDED.qtdest, reserv = EXCLUDED.reserv;
DELETE FROM tt_sal WHERE filmat = '001' AND codmat = '  151';
INSERT INTO td_med (codtab, unimed) VALUES ('UN', 'UNIDADE'), ('KT', 'KIT') ON CONFLICT DO NOTHING;
)";

} // namespace

class GeracaoInventarioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"geracao_inventario"_s);
        for (const char *arquivo :
             {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql", "db/demo/211_estoque_inventarios.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        suite->Exec(QString::fromUtf8(kLoja));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        FilialTrabalho = u"001"_s;
        UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     3"_s;
        TfrmAcaoPro::EsqueceEscolhas();
        DefineTipoBanco(1);   // the session's database is PostgreSQL
        // every inventory of an earlier case out of the way of the open-inventory check
        suite->Exec(u"UPDATE tt_inv SET flgest = 'C' WHERE flgest = 'A' AND titinv LIKE 'GER%'"_s);
        outra.Open(testdb::params(suite->Name()));
        dm = std::make_unique<TdmAcaoProd>(nullptr, &suite->Geral());
        SetModalRunner(nullptr);
    }
    void TearDown() override
    {
        SetModalRunner(nullptr);
        LocalizadoresPrograma().LocalizaProduto = nullptr;
        LocalizadoresPrograma().LocalizaProdutor = nullptr;
        LocalizadoresPrograma().LocalizaFornecedor = nullptr;
        DefineTipoBanco(0);
        dm.reset();
        outra.Close();
    }

    QStringList Le(const QString &sql) { return LinhasSql(outra, sql); }
    int Inventarios() { return Le(u"SELECT count(*) FROM tt_inv"_s).value(0).toInt(); }
    // The items of an inventory as "numite refpro qtdest".
    QStringList Itens(const QString &sequen)
    {
        return Le(u"SELECT iin.numite || ' ' || gra.refpro || ' ' || iin.qtdest::float8 || ' ' || iin.reserv::float8"
                  "  FROM tt_iin iin JOIN tt_gra gra ON gra.filmat = iin.filmat AND gra.codmat = iin.codmat"
                  "   AND gra.codcor = iin.codcor AND gra.codtam = iin.codtam"
                  " WHERE iin.codfil = '001' AND iin.sequen = '%1' ORDER BY iin.numite"_s.arg(sequen));
    }
    static SelecaoInventario Selecao(int codmul = 2)
    {
        SelecaoInventario s;
        s.titulo = u"GER"_s;
        s.codmul = codmul;
        return s;
    }
    TdmAcaoProd::Resultado Gera(const SelecaoInventario &s, QString &sequen)
    {
        return dm->GeraInventario(s, u"001"_s, u"001"_s, u"     3"_s, sequen);
    }

    Connection outra{u"OutraEstacaoGeracao"_s};
    ScriptedAnswerer respostas;
    std::unique_ptr<TdmAcaoProd> dm;
};

TEST_F(GeracaoInventarioTest, EachFilterNarrowsTheItemsAndASingleProductIgnoresTheGroup)
{
    struct Caso {
        const char *nome;
        std::function<void(SelecaoInventario &)> escolhe;
        int itens;
        QString primeiro, ultimo;
    };
    const QList<Caso> casos = {
        {"department, active only", [](SelecaoInventario &s) { s.depart = 9; }, 48, u"GER1"_s, u"GER48"_s},
        {"department, deactivated too",
         [](SelecaoInventario &s) { s.depart = 9; s.somenteAtivos = false; }, 50, u"GER1"_s, u"GER50"_s},
        {"class 1", [](SelecaoInventario &s) { s.classe[0] = 8; }, 10, u"GER1"_s, u"GER10"_s},
        {"department and class 1", [](SelecaoInventario &s) { s.depart = 9; s.classe[0] = 9; }, 38, u"GER11"_s,
         u"GER48"_s},
        {"producer", [](SelecaoInventario &s) { s.filmar = u"001"_s; s.codmar = u"   201"_s; }, 20, u"GER1"_s,
         u"GER20"_s},
        {"supplier", [](SelecaoInventario &s) { s.filfor = u"001"_s; s.codfor = u"   203"_s; }, 5, u"GER1"_s,
         u"GER5"_s},
        // a quote in the text stays a character of it
        {"brand begins with", [](SelecaoInventario &s) { s.marcaInicia = u"O'NEILL"_s; }, 20, u"GER1"_s,
         u"GER20"_s},
        {"brand contains", [](SelecaoInventario &s) { s.marcaContem = u"SUL"_s; }, 28, u"GER21"_s, u"GER48"_s},
        {"single product, the group ignored",
         [](SelecaoInventario &s) {
             s.filmat = u"001"_s;
             s.codmat = u"  105"_s;
             s.depart = 7;
             s.filmar = u"001"_s;
             s.codmar = u"   202"_s;
         },
         1, u"GER5"_s, u"GER5"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        suite->Exec(u"UPDATE tt_inv SET flgest = 'C' WHERE flgest = 'A' AND titinv LIKE 'GER%'"_s);
        SelecaoInventario s = Selecao();
        c.escolhe(s);
        QString sequen;
        ASSERT_EQ(Gera(s, sequen), TdmAcaoProd::Resultado::Gerado);
        EXPECT_EQ(sequen.size(), 10);
        const QStringList itens = Itens(sequen);
        ASSERT_EQ(itens.size(), c.itens);
        EXPECT_TRUE(itens.first().startsWith(u"1 "_s + c.primeiro + u" "_s)) << itens.first().toStdString();
        EXPECT_TRUE(itens.last().startsWith(u"%1 %2 "_s.arg(c.itens).arg(c.ultimo))) << itens.last().toStdString();
    }
}

TEST_F(GeracaoInventarioTest, TheLimitTakesTheFirstItemsAndKitsPackagingSizesAndItemsWithoutBalanceNeverEnter)
{
    SelecaoInventario s = Selecao();
    s.depart = 9;
    s.somenteAtivos = false;
    s.limite = 20;
    QString sequen;
    ASSERT_EQ(Gera(s, sequen), TdmAcaoProd::Resultado::Gerado);
    QStringList esperados;
    for (int i = 1; i <= 20; ++i)
        esperados << u"%1 GER%1 %1 %2"_s.arg(i).arg(i % 2);
    EXPECT_EQ(Itens(sequen), esperados);
    // the header: title, creator, open, sub-stock, stamped by the server
    EXPECT_EQ(Le(u"SELECT titinv, filcri, codcri, flgest, codmul, datcri IS NOT NULL FROM tt_inv WHERE sequen = '%1'"_s
                     .arg(sequen)),
              QStringList{u"GER|001|     3|A|2|True"_s});

    // the whole sub-stock, no limit: every product there but the kit, the box of socks and the
    // item without a balance row
    suite->Exec(u"UPDATE tt_inv SET flgest = 'C' WHERE flgest = 'A' AND titinv LIKE 'GER%'"_s);
    s = Selecao();
    s.somenteAtivos = false;
    ASSERT_EQ(Gera(s, sequen), TdmAcaoProd::Resultado::Gerado);
    const QStringList itens = Itens(sequen);
    EXPECT_GE(itens.size(), 51);
    for (const QString &i : itens) {
        EXPECT_FALSE(i.contains(u"KIT400"_s)) << i.toStdString();
        EXPECT_FALSE(i.contains(u"MEI500-CX12"_s)) << i.toStdString();
        EXPECT_FALSE(i.contains(u"GER51"_s)) << i.toStdString();
    }
    EXPECT_TRUE(itens.filter(u" MEI500-UN 24 "_s).size() == 1);
}

TEST_F(GeracaoInventarioTest, AnItemOpenInTheSameSubStockStopsTheGenerationAndAnotherSubStockDoesNot)
{
    SelecaoInventario s = Selecao();
    s.classe[0] = 8;
    QString primeiro;
    ASSERT_EQ(Gera(s, primeiro), TdmAcaoProd::Resultado::Gerado);
    const int antes = Inventarios();
    const QString proximo = Le(u"SELECT last_value FROM sqinv"_s).value(0);

    s = Selecao();
    s.filmar = u"001"_s;
    s.codmar = u"   201"_s;
    QString sequen;
    EXPECT_EQ(Gera(s, sequen), TdmAcaoProd::Resultado::Conflito);
    EXPECT_TRUE(sequen.isEmpty());
    EXPECT_EQ(Inventarios(), antes);
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_iin WHERE sequen > '%1' AND codfil = '001'"_s.arg(primeiro)).value(0),
              u"0"_s);
    // the conflicts stay readable after the rollback: the ten items of the first inventory
    Query &c = *dm->qrConflitos;
    ASSERT_EQ(c.RecordCount(), 10);
    c.First();
    EXPECT_EQ(c.FieldByName(u"INVENTARIO"_s).AsString(), u"001"_s + primeiro);
    EXPECT_FALSE(suite->Geral().InTransaction());
    EXPECT_NE(Le(u"SELECT last_value FROM sqinv"_s).value(0), proximo);

    // the same producer in sub-stock 1: no conflict with sub-stock 2
    s.codmul = 1;
    ASSERT_EQ(Gera(s, sequen), TdmAcaoProd::Resultado::Gerado);
    const QStringList itens = Itens(sequen);
    ASSERT_EQ(itens.size(), 20);
    EXPECT_EQ(itens.mid(0, 4), (QStringList{u"1 GER1 100 0"_s, u"2 GER2 100 0"_s, u"3 GER3 100 0"_s, u"4 GER4 0 0"_s}));
}

TEST_F(GeracaoInventarioTest, AnEmptySelectionCreatesNothing)
{
    SelecaoInventario s = Selecao();
    s.depart = 7;
    const int antes = Inventarios();
    QString sequen;
    EXPECT_EQ(Gera(s, sequen), TdmAcaoProd::Resultado::Vazio);
    EXPECT_EQ(Inventarios(), antes);
    // an audit of nothing ends as a failure
    s.auditoria = true;
    s.limite = 5;
    EXPECT_EQ(Gera(s, sequen), TdmAcaoProd::Resultado::Erro);
    EXPECT_EQ(Inventarios(), antes);
}

TEST_F(GeracaoInventarioTest, TheAuditSampleIsReproducibleTakesAllWhenAskedForMoreAndNeverWaitsForever)
{
    SelecaoInventario s = Selecao();
    s.depart = 9;
    s.somenteAtivos = false;
    s.auditoria = true;
    s.limite = 5;
    dm->Semente = 42;
    const QList<qint64> amostra = dm->SorteiaItensAuditoria(s, u"001"_s);
    ASSERT_EQ(amostra.size(), 5);
    EXPECT_EQ(dm->SorteiaItensAuditoria(s, u"001"_s), amostra);
    dm->Semente = 7;
    EXPECT_NE(dm->SorteiaItensAuditoria(s, u"001"_s), amostra);
    dm->Semente = 42;
    QString sequen;
    ASSERT_EQ(Gera(s, sequen), TdmAcaoProd::Resultado::Gerado);
    QStringList sorteados;
    for (qint64 n : amostra)
        sorteados << QString::number(n);
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_iin iin JOIN tt_sal sal ON sal.codfil = iin.codfil AND sal.filmat = iin.filmat"
                 " AND sal.codmat = iin.codmat AND sal.codcor = iin.codcor AND sal.codtam = iin.codtam AND sal.codmul = 2"
                 " WHERE iin.sequen = '%1' AND sal.sequen IN (%2)"_s.arg(sequen, sorteados.join(u','))),
              QStringList{u"5"_s});

    // 49 candidates (the deactivated product left out): 49 or more asked take every one
    s.somenteAtivos = true;
    for (int pedidos : {49, 100}) {
        s.limite = pedidos;
        EXPECT_EQ(dm->SorteiaItensAuditoria(s, u"001"_s).size(), 49) << pedidos;
    }
    // the box of 12 socks reads the balance row of the unit: one distinct row where two were
    // asked for ends with that one
    s = Selecao();
    s.filmat = u"001"_s;
    s.codmat = u"    5"_s;
    s.auditoria = true;
    s.limite = 2;
    EXPECT_EQ(dm->SorteiaItensAuditoria(s, u"001"_s).size(), 1);
    suite->Exec(u"UPDATE tt_inv SET flgest = 'C' WHERE flgest = 'A' AND titinv LIKE 'GER%'"_s);
    ASSERT_EQ(Gera(s, sequen), TdmAcaoProd::Resultado::Gerado);
    EXPECT_EQ(Itens(sequen), QStringList{u"1 MEI500-UN 24 0"_s});
}

TEST_F(GeracaoInventarioTest, AnAuditOfEverySubStockSumsAllTheBalanceRowsOfEachSampledItem)
{
    // GER1 has 1 in sub-stock 2 and 100 in sub-stock 1: whichever row is drawn, the item
    // counted in every sub-stock starts from 101
    for (quint32 semente : {1u, 2u, 3u, 4u}) {
        suite->Exec(u"UPDATE tt_inv SET flgest = 'C' WHERE flgest = 'A' AND titinv LIKE 'GER%'"_s);
        SelecaoInventario s = Selecao();
        s.codmul = QVariant();
        s.todosSubEstoques = true;
        s.filmat = u"001"_s;
        s.codmat = u"  101"_s;
        s.auditoria = true;
        s.limite = 1;
        dm->Semente = semente;
        QString sequen;
        ASSERT_EQ(Gera(s, sequen), TdmAcaoProd::Resultado::Gerado);
        EXPECT_EQ(Itens(sequen), QStringList{u"1 GER1 101 1"_s}) << semente;
        EXPECT_EQ(Le(u"SELECT codmul IS NULL FROM tt_inv WHERE sequen = '%1'"_s.arg(sequen)), QStringList{u"True"_s});
    }
}

TEST_F(GeracaoInventarioTest, TwoStationsGeneratingTheSameItemsAtOnceNeverBothOpenThem)
{
    // the other station is inside its generation of class 8: header and items written, not
    // yet committed, holding the branch's generation lock
    Connection estacao(u"EstacaoGerando"_s);
    estacao.Open(testdb::params(suite->Name()));
    estacao.StartTransaction();
    {
        Query q(&estacao);
        q.SQL().SetText(u"SELECT PG_ADVISORY_XACT_LOCK(HASHTEXT('TT_INV 001'))"_s);
        q.Open();
        estacao.ExecuteDirect(
            u"INSERT INTO tt_inv (codfil, sequen, titinv, flgest, codmul) VALUES ('001', '     99901', 'GER OUTRA', 'A', 2);"
            "INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv)"
            " VALUES ('001', '     99901', 1, '001', '  101', 100, 100, 1, 1)"_s);
    }
    // this station generates the same producer's items meanwhile, and waits
    testdb::OutraSessao esta(suite->Name(), [](Connection &c) {
        TdmAcaoProd proprio(nullptr, &c);
        SelecaoInventario s = Selecao();
        s.filmar = u"001"_s;
        s.codmar = u"   201"_s;
        QString sequen;
        const auto r = proprio.GeraInventario(s, u"001"_s, u"001"_s, u"     3"_s, sequen);
        return r == TdmAcaoProd::Resultado::Conflito ? u"conflito"_s
               : r == TdmAcaoProd::Resultado::Gerado ? u"gerado "_s + sequen
                                                      : u"outro"_s;
    });
    EXPECT_TRUE(esta.EsperaUmBloqueio(outra));
    estacao.Commit();
    EXPECT_EQ(esta.Resultado(), u"conflito"_s);
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_inv WHERE flgest = 'A' AND codfil = '001' AND titinv LIKE 'GER%'"_s),
              QStringList{u"1"_s});
    estacao.Close();
}

// The window as the user works it, opened by the inventory screen's "Novo".
class NovoInventarioTelaTest : public GeracaoInventarioTest {
protected:
    void SetUp() override
    {
        GeracaoInventarioTest::SetUp();
        dmInv = std::make_unique<TdmInventario>(nullptr, &suite->Geral());
        frm = std::make_unique<TfrmInventario>(nullptr, dmInv.get());
        frm->setAttribute(Qt::WA_DeleteOnClose, false);
        frm->resize(1200, 600);
        frm->show();
    }
    void TearDown() override
    {
        frm.reset();
        dmInv.reset();
        GeracaoInventarioTest::TearDown();
    }
    template <typename T> static T *W(QWidget *w, const char *nome) { return w->findChild<T *>(QString::fromLatin1(nome)); }
    static void Escolhe(QComboBox *c, const QString &codigo) { DefineValorComboDominio(c, codigo); }
    static void Digita(QLineEdit *e, const QString &texto)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
    }
    // Runs the window with what the user does in it; a list of conflicts is recorded and closed.
    void AoAbrir(std::function<void(QDialog &)> usuario)
    {
        SetModalRunner([this, usuario](QDialog &d) {
            if (d.objectName() == u"frmInventarioAberto"_s) {
                listas << d.windowTitle();
                return int(QDialog::Accepted);
            }
            d.show();
            d.activateWindow();
            QCoreApplication::processEvents();
            usuario(d);
            return d.result();
        });
    }
    std::unique_ptr<TdmInventario> dmInv;
    std::unique_ptr<TfrmInventario> frm;
    QStringList listas;
};

TEST_F(NovoInventarioTelaTest, TheTypedChoicesGenerateTheInventoryAndTheScreenLoadsIt)
{
    AoAbrir([&](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), u"Novo Inventário"_s);
        Digita(W<QLineEdit>(&d, "edTitulo"), u"GER O'NEILL"_s);
        Escolhe(W<QComboBox>(&d, "cbSubEstoque"), u"2"_s);
        W<QCheckBox>(&d, "ckProduto")->click();
        Escolhe(W<QComboBox>(&d, "cbFilialProduto"), u"001"_s);
        Digita(W<QLineEdit>(&d, "edProduto"), u"107"_s);
        QTest::keyClick(W<QLineEdit>(&d, "edProduto"), Qt::Key_Return);   // leaves: the name shows
        EXPECT_EQ(W<QLabel>(&d, "lbProduto")->text(), u"ITEM 7"_s);
        SalvaTela(&d, u"novo_inventario"_s);
        QTest::keyClick(W<QLineEdit>(&d, "edTitulo"), Qt::Key_F12);
    });
    W<QPushButton>(frm.get(), "btNovo")->click();
    const QString numero = Le(u"SELECT sequen FROM tt_inv WHERE titinv = 'GER O''NEILL'"_s).value(0);
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Inventário gerado!\rNúmero do inventário: "_s + numero.trimmed()});
    EXPECT_EQ(W<QLineEdit>(frm.get(), "edNumero")->text(), numero);
    EXPECT_EQ(dmInv->quDin_ItensInventario->RecordCount(), 1);
    EXPECT_EQ(dmInv->quDin_ItensInventario->FieldByName(u"REFPRO"_s).AsString(), u"GER7"_s);
    EXPECT_TRUE(frm->EmEdicao());
}

TEST_F(NovoInventarioTelaTest, MissingChoicesConflictsAndAnEmptySelectionEachSayWhyAndTheScreenStaysIdle)
{
    // nothing typed: both messages in one box, nothing written
    const int antes = Inventarios();
    AoAbrir([&](QDialog &d) {
        W<QPushButton>(&d, "btOK")->click();
        EXPECT_EQ(respostas.Texts(), QStringList{u"Título do Inventário não informado!\nVocê deve escolher um substoque "
                                                 "para realizar o inventário!"_s});
        // the department nobody has
        Digita(W<QLineEdit>(&d, "edTitulo"), u"GER VAZIO"_s);
        W<QCheckBox>(&d, "ckTodosSubEstoques")->click();
        EXPECT_FALSE(W<QComboBox>(&d, "cbSubEstoque")->isEnabled());
        W<QCheckBox>(&d, "ckDepartamento")->click();
        Escolhe(W<QComboBox>(&d, "cbDepartamento"), u"2"_s);
        W<QCheckBox>(&d, "ckDesativados")->click();
        respostas.Clear();
        suite->Exec(u"INSERT INTO tt_inv (codfil, sequen, titinv, flgest, codmul) VALUES ('001', '     99902', 'GER BONES', 'A', NULL);"
                    "INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv)"
                    " SELECT '001', '     99902', 1, filmat, codmat, codcor, codtam, 0, 0 FROM tt_gra WHERE refpro = 'BON300'"_s);
        W<QPushButton>(&d, "btOK")->click();
        // the caps of department 2 are open in another inventory: the list, and nothing kept
        EXPECT_EQ(listas, QStringList{u"Inventários Abertos"_s});
        EXPECT_TRUE(respostas.Texts().isEmpty());
        suite->Exec(u"UPDATE tt_inv SET flgest = 'C' WHERE sequen = '     99902'"_s);
        Escolhe(W<QComboBox>(&d, "cbDepartamento"), u"9"_s);
        W<QCheckBox>(&d, "ckDepartamento")->click();
        W<QCheckBox>(&d, "ckProduto")->click();
        Escolhe(W<QComboBox>(&d, "cbFilialProduto"), u"001"_s);
        Digita(W<QLineEdit>(&d, "edProduto"), u"4"_s);   // the kit: never counted
        W<QPushButton>(&d, "btOK")->click();
        EXPECT_EQ(respostas.Texts(), QStringList{u"Não existe(m) produto(s) para inventário nesta seleção!"_s});
        QTest::keyClick(W<QLineEdit>(&d, "edTitulo"), Qt::Key_Escape);
    });
    W<QPushButton>(frm.get(), "btNovo")->click();
    EXPECT_EQ(Inventarios(), antes + 1);   // the other inventory only
    EXPECT_FALSE(frm->EmEdicao());
    EXPECT_TRUE(W<QLineEdit>(frm.get(), "edNumero")->text().isEmpty());
}

// An open inventory of every sub-stock holds each of them: a new one of sub-stock 2 with its
// items is refused with the list of conflicts, as against an open one of sub-stock 2.
TEST_F(NovoInventarioTelaTest, AnOpenInventoryOfEverySubStockConflictsWithANewOneOfAnySubStock)
{
    suite->Exec(u"INSERT INTO tt_inv (codfil, sequen, titinv, flgest, codmul) VALUES ('001', '     99903', 'GER TODOS', 'A', NULL);"
                "INSERT INTO tt_iin (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdest, reserv)"
                " SELECT '001', '     99903', 1, filmat, codmat, codcor, codtam, 0, 0 FROM tt_gra WHERE refpro = 'GER7'"_s);
    const int antes = Inventarios();
    AoAbrir([&](QDialog &d) {
        Digita(W<QLineEdit>(&d, "edTitulo"), u"GER SETE"_s);
        Escolhe(W<QComboBox>(&d, "cbSubEstoque"), u"2"_s);
        W<QCheckBox>(&d, "ckProduto")->click();
        Escolhe(W<QComboBox>(&d, "cbFilialProduto"), u"001"_s);
        Digita(W<QLineEdit>(&d, "edProduto"), u"107"_s);
        QTest::keyClick(W<QLineEdit>(&d, "edProduto"), Qt::Key_Return);
        QTest::keyClick(W<QLineEdit>(&d, "edTitulo"), Qt::Key_F12);
        EXPECT_EQ(listas, QStringList{u"Inventários Abertos"_s});
        QTest::keyClick(W<QLineEdit>(&d, "edTitulo"), Qt::Key_Escape);
    });
    W<QPushButton>(frm.get(), "btNovo")->click();
    EXPECT_EQ(Inventarios(), antes);
    EXPECT_FALSE(frm->EmEdicao());
}

// The product, producer and supplier of the window: leaving a typed code finds it directly (the
// code padded to 5 or 6) or opens the search with it, the button always opens the search, a
// choice fills branch, code and name, and a cancelled search or an empty code clears the name.
TEST_F(GeracaoInventarioTest, TheProductProducerAndSupplierAreFoundDirectlyOrThroughTheirSearches)
{
    suite->Exec(u"INSERT INTO tt_rel (filpar, codpar, tippar) VALUES ('001', '   201', 'M'), ('001', '   203', 'F')"
                " ON CONFLICT DO NOTHING"_s);
    enum Quem { Produto, Produtor, Fornecedor };
    struct Caso {
        const char *nome;
        Quem quem;
        QString digitado;
        bool botao;           // the search button in place of leaving the field
        QString escolha;      // what the search gives back ("fil/cod"), empty: cancelled
        QString buscado;      // what the search was opened with, empty: not opened
        QString codigo, nome_;
        QString antes = {};   // typed and left first
    };
    const QList<Caso> casos = {
        {"product, direct hit", Produto, u"107"_s, false, {}, {}, u"107"_s, u"ITEM 7"_s},
        {"product unknown, chosen in the search", Produto, u"999"_s, false, u"001/  108"_s, u"001/  999"_s, u"108"_s,
         u"ITEM 8"_s},
        {"product unknown, search cancelled", Produto, u"999"_s, false, {}, u"001/  999"_s, u"999"_s, {}},
        {"product button, even on a known code", Produto, u"107"_s, true, u"001/  109"_s, u"001/  107"_s, u"109"_s,
         u"ITEM 9"_s},
        {"product erased after a direct hit", Produto, {}, false, {}, {}, {}, {}, u"107"_s},
        {"producer, direct hit", Produtor, u"201"_s, false, {}, {}, u"201"_s, u"PRODUTOR UM"_s},
        {"producer unknown, chosen in the search", Produtor, u"777"_s, false, u"001/   201"_s, u"001/   777"_s,
         u"201"_s, u"PRODUTOR UM"_s},
        // a producer that is not one of the brand owners is no direct hit
        {"a supplier typed as producer", Produtor, u"203"_s, false, {}, u"001/   203"_s, u"203"_s, {}},
        {"producer button", Produtor, {}, true, u"001/   201"_s, u"001/"_s, u"201"_s, u"PRODUTOR UM"_s},
        {"supplier, direct hit", Fornecedor, u"203"_s, false, {}, {}, u"203"_s, u"FORNECEDOR TRES"_s},
        {"supplier unknown, search cancelled", Fornecedor, u"777"_s, false, {}, u"001/   777"_s, u"777"_s, {}},
        {"supplier button", Fornecedor, u"777"_s, true, u"001/   203"_s, u"001/   777"_s, u"203"_s,
         u"FORNECEDOR TRES"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QString buscado;
        const auto busca = [&](QString &fil, QString &cod) {
            buscado = fil + u"/"_s + cod;
            if (c.escolha.isEmpty())
                return false;
            fil = c.escolha.section(u'/', 0, 0);
            cod = c.escolha.section(u'/', 1);
            return true;
        };
        LocalizadoresPrograma().LocalizaProduto = [&](QString &f, QString &cod, bool, bool) { return busca(f, cod); };
        LocalizadoresPrograma().LocalizaProdutor = busca;
        LocalizadoresPrograma().LocalizaFornecedor = busca;
        TfrmAcaoPro janela(nullptr, dm.get());
        ASSERT_TRUE(janela.PreparaAcao(1));
        janela.show();
        janela.activateWindow();
        QCoreApplication::processEvents();
        QCheckBox *marca = c.quem == Produto ? janela.ckProduto : c.quem == Produtor ? janela.ckProdutor : janela.ckFornecedor;
        QComboBox *filial = c.quem == Produto ? janela.cbFilialProduto
                            : c.quem == Produtor ? janela.cbFilialProdutor : janela.cbFilialFornecedor;
        QLineEdit *codigo = c.quem == Produto ? janela.edProduto : c.quem == Produtor ? janela.edProdutor : janela.edFornecedor;
        QLabel *nome = c.quem == Produto ? janela.lbProduto : c.quem == Produtor ? janela.lbProdutor : janela.lbFornecedor;
        QPushButton *botao = c.quem == Produto ? janela.btProduto : c.quem == Produtor ? janela.btProdutor : janela.btFornecedor;
        marca->click();
        DefineValorComboDominio(filial, u"001"_s);
        codigo->setFocus();
        if (!c.antes.isEmpty()) {
            QTest::keyClicks(codigo, c.antes);
            QTest::keyClick(codigo, Qt::Key_Return);
            EXPECT_FALSE(nome->text().isEmpty());
            codigo->setFocus();
            codigo->selectAll();
            QTest::keyClick(codigo, Qt::Key_Backspace);
        }
        nome->setText(u"ANTERIOR"_s);
        QTest::keyClicks(codigo, c.digitado);
        if (c.botao)
            botao->click();
        else
            QTest::keyClick(codigo, Qt::Key_Return);
        EXPECT_EQ(buscado, c.buscado);
        EXPECT_EQ(ValorComboDominio(filial), u"001"_s);
        EXPECT_EQ(codigo->text(), c.codigo);
        EXPECT_EQ(nome->text(), c.nome_);
    }
}
