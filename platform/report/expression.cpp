/*
 * Parses the expressions written in report templates into Node trees and evaluates them, and
 * splits template text into literal runs and bracketed expressions. Numbers are exact decimals: a
 * 64-bit scaled integer, a count of places and a money flag. Arithmetic aligns scales in 128-bit
 * integers and turns any result outside the 64-bit range, or any undefined operation, into Null
 * instead of failing. The parser is recursive descent: one optional comparison, then sums,
 * products, unary minus and primaries. Aggregates are found at parse time and listed by
 * aggregates(); evaluate() then asks the EvalContext for them and for every name.
 */
#include "platform/report/expression.h"

#include "platform/money/displayformat.h"
#include "platform/money/money.h"

#include <stdexcept>

namespace report {

namespace {

// Depth first, a node before its arguments, and it also descends inside aggregates; parseCall
// relies on that to reject nesting.
void collect(Node* node, QList<Node*>& out) {
    if (node->op == Node::Op::Aggregate)
        out << node;
    for (auto& a : node->args)
        collect(a.get(), out);
}

// The most decimal places kept for number literals, quotients, outside floating values and capped
// products.
constexpr int kMaxPlaces = 6;
// Unary minus, parentheses and call arguments each add a level; beyond this limit parsing fails
// instead of recursing further.
constexpr int kMaxDepth = 64;
constexpr qsizetype kMaxExpressionLength = 4096;

// n of zero or less gives 1.
__int128 pow10(int n) {
    __int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

bool fits(__int128 v) {
    return v <= std::numeric_limits<qint64>::max() && v >= std::numeric_limits<qint64>::min();
}

// Overflow gives Null rather than a truncated number.
Value numberOrNull(__int128 scaled, int places, bool money) {
    if (!fits(scaled))
        return Value();
    return Value::number(qint64(scaled), places, money);
}

// Rounds half away from zero to the given places.
Value rescale(__int128 scaled, int places, int wanted, bool money) {
    // Widening multiplies exactly. Narrowing divides by a power of ten through quotientValue:
    // 1.2345 (12345 at 4 places) taken to 2 places is 12345 / 100 = 123, or 1.23.
    if (places <= wanted)
        return numberOrNull(scaled * pow10(wanted - places), wanted, money);
    return quotientValue(scaled, pow10(places - wanted), wanted, money);
}

Value arithmetic(Node::Op op, const Value& a, const Value& b) {
    // Plus with any text operand joins the two displayed forms, so a Null beside text adds
    // nothing. Every other case needs two numbers; Null, booleans or dates give Null.
    if (op == Node::Op::Add && (a.kind == Value::Kind::Text || b.kind == Value::Kind::Text))
        return Value::fromText(a.display() + b.display());
    if (a.isNull() || b.isNull())
        return Value();
    if (!a.isNumber() || !b.isNumber())
        return Value();
    // Both operands move to the larger scale: 1.5 (15 at 1) + 2.25 (225 at 2) is 150 + 225 = 375
    // at 2 places, or 3.75. Money with anything stays money.
    const bool money = a.money || b.money;
    const int places = qMax(a.places, b.places);
    const __int128 x = __int128(a.scaled) * pow10(places - a.places);
    const __int128 y = __int128(b.scaled) * pow10(places - b.places);
    switch (op) {
    case Node::Op::Add:
        return numberOrNull(x + y, places, money);
    case Node::Op::Sub:
        return numberOrNull(x - y, places, money);
    case Node::Op::Mul: {
        // The product's places are the sum of both. With exactly one money operand the result is
        // money at 2 places: 12.34 × 3 is 3702, or 37.02. Otherwise the result is plain, capped at
        // 6 places: 0.5 × 0.25 is 125 at 3.
        const __int128 p = __int128(a.scaled) * __int128(b.scaled);
        const int pl = a.places + b.places;
        const int wanted = money && !(a.money && b.money) ? 2 : qMin(pl, kMaxPlaces);
        return rescale(p, pl, wanted, money && !(a.money && b.money));
    }
    case Node::Op::Div: {
        // x and y share a scale, so it cancels; the dividend is multiplied by 10^wanted. So 10 / 3
        // is 10000000 / 3 = 3333333, or 3.333333, and money 10.00 / 4 is 100000 / 400 = 250, or
        // 2.50. Money over money is a plain ratio.
        if (y == 0)
            return Value();
        const bool moneyResult = a.money && !b.money;
        const int wanted = moneyResult ? 2 : kMaxPlaces;
        return quotientValue(x * pow10(wanted), y, wanted, moneyResult);
    }
    default:
        return Value();
    }
}

// Each parse method returns null on failure and its callers pass that null up; fail() records the
// reason.
class Parser {
public:
    Parser(QStringView text, QString* error) : m_text(text), m_error(error) {}

    // Anything left after a complete expression is an error, so "1 2" fails, and so does "a < b <
    // c" at its second "<".
    std::shared_ptr<Node> parseAll() {
        auto node = parseComparison();
        skipSpace();
        if (node && m_pos < m_text.size())
            return fail(QStringLiteral("不应出现“%1”").arg(m_text[m_pos]));
        return node;
    }

private:
    QStringView m_text;
    QString* m_error;
    qsizetype m_pos = 0;
    int m_depth = 0;

    // Only the first message is kept; failures reported while unwinding do not replace it.
    std::shared_ptr<Node> fail(const QString& why) {
        if (m_error && m_error->isEmpty())
            *m_error = why;
        return nullptr;
    }
    void skipSpace() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }
    // Matches an exact prefix after spaces, so a longer token has to be tried before any shorter
    // token that begins it.
    bool eat(QStringView token) {
        skipSpace();
        if (m_text.mid(m_pos).startsWith(token)) {
            m_pos += token.size();
            return true;
        }
        return false;
    }
    static std::shared_ptr<Node> binary(Node::Op op, std::shared_ptr<Node> a, std::shared_ptr<Node> b) {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    std::shared_ptr<Node> parseComparison() {
        auto left = parseSum();
        if (!left)
            return nullptr;
        // Two-character operators come first, so "<>" is not read as "<" followed by ">".
        static const struct {
            const char16_t* token;
            Node::Op op;
        } ops[] = {{u"<>", Node::Op::Ne}, {u"<=", Node::Op::Le}, {u">=", Node::Op::Ge},
                   {u"=", Node::Op::Eq},  {u"<", Node::Op::Lt},  {u">", Node::Op::Gt}};
        for (const auto& o : ops)
            if (eat(QStringView(o.token))) {
                auto right = parseSum();
                return right ? binary(o.op, left, right) : nullptr;
            }
        return left;
    }
    // Left-associative: 8 - 3 - 2 builds (8 - 3) - 2. combine() makes a failed right operand fail
    // the whole sum.
    std::shared_ptr<Node> parseSum() {
        auto left = parseProduct();
        while (left) {
            if (eat(u"+"))
                left = combine(Node::Op::Add, left, parseProduct());
            else if (eat(u"-"))
                left = combine(Node::Op::Sub, left, parseProduct());
            else
                break;
        }
        return left;
    }
    std::shared_ptr<Node> parseProduct() {
        auto left = parseUnary();
        while (left) {
            if (eat(u"*"))
                left = combine(Node::Op::Mul, left, parseUnary());
            else if (eat(u"/"))
                left = combine(Node::Op::Div, left, parseUnary());
            else
                break;
        }
        return left;
    }
    static std::shared_ptr<Node> combine(Node::Op op, std::shared_ptr<Node> a, std::shared_ptr<Node> b) {
        return b ? binary(op, std::move(a), std::move(b)) : nullptr;
    }
    std::shared_ptr<Node> parseUnary() {
        // Every level of nesting passes through here once, so this counter bounds the recursion
        // even for deeply nested parentheses.
        if (++m_depth > kMaxDepth)
            return fail(QStringLiteral("表达式嵌套太深"));
        std::shared_ptr<Node> result;
        if (eat(u"-")) {
            auto inner = parseUnary();
            if (inner) {
                result = std::make_shared<Node>();
                result->op = Node::Op::Neg;
                result->args = {inner};
            }
        } else {
            result = parsePrimary();
        }
        --m_depth;
        return result;
    }
    std::shared_ptr<Node> parsePrimary() {
        skipSpace();
        if (m_pos >= m_text.size())
            return fail(QStringLiteral("表达式不完整"));
        const QChar c = m_text[m_pos];
        if (c == u'(') {
            ++m_pos;
            auto inner = parseComparison();
            if (inner && !eat(u")"))
                return fail(QStringLiteral("缺少“)”"));
            return inner;
        }
        // Single or double quotes. The same quote written twice stands for itself, so 'it''s'
        // reads as it's.
        if (c == u'\'' || c == u'"') {
            QString s;
            ++m_pos;
            while (true) {
                if (m_pos >= m_text.size())
                    return fail(QStringLiteral("文字常量没有闭合"));
                if (m_text[m_pos] == c) {
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) {
                        s += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_text[m_pos++];
            }
            auto n = std::make_shared<Node>();
            n->literal = Value::fromText(s);
            return n;
        }
        // places counts the digits after the first dot, so "12.50" keeps 2 places. More than 6
        // places is rejected. Number literals are never money.
        if (c.isDigit() || c == u'.') {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == u'.'))
                ++m_pos;
            const QStringView digits = m_text.mid(start, m_pos - start);
            const qsizetype dot = digits.indexOf(u'.');
            const int places = dot < 0 ? 0 : int(digits.size() - dot - 1);
            auto v = places <= kMaxPlaces ? parseScaledDecimal(digits, places, false) : std::nullopt;
            if (!v)
                return fail(QStringLiteral("无效的数字 ") + digits.toString());
            auto n = std::make_shared<Node>();
            n->literal = Value::number(*v, places);
            return n;
        }
        // A bracketed name ends at the first ']' and is trimmed, so it cannot contain ']' itself.
        if (c == u'[') {
            // A name in brackets, as templates made for other report engines
            // write a field inside an expression: [SUM([jfje])].
            const qsizetype close = m_text.indexOf(u']', m_pos + 1);
            const QString name =
                close < 0 ? QString() : m_text.mid(m_pos + 1, close - m_pos - 1).trimmed().toString();
            if (name.isEmpty())
                return fail(QStringLiteral("不应出现“[”"));
            m_pos = close + 1;
            auto n = std::make_shared<Node>();
            n->op = Node::Op::Name;
            n->name = name;
            return n;
        }
        // A bare name may go on with digits, '_', '#' and '.', so a.b is one name. A '(' after it,
        // even after spaces, makes it a call; function names are upper-cased, so calls ignore case
        // while names keep theirs.
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == u'_' ||
                                             m_text[m_pos] == u'#' || m_text[m_pos] == u'.'))
                ++m_pos;
            const QString name = m_text.mid(start, m_pos - start).toString();
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == u'(') {
                ++m_pos;
                return parseCall(name.toUpper());
            }
            auto n = std::make_shared<Node>();
            n->op = Node::Op::Name;
            n->name = name;
            return n;
        }
        return fail(QStringLiteral("不应出现“%1”").arg(c));
    }
    std::shared_ptr<Node> parseCall(const QString& function) {
        QList<std::shared_ptr<Node>> args;
        if (!eat(u")")) {
            do {
                auto a = parseComparison();
                if (!a)
                    return nullptr;
                args << a;
            } while (eat(u","));
            if (!eat(u")"))
                return fail(QStringLiteral("参数后缺少“)”：") + function);
        }
        auto n = std::make_shared<Node>();
        static const struct {
            const char* name;
            AggregateKind kind;
        } aggregates[] = {{"SUM", AggregateKind::Sum},
                          {"COUNT", AggregateKind::Count},
                          {"MIN", AggregateKind::Min},
                          {"MAX", AggregateKind::Max},
                          {"AVG", AggregateKind::Avg}};
        for (const auto& a : aggregates) {
            if (function != QLatin1String(a.name))
                continue;
            n->op = Node::Op::Aggregate;
            n->aggregate = a.kind;
            // A second argument is the scope. It must be a name, bare or bracketed, reading GROUP,
            // PAGE or REPORT in any case, and it is then removed.
            if (args.size() == 2) {
                const QString scope = args[1]->op == Node::Op::Name ? args[1]->name.toUpper() : QString();
                if (scope == QLatin1String("GROUP"))
                    n->scope = AggregateScope::Group;
                else if (scope == QLatin1String("PAGE"))
                    n->scope = AggregateScope::Page;
                else if (scope == QLatin1String("REPORT"))
                    n->scope = AggregateScope::Report;
                else
                    return fail(QStringLiteral("%1 的第二个参数应为 GROUP、PAGE 或 REPORT").arg(function));
                args.removeLast();
            }
            // Only COUNT may have no value, and no aggregate takes more than one.
            if (args.size() > 1 || (args.isEmpty() && a.kind != AggregateKind::Count))
                return fail(QStringLiteral("%1 只取一个值").arg(function));
            // collect() finds an aggregate anywhere inside the argument, so forms like SUM(MAX(x))
            // are refused.
            QList<Node*> inner;
            if (!args.isEmpty())
                collect(args[0].get(), inner);
            if (!inner.isEmpty())
                return fail(QStringLiteral("汇总函数不能嵌套"));
            n->args = args;
            return n;
        }
        // IIF takes exactly three arguments and FORMAT exactly two; any other name or count is an
        // error.
        if (function == QLatin1String("IIF") && args.size() == 3) {
            n->op = Node::Op::Iif;
        } else if (function == QLatin1String("FORMAT") && args.size() == 2) {
            n->op = Node::Op::Format;
        } else {
            return fail(QStringLiteral("未知的函数 %1 或参数个数不对").arg(function));
        }
        n->args = args;
        return n;
    }
};

} // namespace

// A zero divisor, or an overflow thrown by roundedQuotient, gives Null.
Value quotientValue(__int128 numerator, __int128 denominator, int places, bool money) {
    if (denominator == 0)
        return Value();
    try {
        return Value::number(roundedQuotient(numerator, denominator), places, money);
    } catch (const std::overflow_error&) {
        return Value();
    }
}

Value Value::number(qint64 scaled, int places, bool money) {
    Value v;
    v.kind = Kind::Number;
    v.scaled = scaled;
    v.places = places;
    v.money = money;
    return v;
}

Value Value::fromText(const QString& text) {
    Value v;
    v.kind = Kind::Text;
    v.text = text;
    return v;
}

// Money becomes cents at 2 places flagged as money, Rate becomes micros at 6 places, and integers
// get 0 places. Unsigned values above the qint64 maximum give Null.
Value Value::fromVariant(const QVariant& var) {
    if (!var.isValid() || var.isNull())
        return Value();
    if (var.userType() == qMetaTypeId<Money>())
        return number(var.value<Money>().cents(), 2, true);
    if (var.userType() == qMetaTypeId<Rate>())
        return number(var.value<Rate>().micros(), 6);
    Value v;
    switch (var.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return number(var.toLongLong(), 0);
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return var.toULongLong() > quint64(std::numeric_limits<qint64>::max()) ? Value()
                                                                               : number(var.toLongLong(), 0);
    case QMetaType::Double:
    case QMetaType::Float: {
        // Floating values from outside are taken at six places at most.
        QString s = QString::number(var.toDouble(), 'f', kMaxPlaces);
        // Chops trailing zeros, then the dot, only while a dot remains: 2.5 prints as "2.500000"
        // and ends as "2.5" at 1 place, 3.0 ends as "3", and 100 keeps its zeros.
        while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
            s.chop(1);
        const qsizetype dot = s.indexOf(u'.');
        const int places = dot < 0 ? 0 : int(s.size() - dot - 1);
        auto scaled = parseScaledDecimal(s, places, false);
        return scaled ? number(*scaled, places) : Value();
    }
    case QMetaType::Bool:
        v.kind = Kind::Bool;
        v.flag = var.toBool();
        return v;
    // A date becomes midnight of that day, so it compares with date-times.
    case QMetaType::QDate:
        v.kind = Kind::Date;
        v.dateTime = QDateTime(var.toDate(), QTime(0, 0));
        return v;
    case QMetaType::QDateTime:
        v.kind = Kind::DateTime;
        v.dateTime = var.toDateTime();
        return v;
    default:
        return fromText(var.toString());
    }
}

// Null, false, zero and empty text are false; dates are true.
bool Value::truthy() const {
    switch (kind) {
    case Kind::Null:
        return false;
    case Kind::Bool:
        return flag;
    case Kind::Number:
        return scaled != 0;
    case Kind::Text:
        return !text.isEmpty();
    default:
        return true;
    }
}

namespace {

bool isDateFormat(const QString& format) {
    static const QString dateLetters = QStringLiteral("yMdHhms");
    for (QChar c : format)
        if (dateLetters.contains(c))
            return true;
    return false;
}

// A date that reached the report as text (engines that keep dates as text),
// in the canonical "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" form.
QDateTime canonicalDateText(const QString& text) {
    // Only these exact lengths are tried, and a 'T' separator is read as a space. Anything else
    // gives an invalid QDateTime.
    if (text.size() == 10)
        return QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (text.size() == 19)
        return QDateTime::fromString(QString(text).replace(u'T', u' '),
                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return {};
}

} // namespace

// Text is reformatted only under a date format and only when it holds a canonical date; otherwise
// it comes back unchanged.
QString Value::display(const QString& format) const {
    switch (kind) {
    case Kind::Null:
        return QString();
    case Kind::Text:
        if (isDateFormat(format)) {
            const QDateTime dt = canonicalDateText(text);
            if (dt.isValid())
                return dt.toString(format);
        }
        return text;
    case Kind::Number:
        return format.isEmpty() ? formatScaledDecimal(scaled, places) : formatDecimal(format, scaled, places);
    case Kind::Bool:
        return flag ? QStringLiteral("是") : QStringLiteral("否");
    case Kind::Date:
    case Kind::DateTime: {
        if (isDateFormat(format))
            return dateTime.toString(format);
        return kind == Kind::Date ? dateTime.date().toString(QStringLiteral("yyyy-MM-dd"))
                                  : dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    }
    return QString();
}

// Null sorts first and equals only Null. Numbers compare exactly at a common scale, so 1.50 equals
// 1.5. Dates compare by instant. Any other pair compares as displayed text, so the number 10 sorts
// before the text "9".
int compareValues(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.isNumber() && b.isNumber()) {
        const int places = qMax(a.places, b.places);
        const __int128 x = __int128(a.scaled) * pow10(places - a.places);
        const __int128 y = __int128(b.scaled) * pow10(places - b.places);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if ((a.kind == Value::Kind::Date || a.kind == Value::Kind::DateTime) &&
        (b.kind == Value::Kind::Date || b.kind == Value::Kind::DateTime))
        return a.dateTime < b.dateTime ? -1 : (a.dateTime > b.dateTime ? 1 : 0);
    const int c = QString::compare(a.display(), b.display());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

Value evaluate(const Node& node, const EvalContext& context) {
    auto arg = [&](int i) { return evaluate(*node.args[i], context); };
    auto boolean = [](bool b) {
        Value v;
        v.kind = Value::Kind::Bool;
        v.flag = b;
        return v;
    };
    switch (node.op) {
    case Node::Op::Literal:
        return node.literal;
    case Node::Op::Name:
        return context.lookup(node.name).value_or(Value());
    // There is no positive 64-bit value for the smallest qint64, so negating it gives Null.
    case Node::Op::Neg: {
        const Value v = arg(0);
        return v.isNumber() && v.scaled != std::numeric_limits<qint64>::min()
                   ? Value::number(-v.scaled, v.places, v.money)
                   : Value();
    }
    case Node::Op::Add:
    case Node::Op::Sub:
    case Node::Op::Mul:
    case Node::Op::Div:
        return arithmetic(node.op, arg(0), arg(1));
    case Node::Op::Eq:
        return boolean(compareValues(arg(0), arg(1)) == 0);
    case Node::Op::Ne:
        return boolean(compareValues(arg(0), arg(1)) != 0);
    case Node::Op::Lt:
        return boolean(compareValues(arg(0), arg(1)) < 0);
    case Node::Op::Le:
        return boolean(compareValues(arg(0), arg(1)) <= 0);
    case Node::Op::Gt:
        return boolean(compareValues(arg(0), arg(1)) > 0);
    case Node::Op::Ge:
        return boolean(compareValues(arg(0), arg(1)) >= 0);
    // Only the branch that is chosen gets evaluated.
    case Node::Op::Iif:
        return arg(0).truthy() ? arg(1) : arg(2);
    // The second argument is displayed plainly and used as the format for the first; the result is
    // always text.
    case Node::Op::Format:
        return Value::fromText(arg(0).display(arg(1).display()));
    case Node::Op::Aggregate:
        return context.aggregate(node);
    }
    return Value();
}

QList<Node*> Expression::aggregates() const {
    QList<Node*> out;
    collect(m_root.get(), out);
    return out;
}

// Over-long text is refused before parsing. Other errors show the text in brackets, followed by
// the parser's first message.
std::optional<Expression> Expression::parse(QStringView text, QString* error) {
    QString why;
    if (text.size() > kMaxExpressionLength) {
        if (error)
            *error = QStringLiteral("表达式太长");
        return std::nullopt;
    }
    Parser parser(text, &why);
    auto root = parser.parseAll();
    if (!root) {
        if (error)
            *error = QStringLiteral("[%1]：%2").arg(text.toString(), why);
        return std::nullopt;
    }
    Expression e;
    e.m_root = root;
    return e;
}

// "[[" and "]]" stand for literal brackets, a lone ']' is an error, and each '[' opens an
// expression. Literal runs merge, so "Total [SUM([jfje])] end" yields "Total ", SUM([jfje]) and "
// end".
std::optional<ParsedText> ParsedText::parse(QStringView text, QString* error) {
    ParsedText out;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'[' && i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            i += 2;
        } else if (c == u']' && i + 1 < text.size() && text[i + 1] == u']') {
            literal += u']';
            i += 2;
        } else if (c == u']') {
            if (error)
                *error = QStringLiteral("“%1”中的“]”前没有“[”").arg(text.toString());
            return std::nullopt;
        } else if (c == u'[') {
            // The expression ends at the first ']' outside a text literal
            // that closes no bracketed name inside it ("[SUM([jfje])]").
            qsizetype j = i + 1;
            QChar quote;
            int depth = 0;
            // Quoted text is skipped whole, and each inner '[' must be closed before a ']' can end
            // the expression. Here "[[" counts as nesting, not as an escape.
            for (; j < text.size(); ++j) {
                const QChar d = text[j];
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                } else if (d == u'\'' || d == u'"') {
                    quote = d;
                } else if (d == u'[') {
                    ++depth;
                } else if (d == u']') {
                    if (depth == 0)
                        break;
                    --depth;
                }
            }
            if (j >= text.size()) {
                if (error)
                    *error = QStringLiteral("“%1”中的“[”没有闭合").arg(text.toString());
                return std::nullopt;
            }
            auto e = Expression::parse(text.mid(i + 1, j - i - 1), error);
            if (!e)
                return std::nullopt;
            if (!literal.isEmpty())
                out.m_segments.append({literal, std::nullopt});
            literal.clear();
            out.m_segments.append({QString(), std::move(e)});
            i = j + 1;
        } else {
            literal += c;
            ++i;
        }
    }
    if (!literal.isEmpty())
        out.m_segments.append({literal, std::nullopt});
    return out;
}

// Non-null only when the whole text is a single bracketed expression with nothing around it.
const Expression* ParsedText::soleExpression() const {
    return m_segments.size() == 1 && m_segments[0].expression ? &*m_segments[0].expression : nullptr;
}

// One format applies to every expression segment; literal runs are copied unchanged.
QString ParsedText::evaluate(const EvalContext& context, const QString& format) const {
    QString out;
    for (const Segment& p : m_segments)
        out += p.expression ? p.expression->evaluate(context).display(format) : p.literal;
    return out;
}

} // namespace report
