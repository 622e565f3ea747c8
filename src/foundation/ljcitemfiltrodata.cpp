#include "foundation/ljcitemfiltrodata.h"

#include "foundation/ljcfiltrodata.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QString>
#include <QTime>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The picker's minimum stands for "no date" and is shown blank.
QDateTime EmptyDate()
{
    return QDateTime(QDate(1752, 9, 14), QTime(0, 0));
}

// The date picker of a bound. It may be empty (no date: the bound asks for null), and from
// empty it takes a date typed by keyboard, a step of the arrow keys (today) or a day picked
// in the calendar, which opens on today's month. Delete, or Backspace over the whole text,
// empties it again. Two-digit years are read from 1950 on (50..99 -> 1950..1999, 00..49 ->
// 2000..2049).
class FilterDatePicker : public QDateTimeEdit {
public:
    explicit FilterDatePicker(QWidget *parent) : QDateTimeEdit(parent)
    {
        setCalendarPopup(true);
        setMinimumDateTime(EmptyDate());
        setSpecialValueText(u" "_s);
        setDateTime(EmptyDate());
    }

    bool IsEmpty() const { return dateTime() == EmptyDate(); }
    void Clear() { setDateTime(EmptyDate()); }

    // Watches the calendar pop-up (there is one while the display format holds a date), so
    // that it opens on today when the picker is empty.
    void WatchCalendar()
    {
        QCalendarWidget *calendar = calendarWidget();
        if (!calendar || calendar == watched_)
            return;
        watched_ = calendar;
        calendar->window()->installEventFilter(this);
    }

protected:
    QDateTime dateTimeFromText(const QString &text) const override
    {
        QDateTime d = QDateTimeEdit::dateTimeFromText(text);
        const QString f = displayFormat();
        if (!d.isValid() || !f.contains("yy"_L1) || f.contains("yyyy"_L1))
            return d;
        const int yy = d.date().year() % 100;
        const int year = yy < 50 ? 2000 + yy : 1900 + yy;
        return QDateTime(QDate(year, d.date().month(), d.date().day()), d.time());
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        const QString text = event->text();
        const bool digit = plain && text.size() == 1 && text.at(0).isDigit();
        if (plain && (event->key() == Qt::Key_Delete
                      || (event->key() == Qt::Key_Backspace && lineEdit()->selectedText() == lineEdit()->text()))) {
            Clear();
            afterAdvance_ = false;
            event->accept();
            return;
        }
        // A separator typed right after a section filled itself and moved on only marks the
        // move already made ("01/02/2024" and "01022024" give the same date).
        if (afterAdvance_ && plain && text.size() == 1 && !text.at(0).isLetterOrNumber() && text.at(0).isPrint()) {
            afterAdvance_ = false;
            event->accept();
            return;
        }
        afterAdvance_ = false;
        if (digit && IsEmpty()) {
            // Typing starts from 1 January of this year, in a month of 31 days, so any day
            // can be typed first; the first section takes the digit.
            setDateTime(QDateTime(QDate(QDate::currentDate().year(), 1, 1), QTime(0, 0)));
            setCurrentSectionIndex(0);
            setSelectedSection(sectionAt(0));
        }
        const int section = currentSectionIndex();
        QDateTimeEdit::keyPressEvent(event);
        afterAdvance_ = digit && currentSectionIndex() == section + 1;
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        afterAdvance_ = false;
        QDateTimeEdit::focusOutEvent(event);
    }

    // From empty, the arrow keys and the wheel start on today.
    void stepBy(int steps) override
    {
        if (IsEmpty())
            setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        else
            QDateTimeEdit::stepBy(steps);
    }

    StepEnabled stepEnabled() const override
    {
        if (IsEmpty())
            return isReadOnly() ? StepNone : StepUpEnabled | StepDownEnabled;
        return QDateTimeEdit::stepEnabled();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched_ && watched == watched_->window() && IsEmpty()) {
            // Shown without a date: today is selected (quietly, so the picker stays empty until
            // a day is clicked or Enter is pressed).
            const QSignalBlocker block(watched_);
            const QDate today = QDate::currentDate();
            watched_->setSelectedDate(today);
            watched_->setCurrentPage(today.year(), today.month());
        }
        return QDateTimeEdit::eventFilter(watched, event);
    }

private:
    QPointer<QCalendarWidget> watched_;
    bool afterAdvance_ = false;
};

FilterDatePicker *PickerOf(QDateTimeEdit *picker)
{
    return static_cast<FilterDatePicker *>(picker);
}

} // namespace

TljItemFiltroData::TljItemFiltroData(QWidget *parent, const QString &name)
    : QFrame(parent), displayFormat_(u"DD/MM/YYYY HH:NN:SS"_s)
{
    setObjectName(name);
    resize(180, 23);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);   // the parent's colour

    picker_ = new FilterDatePicker(this);
    picker_->setObjectName(u"dt"_s + name);
    picker_->setGeometry(23, 2, 155, 18);
    picker_->setFrame(false);
    picker_->setDisplayFormat(QtDateFormat(displayFormat_));
    PickerOf(picker_)->WatchCalendar();
    picker_->setEnabled(false);

    check_ = new QCheckBox(this);
    check_->setObjectName(u"ck"_s + name);
    check_->setGeometry(4, 4, 15, 15);
    check_->setChecked(false);

    setTabOrder(picker_, check_);
    setFocusProxy(check_);

    connect(check_, &QCheckBox::toggled, this, [this] { Changed(true); });
    connect(picker_, &QDateTimeEdit::dateTimeChanged, this, [this] { Changed(false); });
}

void TljItemFiltroData::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The picker is anchored on all four sides.
    picker_->setGeometry(23, 2, qMax(0, width() - 25), qMax(0, height() - 5));
}

void TljItemFiltroData::SetDisplayFormat(const QString &value)
{
    displayFormat_ = value;
    picker_->setDisplayFormat(QtDateFormat(value));
    PickerOf(picker_)->WatchCalendar();
}

bool TljItemFiltroData::Checked() const
{
    return check_->isChecked();
}

void TljItemFiltroData::SetChecked(bool value)
{
    check_->setChecked(value);
}

QDateTime TljItemFiltroData::DateTime() const
{
    return PickerOf(picker_)->IsEmpty() ? QDateTime() : picker_->dateTime();
}

void TljItemFiltroData::SetDateTime(const QDateTime &value)
{
    if (value.isValid())
        picker_->setDateTime(value);
    else
        PickerOf(picker_)->Clear();
}

QString TljItemFiltroData::FormattedDate() const
{
    return DateTime().toString(QtDateFormat(displayFormat_));
}

void TljItemFiltroData::Changed(bool fromCheckBox)
{
    for (QWidget *p = parentWidget(); p; p = p->parentWidget()) {
        if (auto *filtro = qobject_cast<TljFiltroData *>(p)) {
            filtro->UpdateSummary(this);
            break;
        }
        if (p->isWindow())
            break;
    }
    picker_->setEnabled(check_->isChecked());
    if (fromCheckBox && picker_->isEnabled())
        picker_->setFocus();
}

QString TljItemFiltroData::QtDateFormat(const QString &format)
{
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            // quoted literal text
            const qsizetype end = format.indexOf(c, i + 1);
            const QString text = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += u'\'' + QString(text).replace("'"_L1, "''"_L1) + u'\'';
            i = end < 0 ? format.size() : end;
            continue;
        }
        if (lc == u'd' || lc == u'y') {
            out += lc;
            afterHour = false;
        } else if (lc == u'h') {
            out += u'H';
            afterHour = true;
        } else if (lc == u'n') {
            out += u'm';
        } else if (lc == u'm') {
            out += afterHour ? u'm' : u'M';
        } else if (lc == u's') {
            out += u's';
        } else if (lc == u'z') {
            out += u'z';
        } else if (c.isLetter()) {
            out += u'\'' + c + u'\'';
        } else {
            out += c;
        }
    }
    return out;
}
