// The grade tabs of prices, stock and cost history against the demo store: product 001/80 with
// the items (1, 12) and (11, 2), whose keys read alike when their parts are joined, and three
// price tables, the last in description order deactivated. A second station is a connection of
// its own; each case asserts what the database holds, as that station reads it, and what the
// screen shows.
#include "tela_produto.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_formularios.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "support/outrasessao.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QMap>
#include <QModelIndex>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QVariant>
#include <functional>
#include <future>
#include <memory>

namespace produto {
namespace {

const char *const kProduto80 = R"(
INSERT INTO td_icm (codtab, resicm) VALUES (901, '0,00'), (902, '18,00') ON CONFLICT DO NOTHING;
INSERT INTO tt_div (codite, coddiv, nomite, nomext, orddiv) VALUES (11, 1, 'VERDE', 'VERDE', 11);
INSERT INTO tt_sub (codite, codsub, nomite, nomext, ordsub, fatcon) VALUES (2, 1, 'PP', 'PEQUENINO', 0, 1);
INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo, signat) VALUES ('001', 3, 'ZZ PROMOÇÃO ANTIGA', 'R', 0, -2);
INSERT INTO tt_pro (filmat, codmat, desmat, espmat, desecf, refbas, codgra, tippro, depart, class1, class2, class3,
                    class4, unidad, unifor, valcon, codncm, oripro, valest, numite, datcad, sitipi, codenq, sitpis,
                    sitcof, resipi, resirr, codfps, usalot, tipdoc, arrtru, codrgc, codctr, etique, clsxyz, clsabc,
                    brinde, codsaz, montar, codimg, estche, balsim, decima, contra, contro, iiptpr, signat, atu_em)
VALUES ('001', '   80', 'PRODUTO DE PRECOS', 'TESTE', 'PRODUTO DE PRECOS', 'TST80', 1, '0', 1, 1, 1, 1, 1, 'UN', 'UN', 1,
        '61091000', '0', 'T', 0, localtimestamp(0), '99', '999', '01', '01', '0', '0', 4, 'F', 'N', 'A', 1, 1, 1, 1,
        1, '0', 1, 'F', 1, 'T', 'F', 'F', 'F', 'F', 'P', 2, localtimestamp(0) - interval '1 day');
INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred) VALUES
  ('001', '   80', 'SP', 0, 902, '0', 'F', 'N');
)";

// Laid again before each case: the two items, no price row, every stock row.
const char *const kItens = R"(
DROP TRIGGER IF EXISTS tg_falha ON tt_pro;
DELETE FROM tr_mov WHERE filmat = '001' AND codmat = '   80';
DELETE FROM tt_ico WHERE filmat = '001' AND codmat = '   80';
DELETE FROM tt_com WHERE codfil = '001' AND sequen = '      8001';
DELETE FROM tt_pre WHERE filmat = '001' AND codmat = '   80';
DELETE FROM tt_tpr WHERE codpre > 3;
DELETE FROM tt_sal WHERE filmat = '001' AND codmat = '   80';
DELETE FROM tt_gra WHERE filmat = '001' AND codmat = '   80';
UPDATE tt_pro SET signat = 2, atu_em = localtimestamp(0) - interval '1 day' WHERE filmat = '001' AND codmat = '   80';
INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, qtdmul, graati, unidad, unifor, valcon, markup) VALUES
  ('001', '   80', 1, 12, 'TST80A', 1, 'T', 'UN', 'UN', 1, 10),
  ('001', '   80', 11, 2, 'TST80B', 1, 'T', 'UN', 'UN', 1, 10);
)";

const char *const kFuncaoFalha = R"(
CREATE OR REPLACE FUNCTION teste_falha() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'gravação recusada pelo teste';
END $$;
)";

const QString kSemPermissao = u"Usuário sem permissão \"070 - Alterar preços\""_s;

class TelaPrecos : public TelaGravando {
public:
    using TelaGravando::TelaGravando;
    bool Salva() override { return TfrmProduto::Salva(); }
    QString VerificaReferenciaEmUso(const QString &, const QString &) override { return {}; }
    QString ValidaITP() override { return {}; }
    bool ClasseCombustivel() override { return false; }
    void FiltraSugestoesVenda() override {}
    bool ItemEhKit(const QString &, const QString &, const QString &, const QString &) override { return false; }
};

class PrecosTest : public TelaProduto {
protected:
    static void SetUpTestSuite()
    {
        suite = NovaLoja(u"produto_precos"_s);
        suite->Exec(QString::fromUtf8(kProduto80));
        suite->Exec(QString::fromUtf8(kFuncaoFalha));
    }
    void SetUp() override
    {
        TelaProduto::SetUp();
        tipoBanco = std::exchange(TipoBancoLogin, quint8(1));
        estacao = std::make_unique<Connection>(u"estacao_precos"_s);
        estacao->SetParams(suite->Geral().Params());
        estacao->Open();
        recalculo = std::exchange(TfrmProduto::AtualizacaoImpostosFornecedor, [](QWidget *) {});
    }
    void TearDown() override
    {
        erros.reset();
        TfrmProduto::AtualizacaoImpostosFornecedor = recalculo;
        TipoBancoLogin = tipoBanco;
        estacao.reset();
        TelaProduto::TearDown();
    }
    // The screen with product 001/80 in edit mode, every combo showing its value; `dados` is
    // laid over the rows before the load.
    void Prepara(const QString &dados = {})
    {
        suite->Exec(QString::fromUtf8(kItens));
        if (!dados.isEmpty())
            suite->Exec(dados);
        delete tela.data();
        dm.reset();
        dm = std::make_unique<TdmProduto>();
        tela = new TelaPrecos;
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1100, 720);
        tela->show();
        tela->FormCreate();
        tela->FormShow();
        W<QComboBox>("cbGrade")->addItem(u"COR E TAMANHO"_s, u"1"_s);
        Carrega(u"80"_s);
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
            if (c->findData(valor) < 0)
                c->AddItem(textos.value(QString::fromLatin1(nome), valor), valor);
        }
        for (const char *nome : {"cb_Unidad", "cb_Unifor"})
            if (W<DBComboBox>(nome)->findData(u"UN"_s) < 0)
                W<DBComboBox>(nome)->AddItem(u"UN"_s, u"UN"_s);
        if (W<DBComboBox>("DBRESICM")->findData(u"902"_s) < 0)
            W<DBComboBox>("DBRESICM")->AddItem(u"18,00"_s, u"902"_s);
        auto *st = W<DBComboBox>("DBSUBTRI");
        if (st->findData(u"0"_s) < 0)
            st->AddItem(u"0 - Tributado"_s, u"0"_s);
        respostas.Clear();
    }
    // The database-error form as the program installs it; what it shows is kept.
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
    QString B(const QString &sql) { return Valor(*estacao, sql); }
    // The grade page's tab, shown as a user clicks it.
    void Aba(const char *aba)
    {
        W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsgrade"));
        auto *grade = W<QTabWidget>("pcGrade");
        if (grade->currentWidget() == W<QWidget>(aba))
            grade->setCurrentWidget(W<QWidget>("tsItens"));
        grade->setCurrentWidget(W<QWidget>(aba));
    }
    // Moves the grade to an item, the shown tab following it.
    void Item(int cor, int tam)
    {
        ASSERT_TRUE(dm->Grade->Locate(u"CODCOR;CODTAM"_s, QVariantList{cor, tam})) << cor << "/" << tam;
        tela->pcGradeChange();
    }
    DBGrid *Precos() { return W<DBGrid>("gdPreco"); }
    // Puts the price grid on the row of a table (by description) and the column of a field.
    void Celula(const QString &tabela, const QString &campo)
    {
        ASSERT_TRUE(dm->Preco->Locate(u"DESPRE"_s, tabela)) << tabela.toStdString();
        Precos()->setFocus();
        Precos()->setCurrentIndex(Precos()->model()->index(Precos()->CurrentLine(), Precos()->ColumnIndex(campo)));
    }
    void Digita(const QString &tabela, const QString &campo, const QString &texto)
    {
        Celula(tabela, campo);
        DigitaNaCelula(Precos(), campo, texto);
    }
    // One field of every price row of an item, in the rows' order, as "v1,v2,v3" (numbers as
    // the shortest text of their value).
    QString Coluna(int cor, int tam, const QString &campo)
    {
        Query &p = *dm->Preco;
        p.DisableControls();
        const int linha = p.RecNo();
        const bool filtrado = p.Filtered();
        p.SetFiltered(false);
        QStringList v;
        for (p.First(); !p.Eof(); p.Next()) {
            if (p.FieldByName(u"CODCOR"_s).AsInteger() != cor || p.FieldByName(u"CODTAM"_s).AsInteger() != tam)
                continue;
            const Field &f = p.FieldByName(campo);
            v << (f.IsNumeric() && !f.IsNull() ? QString::number(f.AsFloat()) : f.AsString());
        }
        p.SetFiltered(filtrado);
        if (linha > 0)
            p.SetRecNo(linha);
        p.EnableControls();
        return v.join(u","_s);
    }
    void Aciona(const char *acao)
    {
        auto *a = tela->findChild<QAction *>(QString::fromLatin1(acao));
        ASSERT_NE(a, nullptr) << acao;
        a->trigger();
    }
    QString PrecosDoBanco()
    {
        return B(u"SELECT string_agg(codcor || '/' || codtam || ' ' || codpre || ' ' || COALESCE(precov::text, '-'), ',' "
                 u"ORDER BY codcor, codtam, codpre) FROM tt_pre WHERE filmat = '001' AND codmat = '   80'"_s);
    }

    std::unique_ptr<Connection> estacao;
    std::unique_ptr<TfrmMsgDBError> erros;
    QStringList errosBanco;
    std::function<void(QWidget *)> recalculo;
    quint8 tipoBanco = 0;
};

// Showing the price tab writes, at once and outside any unit of the screen, one row per price
// table (the deactivated one too) for every stored item, items (1, 12) and (11, 2) alike; the
// second showing adds nothing; the rows stay when the user abandons the product.
TEST_F(PrecosTest, ShowingThePriceTabCompletesEveryStoredItemOnceAndTheRowsStayAfterUndo)
{
    Prepara();
    Item(1, 12);
    Aba("tsTabelaPreco");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    const QString esperado = u"1/12 1 -,1/12 2 -,1/12 3 -,11/2 1 -,11/2 2 -,11/2 3 -"_s;
    EXPECT_EQ(PrecosDoBanco(), esperado);
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_pre WHERE filmat = '001' AND codmat = '   80' AND precov IS NULL "
                u"AND codmoe = '0' AND flgest = 'T' AND deside = 0 AND ultrea IS NOT NULL"_s),
              u"6"_s);
    EXPECT_FALSE(SharedDatabase().InTransaction());
    // the grid shows the item's rows, in description order
    EXPECT_EQ(dm->Preco->RecordCount(), 3);
    EXPECT_EQ(Coluna(1, 12, u"DESPRE"_s), u"ATACADO,VAREJO,ZZ PROMOÇÃO ANTIGA"_s);
    EXPECT_EQ(Coluna(11, 2, u"TABATV"_s), u"A,A,D"_s);
    EXPECT_EQ(tela->ChavesPreco().size(), 6u);
    EXPECT_TRUE(tela->ChavesPreco().count({u"001"_s, 1, u"001"_s, u"   80"_s, 11, 2}));

    // again, and on the other item
    Aba("tsTabelaPreco");
    Item(11, 2);
    EXPECT_EQ(PrecosDoBanco(), esperado);
    EXPECT_EQ(dm->Preco->RecordCount(), 3);
    EXPECT_EQ(dm->Preco->FieldByName(u"CODCOR"_s).AsInteger(), 11);
    EXPECT_FALSE(dm->Preco->UpdatesPending());

    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(PrecosDoBanco(), esperado);
}

// A refused insert of the missing rows is told through the database-error form, in Portuguese,
// and writes none of them.
TEST_F(PrecosTest, ARefusedInsertOfTheMissingRowsIsToldAndWritesNone)
{
    Prepara();
    suite->Exec(u"CREATE TRIGGER tg_falha BEFORE INSERT ON tt_pre FOR EACH ROW EXECUTE FUNCTION teste_falha()"_s);
    const auto semGatilho = qScopeGuard([] { suite->Exec(u"DROP TRIGGER IF EXISTS tg_falha ON tt_pre"_s); });
    FormularioErros();
    Aba("tsTabelaPreco");
    ASSERT_EQ(errosBanco.size(), 1);
    EXPECT_TRUE(errosBanco.at(0).contains(u"gravação recusada pelo teste"_s)) << errosBanco.at(0).toStdString();
    EXPECT_FALSE(errosBanco.at(0).contains(u"ERROR"_s)) << errosBanco.at(0).toStdString();
    EXPECT_FALSE(SharedDatabase().InTransaction());
    EXPECT_EQ(PrecosDoBanco(), QString());
}

// Items (1, 12) and (11, 2): removing the first and saving leaves the second's prices.
TEST_F(PrecosTest, RemovingAnItemDeletesItsOwnPricesOnly)
{
    Prepara(u"INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe) VALUES "
            u"('001', 1, '001', '   80', 1, 12, 5, '0'), ('001', 1, '001', '   80', 11, 2, 7, '0');"_s);
    Aba("tsTabelaPreco");
    Item(1, 12);
    dm->Grade->Delete();
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(PrecosDoBanco(), u"11/2 1 7.0000,11/2 2 -,11/2 3 -"_s);
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_gra WHERE filmat = '001' AND codmat = '   80'"_s), u"1"_s);
}

// A new item: its price rows wait in the cache (none in the database), its stock tab lists every
// branch; the typed price and stock parameter reach the database with the save, one row per
// table, branch and sub-stock (the branch rows the database made for the new item updated).
TEST_F(PrecosTest, ANewItemsPricesAndStockParametersAreStoredByTheSave)
{
    Prepara();
    Aba("tsItens");
    Clica("btInsereGrade");
    auto *grade = W<DBGrid>("gdGrade");
    EscolheNaCelula(grade, u"CODCOR"_s, u"2"_s);
    EscolheNaCelula(grade, u"CODTAM"_s, u"13"_s);
    DigitaNaCelula(grade, u"REFPRO"_s, u"TST80C"_s);
    EscolheNaCelula(grade, u"UNIDAD"_s, u"UN"_s);
    EscolheNaCelula(grade, u"UNIFOR"_s, u"UN"_s);
    respostas.Clear();   // the sales unit's warning, once per product

    Aba("tsTabelaPreco");
    EXPECT_EQ(dm->Preco->RecordCount(), 3);
    EXPECT_EQ(Coluna(2, 13, u"TABATV"_s), u"A,A,D"_s);
    EXPECT_EQ(Coluna(2, 13, u"CODMOE"_s), u"0,0,0"_s);
    EXPECT_EQ(Coluna(2, 13, u"REPLIC"_s), u"T,T,T"_s);
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_pre WHERE codcor = 2 AND codtam = 13 AND codmat = '   80'"_s), u"0"_s);
    Digita(u"VAREJO"_s, u"PRECOV"_s, u"12,5"_s);
    // showing the tab again appends nothing
    Aba("tsTabelaPreco");
    EXPECT_EQ(dm->Preco->RecordCount(), 3);

    Aba("tsEstoque");
    Query &s = *dm->qr_Estoque;
    QStringList filiais;
    for (s.First(); !s.Eof(); s.Next())
        filiais << s.FieldByName(u"NOMFIL"_s).AsString() + u"|"_s + s.FieldByName(u"CODMUL"_s).AsString() + u"|"_s
                       + s.FieldByName(u"FAZCMP"_s).AsString() + s.FieldByName(u"FLGATI"_s).AsString();
    EXPECT_EQ(filiais, (QStringList{u"001 (LOJA CENTRO - MATRIZ)|0|TT"_s, u"002 (LOJA CAMPINAS)|0|TT"_s,
                                    u"003 (LOJA SHOPPING (FECHADA)) --> Desativado|0|TT"_s}));
    ASSERT_TRUE(s.Locate(u"CODFIL"_s, u"002"_s));
    DigitaNaCelula(W<DBGrid>("gdestoque"), u"QTDMIN"_s, u"4"_s);

    FormularioErros();
    Clica("btOk");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(errosBanco.isEmpty()) << errosBanco.join(u" | "_s).toStdString();
    EXPECT_EQ(B(u"SELECT string_agg(codpre || ' ' || COALESCE(precov::text, '-'), ',' ORDER BY codpre) FROM tt_pre "
                u"WHERE filmat = '001' AND codmat = '   80' AND codcor = 2 AND codtam = 13"_s),
              u"1 12.5000,2 -,3 -"_s);
    EXPECT_EQ(B(u"SELECT count(*) || ' ' || count(DISTINCT (codfil, codmul)) FROM tt_sal "
                u"WHERE filmat = '001' AND codmat = '   80' AND codcor = 2 AND codtam = 13"_s),
              u"9 9"_s);
    EXPECT_EQ(B(u"SELECT string_agg(codfil || '/' || codmul, ',') FROM tt_sal WHERE filmat = '001' AND codmat = '   80' "
                u"AND codcor = 2 AND codtam = 13 AND qtdmin = 4"_s),
              u"002/0"_s);
}

// Price edits pending while a second station adds a price table: a failed save stores neither
// the edits nor the new table's rows; the next save stores both, none twice.
TEST_F(PrecosTest, PendingEditsAndATableAddedMeanwhileAreStoredOnceBySaveOnly)
{
    Prepara();
    Aba("tsTabelaPreco");
    Digita(u"VAREJO"_s, u"PRECOV"_s, u"21,9"_s);
    ASSERT_TRUE(dm->Preco->UpdatesPending());
    estacao->ExecuteDirect(u"INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo) VALUES "
                           u"('001', 4, 'BALCÃO', 'R', 0)"_s);
    suite->Exec(u"CREATE TRIGGER tg_falha BEFORE UPDATE ON tt_pro FOR EACH ROW EXECUTE FUNCTION teste_falha()"_s);
    FormularioErros();
    Clica("btOk");
    ASSERT_EQ(errosBanco.size(), 1);
    EXPECT_TRUE(tela->Edicao());
    EXPECT_EQ(B(u"SELECT count(*) FROM tt_pre WHERE filmat = '001' AND codmat = '   80' AND (codpre = 4 OR precov "
                u"IS NOT NULL)"_s),
              u"0"_s);

    suite->Exec(u"DROP TRIGGER tg_falha ON tt_pro"_s);
    errosBanco.clear();
    respostas.Clear();
    Clica("btOk");
    EXPECT_TRUE(errosBanco.isEmpty()) << errosBanco.join(u" | "_s).toStdString();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(PrecosDoBanco(), u"1/12 1 21.9000,1/12 2 -,1/12 3 -,1/12 4 -,11/2 1 -,11/2 2 -,11/2 3 -,11/2 4 -"_s);
}

// The keys of the stored rows are read again only when a row was written since: showing the tab
// again after another station wrote the rows of a table it added (nothing missing now) takes
// their keys, so the completion adds no cached row for them; the screen shows them at the next
// load, and a save writes them no second time.
TEST_F(PrecosTest, ShowingTheTabAgainTakesTheRowsAnotherStationWroteSince)
{
    Prepara();
    Item(1, 12);
    Aba("tsTabelaPreco");
    ASSERT_EQ(tela->ChavesPreco().size(), 6u);
    // again with nothing written since: the same keys
    Aba("tsTabelaPreco");
    EXPECT_EQ(tela->ChavesPreco().size(), 6u);

    estacao->ExecuteDirect(u"INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo) VALUES ('001', 4, 'BALCÃO', 'R', 0);"
                           u"INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, codmoe, flgest, deside)"
                           u" SELECT '001', 4, filmat, codmat, codcor, codtam, '0', 'T', 0 FROM tt_gra"
                           u"  WHERE filmat = '001' AND codmat = '   80'"_s);
    Aba("tsTabelaPreco");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(tela->ChavesPreco().size(), 8u);
    EXPECT_TRUE(tela->ChavesPreco().count({u"001"_s, 4, u"001"_s, u"   80"_s, 11, 2}));
    dm->Preco->SetFiltered(false);
    EXPECT_EQ(dm->Preco->RecordCount(), 6);
    EXPECT_FALSE(dm->Preco->UpdatesPending());

    respostas.Queue(mb::IDYES);
    Clica("btOk");
    EXPECT_FALSE(tela->Edicao()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(PrecosDoBanco(), u"1/12 1 -,1/12 2 -,1/12 3 -,1/12 4 -,11/2 1 -,11/2 2 -,11/2 3 -,11/2 4 -"_s);
}

// Two stations show the price tab of one product at once: the second station's insert waits for
// the first one's rows, passes over them, and both end with the same rows, without an error.
TEST_F(PrecosTest, TwoStationsShowingTheTabAtOnceEndWithTheSameRows)
{
    Prepara();
    const int pid = SharedDatabase().BackendPid();
    std::promise<void> inseriu;
    std::future<void> inserida = inseriu.get_future();
    testdb::OutraSessao outra(suite->Name(), [pid, &inseriu](Connection &c) {
        c.StartTransaction();
        c.ExecuteDirect(u"INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, codmoe, flgest, deside) "
                        u"VALUES ('001', 2, '001', '   80', 11, 2, '0', 'T', 0)"_s);
        inseriu.set_value();
        // the screen waits for this row: then it is committed
        Query espera(&c);
        espera.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"_s);
        espera.ParamByName(u"p"_s).SetValue(pid);
        for (;;) {
            espera.Open();
            const bool esperando = espera.Fields(0).AsInteger() > 0;
            espera.Close();
            if (esperando)
                break;
        }
        c.Commit();
        return u"ok"_s;
    });
    inserida.wait();
    Aba("tsTabelaPreco");
    EXPECT_EQ(outra.Resultado(), u"ok"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(PrecosDoBanco(), u"1/12 1 -,1/12 2 -,1/12 3 -,11/2 1 -,11/2 2 -,11/2 3 -"_s);
    // the screen shows the other station's row too, once
    EXPECT_EQ(tela->ChavesPreco().size(), 6u);
    dm->Preco->SetFiltered(false);
    EXPECT_EQ(dm->Preco->RecordCount(), 6);
}

// The stock tab: a branch without a row of the item is listed once with sub-stock 0, a
// deactivated one marked; "Filtrar estoque" with a sub-stock shows that sub-stock's rows of the
// item, unticked every sub-stock of the item. A stock row another station deleted is written
// again when its parameters change.
TEST_F(PrecosTest, TheStockTabListsEveryBranchAndFiltersBySubStock)
{
    Prepara(u"DELETE FROM tt_sal WHERE filmat = '001' AND codmat = '   80' AND codcor = 1 AND codtam = 12 "
            u"AND codfil IN ('002', '003');"_s);
    Item(1, 12);
    Aba("tsEstoque");
    Aba("tsEstoque");
    Query &s = *dm->qr_Estoque;
    QStringList linhas;
    for (s.First(); !s.Eof(); s.Next())
        linhas << s.FieldByName(u"CODFIL"_s).AsString() + u"/"_s + s.FieldByName(u"CODMUL"_s).AsString();
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{u"001/0"_s, u"001/1"_s, u"001/2"_s, u"002/0"_s, u"003/0"_s}));
    ASSERT_TRUE(s.Locate(u"CODFIL"_s, u"003"_s));
    EXPECT_EQ(s.FieldByName(u"NOMFIL"_s).AsString(), u"003 (LOJA SHOPPING (FECHADA)) --> Desativado"_s);

    auto *combo = W<QComboBox>("cbMultiploEstoque");
    const int mostruario = combo->findData(u"1"_s);
    ASSERT_GE(mostruario, 0);
    combo->setCurrentIndex(mostruario);
    W<QCheckBox>("cbMultiploEstoqueFiltra")->click();
    linhas.clear();
    for (s.First(); !s.Eof(); s.Next())
        linhas << s.FieldByName(u"CODFIL"_s).AsString() + u"/"_s + s.FieldByName(u"CODMUL"_s).AsString() + u" "_s
                      + s.FieldByName(u"CODCOR"_s).AsString();
    EXPECT_EQ(linhas, QStringList{u"001/1 1"_s});
    W<QCheckBox>("cbMultiploEstoqueFiltra")->click();
    EXPECT_EQ(s.RecordCount(), 5);

    // a row deleted by another station, then changed here: written again
    ASSERT_TRUE(s.Locate(u"CODFIL;CODMUL"_s, QVariantList{u"001"_s, 0}));
    DigitaNaCelula(W<DBGrid>("gdestoque"), u"LOCAL1"_s, u"A1"_s);
    estacao->ExecuteDirect(u"DELETE FROM tt_sal WHERE filmat = '001' AND codmat = '   80' AND codcor = 1 "
                           u"AND codtam = 12 AND codfil = '001' AND codmul = 0"_s);
    FormularioErros();
    Clica("btOk");
    EXPECT_TRUE(errosBanco.isEmpty()) << errosBanco.join(u" | "_s).toStdString();
    EXPECT_EQ(B(u"SELECT string_agg(codfil || '/' || codmul || ' ' || COALESCE(local1, '-') || ' ' || fazcmp || flgati "
                u"|| movest, ',' ORDER BY codfil, codmul) FROM tt_sal WHERE filmat = '001' AND codmat = '   80' "
                u"AND codcor = 1 AND codtam = 12"_s),
              u"001/0 A1 TTT,001/1 - TTT,001/2 - TTT,002/0 - TTT,003/0 - TTT"_s);
    // after the save the sub-stock box is unticked
    EXPECT_FALSE(W<QCheckBox>("cbMultiploEstoqueFiltra")->isChecked());
}

// The row's rule decides whether the grid is editable: a deactivated table's row and any row of
// an inactive item are read-only, whatever table comes last in description order.
TEST_F(PrecosTest, TheGridIsEditableOnActiveTablesOfActiveItems)
{
    Prepara();
    Item(1, 12);
    Aba("tsTabelaPreco");
    dm->Preco->First();
    EXPECT_FALSE(Precos()->ReadOnly()) << "the deactivated last table decided";
    dm->Preco->Last();
    EXPECT_TRUE(Precos()->ReadOnly());
    dm->Preco->First();
    EXPECT_FALSE(Precos()->ReadOnly());
    dm->Grade->Edit();
    dm->Grade->FieldByName(u"GRAATI"_s).SetAsString(u"F"_s);
    dm->Grade->Post();
    dm->Preco->Next();
    EXPECT_TRUE(Precos()->ReadOnly());
}

// The mark buttons and their menus: "Ativa" on every row, "Replicar" on active tables only; the
// current item or every item.
TEST_F(PrecosTest, TheColumnMarksTouchTheirRows)
{
    Prepara();
    Item(1, 12);
    Aba("tsTabelaPreco");
    struct Caso {
        const char *nome;
        std::function<void()> acao;
        QString ativa, replicar;   // item (1, 12) | item (11, 2)
    };
    const Caso casos[] = {
        {"unmark Ativa", [this] { Clica("btDesmarcaAtiva"); }, u"F,F,F|T,T,T"_s, u"T,T,T|T,T,T"_s},
        {"invert Ativa", [this] { Clica("btInvAtiva"); }, u"T,T,T|T,T,T"_s, u"T,T,T|T,T,T"_s},
        {"unmark Replicar here", [this] { Aciona("DesReplicarItem"); }, u"T,T,T|T,T,T"_s, u"F,F,T|T,T,T"_s},
        {"invert Replicar everywhere", [this] { Aciona("InvReplicarTodos"); }, u"T,T,T|T,T,T"_s, u"T,T,T|F,F,T"_s},
        {"unmark Ativa everywhere", [this] { Aciona("DesAtivaTodos"); }, u"F,F,F|F,F,F"_s, u"T,T,T|F,F,T"_s},
        {"mark Ativa here", [this] { Clica("btMarcaAtiva"); }, u"T,T,T|F,F,F"_s, u"T,T,T|F,F,T"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.acao();
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(QString(Coluna(1, 12, u"FLGEST"_s) + u"|"_s + Coluna(11, 2, u"FLGEST"_s)), c.ativa);
        EXPECT_EQ(QString(Coluna(1, 12, u"REPLIC"_s) + u"|"_s + Coluna(11, 2, u"REPLIC"_s)), c.replicar);
        EXPECT_EQ(dm->Preco->RecordCount(), 3);
        EXPECT_EQ(dm->Preco->FieldByName(u"CODCOR"_s).AsInteger(), 1);
    }
}

// Unticking "Replicar" of a table in one item unticks it in every item; the marked replication
// then passes that table over, the replication to all does not.
TEST_F(PrecosTest, TheReplicateMarkFollowsItsTableAndLimitsTheMarkedReplication)
{
    Prepara();
    Item(1, 12);
    Aba("tsTabelaPreco");
    Celula(u"ATACADO"_s, u"REPLIC"_s);
    Precos()->ToggleCheck(u"REPLIC"_s);
    EXPECT_EQ(QString(Coluna(1, 12, u"REPLIC"_s) + u"|"_s + Coluna(11, 2, u"REPLIC"_s)), u"F,T,T|F,T,T"_s);

    Digita(u"VAREJO"_s, u"MARKUP"_s, u"30"_s);
    Celula(u"VAREJO"_s, u"MARKUP"_s);
    tela->pmReplicar_gradePopup();
    EXPECT_TRUE(W<QToolButton>("tbReplicarvalor")->isEnabled());
    EXPECT_EQ(tela->findChild<QAction *>(u"Replicarparamarcados"_s)->text(),
              u"Replicar 'Markup' selecionado para marcados"_s);
    Aciona("Replicarparamarcados");
    EXPECT_EQ(QString(Coluna(1, 12, u"MARKUP"_s) + u"|"_s + Coluna(11, 2, u"MARKUP"_s)), u",30,|,30,"_s);
    Aciona("ReplicaremTodos");
    EXPECT_EQ(QString(Coluna(1, 12, u"MARKUP"_s) + u"|"_s + Coluna(11, 2, u"MARKUP"_s)), u"30,30,|30,30,"_s);

    // a column that cannot be replicated switches the menu off
    Celula(u"VAREJO"_s, u"FLGEST"_s);
    tela->pmReplicar_gradePopup();
    EXPECT_FALSE(W<QToolButton>("tbReplicarvalor")->isEnabled());
}

// The price replications: to every active table of the item (from the "Valor" column only), and
// the item's prices to every item table by table, a deactivated table's price kept; an item that
// lacks a row keeps its other prices.
TEST_F(PrecosTest, ThePriceReplications)
{
    Prepara(u"INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe) VALUES "
            u"('001', 3, '001', '   80', 11, 2, 99, '0');"_s);
    Item(1, 12);
    Aba("tsTabelaPreco");
    // from another column: refused
    Celula(u"VAREJO"_s, u"MARKUP"_s);
    Clica("btReplicaTodos");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Este valor não pode ser replicado"_s});
    EXPECT_EQ(respostas.Shown().last().caption, u"Atenção"_s);
    respostas.Clear();
    Clica("btReplicaMarcados");
    EXPECT_EQ(respostas.Texts(), QStringList{u"Este valor não pode ser replicado"_s});
    respostas.Clear();

    // the price of the second row copied to the row above it, the deactivated table untouched
    Digita(u"VAREJO"_s, u"PRECOV"_s, u"8"_s);
    Celula(u"VAREJO"_s, u"PRECOV"_s);
    Clica("btReplicaTodos");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(Coluna(1, 12, u"PRECOV"_s), u"8,8,"_s);
    EXPECT_EQ(Coluna(11, 2, u"PRECOV"_s), u",,99"_s);
    Digita(u"ATACADO"_s, u"PRECOV"_s, u"5"_s);

    Aciona("Replicarvalores1");
    EXPECT_EQ(Coluna(11, 2, u"PRECOV"_s), u"5,8,99"_s);
    EXPECT_EQ(Coluna(1, 12, u"PRECOV"_s), u"5,8,"_s);
    EXPECT_EQ(dm->Grade->RecNo(), 1);

    // a new item shows a table another station added while prices were pending; the stored
    // item, without that table's row on the screen, takes each table's own price
    Digita(u"VAREJO"_s, u"PRECOV"_s, u"7"_s);
    estacao->ExecuteDirect(u"INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo) VALUES "
                           u"('001', 4, 'BALCÃO', 'R', 0)"_s);
    Aba("tsItens");
    Clica("btInsereGrade");
    auto *grade = W<DBGrid>("gdGrade");
    EscolheNaCelula(grade, u"CODCOR"_s, u"2"_s);
    EscolheNaCelula(grade, u"CODTAM"_s, u"13"_s);
    DigitaNaCelula(grade, u"REFPRO"_s, u"TST80C"_s);
    EscolheNaCelula(grade, u"UNIDAD"_s, u"UN"_s);
    EscolheNaCelula(grade, u"UNIFOR"_s, u"UN"_s);
    respostas.Clear();   // the sales unit's warning, once per product
    Aba("tsTabelaPreco");
    EXPECT_EQ(Coluna(2, 13, u"DESPRE"_s), u"ATACADO,BALCÃO,VAREJO,ZZ PROMOÇÃO ANTIGA"_s);
    EXPECT_EQ(Coluna(11, 2, u"DESPRE"_s), u"ATACADO,VAREJO,ZZ PROMOÇÃO ANTIGA"_s);
    for (const auto &[tabela, preco] : {std::pair{u"ATACADO"_s, u"1"_s}, {u"BALCÃO"_s, u"2"_s}, {u"VAREJO"_s, u"3"_s}})
        Digita(tabela, u"PRECOV"_s, preco);
    Aciona("Replicarvalores1");
    EXPECT_EQ(Coluna(11, 2, u"PRECOV"_s), u"1,3,99"_s);
    EXPECT_EQ(Coluna(1, 12, u"PRECOV"_s), u"1,3,"_s);
}

// Without permission 70 every price column is grey, and every command refuses with the message,
// the rows unchanged.
TEST_F(PrecosTest, WithoutPermission70EveryPriceCommandRefuses)
{
    PermissoesSessao.clearBit(69);
    Prepara();
    Item(1, 12);
    Aba("tsTabelaPreco");
    for (const char *campo : {"PRECOV", "FLGEST", "REPLIC", "MARKUP", "CODMOE"})
        EXPECT_EQ(Precos()->CellColors(0, Precos()->ColumnIndex(QString::fromLatin1(campo)), false).background,
                  CorDesabilitado())
            << campo;
    const auto estado = [this] {
        QString e;
        for (const QString &c : {u"FLGEST"_s, u"REPLIC"_s, u"PRECOV"_s, u"MARKUP"_s})
            e += QString(Coluna(1, 12, c) + u"|"_s + Coluna(11, 2, c) + u";"_s);
        return e;
    };
    const QString antes = estado();
    struct Caso {
        const char *nome;
        std::function<void()> acao;
    };
    const Caso casos[] = {
        {"mark", [this] { Clica("btMarcaAtiva"); }},
        {"unmark", [this] { Clica("btDesmarcaAtiva"); }},
        {"invert", [this] { Clica("btInvAtiva"); }},
        {"unmark Replicar everywhere", [this] { Aciona("DesReplicarTodos"); }},
        {"replicate the price",
         [this] {
             Celula(u"VAREJO"_s, u"PRECOV"_s);
             Clica("btReplicaTodos");
         }},
        {"replicate to all", [this] { Aciona("ReplicaremTodos"); }},
        {"replicate to the marked", [this] { Aciona("Replicarparamarcados"); }},
        {"replicate the values", [this] { Aciona("Replicarvalores1"); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        respostas.Clear();
        Celula(u"VAREJO"_s, u"PRECOV"_s);
        c.acao();
        EXPECT_EQ(respostas.Texts(), QStringList{kSemPermissao});
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso Permissão"_s);
        EXPECT_EQ(estado(), antes);
    }
}

// A markup outside 0% to 99% of a price row or a grade item is reported and kept.
TEST_F(PrecosTest, AMarkupOutsideItsRangeIsReportedAndKept)
{
    Prepara();
    Item(1, 12);
    Aba("tsTabelaPreco");
    struct Caso {
        QString digitado;
        bool aviso;
        double valor;
    };
    const Caso casos[] = {{u"99"_s, false, 99}, {u"99,01"_s, true, 99.01}, {u"-0,01"_s, true, -0.01}, {u"0"_s, false, 0}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        respostas.Clear();
        Digita(u"VAREJO"_s, u"MARKUP"_s, c.digitado);
        EXPECT_EQ(respostas.Texts(), c.aviso ? QStringList{u"O valor válido para Markup é de 0% a 99%."_s} : QStringList{});
        if (c.aviso)
            EXPECT_EQ(respostas.Shown().value(0).caption, u"Informação"_s);
        ASSERT_TRUE(dm->Preco->Locate(u"DESPRE"_s, u"VAREJO"_s));
        EXPECT_DOUBLE_EQ(dm->Preco->FieldByName(u"MARKUP"_s).AsFloat(), c.valor);
    }
    // the grade item's markup, on the items tab
    Aba("tsItens");
    respostas.Clear();
    DigitaNaCelula(W<DBGrid>("gdGrade"), u"MARKUP"_s, u"150"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"O valor válido para Markup é de 0% a 99%."_s});
    EXPECT_DOUBLE_EQ(dm->Grade->FieldByName(u"MARKUP"_s).AsFloat(), 150);
}

// The three grids with their columns and titles, and the tabs as a user sees them.
TEST_F(PrecosTest, ThePriceStockAndCostGrids)
{
    // a purchase of the item (1, 12) today: 4 units for 100,00, replacement cost 26,50
    Prepara(uR"(
INSERT INTO tt_com (codfil, sequen, filfor, codfor, datcmp, datope) VALUES
  ('001', '      8001', '001', '   101', date_trunc('day', localtimestamp(0)), date_trunc('day', localtimestamp(0)));
INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, cusrep) VALUES
  ('001', '      8001', 1, '001', '   80', 1, 12, 4, 100, 26.5);
INSERT INTO tr_mov (codfil, codmul, filmat, codmat, codcor, codtam, datmov, qtdcom, vlrcom, filico, seqico, numico)
VALUES ('001', 0, '001', '   80', 1, 12, date_trunc('day', localtimestamp(0)), 4, 100, '001', '      8001', 1)
ON CONFLICT (codfil, codmul, filmat, codmat, codcor, codtam, datmov)
DO UPDATE SET filico = '001', seqico = '      8001', numico = 1;)"_s);
    Item(1, 12);
    Aba("tsTabelaPreco");
    const auto campos = [](DBGrid *g) {
        QStringList c;
        for (const GridColumn &col : g->Columns())
            c << col.fieldName + u"="_s + col.title;
        return c;
    };
    EXPECT_EQ(campos(Precos()),
              (QStringList{u"REPLIC=Replicar"_s, u"DESPRE=Tabela"_s, u"PRECOV=Valor"_s, u"CODMOE=Moeda"_s,
                           u"FLGEST=Ativa"_s, u"DESMAX=Desconto~Máximo (%)"_s, u"DESIDE=Desconto~Ideal (%)"_s,
                           u"MULTIP=Multiplicador"_s, u"MARKUP=Markup"_s, u"PERLUC=% Lucro"_s}));
    // the currency cells show the currency list's names
    EXPECT_EQ(Precos()->ColumnKind(Precos()->ColumnIndex(u"CODMOE"_s)), GridColumnKind::Combo);
    EXPECT_EQ(Precos()->ComboItems(Precos()->ColumnIndex(u"CODMOE"_s)).size(), W<QComboBox>("cbCODMOE")->count());
    Digita(u"VAREJO"_s, u"PRECOV"_s, u"19,9"_s);
    SalvaTela(tela, u"produto_precos"_s);
    Aba("tsEstoque");
    EXPECT_EQ(campos(W<DBGrid>("gdestoque")).first(), u"NOMFIL=Filial"_s);
    EXPECT_EQ(campos(W<DBGrid>("gdestoque")).last(), u"FLGATI=Ativo na Filial?"_s);
    EXPECT_EQ(W<DBGrid>("gdestoque")->ColumnKind(W<DBGrid>("gdestoque")->ColumnIndex(u"FAZCMP"_s)),
              GridColumnKind::CheckBox);
    SalvaTela(tela, u"produto_estoque"_s);
    W<QTabWidget>("pcGrade")->setCurrentWidget(W<QWidget>("CUSTO"));
    EXPECT_EQ(campos(W<DBGrid>("GridVarCusto")),
              (QStringList{u"CODFIL=Filial"_s, u"CODCLI=Código"_s, u"NOMCLI=Fornecedor"_s, u"DESMUL=Estoque"_s,
                           u"DATMOV=Data"_s, u"CUSFRE=Custo de~Frete"_s, u"PRECOM=Preço de~Compra"_s,
                           u"CUSREP=Custo de~Reposição"_s}));
    EXPECT_TRUE(W<DBGrid>("GridVarCusto")->ReadOnly());
    Query &custo = *dm->qrCusto;
    ASSERT_EQ(custo.RecordCount(), 1);
    EXPECT_EQ(custo.FieldByName(u"CODCLI"_s).AsString(), u"   101"_s);
    EXPECT_DOUBLE_EQ(custo.FieldByName(u"PRECOM"_s).AsFloat(), 25);
    EXPECT_DOUBLE_EQ(custo.FieldByName(u"CUSREP"_s).AsFloat(), 26.5);
    SalvaTela(tela, u"produto_custos"_s);
}

} // namespace
} // namespace produto
