#include "platform/widgets/dbcontrols.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLayoutItem>
#include <QLineEdit>
#include <QObject>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <functional>

// ---------------------------------------------------------------- binding

void FieldLink::Bind(QObject *control, Query *query, const QString &fieldName, std::function<void()> refresh)
{
    for (const auto &c : connections_)
        QObject::disconnect(c);
    connections_.clear();
    query_ = query;
    fieldName_ = fieldName;
    if (query) {
        connections_ << QObject::connect(query, &Query::opened, control, refresh);
        connections_ << QObject::connect(query, &Query::closed, control, refresh);
        connections_ << QObject::connect(query, &Query::scrolled, control, refresh);
        connections_ << QObject::connect(query, &Query::rowsChanged, control, refresh);
        connections_ << QObject::connect(query, &Query::stateChanged, control, refresh);
        connections_ << QObject::connect(query, &Query::recordChanged, control, [refresh](int) { refresh(); });
    }
    refresh();
}

Field *FieldLink::GetField() const
{
    if (!query_ || !query_->Active())
        return nullptr;
    return query_->FindField(fieldName_);
}

bool FieldLink::Write(const QVariant &value, const QString &title) const
{
    Field *field = GetField();
    if (!field || refreshing_)
        return false;
    try {
        if (query_->State() == DataSetState::Browse)
            query_->Edit();
        field->SetValue(value);
        return true;
    } catch (const std::exception &e) {
        const QString name = fieldName_;
        HandleWidgetError(e, [&](const QString &refused) {
            return refused.compare(name, Qt::CaseInsensitive) == 0 ? title : QString();
        });
        return false;
    }
}

bool StoppedDigitsRefusal(const QWidget *control, const Field &field, const QString &title, EFieldValueError *refusal)
{
    const QVariant typed = control ? control->property(kTypedTextProperty) : QVariant();
    if (!typed.isValid())
        return false;
    if (refusal)
        *refusal = EFieldValueError(EFieldValueError::Rule::IntegerDigits, field.FieldName(), title, typed.toString(), 0,
                                    0, control->property(kIntegerDigitsTakenProperty).toInt());
    return true;
}

// ---------------------------------------------------------------- text edit

namespace {

// The text of the label the layout puts just before the control (the label of its row in a
// form, the cell at its left in a grid, the item before it in a row), empty when none is.
QString besideLabel(const QWidget *control)
{
    const QWidget *parent = control->parentWidget();
    QLayout *layout = parent ? parent->layout() : nullptr;
    if (!layout)
        return QString();
    // the layout holding the control, nested layouts included
    std::function<QLayout *(QLayout *)> holder = [&](QLayout *l) -> QLayout * {
        for (int i = 0; i < l->count(); ++i) {
            QLayoutItem *item = l->itemAt(i);
            if (item->widget() == control)
                return l;
            if (item->layout())
                if (QLayout *found = holder(item->layout()))
                    return found;
        }
        return nullptr;
    };
    layout = holder(layout);
    if (!layout)
        return QString();
    const QLabel *label = nullptr;
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        label = qobject_cast<const QLabel *>(form->labelForField(const_cast<QWidget *>(control)));
    } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(control), &row, &column, &rows, &columns);
        if (QLayoutItem *left = column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr)
            label = qobject_cast<const QLabel *>(left->widget());
    } else {
        const int index = layout->indexOf(control);
        if (QLayoutItem *before = index > 0 ? layout->itemAt(index - 1) : nullptr)
            label = qobject_cast<const QLabel *>(before->widget());
    }
    return label ? label->text() : QString();
}

} // namespace

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::typed);
}

void DBEdit::typed(const QString &text)
{
    Field *field = link_.GetField();
    if (!field)
        return;
    if (!changing_) {
        changing_ = true;
        before_ = field->Value();
    }
    if (StoppedDigitsRefusal(this, *field, Title(), nullptr)) {
        refused_ = true;   // a digit was stopped: refused as typed when the edit is left
        return;
    }
    QVariant value;
    bool written = false;
    try {
        value = text.isEmpty() ? QVariant() : field->TextValue(text, Title());
        refused_ = false;
        overflowed_ = false;
        link_.SetRefreshing(false);
        typing_ = true;
        written = link_.Write(value, Title());
        typing_ = false;
    } catch (const EFieldValueError &e) {
        typing_ = false;
        if (overflowed_)
            return;   // this typing was refused at once already: the field keeps its value before
        // a number past the bounds on the side typing moves it to (further away from 0) cannot
        // come back by typing more
        bool read = false;
        const double number = Field::ReadNumber(text, &read).toDouble();
        const bool past = e.GetRule() == EFieldValueError::Rule::IntegerDigits
                          || (e.GetRule() == EFieldValueError::Rule::OutOfRange && read
                              && ((number > e.MaxValue() && number > 0) || (number < e.MinValue() && number < 0)));
        if (!past) {
            // left on screen as typed, unwritten (more typing may make it a number, or the
            // screen's own check may speak): refused when the edit is left or the row posted
            refused_ = true;
            return;
        }
        // a number too big stays too big whatever is typed next: refused at once, and once;
        // the text stays as typed (keys typed after it never make another number of what the
        // field had) while the field gets back its value before the typing
        const bool told = overflowed_;
        overflowed_ = true;
        refused_ = false;
        if (field->Value() != before_)
            link_.Write(before_, Title());
        if (!told)
            HandleWidgetError(e);
        return;
    }
    if (!written) {
        // a value refused does not stay on screen: the field gets back the value it had before
        // the typing, and the edit shows it
        changing_ = false;
        if (field->Value() != before_)
            link_.Write(before_, Title());
        Refresh();
    }
}

void DBEdit::refuse()
{
    Field *field = link_.GetField();
    const QString text = this->text();
    const bool changed = changing_;   // (a typing whose only digit was stopped changed nothing)
    refused_ = false;
    changing_ = false;
    if (!field)
        return;
    try {
        EFieldValueError stopped(EFieldValueError::Rule::NotNumber, QString(), QString(), QString());
        const bool digits = StoppedDigitsRefusal(this, *field, Title(), &stopped);
        setProperty(kTypedTextProperty, QVariant());
        if (digits)
            throw stopped;
        field->TextValue(text, Title());
    } catch (const EFieldValueError &e) {
        // the value before the typing back, as the row had it
        const QVariant before = before_;
        before_ = QVariant();
        if (changed && field->Value() != before)
            link_.Write(before, Title());
        Refresh();
        HandleWidgetError(e);
    }
}

QString ControlTitle(const QWidget *control)
{
    QString title = control->property("Title").toString();
    if (title.trimmed().isEmpty() && control->window()) {
        for (const QLabel *label : control->window()->findChildren<QLabel *>())
            if (label->buddy() == control) {
                title = label->text();
                break;
            }
    }
    if (title.trimmed().isEmpty())
        title = besideLabel(control);
    if (title.trimmed().isEmpty())
        title = control->toolTip();
    title.remove(QLatin1Char('&'));
    title = title.simplified();
    while (title.endsWith(QLatin1Char(':')))
        title.chop(1);
    return title.trimmed();
}

QString DBEdit::Title() const
{
    const QString title = ControlTitle(this);
    if (title.isEmpty())
        if (const Field *field = link_.GetField())
            return field->DisplayLabel();
    return title;
}

void DBEdit::SetDataField(Query *query, const QString &fieldName)
{
    if (Query *before = link_.DataSet())
        before->RemoveRecordUpdater(this);
    link_.Bind(this, query, fieldName, [this] { Refresh(); });
    if (query)
        query->AddRecordUpdater(this, [this] {
            // a text the field refused, still on screen, is not posted as the value before it
            Field *field = link_.GetField();
            EFieldValueError stopped(EFieldValueError::Rule::NotNumber, QString(), QString(), QString());
            if (field && StoppedDigitsRefusal(this, *field, Title(), &stopped))
                throw stopped;
            if (refused_ && field)
                field->TextValue(text(), Title());
        });
}

void DBEdit::Refresh()
{
    Field *field = link_.GetField();
    // what is being typed into a number or a date stays as typed (its value is written as read)
    if (typing_ && field && (field->IsNumeric() || field->IsDate()))
        return;
    if ((refused_ || overflowed_) && hasFocus())
        return;   // the refused text stays until the edit is left
    if (!hasFocus())
        changing_ = refused_ = overflowed_ = false;
    QString text;
    if (field && !field->IsNull() && !IsZeroDate(field->Value())) {
        if (field->IsNumeric() && !typing_ && !hasFocus()) {
            text = field->DisplayText();
        } else {
            text = field->AsString();
            if (field->IsNumeric())
                text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
        }
    }
    setReadOnly((field && field->ReadOnly()) || property("SomenteLeitura").toBool());
    if (text != this->text()) {
        const QSignalBlocker block(this);
        setText(text);
    }
}

bool DBEdit::event(QEvent *event)
{
    // A limiter stopped a digit of this typing (it keeps the text as typed in the property): the
    // number typed so far is no longer what the user types, so the field gets back its value
    // before the typing; the typing is refused as typed when the edit is left.
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == kTypedTextProperty
        && property(kTypedTextProperty).isValid() && changing_) {
        Field *field = link_.GetField();
        refused_ = true;
        if (field && field->Value() != before_)
            link_.Write(before_, Title());
    }
    return QLineEdit::event(event);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    setProperty(kTypedTextProperty, QVariant());   // a typing starts anew
    Refresh();   // before the line edit selects its text on a tab
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Left for another control of the window: a refused text is refused now. Not when the focus
    // only went to a menu or another window (a paste from the context menu), nor when a screen's
    // own check of the edit kept the focus here.
    const bool left = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason
                      && !hasFocus();
    if (left && (refused_ || property(kTypedTextProperty).isValid()))
        refuse();
    if (left)
        changing_ = false;
    Refresh();
}

// ---------------------------------------------------------------- combo box

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int index) { link_.Write(itemData(index)); });
}

void DBComboBox::SetDataField(Query *query, const QString &fieldName)
{
    link_.Bind(this, query, fieldName, [this] { Refresh(); });
}

void DBComboBox::AddItem(const QString &text, const QVariant &value)
{
    addItem(text, value);
    Refresh();
}

void DBComboBox::SetValue(const QVariant &value)
{
    const int index = findData(value.toString());
    setCurrentIndex(index);
    link_.Write(index < 0 ? QVariant() : itemData(index));
}

void DBComboBox::Refresh()
{
    Field *field = link_.GetField();
    const QSignalBlocker block(this);
    setCurrentIndex(field && !field->IsNull() ? findData(field->AsString()) : -1);
}

// ---------------------------------------------------------------- date picker

DBDateEdit::DBDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(FormatSettings().ShortDateFormat);
    // the empty date is the least one, shown as nothing; chosen, it leaves the field empty
    setMinimumDate(ZeroDate());
    setSpecialValueText(QStringLiteral(" "));
    setDate(ZeroDate());
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (!link_.Refreshing())
            link_.Write(date == ZeroDate() ? QVariant() : QVariant(date));
    });
}

void DBDateEdit::SetDataField(Query *query, const QString &fieldName)
{
    link_.Bind(this, query, fieldName, [this] { Refresh(); });
}

void DBDateEdit::Refresh()
{
    Field *field = link_.GetField();
    link_.SetRefreshing(true);
    // a row without a date (null or the empty date) shows nothing, never the date of the row before
    setDate(field && !field->IsNull() && field->AsDate().isValid() ? field->AsDate() : ZeroDate());
    link_.SetRefreshing(false);
}

// ---------------------------------------------------------------- check box

DBCheckBox::DBCheckBox(QWidget *parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::clicked, this, [this](bool on) { link_.Write(on ? checked_ : unchecked_); });
}

void DBCheckBox::SetDataField(Query *query, const QString &fieldName)
{
    link_.Bind(this, query, fieldName, [this] { Refresh(); });
}

void DBCheckBox::SetValues(const QString &checked, const QString &unchecked)
{
    checked_ = checked;
    unchecked_ = unchecked;
    Refresh();
}

void DBCheckBox::Refresh()
{
    Field *field = link_.GetField();
    const QSignalBlocker block(this);
    setChecked(field && field->AsString() == checked_);
}

// ---------------------------------------------------------------- record view panel

RecordViewPanel::RecordViewPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void RecordViewPanel::SetDataSet(Query *query) { query_ = query; }

void RecordViewPanel::SetArrangement(Arrangement arrangement)
{
    arrangement_ = arrangement;
    if (body_)
        Apply();
}

void RecordViewPanel::Apply()
{
    delete body_;
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    QFormLayout *form = nullptr;
    QGridLayout *grid = nullptr;
    if (arrangement_ == Arrangement::Horizontal) {
        grid = new QGridLayout(body_);
    } else {
        form = new QFormLayout(body_);
        form->setFieldGrowthPolicy(arrangement_ == Arrangement::VerticalFitted ? QFormLayout::FieldsStayAtSizeHint
                                                                               : QFormLayout::AllNonFixedFieldsGrow);
    }
    constexpr int kPairsPerRow = 3;
    int placed = 0;
    for (const QString &entry : selected_) {
        const QStringList parts = entry.split(QLatin1Char('\t'));
        const QString name = parts.value(0).trimmed();
        if (name.isEmpty())
            continue;
        QString type;
        for (const QString &t : controlTypes_)
            if (t.section(QLatin1Char(';'), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                type = t;
        QWidget *control;
        if (type.section(QLatin1Char(';'), 1, 1).compare(QStringLiteral("CheckBox"), Qt::CaseInsensitive) == 0) {
            auto *box = new DBCheckBox(body_);
            box->SetValues(type.section(QLatin1Char(';'), 2, 2), type.section(QLatin1Char(';'), 3, 3));
            box->SetDataField(query_, name);
            control = box;
        } else {
            auto *edit = new DBEdit(body_);
            edit->setProperty("SomenteLeitura", parts.value(3).trimmed() == QStringLiteral("T"));
            edit->SetDataField(query_, name);
            if (arrangement_ != Arrangement::Vertical) {
                // as wide as the field's text: its width in the list, else its size, at most 60
                bool ok = false;
                int chars = parts.value(1).trimmed().toInt(&ok);
                if (!ok || chars <= 0) {
                    const Field *f = edit->GetField();
                    chars = f ? (f->DisplayWidth() > 0 ? f->DisplayWidth() : f->Size()) : 0;
                }
                chars = qBound(4, chars > 0 ? chars : 15, 60);
                edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
            }
            control = edit;
        }
        control->setObjectName(name.toUpper());
        control->setProperty("Title", parts.value(2));
        if (form) {
            form->addRow(parts.value(2), control);
        } else {
            auto *label = new QLabel(parts.value(2), body_);
            label->setBuddy(control);
            const int row = placed / kPairsPerRow;
            const int column = (placed % kPairsPerRow) * 2;
            grid->addWidget(label, row, column);
            grid->addWidget(control, row, column + 1);
        }
        ++placed;
    }
    if (grid)
        grid->setRowStretch(placed / kPairsPerRow + 1, 1);
}

QWidget *RecordViewPanel::Control(const QString &fieldName) const
{
    return body_ ? body_->findChild<QWidget *>(fieldName.trimmed().toUpper()) : nullptr;
}

QString RecordViewPanel::Title(const QString &fieldName) const
{
    QWidget *c = Control(fieldName);
    return c ? c->property("Title").toString() : QString();
}
