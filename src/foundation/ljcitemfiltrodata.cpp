#include "foundation/ljcitemfiltrodata.h"

#include "foundation/ljcfiltrodata.h"

#include <QCheckBox>
#include <QDateTimeEdit>

namespace {

// The picker's minimum stands for "no date" and is shown blank.
QDateTime EmptyDate()
{
    return QDateTime(QDate(1752, 9, 14), QTime(0, 0));
}

// Two-digit years typed in the picker are read from 1950 on (50..99 -> 1950..1999,
// 00..49 -> 2000..2049).
class FilterDatePicker : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    QDateTime dateTimeFromText(const QString &text) const override
    {
        QDateTime d = QDateTimeEdit::dateTimeFromText(text);
        const QString f = displayFormat();
        if (!d.isValid() || !f.contains(QLatin1String("yy")) || f.contains(QLatin1String("yyyy")))
            return d;
        const int yy = d.date().year() % 100;
        const int year = yy < 50 ? 2000 + yy : 1900 + yy;
        return QDateTime(QDate(year, d.date().month(), d.date().day()), d.time());
    }
};

} // namespace

TljItemFiltroData::TljItemFiltroData(QWidget *parent, const QString &name)
    : QFrame(parent), displayFormat_(QStringLiteral("DD/MM/YYYY HH:NN:SS"))
{
    setObjectName(name);
    resize(180, 23);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);   // the parent's colour

    picker_ = new FilterDatePicker(this);
    picker_->setObjectName(QStringLiteral("dt") + name);
    picker_->setGeometry(23, 2, 155, 18);
    picker_->setFrame(false);
    picker_->setCalendarPopup(true);
    picker_->setMinimumDateTime(EmptyDate());
    picker_->setSpecialValueText(QStringLiteral(" "));
    picker_->setDateTime(EmptyDate());
    picker_->setDisplayFormat(QtDateFormat(displayFormat_));
    picker_->setEnabled(false);

    check_ = new QCheckBox(this);
    check_->setObjectName(QStringLiteral("ck") + name);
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
    const QDateTime v = picker_->dateTime();
    return v == EmptyDate() ? QDateTime() : v;
}

void TljItemFiltroData::SetDateTime(const QDateTime &value)
{
    picker_->setDateTime(value.isValid() ? value : EmptyDate());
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
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // quoted literal text
            const qsizetype end = format.indexOf(c, i + 1);
            const QString text = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            out += QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("''"))
                   + QLatin1Char('\'');
            i = end < 0 ? format.size() : end;
            continue;
        }
        if (lc == QLatin1Char('d') || lc == QLatin1Char('y')) {
            out += lc;
            afterHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += QLatin1Char('H');
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += QLatin1Char('m');
        } else if (lc == QLatin1Char('m')) {
            out += afterHour ? QLatin1Char('m') : QLatin1Char('M');
        } else if (lc == QLatin1Char('s')) {
            out += QLatin1Char('s');
        } else if (lc == QLatin1Char('z')) {
            out += QLatin1Char('z');
        } else if (c.isLetter()) {
            out += QLatin1Char('\'') + c + QLatin1Char('\'');
        } else {
            out += c;
        }
    }
    return out;
}
