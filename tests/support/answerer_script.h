// The scripted answerer of the tests: records every message shown and answers from a queue.
#pragma once
#include "platform/answerer.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <mutex>

class ScriptedAnswerer : public Answerer {
public:
    // Installs itself as the current answerer; the destructor restores the previous one.
    ScriptedAnswerer();
    ~ScriptedAnswerer() override;

    // The next answers, in order. When the queue is empty the answer is the first button
    // (OK, Yes, Abort or Retry).
    void Queue(int answer) { answers_.push_back(answer); }
    int Answer(const MessageRequest &request) override;

    const QList<MessageRequest> &Shown() const { return shown_; }
    QStringList Texts() const;
    void Clear() { shown_.clear(); }

private:
    std::deque<int> answers_;
    QList<MessageRequest> shown_;
    std::mutex mutex_;   // a second station's work on a thread of its own shows its messages too
};
