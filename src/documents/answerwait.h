// The wait for a fiscal channel's answer as the user sees it. While an AnswerWait lives (the
// correction-letter dialog holds one around a send), the waits of the branch middleware and of
// the NF-e program put up the wait cursor, show "<what is awaited>… <seconds> s" repainted as
// the seconds go, and take the user's input, so the user may give the wait up: the channel then
// ends with EEsperaInterrompida and nothing that needs the answer is done.
#pragma once
#include "foundation/ljulojaraexception.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <functional>

class QEventLoop;

// The user gave up waiting for a channel's answer.
class EEsperaInterrompida : public TLojaraException {
public:
    EEsperaInterrompida();
    QString ClassName() const override { return QStringLiteral("EEsperaInterrompida"); }
};

// What each channel's wait shows.
inline const QString kAguardaMiddleware = QStringLiteral("Aguardando o retorno do Lojara Middleware");
inline const QString kAguardaProgramaNFe = QStringLiteral("Aguardando o retorno do programa emissor");

class AnswerWait {
public:
    // Shows a text (an empty one when the wait ends).
    using Show = std::function<void(const QString &texto)>;

    // The wait cursor goes up; the channels' waits report here until the object goes.
    explicit AnswerWait(Show mostra);
    ~AnswerWait();
    AnswerWait(const AnswerWait &) = delete;
    AnswerWait &operator=(const AnswerWait &) = delete;

    // The wait that the channels report to now, or null (no one watches: they wait as before).
    static AnswerWait *Current();

    // A wait for that answer begins: its text, its clock from zero.
    void Begin(const QString &oQue);
    // Shows the seconds waited so far; false once the user gave up.
    bool Tick();
    // Waits that long with the windows painting and taking the user's input, showing the
    // seconds; false when the user gave up (at once, or before the time was over).
    bool Wait(int ms);

    // The user gives up: a wait in progress ends at once.
    void GiveUp();
    bool GivenUp() const { return desistiu_; }

private:
    Show mostra_;
    QString oQue_;
    QElapsedTimer relogio_;
    qint64 mostrado_ = -1;
    bool desistiu_ = false;
    QEventLoop *laco_ = nullptr;
    AnswerWait *anterior_ = nullptr;
};
