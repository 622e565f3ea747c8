/*
 * Hands the text typed into whole and decimal spin boxes to Field::TypedNumber. An
 * application-wide filter catches a box's Polish event and calls ReadSpinBoxTyping, which marks
 * the box and attaches one shared reader to it. The reader stores the value at focus-in, reads the
 * text at focus-out or Enter, and puts the stored value back when the text is refused. What it
 * must remember per box sits in dynamic properties on the box itself.
 */
#include "platform/widgets/typedspinbox.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QObject>
#include <QSpinBox>
#include <QString>
#include <QVariant>

namespace {

constexpr char kReadsTypingProperty[] = "ReadsTypedNumbers";
constexpr char kValueBeforeProperty[] = "ValueBeforeTyping";

// The reading of a spin box's typing: the value kept at the focus's entry, the text read when
// the box is left or Enter is pressed.
class SpinBoxReader : public QObject {
public:
    using QObject::QObject;

    // Runs before the box handles the event, so the text is still as typed, and returns false so
    // the box then handles it as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QAbstractSpinBox *>(watched);
        if (!box)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            keepValue(box);
            break;
        case QEvent::FocusOut:
            read(box);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                read(box);
                // An accepted value becomes the new fallback without leaving the box: 5 at entry,
                // 8 and Enter, then a refused text brings back 8, not 5.
                keepValue(box);
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    static QVariant value(const QAbstractSpinBox *box)
    {
        if (auto *whole = qobject_cast<const QSpinBox *>(box))
            return whole->value();
        if (auto *decimal = qobject_cast<const QDoubleSpinBox *>(box))
            return decimal->value();
        return QVariant();
    }
    static void setValue(QAbstractSpinBox *box, const QVariant &v)
    {
        if (auto *whole = qobject_cast<QSpinBox *>(box))
            whole->setValue(v.toInt());
        else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(box))
            decimal->setValue(v.toDouble());
    }
    static void keepValue(QAbstractSpinBox *box) { box->setProperty(kValueBeforeProperty, value(box)); }

    static void read(QAbstractSpinBox *box)
    {
        auto *edit = box->findChild<QLineEdit *>();
        if (!edit || box->isReadOnly())
            return;
        QString text = edit->text();
        const QString special = box->specialValueText();
        // The special text stands in place of the number, so reading it as one would refuse an
        // untouched box.
        if (!special.isEmpty() && text == special)
            return;
        const auto *whole = qobject_cast<const QSpinBox *>(box);
        const auto *decimal = qobject_cast<const QDoubleSpinBox *>(box);
        // decimal is not null whenever whole is null, because ReadSpinBoxTyping attaches the
        // reader to these two kinds only.
        const QString prefix = whole ? whole->prefix() : decimal->prefix();
        const QString suffix = whole ? whole->suffix() : decimal->suffix();
        // The user may have deleted the prefix or suffix, so each is cut only if present: with the
        // suffix " kg", both "12 kg" and "12" leave "12".
        if (!prefix.isEmpty() && text.startsWith(prefix))
            text = text.mid(prefix.size());
        if (!suffix.isEmpty() && text.endsWith(suffix))
            text.chop(suffix.size());
        if (text.trimmed().isEmpty())
            return;   // nothing typed: the box shows its value again
        try {
            const QVariant read = whole ? Field::TypedNumber(text, ControlTitle(box), FieldType::Integer,
                                                             whole->minimum(), whole->maximum())
                                        : Field::TypedNumber(text, ControlTitle(box), FieldType::Float,
                                                             decimal->minimum(), decimal->maximum(),
                                                             decimal->decimals());
            setValue(box, read.toString());
        } catch (const EFieldValueError &refused) {
            // the value the box had before the typing, and the text refused said
            const QVariant before = box->property(kValueBeforeProperty);
            // With no focus-in seen there is no stored value, and the box's current one is written
            // again. This comes before the error is reported, so a reading set off meanwhile finds
            // the restored number, not the refused text.
            setValue(box, before.isValid() ? before : value(box));
            HandleWidgetError(refused);
        }
    }
};

} // namespace

void ReadSpinBoxTyping(QAbstractSpinBox *box)
{
    // The mark makes a second call do nothing. Other kinds, such as date edits, also derive from
    // QAbstractSpinBox and are left alone.
    if (!box || box->property(kReadsTypingProperty).isValid()
        || !(qobject_cast<QSpinBox *>(box) || qobject_cast<QDoubleSpinBox *>(box)))
        return;
    box->setProperty(kReadsTypingProperty, true);
    // no key dropped: the reader judges the text; the box itself takes a typed text at once
    // only when it is plain digits (and the comma), as the reader reads them too
    if (auto *edit = box->findChild<QLineEdit *>())
        edit->setValidator(nullptr);
    // The option is added to those already set, so where the dot groups thousands the locale
    // itself no longer takes "1.234" for 1234.
    QLocale locale = box->locale();
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    box->setLocale(locale);
    static SpinBoxReader *reader = new SpinBoxReader(qApp);
    box->installEventFilter(reader);
}

bool ReadsSpinBoxTyping(const QAbstractSpinBox *box)
{
    return box && box->property(kReadsTypingProperty).toBool();
}

namespace {

// Gives every spin box the reading when it is first polished (shown or sized).
class SpinBoxWatcher : public QObject {
public:
    using QObject::QObject;
    // kOwnReadingProperty has to be set before the first polish; set later, it does not detach the
    // reader.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *box = qobject_cast<QAbstractSpinBox *>(watched))
                if (!box->property(kOwnReadingProperty).toBool())
                    ReadSpinBoxTyping(box);
        return false;
    }
};

} // namespace

void ReadTypedNumbersInSpinBoxes()
{
    static bool installed = false;
    // Without an application the flag stays false, so a later call can still install the watcher.
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new SpinBoxWatcher(qApp));
}
