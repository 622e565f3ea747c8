// The two frames that explain the stock that is not free, on the real server: the documents
// holding a reservation of an item (reserving DAV items and pending sale items after the
// configured cut-off day; a sale without an ECF number still shows its document) and the
// quantity committed to future deliveries per branch and nature, one column per active
// sub-stock (a negative code written with "_").
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljfreorigemreservas.h"
#include "stock/ljfresaldonatureza.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/testdb.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
DatabaseSuite *suite = nullptr;
}

class FramesEstoqueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"frames_estoque"_s);
        for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        // CAM100-PT-P: a DAV reserving 2 yesterday, one reserving 5 before the cut-off day; a sale
        // reserving in 002 with 3 pending of which 1 for a future delivery, without an ECF
        // number; a sale whose pending quantity is all for the future.
        suite->Exec(u"UPDATE tt_cfg SET ignora_reserva = current_date - 30;"
                    "INSERT INTO td_nat (codtab, nature, natfud) VALUES (5102, 'VENDA DE MERCADORIA', 5102)"
                    " ON CONFLICT (codtab) DO UPDATE SET natfud = 5102;"
                    "INSERT INTO td_mul (codtab, desmul, mulati) VALUES (-1, 'NEGATIVO', 'T');"
                    "INSERT INTO tt_cli (filcli, codcli, nomcli, ultnom, flgtip) VALUES"
                    " ('001', '   901', 'ANA', 'SOUZA', 0), ('001', '   902', 'COMERCIAL XYZ LTDA', 'XYZ', 1);"
                    "INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filven, codven, ped_em) VALUES"
                    " ('001', 'O', '00000901', 'R', '001', '   901', '001', '     3', localtimestamp(0) - interval '1 day'),"
                    " ('001', 'O', '00000902', 'R', '001', '   902', '001', '     3', localtimestamp(0) - interval '40 days');"
                    "INSERT INTO tt_ior (codfil, tipped, numped, numite, ordite, filmat, codmat, codcor, codtam, qtdite,"
                    " vlrite, flgest) VALUES"
                    " ('001', 'O', '00000901', 1, 1, '001', '    1', 1, 11, 2, 49.90, 'R'),"
                    " ('001', 'O', '00000902', 1, 1, '001', '    1', 1, 11, 5, 49.90, 'R');"
                    "INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filven, codven, filcli,"
                    " codcli, codnat) VALUES"
                    " ('001', '      9001', NULL, '1', '  9001', localtimestamp(0) - interval '1 day', 'A', '001', '     3',"
                    " '001', '   902', 5102),"
                    " ('001', '      9002', '001', '1', '  9002', localtimestamp(0) - interval '1 day', 'A', '001', '     3',"
                    " '001', '   901', 5102);"
                    "INSERT INTO tt_ive (codfil, sequen, numite, ven_dathor, filmat, codmat, codcor, codtam, codmul, filres,"
                    " sitmov, lanest, qtdmov, qtdpen, qtdfut) VALUES"
                    " ('001', '      9001', 1, localtimestamp(0) - interval '1 day', '001', '    1', 1, 11, 0, '002',"
                    " 'N', 'R', 3, 3, 1),"
                    " ('001', '      9002', 1, localtimestamp(0) - interval '1 day', '001', '    1', 1, 11, 0, NULL,"
                    " 'N', 'R', 4, 4, 4)"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override { InicializaSessao(); }
};

TEST_F(FramesEstoqueTest, ReservationOriginsListDavsAndPendingSalesAfterTheCutOff)
{
    ScriptedAnswerer respostas;
    TfreOrigemReservas frame;
    frame.resize(900, 300);
    frame.show();
    frame.CarregaOrigemReservas(u"001"_s, u"    1"_s, u"1"_s, u"11"_s);
    Query &q = *frame.qr_Consulta;
    ASSERT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(q.FieldByName(u"Filial"_s).AsString(), u"001"_s);
    EXPECT_EQ(q.FieldByName(u"Documento"_s).AsString(), u"001/00000901"_s);
    EXPECT_EQ(q.FieldByName(u"Tipo"_s).AsString(), u"Orçamento"_s);
    EXPECT_DOUBLE_EQ(q.FieldByName(u"Quantidade"_s).AsFloat(), 2);
    EXPECT_EQ(q.FieldByName(u"Cliente"_s).AsString(), u"ANA SOUZA"_s);
    q.Next();
    EXPECT_EQ(q.FieldByName(u"Filial"_s).AsString(), u"002"_s);
    // the sale without an ECF number keeps its document text
    EXPECT_EQ(q.FieldByName(u"Documento"_s).AsString(), u"001/1--9001"_s);
    EXPECT_EQ(q.FieldByName(u"Tipo"_s).AsString(), u"VENDA DE MERCADORIA"_s);
    EXPECT_DOUBLE_EQ(q.FieldByName(u"Quantidade"_s).AsFloat(), 2);
    EXPECT_EQ(q.FieldByName(u"Cliente"_s).AsString(), u"COMERCIAL XYZ LTDA"_s);
    SalvaTela(&frame, u"origem_reservas"_s);

    // without a cut-off day the old DAV shows too
    suite->Exec(u"UPDATE tt_cfg SET ignora_reserva = NULL"_s);
    frame.CarregaOrigemReservas(u"001"_s, u"    1"_s, u"1"_s, u"11"_s);
    EXPECT_EQ(q.RecordCount(), 3);
    suite->Exec(u"UPDATE tt_cfg SET ignora_reserva = current_date - 30"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

TEST_F(FramesEstoqueTest, CommittedStockPerNatureHasAColumnPerActiveSubStock)
{
    ScriptedAnswerer respostas;
    TfreSaldoNatureza frame;
    frame.resize(900, 300);
    frame.show();
    frame.CarregaSaldoNatureza(u"CAM100-PT-P"_s);
    Query &q = *frame.qr_ConsultaFinal;
    ASSERT_NE(q.FindField(u"T__1"_s), nullptr);
    ASSERT_NE(q.FindField(u"T_0"_s), nullptr);
    // the 1 for the future of the sale reserving in 002, and the 4 of the other sale in 001
    ASSERT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(q.FieldByName(u"CODFIL"_s).AsString(), u"001"_s);
    EXPECT_DOUBLE_EQ(q.FieldByName(u"T_0"_s).AsFloat(), 4);
    q.Next();
    EXPECT_EQ(q.FieldByName(u"CODFIL"_s).AsString(), u"002"_s);
    EXPECT_EQ(q.FieldByName(u"NATUREZA"_s).AsString(), u"VENDA DE MERCADORIA"_s);
    EXPECT_DOUBLE_EQ(q.FieldByName(u"T_0"_s).AsFloat(), 1);
    EXPECT_DOUBLE_EQ(q.FieldByName(u"T__1"_s).AsFloat(), 0);
    DBGrid *grade = frame.findChild<DBGrid *>(u"gd_Saldos"_s);
    QStringList titulos;
    for (const GridColumn &c : grade->Columns())
        titulos << c.title;
    EXPECT_EQ(titulos.mid(0, 2), (QStringList{u"Filial"_s, u"Natureza"_s}));
    EXPECT_TRUE(titulos.contains(u"NEGATIVO"_s));
    EXPECT_TRUE(titulos.contains(u"ESTOQUE PRINCIPAL"_s));
    SalvaTela(&frame, u"saldo_natureza"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}
