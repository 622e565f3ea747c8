#include "platform/widgets/plaintextlabels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QObject>

namespace {

// A label is polished before its text is first measured or drawn: its format is settled there.
class PlainTextLabels : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *label = qobject_cast<QLabel *>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        return false;
    }
};

}  // namespace

void UsePlainTextLabels()
{
    static PlainTextLabels *rule = nullptr;
    if (rule || !QCoreApplication::instance())
        return;
    rule = new PlainTextLabels(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(rule);
}
