// Programming the formed prices against the real server: what reaches TW_PRE, TT_PRE and
// TT_GRA for the marked rows, the refusals that write nothing and keep the list as it was
// (a zero price, a failing write, a markup or profit another station stored since the search),
// and a second station that sees all of a run or none of it.
#include "foundation/ljfmsger.h"
#include "platform/answerer.h"
#include "pricing/ljufmcprprograma.h"
#include "support/answerer_script.h"
#include "support/outrasessao.h"
#include "support/testdb.h"
#include "fmcpr_itens.h"

#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <future>
#include <thread>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class ProgramaPrecos : public ::testing::Test {
protected:
    void SetUp() override
    {
        suite = std::make_unique<DatabaseSuite>(u"fmcpr_programa"_s);
        suite->Exec(fmcpr::kLoja);
        itens = fmcpr::AbreItens(suite->Db());
        ASSERT_EQ(itens->RecordCount(), 3);
    }
    void TearDown() override { SetModalRunner(nullptr); }

    bool Programa(bool markup = false, bool lucro = false)
    {
        return ProgramaPrecosFPV(nullptr, suite->Db(), *itens, u"001"_s, u"PRC01"_s, markup, lucro);
    }
    // Marks the row and gives it the multiplied price, as the user does in the grid.
    void Marca(int linha, double preco)
    {
        fmcpr::Edita(*itens, linha, "EDPREMUL", preco);
        fmcpr::Edita(*itens, linha, "ALTERADO", u"A"_s);
    }
    QString Banco(const QString &sql) { return fmcpr::Valor(suite->Geral(), sql); }
    // Everything the runs may write, as another station reads it.
    QString Gravado()
    {
        return Banco(u"SELECT (SELECT count(*) FROM tw_pre) || '|' || "
                     "(SELECT string_agg(codmat || '/' || codtam || ':' || markup || ':' || perluc || ':' || atu_em, ',' "
                     "ORDER BY codmat, codtam) FROM tt_pre) || '|' || "
                     "(SELECT count(*) FROM tt_gra WHERE datfpv IS NOT NULL)"_s);
    }
    // The marks and prices of the list, and the row the cursor is on.
    QString Lista()
    {
        const int linha = itens->RecNo();
        QStringList s;
        for (int i = 1; i <= itens->RecordCount(); ++i) {
            itens->SetRecNo(i);
            s << itens->FieldByName(u"ALTERADO"_s).AsString() + u':'
                     + QString::number(itens->FieldByName(u"EDPREMUL"_s).AsFloat()) + u':'
                     + QString::number(itens->FieldByName(u"MARKUPCAL"_s).AsFloat());
        }
        itens->SetRecNo(linha);
        return s.join(u',') + u"@"_s + QString::number(linha);
    }

    std::unique_ptr<DatabaseSuite> suite;
    std::unique_ptr<Query> itens;
    ScriptedAnswerer respostas;
};

// Three marked rows: three programmed prices by the user with the row's figures, the grade
// items dated today without time, the price rows untouched.
TEST_F(ProgramaPrecos, ThreeMarkedRowsBecomeThreeProgrammedPrices)
{
    const QString precosAntes = Banco(u"SELECT string_agg(tt_pre::text, ',' ORDER BY codmat, codtam) FROM tt_pre"_s);
    Marca(1, 110);
    Marca(2, 120.5);
    Marca(3, 130.12345);
    fmcpr::Edita(*itens, 2, "EDPERLUC", 22.5);
    EXPECT_TRUE(Programa());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
    // PRECOV = EDPREMUL (four decimals), CUSREP = CUSAQS, CUSVEN = TOTVEN (2.06 + 9.5 + 3.6 + 22.5 +
    // 3.75 + 6.25 + 1.5), DESFIX = VLROPEFIX, LUCPRJ = VLRLUC, PEROPEFIX, PERLUCPRJ = EDPERLUC
    EXPECT_EQ(Banco(u"SELECT string_agg(concat_ws(':', filpre, codpre, filmat, btrim(codmat), codcor, codtam, filusu, "
                    "codusu, codmoe, precov, cusrep, cusven, desfix, lucprj, peropefix, perlucprj), ',' "
                    "ORDER BY codmat, codtam) FROM tw_pre"_s),
              u"001:1:001:901:91:911:001:PRC01:R:110.0000:100.0000:49.1600:3.7500:25.0000:3.0000:20.0000,"
              "001:1:001:901:91:912:001:PRC01:R:120.5000:100.0000:49.1600:3.7500:25.0000:3.0000:22.5000,"
              "001:1:001:902:91:911:001:PRC01:R:130.1235:100.0000:49.1600:3.7500:25.0000:3.0000:20.0000"_s);
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tw_pre WHERE ultrea BETWEEN localtimestamp - interval '1 hour' "
                    "AND localtimestamp + interval '1 minute'"_s),
              u"3"_s);
    EXPECT_EQ(Banco(u"SELECT string_agg(DISTINCT (datfpv = date_trunc('day', localtimestamp))::text, ',') "
                    "FROM tt_gra WHERE codmat IN ('  901', '  902')"_s),
              u"true"_s);
    EXPECT_EQ(Banco(u"SELECT string_agg(tt_pre::text, ',' ORDER BY codmat, codtam) FROM tt_pre"_s), precosAntes);
}

// The menu items that also store the markup, the profit or both in the price row: only the
// value asked changes, on the marked rows only.
TEST_F(ProgramaPrecos, StoredMarkupAndProfitOnlyWhenAsked)
{
    struct Caso {
        const char *descricao;
        bool markup, lucro;
        const char *precos;   // codmat/codtam:markup:perluc of the price rows after the run
    };
    const Caso casos[] = {
        {"Programar (Markup)", true, false, "901/911:25.5000:20.0000,901/912:10.0000:20.0000,902/911:25.5000:20.0000"},
        {"Programar (% Lucro)", false, true, "901/911:10.0000:30.0000,901/912:10.0000:20.0000,902/911:10.0000:30.0000"},
        {"Programar (Markup e % Lucro)", true, true,
         "901/911:25.5000:30.0000,901/912:10.0000:20.0000,902/911:25.5000:30.0000"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        suite->Exec(u"DELETE FROM tw_pre; UPDATE tt_pre SET markup = 10, perluc = 20, "
                    "atu_em = TIMESTAMP '2020-01-01 10:00:00'"_s);
        itens = fmcpr::AbreItens(suite->Db());
        for (int linha : {1, 3}) {
            Marca(linha, 99);
            fmcpr::Edita(*itens, linha, "MARKUPCAL", 25.5);
            fmcpr::Edita(*itens, linha, "EDPERLUC", 30);
        }
        EXPECT_TRUE(Programa(caso.markup, caso.lucro)) << respostas.Texts().join(u"\n"_s).toStdString();
        EXPECT_EQ(Banco(u"SELECT string_agg(btrim(codmat) || '/' || codtam || ':' || markup || ':' || perluc, ',' "
                        "ORDER BY codmat, codtam) FROM tt_pre"_s),
                  QString::fromLatin1(caso.precos));
        EXPECT_EQ(Banco(u"SELECT count(*) FROM tt_pre WHERE atu_em > TIMESTAMP '2020-01-01 10:00:00'"_s), u"2"_s);
        EXPECT_EQ(Banco(u"SELECT count(*) FROM tw_pre"_s), u"2"_s);
    }
}

// Refusals and failures write nothing and keep every mark and price of the list, with the
// cursor on the row it was on; a retry then writes each row once.
TEST_F(ProgramaPrecos, RefusedOrFailedRunsWriteNothingAndKeepTheList)
{
    TfrmMsgDBError erros;
    erros.FormCreate();
    QStringList formulario;
    SetModalRunner([&](QDialog &d) {
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
            formulario << f->TextoExibido();
        return int(QDialog::Accepted);
    });
    const QString antes = Gravado();

    // the second of three with a zero price (also zero at four decimals, or below zero)
    Marca(1, 110);
    Marca(3, 130);
    for (const double zero : {0.0, 0.00004, -1.0}) {
        SCOPED_TRACE(zero);
        Marca(2, zero);
        itens->SetRecNo(2);
        const QString lista = Lista();
        respostas.Clear();
        EXPECT_FALSE(Programa());
        EXPECT_EQ(respostas.Texts(), QStringList{u"Não é permitido programar preço zerado."_s});
        EXPECT_EQ(Gravado(), antes);
        EXPECT_EQ(Lista(), lista);
    }

    // a write the database refuses (a trigger of this fixture) at the last row
    suite->Exec(u"CREATE FUNCTION teste_recusa_pre() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF NEW.codmat = '  902' THEN RAISE EXCEPTION 'Tabela de preços bloqueada para programação'; END IF; "
                "RETURN NEW; END $$; CREATE TRIGGER tg_teste_recusa_pre BEFORE INSERT ON tw_pre FOR EACH ROW "
                "EXECUTE FUNCTION teste_recusa_pre()"_s);
    fmcpr::Edita(*itens, 2, "EDPREMUL", 120);
    itens->SetRecNo(3);
    const QString marcada = Lista();
    respostas.Clear();
    EXPECT_FALSE(Programa(true, false));
    const QString mostrado = (respostas.Texts() + formulario).join(u"\n"_s);
    EXPECT_TRUE(mostrado.startsWith(u"Falha na Gravação dos dados."_s)) << mostrado.toStdString();
    EXPECT_TRUE(mostrado.contains(u"Tabela de preços bloqueada para programação"_s)) << mostrado.toStdString();
    EXPECT_EQ(Gravado(), antes);
    EXPECT_EQ(Lista(), marcada);

    // the retry, once the database accepts it, writes each row once
    suite->Exec(u"DROP TRIGGER tg_teste_recusa_pre ON tw_pre; DROP FUNCTION teste_recusa_pre()"_s);
    respostas.Clear();
    EXPECT_TRUE(Programa(true, false)) << respostas.Texts().join(u"\n"_s).toStdString();
    EXPECT_EQ(Banco(u"SELECT string_agg(btrim(codmat) || '/' || codtam || '=' || precov, ',' ORDER BY codmat, codtam) "
                    "FROM tw_pre"_s),
              u"901/911=110.0000,901/912=120.0000,902/911=130.0000"_s);
}

// A markup (or profit) another station stored after the search refuses the whole run, naming
// the item and the table; nothing is written, the list stays.
TEST_F(ProgramaPrecos, AValueAnotherStationStoredSinceTheSearchRefusesTheRun)
{
    struct Caso {
        const char *descricao;
        const char *outraEstacao;
        bool markup, lucro;
        const char *mensagem;
    };
    const Caso casos[] = {
        {"markup", "UPDATE tt_pre SET markup = 15 WHERE codmat = '  901' AND codtam = 912", true, false,
         "O markup do item FPV901-M na tabela 001/1 - VAREJO foi alterado em outra estação depois da pesquisa.\r\n"
         "Nenhum preço foi programado: pesquise novamente para ver os valores atuais."},
        {"profit", "UPDATE tt_pre SET perluc = 35 WHERE codmat = '  901' AND codtam = 912", false, true,
         "O % Lucro do item FPV901-M na tabela 001/1 - VAREJO foi alterado em outra estação depois da pesquisa.\r\n"
         "Nenhum preço foi programado: pesquise novamente para ver os valores atuais."},
        {"a markup stored where there was none", "UPDATE tt_pre SET markup = NULL", true, false, nullptr},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.descricao);
        suite->Exec(u"DELETE FROM tw_pre; UPDATE tt_pre SET markup = 10, perluc = 20; UPDATE tt_gra SET datfpv = NULL"_s);
        if (!caso.mensagem)
            suite->Exec(QString::fromLatin1(caso.outraEstacao));
        itens = fmcpr::AbreItens(suite->Db());
        for (int linha : {1, 2, 3}) {
            Marca(linha, 100 + linha);
            fmcpr::Edita(*itens, linha, "MARKUPCAL", 40);
        }
        if (!caso.mensagem) {
            // none stored: the list read the work row's 5; then another station stores 12
            suite->Exec(u"UPDATE tt_pre SET markup = 12 WHERE codmat = '  901' AND codtam = 912"_s);
        } else {
            suite->Exec(QString::fromLatin1(caso.outraEstacao));
        }
        const QString antes = Gravado();
        const QString lista = Lista();
        respostas.Clear();
        EXPECT_FALSE(Programa(caso.markup, caso.lucro));
        ASSERT_EQ(respostas.Texts().size(), 1);
        if (caso.mensagem)
            EXPECT_EQ(respostas.Texts().first(), QString::fromUtf8(caso.mensagem));
        else
            EXPECT_TRUE(respostas.Texts().first().startsWith(u"O markup do item FPV901-M"_s));
        EXPECT_EQ(Gravado(), antes);
        EXPECT_EQ(Lista(), lista);
    }
}

// Nothing marked: the run commits nothing and tells the caller to clear the screen; without a
// search the run does not start.
TEST_F(ProgramaPrecos, NothingMarkedOrNothingListed)
{
    const QString antes = Gravado();
    EXPECT_TRUE(Programa(true, true));
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Gravado(), antes);
    EXPECT_FALSE(suite->Db().InTransaction());

    itens->Close();
    EXPECT_FALSE(Programa());
    Query vazia(&suite->Db());
    vazia.SQL().SetText(QString(fmcpr::kItens).replace(u"ORDER BY"_s, u"WHERE 1 = 0 ORDER BY"_s));
    vazia.Open();
    EXPECT_FALSE(ProgramaPrecosFPV(nullptr, suite->Db(), vazia, u"001"_s, u"PRC01"_s, false, false));
    EXPECT_EQ(respostas.Texts(), QStringList(2, u"É preciso fazer uma pesquisa primeiro!"_s));
    EXPECT_EQ(Gravado(), antes);
}

// Inside a transaction already open the run is a savepoint of it: a refused run leaves the
// outer work as it was, a committed one becomes part of it.
TEST_F(ProgramaPrecos, AnOpenTransactionKeepsItsOwnWork)
{
    Marca(1, 110);
    Marca(2, 0);
    suite->Db().StartTransaction();
    Query outra(&suite->Db());
    outra.SQL().SetText(u"UPDATE tt_pro SET espmat = 'ALTERADA' WHERE codmat = '  902'"_s);
    outra.ExecSQL();
    EXPECT_FALSE(Programa());
    ASSERT_TRUE(suite->Db().InTransaction());
    fmcpr::Edita(*itens, 2, "EDPREMUL", 120);
    EXPECT_TRUE(Programa());
    EXPECT_TRUE(suite->Db().InTransaction());
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tw_pre"_s), u"0"_s);   // not committed yet
    suite->Db().Commit();
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tw_pre"_s), u"2"_s);
    EXPECT_EQ(Banco(u"SELECT espmat FROM tt_pro WHERE codmat = '  902'"_s), u"ALTERADA"_s);
}

// A second station reads while the run waits at the last row's lock: none of the rows already
// written is visible; after the commit all are.
TEST_F(ProgramaPrecos, ASecondStationSeesAllOfARunOrNone)
{
    Marca(1, 110);
    Marca(2, 120);
    Marca(3, 130);
    const int pid = suite->Db().BackendPid();
    std::promise<void> bloqueou;
    std::future<void> bloqueado = bloqueou.get_future();
    std::promise<QString> visto;
    std::future<QString> durante = visto.get_future();
    const QString banco = suite->Name();
    std::thread estacao([&, banco, pid] {
        QString r;
        bool sinalizou = false;
        try {
            Connection c(u"SegundaEstacao"_s);
            c.Open(testdb::params(banco));
            c.StartTransaction();
            Query trava(&c);
            trava.SQL().SetText(u"SELECT 1 FROM tt_gra WHERE codmat = '  902' FOR UPDATE"_s);
            trava.Open();
            sinalizou = true;
            bloqueou.set_value();
            Query espera(&c);
            espera.SQL().SetText(u"SELECT count(*) FROM pg_locks WHERE pid = CAST(:p AS INTEGER) AND NOT granted"_s);
            espera.ParamByName(u"p"_s).SetValue(pid);
            do {
                espera.Close();
                espera.Open();
            } while (espera.Fields(0).AsInteger() == 0);
            Query conta(&c);
            conta.SQL().SetText(u"SELECT (SELECT count(*) FROM tw_pre) || '|' || "
                                "(SELECT count(*) FROM tt_gra WHERE datfpv IS NOT NULL)"_s);
            conta.Open();
            r = conta.Fields(0).AsString();
            c.Commit();
        } catch (const Exception &e) {
            r = u"erro: "_s + e.Message();
            if (!sinalizou)
                bloqueou.set_value();
        }
        visto.set_value(r);
    });
    bloqueado.wait();
    const bool gravou = Programa();
    estacao.join();
    EXPECT_TRUE(gravou) << respostas.Texts().join(u"\n"_s).toStdString();
    EXPECT_EQ(durante.get(), u"0|0"_s);
    EXPECT_EQ(Banco(u"SELECT (SELECT count(*) FROM tw_pre) || '|' || "
                    "(SELECT count(*) FROM tt_gra WHERE datfpv IS NOT NULL)"_s),
              u"3|3"_s);
}

// A lock another station holds longer than the station's lock wait ends the run with the
// lock's message, nothing written.
TEST_F(ProgramaPrecos, ALockHeldElsewhereEndsTheRunWithItsMessage)
{
    itens.reset();
    testdb::reopenWithStationLockWait(suite->Db());
    itens = fmcpr::AbreItens(suite->Db());
    Marca(1, 110);
    Marca(3, 130);
    suite->Geral().StartTransaction();
    Query trava(&suite->Geral());
    trava.SQL().SetText(u"SELECT 1 FROM tt_gra WHERE codmat = '  902' FOR UPDATE"_s);
    trava.Open();
    EXPECT_FALSE(Programa());
    suite->Geral().Rollback();
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().first().startsWith(u"Falha na Gravação dos dados.\r\n"_s))
        << respostas.Texts().first().toStdString();
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tw_pre"_s), u"0"_s);
}

// Two stations program the same items at once, each in its own table and with its list in
// another order (one by item, the other the other way round). A third session holds the middle
// grade item until both runs wait: the runs then go on one after the other and both save,
// neither refused by the server as a deadlock.
TEST_F(ProgramaPrecos, TwoStationsProgrammingTheSameItemsInOtherOrdersBothSave)
{
    suite->Exec(u"INSERT INTO tt_tpr (codfil, codpre, despre, codmoe, varejo) VALUES ('001', 2, 'ATACADO', 'R', 0);"
                "INSERT INTO tt_pre (filpre, codpre, filmat, codmat, codcor, codtam, precov, codmoe, markup, perluc) "
                "SELECT '001', 2, filmat, codmat, codcor, codtam, 40, 'R', 10, 20 FROM tt_gra "
                "WHERE codmat IN ('  901', '  902')"_s);
    // the rows of one table marked, with the table's code in the price
    const auto marcaTabela = [](Query &lista, int tabela) {
        for (int linha = 1; linha <= lista.RecordCount(); ++linha) {
            lista.SetRecNo(linha);
            if (lista.FieldByName(u"CODPRE"_s).AsInteger() != tabela)
                continue;
            fmcpr::Edita(lista, linha, "EDPREMUL", 100 + tabela);
            fmcpr::Edita(lista, linha, "ALTERADO", u"A"_s);
        }
    };
    const QString banco = suite->Name();
    std::promise<std::pair<int, int>> estacoes;
    std::shared_future<std::pair<int, int>> pids = estacoes.get_future().share();
    std::promise<void> travou;
    testdb::OutraSessao guarda(banco, [&travou, pids](Connection &c) {
        c.StartTransaction();
        c.ExecuteDirect(u"SELECT 1 FROM tt_gra WHERE codmat = '  901' AND codtam = 912 FOR UPDATE"_s);
        travou.set_value();
        const auto [a, b] = pids.get();
        Query espera(&c);
        espera.SQL().SetText(u"SELECT count(DISTINCT pid) FROM pg_locks WHERE NOT granted "
                             "AND pid IN (CAST(:a AS INTEGER), CAST(:b AS INTEGER))"_s);
        espera.ParamByName(u"a"_s).SetValue(a);
        espera.ParamByName(u"b"_s).SetValue(b);
        do {
            espera.Close();
            espera.Open();
        } while (espera.Fields(0).AsInteger() < 2);
        c.Rollback();
        return u"ok"_s;
    });
    travou.get_future().wait();

    // station B: table 2, its list from the last item to the first
    std::promise<int> pidB;
    std::promise<QString> resultadoB;
    std::future<QString> fimB = resultadoB.get_future();
    std::thread estacaoB([&, banco] {
        QString r;
        bool temPid = false;
        try {
            Connection c(u"EstacaoB"_s);
            c.Open(testdb::params(banco));
            Query lista(&c);
            lista.SQL().SetText(QString(fmcpr::kItens).replace(u"ORDER BY FPV.DOCUME, FPV.CODMAT, FPV.CODTAM"_s,
                                                               u"ORDER BY FPV.DOCUME, FPV.CODMAT DESC, FPV.CODTAM DESC"_s));
            lista.SetCachedUpdates(true);
            lista.Open();
            marcaTabela(lista, 2);
            pidB.set_value(c.BackendPid());
            temPid = true;
            r = ProgramaPrecosFPV(nullptr, c, lista, u"001"_s, u"PRC02"_s, false, false) ? u"gravou"_s : u"recusou"_s;
        } catch (const Exception &e) {
            r = u"erro: "_s + e.Message();
        }
        if (!temPid)
            pidB.set_value(0);
        resultadoB.set_value(r);
    });

    // station A: table 1, its list by item
    itens = fmcpr::AbreItens(suite->Db());
    marcaTabela(*itens, 1);
    estacoes.set_value({suite->Db().BackendPid(), pidB.get_future().get()});
    const bool gravouA = ProgramaPrecosFPV(nullptr, suite->Db(), *itens, u"001"_s, u"PRC01"_s, false, false);
    estacaoB.join();
    EXPECT_EQ(guarda.Resultado(), u"ok"_s);
    EXPECT_TRUE(gravouA);
    EXPECT_EQ(fimB.get(), u"gravou"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"\n"_s).toStdString();
    EXPECT_EQ(Banco(u"SELECT string_agg(codpre || ':' || btrim(codmat) || '/' || codtam || '=' || precov || ':' || codusu, "
                    "',' ORDER BY codpre, codmat, codtam) FROM tw_pre"_s),
              u"1:901/911=101.0000:PRC01,1:901/912=101.0000:PRC01,1:902/911=101.0000:PRC01,"
              "2:901/911=102.0000:PRC02,2:901/912=102.0000:PRC02,2:902/911=102.0000:PRC02"_s);
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tt_gra WHERE datfpv IS NOT NULL"_s), u"3"_s);
}

// A programming is stamped with the server's clock, never ahead of it, also when an earlier
// programming of the item in the table carries a later moment (a station whose clock runs
// ahead wrote it) or the same second; of two in one second the one written last is the later.
TEST_F(ProgramaPrecos, AProgrammingIsStampedWithTheClockAndOrderedByItsWriting)
{
    suite->Exec(u"INSERT INTO tw_pre (filpre, codpre, filmat, codmat, codcor, codtam, codmoe, precov, ultrea) "
                "VALUES ('001', 1, '001', '  901', 91, 911, 'R', 99, agora() + INTERVAL '1 minute')"_s);
    Marca(1, 110);
    ASSERT_TRUE(Programa()) << respostas.Texts().join(u"\n"_s).toStdString();
    itens = fmcpr::AbreItens(suite->Db());
    Marca(1, 120);
    ASSERT_TRUE(Programa()) << respostas.Texts().join(u"\n"_s).toStdString();
    // both written at the clock (the clock read after them is not earlier)
    EXPECT_EQ(Banco(u"SELECT count(*) FROM tw_pre WHERE precov IN (110, 120) AND ultrea <= agora()"_s), u"2"_s);
    // in the order they were written
    EXPECT_EQ(Banco(u"SELECT string_agg(precov::text, ',' ORDER BY seqpre) FROM tw_pre WHERE precov IN (110, 120)"_s),
              u"110.0000,120.0000"_s);
}

} // namespace
