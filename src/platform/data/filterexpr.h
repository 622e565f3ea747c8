// The client-side filter of a dataset: an expression over the row's fields.
//   comparisons  =  <>  !=  <  >  <=  >=   between a field and a literal (or two fields)
//   IS NULL, IS NOT NULL, AND, OR, NOT, parentheses
//   literals     'text' (quotes doubled inside), numbers (1.5), NULL
// A quoted literal compared with a numeric field is read as a number, with a decimal comma
// or point ('1,5'); compared with a date field it is read as dd/mm/yyyy [hh:mm[:ss]].
// A text literal ending in '*' with = or <> compares the beginning of the field ('ABC*').
// A fixed-width text field (CHAR) compares without its trailing blanks, as on the server.
// A comparison with NULL is false.
// At most 100 levels of parentheses and NOT inside each other and 100,000 comparisons: a
// longer expression raises "Expressão de filtro muito longa".
#pragma once
#include "platform/data/field.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class FilterExpression {
public:
    // Raises EDatabaseError on a malformed or too long expression.
    explicit FilterExpression(const QString &text);
    ~FilterExpression();

    // The field lookup gives the value and type of a field, or nullopt for an unknown name
    // (which raises EDatabaseError).
    using FieldLookup = std::function<std::optional<QVariant>(const QString &name, FieldType *type)>;
    bool Evaluate(const FieldLookup &lookup, bool caseInsensitive = false) const;

    // The same over many rows with each field named once: Bind resolves every field the
    // expression names to a position and type (nullopt for an unknown name, which raises
    // EDatabaseError when it is evaluated), and EvaluateBound reads the values by position.
    using FieldResolver = std::function<std::optional<int>(const QString &name, FieldType *type)>;
    void Bind(const FieldResolver &resolve);
    using FieldValue = std::function<QVariant(int position)>;
    bool EvaluateBound(const FieldValue &value, bool caseInsensitive = false) const;

    struct Node;

private:
    // The value and type of a field operand, by name or by its bound position.
    using OperandValue = std::function<QVariant(const QString &name, int position, FieldType *type)>;
    bool evaluate(const OperandValue &field, bool caseInsensitive) const;

    std::unique_ptr<Node> root_;
};
