// A second workstation for the tests: one piece of work on a server session of its own, on a
// thread of its own, started at construction; the test watches pg_locks to see it wait.
#pragma once
#include "support/testdb.h"

#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace testdb {

// Watches pg_locks from another session until the session of pid waits for a lock (true) or
// the work whose result is awaited has ended (false): the server tells, no clock is involved.
inline bool EsperaBloqueio(Connection &observador, int pid, const std::future<QString> &resultado)
{
    while (resultado.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        Query q(&observador);
        q.SQL().SetText(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"));
        q.ParamByName(QStringLiteral("p")).SetValue(pid);
        q.Open();
        if (q.Fields(0).AsInteger() > 0)
            return true;
    }
    return false;
}

class OutraSessao {
public:
    OutraSessao(const QString &banco, std::function<QString(Connection &)> trabalho)
    {
        static std::atomic<int> sessoes{0};
        const QString nome = QStringLiteral("OutraSessao%1").arg(++sessoes);
        std::promise<int> pid;
        std::future<int> pidFuturo = pid.get_future();
        resultado_ = promessa_.get_future();
        thread_ = std::thread([this, banco, nome, trabalho, pid = std::move(pid)]() mutable {
            QString r;
            bool temPid = false;
            try {
                Connection c(nome);
                c.Open(testdb::params(banco));
                pid.set_value(c.BackendPid());
                temPid = true;
                r = trabalho(c);
            } catch (const Exception &e) {
                r = QStringLiteral("erro: ") + e.Message();
            }
            if (!temPid)
                pid.set_value(0);
            promessa_.set_value(r);
        });
        pid_ = pidFuturo.get();
    }
    ~OutraSessao()
    {
        if (thread_.joinable())
            thread_.join();
    }

    // Watches pg_locks from another session until this one waits for a lock (true) or its
    // work has ended (false): the server tells, no clock is involved.
    bool EsperaUmBloqueio(Connection &observador) { return EsperaBloqueio(observador, pid_, resultado_); }

    // What the work returned ("erro: " and the message when it raised), once it has ended.
    QString Resultado()
    {
        const QString r = resultado_.get();
        thread_.join();
        return r;
    }

private:
    std::promise<QString> promessa_;
    std::future<QString> resultado_;
    std::thread thread_;
    int pid_ = 0;
};

// A second workstation that keeps its server session from one piece of work to the next, as a
// station does all day: each piece runs on the station's thread, and the test watches pg_locks to
// see it wait, as with OutraSessao.
class EstacaoFixa {
public:
    explicit EstacaoFixa(const QString &banco)
    {
        static std::atomic<int> estacoes{0};
        const QString nome = QStringLiteral("EstacaoFixa%1").arg(++estacoes);
        std::promise<int> pid;
        std::future<int> pidFuturo = pid.get_future();
        thread_ = std::thread([this, banco, nome, pid = std::move(pid)]() mutable {
            std::optional<Connection> c;
            try {
                c.emplace(nome);
                c->Open(testdb::params(banco));
                pid.set_value(c->BackendPid());
            } catch (const Exception &) {
                c.reset();
                pid.set_value(0);
            }
            for (;;) {
                std::function<QString(Connection &)> trabalho;
                std::promise<QString> *promessa = nullptr;
                {
                    std::unique_lock<std::mutex> guarda(trava_);
                    chamada_.wait(guarda, [this] { return fim_ || trabalho_; });
                    if (!trabalho_)
                        return;
                    trabalho = std::move(trabalho_);
                    trabalho_ = nullptr;
                    promessa = &promessa_;
                }
                QString r;
                try {
                    r = c ? trabalho(*c) : QStringLiteral("erro: sem conexão");
                } catch (const Exception &e) {
                    if (c && c->InTransaction())
                        c->Rollback();
                    r = QStringLiteral("erro: ") + e.Message();
                }
                promessa->set_value(r);
            }
        });
        pid_ = pidFuturo.get();
    }
    ~EstacaoFixa()
    {
        {
            std::lock_guard<std::mutex> guarda(trava_);
            fim_ = true;
        }
        chamada_.notify_one();
        thread_.join();
    }

    // Starts a piece of work on the station's session and returns at once.
    void Comeca(std::function<QString(Connection &)> trabalho)
    {
        {
            std::lock_guard<std::mutex> guarda(trava_);
            promessa_ = std::promise<QString>();
            resultado_ = promessa_.get_future();
            trabalho_ = std::move(trabalho);
        }
        chamada_.notify_one();
    }

    // Watches pg_locks from another session until the work started waits for a lock (true) or has
    // ended (false).
    bool EsperaUmBloqueio(Connection &observador) { return EsperaBloqueio(observador, pid_, resultado_); }

    // What the work started returned ("erro: " and the message when it raised), once it has ended.
    QString Resultado() { return resultado_.get(); }

private:
    std::thread thread_;
    std::mutex trava_;
    std::condition_variable chamada_;
    std::function<QString(Connection &)> trabalho_;
    std::promise<QString> promessa_;
    std::future<QString> resultado_;
    bool fim_ = false;
    int pid_ = 0;
};

} // namespace testdb
