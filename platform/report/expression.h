#pragma once
// Bracketed expressions of report texts. A text object holds literal text
// with expressions in brackets: "第[PAGE#]页", "[jfje]", "[SUM(jfje)]".
// "[[" and "]]" stand for literal brackets. Inside brackets:
//   names      a built-in (PAGE#, TOTALPAGES, DATE, TIME, LINE#, in
//              capitals), else a
//              report variable, else a field of the bound data (Unicode
//              names such as 科目名称 included); a name may stand in
//              brackets too, "[SUM([jfje])]", as other engines write it
//   literals   12.50, 'text' or "text" (a doubled quote stands for itself)
//   operators  + - * / and = <> < <= > >=, parentheses; + joins texts
//   functions  SUM, COUNT, MIN, MAX, AVG (expr [, GROUP | PAGE | REPORT]),
//              IIF(condition, a, b), FORMAT(value, 'pattern')
// Numbers are exact decimals (never binary floating point): a sum of
// amounts is exact to the cent. Evaluation reads only what the context
// hands it; it touches no file, database or program.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace report {

struct Value {
    enum class Kind { Null, Text, Number, Date, DateTime, Bool };
    Kind kind = Kind::Null;
    QString text;
    qint64 scaled = 0; // Number: scaled / 10^places
    int places = 0;
    bool money = false;
    QDateTime dateTime; // Date uses dateTime.date()
    bool flag = false;

    static Value fromVariant(const QVariant& v);
    static Value number(qint64 scaled, int places, bool money = false);
    static Value fromText(const QString& text);
    bool isNull() const { return kind == Kind::Null; }
    bool isNumber() const { return kind == Kind::Number; }
    bool truthy() const;
    // The value as printed: numbers through the number pattern, dates
    // through a date pattern (yyyy, MM, dd ...), texts verbatim.
    QString display(const QString& format = QString()) const;
};

// numerator / denominator rounded half away from zero, as a number with the
// given places; null when the denominator is zero or the result too large.
Value quotientValue(__int128 numerator, __int128 denominator, int places, bool money);

// -1, 0, 1; numbers by value, dates by time, texts by code point; null first.
int compareValues(const Value& a, const Value& b);

enum class AggregateKind { Sum, Count, Min, Max, Avg };
enum class AggregateScope { Default, Group, Page, Report };

struct Node {
    enum class Op { Literal, Name, Neg, Add, Sub, Mul, Div, Eq, Ne, Lt, Le, Gt, Ge, Iif, Format, Aggregate };
    Op op = Op::Literal;
    Value literal;
    QString name;
    QList<std::shared_ptr<Node>> args;
    AggregateKind aggregate = AggregateKind::Sum;
    AggregateScope scope = AggregateScope::Default;
    int slot = -1; // assigned by the layout: which accumulator holds this aggregate
};

class EvalContext {
public:
    virtual ~EvalContext() = default;
    virtual std::optional<Value> lookup(const QString& name) const = 0;
    virtual Value aggregate(const Node& node) const = 0;
};

Value evaluate(const Node& node, const EvalContext& context);

class Expression {
public:
    static std::optional<Expression> parse(QStringView text, QString* error);
    Value evaluate(const EvalContext& context) const { return report::evaluate(*m_root, context); }
    // The aggregate calls inside, for the layout to give them accumulators.
    QList<Node*> aggregates() const;
    const Node& root() const { return *m_root; }

private:
    std::shared_ptr<Node> m_root;
};

// A text with bracketed expressions, parsed once: a run of literal text or
// one bracketed expression per segment.
class ParsedText {
public:
    struct Segment {
        QString literal;
        std::optional<Expression> expression;
    };
    static std::optional<ParsedText> parse(QStringView text, QString* error);
    const QList<Segment>& segments() const { return m_segments; }
    // The single expression when the text is exactly "[expr]".
    const Expression* soleExpression() const;
    QString evaluate(const EvalContext& context, const QString& format) const;

private:
    QList<Segment> m_segments;
};

} // namespace report
