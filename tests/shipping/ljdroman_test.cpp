// The manifest screen's data on the real server: the closing time read with the header, the
// lines in each order with what they show of the sale, the update objects' statements against
// the tables and their triggers, the vehicle of a carrier and the other manifest holding a sale.
#include "foundation/ljufnger_dialeto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "shipping/ljdroman.h"
#include "shipping/romaneio_teste.h"
#include "support/arquivos.h"
#include "support/testdb.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The sales of the lines in the order the dataset holds them.
QStringList Vendas(Query &q)
{
    // The walk leaves the dataset past its last line, so a caller has to move the cursor before
    // reading a field. Sale numbers are stored right-aligned in ten characters and come out
    // trimmed, '     50002' as 50002.
    QStringList vendas;
    for (q.First(); !q.Eof(); q.Next())
        vendas << q.FieldByName(u"SEQVEN"_s).AsString().trimmed();
    return vendas;
}

}  // namespace

// One database serves all the tests of the class and nothing is rolled back between them, so rows
// written by one test stay for the next. Each test that adds a manifest therefore takes a number
// of its own: 30, 31 and 32. The data module is made anew for each test, so no open dataset or
// chosen order is carried over.
class DadosRomaneioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = SuiteRomaneios(u"dados_romaneio"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        // Set before the module is built and put back to 0 after it is deleted, so the module's
        // whole life falls under the one setting.
        DefineTipoBanco(1);
        dm = new TdmRomaneio(suite->Geral());
    }
    void TearDown() override
    {
        delete dm;
        DefineTipoBanco(0);
    }

    static inline DatabaseSuite *suite = nullptr;
    TdmRomaneio *dm = nullptr;
};

TEST_F(DadosRomaneioTest, ClosingTimeIsTheLatestClosingMessageElseTheCreation)
{
    // The header's own time, 1 March at 08:00, is what the cases without a closing message expect.
    // Its state stays A through all the cases, since they write to the log table and not to
    // tt_rom.
    suite->Exec(u"INSERT INTO tt_rom (codfil, sequen, datope, flgest) VALUES ('001', '        30', '2026-03-01 08:00:00', 'A')"_s);
    const auto log = [](const QString &quando, const QString &mensagem) {
        suite->Exec(u"INSERT INTO tl_rom (filrom, seqrom, datope, msglog) VALUES ('001', '        30', '%1', '%2')"_s
                        .arg(quando, mensagem));
    };
    struct Caso {
        const char *nota;
        std::function<void()> acrescenta;
        QString fechamento;
    };
    // The cases build on each other: each adds its message to those already logged, so the order
    // of this table matters. The last one adds a closing of 2 March when that of 5 March is
    // already in, and the answer stays 5 March; placed first, it would itself be the latest.
    const Caso casos[] = {
        {"no message: the creation", [] {}, u"2026-03-01T08:00:00"_s},
        {"a change that is no closing", [&] { log(u"2026-03-02 10:00:00"_s, u"PLACAS: ABC1234 -> XYZ9876"_s); },
         u"2026-03-01T08:00:00"_s},
        {"closed from open", [&] { log(u"2026-03-03 10:00:00"_s, u"Inclusão\nSTATUS: DE A PARA F"_s); },
         u"2026-03-03T10:00:00"_s},
        {"reopened later: the closing stays", [&] { log(u"2026-03-04 10:00:00"_s, u"STATUS: DE F PARA A"_s); },
         u"2026-03-03T10:00:00"_s},
        {"closed from delivered, in lower case", [&] { log(u"2026-03-05 10:00:00"_s, u"status: de e para f"_s); },
         u"2026-03-05T10:00:00"_s},
        {"an older closing does not count", [&] { log(u"2026-03-02 09:00:00"_s, u"STATUS: DE A PARA F"_s); },
         u"2026-03-05T10:00:00"_s},
    };
    for (const Caso &c : casos) {
        c.acrescenta();
        dm->AbreRomaneio(u"001"_s, u"        30"_s);
        ASSERT_EQ(dm->qrRomaneio->RecordCount(), 1) << c.nota;
        EXPECT_EQ(dm->qrRomaneio->FieldByName(u"DATFEC"_s).AsDateTime(), QDateTime::fromString(c.fechamento, Qt::ISODate))
            << c.nota;
        EXPECT_EQ(dm->qrRomaneio->FieldByName(u"NOVO"_s).AsString(), u"F"_s) << c.nota;
    }

    // The state changed as the load distribution changes it: the database's own message counts.
    suite->Exec(u"UPDATE tt_rom SET flgest = 'F' WHERE codfil = '001' AND sequen = '        30'"_s);
    // The database stamps its message while the test runs, so the expected time is read from the
    // log, in whole seconds and in the form Qt::ISODate parses. The maximum is needed because the
    // cases above left a message with the same beginning, dated 2 March.
    const QString mensagem = Valor(suite->Geral(), u"SELECT to_char(max(datope), 'YYYY-MM-DD\"T\"HH24:MI:SS') FROM tl_rom "
                                                   u"WHERE seqrom = '        30' AND msglog LIKE 'STATUS: DE A PARA F%'"_s);
    ASSERT_FALSE(mensagem.isEmpty());
    dm->AbreRomaneio(u"001"_s, u"        30"_s);
    EXPECT_EQ(dm->qrRomaneio->FieldByName(u"DATFEC"_s).AsDateTime(), QDateTime::fromString(mensagem, Qt::ISODate));
}

TEST_F(DadosRomaneioTest, LinesShowTheirSaleAndFollowTheChosenOrder)
{
    // cancelled lines: each of these sales is active on another manifest
    suite->Exec(uR"(INSERT INTO tt_rom (codfil, sequen, flgest) VALUES ('001', '        31', 'A');
        INSERT INTO tt_iro (codfil, sequen, filven, seqven, seqcan, flgest, filcli, codcli) VALUES
          ('001', '        31', '001', '     50002', '         0', 'C', '001', '   202'),
          ('001', '        31', '002', '     50003', '         0', 'C', '001', '   101'),
          ('001', '        31', '001', '     50004', '         0', 'C', '001', '   201');)"_s);
    struct Caso {
        int ordem;
        QStringList vendas;
    };
    // The four orders give four different sequences of the same lines, so one order cannot pass
    // for another. In the first, the two sales of NORTE are parted by branch, 001 before 002; in
    // the second they are parted by the client's name, which turns them round.
    const Caso casos[] = {
        {kOrdemRegiaoFilialDocumento, {u"50004"_s, u"50002"_s, u"50003"_s}},   // CENTRO; NORTE 001, 002
        {kOrdemRegiaoCliente, {u"50004"_s, u"50003"_s, u"50002"_s}},           // CENTRO; NORTE CONFECÇÕES, JOANA
        {kOrdemCliente, {u"50003"_s, u"50002"_s, u"50004"_s}},                 // CONFECÇÕES, JOANA, JOSE
        {kOrdemDataFilialDocumento, {u"50002"_s, u"50003"_s, u"50004"_s}},     // 11, 12 and 20 February
    };
    for (const Caso &c : casos) {
        dm->MontaItens(c.ordem);
        dm->AbreItens(u"001"_s, u"        31"_s);
        EXPECT_EQ(Vendas(*dm->qrItem), c.vendas) << c.ordem;
    }
    // With -1 in place of a named order the three lines must still come. Their sequence is not
    // checked, so the line wanted is looked up by its key, with the blanks it is stored with.
    dm->MontaItens(-1);
    dm->AbreItens(u"001"_s, u"        31"_s);
    EXPECT_EQ(dm->qrItem->RecordCount(), 3);
    ASSERT_TRUE(dm->qrItem->Locate(u"SEQVEN"_s, u"     50003"_s));
    // Reads the line the cursor stands on when called, so it follows the Locate above. The insert
    // gave the line keys and a state alone; the note number, the client's name, the address and
    // the region have to come from the sale and its client.
    const auto campo = [&](const char *nome) { return dm->qrItem->FieldByName(QString::fromLatin1(nome)).AsString(); };
    EXPECT_EQ(campo("NUMNOT"), u"123456"_s);
    EXPECT_EQ(campo("CODSER").trimmed(), u"2"_s);
    EXPECT_EQ(campo("NUMECF"), u"002"_s);
    EXPECT_EQ(campo("NOMCLI"), u"CONFECÇÕES ARAPUÃ LTDA"_s);
    EXPECT_EQ(campo("ENDERE"), u"RUA DO COMERCIO"_s);
    EXPECT_EQ(campo("REGIAO"), u"NORTE"_s);
    EXPECT_DOUBLE_EQ(dm->qrItem->FieldByName(u"VLRLIQ"_s).AsFloat(), 300.0);
    EXPECT_FALSE(campo("DOCUME").isEmpty());
    EXPECT_FALSE(campo("ATU_EM").isEmpty());   // stored lines carry their last change
    dm->qrItem->Close();
    // The database is shared, and the sales 50002 and 50004 are asked about again in the test of
    // the other manifest, so these lines are taken out.
    suite->Exec(u"DELETE FROM tt_iro WHERE sequen = '        31'"_s);
}

TEST_F(DadosRomaneioTest, UpdateObjectsWriteHeaderAndLines)
{
    // a sale on no manifest yet
    suite->Exec(u"INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, dathor, flgest, filcli, codcli) VALUES "
                u"('001', '     50031', '001', '1 ', ' 50031', '2026-03-01 09:00:00', 'Q', '001', '   201')"_s);
    // a new header: no state sent, the table's default; the creation time as sent
    dm->AbreRomaneio(QString(), QString());
    dm->AbreItens(QString(), QString());
    // cab and itens are taken once and used again after each reopening below, which relies on the
    // module keeping the same query objects.
    Query *cab = dm->qrRomaneio;
    cab->Insert();
    const auto poe = [](Query *q, const char *campo, const QVariant &valor) {
        q->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    };
    poe(cab, "CODFIL", u"001"_s);
    poe(cab, "SEQUEN", u"        32"_s);
    poe(cab, "FILMOT", u"001"_s);
    poe(cab, "CODMOT", u"   205"_s);
    poe(cab, "TIPMOT", u"O"_s);
    poe(cab, "VLRFRE", 12.5);
    poe(cab, "PLACAS", u"ABC1234"_s);
    // The apostrophe and the backslashes have to reach the column unchanged, as the comparison
    // below checks. Each backslash is doubled in the source and single in the stored text.
    poe(cab, "OBSERV", u"{\\rtf1 D'AVILA\\par }"_s);
    poe(cab, "FILUSU", u"001"_s);
    poe(cab, "CODUSU", u"     2"_s);
    poe(cab, "DATOPE", QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
    poe(cab, "NOVO", u"T"_s);
    cab->Post();
    Query *itens = dm->qrItem;
    itens->Append();
    poe(itens, "CODFIL", u"001"_s);
    poe(itens, "SEQUEN", u"        32"_s);
    poe(itens, "FILVEN", u"001"_s);
    poe(itens, "SEQVEN", u"     50031"_s);
    poe(itens, "SEQCAN", u"         0"_s);
    poe(itens, "FLGEST", u"N"_s);
    poe(itens, "FILCLI", u"001"_s);
    poe(itens, "CODCLI", u"   201"_s);
    itens->Post();
    // The header goes first because the line carries its key; the deletes at the end run the other
    // way round, line before header. In both cases no line stands without its header between the
    // statements.
    suite->Geral().ApplyUpdates({cab, itens});
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT flgest || '|' || to_char(datope, 'YYYY-MM-DD HH24:MI') || '|' || vlrfre || '|' "
                                    u"|| observ FROM tt_rom WHERE codfil = '001' AND sequen = '        32'"_s),
              u"A|2026-03-01 09:30|12.5|{\\rtf1 D'AVILA\\par }"_s);
    // DATOPE and ATU_EM were not set on the line, so finding them filled shows that they are
    // supplied on the way to the table.
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT count(*) FROM tt_iro WHERE sequen = '        32' AND datope IS NOT NULL "
                                    u"AND atu_em IS NOT NULL AND seqcan = '         0'"_s),
              u"1"_s);

    // a change by the old key, the state included
    dm->AbreRomaneio(u"001"_s, u"        32"_s);
    cab->Edit();
    poe(cab, "FLGEST", u"F"_s);
    poe(cab, "PLACAS", u"XYZ9876"_s);
    cab->Post();
    dm->AbreItens(u"001"_s, u"        32"_s);
    itens->Edit();
    poe(itens, "ENTREG", u"E"_s);
    itens->Post();
    suite->Geral().ApplyUpdates({cab, itens});
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT flgest || placas FROM tt_rom WHERE sequen = '        32'"_s), u"FXYZ9876"_s);
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT entreg FROM tt_iro WHERE sequen = '        32'"_s), u"E"_s);

    // deletes by the old key
    dm->AbreItens(u"001"_s, u"        32"_s);
    itens->Delete();
    dm->AbreRomaneio(u"001"_s, u"        32"_s);
    cab->Delete();
    suite->Geral().ApplyUpdates({itens, cab});
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT count(*) FROM tt_rom WHERE sequen = '        32'"_s), u"0"_s);
    EXPECT_EQ(Valor(suite->Geral(), u"SELECT count(*) FROM tt_iro WHERE sequen = '        32'"_s), u"0"_s);
}

TEST_F(DadosRomaneioTest, VehicleOfTheCarrierAndTheOtherManifestOfASale)
{
    struct Veiculo {
        QString placa, filtra, codtra;
        bool registrado;
    };
    const Veiculo veiculos[] = {
        {u"ABC1234"_s, u"001"_s, u"   204"_s, true},
        {u"ABC1234"_s, u"001"_s, u"204"_s, true},        // codes compared trimmed
        {u"XYZ9876"_s, u"001"_s, u"   204"_s, false},    // another carrier's vehicle
        {u"ABC1234"_s, u"002"_s, u"   204"_s, false},    // the same code in another branch
        {u"ABC1234'"_s, u"001"_s, u"   204"_s, false},
    };
    for (const Veiculo &v : veiculos)
        EXPECT_EQ(dm->VeiculoDaTransportadora(v.placa, v.filtra, v.codtra), v.registrado)
            << v.placa.toStdString() << " " << v.filtra.toStdString() << v.codtra.toStdString();

    // outro is the expected answer, written as branch/number without the number's blanks: branch
    // 001 and '         1' give 001/1. Empty means that no other manifest holds the sale active.
    struct Vinculo {
        const char *nota;
        QString filven, seqven, codfil, sequen, outro;
    };
    // codfil and sequen name the manifest that asks, and it is left out of the search by the pair,
    // not by the number alone. Sale 50004 is active on 002/3: 001/3 is told of it, while 002/3
    // itself gets an empty answer.
    const Vinculo vinculos[] = {
        {"active on another manifest", u"001"_s, u"     50001"_s, u"001"_s, u"         2"_s, u"001/1"_s},
        {"active on this manifest", u"001"_s, u"     50001"_s, u"001"_s, u"         1"_s, QString()},
        {"cancelled here, active elsewhere", u"001"_s, u"     50002"_s, u"001"_s, u"         2"_s, u"001/1"_s},
        {"the same number in another branch is another manifest", u"001"_s, u"     50004"_s, u"001"_s,
         u"         3"_s, u"002/3"_s},
        {"only cancelled lines elsewhere", u"001"_s, u"     50004"_s, u"002"_s, u"         3"_s, QString()},
    };
    for (const Vinculo &v : vinculos)
        EXPECT_EQ(dm->RomaneioDaVenda(v.filven, v.seqven, v.codfil, v.sequen), v.outro) << v.nota;
}
