/*
 * Shows a running count of seconds during a wait and lets the user end it. Live objects form a
 * chain through atual, the newest in front, so they must be destroyed in reverse order of
 * creation. Begin restarts the clock, Wait runs a nested event loop, and GiveUp sets a flag that
 * Begin does not clear.
 */
#include "documents/answerwait.h"

#include <QApplication>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
AnswerWait *atual = nullptr;
constexpr int kPassoMs = 200;
} // namespace

EEsperaInterrompida::EEsperaInterrompida()
    : TLojaraException(u"A espera pelo retorno foi interrompida pelo usuário."_s)
{
}

AnswerWait::AnswerWait(Show mostra) : mostra_(std::move(mostra)), anterior_(atual)
{
    atual = this;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

AnswerWait::~AnswerWait()
{
    atual = anterior_;
    QApplication::restoreOverrideCursor();
    if (mostra_)
        mostra_(QString());
}

AnswerWait *AnswerWait::Current() { return atual; }

void AnswerWait::Begin(const QString &oQue)
{
    oQue_ = oQue;
    relogio_.start();
    // No elapsed count equals -1, so the Tick below shows 0 s at once.
    mostrado_ = -1;
    Tick();
}

bool AnswerWait::Tick()
{
    const qint64 segundos = relogio_.isValid() ? relogio_.elapsed() / 1000 : 0;
    if (segundos != mostrado_ && mostra_) {
        mostrado_ = segundos;
        mostra_(oQue_ + u"… "_s + QString::number(segundos) + u" s"_s);
    }
    return !desistiu_;
}

void AnswerWait::GiveUp()
{
    desistiu_ = true;
    if (laco_)
        laco_->quit();
}

bool AnswerWait::Wait(int ms)
{
    if (!Tick())
        return false;
    QEventLoop laco;
    QTimer fim;
    fim.setSingleShot(true);
    QObject::connect(&fim, &QTimer::timeout, &laco, &QEventLoop::quit);
    QTimer passo;
    QObject::connect(&passo, &QTimer::timeout, &laco, [this, &laco] {
        if (!Tick())
            laco.quit();
    });
    passo.start(kPassoMs);
    fim.start(qMax(0, ms));
    laco_ = &laco;
    laco.exec();
    // The loop is local, so a GiveUp after this point must not find a pointer to it.
    laco_ = nullptr;
    return Tick();
}
