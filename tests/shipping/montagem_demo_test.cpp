// The demo store has something to assemble: "Controle de Montagem" on the whole demo store (as
// the run command installs it) finds the week's sales of furniture marked for assembly and
// makes their assembly orders for the demo's assembler.
#include "support/paths.h"
#include "shipping/montagem_tela.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTime>

using namespace Qt::StringLiterals;

// Loads the demo store's SQL scripts into a test database and takes its recent sales through the
// assembly screen. The suite setup fills the shared database that the inherited fixture opens for
// each test. The test first installs the handler that works the sales search, then the screen's
// button opens that search and brings the chosen sales into the grid. An assembler is given to
// them, and the confirmed orders are read back from the tables.
class MontagemDemoTest : public MontagemTela {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"montagem_demo"_s);
        const QDir demo(testpaths::SourceDir() + QStringLiteral("/db/demo"));
        const auto papeis = testdb::lockClusterRoles();   // the demo's logins are the cluster's
        // QDir::Name sorts the list, so the scripts run in file name order and a later one can
        // rely on what an earlier one created.
        for (const QString &arquivo : demo.entryList({u"*.sql"_s}, QDir::Files, QDir::Name))
            suite->Exec(LeArquivoProjeto(u"db/demo/"_s + arquivo));
    }
};

TEST_F(MontagemDemoTest, AsVendasDaSemanaViramOrdensDoMontadorDaDemonstracao)
{
    NaPesquisaDeVendas([this] {
        TljFiltroData *periodo = ven->FiltroData();
        // The period is counted back from the current date, so the sales loaded by the scripts
        // have to fall in the last seven days on whatever day the test runs.
        periodo->StartItem(0)->SetDateTime(QDateTime(QDate::currentDate().addDays(-7), QTime(0, 0)));
        periodo->StartItem(0)->SetChecked(true);
        periodo->EndItem(0)->SetDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        periodo->EndItem(0)->SetChecked(true);
        ven->btPesquisaClick();
        QStringList achadas;
        Query *vendas = dmVen->qrDinVendas;
        // Only an exact "F" leaves a sale out; an empty MONTAR would be listed too and fail the
        // comparison below.
        for (vendas->First(); !vendas->Eof(); vendas->Next())
            if (vendas->FieldByName(u"MONTAR"_s).AsString() != u"F"_s)
                achadas << vendas->FieldByName(u"REFPRO"_s).AsString().trimmed();
        achadas.sort();
        EXPECT_EQ(achadas, (QStringList{u"GRD1100"_s, u"RAC1000"_s}));
        // The handler starts from Rejected, so this click is what makes the search end as
        // accepted.
        ven->btOK()->click();
    });
    tela->sbGrupoNotasClick();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_EQ(Grade()->RecordCount(), 2);
    EscolheTexto("cbAplMontador", u"MONTADOR"_s);
    tela->sb_MontadorClick();
    ASSERT_TRUE(tela->btOkClick()) << respostas.Texts().join(u" | "_s).toStdString();
    // These are inner joins: an order whose assembler, item or customer has no match would drop
    // out and shorten the list.
    EXPECT_EQ(ListaMontagem(suite->Geral(),
                            u"SELECT mon.flgest || '/' || usu.apeusu || '/' || gra.refpro || '/' || cli.nomcli || ' ' || cli.ultnom"
                            "  FROM tt_mon mon"
                            "  JOIN tt_usu usu ON usu.filusu = mon.filres AND usu.codusu = mon.codres"
                            "  JOIN tt_gra gra ON gra.filmat = mon.filmat AND gra.codmat = mon.codmat"
                            "                 AND gra.codcor = mon.codcor AND gra.codtam = mon.codtam"
                            "  JOIN tt_cli cli ON cli.filcli = mon.filcli AND cli.codcli = mon.codcli"
                            " ORDER BY gra.refpro"_s),
              (QStringList{u"A/MONTADOR/GRD1100/JOANA D'AVILA"_s, u"A/MONTADOR/RAC1000/JOSE DA SILVA"_s}));
}
