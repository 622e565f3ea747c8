// Edits bound to a field of a Query: they show the value of the query's current row and
// write what the user changes into that row (the query goes into edit state; the screen
// posts). A text edit, a combo box whose items each carry the value stored, a date picker,
// a check box storing one of two values ("T"/"F").
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class Query;
class Field;
class EFieldValueError;

// The name messages give a control: its "Title" property, else the text of the label whose
// buddy it is, else of the label its layout puts just before it, else its hint ("&" and a
// closing ":" dropped); empty when it has none.
QString ControlTitle(const QWidget *control);

// A control whose typing lost a digit a limiter stopped (a number with more integer digits than
// its field takes) holds the text as the user typed it in this property and the integer digits
// the field takes in the next: the typing is refused as typed, quoting that text, when the
// control is left, and the value before is kept.
inline constexpr char kTypedTextProperty[] = "TypedText";
inline constexpr char kIntegerDigitsTakenProperty[] = "IntegerDigitsTaken";
// The refusal of such a control's typing (false when no digit was stopped).
bool StoppedDigitsRefusal(const QWidget *control, const Field &field, const QString &title, EFieldValueError *refusal);

// The binding shared by the edits: the query, the field name and the refresh on scrolls.
class FieldLink {
public:
    void Bind(QObject *control, Query *query, const QString &fieldName, std::function<void()> refresh);
    Query *DataSet() const { return query_; }
    const QString &FieldName() const { return fieldName_; }
    Field *GetField() const;
    // Puts the query into edit state and writes the value; errors go to the widget error
    // handler (false), a field's refusal naming the field by the title given.
    bool Write(const QVariant &value, const QString &title = QString()) const;
    bool Refreshing() const { return refreshing_; }
    void SetRefreshing(bool on) { refreshing_ = on; }

private:
    QPointer<Query> query_;
    QString fieldName_;
    QList<QMetaObject::Connection> connections_;
    bool refreshing_ = false;
};

// A number shows in the field's display format, and plainly (as typed) while the edit has
// the focus or is being typed into.
// What is typed or pasted is read as the field reads a text (Field::TextValue) and written as it
// goes; a text the field does not take ("abc", "1,2,3", "31/02/2024", a line break) stays on
// screen unwritten until the edit is left, when it is refused: a message names the field by the
// edit's title and the field gets back the value it had before the typing began. A row posted
// meanwhile refuses it too. A number past the field's bounds or digits is refused at once (told
// once however many keys follow), the text staying as typed until the edit is left and the
// field keeping its value before the typing. A screen's own check of the edit, run first, that keeps the focus in
// the edit speaks for it.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    void SetDataField(Query *query, const QString &fieldName);
    Field *GetField() const { return link_.GetField(); }
    Query *DataSet() const { return link_.DataSet(); }
    void Refresh();
    // The name messages give the field: ControlTitle, else the field's label.
    QString Title() const;
    // True while the edit shows a text its field refused.
    bool Refused() const { return refused_; }

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void typed(const QString &text);
    void refuse();
    FieldLink link_;
    bool typing_ = false;
    bool refused_ = false;       // the text shown is one the field refused
    bool overflowed_ = false;    // the text shown is a number past the field, told at once
    bool changing_ = false;      // typed into since the edit was entered or refreshed
    QVariant before_;            // the field's value when the typing began
};

class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    void SetDataField(Query *query, const QString &fieldName);
    // An item with the text shown and the value stored.
    void AddItem(const QString &text, const QVariant &value);
    QVariant Value() const { return currentData(); }
    void SetValue(const QVariant &value);
    Field *GetField() const { return link_.GetField(); }
    void Refresh();

private:
    FieldLink link_;
};

class DBDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);
    void SetDataField(Query *query, const QString &fieldName);
    Field *GetField() const { return link_.GetField(); }
    void Refresh();

private:
    FieldLink link_;
};

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    void SetDataField(Query *query, const QString &fieldName);
    void SetValues(const QString &checked, const QString &unchecked);
    const QString &ValueChecked() const { return checked_; }
    const QString &ValueUnchecked() const { return unchecked_; }
    Field *GetField() const { return link_.GetField(); }
    void Refresh();

private:
    FieldLink link_;
    QString checked_ = QStringLiteral("T");
    QString unchecked_ = QStringLiteral("F");
};

// A panel that shows one record of a query, one labelled control per entry of its field
// list ("field, width, title, read-only" texts, as the grid's column list); control types
// ("FIELD;CheckBox;T;F") turn a field into a check box with its two values.
class RecordViewPanel : public QWidget {
    Q_OBJECT
public:
    // How the labelled controls are placed: one under the other as wide as the panel, one under
    // the other each as wide as its field's text, or side by side, row after row.
    enum class Arrangement { Vertical, VerticalFitted, Horizontal };

    explicit RecordViewPanel(QWidget *parent = nullptr);
    void SetDataSet(Query *query);
    Query *DataSet() const { return query_; }
    QStringList Selected() const { return selected_; }
    void SetSelected(const QStringList &list) { selected_ = list; }
    QStringList ControlTypes() const { return controlTypes_; }
    void SetControlTypes(const QStringList &list) { controlTypes_ = list; }
    Arrangement GetArrangement() const { return arrangement_; }
    // Builds the controls again in the new arrangement when they were built.
    void SetArrangement(Arrangement arrangement);
    // Builds the controls of the field list for the data set.
    void Apply();
    // The control of a field (null when not listed).
    QWidget *Control(const QString &fieldName) const;
    QString Title(const QString &fieldName) const;

private:
    QPointer<Query> query_;
    QStringList selected_;
    QStringList controlTypes_;
    QWidget *body_ = nullptr;
    Arrangement arrangement_ = Arrangement::Vertical;
};
