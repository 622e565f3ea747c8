// The lot frame on the demo lots of one grade item: lots without a positive total hidden while
// the box is ticked, inactive lots never, zero sub-stock rows never, balances following the
// current lot, and a failing query reported and aborted.
#include "foundation/ljufnger_dialeto.h"
#include "lookups/ljflotpsq.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <QCheckBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList Coluna(Query &q, const QString &campo)
{
    QStringList valores;
    const int marca = q.RecNo();
    for (q.First(); !q.Eof(); q.Next())
        valores << q.FieldByName(campo).AsString().trimmed();
    q.SetRecNo(marca);
    return valores;
}

}  // namespace

class LotesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"lotes_frame"_s);
        for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_parceiros.sql",
                                    "db/demo/121_compras.sql", "db/demo/122_classificacoes_similares_lotes.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override { DefineTipoBanco(1); }
    void TearDown() override { DefineTipoBanco(0); }

    static DatabaseSuite *suite;
    ScriptedAnswerer respostas;
};
DatabaseSuite *LotesTest::suite = nullptr;

TEST_F(LotesTest, PositiveBalanceFilterAndBalancesOfTheCurrentLot)
{
    TfreLotes frame(suite->Db());
    frame.CarregaLotes(u"001"_s, u"    1"_s, u"1"_s, u"11"_s);
    Query &lotes = frame.qr_Lote();
    Query &saldos = frame.qr_SaldoLote();
    EXPECT_TRUE(frame.ck_SomenteSaldoPositivo()->isChecked());
    EXPECT_EQ(Coluna(lotes, u"NUMLOT"_s), QStringList{u"L-A"_s});   // zero, negative and inactive left out
    // L-A: two sub-stocks with balance; its zero row never shows
    EXPECT_EQ(Coluna(saldos, u"QTDEST"_s).size(), 2);
    EXPECT_FALSE(Coluna(saldos, u"QTDEST"_s).contains(u"0"_s));

    QTest::mouseClick(frame.ck_SomenteSaldoPositivo(), Qt::LeftButton);   // unticked: every active lot
    QStringList todos = Coluna(lotes, u"NUMLOT"_s);
    todos.sort();
    EXPECT_EQ(todos, (QStringList{u"L-A"_s, u"L-N"_s, u"L-Z"_s}));

    // moving to another lot reloads its balances
    for (lotes.First(); !lotes.Eof(); lotes.Next()) {
        const QString lote = lotes.FieldByName(u"NUMLOT"_s).AsString();
        const QStringList qtd = Coluna(saldos, u"QTDEST"_s);
        if (lote == u"L-Z"_s)
            EXPECT_TRUE(qtd.isEmpty()) << "a zero sub-stock row never shows";
        else if (lote == u"L-N"_s)
            EXPECT_EQ(qtd.size(), 1);
        else
            EXPECT_EQ(qtd.size(), 2);
    }
    EXPECT_TRUE(respostas.Texts().isEmpty());
}

TEST_F(LotesTest, QueryErrorIsReportedAndAborts)
{
    TfreLotes frame(suite->Db());
    frame.qr_Lote().SQL().Add(u"AND NAO_EXISTE = 1"_s);
    EXPECT_THROW(frame.CarregaLotes(u"001"_s, u"    1"_s, u"1"_s, u"11"_s), EAbort);
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().first().startsWith(u"Não foi possível abrir a consulta. Erro: "_s));
}
