// The purchase order's data module on the real server: the header's and items' computed
// columns (with and without the sales statistics, which are not computed when not asked), the
// order number as stored, one prepared statement for every order's items, the update objects
// writing exactly their columns on one row by the key read (the header only while nobody saved
// it since), the other datasets, the new item's ICMS and IPI, the item discount's messages, the
// month titles and the item detail.
#include "fixture_pedidos.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "purchasing/ljdcdped.h"
#include "purchasing/purchasing_forms.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/testdb.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <variant>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Shared by the fixture class and the free function below, and valid only between SetUpTestSuite
// and TearDownTestSuite. Rows a test commits stay for the tests after it, which is why several
// begin by deleting what they are about to write.
DatabaseSuite *suite = nullptr;

// What a field should hold: NULL, a text or a number.
struct Nulo {};
using Esperado = std::variant<Nulo, const char *, double>;
// Numbers are given as doubles, 7.0 rather than 7, because the variant has no integer alternative.
struct Coluna {
    const char *campo;
    Esperado valor;
};

// Picks the comparison by the kind of value expected: a NULL has to be a real NULL, a text has to
// match exactly with its padding blanks, and a number may differ by 1e-6. That tolerance is tight
// enough to show whether a column was rounded.
void confere(const Query &q, const Coluna &c, const std::string &onde)
{
    const Field &f = q.FieldByName(QString::fromLatin1(c.campo));
    // The loops send many columns through the same three checks, so a failure has to name its row
    // and column itself.
    const std::string ctx = onde + " " + c.campo;
    if (std::holds_alternative<Nulo>(c.valor))
        EXPECT_TRUE(f.IsNull()) << ctx << " = " << f.AsString().toStdString();
    else if (const auto *texto = std::get_if<const char *>(&c.valor))
        EXPECT_EQ(f.AsString(), QString::fromUtf8(*texto)) << ctx;
    else
        EXPECT_NEAR(f.AsFloat(), std::get<double>(c.valor), 1e-6) << ctx << " = " << f.AsString().toStdString();
}

// Reads the first column of the first row with a query of its own, so the tests see what the table
// holds and not what a dataset has cached. No row gives an invalid QVariant, which the deletion
// checks rely on.
QVariant valor(const QString &sql)
{
    Query q(&suite->Geral());
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0).Value();
}

} // namespace

// The database is built once for all these tests, while each test gets a new data module, so
// cached edits, the last rates typed and changed SQL texts do not pass from one test to the next.
class PedidoCompraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"pedido_compra"_s);
        suite->Exec(QString::fromUtf8(kFixturePedidos));
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        dm = std::make_unique<TdmPedCompra>(suite->Geral());
    }
    void TearDown() override
    {
        dm.reset();
        // Covers a test that stopped between StartTransaction and its own Rollback: without this,
        // the next test would run inside the old transaction, possibly with the replaced
        // statistics functions still in place. The module is destroyed first, before its
        // connection is rolled back.
        if (suite->Geral().InTransaction())
            suite->Geral().Rollback();
    }
    // Parameters shared by the item tests; only the order and the statistics switch vary. The
    // order number may be given as typed, without its blanks.
    ParametrosItens itens(const QString &numped, bool busca) const
    {
        ParametrosItens p;
        p.codfil = u"001"_s;
        p.numped = numped;
        p.filpre = u"001"_s;
        // Table 2 is the one holding the shirt's price of 19.9; with table 1 PRECOV would find no
        // price.
        p.codpre = 2;
        p.filfor = u"001"_s;
        p.codfor = u"   500"_s;
        p.filial = u"001"_s;
        p.busca = busca;
        // The periods must come from the server's clock, because the fixture dates its sales from
        // the server's month; a client clock in another month would shift every sale to another
        // column.
        p.periodos = PeriodosVendas::DoMes(DataHoraServidor());
        return p;
    }
    std::unique_ptr<TdmPedCompra> dm;
};

// MAX_NUMITE is 3 although the item list of the same order shows two rows: it also counts the item
// in sub-stock 1, whose number is taken as well.
TEST_F(PedidoCompraTest, TheHeaderReadsItsUserCurrencySupplierAddressAndHighestItem)
{
    struct Caso {
        const char *numero;   // as typed
        std::vector<Coluna> colunas;
    };
    // The expected addresses show the rule for their parts. Order 13 uses the deactivated second
    // address: ' AV B ' loses its outer blanks, and the missing district leaves nothing between
    // the two slashes after 10. The phone part joins country code, area code and number with
    // blanks, so a missing country code leaves a leading blank.
    const Caso casos[] = {
        // typed "12": stored with six blanks; items 1..3 (the third in sub-stock 1)
        {"12",
         {{"NUMPED", "      12"}, {"APEUSU", "COMPRADOR"}, {"DESMOE", "REAL"}, {"PEDELE", "T"},
          {"FOR_CODFRE", 7.0}, {"FOR_CODFRE_ENC", 8.0}, {"ENDFIL", "001"}, {"ENDNUM", 1.0},
          // the number, the carrier and the country code are missing: each an empty part
          {"ENDERECO", "RUA A//CENTRO/SAO PAULO/SP// 11 5555-1234"}, {"DESEND", "COMERCIAL"},
          {"DESDOP", "DUPLICATA"}, {"MAX_NUMITE", 3.0}, {"PED_CODFRE", 0.0}, {"VERSAO", 1.0}}},
        // no creator yet and no items: the header is still read
        {"  13",
         {{"NUMPED", "      13"}, {"APEUSU", Nulo{}}, {"MAX_NUMITE", Nulo{}},
          {"ENDERECO", "AV B/10//SANTOS/SP/TRANSP/55 13 3333"}, {"DESDOP", Nulo{}}}},
    };
    // Both orders are opened on the same module, so the second pass also shows that nothing of
    // order 12 remains when order 13 is read.
    for (const Caso &c : casos) {
        dm->AbrePedido(u"001"_s, QString::fromLatin1(c.numero));
        ASSERT_EQ(dm->Pedido->RecordCount(), 1) << c.numero;
        for (const Coluna &col : c.colunas)
            confere(*dm->Pedido, col, c.numero);
    }
    // Blanks on both sides are dropped before the number is padded on the left to eight places.
    EXPECT_EQ(TdmPedCompra::NumeroPedido(u" 12 "_s), u"      12"_s);
}

TEST_F(PedidoCompraTest, ItemsReadTheirProductStockPurchaseAndSalesOnlyWhenAsked)
{
    // The due dates of purchase 900's two instalments, joined by a line break with none after the
    // last. The settled instalment is listed like the open one.
    const QString pagamentos = u"02/04/2024 00:00:00\r\n02/05/2024 00:00:00"_s;
    // Sales of the shirt in branch 001: 4 last month (3 sold, 1 on fiscal documents), 2 two
    // months ago, 5 six months ago; this month's and older ones and branch 002's do not count.
    // Turnover: 11 sold over a balance of 91 before the six months and 80 at their end.
    struct Caso {
        // Each column has two expected values, the first for an opening without the statistics and
        // the second with them. Without them the sales columns read 0, not NULL.
        const char *campo;
        Esperado semBusca, comBusca;
    };
    // The average of the two balances is (91 + 80) / 2 = 85.5, and 11 / 85.5 = 0.128655. The
    // column holds it rounded to four places; the unrounded figure would fail the 1e-6 tolerance.
    const double giro = 0.1287;
    // Worked from the fixture: 4 boxes at 120 give VLRBRU 480, and 480 over 4 gives VLRUSD 120.
    // TOTMTC is 4 x 0.002 = 0.008, so it counts the 4 ordered and not the 48 units. SALREA is 40
    // in stock less 3 reserved. Of the supplier references R-9 and R-1 the lower is shown, and
    // OLDNUMPED is order 5, whose item is linked to purchase 900.
    const Caso camisa[] = {
        {"ORDITE", 2.0, 2.0}, {"DESMAT", "CAMISA", "CAMISA"}, {"NOMITSUB", "P", "P"},
        {"DECIMA", "F", "F"}, {"REFPRO", "CAM-P", "CAM-P"}, {"CODEXT", "EXT-1", "EXT-1"},
        {"OLDQTDCOM", 30.0, 30.0}, {"NOMDIV", "COR", "COR"},
        {"RESICM", "18%", "18%"}, {"UNIMEDCOM", "CX", "CX"}, {"DESMEDCOM", "CAIXA", "CAIXA"},
        {"UNIMEDVEN", "UN", "UN"}, {"DESMEDVEN", "UN", "UN"}, {"PRECOV", 19.9, 19.9},
        {"QTDEST", 40.0, 40.0}, {"RESERV", 3.0, 3.0}, {"SALREA", 37.0, 37.0},
        {"QTDREP", 6.0, 6.0}, {"LOCAL1", "A1", "A1"},
        {"NOMFOR", "FORNECEDOR UM LTDA", "FORNECEDOR UM LTDA"}, {"DOCUME", "1/-4321", "1/-4321"},
        {"DOCPAG", "DUPLICATA", "DUPLICATA"}, {"OLDNUMPED", "001/5", "001/5"},
        {"REFFOR", "R-1", "R-1"}, {"NUMLOT", "L-77", "L-77"}, {"LOT_NOMFOR", "LOTES LTDA", "LOTES LTDA"},
        {"VLRBRU", 480.0, 480.0}, {"VLRUSD", 120.0, 120.0}, {"ORGIPI", 5.0, 5.0}, {"ORGICM", 18.0, 18.0},
        {"TOTMTC", 0.008, 0.008}, {"QTDATE", 4.0, 4.0}, {"TRODES", "F", "F"}, {"NOVO_ITEM", "F", "F"},
        {"OLD_QTDPED", 4.0, 4.0}, {"OLD_QTDITE", 48.0, 48.0}, {"OLD_CODBUS", "CAM-P", "CAM-P"},
        {"VENDA1", 0.0, 4.0}, {"VENDA2", 0.0, 2.0}, {"VENDA3", 0.0, 0.0}, {"VENDA4", 0.0, 0.0},
        {"VENDA5", 0.0, 0.0}, {"VENDA6", 0.0, 5.0}, {"GIREST", 0.0, giro}, {"TOTVEN", 0.0, 11.0},
        {"MEDVEN", 0.0, 11.0 / 6},
    };
    // The sock has no state tax, no price in the table and no units: it is listed all the same.
    const Caso meia[] = {
        {"ORDITE", 1.0, 1.0}, {"RESICM", Nulo{}, Nulo{}}, {"PRECOV", Nulo{}, Nulo{}},
        {"UNIMEDCOM", Nulo{}, Nulo{}}, {"DESMUL", "ESTOQUE PRINCIPAL", "ESTOQUE PRINCIPAL"},
        // quantity 0: divided by 1
        {"VLRUSD", 10.0, 10.0}, {"ORGIPI", 0.0, 0.0}, {"ORGICM", 0.0, 0.0}, {"NOMFOR", Nulo{}, Nulo{}},
        {"VENDA1", 0.0, 0.0}, {"GIREST", 0.0, 0.0},
    };
    // The same module is opened first without and then with the statistics, so the switch has to
    // take effect on reopening.
    for (const bool busca : {false, true}) {
        dm->AbreItens(itens(u"12"_s, busca));
        // the sock of sub-stock 1 is not shown
        ASSERT_EQ(dm->Item->RecordCount(), 2);
        const std::string onde = busca ? "BUSCA T" : "BUSCA F";
        // The list follows ORDITE and not NUMITE: the sock is item 2 but has ORDITE 1, so it comes
        // before the shirt, which is item 1 with ORDITE 2.
        dm->Item->First();
        for (const Caso &c : meia)
            confere(*dm->Item, {c.campo, busca ? c.comBusca : c.semBusca}, onde + " meia");
        dm->Item->Next();
        for (const Caso &c : camisa)
            confere(*dm->Item, {c.campo, busca ? c.comBusca : c.semBusca}, onde + " camisa");
        // The cursor is still on the shirt here; the dates are expected with and without the
        // statistics.
        EXPECT_EQ(dm->Item->FieldByName(u"PAGAMENTOS"_s).AsString(), pagamentos);
    }
}

TEST_F(PedidoCompraTest, StatisticsFunctionsAreNotCalledWithoutBusca)
{
    // Functions that fail when called: the items still open without the statistics.
    suite->Geral().StartTransaction();
    // The names and argument types must be exactly those of the real functions. With other types
    // PostgreSQL would create a second function beside the first, and the query could go on
    // calling the real one. Function definitions are transactional there, so the rollback brings
    // the originals back.
    suite->Geral().ExecuteDirect(
        u"CREATE OR REPLACE FUNCTION totalvenda(p_inicio timestamp, p_fim timestamp, p_filmat text, p_codmat text,"
        " p_codcor numeric, p_codtam numeric, p_codfil text DEFAULT NULL)"
        " RETURNS numeric LANGUAGE plpgsql STABLE AS $$ BEGIN RAISE EXCEPTION 'chamada'; END $$;"
        "CREATE OR REPLACE FUNCTION giroestoque(p_inicio timestamp, p_fim timestamp, p_filmat text, p_codmat text,"
        " p_codcor numeric, p_codtam numeric, p_codfil text DEFAULT NULL)"
        " RETURNS numeric LANGUAGE plpgsql STABLE AS $$ BEGIN RAISE EXCEPTION 'chamada'; END $$;"_s);
    // This opening has to come before the failing one: after an error PostgreSQL refuses further
    // statements in the transaction until it is rolled back.
    EXPECT_NO_THROW(dm->AbreItens(itens(u"12"_s, false)));
    EXPECT_EQ(dm->Item->RecordCount(), 2);
    try {
        dm->AbreItens(itens(u"12"_s, true));
        ADD_FAILURE() << "the statistics were not computed";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(u"chamada"_s)) << e.Message().toStdString();
    }
    suite->Geral().Rollback();
}

TEST_F(PedidoCompraTest, TwoOrdersOpenedInTurnShareOnePreparedStatement)
{
    // Created before the first opening, because Since counts only what ran after this point.
    testdb::PreparedRuns execucoes(suite->Geral());
    dm->AbreItens(itens(u"12"_s, true));
    EXPECT_EQ(dm->Item->RecordCount(), 2);
    dm->AbreItens(itens(u"13"_s, false));
    // Relies on order 13 having no items, so a test that adds some has to remove them again.
    EXPECT_EQ(dm->Item->RecordCount(), 0);
    // The pattern picks out the item query among all statements of the connection. The two
    // openings differ in order number and in the statistics switch, so one statement with two runs
    // means that both are passed as parameters and not written into the SQL text.
    const auto uso = execucoes.Since(u"%FROM TT_IPE IPE%IPE.CODMUL = 0%"_s);
    EXPECT_EQ(uso.statements, 1);
    EXPECT_EQ(uso.runs, 2);
}

TEST_F(PedidoCompraTest, TheHeaderInsertLeavesExportOutAndItsUpdateWritesIt)
{
    // Order 40 must not exist, so that the opening below yields an empty dataset to append to.
    suite->Exec(u"DELETE FROM tt_ped WHERE numped = '      40'"_s);
    dm->AbrePedido(u"001"_s, u"40"_s);
    ASSERT_TRUE(dm->Pedido->IsEmpty());
    // The reference stays good when the order is opened again further down, since the module keeps
    // the same Query object.
    Query &p = *dm->Pedido;
    p.Append();
    p.FieldByName(u"CODFIL"_s).SetAsString(u"001"_s);
    p.FieldByName(u"NUMPED"_s).SetAsString(TdmPedCompra::NumeroPedido(u"40"_s));
    p.FieldByName(u"FLGEST"_s).SetAsString(u"A"_s);
    p.FieldByName(u"FILFOR"_s).SetAsString(u"001"_s);
    p.FieldByName(u"CODFOR"_s).SetAsString(u"   500"_s);
    p.FieldByName(u"VLRTOT"_s).SetAsFloat(150.5);
    // Set on purpose although the insert does not write it: the row read back must show NULL,
    // which proves that the column was left out and not just empty.
    p.FieldByName(u"EXPORT"_s).SetAsString(u"T"_s);
    p.Post();
    // Post only keeps the row in the dataset's cache; the INSERT reaches the table with
    // ApplyUpdates.
    suite->Geral().ApplyUpdates({dm->Pedido});
    // Joining a NULL with || makes the whole text NULL in PostgreSQL, so the column that may be
    // NULL needs its COALESCE.
    const QString linha = u"SELECT numped || '|' || flgest || '|' || vlrtot || '|' || COALESCE(export, '<nulo>')"
                          " FROM tt_ped WHERE codfil = '001' AND numped = '      40'"_s;
    EXPECT_EQ(valor(linha).toString(), u"      40|A|150.50|<nulo>"_s);

    // The header is read again before it is edited, so the update works from the row as stored and
    // no longer from the one appended.
    dm->AbrePedido(u"001"_s, u"40"_s);
    p.Edit();
    p.FieldByName(u"EXPORT"_s).SetAsString(u"T"_s);
    p.FieldByName(u"VLRTOT"_s).SetAsFloat(99);
    p.Post();
    suite->Geral().ApplyUpdates({dm->Pedido});
    EXPECT_EQ(valor(linha).toString(), u"      40|A|99.00|T"_s);
}

TEST_F(PedidoCompraTest, AHeaderSavedByAnotherStationSinceItWasReadIsNotOverwritten)
{
    // Gives the header a known text before it is read, so each later value of OBSERV tells who
    // wrote it last.
    suite->Exec(u"UPDATE tt_ped SET observ = 'ORIGINAL' WHERE numped = '      13'"_s);
    dm->AbrePedido(u"001"_s, u"13"_s);
    // another station saves the header meanwhile
    Connection outra(u"outra_estacao"_s);
    // A second connection to the same test database plays the other station. It opens no
    // transaction, so its UPDATE is committed at once and visible to the first connection.
    outra.Open(testdb::params(suite->Name()));
    outra.ExecuteDirect(u"UPDATE tt_ped SET observ = 'DA OUTRA ESTACAO' WHERE numped = '      13'"_s);
    outra.Close();

    dm->Pedido->Edit();
    dm->Pedido->FieldByName(u"OBSERV"_s).SetAsString(u"MINHA"_s);
    dm->Pedido->Post();
    // A try block instead of EXPECT_THROW, because the message shown to the user is checked too.
    try {
        suite->Geral().ApplyUpdates({dm->Pedido});
        ADD_FAILURE() << "the header was written over the other station's save";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), u"Falha na atualização"_s);
    }
    EXPECT_EQ(valor(u"SELECT observ FROM tt_ped WHERE numped = '      13'"_s).toString(), u"DA OUTRA ESTACAO"_s);
    // the edit is kept; read again, the header saves
    EXPECT_TRUE(dm->Pedido->UpdatesPending());
    // Opening the order again fetches the other station's text and gives up the refused edit, so
    // the change has to be made a second time before it can be saved.
    dm->AbrePedido(u"001"_s, u"13"_s);
    dm->Pedido->Edit();
    dm->Pedido->FieldByName(u"OBSERV"_s).SetAsString(u"MINHA"_s);
    dm->Pedido->Post();
    suite->Geral().ApplyUpdates({dm->Pedido});
    EXPECT_EQ(valor(u"SELECT observ FROM tt_ped WHERE numped = '      13'"_s).toString(), u"MINHA"_s);
}

TEST_F(PedidoCompraTest, TheItemInsertLeavesTheReceiptLinkOutTheUpdateWritesItByTheOldKey)
{
    // Starts order 13 without items, since the queries below count on its single row.
    suite->Exec(u"DELETE FROM tt_ipe WHERE numped = '      13'"_s);
    ParametrosItens p = itens(u"13"_s, false);
    dm->AbreItens(p);
    Query &i = *dm->Item;
    i.Append();
    // The quantities have four decimals, 3 x 0.3333 = 0.9999, and must come back from the table
    // unrounded. The three receipt link fields are filled although the insert ignores them, as the
    // NULL read back shows.
    const std::pair<const char *, QVariant> valores[] = {
        {"CODFIL", u"001"_s}, {"NUMPED", u"      13"_s}, {"NUMITE", 1}, {"ORDITE", 1},
        {"SEQUEN", u"       901"_s}, {"FILMAT", u"001"_s}, {"CODMAT", u"  701"_s}, {"CODCOR", 100},
        {"CODTAM", 100}, {"CODBUS", u"MEIA"_s}, {"FLGEST", u"A"_s}, {"QTDPED", 3}, {"VALCON", 0.3333},
        {"QTDITE", 0.9999}, {"VLRUNI", 1.2345}, {"VLRITE", 3.70}, {"FILENT", u"001"_s}, {"CODMUL", 0},
        {"FILICO", u"001"_s}, {"SEQICO", u"       900"_s}, {"NUMICO", 1},
    };
    for (const auto &[campo, v] : valores)
        i.FieldByName(QString::fromLatin1(campo)).SetValue(v);
    i.Post();
    suite->Geral().ApplyUpdates({dm->Item});
    const QString linha = u"SELECT numite || '|' || qtdite || '|' || vlruni || '|' || COALESCE(seqico, '<nulo>')"
                          " FROM tt_ipe WHERE numped = '      13' ORDER BY numite"_s;
    EXPECT_EQ(valor(linha).toString(), u"1|0.9999|1.2345|<nulo>"_s);

    // renumbered and linked to the receipt: the row read as item 1 becomes item 7
    dm->AbreItens(p);
    i.Edit();
    // NUMITE is part of the row's key. The UPDATE has to search by the value read, 1, while it
    // writes 7; searching by the new number would find no row.
    i.FieldByName(u"NUMITE"_s).SetAsInteger(7);
    i.FieldByName(u"FILICO"_s).SetAsString(u"001"_s);
    i.FieldByName(u"SEQICO"_s).SetAsString(u"       900"_s);
    i.FieldByName(u"NUMICO"_s).SetAsInteger(1);
    i.Post();
    suite->Geral().ApplyUpdates({dm->Item});
    EXPECT_EQ(valor(linha).toString(), u"7|0.9999|1.2345|       900"_s);
    // A count of 1 shows that item 1 was renumbered and not left beside a new item 7.
    EXPECT_EQ(valor(u"SELECT count(*) FROM tt_ipe WHERE numped = '      13'"_s).toInt(), 1);

    // a row another station removed meanwhile: no row to update
    dm->AbreItens(p);
    // The row goes after it was read, so the dataset still holds an item that the table no longer
    // has. The update then touches no row, and that must count as a failure, not as success.
    suite->Exec(u"DELETE FROM tt_ipe WHERE numped = '      13'"_s);
    i.Edit();
    i.FieldByName(u"QTDPED"_s).SetAsFloat(5);
    i.Post();
    try {
        suite->Geral().ApplyUpdates({dm->Item});
        ADD_FAILURE() << "an update of a removed item succeeded";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), u"Falha na atualização"_s);
    }
}

TEST_F(PedidoCompraTest, EachSmallUpdateObjectInsertsChangesAndDeletesOneRowByItsKey)
{
    // Each case expects its row to be alone in the table. In tt_pxf only supplier 501 is cleared,
    // because other tests read the costs and price of supplier 500 from there.
    suite->Exec(u"DELETE FROM tt_cpe; DELETE FROM tt_pedxddes; DELETE FROM tt_dxi; DELETE FROM tt_dxg;"
                "DELETE FROM tt_pxf WHERE codfor = '   501'"_s);
    // One case for each update object: how its dataset is opened, the row to insert, the field
    // changed afterwards and a query showing the table's rows as key, bar and value.
    struct Caso {
        const char *nome;
        Query *q;
        std::function<void()> abre;
        std::vector<std::pair<const char *, QVariant>> novo;
        const char *campoAlterado;
        QVariant alterado;
        const char *linhas;   // the rows of the table, each as text
    };
    const QDateTime vencimento(QDate(2025, 2, 10), QTime(0, 0));
    // The q pointers belong to the current module, so the module must not be replaced while the
    // loop runs.
    Caso casos[] = {
        {"UpdateCond", dm->Condicoes, [&] { dm->AbreCondicoes(u"001"_s, u"12"_s); },
         {{"CODFIL", u"001"_s}, {"NUMPED", u"      12"_s}, {"NUMPAR", u" 1"_s}, {"DATVEN", vencimento}, {"VLRPAR", 100.5}},
         "VLRPAR", 200.25,
         "SELECT codfil || numped || numpar || '|' || vlrpar FROM tt_cpe"},
        {"up_DescPed", dm->qr_DescPed, [&] { dm->AbreDescontosPedido(u"001"_s, u"12"_s); },
         {{"CODFIL", u"001"_s}, {"NUMPED", u"      12"_s}, {"NUMDES", 1}, {"TIPDES", 1}, {"DESCON", -5}},
         "DESCON", 7.5,
         "SELECT codfil || numped || numdes || '|' || descon FROM tt_pedxddes"},
        {"UpdateDescon", dm->quDescon, [&] { dm->AbreDescontosItens(u"001"_s, u"12"_s); },
         {{"CODFIL", u"001"_s}, {"SEQIPE", u"         2"_s}, {"NUMDES", 1}, {"TIPDES", 2}, {"DESCON", 3}},
         "DESCON", 4,
         "SELECT codfil || seqipe || numdes || '|' || descon FROM tt_dxi"},
        {"updDescxGrade", dm->qrDin_DescXGrade, [&] { dm->AbreModelosGravacao(); },
         {{"CODFIL", u"001"_s}, {"FILMAT", u"001"_s}, {"CODMAT", u"  700"_s}, {"CODCOR", 1}, {"CODTAM", 11},
          {"FILFOR", u"001"_s}, {"CODFOR", u"   500"_s}, {"NUMDES", 1}, {"DESCON", 2}, {"TIPDES", u"1"_s}},
         "DESCON", 6,
         "SELECT codfil || filmat || codmat || numdes || '|' || descon FROM tt_dxg"},
        {"UPDPXF", dm->TT_PXF, [&] { dm->AbreModelosGravacao(); },
         {{"FILMAT", u"001"_s}, {"CODMAT", u"  700"_s}, {"CODCOR", 1}, {"CODTAM", 11},
          {"FILFOR", u"001"_s}, {"CODFOR", u"   501"_s}, {"TIPFOR", u"F"_s}},
         "TIPFOR", u"M"_s,
         "SELECT filmat || codmat || codfor || '|' || tipfor FROM tt_pxf WHERE codfor = '   501'"},
    };
    for (Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString linhas = QString::fromLatin1(c.linhas);
        c.abre();
        // the templates of the save open empty
        if (c.q == dm->TT_PXF || c.q == dm->qrDin_DescXGrade)
            EXPECT_TRUE(c.q->IsEmpty());
        c.q->Append();
        for (const auto &[campo, v] : c.novo)
            c.q->FieldByName(QString::fromLatin1(campo)).SetValue(v);
        c.q->Post();
        suite->Geral().ApplyUpdates({c.q});
        // All rows are joined into one value with semicolons, so a second row would show up as a
        // second part.
        const QStringList inserida = valor(u"SELECT string_agg(x, ';') FROM ("_s + linhas + u") t(x)"_s)
                                         .toString().split(u';');
        ASSERT_EQ(inserida.size(), 1);

        // the row read back (the templates: by the key written) is changed and then deleted
        if (c.q == dm->TT_PXF)
            c.q->SQL().SetText(u"SELECT FILMAT, CODMAT, CODCOR, CODTAM, FILFOR, CODFOR, TIPFOR FROM TT_PXF"
                               " WHERE CODFOR = '   501'"_s);
        else if (c.q == dm->qrDin_DescXGrade)
            c.q->SQL().SetText(u"SELECT DXG.* FROM TT_DXG DXG"_s);
        // The dataset is closed and opened again so that the change starts from the stored row;
        // for the two templates this is also what makes the new SQL text take effect.
        c.q->Close();
        c.q->Open();
        ASSERT_EQ(c.q->RecordCount(), 1);
        c.q->Edit();
        c.q->FieldByName(QString::fromLatin1(c.campoAlterado)).SetValue(c.alterado);
        c.q->Post();
        suite->Geral().ApplyUpdates({c.q});
        const QString depois = valor(linhas).toString();
        // The part before the bar is the key, which must be the same before and after the update.
        EXPECT_EQ(depois.section(u'|', 0, 0), inserida.first().section(u'|', 0, 0));
        // Compared as numbers, since the table may return 7.5 with more decimals. For the text
        // case both sides convert to 0, so the letter itself is compared in the next check.
        EXPECT_DOUBLE_EQ(depois.section(u'|', 1).toDouble(), c.alterado.toDouble()) << depois.toStdString();
        if (c.alterado.typeId() == QMetaType::QString) {
            EXPECT_EQ(depois.section(u'|', 1), c.alterado.toString());
        }
        c.q->Delete();
        suite->Geral().ApplyUpdates({c.q});
        EXPECT_FALSE(valor(linhas).isValid()) << "a row is left";
    }
    // The loop replaced the SQL of two of the module's queries, so a new module is made with the
    // original texts. From here on the pointers in casos are no longer valid.
    dm = std::make_unique<TdmPedCompra>(suite->Geral());
}

TEST_F(PedidoCompraTest, InstalmentsDiscountsAddressesSupplierAndFreightRead)
{
    // The freight rows fit the fixture: 7 is supplier 500's freight code and 3 the region of its
    // addresses.
    suite->Exec(u"DELETE FROM tt_cpe; DELETE FROM tt_pedxddes;"
                "INSERT INTO tt_cpe VALUES ('001', '      12', ' 1', timestamp '2025-02-19 00:00', 50),"
                "                          ('001', '      12', ' 2', timestamp '2025-01-15 00:00', 50);"
                "INSERT INTO tt_pedxddes VALUES ('001', 1, '      12', 2, -5), ('001', 2, '      12', 9, 3);"
                "INSERT INTO td_fre (codtab, desfre, dfre_tipcob) VALUES (7, 'PADRAO', 'P') ON CONFLICT DO NOTHING;"
                "INSERT INTO td_reg (codtab, regiao) VALUES (3, 'SUDESTE') ON CONFLICT DO NOTHING;"
                "INSERT INTO td_pes (codtab, despes, pesini, pesfim) VALUES (1, 'ATE 10', 0, 10), (2, 'ATE 50', 10.001, 50)"
                " ON CONFLICT DO NOTHING;"
                "INSERT INTO tt_frp (codfre, codreg, codpes, vlrfre) VALUES (7, 3, 1, 15), (7, 3, 2, 40)"
                " ON CONFLICT DO NOTHING"_s);
    // days from the order (10/01 09:30) and from the delivery forecast (20/01) to each due date
    dm->AbreCondicoes(u"001"_s, u"12"_s);
    ASSERT_EQ(dm->Condicoes->RecordCount(), 2);
    // From 10 January to 19 February is 40 days, and from the forecast of 20 January it is 30. The
    // order's time of 09:30 is dropped first, as DATAPEDIDO at midnight shows; otherwise the first
    // count would not be whole.
    confere(*dm->Condicoes, {"DIASAPARTPED", 40.0}, "1");
    confere(*dm->Condicoes, {"DIASAPARTENT", 30.0}, "1");
    EXPECT_EQ(dm->Condicoes->FieldByName(u"DATAPEDIDO"_s).AsDateTime(), QDateTime(QDate(2025, 1, 10), QTime(0, 0)));
    dm->Condicoes->Next();
    confere(*dm->Condicoes, {"DIASAPARTPED", 5.0}, "2");
    // Due on 15 January, five days before the forecast of the 20th: the count goes negative and is
    // not cut at zero.
    confere(*dm->Condicoes, {"DIASAPARTENT", -5.0}, "2");

    // an increase of 5 is stored as -5 and read as 5 "Acréscimo"; a kind not in the list has no text
    dm->AbreDescontosPedido(u"001"_s, u"12"_s);
    ASSERT_EQ(dm->qr_DescPed->RecordCount(), 2);
    for (const Coluna &c : {Coluna{"DIGITAVEL", 5.0}, Coluna{"TIPO", "Acréscimo"}, Coluna{"DESCRICAO", "FRETE"}})
        confere(*dm->qr_DescPed, c, "acréscimo");
    dm->qr_DescPed->Next();
    for (const Coluna &c : {Coluna{"DIGITAVEL", 3.0}, Coluna{"TIPO", "Desconto"}, Coluna{"DESCRICAO", Nulo{}}})
        confere(*dm->qr_DescPed, c, "desconto");

    dm->AbreEnderecos(u"001"_s, u"   500"_s);
    ASSERT_EQ(dm->qrEnd->RecordCount(), 2);
    confere(*dm->qrEnd, {"ENDERECO", "SAO PAULO/COMERCIAL/001/11.111.111/0001-11/SP"}, "ativo");
    dm->qrEnd->Next();
    confere(*dm->qrEnd, {"ENDERECO", "SANTOS/COMERCIAL/001/11.111.111/0002-22/SP - DESATIVADO"}, "desativado");

    // the supplier's IPI of the product is its cost IPI when the relation has none
    dm->AbreFornecedor(u"001"_s, u"   500"_s);
    ASSERT_EQ(dm->Fornecedor->RecordCount(), 1);
    // The ICMS goes the other way from the IPI: the relation has its own 12, so the cost ICMS of 7
    // is not used.
    for (const Coluna &c : {Coluna{"NOMCLI", "FORNECEDOR UM LTDA"}, Coluna{"PREENT", 10.0}, Coluna{"PERIPI", 5.0},
                            Coluna{"PERICM", 12.0}, Coluna{"BASICM", 80.0}, Coluna{"CODMAT", "  700"}})
        confere(*dm->Fornecedor, c, "fornecedor");

    dm->AbrePoliticaFrete(7);
    confere(*dm->qrDFRE, {"DFRE_TIPCOB", "P"}, "política");
    // both ends of a band belong to it
    for (const auto &[peso, valorFaixa] : {std::pair{10.0, 15.0}, std::pair{0.0, 15.0}, std::pair{10.5, 40.0}, std::pair{50.0, 40.0}}) {
        // The arguments are region, freight policy and weight. The second band starts at 10.001,
        // so a weight of 10 belongs to the first band alone and 10.5 to the second.
        dm->AbreFaixasFrete(3, 7, peso);
        ASSERT_FALSE(dm->qrFRP->IsEmpty()) << peso;
        confere(*dm->qrFRP, {"VLRFRE", valorFaixa}, "peso " + std::to_string(peso));
    }
    // Above the last band no row comes back; the highest price is not carried on to heavier loads.
    dm->AbreFaixasFrete(3, 7, 50.5);
    EXPECT_TRUE(dm->qrFRP->IsEmpty());
    // an empty end of a weight range is no limit on that side, never zero
    suite->Exec(u"INSERT INTO td_reg (codtab, regiao) VALUES (913, 'NORTE') ON CONFLICT DO NOTHING;"
                "INSERT INTO td_pes (codtab, despes, pesini, pesfim) VALUES (911, 'ATE 5', NULL, 5),"
                " (912, 'ACIMA DE 50', 50.001, NULL) ON CONFLICT DO NOTHING;"
                "INSERT INTO tt_frp (codfre, codreg, codpes, vlrfre) VALUES (7, 913, 911, 12), (7, 913, 912, 60)"
                " ON CONFLICT DO NOTHING"_s);
    for (const auto &[peso, valorFaixa] : {std::pair{2.0, 12.0}, std::pair{5.0, 12.0}, std::pair{50.5, 60.0},
                                           std::pair{1000000.0, 60.0}}) {
        dm->AbreFaixasFrete(913, 7, peso);
        ASSERT_FALSE(dm->qrFRP->IsEmpty()) << peso;
        confere(*dm->qrFRP, {"VLRFRE", valorFaixa}, "sem limite, peso " + std::to_string(peso));
    }
    // A weight of 20 lies between the two half-open bands, over 5 and under 50.001, so neither
    // applies.
    dm->AbreFaixasFrete(913, 7, 20);
    EXPECT_TRUE(dm->qrFRP->IsEmpty());

    dm->AbreTabelasPreco();
    ASSERT_EQ(dm->qr_TabPre->RecordCount(), 2);
    // Branch 001 and table 2 run together. The wholesale table is read first although it was
    // inserted second.
    confere(*dm->qr_TabPre, {"FILCODPRE", "0012"}, "tabela");
    dm->AbreTiposDocumento();
    EXPECT_EQ(dm->DDOP->RecordCount(), 2);
}

TEST_F(PedidoCompraTest, ANewItemStartsWithTheIcmsAndIpiTypedLast)
{
    struct Caso {
        const char *nome;
        std::function<bool()> obrigatorio;   // empty: no order screen
        Esperado icms;
    };
    // Only a present function that answers false lets the last ICMS through; without a function
    // the field stays empty, as when ICMS is compulsory. The IPI is copied in all three cases.
    const Caso casos[] = {
        {"ICMS not compulsory", [] { return false; }, 12.0},
        {"ICMS compulsory", [] { return true; }, Nulo{}},
        {"no order screen", {}, Nulo{}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // A new module for each case, because the last rates typed are kept in it and have to
        // start at 0.
        dm = std::make_unique<TdmPedCompra>(suite->Geral());
        dm->IcmsObrigatorio = c.obrigatorio;
        dm->AbreItens(itens(u"12"_s, false));
        Query &i = *dm->Item;
        // The last row is the shirt; the sock, reached later with First, has no rates of its own.
        i.Last();
        i.Edit();
        i.FieldByName(u"QTDPED"_s).SetAsFloat(6);   // another field changes nothing
        EXPECT_EQ(dm->UltimoICMS, 0.0);
        i.FieldByName(u"ICMITE"_s).SetAsFloat(12);
        i.FieldByName(u"IPIITE"_s).SetAsFloat(7.5);
        i.Post();
        i.First();   // moving to an item with other rates changes nothing either
        i.Edit();
        i.FieldByName(u"QTDPED"_s).SetAsFloat(1);
        i.Post();
        // Still the shirt's 12 and 7.5 after editing the sock: the values follow what was typed,
        // not the current row.
        EXPECT_EQ(dm->UltimoICMS, 12.0);
        EXPECT_EQ(dm->UltimoIPI, 7.5);
        i.Append();
        confere(i, {"ICMITE", c.icms}, "novo");
        confere(i, {"IPIITE", 7.5}, "novo");
        // The new row is dropped, and the posted edits are not applied, so order 12 stays
        // unchanged in the table for the following tests.
        i.Cancel();
    }
}

TEST_F(PedidoCompraTest, AnItemDiscountWithoutValueOrKindIsRefusedWithBothMessagesInOneBox)
{
    dm->AbreItens(itens(u"12"_s, false));
    // The current item decides where the discount goes, so the cursor is put on the shirt, whose
    // sequence is 2.
    dm->Item->Last();
    dm->AbreDescontosItens(u"001"_s, u"12"_s);
    // Has to exist before the first Post, as it receives the message boxes and keeps their texts
    // for the checks.
    ScriptedAnswerer respostas;
    Query &d = *dm->quDescon;
    d.Append();
    d.FieldByName(u"NUMDES"_s).SetAsInteger(1);
    // The refused row stays open for editing, so the same line is completed step by step below and
    // no second Append is needed.
    EXPECT_THROW(d.Post(), EAbort);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().first().text, u"Informe o desconto!\rInforme o tipo de desconto!\r"_s);
    EXPECT_EQ(respostas.Shown().first().caption, u"Erro"_s);
    // Forgets the first box, so the next check sees only the message that is still due.
    respostas.Clear();
    d.FieldByName(u"DESCON"_s).SetAsFloat(2);
    EXPECT_THROW(d.Post(), EAbort);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Informe o tipo de desconto!\r"_s});
    // complete: it belongs to the current item
    d.FieldByName(u"TIPDES"_s).SetAsInteger(1);
    d.Post();
    // The test sets neither SEQIPE nor CODFIL; both are filled in from the item the cursor is on.
    EXPECT_EQ(d.FieldByName(u"SEQIPE"_s).AsString(), u"         2"_s);
    EXPECT_EQ(d.FieldByName(u"CODFIL"_s).AsString(), u"001"_s);
    d.CancelUpdates();

    // an order discount belongs to the order; no second empty line
    dm->AbrePedido(u"001"_s, u"12"_s);
    suite->Exec(u"DELETE FROM tt_pedxddes"_s);
    dm->AbreDescontosPedido(u"001"_s, u"12"_s);
    Query &o = *dm->qr_DescPed;
    o.Append();
    EXPECT_EQ(o.FieldByName(u"NUMPED"_s).AsString(), u"      12"_s);
    // Unlike an item's discount, an order's discount line can be posted without value or kind; it
    // is the next Append that is refused while such an empty line exists.
    o.Post();
    EXPECT_THROW(o.Append(), EAbort);
    EXPECT_EQ(o.RecordCount(), 1);
    o.CancelUpdates();
}

// Needs no database: the dates are passed in, so the results do not depend on the day the tests
// run.
TEST(TitulosMesesVendas, TheSixMonthsBeforeTheServersMonthInUpperCase)
{
    struct Caso {
        QDateTime servidor;
        const char *titulos;
    };
    // The cases cover a change of year, the 31st before a shorter month, and midnight on the first
    // day of a month.
    const Caso casos[] = {
        {QDateTime(QDate(2025, 1, 15), QTime(14, 5)), "DEZ/2024 NOV/2024 OUT/2024 SET/2024 AGO/2024 JUL/2024"},
        {QDateTime(QDate(2025, 3, 31), QTime(8, 0)), "FEV/2025 JAN/2025 DEZ/2024 NOV/2024 OUT/2024 SET/2024"},
        {QDateTime(QDate(2024, 7, 1), QTime(0, 0)), "JUN/2024 MAI/2024 ABR/2024 MAR/2024 FEV/2024 JAN/2024"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TitulosMesesVendas(c.servidor).join(u' '), QString::fromLatin1(c.titulos));

    // on 31 March the month before is February, clamped; the periods cover whole months and
    // keep the server's time of day
    const PeriodosVendas p = PeriodosVendas::DoMes(QDateTime(QDate(2025, 3, 31), QTime(8, 0)));
    // Index 0 is the month just before the server's and index 5 the oldest, in the same order as
    // VENDA1 to VENDA6.
    EXPECT_EQ(p.inicio[0], QDateTime(QDate(2025, 2, 1), QTime(8, 0)));
    EXPECT_EQ(p.fim[0], QDateTime(QDate(2025, 2, 28), QTime(8, 0)));
    EXPECT_EQ(p.inicio[5], QDateTime(QDate(2024, 9, 1), QTime(8, 0)));
    EXPECT_EQ(p.fim[5], QDateTime(QDate(2024, 9, 30), QTime(8, 0)));
    // on the first day of a month the periods end with the previous month's last day
    const PeriodosVendas q = PeriodosVendas::DoMes(QDateTime(QDate(2025, 3, 1), QTime(9, 0)));
    EXPECT_EQ(q.fim[0], QDateTime(QDate(2025, 2, 28), QTime(9, 0)));
}

TEST_F(PedidoCompraTest, ItemColumnsTakeTheirFormatsAndTheMonthTitles)
{
    dm->AbreItens(itens(u"12"_s, true));
    FormataCamposItem(*dm->Item);
    // The titles depend only on the date passed here, so they can be checked as fixed texts
    // although the sales themselves were read for the server's current month.
    TitulosMesesVendas(*dm->Item, QDateTime(QDate(2025, 1, 15), QTime(10, 0)));
    dm->Item->Last();
    struct Caso {
        const char *campo;
        const char *texto;
    };
    // Expected texts use the decimal comma, with four places for the unit price and turnover, five
    // for the volume and none for the units sold.
    const Caso casos[] = {
        {"VLRUNI", "120,0000"}, {"QTDITE", "48,00"}, {"VENDA1", "4"}, {"GIREST", "0,1287"},
        {"VLRBRU", "480,00"}, {"TOTMTC", "0,00800"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(dm->Item->FieldByName(QString::fromLatin1(c.campo)).DisplayText(), QString::fromUtf8(c.texto))
            << c.campo;
    EXPECT_EQ(dm->Item->FieldByName(u"VENDA1"_s).DisplayLabel(), u"DEZ/2024"_s);
    EXPECT_EQ(dm->Item->FieldByName(u"VENDA6"_s).DisplayLabel(), u"JUL/2024"_s);
}

TEST_F(PedidoCompraTest, TheItemDetailReadsValueSalesStockAndLastPurchase)
{
    ParametrosDetalhe p;
    p.filmat = u"001"_s;
    p.codmat = u"  700"_s;
    p.codcor = 1;
    p.codtam = 11;
    p.codfil = u"001"_s;
    p.filialPedido = u"001"_s;
    p.filfor = u"001"_s;
    p.codfor = u"   500"_s;
    p.filpre = u"001"_s;
    p.codpre = 2;
    p.periodos = PeriodosVendas::DoMes(DataHoraServidor());
    struct Caso {
        const char *valorAquisicao;   // TT_CFG.VALOR_AQUISICAO
        const char *codfor;
        double valpro;
    };
    // the supplier's purchase price; another supplier: the grade item's
    const Caso casos[] = {{nullptr, "   500", 11.25}, {"C", "   501", 10.5}};
    for (const Caso &c : casos) {
        // Written before the detail is opened so that the query finds it. The last case leaves 'C'
        // in the shared database.
        suite->Exec(c.valorAquisicao ? u"UPDATE tt_cfg SET valor_aquisicao = 'C'"_s
                                     : u"UPDATE tt_cfg SET valor_aquisicao = NULL"_s);
        p.codfor = QString::fromLatin1(c.codfor);
        dm->AbreDetalheItem(p);
        ASSERT_EQ(dm->Detalhe->RecordCount(), 1);
        // Only VALPRO changes between the cases. COM_NOMFOR names the supplier of the last
        // purchase, so it stays the same when the detail is asked for supplier 501.
        const std::vector<Coluna> colunas = {
            {"VALPRO", c.valpro}, {"VENDA1", 4.0}, {"VENDA2", 2.0}, {"VENDA6", 5.0}, {"TOTVEN", 11.0},
            {"MEDVEN", 11.0 / 6}, {"GIREST", 0.1287}, {"QTDEST", 40.0}, {"SALREA", 37.0},
            {"PTOPED", 10.0}, {"QTDREP", 6.0}, {"PRECOM", 10.5}, {"COM_NOMFOR", "FORNECEDOR UM LTDA"},
            {"DOCUME", "1/-4321"}, {"PRECOV", 19.9}, {"DESMAT", "CAMISA"}, {"SUBFRE", 1.5},
        };
        for (const Coluna &col : colunas)
            confere(*dm->Detalhe, col, c.codfor);
    }
}

TEST_F(PedidoCompraTest, TheStartUpCreatesTheModuleOnTheSharedDatabase)
{
    // Must run first: an object can only be created by name once its class has been registered
    // under that name.
    RegisterPurchasingForms();
    ASSERT_TRUE(ObjetoRegistrado(u"dmPedCompra"_s));
    // The caller owns the created object, so the pointer destroys it, and its queries with it, at
    // the end of the test.
    std::unique_ptr<QObject> objeto(CriaObjeto(u"dmPedCompra"_s));
    auto *modulo = qobject_cast<TdmPedCompra *>(objeto.get());
    ASSERT_NE(modulo, nullptr);
    EXPECT_EQ(modulo->objectName(), u"dmPedCompra"_s);
    // The addresses are compared, since the module must use the shared connection itself and not
    // another one to the same database.
    EXPECT_EQ(&modulo->Conexao(), &SharedDatabase());
    modulo->AbrePedido(u"001"_s, u"12"_s);
    EXPECT_EQ(modulo->Pedido->RecordCount(), 1);
}
