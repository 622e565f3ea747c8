// The batch data module on the real server: a new batch written with one zero balance row per
// active branch and sub-stock of its item, the balance columns of the grid, the discount
// percentage rule under any locale, and the refusals that keep the batch's edits: the same
// batch registered by two stations at once, a batch changed elsewhere since it was loaded, a
// number already in use, and a failed save that writes nothing.
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "foundation/ljfmsger.h"
#include "platform/answerer.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfabricaformularios.h"
#include "stock/ljdlote.h"
#include "stock/stock_forms.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/outrasessao.h"
#include "support/testdb.h"
#include "support/linhas_sql.h"

#include <gtest/gtest.h>
#include <future>
#include <QDialog>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
DatabaseSuite *suite = nullptr;
}

class LoteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"cadastro_lote"_s);
        for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        // Inactive sub-stocks, which a new batch gets no balance row in: two active remain.
        suite->Exec(u"INSERT INTO td_mul (codtab, desmul, mulati) VALUES (9, 'DESATIVADO', 'F');"
                    "UPDATE td_mul SET mulati = 'F' WHERE codtab = 2"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        outra.Open(testdb::params(suite->Name()));
        dm = std::make_unique<TdmLote>(suite->Db());
    }
    void TearDown() override
    {
        dm.reset();
        outra.Close();
    }
    // A product of one grade item kept by batch, with balance rows in branches 001 and 002,
    // sub-stocks 0 and 1 (and the inactive 9); 3 units in 001/0.
    static void Produto(const QString &codmat)
    {
        const QString c = codmat.rightJustified(5);
        suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad, usalot)"
                    " VALUES ('001', '%1', 'PRODUTO LOTE', 'TESTE', 'LOT%2', 2, '0', 'UN', 'T');"
                    "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '%1', 100, 100, 'LOT%2');"
                    "SELECT trava_saldo(f, '001', '%1', 100, 100, m) FROM (VALUES ('001'), ('002')) a(f),"
                    " (VALUES (0), (1), (9)) b(m);"
                    "INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan,"
                    " docume) VALUES ('001', '001', '%1', 100, 100, 0, localtimestamp(0), 3, 30, 3, 'INICIAL')"_s
                        .arg(c, codmat));
    }
    // A stored batch of supplier 101 for the product, with a balance row in 001/0.
    static void LoteGravado(const QString &codmat, const QString &seq, const QString &numlot, double qtd = 0)
    {
        suite->Exec(u"INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot)"
                    " VALUES ('001', '%1', '001', '%2', 100, 100, '001', '   101', '%3');"
                    "INSERT INTO tt_slt (codfil, codmul, fillot, seqlot, qtdest) VALUES ('001', 0, '001', '%1', %4)"_s
                        .arg(seq, codmat.rightJustified(5), numlot)
                        .arg(qtd));
    }
    // The new batch as the dialog prepares it.
    void Novo(const QString &codmat, const QString &numlot)
    {
        ASSERT_TRUE(dm->AbreGrade(u"LOT"_s + codmat));
        dm->AbreLote(u"001"_s, u"   101"_s, u"001"_s, codmat.rightJustified(5), 100, 100, numlot);
        ASSERT_TRUE(dm->Lote().IsEmpty());
        dm->NovoLote(u"001"_s, u"001"_s, u"   101"_s, numlot);
        dm->AbreSaldos();
    }
    void Carrega(const QString &codmat, const QString &numlot)
    {
        dm->AbreLote(u"001"_s, u"   101"_s, u"001"_s, codmat.rightJustified(5), 100, 100, numlot);
        ASSERT_FALSE(dm->Lote().IsEmpty());
        dm->AbreSaldos();
    }
    QStringList Le(const QString &sql) { return LinhasSql(outra, sql); }
    QStringList Lotes(const QString &codmat)
    {
        return Le(u"SELECT numlot, tonali, tamanh FROM tt_lot WHERE codmat = '%1' ORDER BY numlot"_s.arg(codmat.rightJustified(5)));
    }

    Connection outra{u"OutraEstacaoLote"_s};
    ScriptedAnswerer respostas;
    std::unique_ptr<TdmLote> dm;
};

TEST_F(LoteTest, ANewBatchWritesOneBatchAndAZeroBalancePerActiveBranchAndSubStock)
{
    Produto(u"950"_s);
    LoteGravado(u"950"_s, u"9500"_s, u"OUTRO"_s, 1);   // another active batch holds 1 in 001/0
    Novo(u"950"_s, u" L-950 "_s);
    Query &s = dm->qr_SaldoLote();
    QStringList saldos;
    for (s.First(); !s.Eof(); s.Next())
        saldos << u"%1/%2 %3 %4 %5 %6"_s.arg(s.FieldByName(u"CODFIL"_s).AsString(), s.FieldByName(u"CODMUL"_s).AsString())
                      .arg(s.FieldByName(u"QTDEST"_s).AsFloat())
                      .arg(s.FieldByName(u"SAL_QTDEST"_s).AsFloat())
                      .arg(s.FieldByName(u"SLT2_QTDEST"_s).AsFloat())
                      .arg(s.FieldByName(u"DIF_QTDEST"_s).AsFloat());
    // "Sem Lote Definido": the total less the other active batches (less this one's 0).
    EXPECT_EQ(saldos, (QStringList{u"001/0 0 3 1 2"_s, u"001/1 0 0 0 0"_s, u"002/0 0 0 0 0"_s, u"002/1 0 0 0 0"_s}));
    const QStringList lancamentos = Le(u"SELECT count(*) FROM tt_lan"_s);
    ASSERT_TRUE(dm->GravaLote());
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Le(u"SELECT numlot, qtdini::float8, qtdest::float8, flgpon, lotati, filfor, codfor FROM tt_lot"
                 " WHERE codmat = '  950' AND numlot <> 'OUTRO'"_s),
              QStringList{u"L-950|0|0|F|T|001|   101"_s});
    EXPECT_EQ(Le(u"SELECT slt.codfil, slt.codmul, slt.qtdest::float8, slt.reserv::float8 FROM tt_slt slt"
                 " JOIN tt_lot lot ON lot.codfil = slt.fillot AND lot.sequen = slt.seqlot"
                 " WHERE lot.numlot = 'L-950' ORDER BY 1, 2"_s),
              (QStringList{u"001|0|0|0"_s, u"001|1|0|0"_s, u"002|0|0|0"_s, u"002|1|0|0"_s}));
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_lan"_s), lancamentos);   // no stock entry
    // The balance rows carry the batch key now, and a second save writes nothing twice.
    s.First();
    EXPECT_EQ(s.FieldByName(u"SEQLOT"_s).AsString(), dm->Lote().FieldByName(u"SEQUEN"_s).AsString());
    dm->Lote().Edit();
    dm->Lote().FieldByName(u"TONALI"_s).SetAsString(u"ESCURA"_s);
    ASSERT_TRUE(dm->GravaLote());
    EXPECT_EQ(Lotes(u"950"_s), (QStringList{u"L-950|ESCURA|"_s, u"OUTRO||"_s}));
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_slt WHERE seqlot = '%1'"_s.arg(dm->Lote().FieldByName(u"SEQUEN"_s).AsString())),
              QStringList{u"4"_s});
}

TEST_F(LoteTest, TwoStationsRegisteringOneNumberGetOneBatch)
{
    Produto(u"951"_s);
    Novo(u"951"_s, u"L-951"_s);
    // The other station registers the same number and holds its transaction until this
    // station's save waits for it.
    const int pid = suite->Db().BackendPid();
    auto pronto = std::make_shared<std::promise<void>>();
    std::future<void> gravou = pronto->get_future();
    testdb::OutraSessao outraEstacao(suite->Name(), [=](Connection &c) {
        c.StartTransaction();
        c.ExecuteDirect(u"INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot)"
                        " VALUES ('002', '9510', '001', '  951', 100, 100, '001', '   101', 'L-951')"_s);
        pronto->set_value();
        for (;;) {
            Query q(&c);
            q.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"_s);
            q.ParamByName(u"p"_s).SetValue(pid);
            q.Open();
            if (q.Fields(0).AsInteger() > 0)
                break;
        }
        c.Commit();
        return u"ok"_s;
    });
    gravou.wait();
    EXPECT_FALSE(dm->GravaLote());
    EXPECT_EQ(outraEstacao.Resultado(), u"ok"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{TdmLote::kLoteDuplicado});
    EXPECT_EQ(Le(u"SELECT codfil, numlot FROM tt_lot WHERE codmat = '  951'"_s), QStringList{u"002|L-951"_s});
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_slt slt JOIN tt_lot lot ON lot.codfil = slt.fillot AND lot.sequen = slt.seqlot"
                 " WHERE lot.codmat = '  951'"_s),
              QStringList{u"0"_s});
    EXPECT_TRUE(dm->Lote().FieldByName(u"SEQUEN"_s).IsNull());   // still the new batch on screen
    EXPECT_FALSE(suite->Db().InTransaction());
}

TEST_F(LoteTest, ABatchChangedElsewhereSinceLoadingIsRefusedAndTheEditsKept)
{
    Produto(u"952"_s);
    LoteGravado(u"952"_s, u"9520"_s, u"L-952"_s);
    Carrega(u"952"_s, u"L-952"_s);
    outra.ExecuteDirect(u"UPDATE tt_lot SET tonali = 'CLARA' WHERE sequen = '9520'"_s);
    dm->Lote().Edit();
    dm->Lote().FieldByName(u"TAMANH"_s).SetAsString(u"GRANDE"_s);
    EXPECT_FALSE(dm->GravaLote());
    EXPECT_EQ(respostas.Texts(), QStringList{TdmLote::kLoteAlterado});
    EXPECT_EQ(Lotes(u"952"_s), QStringList{u"L-952|CLARA|"_s});
    EXPECT_EQ(dm->Lote().FieldByName(u"TAMANH"_s).AsString(), u"GRANDE"_s);
    // Loaded again, the change goes through.
    respostas.Clear();
    Carrega(u"952"_s, u"L-952"_s);
    dm->Lote().Edit();
    dm->Lote().FieldByName(u"TAMANH"_s).SetAsString(u"GRANDE"_s);
    EXPECT_TRUE(dm->GravaLote());
    EXPECT_EQ(Lotes(u"952"_s), QStringList{u"L-952|CLARA|GRANDE"_s});
}

TEST_F(LoteTest, ANumberAlreadyInUseAndAFailedSaveWriteNothing)
{
    Produto(u"953"_s);
    LoteGravado(u"953"_s, u"9530"_s, u"L-1"_s);
    LoteGravado(u"953"_s, u"9531"_s, u"L-2"_s);
    Carrega(u"953"_s, u"L-1"_s);
    dm->Lote().Edit();
    dm->Lote().FieldByName(u"NUMLOT"_s).SetAsString(u"L-2"_s);
    EXPECT_FALSE(dm->GravaLote());
    EXPECT_EQ(respostas.Texts(), QStringList{u"Número de lote já cadastrado."_s});
    EXPECT_EQ(Lotes(u"953"_s), (QStringList{u"L-1||"_s, u"L-2||"_s}));
    EXPECT_EQ(dm->Lote().FieldByName(u"NUMLOT"_s).AsString(), u"L-2"_s);

    // A balance row that cannot be written: neither the batch nor any balance is kept.
    respostas.Clear();
    suite->Exec(u"CREATE FUNCTION teste_falha_slt() RETURNS trigger LANGUAGE plpgsql AS $$"
                " BEGIN IF NEW.codfil = '002' THEN RAISE EXCEPTION 'falha de teste'; END IF; RETURN NEW; END $$;"
                "CREATE TRIGGER tg_teste_falha_slt BEFORE INSERT ON tt_slt FOR EACH ROW"
                " EXECUTE FUNCTION teste_falha_slt()"_s);
    Novo(u"953"_s, u"L-3"_s);
    EXPECT_FALSE(dm->GravaLote());
    suite->Exec(u"DROP TRIGGER tg_teste_falha_slt ON tt_slt; DROP FUNCTION teste_falha_slt()"_s);
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().first().startsWith(u"Erro ao gravar lote:\r\n"_s));
    EXPECT_EQ(respostas.Shown().first().caption, u"Erro"_s);
    EXPECT_EQ(Lotes(u"953"_s), (QStringList{u"L-1||"_s, u"L-2||"_s}));
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_slt slt JOIN tt_lot lot ON lot.codfil = slt.fillot AND lot.sequen = slt.seqlot"
                 " WHERE lot.codmat = '  953'"_s),
              QStringList{u"2"_s});   // the stored batches' own
    // Saved again without the fault: one batch, its four balances.
    EXPECT_TRUE(dm->GravaLote());
    EXPECT_EQ(Lotes(u"953"_s), (QStringList{u"L-1||"_s, u"L-2||"_s, u"L-3||"_s}));
}

TEST_F(LoteTest, AServerErrorOfTheSaveGoesThroughTheErrorFormInPortuguese)
{
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    QStringList mostrados;
    SetModalRunner([&](QDialog &d) {
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
            mostrados << f->TextoExibido();
        return int(QDialog::Accepted);
    });
    const QStringList antes = Lotes(u"953"_s);
    // the store's dictionary names the batch table and its number
    suite->Exec(u"INSERT INTO tt_arq (codtab, path, nomtab) VALUES ('LOT', 'TT_LOT', 'Lotes') ON CONFLICT DO NOTHING;"
                " INSERT INTO tt_lay (codtab, nomcpo, nomusu, expres, tipcpo, tamcpo, numdec, codgru, sequen)"
                " VALUES ('LOT', 'NUMLOT', 'Número do Lote', 'NUMLOT', 'C', 20, NULL, 1, 1) ON CONFLICT DO NOTHING"_s);
    suite->Exec(u"ALTER TABLE tt_lot ADD CONSTRAINT ck_lot_numlot CHECK (numlot <> 'L-9')"_s);
    Novo(u"953"_s, u"L-9"_s);
    EXPECT_FALSE(dm->GravaLote());
    SetModalRunner(nullptr);
    suite->Exec(u"ALTER TABLE tt_lot DROP CONSTRAINT ck_lot_numlot"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_TRUE(mostrados.first().startsWith(u"Erro ao gravar lote:"_s)) << mostrados.first().toStdString();
    EXPECT_TRUE(mostrados.first().contains(u"\"Número do Lote\""_s)) << mostrados.first().toStdString();
    EXPECT_FALSE(mostrados.first().contains(u"violates"_s)) << mostrados.first().toStdString();
    EXPECT_EQ(Lotes(u"953"_s), antes);
}

TEST(PercentualAbatimento, ReadWithADecimalCommaWhateverTheLocale)
{
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        const char *texto;
        bool valido;
    } casos[] = {
        {"", true},      {"  ", true},     {"12,34", true},  {"0", true},     {"100", true},
        {"12,345", false}, {"101", false},
        // as the edit's field reads it: a point before two decimals is the comma, before three
        // it groups thousands
        {"12.34", true}, {"0.250", true}, {"1.234", false}, {"1e3", true},   // "1e3" unreadable: 0
        {"-1", false},   {"abc", true},    // unreadable counts as 0
        {"100,00", true}, {"100,01", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TdmLote::PercentualValido(QString::fromUtf8(c.texto)), c.valido) << c.texto;
    QLocale::setDefault(anterior);
}

TEST(RegistroLote, TheDataModuleIsRegisteredForTheStartUp)
{
    RegisterStockForms();
    EXPECT_TRUE(ObjetoRegistrado(u"dmLote"_s));
}
