/*
 * Parses a filter text once into a tree and then tests rows against it. The tokenizer cuts the
 * text into tokens, a recursive-descent parser builds nodes from them, and one evaluator walks the
 * tree for both ways of asking. Evaluate fetches a field by name; Bind turns the names into
 * positions beforehand, so EvaluateBound fetches by position and has to come after Bind. A
 * comparison takes its meaning from the field's type, and one with NULL is false. Errors in the
 * text, unknown fields and values that cannot be converted are raised as EDatabaseError.
 */
#include "platform/data/filterexpr.h"
#include "platform/exception.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>
#include <cmath>
#include <vector>
#include <functional>
#include <memory>

// One step of the parsed filter. A node uses either terms (And, Or, Not) or the operands; IsNull
// and IsNotNull use only a. Operands not in use keep the type Null, which lets Bind look at both
// on any node.
struct FilterExpression::Node {
    enum Kind { And, Or, Not, Compare, IsNull, IsNotNull } kind;
    // And / Or: the terms of the chain, in order; Not: the one negated term. A chain is one
    // node however long, so evaluating and destroying it never recurses along the chain.
    std::vector<std::unique_ptr<Node>> terms;
    // Compare / IsNull operands
    struct Operand {
        enum { FieldRef, Text, Number, Null } type = Null;
        QString text;
        double number = 0;
        // A field operand bound to its position and type (Bind); -1: an unknown name.
        int position = -1;
        // Stays Unknown until Bind fills it; Evaluate gets the type from its lookup instead.
        FieldType fieldType = FieldType::Unknown;
    } a, b;
    QString op;
};

namespace {

// Holds the text already stripped of its marks: no brackets around a name, no quotes around a
// text. Keywords such as AND have no type of their own; they are Idents that the parser recognises
// by position.
struct Token {
    enum Type { Ident, Text, Number, Op, LParen, RParen, End } type;
    QString text;
};

[[noreturn]] void syntaxError(const QString &expr)
{
    throw EDatabaseError(QStringLiteral("Expressão de filtro inválida: %1").arg(expr));
}

// Bounds of an expression: parentheses and NOTs nested inside each other, and comparisons in
// the whole expression. The nesting bound keeps the parser's and the evaluator's recursion
// shallow whatever the text; the term bound keeps a filter's cost per row in reason.
constexpr int kMaxNesting = 100;
// Counts comparisons and null tests together, over the whole text and not per chain.
constexpr int kMaxTerms = 100000;

[[noreturn]] void tooLong()
{
    throw EDatabaseError(QStringLiteral("Expressão de filtro muito longa"));
}

// Cuts the text from left to right and throws on the first character that begins no token. The
// list ends with an End token, so the parser can look at the next token without testing for the
// end.
std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (s.at(i) == QLatin1Char('\'')) {
                    // A doubled quote inside a text stands for one quote and does not close it:
                    // 'D''Agua' gives D'Agua.
                    if (i + 1 < n && s.at(i + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text += s.at(i++);
            }
            if (!closed)
                syntaxError(s);
            out.push_back({Token::Text, text});
        } else if (c == QLatin1Char('[')) {
            // Everything up to the first closing bracket is the name, blanks included, so column
            // names that are not plain words can be written.
            const int end = s.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                syntaxError(s);
            out.push_back({Token::Ident, s.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1).isDigit()
                                   && (out.empty() || out.back().type == Token::Op || out.back().type == Token::LParen))) {
            // A minus belongs to the number only at the start, after an operator or after an
            // opening parenthesis: "a = -5" works. Elsewhere it reaches the last branch and is
            // refused, as there is no subtraction. The increment steps over the sign or the first
            // digit.
            const int start = i++;
            while (i < n && (s.at(i).isDigit() || s.at(i) == QLatin1Char('.')))
                ++i;
            out.push_back({Token::Number, s.mid(start, i - start)});
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = i;
            // Points are part of a name, so a qualified name such as table.column stays one token.
            while (i < n && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_') || s.at(i) == QLatin1Char('.')))
                ++i;
            out.push_back({Token::Ident, s.mid(start, i - start)});
        } else if (c == QLatin1Char('(')) {
            out.push_back({Token::LParen, QStringLiteral("(")});
            ++i;
        } else if (c == QLatin1Char(')')) {
            out.push_back({Token::RParen, QStringLiteral(")")});
            ++i;
        } else {
            const QString two = s.mid(i, 2);
            // Two-character operators must be tried first, or "<=" would be cut into "<" and "=".
            // "!=" is stored as "<>", so the evaluator knows one spelling of it.
            if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")
                || two == QLatin1String("!=")) {
                out.push_back({Token::Op, two == QLatin1String("!=") ? QStringLiteral("<>") : two});
                i += 2;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
                out.push_back({Token::Op, QString(c)});
                ++i;
            } else {
                syntaxError(s);
            }
        }
    }
    out.push_back({Token::End, QString()});
    return out;
}

// Recursive descent with one method per level of precedence: OR is loosest, then AND, then NOT,
// then a comparison or parentheses. A mistake throws, so a tree that comes back is complete.
class Parser {
public:
    Parser(const QString &text) : text_(text), tokens_(tokenize(text)) {}

    std::unique_ptr<FilterExpression::Node> parse()
    {
        auto node = parseOr();
        // A valid start is not enough: in "a = 1 b = 2" the parse stops at b, and the rest is
        // refused rather than ignored.
        if (peek().type != Token::End)
            syntaxError(text_);
        return node;
    }

private:
    using Node = FilterExpression::Node;
    const Token &peek() const { return tokens_[pos_]; }
    // Returns a copy and moves on. Callers throw when what they took was the End token, so the
    // position does not run past the list.
    Token take() { return tokens_[pos_++]; }
    bool keyword(const char *word) const
    {
        return peek().type == Token::Ident && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // A chain of terms joined by one operator becomes one node (a single term stays itself).
    std::unique_ptr<Node> chain(Node::Kind kind, const char *word, std::unique_ptr<Node> (Parser::*term)())
    {
        // The member pointer names the next tighter level, so one routine serves both OR and AND.
        // "a=1 AND b=2 AND c=3" becomes one And node with three terms.
        auto first = (this->*term)();
        if (!keyword(word))
            return first;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->terms.push_back(std::move(first));
        while (keyword(word)) {
            take();
            node->terms.push_back((this->*term)());
        }
        return node;
    }

    // Since OR collects AND chains, "a=1 OR b=2 AND c=3" is read as a=1 OR (b=2 AND c=3).
    std::unique_ptr<Node> parseOr() { return chain(Node::Or, "OR", &Parser::parseAnd); }
    std::unique_ptr<Node> parseAnd() { return chain(Node::And, "AND", &Parser::parseNot); }

    // One more level of parentheses or NOT, refused past the bound.
    struct Level {
        // Counts the depth for as long as the object lives. The destructor takes the level back,
        // so parentheses side by side do not add up, only those inside each other.
        explicit Level(int &depth) : depth_(depth)
        {
            if (++depth_ > kMaxNesting)
                tooLong();
        }
        ~Level() { --depth_; }
        int &depth_;
    };

    std::unique_ptr<Node> parseNot()
    {
        if (keyword("NOT")) {
            take();
            Level level(depth_);
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            // Calls itself so that NOT NOT works, and stops short of AND: "NOT a=1 AND b=2"
            // negates only the first comparison.
            node->terms.push_back(parseNot());
            return node;
        }
        return parsePrimary();
    }

    Node::Operand operand()
    {
        Token t = take();
        Node::Operand o;
        switch (t.type) {
        case Token::Ident:
            // The bare word NULL is a literal, not a field. It parses on either side of an
            // operator, but such a comparison is false; IS NULL is the test for it.
            if (t.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
                o.type = Node::Operand::Null;
            } else {
                o.type = Node::Operand::FieldRef;
                o.text = t.text;
            }
            break;
        case Token::Text:
            o.type = Node::Operand::Text;
            o.text = t.text;
            break;
        case Token::Number:
            o.type = Node::Operand::Number;
            // The point is the decimal separator in a filter's numbers; a comma is no part of
            // them.
            o.number = t.text.toDouble();
            o.text = t.text;
            break;
        default:
            syntaxError(text_);
        }
        return o;
    }

    std::unique_ptr<Node> parsePrimary()
    {
        // Parentheses group whole conditions, not operands: "(a) = 1" is refused, because a
        // comparison is expected inside them.
        if (peek().type == Token::LParen) {
            take();
            Level level(depth_);
            auto node = parseOr();
            if (take().type != Token::RParen)
                syntaxError(text_);
            return node;
        }
        // The count only grows, unlike the depth, so it bounds the size of the whole tree.
        if (++terms_ > kMaxTerms)
            tooLong();
        auto node = std::make_unique<Node>();
        node->a = operand();
        if (keyword("IS")) {
            take();
            bool negate = false;
            if (keyword("NOT")) {
                take();
                negate = true;
            }
            if (!keyword("NULL"))
                syntaxError(text_);
            take();
            node->kind = negate ? Node::IsNotNull : Node::IsNull;
            return node;
        }
        if (peek().type != Token::Op)
            syntaxError(text_);
        node->kind = Node::Compare;
        node->op = take().text;
        // Both sides take any operand, so two fields can be compared, and "5 < a" is as good as "a
        // > 5".
        node->b = operand();
        return node;
    }

    QString text_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
    int depth_ = 0;
    int terms_ = 0;
};

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

bool numeric(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt
           || t == FieldType::Float || t == FieldType::BCD;
}

QDateTime parseDate(const QString &s)
{
    // The formats are tried in order and must fit the whole text. Day-first forms come before
    // year-first ones, so "1/2/2024" is the first of February. A text without a time gives
    // midnight.
    for (const char *fmt : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s.trimmed(), QLatin1String(fmt));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

// An operand ready to compare. The type says how a field wants to be compared; literalText tells a
// quoted text from a field's text, which matters for the trailing asterisk.
struct Value {
    QVariant v;
    FieldType type = FieldType::Unknown;   // Unknown: a literal
    bool literalText = false;
};

void chopTrailingBlanks(QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    s.truncate(n);
}

// Gives a negative number, zero or a positive one. When a side cannot be converted, ok becomes
// false and the 0 returned does not mean equal, so the caller must test ok first.
int compare(const Value &x, const Value &y, bool ci, bool *ok)
{
    *ok = true;
    // The field's type decides and the literal follows it; with two fields the left one decides.
    // So a numeric field against '10' is compared as a number: 9 is below 10, although as text "9"
    // comes after "10".
    const FieldType t = x.type != FieldType::Unknown ? x.type : y.type;
    if (numeric(t) || (x.type == FieldType::Unknown && y.type == FieldType::Unknown
                       && x.v.typeId() == QMetaType::Double && y.v.typeId() == QMetaType::Double)) {
        auto num = [&](const Value &v, bool *good) {
            // These types convert directly and leave good at true. Anything else, such as an exact
            // numeric held as text, is parsed, with a comma also read as the decimal separator.
            if (v.v.typeId() == QMetaType::Double || v.v.typeId() == QMetaType::Int
                || v.v.typeId() == QMetaType::LongLong)
                return v.v.toDouble();
            return v.v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(good);
        };
        bool g1 = true, g2 = true;
        const double a = num(x, &g1), b = num(y, &g2);
        if (!g1 || !g2) {
            *ok = false;
            return 0;
        }
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (t == FieldType::Date || t == FieldType::DateTime) {
        // Brings both sides to a date with time. A plain date counts as midnight, so a timestamp
        // at 10:30 is greater than a literal naming only its day.
        auto dt = [&](const Value &v) {
            if (v.v.typeId() == QMetaType::QDateTime)
                return v.v.toDateTime();
            if (v.v.typeId() == QMetaType::QDate)
                return QDateTime(v.v.toDate(), QTime(0, 0));
            return parseDate(v.v.toString());
        };
        const QDateTime a = dt(x), b = dt(y);
        if (!a.isValid() || !b.isValid()) {
            *ok = false;
            return 0;
        }
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (t == FieldType::Boolean) {
        // Texts other than TRUE, T and 1 count as false, so this kind of comparison has no
        // conversion error. False sorts before true.
        auto b = [](const Value &v) {
            if (v.v.typeId() == QMetaType::Bool)
                return v.v.toBool();
            const QString s = v.v.toString().trimmed().toUpper();
            return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("1");
        };
        return int(b(x)) - int(b(y));
    }
    QString a = x.v.toString(), b = y.v.toString();
    // A fixed-width text compares as the server compares it: trailing blanks do not count.
    if (x.type == FieldType::FixedChar || y.type == FieldType::FixedChar) {
        // Both sides are cut, so "AB   " from the column equals 'AB' in the filter; leading blanks
        // still count.
        chopTrailingBlanks(a);
        chopTrailingBlanks(b);
    }
    return QString::compare(a, b, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

} // namespace

// Parsing happens in the constructor, so a bad text throws here and an object that exists has a
// root to evaluate.
FilterExpression::FilterExpression(const QString &text) : root_(Parser(text).parse()) {}

// Defined here and not in the class because destroying the tree needs the full definition of Node,
// which only this file has.
FilterExpression::~FilterExpression() = default;

bool FilterExpression::Evaluate(const FieldLookup &lookup, bool caseInsensitive) const
{
    return evaluate(
        [&lookup](const QString &name, int, FieldType *type) {
            const std::optional<QVariant> found = lookup(name, type);
            // Raised only when the evaluation reaches the field: in "a=1 OR x=2" an unknown x goes
            // unnoticed on rows where a is 1.
            if (!found)
                throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
            return *found;
        },
        caseInsensitive);
}

void FilterExpression::Bind(const FieldResolver &resolve)
{
    // Walks the tree with its own stack instead of recursion. The order of the visits does not
    // matter, as each node is bound independently.
    std::vector<Node *> pending{root_.get()};
    while (!pending.empty()) {
        Node *node = pending.back();
        pending.pop_back();
        for (Node::Operand *o : {&node->a, &node->b}) {
            if (o->type != Node::Operand::FieldRef)
                continue;
            FieldType t = FieldType::Unknown;
            const std::optional<int> position = resolve(o->text, &t);
            // An unknown name is not an error yet; -1 marks it and EvaluateBound throws when it
            // needs the value. Fields never bound carry the same -1, so they fail the same way.
            o->position = position.value_or(-1);
            o->fieldType = t;
        }
        for (const auto &term : node->terms)
            pending.push_back(term.get());
    }
}

bool FilterExpression::EvaluateBound(const FieldValue &value, bool caseInsensitive) const
{
    return evaluate(
        [&value](const QString &name, int position, FieldType *) {
            if (position < 0)
                throw EDatabaseError(QStringLiteral("Campo '%1' não encontrado").arg(name));
            return value(position);
        },
        caseInsensitive);
}

bool FilterExpression::evaluate(const OperandValue &field, bool caseInsensitive) const
{
    // A std::function, since a plain lambda cannot call itself by name. Its recursion goes as deep
    // as the nesting of the filter, which the parser has bounded.
    std::function<bool(const Node &)> eval = [&](const Node &node) -> bool {
        auto value = [&](const Node::Operand &o) {
            Value v;
            switch (o.type) {
            case Node::Operand::FieldRef: {
                // Starts with the type found by Bind; the lookup used by Evaluate may overwrite
                // it, while EvaluateBound leaves it alone.
                FieldType t = o.fieldType;
                v.v = field(o.text, o.position, &t);
                v.type = t;
                break;
            }
            case Node::Operand::Text:
                v.v = o.text;
                v.literalText = true;
                break;
            case Node::Operand::Number:
                v.v = o.number;
                break;
            case Node::Operand::Null:
                break;
            }
            return v;
        };
        switch (node.kind) {
        case Node::And:
            // Stops at the first false term, so later fields are not fetched. Or stops likewise at
            // the first true one.
            for (const auto &term : node.terms) {
                if (!eval(*term))
                    return false;
            }
            return true;
        case Node::Or:
            for (const auto &term : node.terms) {
                if (eval(*term))
                    return true;
            }
            return false;
        case Node::Not: return !eval(*node.terms.front());
        case Node::IsNull: return isNull(value(node.a).v);
        case Node::IsNotNull: return !isNull(value(node.a).v);
        case Node::Compare: {
            const Value x = value(node.a), y = value(node.b);
            // Holds for "<>" too: a NULL field is not different from 5. The result is a plain
            // false and not an unknown, so NOT (a = 5) is true when a is NULL.
            if (isNull(x.v) || isNull(y.v))
                return false;
            // 'ABC*': the field begins with ABC
            for (const auto &[field, lit] : {std::pair(&x, &y), std::pair(&y, &x)}) {
                // Both orders are tried, so the literal may stand on either side. With other
                // operators, or a numeric field, the asterisk has no special meaning. A lone '*'
                // leaves an empty prefix, which any value that is not NULL begins with.
                if (lit->literalText && field->type != FieldType::Unknown && !numeric(field->type)
                    && lit->v.toString().endsWith(QLatin1Char('*'))
                    && (node.op == QLatin1String("=") || node.op == QLatin1String("<>"))) {
                    QString prefix = lit->v.toString();
                    prefix.chop(1);
                    const bool begins = field->v.toString().startsWith(
                        prefix, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
                    return node.op == QLatin1String("=") ? begins : !begins;
                }
            }
            bool ok = true;
            const int c = compare(x, y, caseInsensitive, &ok);
            // Reached, for example, when a numeric field is compared with 'abc' or a date field
            // with a text that is no date.
            if (!ok)
                throw EDatabaseError(QStringLiteral("Valor inválido na expressão de filtro"));
            if (node.op == QLatin1String("=")) return c == 0;
            if (node.op == QLatin1String("<>")) return c != 0;
            if (node.op == QLatin1String("<")) return c < 0;
            if (node.op == QLatin1String(">")) return c > 0;
            if (node.op == QLatin1String("<=")) return c <= 0;
            // The tokenizer yields six operators, so what is left here is ">=". A new operator
            // needs its own test above this line.
            return c >= 0;
        }
        }
        return false;
    };
    return eval(*root_);
}
