// A column of a Query: its name, type and display properties, and the value of the
// query's current row (or of the row being edited).
#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class Query;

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
    // EDatabaseError ("<v> is not a valid value for field '<label>'. The allowed range is
    // <min> to <max>.") and the row keeps its value.
    void SetValue(const QVariant &value);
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

private:
    void checkRange(const QVariant &value) const;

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
};
