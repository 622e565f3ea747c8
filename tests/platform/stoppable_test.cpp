// A statement the user may stop with Esc (StoppableRuns) while the window goes on: stopped while
// it runs it is told as stopped, and an Esc that comes just as its answer comes leaves the answer
// standing and never reaches the session's next statement. The station's session goes through a
// proxy that may hold the cancel request on its way, as a slow network does, until the test lets
// it pass; the other station holds the locks the statements wait for, seen in pg_locks.
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/stoppable.h"
#include "platform/exception.h"
#include "support/loopbackproxy.h"
#include "support/testdb.h"

#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Waits for the advisory lock of the key (held by the other station), then gives the key back.
const QString kEsperaChave =
    u"SELECT CAST(:CHAVE AS BIGINT) AS CHAVE FROM (SELECT pg_advisory_xact_lock(CAST(:CHAVE AS BIGINT))) l"_s;

int inteiro(Connection &c, const QString &sql, int pid)
{
    Query q(&c);
    q.SQL().Add(sql);
    q.ParamByName(u"P"_s).SetAsInteger(pid);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}

// Whether a session waits for the advisory lock of the key.
bool esperaChave(Connection &vigia, int chave)
{
    return inteiro(vigia, u"SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND objid = :P AND NOT granted"_s,
                   chave)
           > 0;
}

bool ocioso(Connection &vigia, int pid)
{
    return inteiro(vigia, u"SELECT count(*) FROM pg_stat_activity WHERE pid = :P AND state = 'idle'"_s, pid) > 0;
}

// What a stoppable run of the statement with that key gave: its row, "interrompida" when it was
// stopped, or the error the user would read.
QString roda(Query &q, int chave)
{
    q.Close();
    q.ParamByName(u"CHAVE"_s).SetAsInteger(chave);
    try {
        const StoppableRuns paravel(q);
        q.Open();
        return u"linha %1"_s.arg(q.FieldByName(u"CHAVE"_s).AsInteger());
    } catch (const EStatementStopped &) {
        return u"interrompida"_s;
    } catch (const Exception &e) {
        return u"erro: "_s + e.Message();
    }
}

}  // namespace

class StoppableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { suite = new DatabaseSuite(u"stoppable"_s); }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    static inline DatabaseSuite *suite = nullptr;
};

// The first statement waits for key 1 and the next one for key 2, both held by the other
// station. Esc pressed while the first waits stops it (never told as a time limit); pressed once
// the server has answered it (the other station let key 1 go), with the cancel request still on
// its way, it leaves the answer standing, and the request, let through only once the next
// statement waits on the server, stops nothing: the next statement gives its row. A request
// that never gets through leaves the station waiting no longer than its bound, then the next
// statement runs on a new session, which the request cannot reach.
TEST_F(StoppableTest, EscStopsARunningStatementAndNeverTheNextOne)
{
    struct Caso {
        const char *nome;
        bool aoResponder;    // Esc once the server has answered (else while it waits)
        bool liberaCancel;   // the cancel request gets through in the end
        QString primeira, seguinte;
        bool mesmaSessao;
    };
    const Caso casos[] = {
        {"Esc while the statement waits", false, true, u"interrompida"_s, u"linha 2"_s, true},
        {"Esc as the answer comes", true, true, u"linha 1"_s, u"linha 2"_s, true},
        {"Esc as the answer comes, its cancel never through", true, false, u"linha 1"_s, u"linha 2"_s, false},
    };
    for (const Caso &c : casos) {
        testdb::LoopbackProxy proxy(testdb::cluster().port);
        proxy.HoldCancels(c.aoResponder);
        ConnectionParams p = proxy.Params(testdb::params(suite->Name()));
        p.lockTimeoutMs = 0;
        p.statementTimeoutMs = 4000;   // the wait for a cancel under way: a quarter, 1 second
        Connection estacao(u"EstacaoParavel"_s);
        estacao.Open(p);
        Connection outra(u"OutraParavel"_s), vigia(u"VigiaParavel"_s);
        outra.Open(testdb::params(suite->Name()));
        vigia.Open(testdb::params(suite->Name()));
        outra.ExecuteDirect(u"SELECT pg_advisory_lock(1), pg_advisory_lock(2)"_s);
        const int pid = estacao.BackendPid();

        QWidget janela;
        janela.show();
        Query q(&estacao);
        q.SQL().Add(kEsperaChave);
        enum class Fase { Primeira, Esc, Seguinte, Fim } fase = Fase::Primeira;
        bool seguinteEnviada = false;
        QTimer relogio;
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            switch (fase) {
            case Fase::Primeira:
                if (!esperaChave(vigia, 1))
                    return;
                if (c.aoResponder) {
                    // the other station lets key 1 go; once the server has answered (before the
                    // window reads the answer), Esc, the cancel held on its way
                    outra.ExecuteDirect(u"SELECT pg_advisory_unlock(1)"_s);
                    while (!ocioso(vigia, pid)) {
                    }
                    QTest::keyClick(&janela, Qt::Key_Escape);
                    fase = Fase::Esc;
                    relogio.setInterval(50);
                } else {
                    QTest::keyClick(&janela, Qt::Key_Escape);
                    fase = Fase::Seguinte;
                }
                return;
            case Fase::Esc:
                // the cancel request passes once the station waits for it, or once the next
                // statement waits on the server, whichever comes first
                if (c.liberaCancel && proxy.CancelsHeld() > 0 && (!seguinteEnviada || esperaChave(vigia, 2)))
                    proxy.HoldCancels(false);
                if (seguinteEnviada && (proxy.CancelsDone() > 0 || !c.liberaCancel))
                    fase = Fase::Seguinte;
                return;
            case Fase::Seguinte:
                if (seguinteEnviada && esperaChave(vigia, 2)) {
                    outra.ExecuteDirect(u"SELECT pg_advisory_unlock(2)"_s);
                    fase = Fase::Fim;
                }
                return;
            case Fase::Fim:
                return;
            }
        });
        relogio.start(10);
        const QString primeira = roda(q, 1);
        seguinteEnviada = true;
        const QString seguinte = roda(q, 2);
        relogio.stop();
        outra.ExecuteDirect(u"SELECT pg_advisory_unlock_all()"_s);

        EXPECT_EQ(primeira, c.primeira) << c.nome;
        EXPECT_EQ(seguinte, c.seguinte) << c.nome;
        EXPECT_EQ(roda(q, 3), u"linha 3"_s) << c.nome;
        EXPECT_EQ(estacao.BackendPid() == pid, c.mesmaSessao) << c.nome;
        EXPECT_EQ(proxy.CancelsHeld(), c.liberaCancel ? 0 : 1) << c.nome;
    }
}

// Two statements run as one piece of work the user stops (StoppableWork), the first waiting for
// key 1 and the next one for key 2, both held by the other station. Esc, or a click on the
// work's stop button, once the server has answered the first (before the window read the answer)
// leaves that answer standing but stops the work: the next statement is never sent and the
// work's end tells the stop. A click on the stop button while the first waits stops it; a
// click on another button of the window is held and stops nothing.
TEST_F(StoppableTest, AWorkOfTwoStatementsStopsAsOne)
{
    enum class Acao { EscAoResponder, CliqueAoResponder, CliqueEsperando, CliqueEmOutroBotao };
    struct Caso {
        const char *nome;
        Acao acao;
        QString primeira, seguinte;
        bool parada;   // the work's end tells the stop
    };
    const Caso casos[] = {
        {"Esc as the first answer comes", Acao::EscAoResponder, u"linha 1"_s, u"interrompida"_s, true},
        {"stop button as the first answer comes", Acao::CliqueAoResponder, u"linha 1"_s, u"interrompida"_s, true},
        {"stop button while the first waits", Acao::CliqueEsperando, u"interrompida"_s, u"interrompida"_s, true},
        {"another button while the first waits", Acao::CliqueEmOutroBotao, u"linha 1"_s, u"linha 2"_s, false},
    };
    for (const Caso &c : casos) {
        Connection estacao(u"EstacaoTrabalho"_s), outra(u"OutraTrabalho"_s), vigia(u"VigiaTrabalho"_s);
        estacao.Open(testdb::params(suite->Name()));
        outra.Open(testdb::params(suite->Name()));
        vigia.Open(testdb::params(suite->Name()));
        outra.ExecuteDirect(u"SELECT pg_advisory_lock(1), pg_advisory_lock(2)"_s);
        const int pid = estacao.BackendPid();

        QWidget janela;
        QPushButton parar(u"Cancelar"_s, &janela), outro(u"Outro"_s, &janela);
        outro.move(0, 40);
        janela.show();
        Query q(&estacao);
        q.SQL().Add(kEsperaChave);
        bool agiu = false, segundaEsperou = false;
        QTimer relogio;
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            segundaEsperou = segundaEsperou || esperaChave(vigia, 2);
            if (agiu) {
                if (segundaEsperou)
                    outra.ExecuteDirect(u"SELECT pg_advisory_unlock(2)"_s);
                return;
            }
            if (!esperaChave(vigia, 1))
                return;
            agiu = true;
            if (c.acao == Acao::EscAoResponder || c.acao == Acao::CliqueAoResponder) {
                outra.ExecuteDirect(u"SELECT pg_advisory_unlock(1)"_s);
                while (!ocioso(vigia, pid)) {
                }
            }
            switch (c.acao) {
            case Acao::EscAoResponder:
                QTest::keyClick(&janela, Qt::Key_Escape);
                break;
            case Acao::CliqueAoResponder:
            case Acao::CliqueEsperando:
                QTest::mouseClick(&parar, Qt::LeftButton);
                break;
            case Acao::CliqueEmOutroBotao:
                QTest::mouseClick(&outro, Qt::LeftButton);
                outra.ExecuteDirect(u"SELECT pg_advisory_unlock(1)"_s);
                break;
            }
        });
        relogio.start(10);
        QString primeira, seguinte;
        bool parada = false;
        {
            const StoppableWork trabalho(&parar);
            primeira = roda(q, 1);
            seguinte = roda(q, 2);
            try {
                trabalho.ThrowIfStopped();
            } catch (const EStatementStopped &) {
                parada = true;
            }
        }
        relogio.stop();
        outra.ExecuteDirect(u"SELECT pg_advisory_unlock_all()"_s);

        EXPECT_EQ(primeira, c.primeira) << c.nome;
        EXPECT_EQ(seguinte, c.seguinte) << c.nome;
        EXPECT_EQ(parada, c.parada) << c.nome;
        EXPECT_EQ(segundaEsperou, c.seguinte == u"linha 2"_s) << c.nome << ": the next statement sent";
        // outside the work the session runs its statements as any other
        EXPECT_EQ(roda(q, 3), u"linha 3"_s) << c.nome;
    }
}
