// The load distribution's data against the real server: the private session and its access
// row, which delivery items the item query lists and with which document figures, the loads
// and their totals, the separation procedure on two stations at once.
#include "logistica_teste.h"

#include "foundation/ljufnger_admin.h"
#include "logistics/ljdlogen.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "support/outrasessao.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cmath>
#include <future>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The tests here share one database, created once for the suite and deleted at its end, so rows
// written by one test are seen by the next. TearDown puts back only the romaneio_filial setting; a
// test that adds orders or delivery items has to delete them itself, as the two-station test does.
class DadosLogistica : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = logistica::NovaLoja(u"logistica_dados"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    // Runs after a failed ASSERT too, so a test stopped in the middle of its 'T' pass does not
    // leave the later tests with manifests per branch.
    void TearDown() override { suite->Exec(u"UPDATE tt_cfg SET romaneio_filial = 'F'"_s); }

    static DatabaseSuite *suite;
    logistica::Estacao estacao;
};
DatabaseSuite *DadosLogistica::suite = nullptr;

struct Linha {
    QString docume, endere, cep, docimp, cargas;
    double vlrliq = 0, qtdsep = 0, vlrite = 0;
};

// The item query's rows by item number (trimmed).
QMap<QString, Linha> Itens(TdmLogisticaEntrega &dm)
{
    // The walk leaves the dataset past its last row, so a caller that reads fields afterwards has
    // to position it first. The map keeps one entry per item number: a row listed twice would not
    // show in its size, only in a list taken row by row, like the one that closes the item query
    // test.
    QMap<QString, Linha> out;
    Query &q = *dm.qr_Montagem;
    for (q.First(); !q.Eof(); q.Next()) {
        Linha l;
        l.docume = q.FieldByName(u"DOCUME"_s).AsString();
        l.endere = q.FieldByName(u"ENDERE"_s).AsString();
        l.cep = q.FieldByName(u"CEP"_s).AsString();
        l.docimp = q.FieldByName(u"DOCIMP"_s).AsString();
        l.cargas = q.FieldByName(u"CARGAS"_s).AsString();
        l.vlrliq = q.FieldByName(u"VLRLIQ"_s).AsFloat();
        l.qtdsep = q.FieldByName(u"QTDSEP"_s).AsFloat();
        l.vlrite = q.FieldByName(u"VLRITE"_s).AsFloat();
        out.insert(q.FieldByName(u"SEQUEN"_s).AsString().trimmed(), l);
    }
    return out;
}

} // namespace

TEST_F(DadosLogistica, ConnectsItsOwnSessionWithAnAccessRow)
{
    // With the access table emptied here, the count of 2 further down is that of the two screens
    // connected next.
    suite->Exec(u"DELETE FROM tt_uid"_s);
    TdmLogisticaEntrega um, dois;
    um.Conecta();
    dois.Conecta();
    // two screens, two sessions, neither the shared one
    EXPECT_NE(um.db_LogEnt().Name(), dois.db_LogEnt().Name());
    EXPECT_TRUE(um.db_LogEnt().Name().startsWith(u"logent"_s));
    const int pid = um.db_LogEnt().BackendPid();
    EXPECT_NE(pid, suite->Geral().BackendPid());
    EXPECT_NE(pid, dois.db_LogEnt().BackendPid());
    EXPECT_FALSE(um.db_LogEnt().InTransaction());
    // Read through the shared connection, which sees another session's rows only after they are
    // committed: finding them shows that Conecta wrote its access row and committed it. The next
    // check ties the row to its session, the session_id being the backend's process id.
    EXPECT_EQ(logistica::Coluna(suite->Geral(), u"SELECT session_id FROM tt_uid ORDER BY session_id"_s).size(), 2);
    EXPECT_EQ(logistica::Valor(suite->Geral(), u"SELECT count(*) FROM tt_uid WHERE session_id = %1"_s.arg(pid)), u"1"_s);

    // the procedures run on that session and are committed there
    um.CriaSeparacao(false, u'F');
    um.VinculaRomaneio();
    EXPECT_FALSE(um.db_LogEnt().InTransaction());
    // Taken before Desconecta because the name is the key for looking the connection up
    // afterwards; Find must then answer null.
    const QString nome = um.db_LogEnt().Name();
    um.Desconecta();
    EXPECT_FALSE(um.Conectado());
    EXPECT_EQ(Connection::Find(nome), nullptr);
}

TEST_F(DadosLogistica, AFailingProcedureIsRolledBackAndReported)
{
    TdmLogisticaEntrega dm;
    dm.Conecta();
    // a transaction left open by an order: the failed call rolls it back with it
    dm.db_LogEnt().StartTransaction();
    // The 99 is the trace of the open transaction. The two checks after the failure belong
    // together: another session would read 0 for an uncommitted update as well, so it is the
    // absence of an open transaction that makes the 0 mean rolled back.
    dm.qr_UsoGeral->SQL().SetText(u"UPDATE tt_rom SET vlrfre = 99 WHERE sequen = '         1'"_s);
    dm.qr_UsoGeral->ExecSQL();
    // The 'X' is what makes the call fail; the same call with 'F' goes through in the other tests.
    EXPECT_THROW(dm.CriaSeparacao(false, u'X'), EDatabaseError);
    EXPECT_FALSE(dm.db_LogEnt().InTransaction());
    EXPECT_EQ(logistica::Valor(suite->Geral(), u"SELECT COALESCE(vlrfre, 0) FROM tt_rom WHERE sequen = '         1'"_s), u"0"_s);
    // the session is usable again
    dm.VinculaRomaneio();
}

// Each line of the table is one delivery item, with the two flags saying whether it must be listed
// in the first pass (all branches) and in the second (per branch). Only item 110, which lies in
// branch 002, differs between them: 8 items are expected in the first pass and 7 in the second.
// Figures are compared just for the items that are listed.
TEST_F(DadosLogistica, ItemQueryListsEachRuleWithItsDocumentFigures)
{
    struct Caso {
        const char *item;
        const char *porque;
        bool todas;     // listed with every branch's items
        bool filial;    // listed with the manifests per branch (work branch 001)
        const char *docume;
        double vlrliq, qtdsep;
        const char *endere;
    };
    // An item's net value is its gross value times the DAV's net over gross, here 3/7. Item 101
    // with 400 gives 171.428571..., a number without an exact decimal form, hence the tolerance of
    // 1e-6 for VLRLIQ while quantities are compared as equal doubles.
    const double davUm = 900.0 / 2100.0;   // DAV 1: net 900 over a gross 2100 of items not cancelled
    const Caso casos[] = {
        {"101", "DAV item open, no load", true, true, "Orçamento 001-O/1", davUm * 400, 2, "RUA A 10 "},
        {"102", "DAV item picked on an open load", true, true, "Orçamento 001-O/1", davUm * 100, 1, "RUA A 10 "},
        {"103", "customer takes it", false, false, "", 0, 0, ""},
        {"104", "not marked for delivery", false, false, "", 0, 0, ""},
        {"105", "cancelled DAV item, item open", false, false, "", 0, 0, ""},
        {"106", "cancelled DAV item to return: by its CONTEM, QTDSEP still to pick", true, true,
         "Orçamento 001-O/1", davUm * 100, 3, "RUA A 10 "},
        {"107", "nothing left to pick", false, false, "", 0, 0, ""},
        {"108", "picked on a closed load", true, true, "Orçamento 001-O/1", davUm * 100, 2, "RUA A 10 "},
        {"109", "on a cancelled load", false, false, "", 0, 0, ""},
        {"110", "in branch 002", true, false, "Orçamento 001-O/1", davUm * 400, 1, "RUA A 10 "},
        {"111", "sale item without DAV", true, true, "NF 1/001-123", 90, 3, "AV B 200 AP 3"},
        {"112", "cancelled sale item", false, false, "", 0, 0, ""},
        {"113", "sale item of a DAV item the customer fetches", false, false, "", 0, 0, ""},
        {"114", "sale item without quantity", false, false, "", 0, 0, ""},
        {"115", "missing item of a coupon's second issue", true, true, "CF/002-124[2]", 100, 1, "RUA A 10 "},
        {"116", "DAV whose items are worth nothing", true, true, "Orçamento 001-O/2", 0, 1, "AV B 200 AP 3"},
    };
    TdmLogisticaEntrega dm;
    dm.Conecta();
    for (const bool porFilial : {false, true}) {
        // Written before AbreDados because the query is opened anew under each setting. The second
        // pass leaves 'T' behind, so the checks after the loop set 'F' again and reopen.
        suite->Exec(u"UPDATE tt_cfg SET romaneio_filial = '%1'"_s.arg(porFilial ? u"T"_s : u"F"_s));
        dm.AbreDados(u"001"_s);
        const QMap<QString, Linha> itens = Itens(dm);
        int listados = 0;
        for (const Caso &c : casos) {
            SCOPED_TRACE(std::string(c.item) + " " + c.porque + (porFilial ? " (por filial)" : ""));
            const bool esperado = porFilial ? c.filial : c.todas;
            // Checks absence as well as presence, and stops before the figures are read: a missing
            // key in this const map would answer an empty Linha and bury the real failure under
            // four others.
            ASSERT_EQ(itens.contains(QLatin1String(c.item)), esperado);
            if (!esperado)
                continue;
            ++listados;
            const Linha &l = itens[QLatin1String(c.item)];
            EXPECT_EQ(l.docume, QString::fromUtf8(c.docume));
            EXPECT_NEAR(l.vlrliq, c.vlrliq, 1e-6);
            EXPECT_DOUBLE_EQ(l.qtdsep, c.qtdsep);
            EXPECT_EQ(l.endere, QString::fromUtf8(c.endere));
        }
        // Catches rows that nobody expected: each expected item was found above, so an equal count
        // leaves room for no other item number.
        EXPECT_EQ(itens.size(), listados);
    }

    // the other document texts: postal code with a missing part, the manifest's note, loads
    suite->Exec(u"UPDATE tt_cfg SET romaneio_filial = 'F'"_s);
    dm.AbreDados(u"001"_s);
    const QMap<QString, Linha> itens = Itens(dm);
    // A postal code of five digits keeps its separator with nothing after it, while the complete
    // one has both parts.
    EXPECT_EQ(itens[u"101"_s].cep, u"01001 - "_s);
    EXPECT_EQ(itens[u"111"_s].cep, u"13450 - 000"_s);
    EXPECT_EQ(itens[u"115"_s].docimp, u"NF 1/001-123"_s);
    EXPECT_EQ(itens[u"101"_s].docimp, QString());
    // The load's text is the plate followed by the load's code, as the CARGAS column of the load
    // query also writes it.
    EXPECT_EQ(itens[u"102"_s].cargas, u"ABC1D23-001/1"_s);
    EXPECT_EQ(itens[u"108"_s].cargas, u"XYZ9K88-001/2"_s);
    EXPECT_EQ(itens[u"101"_s].cargas, QString());
    EXPECT_DOUBLE_EQ(itens[u"111"_s].vlrite, 100);

    // one row per item: the stock sums over the branch's stock rows, the copies and marks
    Query &q = *dm.qr_Montagem;
    // Locate needs the number as stored, right-aligned in ten places; the map above was keyed by
    // the trimmed text.
    ASSERT_TRUE(q.Locate(u"SEQUEN"_s, u"       101"_s));
    EXPECT_DOUBLE_EQ(q.FieldByName(u"QTDEST"_s).AsFloat(), 7);
    EXPECT_DOUBLE_EQ(q.FieldByName(u"RESERV"_s).AsFloat(), 2);
    EXPECT_EQ(q.FieldByName(u"OLD_FLGEST"_s).AsString(), u"A"_s);
    EXPECT_EQ(q.FieldByName(u"VIRTUAL"_s).AsString(), u"F"_s);
    EXPECT_EQ(q.FieldByName(u"DIVISIVEL"_s).AsString(), u"T"_s);
    EXPECT_EQ(q.FieldByName(u"RETIRADO_CARGA"_s).AsString(), u"F"_s);
    EXPECT_EQ(q.FieldByName(u"REGIAO"_s).AsString(), u"CENTRO"_s);
    EXPECT_EQ(q.FieldByName(u"MARCA"_s).AsString(), u"CONFORTO"_s);
    EXPECT_EQ(q.FieldByName(u"APEPGT"_s).AsString(), u"AVISTA"_s);
    EXPECT_EQ(q.FieldByName(u"APEUSU"_s).AsString(), u"VENDEDOR1"_s);
    EXPECT_EQ(q.FieldByName(u"PERENT"_s).AsString(), u"M"_s);
    ASSERT_TRUE(q.Locate(u"SEQUEN"_s, u"       108"_s));
    EXPECT_EQ(q.FieldByName(u"NEW_FILROM"_s).AsString(), u"001"_s);
    EXPECT_EQ(q.FieldByName(u"NEW_SEQROM"_s).AsString(), u"         2"_s);
    // Item 108 has two tables picked, each of 12.5 kg, 0.8 m3 and 100, which gives 25, 1.6 and
    // 200, the same figures the next test expects as the totals of load 2.
    EXPECT_DOUBLE_EQ(q.FieldByName(u"PESSEP"_s).AsFloat(), 25);
    EXPECT_DOUBLE_EQ(q.FieldByName(u"VOLSEP"_s).AsFloat(), 1.6);
    EXPECT_DOUBLE_EQ(q.FieldByName(u"VLRSEP"_s).AsFloat(), 200);
    ASSERT_TRUE(q.Locate(u"SEQUEN"_s, u"       115"_s));
    EXPECT_EQ(q.FieldByName(u"NOMSUBORI"_s).AsString(), u"CX2"_s);
    EXPECT_DOUBLE_EQ(q.FieldByName(u"PESSEP"_s).AsFloat(), 0);
    // ordered by the sale item, then the DAV item
    QStringList ordem;
    for (q.First(); !q.Eof(); q.Next())
        ordem << q.FieldByName(u"SEQUEN"_s).AsString().trimmed();
    // Taken from the rows and not from the map, so the exact list of eight also proves that no
    // join repeats an item.
    EXPECT_EQ(ordem, (QStringList{u"111"_s, u"115"_s, u"101"_s, u"102"_s, u"106"_s, u"108"_s, u"110"_s, u"116"_s}));
}

TEST_F(DadosLogistica, LoadsWithPlateAndDriverAndTheirTotals)
{
    TdmLogisticaEntrega dm;
    dm.Conecta();
    dm.AbreDados(u"001"_s);
    // Called after AbreDados, on the loads and items it opened. The totals are then read in two
    // places, the TOT columns of each load and the rows of qr_Totais, and both must agree with the
    // expected figures.
    dm.IniciaTotaisCargas();
    // load 1 holds one picked table (12.5 kg, 0.8 m3, 100), load 2 two (and nothing else);
    // loads 4 (cancelled), 5 (no plate), 6 (driver unknown) and 7 (delivered) are not listed
    struct Carga {
        const char *codigo, *cargas, *motorista;
        double peso, volume, valor;
    };
    const Carga esperadas[] = {
        {"001/1", "ABC1D23-001/1", "CARLOS", 12.5, 0.8, 100},
        {"001/2", "XYZ9K88-001/2", "CARLOS", 25, 1.6, 200},
        {"001/3", "DEF4G56-001/3", "PEDRO", 0, 0, 0},
    };
    Query &c = *dm.qr_Cargas;
    // Stops here if the number of loads differs, because the loop pairs expected and listed loads
    // by position.
    ASSERT_EQ(c.RecordCount(), 3);
    c.First();
    for (const Carga &e : esperadas) {
        SCOPED_TRACE(e.codigo);
        EXPECT_EQ(c.FieldByName(u"CODIGO"_s).AsString().trimmed(), QLatin1String(e.codigo));
        EXPECT_EQ(c.FieldByName(u"OLD_CODIGO"_s).AsString().trimmed(), QLatin1String(e.codigo));
        EXPECT_EQ(c.FieldByName(u"CARGAS"_s).AsString().trimmed(), QLatin1String(e.cargas));
        EXPECT_EQ(c.FieldByName(u"NOMCLI"_s).AsString(), QLatin1String(e.motorista));
        EXPECT_DOUBLE_EQ(c.FieldByName(u"TOTPES"_s).AsFloat(), e.peso);
        EXPECT_DOUBLE_EQ(c.FieldByName(u"TOTVOL"_s).AsFloat(), e.volume);
        EXPECT_DOUBLE_EQ(c.FieldByName(u"TOTVLR"_s).AsFloat(), e.valor);
        EXPECT_EQ(c.FieldByName(u"VISIVEL"_s).AsString(), u"T"_s);
        EXPECT_EQ(c.FieldByName(u"OLD_FLGEST"_s).AsString(), c.FieldByName(u"FLGEST"_s).AsString());
        // The key values go over exactly as the load row holds them, padding included; a trimmed
        // number would not be the same key.
        ASSERT_TRUE(dm.qr_Totais->Locate(u"FILROM;SEQROM"_s,
                                         {c.FieldByName(u"CODFIL"_s).Value(), c.FieldByName(u"SEQUEN"_s).Value()}));
        EXPECT_DOUBLE_EQ(dm.qr_Totais->FieldByName(u"PESDOC"_s).AsFloat(), e.peso);
        EXPECT_DOUBLE_EQ(dm.qr_Totais->FieldByName(u"VOLDOC"_s).AsFloat(), e.volume);
        EXPECT_DOUBLE_EQ(dm.qr_Totais->FieldByName(u"VLRDOC"_s).AsFloat(), e.valor);
        c.Next();
    }
    EXPECT_EQ(dm.qr_Totais->RecordCount(), 3);
    EXPECT_EQ(dm.qr_CargasCombo->RecordCount(), 3);
    EXPECT_EQ(dm.qr_CargasCombo->SQL().Text(), c.SQL().Text());
}

// Two stations open the distribution at once: the second calls the separation procedure on a
// worker thread's own connection while the first is inside its call; it waits (seen in
// pg_locks), then creates none of the first's items.
TEST_F(DadosLogistica, TwoStationsOpeningAtOnceCreateEachPendingItemOnce)
{
    // two DAV items marked for delivery that have no delivery item yet
    suite->Exec(uR"SQL(
INSERT INTO tt_orc (codfil, tipped, numped, flgest, filcli, codcli, filent, nument, filven, codven, filpgt, codpgt, vlrtot)
VALUES ('001', 'O', '00000009', 'A', '001', '   101', '001', 1, '001', '     2', '001', '001', 500);
INSERT INTO tt_ior (codfil, tipped, numped, numite, filmat, codmat, codcor, codtam, qtdite, qtdent, vlrite, tipent, flgivo, flgest)
VALUES ('001', 'O', '00000009', 1, '001', '  301', 1, 11, 1, 0, 400, '1', 'P', 'A'),
       ('001', 'O', '00000009', 2, '001', '  302', 1, 11, 1, 0, 100, '2', 'P', 'A');
)SQL"_s);
    // the first station, caught inside its call
    TdmLogisticaEntrega primeira;
    // The procedure is called by plain SQL inside a transaction started by hand, because
    // CriaSeparacao leaves no transaction open when it returns, and the lock must stay held until
    // the second station has run into it.
    primeira.Conecta();
    primeira.db_LogEnt().StartTransaction();
    primeira.qr_UsoGeral->SQL().SetText(u"select CRIA_SEPARACAO('F')"_s);
    primeira.qr_UsoGeral->ExecSQL();
    // The worker gets a connection of its own and builds its data module on it, so the call runs
    // in a different database session from the first station's.
    testdb::OutraSessao segunda(suite->Name(), [](Connection &c) {
        TdmLogisticaEntrega dm(c);
        dm.CriaSeparacao(false, u'F');
        return u"ok"_s;
    });
    // Has to be seen before the Commit: without it the second call might simply have run after the
    // first, and the counts below would prove nothing about two stations at once.
    EXPECT_TRUE(segunda.EsperaUmBloqueio(suite->Geral()));
    primeira.db_LogEnt().Commit();
    EXPECT_EQ(segunda.Resultado(), u"ok"_s);
    // One delivery item for each of the two DAV items. A second station that did not wait, or did
    // not look again after waiting, would give 2 in place of 1.
    EXPECT_EQ(logistica::Coluna(suite->Geral(), u"SELECT numite || ':' || count(*) FROM tt_ivo WHERE numped = '00000009'"
                                     u" GROUP BY numite ORDER BY numite"_s),
              (QStringList{u"1:1"_s, u"2:1"_s}));
    // The database outlives the test, and these rows would add to the exact lists the item query
    // test expects. The delivery items go before the DAV items and the order they refer to.
    suite->Exec(u"DELETE FROM tt_ivo WHERE numped = '00000009'; DELETE FROM tt_ior WHERE numped = '00000009';"
                u" DELETE FROM tt_orc WHERE numped = '00000009'"_s);
}
