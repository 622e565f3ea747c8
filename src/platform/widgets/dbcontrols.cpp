#include "platform/widgets/dbcontrols.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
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

bool FieldLink::Write(const QVariant &value) const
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
        HandleWidgetError(e);
        return false;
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
        typing_ = true;
        const bool written = link_.Write(value);
        typing_ = false;
        if (!written)
            Refresh();   // a refused value does not stay on screen: the edit shows what the row holds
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

void DBEdit::focusInEvent(QFocusEvent *event)
{
    Refresh();   // before the line edit selects its text on a tab
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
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
