// The product save against the demo store: product 001/70 with two grade items and a row in
// the lists the cases touch, its screen in edit mode with every combo showing its value. A
// second station is a connection of its own on the same database. Each case asserts what the
// database holds, read by that second station, and what the screen keeps.
#include "tela_produto.h"

#include "foundation/ljfmsger.h"
#include "lookups/ljlocalizadores.h"
#include "platform/data/unitofwork.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "products/ljfcrtcad.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QEvent>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QModelIndex>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QVariant>
#include <QWidget>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace produto {
namespace {

const char *const kProduto70 = R"(
INSERT INTO td_icm (codtab, resicm) VALUES (901, '0,00'), (902, '18,00') ON CONFLICT DO NOTHING;
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart, class1, class2, class3,
                    class4, unidad, unifor, valcon, codncm, oripro, valest, numite, datcad, sitipi, codenq, sitpis,
                    sitcof, resipi, resirr, codfps, usalot, tipdoc, arrtru, codrgc, codctr, etique, clsxyz, clsabc,
                    brinde, codsaz, montar, codimg, estche, balsim, decima, contra, contro, iiptpr, signat, atu_em)
VALUES ('001', '   70', 'PRODUTO DE TESTE', 'TESTE', 'PRODUTO DE TESTE', 'TST70', 1, '0', 1, 1, 1, 1, 1, 'UN', 'UN', 1,
        '61091000', '0', 'T', 0, localtimestamp(0), '99', '999', '01', '01', '0', '0', 4, 'F', 'N', 'A', 1, 1, 1, 1,
        1, '0', 1, 'F', 1, 'T', 'F', 'F', 'F', 'F', 'P', 2, localtimestamp(0) - interval '1 day');
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, qtdmul, graati, unidad, unifor, valcon, markup) VALUES
  ('001', '   70', 1, 11, 'TST70P', 1, 'T', 'UN', 'UN', 1, 10),
  ('001', '   70', 1, 12, 'TST70M', 1, 'T', 'UN', 'UN', 1, 10);
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred) VALUES
  ('001', '   70', 'SP', 0, 902, '0', 'F', 'N');
)";

// The lists' rows, laid again before each case.
const char *const kListas = R"(
DELETE FROM tt_sim WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_dxg WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_ref WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_pxf WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_ean WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_sal WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_pre WHERE filmat = '001' AND codmat = '   70';
DELETE FROM tt_nut WHERE filmat = '001' AND codmat = '   70';
UPDATE tt_pro SET desmat = 'PRODUTO DE TESTE', espmat = 'TESTE', desecf = 'PRODUTO DE TESTE', signat = 2,
                  desdet = NULL, atu_em = localtimestamp(0) - interval '1 day'
 WHERE filmat = '001' AND codmat = '   70';
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, qtdmul, graati, unidad, unifor, valcon, markup) VALUES
  ('001', '   70', 1, 12, 'TST70M', 1, 'T', 'UN', 'UN', 1, 10) ON CONFLICT DO NOTHING;
UPDATE tt_gra SET markup = 10 WHERE filmat = '001' AND codmat = '   70';
INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, markup, deside) VALUES
  ('001', 1, '001', '   70', 1, 11, 10, 20, 0), ('001', 1, '001', '   70', 1, 12, 10, 20, 0);
INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, movest) VALUES
  ('001', '001', '   70', 1, 11, 0, 'T'), ('001', '001', '   70', 1, 12, 0, 'T') ON CONFLICT DO NOTHING;
UPDATE tt_sal SET movest = 'T', local1 = NULL WHERE filmat = '001' AND codmat = '   70';
INSERT INTO tt_pxf (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, ordped, pericm, peripi) VALUES
  ('001', '   70', 1, 11, '001', '   101', 'F', 1, 12, 0);
INSERT INTO tt_ref (filmat, codmat, codcor, codtam, filfor, codfor, tipfor, reffor) VALUES
  ('001', '   70', 1, 11, '001', '   101', 'F', 'R70P'),
  ('001', '   70', 1, 12, '001', '   102', 'F', 'R70M');
INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean) VALUES
  ('001', '7890000000701', '001', '   70', 1, 11, (SELECT MIN(codtab) FROM td_ean));
INSERT INTO tt_dxg (codfil, filmat, codmat, codcor, codtam, filfor, codfor, numdes, descon, tipdes) VALUES
  ('001', '001', '   70', 1, 12, '001', '   102', 8, 2, 'P'),
  ('001', '001', '   70', 1, 11, '001', '   101', 5, 1, 'P'),
  ('001', '001', '   70', 1, 11, '001', '   101', 7, 3, 'P'),
  ('001', '001', '   70', 1, 11, '001', '   103', 9, 4, 'P');
DROP TRIGGER IF EXISTS tg_falha ON tt_sim;
DROP TRIGGER IF EXISTS tg_falha ON tt_gra;
)";

// A trigger that refuses every write of its table.
const char *const kFuncaoFalha = R"(
CREATE OR REPLACE FUNCTION teste_falha() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'gravação recusada pelo teste';
END $$;
)";

class TelaSalvando : public TelaGravando {
public:
    using TelaGravando::TelaGravando;
    bool Salva() override
    {
        chamadas << u"Salva"_s;
        return TfrmProduto::Salva();
    }
    QString ValidaITP() override { return {}; }
    bool ClasseCombustivel() override { return false; }
    void FiltraSugestoesVenda() override {}
    void CriaPrecosFaltantes() override { chamadas << u"CriaPrecosFaltantes(%1)"_s.arg(SharedDatabase().InTransaction()); }
    void CompletaPrecosItemGrade() override { chamadas << u"CompletaPrecosItemGrade"_s; }
    // removes the item's prices, in the save's transaction
    void ApagaPrecosItemGrade(const QString &filmat, const QString &sequen) override
    {
        chamadas << u"ApagaPrecosItemGrade"_s;
        Query q(&SharedDatabase());
        q.SQL().SetText(u"DELETE FROM tt_pre p USING tt_gra g WHERE g.filmat = :F AND g.sequen = CAST(:S AS INTEGER)"
                        u" AND p.filmat = g.filmat AND p.codmat = g.codmat AND p.codcor = g.codcor"
                        u" AND p.codtam = g.codtam"_s);
        q.ParamByName(u"F"_s).SetAsString(filmat);
        q.ParamByName(u"S"_s).SetAsString(sequen);
        q.ExecSQL();
    }
    bool EhModeloNCM(const QString &, const QString &) override { return false; }
    void AplicaModeloNCM(int modo, const QString &ncm) override { chamadas << u"AplicaModeloNCM(%1,%2)"_s.arg(modo).arg(ncm); }
    int mudancasUnidade = 0;
    void cb_UnidadChange() override { ++mudancasUnidade; }
    // the group whose relock fails
    int falhaAoTravar = -1;
    void Bloqueia(bool trava, int grupo) override
    {
        TelaGravando::Bloqueia(trava, grupo);
        if (trava && grupo == falhaAoTravar)
            throw EFalhaSimulada(u"Bloqueia"_s);
    }
};

class SalvaTest : public TelaProduto {
protected:
    static void SetUpTestSuite()
    {
        suite = NovaLoja(u"produto_salva"_s);
        suite->Exec(QString::fromUtf8(kProduto70));
        suite->Exec(QString::fromUtf8(kFuncaoFalha));
    }
    void SetUp() override
    {
        TelaProduto::SetUp();
        DefineTipoBanco(1);
        tipoBanco = std::exchange(TipoBancoLogin, quint8(1));
        estacao = std::make_unique<Connection>(u"estacao_b"_s);
        estacao->SetParams(suite->Geral().Params());
        estacao->Open();
        recalculo = std::exchange(TfrmProduto::AtualizacaoImpostosFornecedor, [this](QWidget *) { impostos++; });
    }
    void TearDown() override
    {
        erros.reset();
        TfrmProduto::AtualizacaoImpostosFornecedor = recalculo;
        TipoBancoLogin = tipoBanco;
        estacao.reset();
        TelaProduto::TearDown();
    }
    // The screen with product 001/70 in edit mode, every combo showing its value; `dados` is
    // laid over the lists' rows before the load.
    void Prepara(const QString &dados = {})
    {
        suite->Exec(QString::fromUtf8(kListas));
        if (!dados.isEmpty())
            suite->Exec(dados);
        delete tela.data();
        dm.reset();
        dm = std::make_unique<TdmProduto>();
        ts = new TelaSalvando;
        tela = ts;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1100, 720);
        tela->show();
        tela->FormCreate();
        // the grade list as showing the screen fills it
        W<QComboBox>("cbGrade")->addItem(u"COR E TAMANHO"_s, u"1"_s);
        Carrega(u"70"_s);
        tela->chamadas.clear();
        tela->EstadosFiliais() = {u"SP"_s};
        dm->Produto->Edit();
        const QMap<QString, QString> textos{{u"cbRESIPI"_s, u"0,00"_s}, {u"cbRESIRR"_s, u"0,00"_s},
                                            {u"DBTIPDOC"_s, u"Não Informado"_s}};
        for (const char *nome : {"cbTipo", "db_ARRTRU", "cbCTR", "cbDepto", "cbClasse1", "cbClasse2", "cbClasse3",
                                 "cbClasse4", "cbEtique", "cbXYZ", "cbABC", "cbBrinde", "cbSaz", "cb_montar",
                                 "cb_SITIPI", "cb_SITPIS", "cb_SITCOF", "cb_Finalidade", "cbRESIPI", "cbRESIRR",
                                 "DBTIPDOC", "cb_Unidad", "cb_Unifor", "cb_origempro", "cb_CODENQ"}) {
            auto *c = W<DBComboBox>(nome);
            const QString valor = c->GetField()->AsString();
            c->AddItem(textos.value(QString::fromLatin1(nome), valor), valor);
        }
        // the units the grade items hold or take here
        for (const char *nome : {"cb_Unidad", "cb_Unifor"})
            for (const QString &u : {u"UN"_s, u"PC"_s, u"CX"_s})
                if (W<DBComboBox>(nome)->findData(u) < 0)
                    W<DBComboBox>(nome)->AddItem(u, u);
        W<DBComboBox>("DBRESICM")->AddItem(u"18,00"_s, u"902"_s);
        auto *st = W<DBComboBox>("DBSUBTRI");
        st->AddItem(u"0 - Tributado"_s, u"0"_s);
        respostas.Clear();
    }
    // What the second station reads.
    QString B(const QString &sql) { return Valor(*estacao, sql); }
    // Types into the cell of a grid's column on the dataset's current row, then Enter.
    void Celula(const char *grade, const char *campo, const QString &texto)
    {
        auto *g = W<DBGrid>(grade);
        // the tabs that hold the grid to the front
        for (QWidget *p = g; p && p != tela; p = p->parentWidget())
            for (QWidget *acima = p->parentWidget(); acima && acima != tela; acima = acima->parentWidget())
                if (auto *abas = qobject_cast<QTabWidget *>(acima); abas && abas->indexOf(p) >= 0)
                    abas->setCurrentWidget(p);
        const QModelIndex i = g->model()->index(g->CurrentLine(), g->ColumnIndex(QString::fromLatin1(campo)));
        ASSERT_TRUE(i.isValid()) << grade << " " << campo;
        g->setFocus();
        g->setCurrentIndex(i);
        g->edit(i);
        auto *editor = g->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << grade << " " << campo;
        editor->selectAll();
        QTest::keyClicks(editor, texto);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();   // the delegate commits on a queued call
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The database-error form as the program installs it at start-up; what it shows is kept.
    void FormularioErros()
    {
        erros = std::make_unique<TfrmMsgDBError>();
        erros->FormCreate();
        SetModalRunner([this](QDialog &d) {
            if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
                errosBanco << f->TextoExibido();
            return int(QDialog::Accepted);
        });
    }
    static Field &C(Query *q, const char *campo) { return q->FieldByName(QString::fromLatin1(campo)); }
    static void Poe(Query *q, const char *campo, const QVariant &valor)
    {
        if (!q->Editing())
            q->Edit();
        C(q, campo).SetValue(valor);
        q->Post();
    }
    static bool Vai(Query *q, const char *campo, const QVariant &valor)
    {
        return q->Locate(QString::fromLatin1(campo), valor);
    }
    // Types the text into a bound edit as a user does, leaving it with Tab.
    void Digita(const char *nome, const QString &texto)
    {
        auto *e = W<QLineEdit>(nome);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        for (const QChar ch : texto)
            QTest::keyClick(e, ch.toLatin1());
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // A change in every list the failure cases look at: the product's description typed, a
    // price, a new similar item, a sales reference cleared, a stock row's location.
    void MudaTudo()
    {
        Digita("edDESMAT", u"CAMISA D'AGUA"_s);
        ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
        Poe(dm->Preco, "PRECOV", 12.5);
        dm->Similares->Append();
        for (auto [c, v] : {std::pair{"CODFIL", QVariant(u"001"_s)}, {"FILMAT", u"001"_s}, {"CODMAT", u"   70"_s},
                            {"CODCOR", 1}, {"CODTAM", 11}, {"FILSIM", u"001"_s}, {"CODSIM", u"   70"_s},
                            {"CORSIM", 1}, {"TAMSIM", 12}})
            C(dm->Similares, c).SetValue(v);
        dm->Similares->Post();
        dm->qr_Estoque->First();
        Poe(dm->qr_Estoque, "LOCAL1", u"B7"_s);
        dm->Grade->First();
        Poe(dm->Grade, "MARKUP", 15);
    }
    // What the database holds of those changes, as the second station reads it.
    QString Estado()
    {
        return B(u"SELECT p.desmat || '|' || (SELECT precov FROM tt_pre WHERE filmat = '001' AND codmat = '   70' "
                 u"AND codtam = 11) || '|' || (SELECT count(*) FROM tt_sim WHERE filmat = '001' AND codmat = '   70')"
                 u" || '|' || (SELECT COALESCE(max(local1), '-') FROM tt_sal WHERE filmat = '001' AND codmat = '   70')"
                 u" || '|' || (SELECT max(markup) FROM tt_gra WHERE filmat = '001' AND codmat = '   70')"
                 u"  FROM tt_pro p WHERE p.filmat = '001' AND p.codmat = '   70'"_s);
    }

    TelaSalvando *ts = nullptr;
    std::unique_ptr<Connection> estacao;
    std::unique_ptr<TfrmMsgDBError> erros;
    QStringList errosBanco;   // what the database-error form showed
    int impostos = 0;
    std::function<void(QWidget *)> recalculo;
    quint8 tipoBanco = 0;
};

const QString kAntes = u"PRODUTO DE TESTE|10.0000|0|-|10.0000"_s;
const QString kDepois = u"CAMISA D AGUA|12.5000|1|B7|15.0000"_s;

TEST_F(SalvaTest, AChangeInEveryListIsWrittenInOneTransactionAndTheScreenGoesToViewMode)
{
    Prepara();
    MudaTudo();
    ASSERT_TRUE(dm->Preco->Locate(u"CODTAM"_s, 12));
    Poe(dm->Preco, "PRECOV", QVariant());   // an empty price row: not stored, deleted
    dm->RefVenda->First();
    dm->RefVenda->Delete();   // a removed sales reference
    ASSERT_TRUE(Vai(dm->RefCompra, "REFFOR", u"R70M"_s));
    Poe(dm->RefCompra, "REFFOR", QVariant());   // a cleared purchase reference: deleted
    ASSERT_TRUE(Vai(dm->RefCompra, "REFFOR", u"R70P"_s));
    Poe(dm->RefCompra, "PERIPI", u"5"_s);      // its supplier row gets the IPI
    tela->DefineTextoHTML(u"<p>it's</p>"_s);
    const QString sigAntes = B(u"SELECT signat FROM tt_pro WHERE filmat = '001' AND codmat = '   70'"_s);

    Clica("btOk");

    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(Estado(), kDepois);
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_pre WHERE filmat = '001' AND codmat = '   70'"_s), u"1"_s);
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_ean WHERE filmat = '001' AND codmat = '   70'"_s), u"0"_s);
    EXPECT_EQ(B(u"SELECT string_agg(reffor, ',') FROM tt_ref WHERE filmat = '001' AND codmat = '   70'"_s), u"R70P"_s);
    EXPECT_EQ(B(u"SELECT peripi || ' ' || pericm FROM tt_pxf WHERE filmat = '001' AND codmat = '   70'"_s),
              u"5.0000 12.0000"_s);
    EXPECT_EQ(B(u"SELECT desdet FROM tt_pro WHERE filmat = '001' AND codmat = '   70'"_s), u"<p>it's</p>"_s);
    EXPECT_EQ(B(u"SELECT signat FROM tt_pro WHERE filmat = '001' AND codmat = '   70'"_s).toInt(), sigAntes.toInt() + 1);
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_pro WHERE filmat = '001' AND codmat = '   70' "
                u"AND atu_em > localtimestamp - interval '1 hour'"_s), u"1"_s);
    // the discounts of the two purchase references numbered 1 to 3 in reference order, the one
    // matching no reference keeping its number
    EXPECT_EQ(B(u"SELECT string_agg(codfor || ':' || descon::int || '=' || numdes, ',' ORDER BY descon) FROM tt_dxg "
                u"WHERE filmat = '001' AND codmat = '   70'"_s),
              u"   101:1=1,   102:2=3,   101:3=2,   103:4=9"_s);
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(impostos, 1);
    EXPECT_TRUE(tela->chamadas.contains(u"CriaPrecosFaltantes(1)"_s)) << tela->chamadas.join(u","_s).toStdString();
    EXPECT_FALSE(SharedDatabase().InTransaction());
}

TEST_F(SalvaTest, AFailureAtAnyStepLeavesNothingWrittenKeepsEveryEditAndTheRetryWritesEachRowOnce)
{
    struct Caso {
        const char *passo;
        const char *tabela;
        const char *quando;
    };
    const Caso casos[] = {
        {"the last write (similar items)", "tt_sim", "INSERT"},
        {"the grade items", "tt_gra", "UPDATE"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.passo);
        Prepara();
        suite->Exec(u"CREATE TRIGGER tg_falha BEFORE %1 ON %2 FOR EACH ROW EXECUTE FUNCTION teste_falha()"_s.arg(
            QString::fromLatin1(c.quando), QString::fromLatin1(c.tabela)));
        MudaTudo();
        Clica("btOk");
        ASSERT_EQ(respostas.Texts().size(), 1);
        EXPECT_TRUE(respostas.Texts().at(0).startsWith(u"Não foi possível completar a Transação. Erro: "_s))
            << respostas.Texts().at(0).toStdString();
        EXPECT_EQ(Estado(), kAntes);
        EXPECT_FALSE(SharedDatabase().InTransaction());
        // every edit still on screen, the new similar item included, the product row in edit
        EXPECT_TRUE(tela->Edicao());
        EXPECT_EQ(dm->Produto->State(), DataSetState::Edit);
        EXPECT_EQ(C(dm->Produto, "DESMAT").AsString(), u"CAMISA D AGUA"_s);
        EXPECT_EQ(dm->Similares->RecordCount(), 1);
        EXPECT_EQ(dm->Similares->RowUpdateStatus(), UpdateStatus::Inserted);
        ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
        EXPECT_EQ(C(dm->Preco, "PRECOV").AsFloat(), 12.5);
        EXPECT_EQ(impostos, 0);

        suite->Exec(u"DROP TRIGGER tg_falha ON %1"_s.arg(QString::fromLatin1(c.tabela)));
        respostas.Clear();
        Clica("btOk");
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(Estado(), kDepois);
        EXPECT_FALSE(tela->Edicao());
        EXPECT_EQ(impostos, 1);
        // the retry writes what a first save writes: the signature advanced once
        EXPECT_EQ(B(u"SELECT signat FROM tt_pro WHERE filmat = '001' AND codmat = '   70'"_s), u"3"_s);
        impostos = 0;
    }
}

TEST_F(SalvaTest, ARowAnotherStationChangedSinceTheLoadRefusesTheSaveWithNothingWrittenAndTheEditsKept)
{
    struct Caso {
        const char *mudanca;
        QString outraEstacao;
        std::function<void()> edicao;
    };
    const Caso casos[] = {
        {"the product saved by the other station",
         u"UPDATE tt_pro SET desmat = 'DA OUTRA', atu_em = localtimestamp WHERE filmat = '001' AND codmat = '   70'"_s,
         [] {}},
        {"a price changed there and here",
         u"UPDATE tt_pre SET precov = 11 WHERE filmat = '001' AND codmat = '   70' AND codtam = 11"_s, [] {}},
        {"a grade item removed there, changed here",
         u"DELETE FROM tt_sal WHERE filmat = '001' AND codmat = '   70' AND codtam = 12;"
         u"DELETE FROM tt_pre WHERE filmat = '001' AND codmat = '   70' AND codtam = 12;"
         u"DELETE FROM tt_dxg WHERE filmat = '001' AND codmat = '   70' AND codtam = 12;"
         u"DELETE FROM tt_ref WHERE filmat = '001' AND codmat = '   70' AND codtam = 12;"
         u"DELETE FROM tt_gra WHERE filmat = '001' AND codmat = '   70' AND codtam = 12"_s,
         [this] {
             ASSERT_TRUE(Vai(dm->Grade, "CODTAM", 12));
             Poe(dm->Grade, "MARKUP", 30);
         }},
        // the price's value changed here, another of its columns there: the row as read is gone
        {"another column of the price changed there",
         u"UPDATE tt_pre SET desmax = 5 WHERE filmat = '001' AND codmat = '   70' AND codtam = 11"_s, [] {}},
        {"an empty column of the price filled there",
         u"UPDATE tt_pre SET multip = 2 WHERE filmat = '001' AND codmat = '   70' AND codtam = 11"_s, [] {}},
        {"the price removed there, changed here",
         u"DELETE FROM tt_pre WHERE filmat = '001' AND codmat = '   70' AND codtam = 11"_s, [] {}},
        {"a sales reference changed there, removed here",
         u"UPDATE tt_ean SET usoean = (SELECT MAX(codtab) FROM td_ean) WHERE filmat = '001' AND codmat = '   70'"_s,
         [this] {
             dm->RefVenda->First();
             dm->RefVenda->Delete();
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.mudanca);
        Prepara();
        Digita("edDESMAT", u"DESTA ESTACAO"_s);
        ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
        Poe(dm->Preco, "PRECOV", 12.5);
        c.edicao();
        estacao->ExecuteDirect(c.outraEstacao);
        const QString depoisDaOutra = Estado();

        Clica("btOk");
        ASSERT_EQ(respostas.Texts().size(), 1);
        EXPECT_TRUE(respostas.Texts().at(0).contains(u"alterado ou excluído em outra estação"_s))
            << respostas.Texts().at(0).toStdString();
        EXPECT_EQ(Estado(), depoisDaOutra);
        EXPECT_TRUE(tela->Edicao());
        EXPECT_EQ(C(dm->Produto, "DESMAT").AsString(), u"DESTA ESTACAO"_s);
        ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
        EXPECT_EQ(C(dm->Preco, "PRECOV").AsFloat(), 12.5);
    }
}

// Each list's changed rows of one kind are written by one statement, whatever their number: the
// server sees one UPDATE of the prices, of the grade items and of the stock rows for two rows
// each, one INSERT of the new similar item, and the rows each statement wrote.
TEST_F(SalvaTest, EachListWritesItsRowsOfOneKindInOneStatement)
{
    suite->Exec(uR"(
CREATE TABLE IF NOT EXISTS tw_instrucoes (tabela text, operacao text, linhas bigint);
TRUNCATE tw_instrucoes;
CREATE OR REPLACE FUNCTION tw_conta_instrucao() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  v_linhas bigint;
BEGIN
  IF TG_OP = 'DELETE' THEN
    SELECT count(*) INTO v_linhas FROM antigas;
  ELSE
    SELECT count(*) INTO v_linhas FROM novas;
  END IF;
  IF v_linhas > 0 THEN
    INSERT INTO tw_instrucoes VALUES (TG_TABLE_NAME, TG_OP, v_linhas);
  END IF;
  RETURN NULL;
END $$;
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['tt_pre', 'tt_gra', 'tt_sal', 'tt_sim'] LOOP
    EXECUTE format('CREATE TRIGGER tw_conta_i AFTER INSERT ON %I REFERENCING NEW TABLE AS novas'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION tw_conta_instrucao()', t);
    EXECUTE format('CREATE TRIGGER tw_conta_u AFTER UPDATE ON %I REFERENCING NEW TABLE AS novas'
                   ' FOR EACH STATEMENT EXECUTE FUNCTION tw_conta_instrucao()', t);
  END LOOP;
END $$;
)"_s);
    const auto remove = qScopeGuard([] {
        suite->Exec(u"DO $$ DECLARE t text; BEGIN FOREACH t IN ARRAY ARRAY['tt_pre', 'tt_gra', 'tt_sal', 'tt_sim'] LOOP"
                    u" EXECUTE format('DROP TRIGGER tw_conta_i ON %I', t); EXECUTE format('DROP TRIGGER tw_conta_u ON %I', t);"
                    u" END LOOP; END $$"_s);
    });
    Prepara();
    MudaTudo();
    // every price, grade item and stock row changed
    for (Query *q : {dm->Preco, dm->Grade, dm->qr_Estoque}) {
        q->SetFiltered(false);
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            if (q == dm->Preco)
                C(q, "PRECOV").SetValue(C(q, "CODTAM").AsInteger());
            else if (q == dm->Grade)
                C(q, "MARKUP").SetValue(C(q, "CODTAM").AsInteger());
            else
                C(q, "LOCAL1").SetValue(QString(u"L"_s + C(q, "CODTAM").AsString()));
            q->Post();
        }
    }
    suite->Exec(u"TRUNCATE tw_instrucoes"_s);
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(B(u"SELECT string_agg(tabela || ' ' || operacao || ' ' || linhas, ', ' ORDER BY tabela, operacao)"
                u"  FROM tw_instrucoes"_s),
              u"tt_gra UPDATE 2, tt_pre UPDATE 2, tt_sal UPDATE 2, tt_sim INSERT 1"_s);
    EXPECT_EQ(B(u"SELECT string_agg(codtam || '=' || precov::int || '/' || (SELECT markup::int FROM tt_gra g"
                u"  WHERE g.filmat = p.filmat AND g.codmat = p.codmat AND g.codcor = p.codcor AND g.codtam = p.codtam)"
                u"  || '/' || (SELECT local1 FROM tt_sal s WHERE s.codfil = '001' AND s.filmat = p.filmat"
                u"  AND s.codmat = p.codmat AND s.codcor = p.codcor AND s.codtam = p.codtam AND s.codmul = 0), ','"
                u"  ORDER BY codtam) FROM tt_pre p WHERE p.filmat = '001' AND p.codmat = '   70'"_s),
              u"11=11/11/L11,12=12/12/L12"_s);
}

// The save's second look at the codes and the one-per-pair rows it brings, each under its lock,
// asks the server as often for two changed rows of each kind as for one: the codes are locked in
// one statement and checked in one select, and so are a list's pairs.
TEST_F(SalvaTest, TheChecksOfNewCodesAndPairsAskTheServerAsOftenForTwoRowsAsForOne)
{
    const auto idas = [&](int linhas) {
        Prepara(u"UPDATE tt_gra SET refpro = CASE codtam WHEN 11 THEN 'TST70P' ELSE 'TST70M' END"
                u" WHERE filmat = '001' AND codmat = '   70'"_s);
        // the grade reference of the first items and the purchase reference of their rows
        int n = 0;
        for (dm->Grade->First(); !dm->Grade->Eof() && n < linhas; dm->Grade->Next(), ++n)
            Poe(dm->Grade, "REFPRO", u"TST70N%1"_s.arg(n));
        dm->RefCompra->SetFiltered(false);
        n = 0;
        for (dm->RefCompra->First(); !dm->RefCompra->Eof() && n < linhas; dm->RefCompra->Next(), ++n)
            Poe(dm->RefCompra, "REFFOR", u"R70N%1"_s.arg(n));
        const quint64 antes = SharedDatabase().RoundTrips();
        Clica("btOk");
        const quint64 pedidos = SharedDatabase().RoundTrips() - antes;
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_FALSE(tela->Edicao());
        EXPECT_EQ(B(u"SELECT count(*) FROM tt_ref WHERE filmat = '001' AND codmat = '   70' AND reffor LIKE 'R70N%'"_s),
                  QString::number(linhas));
        return pedidos;
    };
    // the statements prepared on the session first
    idas(1);
    idas(2);
    const quint64 uma = idas(1);
    EXPECT_EQ(idas(2), uma);
    suite->Exec(u"UPDATE tt_gra SET refpro = CASE codtam WHEN 11 THEN 'TST70P' ELSE 'TST70M' END"
                u" WHERE filmat = '001' AND codmat = '   70'"_s);
}

// At start-up the program routes every dataset's update errors to the database-error form, which
// shows the error and aborts. A price another station changed since the load is still told as a
// row changed elsewhere (not as "Falha na atualização"): nothing written, the edits kept.
TEST_F(SalvaTest, ARowChangedElsewhereIsToldAsSuchWithTheDatasetsErrorsRoutedToTheErrorForm)
{
    const struct {
        const char *mudanca;
        QString outraEstacao;
    } casos[] = {
        {"the product row saved there",
         u"UPDATE tt_pro SET desmat = 'DA OUTRA', atu_em = localtimestamp WHERE filmat = '001' AND codmat = '   70'"_s},
        {"the price changed there and here",
         u"UPDATE tt_pre SET precov = 11 WHERE filmat = '001' AND codmat = '   70' AND codtam = 11"_s},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.mudanca);
        Prepara();
        QStringList roteados;
        for (Query *q : dm->findChildren<Query *>())
            q->OnUpdateError = [&roteados](Query &, const EDatabaseError &e, UpdateKind, UpdateAction &acao) {
                roteados << e.Message();
                acao = UpdateAction::Abort;
            };
        Digita("edDESMAT", u"DESTA ESTACAO"_s);
        ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
        Poe(dm->Preco, "PRECOV", 12.5);
        estacao->ExecuteDirect(c.outraEstacao);
        const QString depoisDaOutra = Estado();

        EXPECT_NO_THROW(Clica("btOk"));
        ASSERT_EQ(respostas.Texts().size(), 1);
        EXPECT_TRUE(respostas.Texts().at(0).contains(u"alterado ou excluído em outra estação"_s))
            << respostas.Texts().at(0).toStdString();
        EXPECT_TRUE(roteados.isEmpty()) << roteados.join(u'|').toStdString();
        EXPECT_EQ(Estado(), depoisDaOutra);
        EXPECT_TRUE(tela->Edicao());
        EXPECT_EQ(C(dm->Produto, "DESMAT").AsString(), u"DESTA ESTACAO"_s);
        ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
        EXPECT_EQ(C(dm->Preco, "PRECOV").AsFloat(), 12.5);
        // the handlers stay for the datasets' other applies
        EXPECT_TRUE(bool(dm->Produto->OnUpdateError));
        for (Query *q : dm->findChildren<Query *>())
            q->OnUpdateError = nullptr;
    }
}

TEST_F(SalvaTest, ASaveWaitingForTheOtherStationsLockGivesUpAtTheLockTimeWithItsMessage)
{
    Prepara();
    Digita("edDESMAT", u"DESTA ESTACAO"_s);
    UnitOfWork outra(*estacao);
    estacao->ExecuteDirect(u"SELECT 1 FROM tt_pro WHERE filmat = '001' AND codmat = '   70' FOR UPDATE"_s);
    SharedDatabase().ExecuteDirect(u"SET lock_timeout = 200"_s);
    const auto volta = qScopeGuard([] { SharedDatabase().ExecuteDirect(u"RESET lock_timeout"_s); });
    Clica("btOk");
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().at(0).startsWith(u"Não foi possível completar a Transação. Erro: "_s));
    EXPECT_FALSE(respostas.Texts().at(0).contains(u"lock"_s)) << respostas.Texts().at(0).toStdString();
    EXPECT_TRUE(tela->Edicao());
    EXPECT_EQ(C(dm->Produto, "DESMAT").AsString(), u"DESTA ESTACAO"_s);
}

// The codes this save brings that another station saved meanwhile on another product, after
// this screen checked them: a barcode, a grade reference equal to the other's barcode, a grade
// reference. The save refuses in Portuguese, writes nothing and keeps every edit.
const QString kBone = u"Referência repetida: \r\n\"BONÉ - ABA CURVA AJUSTÁVEL - ÚNICO - ÚNICO\", Código: 001-3"_s;
const QString kDevolveBone = u"DELETE FROM tt_ean WHERE codean = '7890000000017';"
                             u"UPDATE tt_gra SET refpro = 'BON300' WHERE filmat = '001' AND codmat = '    3'"_s;

struct CodigoDaOutra {
    const char *nome;
    bool barras;       // typed as a barcode of the item (else as its grade reference)
    QString codigo;    // what both stations type
    QString outra;     // what the other station saves
};
const CodigoDaOutra kCodigosDaOutra[] = {
    {"the same new barcode", true, u"7890000000017"_s,
     u"INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean) VALUES "
     u"('001', '7890000000017', '001', '    3', 100, 100, 1)"_s},
    {"a grade reference equal to the other's new barcode", false, u"7890000000017"_s,
     u"INSERT INTO tt_ean (codfil, codean, filmat, codmat, codcor, codtam, usoean) VALUES "
     u"('001', '7890000000017', '001', '    3', 100, 100, 1)"_s},
    {"the same new grade reference", false, u"NOVA'70"_s,
     u"UPDATE tt_gra SET refpro = 'NOVA''70' WHERE filmat = '001' AND codmat = '    3'"_s},
};

class SalvaCodigosTest : public SalvaTest {
protected:
    // The code typed as this case types it, on the item TST70P.
    void DigitaCodigo(const CodigoDaOutra &c)
    {
        W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsgrade"));
        ASSERT_TRUE(Vai(dm->Grade, "CODTAM", 11));
        if (c.barras) {
            W<QTabWidget>("pcGrade")->setCurrentWidget(W<QWidget>("tsRefVenda"));
            Clica("btInsereRefVen");
            Celula("gdRefVenda", "CODEAN", c.codigo);
            EscolheNaCelula(W<DBGrid>("gdRefVenda"), u"DESEAN"_s, u"EAN-13"_s);
        } else {
            W<QTabWidget>("pcGrade")->setCurrentWidget(W<QWidget>("tsItens"));
            Celula("gdGrade", "REFPRO", c.codigo);
            ASSERT_EQ(C(dm->Grade, "REFPRO").AsString(), c.codigo);
        }
    }
    void ConfereNadaGravadoEdicoesMantidas(const CodigoDaOutra &c)
    {
        EXPECT_EQ(B(u"SELECT string_agg(codean, ',') FROM tt_ean WHERE filmat = '001' AND codmat = '   70'"_s),
                  u"7890000000701"_s);
        EXPECT_EQ(B(u"SELECT string_agg(refpro, ',' ORDER BY codtam) FROM tt_gra WHERE filmat = '001' AND codmat = '   70'"_s),
                  u"TST70P,TST70M"_s);
        EXPECT_TRUE(tela->Edicao());
        EXPECT_FALSE(SharedDatabase().InTransaction());
        if (c.barras) {
            dm->RefVenda->SetFiltered(false);
            EXPECT_TRUE(Vai(dm->RefVenda, "CODEAN", c.codigo));
        } else {
            ASSERT_TRUE(Vai(dm->Grade, "CODTAM", 11));
            EXPECT_EQ(C(dm->Grade, "REFPRO").AsString(), c.codigo);
        }
    }
};

TEST_F(SalvaCodigosTest, ACodeAnotherStationSavedAfterItWasTypedRefusesTheSave)
{
    for (const CodigoDaOutra &c : kCodigosDaOutra) {
        SCOPED_TRACE(c.nome);
        Prepara();
        DigitaCodigo(c);
        EXPECT_TRUE(respostas.Texts().filter(u"repetida"_s).isEmpty()) << respostas.Texts().join(u'|').toStdString();
        estacao->ExecuteDirect(c.outra);
        respostas.Clear();
        Clica("btOk");
        EXPECT_EQ(respostas.Texts(), QStringList{kBone});
        ConfereNadaGravadoEdicoesMantidas(c);
        estacao->ExecuteDirect(kDevolveBone);
    }
}

// The two saves at once: the other station's save holds the code's lock with its row written
// and not committed until this save is seen waiting for it in pg_locks; then this save finds the
// code taken.
TEST_F(SalvaCodigosTest, TwoStationsSavingOneCodeAtOnceKeepItOnOneProduct)
{
    const int pid = SharedDatabase().BackendPid();
    const ConnectionParams parametros = suite->Geral().Params();
    for (const CodigoDaOutra &c : kCodigosDaOutra) {
        SCOPED_TRACE(c.nome);
        Prepara();
        DigitaCodigo(c);
        respostas.Clear();
        std::promise<void> gravou;
        std::promise<QString> fim;
        // a save that never waits for the lock ends the other station's wait too
        std::atomic<bool> salvou = false;
        std::thread outra([&] {
            QString erro;
            try {
                Connection a(u"codigos_estacao_a"_s);
                a.SetParams(parametros);
                a.Open();
                a.StartTransaction();
                Query trava(&a);
                trava.SQL().SetText(u"SELECT COUNT(*) FROM (SELECT PG_ADVISORY_XACT_LOCK(94, HASHTEXT(CAST(:C AS TEXT)))) T"_s);
                trava.ParamByName(u"C"_s).SetAsString(c.codigo);
                trava.Open();
                a.ExecuteDirect(c.outra);
                gravou.set_value();
                for (;;) {
                    Query q(&a);
                    q.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = CAST(:PID AS INTEGER) AND NOT granted"_s);
                    q.ParamByName(u"PID"_s).SetAsInteger(pid);
                    q.Open();
                    if (q.Fields(0).AsInteger() > 0 || salvou)
                        break;
                }
                a.Commit();
            } catch (const std::exception &e) {
                erro = ExceptionText(e);
            }
            fim.set_value(erro);
        });
        gravou.get_future().wait();
        Clica("btOk");
        salvou = true;
        outra.join();
        EXPECT_EQ(fim.get_future().get(), QString());
        EXPECT_EQ(respostas.Texts(), QStringList{kBone});
        ConfereNadaGravadoEdicoesMantidas(c);
        estacao->ExecuteDirect(kDevolveBone);
    }
}

// What the screen holds of an item's barcodes, similar items and kit flags is what a second
// station reads after the save.
TEST_F(SalvaCodigosTest, AfterASaveTheSecondStationReadsTheCodesSimilarItemsAndKitOnScreen)
{
    Prepara(u"DELETE FROM tt_kit WHERE filmat = '001' AND codmat = '   70';"
            u"INSERT INTO tt_kit (filmat, codmat, codcor, codtam, filite, codite, corite, tamite, qtdite, flgimp) VALUES "
            u"('001', '   70', 1, 11, '001', '    3', 100, 100, 1, 'F'), ('001', '   70', 1, 12, '001', '    3', 100, 100, 1, 'F')"_s);
    const auto limpa = qScopeGuard([this] {
        LocalizadoresPrograma().LocalizaGrade = nullptr;
        suite->Exec(u"DELETE FROM tt_kit WHERE filmat = '001' AND codmat = '   70'"_s);
    });
    LocalizadoresPrograma().LocalizaGrade = [](QString &ref, bool) { return !ref.isEmpty(); };
    DigitaCodigo(kCodigosDaOutra[0]);
    W<QTabWidget>("pcGrade")->setCurrentWidget(W<QWidget>("tsSimilares"));
    Clica("nvSimilaresInsert");
    Celula("gdSimilares", "SIMREFPRO", u"BON300"_s);
    EXPECT_EQ(C(dm->Similares, "SIMDESMAT").AsString(), u"BONÉ"_s);
    W<QTabWidget>("pcGrade")->setCurrentWidget(W<QWidget>("tsKit"));
    W<QMenu>("pm_MarKit")->findChild<QAction *>(u"MarBri"_s)->trigger();
    respostas.Clear();
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(B(u"SELECT string_agg(codean || ':' || codcor || '/' || codtam, ',' ORDER BY codean) FROM tt_ean "
                u"WHERE filmat = '001' AND codmat = '   70'"_s),
              u"7890000000017:1/11,7890000000701:1/11"_s);
    EXPECT_EQ(B(u"SELECT string_agg(codcor || '/' || codtam || '>' || codsim || '/' || corsim, ',') FROM tt_sim "
                u"WHERE filmat = '001' AND codmat = '   70'"_s),
              u"1/11>    3/100"_s);
    EXPECT_EQ(B(u"SELECT string_agg(codtam || ':' || brinde, ',' ORDER BY codtam) FROM tt_kit "
                u"WHERE filmat = '001' AND codmat = '   70'"_s),
              u"11:T,12:F"_s);
}

TEST_F(SalvaTest, StockFlagsCallTheBalanceRoutineOnceEachAndItsFailureIsShownWhileTheRestIsSaved)
{
    suite->Exec(u"CREATE TABLE IF NOT EXISTS teste_chamadas (codtam integer)"_s);
    suite->Exec(u"ALTER FUNCTION atualizamov(text, text, text, numeric, numeric, numeric) RENAME TO atualizamov_real"_s);
    suite->Exec(uR"(CREATE FUNCTION atualizamov(p_codfil text, p_filmat text, p_codmat text, p_codcor numeric,
                    p_codtam numeric, p_codmul numeric) RETURNS numeric LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO teste_chamadas VALUES (p_codtam);
  IF p_codtam = 12 THEN RAISE EXCEPTION 'saldo recusado pelo teste'; END IF;
  RETURN 0;
END $$)"_s);
    const auto volta = qScopeGuard([] {
        suite->Exec(u"DROP FUNCTION atualizamov(text, text, text, numeric, numeric, numeric)"_s);
        suite->Exec(u"ALTER FUNCTION atualizamov_real(text, text, text, numeric, numeric, numeric) RENAME TO atualizamov"_s);
    });
    Prepara();
    Digita("edDESMAT", u"COM ESTOQUE"_s);
    for (int tam : {11, 12}) {
        ASSERT_TRUE(Vai(dm->qr_Estoque, "CODTAM", tam));
        Poe(dm->qr_Estoque, "MOVEST", u"F"_s);
    }
    Clica("btOk");
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_EQ(respostas.Texts().at(0), u"Erro ao executar a função AtualizaMov.\n\rsaldo recusado pelo teste"_s);
    // the call that failed is undone alone: the one before it and every other write stay
    EXPECT_EQ(B(u"SELECT string_agg(codtam::text, ',') FROM teste_chamadas"_s), u"11"_s);
    EXPECT_EQ(B(u"SELECT string_agg(movest, '' ORDER BY codtam) FROM tt_sal WHERE filmat = '001' AND codmat = '   70' "
                u"AND codfil = '001' AND codmul = 0"_s),
              u"FF"_s);
    EXPECT_EQ(B(u"SELECT desmat FROM tt_pro WHERE filmat = '001' AND codmat = '   70'"_s), u"COM ESTOQUE"_s);
    EXPECT_FALSE(tela->Edicao());
}

TEST_F(SalvaTest, EachRefusalBeforeTheWritesWritesNothingAndKeepsTheFormInEdit)
{
    suite->Exec(u"INSERT INTO td_det (codtab, paidet, desdet, usodet, orddet) VALUES (901, NULL, 'MEDIDAS', 'P', 1) "
                u"ON CONFLICT DO NOTHING;"
                u"INSERT INTO td_crt (codtab, coddet, descrt, usodet, tipcrt, nn_crt, ordcrt) "
                u"VALUES (901, 901, 'Largura', 'P', 'N', 'T', 1) ON CONFLICT DO NOTHING"_s);
    const auto limpa = qScopeGuard([] { suite->Exec(u"DELETE FROM td_crt WHERE codtab = 901; DELETE FROM td_det WHERE codtab = 901"_s); });
    struct Caso {
        const char *recusa;
        std::function<void()> monta;
        bool aborta;
        QString mensagem = {};   // part of what the user is told (empty: any message)
    };
    const Caso casos[] = {
        {"a check's error", [this] { Digita("edDESMAT", QString()); }, false},
        // a later conversion divides by it
        {"a conversion factor of 0 between different units",
         [this] {
             ASSERT_TRUE(Vai(dm->Grade, "CODTAM", 11));
             Poe(dm->Grade, "UNIFOR", u"CX"_s);
             Poe(dm->Grade, "VALCON", 0);
         },
         false,
         u"O valor de conversão deve ser maior que zero quando as unidades de compra e venda forem diferentes."_s},
        {"the warnings answered No",
         [this] {
             suite->Exec(u"UPDATE tt_cfg SET obriga_codean = 'D'"_s);
             respostas.Queue(mb::IDNO);
         },
         false},
        {"an empty mandatory attribute",
         [this] {
             tela->frmCaraterizacaoCadastro1->CarregaProduto(u"001"_s, u"   70"_s);
             tela->DefineCaracterizacao(true, false);
         },
         true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.recusa);
        Prepara();
        ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
        Poe(dm->Preco, "PRECOV", 12.5);
        c.monta();
        if (c.aborta)
            EXPECT_THROW(tela->btOkClick(), EAbort);
        else
            Clica("btOk");
        suite->Exec(u"UPDATE tt_cfg SET obriga_codean = 'F'"_s);
        EXPECT_FALSE(respostas.Texts().isEmpty());
        if (!c.mensagem.isEmpty()) {
            EXPECT_TRUE(respostas.Texts().join(u" | "_s).contains(c.mensagem)) << respostas.Texts().join(u" | "_s).toStdString();
        }
        EXPECT_EQ(Estado(), kAntes);
        EXPECT_TRUE(tela->Edicao());
        ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
        EXPECT_EQ(C(dm->Preco, "PRECOV").AsFloat(), 12.5);
        EXPECT_FALSE(tela->chamadas.join(u","_s).contains(u"CriaPrecosFaltantes"_s));
        EXPECT_EQ(impostos, 0);
    }
}

TEST_F(SalvaTest, AFailingStepAfterTheCommitIsToldAsSuchAndTheProductStaysSaved)
{
    suite->Exec(u"INSERT INTO tt_ncm (codncm, nomncm, nivncm, flgati) VALUES ('61091000', 'CAMISETAS', 8, 'T') "
                u"ON CONFLICT DO NOTHING"_s);
    suite->Exec(u"CREATE TRIGGER tg_falha_ncm BEFORE UPDATE ON tt_ncm FOR EACH ROW EXECUTE FUNCTION teste_falha()"_s);
    const auto volta = qScopeGuard([] { suite->Exec(u"DROP TRIGGER tg_falha_ncm ON tt_ncm"_s); });
    const QString modelo = B(u"SELECT COALESCE(codmat, '-') FROM tt_ncm WHERE codncm = '61091000'"_s);
    Prepara();
    Digita("edDESMAT", u"MODELO"_s);
    W<QCheckBox>("ck_ModeloParaNCM")->setChecked(true);
    W<QCheckBox>("ck_AplicarParaNCM")->setChecked(true);
    Clica("btOk");
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().at(0).startsWith(u"O produto foi gravado, mas houve um erro"_s))
        << respostas.Texts().at(0).toStdString();
    EXPECT_TRUE(respostas.Texts().at(0).contains(u"gravação recusada pelo teste"_s));
    EXPECT_EQ(B(u"SELECT desmat FROM tt_pro WHERE filmat = '001' AND codmat = '   70'"_s), u"MODELO"_s);
    EXPECT_EQ(B(u"SELECT COALESCE(codmat, '-') FROM tt_ncm WHERE codncm = '61091000'"_s), modelo);
    EXPECT_TRUE(tela->chamadas.contains(u"AplicaModeloNCM(1,61091000)"_s));
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(impostos, 1);
}

TEST_F(SalvaTest, NewRowsWithoutTheirValuesAreNotStoredAndANewTaxOfAReferenceCreatesItsSupplierRow)
{
    Prepara();
    // a nutrition row of an item with every value empty, a production index without quantity
    dm->qr_Nut->Append();
    for (auto [c, v] : {std::pair{"FILMAT", QVariant(u"001"_s)}, {"CODMAT", u"   70"_s}, {"CODCOR", 1}, {"CODTAM", 12}})
        C(dm->qr_Nut, c).SetValue(v);
    dm->qr_Nut->Post();
    dm->qr_Itp->Append();
    for (auto [c, v] : {std::pair{"CODFIL", QVariant(u"001"_s)}, {"FILMAT", u"001"_s}, {"CODMAT", u"   70"_s},
                        {"CODCOR", 1}, {"CODTAM", 11}, {"FILINS", u"001"_s}, {"CODINS", u"   70"_s},
                        {"CORINS", 1}, {"TAMINS", 12}})
        C(dm->qr_Itp, c).SetValue(v);
    dm->qr_Itp->Post();
    // the reference of item 12 has no supplier row: its ICMS creates one of type 'F'
    ASSERT_TRUE(Vai(dm->RefCompra, "REFFOR", u"R70M"_s));
    Poe(dm->RefCompra, "PERICM", u"7,5"_s);
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_nut WHERE filmat = '001' AND codmat = '   70'"_s), u"0"_s);
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_itp WHERE filmat = '001' AND codmat = '   70'"_s), u"0"_s);
    EXPECT_EQ(B(u"SELECT tipfor || ' ' || peripi || ' ' || pericm FROM tt_pxf WHERE filmat = '001' "
                u"AND codmat = '   70' AND codtam = 12"_s),
              u"F 0.0000 7.5000"_s);
    EXPECT_FALSE(tela->Edicao());
}

// A removed grade item: the rows of its lists removed with it on the screen and its prices are
// deleted before its own row (a trigger on the grade row counts what is left of them then), and
// rows of its lists changed before the removal are not written after it. The other item keeps
// its rows as any save leaves them.
TEST_F(SalvaTest, ARemovedGradeItemLosesItsReferencesAndPricesBeforeItsOwnRowAndTheOtherItemKeepsItsRows)
{
    suite->Exec(uR"(CREATE TABLE IF NOT EXISTS teste_remocao (codtam integer, refs bigint, precos bigint, descontos bigint);
CREATE OR REPLACE FUNCTION teste_remocao_gra() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO teste_remocao SELECT old.codtam,
    (SELECT count(*) FROM tt_ref r WHERE r.filmat = old.filmat AND r.codmat = old.codmat AND r.codcor = old.codcor
        AND r.codtam = old.codtam),
    (SELECT count(*) FROM tt_pre p WHERE p.filmat = old.filmat AND p.codmat = old.codmat AND p.codcor = old.codcor
        AND p.codtam = old.codtam),
    (SELECT count(*) FROM tt_dxg d WHERE d.filmat = old.filmat AND d.codmat = old.codmat AND d.codcor = old.codcor
        AND d.codtam = old.codtam);
  RETURN old;
END $$;
CREATE TRIGGER tg_remocao BEFORE DELETE ON tt_gra FOR EACH ROW EXECUTE FUNCTION teste_remocao_gra();)"_s);
    const auto limpa = qScopeGuard([] {
        suite->Exec(u"DROP TRIGGER tg_remocao ON tt_gra; DROP TABLE teste_remocao;"
                    u"INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, qtdmul, graati, unidad, unifor, valcon,"
                    u" markup) VALUES ('001', '   70', 1, 12, 'TST70M', 1, 'T', 'UN', 'UN', 1, 10) ON CONFLICT DO NOTHING"_s);
    });
    const auto apagaDesconto = [this] {
        Query *d = dm->Descontos;
        const bool filtrado = d->Filtered();
        d->SetFiltered(false);
        ASSERT_TRUE(Vai(d, "CODTAM", 12));
        d->Delete();
        d->SetFiltered(filtrado);
    };
    struct Caso {
        const char *remocao;
        QString dados;
        std::function<void()> antes;
        const char *ordem;   // what was left of the item's rows when its grade row went
    };
    const Caso casos[] = {
        {"its purchase reference cleared", {},
         [this] {
             ASSERT_TRUE(Vai(dm->RefCompra, "REFFOR", u"R70M"_s));
             Poe(dm->RefCompra, "REFFOR", QVariant());
         },
         "12|0|0|1"},
        {"its purchase reference, discount and similar item removed, its price changed",
         u"INSERT INTO tt_sim (codfil, filmat, codmat, codcor, codtam, filsim, codsim, corsim, tamsim) "
         u"VALUES ('001', '001', '   70', 1, 12, '001', '   70', 1, 11)"_s,
         [&] {
             ASSERT_TRUE(Vai(dm->RefCompra, "REFFOR", u"R70M"_s));
             dm->RefCompra->Delete();
             apagaDesconto();
             ASSERT_TRUE(Vai(dm->Similares, "CODTAM", 12));
             dm->Similares->Delete();
             ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 12));
             Poe(dm->Preco, "PRECOV", 11);
         },
         "12|0|0|0"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.remocao);
        Prepara(c.dados);
        suite->Exec(u"DELETE FROM teste_remocao"_s);
        c.antes();
        ASSERT_TRUE(Vai(dm->Grade, "CODTAM", 12));
        dm->Grade->Delete();

        Clica("btOk");
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_FALSE(tela->Edicao());
        EXPECT_EQ(B(u"SELECT string_agg(codtam || '|' || refs || '|' || precos || '|' || descontos, ',') "
                    u"FROM teste_remocao"_s),
                  QString::fromLatin1(c.ordem));
        EXPECT_EQ(B(u"SELECT count(*) FROM tt_gra WHERE filmat = '001' AND codmat = '   70' AND codtam = 12"_s), u"0"_s);
        for (const char *tabela : {"tt_ref", "tt_pre", "tt_dxg", "tt_sal", "tt_sim"})
            EXPECT_EQ(B(u"SELECT count(*) FROM %1 WHERE filmat = '001' AND codmat = '   70' AND codtam = 12"_s.arg(
                          QString::fromLatin1(tabela))),
                      u"0"_s)
                << tabela;
        // the other item as any save leaves it: its discounts renumbered, nothing else changed
        EXPECT_EQ(B(u"SELECT string_agg(refpro || ':' || markup, ',') FROM tt_gra WHERE filmat = '001' "
                    u"AND codmat = '   70'"_s),
                  u"TST70P:10.0000"_s);
        EXPECT_EQ(B(u"SELECT string_agg(reffor, ',') FROM tt_ref WHERE filmat = '001' AND codmat = '   70'"_s), u"R70P"_s);
        EXPECT_EQ(B(u"SELECT string_agg(codtam || ':' || precov, ',') FROM tt_pre WHERE filmat = '001' "
                    u"AND codmat = '   70'"_s),
                  u"11:10.0000"_s);
        EXPECT_EQ(B(u"SELECT string_agg(codfor || ':' || descon::int || '=' || numdes, ',' ORDER BY descon) FROM tt_dxg "
                    u"WHERE filmat = '001' AND codmat = '   70'"_s),
                  u"   101:1=1,   101:3=2,   103:4=9"_s);
        EXPECT_EQ(B(u"SELECT string_agg(codtam || ':' || movest, ',') FROM tt_sal WHERE filmat = '001' "
                    u"AND codmat = '   70'"_s),
                  u"11:T"_s);
        EXPECT_EQ(B(u"SELECT count(*) FROM tt_pxf WHERE filmat = '001' AND codmat = '   70'"_s), u"1"_s);
    }
}

// The sales-unit combo follows the current grade item here as the grid's unit editor does; the
// save's walks over the grade rows (checks, price completion, writes, restore) never reach its
// change handler, which is attached again once the save ends, saved or failed.
TEST_F(SalvaTest, TheSalesUnitHandlerIsDetachedWhileTheSaveWalksTheGradeRowsAndAttachedAgainAfter)
{
    for (const bool falha : {false, true}) {
        SCOPED_TRACE(falha ? "a failed save" : "a saved product");
        Prepara();
        auto *unidade = W<DBComboBox>("cb_Unidad");
        unidade->AddItem(u"PC"_s, u"PC"_s);
        ASSERT_TRUE(Vai(dm->Grade, "CODTAM", 12));
        Poe(dm->Grade, "UNIDAD", u"PC"_s);
        dm->Grade->AfterScroll = [unidade](Query &g) {
            unidade->setCurrentIndex(unidade->findData(g.FieldByName(u"UNIDAD"_s).AsString()));
        };
        const auto solta = qScopeGuard([this] { dm->Grade->AfterScroll = nullptr; });
        if (falha)
            suite->Exec(u"CREATE TRIGGER tg_falha BEFORE UPDATE ON tt_gra FOR EACH ROW EXECUTE FUNCTION teste_falha()"_s);
        Digita("edDESMAT", u"COM UNIDADE"_s);
        dm->Grade->First();
        ts->mudancasUnidade = 0;

        Clica("btOk");
        EXPECT_EQ(respostas.Texts().size(), falha ? 1 : 0);
        EXPECT_EQ(tela->Edicao(), falha);
        EXPECT_EQ(ts->mudancasUnidade, 0);
        // attached again: the next change of the combo reaches it
        dm->Grade->AfterScroll = nullptr;
        unidade->setCurrentIndex(unidade->currentIndex() == 0 ? 1 : 0);
        EXPECT_EQ(ts->mudancasUnidade, 1);
        if (falha)
            suite->Exec(u"DROP TRIGGER tg_falha ON tt_gra"_s);
    }
}

// A stock row another station removed since the load is written anew with this station's
// values; one it changed refuses the save, nothing written.
TEST_F(SalvaTest, AStockRowRemovedElsewhereIsWrittenAnewAndOneChangedElsewhereRefusesTheSave)
{
    struct Caso {
        const char *outraEstacao;
        QString sql;
        bool gravou;
        const char *saldos;
    };
    const QString item11 = u" WHERE filmat = '001' AND codmat = '   70' AND codtam = 11"_s;
    const Caso casos[] = {
        {"removed there", u"DELETE FROM tt_sal"_s + item11, true, "11:B7,12:-"},
        {"changed there", u"UPDATE tt_sal SET local1 = 'X1'"_s + item11, false, "11:X1,12:-"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.outraEstacao);
        Prepara();
        Digita("edDESMAT", u"COM SALDO"_s);
        ASSERT_TRUE(Vai(dm->qr_Estoque, "CODTAM", 11));
        Poe(dm->qr_Estoque, "LOCAL1", u"B7"_s);
        estacao->ExecuteDirect(c.sql);
        Clica("btOk");
        EXPECT_EQ(respostas.Texts().isEmpty(), c.gravou) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(B(u"SELECT string_agg(codtam || ':' || COALESCE(local1, '-'), ',' ORDER BY codtam) FROM tt_sal "
                    u"WHERE filmat = '001' AND codmat = '   70' AND codfil = '001' AND codmul = 0"_s),
                  QString::fromLatin1(c.saldos));
        EXPECT_EQ(B(u"SELECT desmat FROM tt_pro WHERE filmat = '001' AND codmat = '   70'"_s),
                  c.gravou ? u"COM SALDO"_s : u"PRODUTO DE TESTE"_s);
        EXPECT_EQ(tela->Edicao(), !c.gravou);
    }
}

// A save writes the stock rows of two branches of an item in one statement while another station
// takes the same two balance rows as the stock routines take them (trava_saldos: key order,
// branch 001 first), one statement at a time. The save's list holds branch 002's row first; the
// save still takes the rows in key order: the station holds branch 001's row, the save waits for
// it holding neither (seen in pg_locks), the station then takes branch 002's row and commits,
// and the save writes both after it (before, the save held branch 002's row while waiting: the
// two crossed, a deadlock).
TEST_F(SalvaTest, ASaveTakesItsStockRowsInKeyOrderAndWaitsForAStationHoldingTheFirst)
{
    const QString item = u"filmat = '001' AND codmat = '   70' AND codcor = 1 AND codtam = 11 AND codmul = 0"_s;
    // branch 002's row stored, then branch 001's written again after it
    Prepara(u"INSERT INTO tt_sal (codfil, filmat, codmat, codcor, codtam, codmul, movest) "
            u"VALUES ('002', '001', '   70', 1, 11, 0, 'T') ON CONFLICT DO NOTHING;"
            u"UPDATE tt_sal SET qtdest = 3 WHERE codfil = '002' AND "_s + item + u";"
            u"UPDATE tt_sal SET qtdest = 5 WHERE codfil = '001' AND "_s + item);
    // the stock list sorted by the quantity in stock, with a click on its title
    auto *g = W<DBGrid>("gdestoque");
    for (QWidget *p = g; p && p != tela; p = p->parentWidget())
        if (auto *abas = qobject_cast<QTabWidget *>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
            abas && abas->indexOf(p) >= 0)
            abas->setCurrentWidget(p);
    const int coluna = g->ColumnIndex(u"QTDEST"_s);
    ASSERT_GE(coluna, 0);
    QHeaderView *titulos = g->horizontalHeader();
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                      QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
    ASSERT_TRUE(dm->qr_Estoque->Locate(u"CODFIL;CODTAM;CODMUL"_s, QVariantList{u"002"_s, 11, 0}));
    const int linha002 = dm->qr_Estoque->RecNo();
    ASSERT_TRUE(dm->qr_Estoque->Locate(u"CODFIL;CODTAM;CODMUL"_s, QVariantList{u"001"_s, 11, 0}));
    ASSERT_LT(linha002, dm->qr_Estoque->RecNo());
    Poe(dm->qr_Estoque, "LOCAL1", u"A1"_s);
    ASSERT_TRUE(dm->qr_Estoque->Locate(u"CODFIL;CODTAM;CODMUL"_s, QVariantList{u"002"_s, 11, 0}));
    Poe(dm->qr_Estoque, "LOCAL1", u"A2"_s);
    const QString saldos = u"SELECT string_agg(codfil || ':' || COALESCE(local1, '-'), ',' ORDER BY codfil) "
                           u"FROM tt_sal WHERE codfil IN ('001', '002') AND "_s + item;

    const int pid = SharedDatabase().BackendPid();
    const ConnectionParams parametros = suite->Geral().Params();
    std::promise<void> travou;
    std::promise<QString> fim;
    // a save that never waits for the row ends the station's wait too
    std::atomic<bool> salvou = false;
    std::thread outra([&] {
        QString erro;
        try {
            Connection a(u"estoque_estacao_a"_s);
            a.SetParams(parametros);
            a.Open();
            a.StartTransaction();
            const auto trava = [&a](const char *codfil) {
                Query q(&a);
                q.SQL().SetText(u"SELECT trava_saldos(CAST(:CHAVES AS JSONB))"_s);
                q.ParamByName(u"CHAVES"_s).SetAsString(u"[{\"codfil\": \"%1\", \"filmat\": \"001\", \"codmat\": \"   70\", "
                                                       u"\"codcor\": 1, \"codtam\": 11, \"codmul\": 0}]"_s
                                                           .arg(QString::fromLatin1(codfil)));
                q.Open();
            };
            trava("001");
            travou.set_value();
            for (;;) {
                Query q(&a);
                q.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = CAST(:PID AS INTEGER) AND NOT granted"_s);
                q.ParamByName(u"PID"_s).SetAsInteger(pid);
                q.Open();
                if (q.Fields(0).AsInteger() > 0 || salvou)
                    break;
            }
            trava("002");
            a.Commit();
        } catch (const std::exception &e) {
            erro = ExceptionText(e);
        }
        fim.set_value(erro);
    });
    travou.get_future().wait();
    Clica("btOk");
    salvou = true;
    outra.join();
    EXPECT_EQ(fim.get_future().get(), QString());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(B(saldos), u"001:A1,002:A2"_s);
    EXPECT_FALSE(tela->Edicao());
}

TEST_F(SalvaTest, TheCharacterizationPagesHoldTheTwoFramesShownOnlyWhileInUse)
{
    suite->Exec(u"INSERT INTO td_det (codtab, paidet, desdet, usodet, orddet) VALUES (902, NULL, 'MEDIDAS', 'P', 1) "
                u"ON CONFLICT DO NOTHING;"
                u"INSERT INTO td_crt (codtab, coddet, descrt, usodet, tipcrt, nn_crt, ordcrt) "
                u"VALUES (902, 902, 'Largura', 'P', 'N', 'F', 1) ON CONFLICT DO NOTHING"_s);
    const auto limpa = qScopeGuard([] { suite->Exec(u"DELETE FROM td_crt WHERE codtab = 902; DELETE FROM td_det WHERE codtab = 902"_s); });
    Prepara();
    tela->frmCaraterizacaoCadastro1->CarregaProduto(u"001"_s, u"   70"_s);
    auto *paginas = W<QTabWidget>("pcPersonalizado");
    auto *grade = W<QTabWidget>("pcGradeTP");
    EXPECT_EQ(tela->frmCaraterizacaoCadastro1->parentWidget(), W<QWidget>("tsCaracterizacaoProduto"));
    EXPECT_EQ(tela->frmCaraterizacaoCadastro2->parentWidget(), W<QWidget>("tsCaracterizacaoGrade"));
    EXPECT_FALSE(paginas->isTabVisible(1));
    EXPECT_FALSE(grade->isTabVisible(1));
    tela->DefineCaracterizacao(true, true);
    EXPECT_TRUE(tela->CaracterizacaoProdutoEmUso());
    EXPECT_TRUE(tela->CaracterizacaoGradeEmUso());
    EXPECT_TRUE(paginas->isTabVisible(1));
    EXPECT_TRUE(grade->isTabVisible(1));
    W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsPersonalizado"));
    paginas->setCurrentIndex(1);
    SalvaTela(tela, u"produto_personalizado"_s);
}

// A new product as New gives it, completed as the screen's tabs fill it, with two grade
// items: every row reaches the database with the number, stamp and signature the database
// gives a new row, as the second station reads them.
TEST_F(SalvaTest, ANewProductWithTwoGradeItemsIsSavedAndReadBackByTheOtherStation)
{
    Prepara();
    QVariantMap valores;
    for (const QString &n : dm->Produto->FieldNames())
        valores[n] = C(dm->Produto, n.toLatin1().constData()).Value();
    respostas.Queue(mb::IDYES);   // abandon the changes of the product on screen
    Clica("btDesfaz");
    ASSERT_FALSE(tela->Edicao());
    Clica("btNovo");
    ASSERT_TRUE(tela->Edicao());
    const QString codmat = W<QLineEdit>("EditCodigo")->text().trimmed().rightJustified(5, u' ');
    // the grade chosen for the new product
    auto *grade = W<QComboBox>("cbGrade");
    grade->setCurrentIndex(0);
    Q_EMIT grade->activated(0);
    // the row New inserted, filled as the tabs would
    ASSERT_EQ(dm->Produto->State(), DataSetState::Insert);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        C(dm->Produto, it.key().toLatin1().constData()).SetValue(it.value());
    C(dm->Produto, "CODMAT").SetValue(codmat);
    C(dm->Produto, "REFBAS").SetValue(QString(u"NOVO"_s + codmat.trimmed()));
    Digita("edDESMAT", u"CAMISA NOVA"_s);
    for (const int tam : {11, 12}) {
        dm->Grade->Append();
        for (auto [c, v] : {std::pair{"FILMAT", QVariant(u"001"_s)}, {"CODMAT", codmat}, {"CODCOR", 1}, {"CODTAM", tam},
                            {"REFPRO", u"NOVO%1-%2"_s.arg(codmat.trimmed()).arg(tam)}, {"QTDMUL", 1}, {"GRAATI", u"T"_s},
                            {"UNIDAD", u"UN"_s}, {"UNIFOR", u"UN"_s}, {"VALCON", 1}, {"MARKUP", 10}})
            C(dm->Grade, c).SetValue(v);
        dm->Grade->Post();
    }
    // the state rows the load made for the branches' states, their ICMS rate chosen
    for (dm->qrIUF->First(); !dm->qrIUF->Eof(); dm->qrIUF->Next()) {
        dm->qrIUF->Edit();
        C(dm->qrIUF, "RESICM").SetValue(902);
        dm->qrIUF->Post();
    }
    respostas.Clear();

    Clica("btOk");

    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    const QString chave = u" WHERE filmat = '001' AND codmat = '%1'"_s.arg(codmat);
    EXPECT_EQ(B(u"SELECT desmat FROM tt_pro"_s + chave), u"CAMISA NOVA"_s);
    // two items, each with its number, its stamp and the signature of a new row
    EXPECT_EQ(B(u"SELECT count(*) || '|' || count(DISTINCT sequen) || '|' || count(atu_em) || '|' || "
                u"string_agg(refpro || ':' || signat, ',' ORDER BY codtam) FROM tt_gra"_s + chave),
              u"2|2|2|NOVO%1-11:2,NOVO%1-12:2"_s.arg(codmat.trimmed()));
    EXPECT_FALSE(tela->Edicao());
}

// In reference modes 2 and 3 an item may have no reference: the product is saved again and
// again, the item found by its number.
TEST_F(SalvaTest, AnItemWithoutReferenceDoesNotStopTheNextSavesInReferenceModesTwoAndThree)
{
    const QString modo = B(u"SELECT COALESCE(patiporef, '0') FROM tt_cfg"_s);
    const auto volta = qScopeGuard([modo] {
        suite->Exec(u"UPDATE tt_cfg SET patiporef = '%1';"
                    u"UPDATE tt_gra SET refpro = 'TST70M' WHERE filmat = '001' AND codmat = '   70' AND codtam = 12"_s
                        .arg(modo));
    });
    for (const int m : {2, 3}) {
        SCOPED_TRACE(m);
        suite->Exec(u"UPDATE tt_cfg SET patiporef = '%1'"_s.arg(m));
        Prepara(u"UPDATE tt_gra SET refpro = NULL WHERE filmat = '001' AND codmat = '   70' AND codtam = 12"_s);
        ASSERT_EQ(tela->ModoReferencia(), m);
        Digita("edDESMAT", u"SO A DESCRICAO %1"_s.arg(m));
        Clica("btOk");
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(B(u"SELECT desmat FROM tt_pro WHERE filmat = '001' AND codmat = '   70'"_s),
                  u"SO A DESCRICAO %1"_s.arg(m));
        EXPECT_EQ(B(u"SELECT COALESCE(refpro, '-') FROM tt_gra WHERE filmat = '001' AND codmat = '   70' "
                    u"AND codtam = 12"_s),
                  u"-"_s);
        EXPECT_FALSE(tela->Edicao());
    }
}

// A description typed and left with Tab is a change: closing asks, Yes saves it, Cancel keeps
// the screen with the text.
TEST_F(SalvaTest, ADescriptionTypedAndLeftWithTabIsAskedForAtClose)
{
    struct Caso {
        int resposta;
        bool fecha;
        QString guardada;
    };
    const Caso casos[] = {
        {mb::IDCANCEL, false, u"PRODUTO DE TESTE"_s},
        {mb::IDYES, true, u"DIGITADA E TAB"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.resposta);
        Prepara();
        dm->Produto->Cancel();   // as loaded: nothing in edit until the user types
        Digita("edDESMAT", u"DIGITADA E TAB"_s);
        respostas.Queue(c.resposta);
        EXPECT_EQ(tela->close(), c.fecha);
        EXPECT_EQ(respostas.Texts().value(0),
                  u"Foram alterados dados do produto. Deseja gravar as alterações antes de sair da tela?"_s);
        EXPECT_EQ(B(u"SELECT desmat FROM tt_pro WHERE filmat = '001' AND codmat = '   70'"_s), c.guardada);
        if (!c.fecha) {
            EXPECT_EQ(W<QLineEdit>("edDESMAT")->text(), u"DIGITADA E TAB"_s);
        }
    }
}

// An operation of the screen's tabs that raises while the save relocks its fields (the
// prices', the stock's) ends the save with its message: nothing written, every edit kept, and
// the retry saves once the operation works.
TEST_F(SalvaTest, AnOperationOfTheTabsRaisingInsideTheSaveIsToldAndEveryEditKept)
{
    for (const int grupo : {4, 5}) {
        SCOPED_TRACE(grupo);
        Prepara();
        ts->falhaAoTravar = grupo;
        MudaTudo();
        Clica("btOk");
        ASSERT_EQ(respostas.Texts().size(), 1);
        EXPECT_EQ(respostas.Texts().at(0), u"Não foi possível completar a Transação. Erro: A operação Bloqueia falhou."_s);
        EXPECT_EQ(Estado(), kAntes);
        EXPECT_FALSE(SharedDatabase().InTransaction());
        EXPECT_TRUE(tela->Edicao());
        // as typed (the save blanks its apostrophe from the product row's step on)
        EXPECT_EQ(C(dm->Produto, "DESMAT").AsString().replace(u'\'', u' '), u"CAMISA D AGUA"_s);
        ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
        EXPECT_EQ(C(dm->Preco, "PRECOV").AsFloat(), 12.5);

        ts->falhaAoTravar = -1;
        respostas.Clear();
        Clica("btOk");
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(Estado(), kDepois);
    }
}

// What the database refuses reaches the user in Portuguese through the error form, naming the
// table and the field: a reference the second station gave another item meanwhile, a
// reference longer than its column typed in the grade grid. Nothing is written and the edits
// stay.
TEST_F(SalvaTest, AReferenceTakenMeanwhileOrTooLongIsRefusedInPortugueseNamingTheField)
{
    const QString lida = B(u"SELECT refpro FROM tt_gra WHERE filmat = '001' AND codmat = '    1' AND codcor = 1 "
                           u"AND codtam = 11"_s);
    const auto volta = qScopeGuard([this, lida] {
        estacao->ExecuteDirect(u"UPDATE tt_gra SET refpro = '%1' WHERE filmat = '001' AND codmat = '    1' "
                               u"AND codcor = 1 AND codtam = 11"_s.arg(lida));
    });
    struct Caso {
        const char *recusa;
        QString referencia;
        QString aviso;      // the save's own refusal
        QString mensagem;   // the database-error form's text
    };
    const Caso casos[] = {
        // taken after it was typed: the save's second look refuses it before any write
        {"taken by the other station", u"TST70X"_s,
         u"Referência repetida: \r\n\"CAMISETA BÁSICA - MALHA 100% ALGODÃO - PRETO - PEQUENO\", Código: 001-1"_s, {}},
        {"longer than its column", u"TST70-REFERENCIA-LONGA"_s, {},
         u"Em \"Itens de Grade\", o valor informado em \"Referência\" tem mais caracteres do que o campo aceita "
         u"(até 20). Diminua o texto e tente outra vez."_s},
    };
    FormularioErros();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.recusa);
        Prepara();
        errosBanco.clear();
        ASSERT_TRUE(Vai(dm->Grade, "CODTAM", 12));
        Celula("gdGrade", "REFPRO", c.referencia);
        ASSERT_EQ(C(dm->Grade, "REFPRO").AsString(), c.referencia);
        estacao->ExecuteDirect(u"UPDATE tt_gra SET refpro = 'TST70X' WHERE filmat = '001' AND codmat = '    1' "
                               u"AND codcor = 1 AND codtam = 11"_s);
        respostas.Clear();
        Clica("btOk");
        EXPECT_EQ(respostas.Texts(), c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso});
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(errosBanco.isEmpty()) << errosBanco.join(u" | "_s).toStdString();
        } else {
            ASSERT_EQ(errosBanco.size(), 1);
            EXPECT_EQ(errosBanco.at(0), u"Não foi possível completar a Transação. Erro: "_s + c.mensagem);
        }
        EXPECT_EQ(B(u"SELECT refpro FROM tt_gra WHERE filmat = '001' AND codmat = '   70' AND codtam = 12"_s),
                  u"TST70M"_s);
        EXPECT_TRUE(tela->Edicao());
        ASSERT_TRUE(Vai(dm->Grade, "CODTAM", 12));
        EXPECT_EQ(C(dm->Grade, "REFPRO").AsString(), c.referencia);
        estacao->ExecuteDirect(u"UPDATE tt_gra SET refpro = '%1' WHERE filmat = '001' AND codmat = '    1' "
                               u"AND codcor = 1 AND codtam = 11"_s.arg(lida));
    }
}

// The description edit takes no more characters than its column holds, and a price beyond its
// column is refused as it is typed, in Portuguese: the save then writes what the screen holds.
TEST_F(SalvaTest, TheEditsTakeWhatTheirColumnsHoldAndAPriceBeyondItsColumnIsRefusedAsTyped)
{
    FormularioErros();
    Prepara();
    Digita("edDESMAT", QString(90, u'D'));
    EXPECT_EQ(W<QLineEdit>("edDESMAT")->text(), QString(60, u'D'));
    ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
    Celula("gdPreco", "PRECOV", u"1000000000000"_s);
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_EQ(respostas.Shown().at(0).caption, u"Erro!"_s);
    EXPECT_TRUE(respostas.Texts().at(0).contains(u"não é um valor válido para o campo"_s))
        << respostas.Texts().at(0).toStdString();
    ASSERT_TRUE(Vai(dm->Preco, "CODTAM", 11));
    EXPECT_EQ(C(dm->Preco, "PRECOV").AsFloat(), 10);

    respostas.Clear();
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(errosBanco.isEmpty()) << errosBanco.join(u" | "_s).toStdString();
    EXPECT_EQ(B(u"SELECT desmat || '|' || (SELECT precov FROM tt_pre WHERE filmat = '001' AND codmat = '   70' "
                u"AND codtam = 11) FROM tt_pro WHERE filmat = '001' AND codmat = '   70'"_s),
              QString(60, u'D') + u"|10.0000"_s);
}

} // namespace
} // namespace produto

namespace produto {
namespace {

// Values typed into the grade grid (a unit per item, the measures, the psychological-price mark
// ticked) are what the save stores, as the other station reads them: the volume as computed,
// not cut to the grid's five decimals.
TEST_F(SalvaTest, TheGradeGridsTypedValuesAreWhatTheSaveStores)
{
    Prepara();
    // the grid's unit lists, as the load hands the units the screen offers to the grid
    tela->cbGradeCloseUp(nullptr);
    auto *g = W<DBGrid>("gdGrade");
    const auto escolhe = [g](const char *campo, const QString &valor) {
        EscolheNaCelula(g, QString::fromLatin1(campo), valor);
    };
    ASSERT_TRUE(Vai(dm->Grade, "CODTAM", 11));
    escolhe("UNIDAD", u"CX"_s);
    Celula("gdGrade", "ALTURA", u"10"_s);
    Celula("gdGrade", "LARGUR", u"20"_s);
    Celula("gdGrade", "PROFUN", u"30,5"_s);
    g->ToggleCheck(u"PREPSI"_s);
    ASSERT_TRUE(Vai(dm->Grade, "CODTAM", 12));
    escolhe("UNIDAD", u"PC"_s);
    respostas.Clear();

    Clica("btOk");

    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(B(u"SELECT string_agg(codtam || ':' || unidad || ':' || unifor || ':' || COALESCE(prepsi, '-') || ':' || "
                u"volume, ',' ORDER BY codtam) FROM tt_gra WHERE filmat = '001' AND codmat = '   70'"_s),
              u"11:CX:UN:T:0.006100,12:PC:UN:F:0.000000"_s);
    EXPECT_FALSE(tela->Edicao());
}

} // namespace
} // namespace produto
