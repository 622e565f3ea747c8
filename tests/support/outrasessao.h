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
#include <functional>
#include <future>
#include <thread>

namespace testdb {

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
    bool EsperaUmBloqueio(Connection &observador)
    {
        while (resultado_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            Query q(&observador);
            q.SQL().SetText(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = :p::int AND NOT granted"));
            q.ParamByName(QStringLiteral("p")).SetValue(pid_);
            q.Open();
            if (q.Fields(0).AsInteger() > 0)
                return true;
        }
        return false;
    }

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

} // namespace testdb
