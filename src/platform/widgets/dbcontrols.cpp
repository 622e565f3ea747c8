#include "platform/widgets/dbcontrols.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"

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

void FieldLink::Write(const QVariant &value) const
{
    Field *field = GetField();
    if (!field || refreshing_)
        return;
    try {
        if (query_->State() == DataSetState::Browse)
            query_->Edit();
        field->SetValue(value);
    } catch (const std::exception &e) {
        HandleWidgetError(e);
    }
}

// ---------------------------------------------------------------- text edit

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        Field *field = link_.GetField();
        if (!field)
            return;
        QVariant value = text;
        if (text.isEmpty())
            value = QVariant();
        else if (field->IsNumeric())
            value = QString(text).remove(FormatSettings().ThousandSeparator).replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
        link_.SetRefreshing(false);
        link_.Write(value);
    });
}

void DBEdit::SetDataField(Query *query, const QString &fieldName)
{
    link_.Bind(this, query, fieldName, [this] { Refresh(); });
}

void DBEdit::Refresh()
{
    Field *field = link_.GetField();
    QString text;
    if (field && !field->IsNull()) {
        text = field->AsString();
        if (field->IsNumeric())
            text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    }
    setReadOnly((field && field->ReadOnly()) || property("SomenteLeitura").toBool());
    if (text != this->text()) {
        const QSignalBlocker block(this);
        setText(text);
    }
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
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (!link_.Refreshing())
            link_.Write(date);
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
    if (field && !field->IsNull())
        setDate(field->AsDate());
    link_.SetRefreshing(false);
}
