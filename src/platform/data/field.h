// A column of a Query: its name, type and display properties, and the value of the
// query's current row (or of the row being edited).
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "platform/exception.h"

class Query;

// A value a field refuses: a text that is no number or no date, a number with more decimals or
// digits than the field holds, one outside its bounds or its type's range, a line break in a
// one-line field. The message is in Portuguese and names the field by its title; a screen that
// titles the field otherwise names it its own way (Titled). A text that is no number for a
// whole-number field (NotWholeNumber) asks for a whole number.
class EFieldValueError : public EDatabaseError {
public:
    enum class Rule { NotNumber, NotWholeNumber, NotInteger, Decimals, IntegerDigits, OutOfRange, NotDate, OneLine };
    EFieldValueError(Rule rule, const QString &fieldName, const QString &title, const QString &text,
                     double minValue = 0, double maxValue = 0, int limit = 0);
    QString ClassName() const override { return QStringLiteral("EFieldValueError"); }
    Rule GetRule() const { return rule_; }
    const QString &FieldName() const { return fieldName_; }
    const QString &Title() const { return title_; }
    const QString &Text() const { return text_; }
    // The bounds an OutOfRange refusal names.
    double MinValue() const { return min_; }
    double MaxValue() const { return max_; }
    EFieldValueError Titled(const QString &title) const;

private:
    Rule rule_;
    QString fieldName_, title_, text_;
    double min_, max_;
    int limit_;
};

enum class FieldType {
    Unknown, String, FixedChar, Memo, SmallInt, Integer, LargeInt, Float, BCD,
    Boolean, Date, Time, DateTime, Blob
};

class Field {
public:
    Field(Query *owner, int index, const QString &name, FieldType type, int size, bool calculated);

    const QString &FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    int Index() const { return index_; }
    int Size() const { return size_; }
    bool Calculated() const { return calculated_; }
    Query *DataSet() const { return owner_; }

    // Value of the current row; an invalid QVariant is NULL. NUMERIC values are kept exact,
    // as text ("12.50"); the typed accessors convert.
    QVariant Value() const;
    // Writes the value into the row being edited. A number outside the field's bounds raises
    // EFieldValueError ("<v> não é um valor válido para o campo "<label>". O intervalo válido é
    // de <min> até <max>.") and the row keeps its value.
    void SetValue(const QVariant &value);
    // The value a text typed or pasted into the field stands for, read the Brazilian way, or
    // EFieldValueError naming the field by the title given (its label when none):
    // - a number: an optional sign, digits, the decimal comma; a point groups thousands where
    //   it stands between groups of three digits after a first group that is no zero
    //   ("1.234,5", "1.234"), and is the decimal separator anywhere else in a text without a
    //   comma ("12.5" is 12,5, "0.250" is 0,25). Anything else is no
    //   number ("abc", "--5", "1,2,3", "1e3"). An integer field takes no fraction and nothing
    //   outside its type's range (smallint, integer: "2147483648" is refused; bigint: up to 18
    //   digits), a numeric field no more decimals than DecimalsTaken nor integer digits than its
    //   column declares, a float field nothing beyond a double; the field's own bounds hold for
    //   every kind (the refusal quotes the text as typed). NUMERIC values come back exact, as
    //   text with a decimal point; an empty text is NULL.
    // - a date: day/month/year ("31/12/2024", "31/12/24"), a date and time field also with the
    //   time ("31/12/2024 10:30"); a day the calendar does not have is refused, and so is a
    //   year outside InCalendar.
    // - any field but a memo: one line; a single line break at the end (a spreadsheet cell
    //   copied) is dropped, any other line break or a tab is refused.
    // Other texts come back as they are.
    QVariant TextValue(const QString &text, const QString &title = QString()) const;
    // TextValue written with SetValue; a refusal leaves the row as it was.
    void SetTypedText(const QString &text, const QString &title = QString());
    // A text pasted into a one-line place with its single trailing line break dropped; one still
    // holding a line break or a tab raises EFieldValueError (Rule::OneLine) for the title.
    static QString OneLineText(const QString &text, const QString &fieldName, const QString &title);
    // A number typed the Brazilian way (as TextValue reads it) as text with a decimal point;
    // ok false (and an empty text) when the text is no number.
    static QString ReadNumber(const QString &typed, bool *ok);
    // A number typed into a place that holds no field (a dialog's box, a search's filter), read
    // as TextValue reads it for a field of the type, bounds (0 and 0: none) and decimals (-1:
    // any) given, or EFieldValueError naming the place by its title; NULL for an empty text.
    static QVariant TypedNumber(const QString &text, const QString &title, FieldType type, double minValue = 0,
                                double maxValue = 0, int decimals = -1);
    // The dates the program takes, typed or worked out from typed days: years 1 to 9999, those
    // it shows and reads as dd/mm/yyyy and the server stores in its date and timestamp columns.
    static bool InCalendar(const QDate &date);
    static QDate FirstCalendarDay() { return QDate(1, 1, 1); }
    static QDate LastCalendarDay() { return QDate(9999, 12, 31); }
    // The same write into a field marked read-only for the user, as the program's own bookkeeping
    // does; the mark stays as it was, also when the write raises.
    void SetValueOverReadOnly(const QVariant &value);
    void Clear() { SetValue(QVariant()); }
    bool IsNull() const;
    // The value before the cached change (the value read from the database).
    QVariant OldValue() const;
    // The value set since the row was read; invalid when the field was not touched.
    QVariant NewValue() const;
    // True when the field was set since the row was read (NewValue may then be NULL).
    bool NewValueAssigned() const;

    QString AsString() const;
    // The value as a whole number, a fraction dropped (towards zero); a value beyond the type's
    // range gives its nearest end (never an overflow), NULL and a text that is no number 0.
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QDate AsDate() const;
    void SetAsString(const QString &v) { SetValue(v); }
    void SetAsInteger(int v) { SetValue(v); }
    void SetAsLargeInt(qint64 v) { SetValue(v); }
    void SetAsFloat(double v) { SetValue(v); }
    void SetAsDateTime(const QDateTime &v) { SetValue(v); }
    void SetAsBoolean(bool v) { SetValue(v); }

    // The text grids, bound edits and exports show for a value of this field: numbers in the
    // display format (without one, as held, with the regional decimal separator), dates in
    // the short date format.
    QString DisplayText(const QVariant &value) const;
    QString DisplayText() const { return DisplayText(Value()); }

    // Display properties, read by grids and edits.
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? name_ : displayLabel_; }
    void SetDisplayLabel(const QString &label) { displayLabel_ = label; }
    int DisplayWidth() const { return displayWidth_; }
    void SetDisplayWidth(int width) { displayWidth_ = width; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    const QString &DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const QString &format) { displayFormat_ = format; }
    const QString &EditMask() const { return editMask_; }
    void SetEditMask(const QString &mask) { editMask_ = mask; }
    // Bounds of a numeric field, checked when a value is set (0 and 0: none).
    double MinValue() const { return minValue_; }
    double MaxValue() const { return maxValue_; }
    void SetMinValue(double v) { minValue_ = v; }
    void SetMaxValue(double v) { maxValue_ = v; }
    bool IsNumeric() const;
    bool IsDate() const;
    // Decimals a numeric column declares (numeric(p,s): s); -1 when unknown.
    int Decimals() const { return decimals_; }
    void SetDecimals(int decimals) { decimals_ = decimals; }
    // The decimals a typed text may have: the column's, else the places the display format
    // shows after its point (0 without one), else any (-1).
    int DecimalsTaken() const;
    // The decimals taken held also to those the display format shows, where a cell shows fewer
    // than its column holds: a text with more is refused, so what is stored is what is shown.
    void SetDecimalsAsShown(bool on) { decimalsAsShown_ = on; }

private:
    // The field's bounds; shown is how the refusal quotes the value (the value itself when empty).
    void checkRange(const QVariant &value, const QString &title = QString(), const QString &shown = QString()) const;

    Query *owner_;
    int index_;
    QString name_;
    FieldType type_;
    int size_;
    bool calculated_;
    QString displayLabel_;
    int displayWidth_ = 0;
    bool visible_ = true;
    bool readOnly_ = false;
    bool required_ = false;
    QString displayFormat_;
    QString editMask_;
    double minValue_ = 0, maxValue_ = 0;
    int decimals_ = -1;
    bool decimalsAsShown_ = false;
};
