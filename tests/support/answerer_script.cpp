/*
 * Answers message requests in place of a user: each request is recorded and its answer picked
 * under one lock, so concurrent requests take queued answers in the order they are recorded.
 */
#include "support/answerer_script.h"
#include <QStringList>

ScriptedAnswerer::ScriptedAnswerer() { SetAnswerer(this); }
ScriptedAnswerer::~ScriptedAnswerer() { SetAnswerer(nullptr); }

int ScriptedAnswerer::Answer(const MessageRequest &request)
{
    const std::lock_guard<std::mutex> guarda(mutex_);
    shown_.append(request);
    if (!answers_.empty()) {
        const int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // Only the low four bits pick the button set; other flags do not change the answer.
    switch (request.flags & 0x0F) {
    case mb::YESNO: case mb::YESNOCANCEL: return mb::IDYES;
    case mb::ABORTRETRYIGNORE: return mb::IDABORT;
    case mb::RETRYCANCEL: return mb::IDRETRY;
    default: return mb::IDOK;
    }
}

QStringList ScriptedAnswerer::Texts() const
{
    QStringList out;
    for (const MessageRequest &r : shown_)
        out.append(r.text);
    return out;
}
