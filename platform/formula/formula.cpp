/*
 * Exact rational arithmetic on 128-bit numerators and denominators, a recursive-descent parser
 * that turns formula text into a postfix program, and a stack machine that runs that program.
 * Every arithmetic step uses overflow-checked multiply and add, and each Rational result passes
 * through fraction, so values stay in lowest terms with a positive denominator. Parser writes
 * steps and the first error straight into the Expression it is given. Expression::run then walks
 * the steps, popping operands for each operator. One run template serves both evaluate, where a
 * missing name fails, and evaluateOrEmpty, where a missing name spreads as an empty value.
 */
#include "platform/formula/formula.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace formula {

namespace {

using I128 = __int128;
using U128 = unsigned __int128;

// Largest I128. Negating it gives the smallest value plus one, so `< -kMax` singles out the one
// value whose negation does not fit.
constexpr I128 kMax = I128(~U128(0) >> 1);

// Subtracting in unsigned arithmetic gives the absolute value even for the smallest I128, whose
// signed negation would overflow.
U128 magnitude(I128 v) {
    return v < 0 ? U128(0) - U128(v) : U128(v);
}

// Euclid's algorithm. gcd(0, b) is b, so a zero numerator reduced against its denominator becomes
// 0/1.
U128 gcd(U128 a, U128 b) {
    while (b != 0) {
        const U128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Both helpers return false when the exact result leaves the I128 range; the wrapped value then
// left in *out must not be used.
bool mul(I128 a, I128 b, I128* out) {
    return !__builtin_mul_overflow(a, b, out);
}
bool add(I128 a, I128 b, I128* out) {
    return !__builtin_add_overflow(a, b, out);
}

// Computes 10^places by repeated checked multiplication. Zero or fewer places gives 1, and nothing
// is returned from 10^39 on, which passes the I128 range.
std::optional<I128> powerOfTen(int places) {
    I128 p = 1;
    for (int i = 0; i < places; ++i)
        if (!mul(p, 10, &p))
            return std::nullopt;
    return p;
}

// Builds the decimal digits of an unsigned 128-bit value from the lowest digit up.
QString digitsOf(U128 v) {
    if (v == 0)
        return QStringLiteral("0");
    QString s;
    while (v != 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

// |num| / den as a whole part and `places` decimal digits, rounded half away
// from zero. Works on the remainder alone, so no intermediate overflows.
struct Decimal {
    U128 whole = 0;
    std::vector<int> digits;
};

// Long division in base ten. Each place multiplies the remainder by ten through ten modular
// additions and counts the wraps past den, so no value above den is ever formed. Example: 2/3 to
// two places gives whole 0 and remainder 2, then digit 6 with remainder 2 at each place; since 2*2
// >= 3, the result rounds up to 0.67.
Decimal divide(U128 num, U128 den, int places) {
    Decimal d;
    d.whole = num / den;
    U128 rem = num % den;
    // rem + x >= den, without forming rem + x.
    const auto reaches = [den](U128 r, U128 x) { return r >= den - x; };
    for (int i = 0; i < places; ++i) {
        // 10 * rem = digit * den + rem'.
        U128 r = 0;
        int digit = 0;
        // Adds rem ten times modulo den. Each wrap is one unit of the digit, so digit stays within
        // 0..9 because rem < den.
        for (int k = 0; k < 10; ++k) {
            if (reaches(r, rem)) {
                r = r - (den - rem);
                ++digit;
            } else {
                r += rem;
            }
        }
        d.digits.push_back(digit);
        rem = r;
    }
    // Half or more of the next place rounds up.
    if (rem != 0 && reaches(rem, rem)) {
        // The carry runs from the last digit. Example: 199/200 to two places gives digits 9,9 with
        // remainder 100, which rounds to 0,0 with the whole part raised to 1. With zero places the
        // loop is skipped and the whole part is raised directly.
        int i = int(d.digits.size()) - 1;
        for (; i >= 0; --i) {
            if (++d.digits[size_t(i)] < 10)
                break;
            d.digits[size_t(i)] = 0;
        }
        if (i < 0)
            ++d.whole;
    }
    return d;
}

} // namespace

// --- Rational ------------------------------------------------------------------

std::optional<Rational> Rational::fraction(I128 num, I128 den) {
    // The smallest I128 is refused in either place, because neither flipping its sign nor taking
    // its magnitude as a signed value could be represented.
    if (den == 0 || num < -kMax || den < -kMax)
        return std::nullopt;
    // Moves the sign to the numerator so the denominator is always positive, which plus, times and
    // the gcd calls rely on.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Example: fraction(6, -4) becomes -6/4, gcd 2, stored as -3/2.
    const U128 g = gcd(magnitude(num), U128(den));
    Rational r;
    r.m_num = g > 1 ? num / I128(g) : num;
    r.m_den = g > 1 ? den / I128(g) : den;
    return r;
}

Rational Rational::fromInteger(qint64 value) {
    Rational r;
    r.m_num = value;
    return r;
}

std::optional<Rational> Rational::fromScaled(qint64 scaled, int places) {
    const auto den = powerOfTen(places);
    if (!den)
        return std::nullopt;
    return fraction(scaled, *den);
}

std::optional<Rational> Rational::plus(const Rational& o) const {
    // Uses the least common multiple, (den/g)*other.den, as the common denominator. Example: 1/6 +
    // 1/10 works over 30 rather than 60, giving 5/30 + 3/30 = 8/30, reduced to 4/15.
    const I128 g = I128(gcd(U128(m_den), U128(o.m_den)));
    I128 lcm, a, b, n;
    if (!mul(m_den / g, o.m_den, &lcm) || !mul(m_num, lcm / m_den, &a) || !mul(o.m_num, lcm / o.m_den, &b) ||
        !add(a, b, &n))
        return std::nullopt;
    return fraction(n, lcm);
}

std::optional<Rational> Rational::negated() const {
    if (m_num < -kMax)
        return std::nullopt;
    Rational r = *this;
    r.m_num = -m_num;
    return r;
}

std::optional<Rational> Rational::minus(const Rational& o) const {
    // Subtraction is addition of the negated operand, so it also fails when only that negation
    // does not fit.
    const auto n = o.negated();
    return n ? plus(*n) : std::nullopt;
}

std::optional<Rational> Rational::times(const Rational& o) const {
    // Cross-reduced first, so that the products stay as small as they can.
    const I128 g1 = std::max<I128>(1, I128(gcd(magnitude(m_num), U128(o.m_den))));
    const I128 g2 = std::max<I128>(1, I128(gcd(magnitude(o.m_num), U128(m_den))));
    I128 n, d;
    // Example: 2/3 * 9/4 is cross-reduced by gcd(2,4)=2 and gcd(9,3)=3 to (1*3)/(1*2) = 3/2 before
    // any product is formed.
    if (!mul(m_num / g1, o.m_num / g2, &n) || !mul(m_den / g2, o.m_den / g1, &d))
        return std::nullopt;
    return fraction(n, d);
}

std::optional<Rational> Rational::dividedBy(const Rational& o) const {
    if (o.isZero())
        return std::nullopt;
    // Builds the reciprocal directly rather than through fraction, since the operand is already in
    // lowest terms. Its sign moves to the new numerator to keep the denominator positive.
    Rational inverse;
    inverse.m_num = o.m_num < 0 ? -o.m_den : o.m_den;
    inverse.m_den = o.m_num < 0 ? -o.m_num : o.m_num;
    return times(inverse);
}

std::optional<qint64> Rational::toScaled(int places) const {
    // Example: -1/8 to two places divides 1 by 8 into whole 0, digits 1,2 and remainder 4. Since
    // 2*4 >= 8 it rounds to 13, and the sign then gives -13.
    const Decimal d = divide(magnitude(m_num), U128(m_den), places);
    I128 v = 0;
    // Digits are appended with checked multiply and add, so a whole part too large for the scaled
    // value fails here rather than wrapping.
    if (d.whole > U128(kMax))
        return std::nullopt;
    v = I128(d.whole);
    for (int digit : d.digits)
        if (!mul(v, 10, &v) || !add(v, digit, &v))
            return std::nullopt;
    if (m_num < 0)
        v = -v;
    // The range check is made on the signed value, so qint64's minimum stays reachable for
    // negative results.
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return qint64(v);
}

QString Rational::toString(int maxPlaces) const {
    const Decimal d = divide(magnitude(m_num), U128(m_den), std::max(0, maxPlaces));
    qsizetype used = qsizetype(d.digits.size());
    // Drops trailing zero digits, so 5/2 prints as "2.5" rather than "2.5000000000".
    while (used > 0 && d.digits[size_t(used - 1)] == 0)
        --used;
    QString s = digitsOf(d.whole);
    if (used > 0) {
        s += QLatin1Char('.');
        for (qsizetype i = 0; i < used; ++i)
            s += QChar(u'0' + d.digits[size_t(i)]);
    }
    // Adds no sign to a value that rounds to zero, so -1/10^12 at ten places prints "0", not "-0".
    if (m_num < 0 && (d.whole != 0 || used > 0))
        s.prepend(QLatin1Char('-'));
    return s;
}

// --- the parser --------------------------------------------------------------

class Parser {
public:
    Parser(QStringView text, const Options& options, Expression& out)
        : m_text(text), m_options(options), m_out(out) {}

    void run() {
        // Returns false on the first failure after fail has recorded the position; only a full
        // success goes on to the check for trailing text.
        if (expression()) {
            // Only blanks may follow the whole expression.
            skipBlanks();
            if (m_pos < m_text.size())
                fail(ErrorKind::Syntax);
        }
        // Clears the program on any failure, so an invalid Expression has no steps and namesUsed
        // returns nothing.
        if (!m_out.m_error.ok())
            m_out.m_program.clear();
    }

private:
    using Step = Expression::Step;

    void skipBlanks() {
        while (m_pos < m_text.size() && m_text[m_pos] == u' ')
            ++m_pos;
    }

    QChar peek() {
        skipBlanks();
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }

    // The next token's first character where an operator may follow; a
    // name that starts there (when names come first) is no operator.
    QChar peekOperator() {
        const QChar c = peek();
        // Example: with namesFirst and the names "a" and "-x", the text "a-x" does not read '-' as
        // minus. The loop ends, and run reports the leftover "-x" as a syntax error.
        return m_options.namesFirst && longestName() >= 0 ? QChar() : c;
    }

    // The index of the longest name starting at the current place, or -1.
    int longestName() const {
        int best = -1;
        qsizetype bestLength = 0;
        const QStringView rest = m_text.mid(m_pos);
        for (int i = 0; i < m_options.names.size(); ++i) {
            const QString& n = m_options.names[i];
            // Only a strictly longer match replaces the best, so among equal names the lowest
            // index wins. With "a" and "ab", the text "abc" takes "ab".
            if (n.size() > bestLength && rest.startsWith(n)) {
                best = i;
                bestLength = n.size();
            }
        }
        return best;
    }

    // Keeps only the first error and its position; later calls on the way back up just return
    // false.
    bool fail(ErrorKind kind) {
        if (m_out.m_error.ok()) {
            m_out.m_error.error = kind;
            m_out.m_error.position = m_pos;
        }
        return false;
    }

    void put(Step::Op op) { m_out.m_program.push_back({op, Rational(), -1}); }

    // The output is postfix: each right operand's steps come before its operator. So "1-2-3"
    // becomes Push 1, Push 2, Sub, Push 3, Sub, grouping left to right.
    bool expression() {
        if (!term())
            return false;
        for (QChar c = peekOperator(); c == u'+' || c == u'-'; c = peekOperator()) {
            ++m_pos;
            if (!term())
                return false;
            put(c == u'+' ? Step::Add : Step::Sub);
        }
        return true;
    }

    // term sits below expression, so '*' and '/' bind tighter: "1+2*3" gives Push 1, Push 2, Push
    // 3, Mul, Add.
    bool term() {
        if (!factor())
            return false;
        for (QChar c = peekOperator(); c == u'*' || c == u'/'; c = peekOperator()) {
            ++m_pos;
            if (!factor())
                return false;
            put(c == u'*' ? Step::Mul : Step::Div);
        }
        return true;
    }

    // One level deeper for a parenthesis or a sign; false past the limit.
    bool descend() {
        // The depth is not restored on failure, since the whole parse stops there.
        if (++m_depth > m_options.maxDepth)
            return fail(ErrorKind::TooDeep);
        return true;
    }

    bool factor() {
        const QChar c = peek();
        // With namesFirst, a name is tried before any other token, so a name such as "(x" wins
        // over the parenthesis.
        if (m_options.namesFirst && longestName() >= 0)
            return name();
        if (c == u'(') {
            ++m_pos;
            if (!descend() || !expression())
                return false;
            if (peek() != u')')
                return fail(ErrorKind::Syntax);
            ++m_pos;
            --m_depth;
            return true;
        }
        // A sign applies to one factor and nests through descend, so "--2" costs two levels and
        // "-2*3" negates only the 2; '+' emits no step. With allowSigns off, a sign falls through
        // to name() and is a syntax error unless a name starts there.
        if ((c == u'+' || c == u'-') && m_options.allowSigns) {
            ++m_pos;
            if (!descend() || !factor())
                return false;
            --m_depth;
            if (c == u'-')
                put(Step::Neg);
            return true;
        }
        if ((c >= u'0' && c <= u'9') || c == u'.')
            return number();
        return name();
    }

    // Gathers all digits into one integer and counts those after the point. Example: "12.50" gives
    // 1250 with 2 decimals, stored as 1250/100 = 25/2. ".5" and "5." are accepted, a lone "." or a
    // second point is a syntax error, and a blank ends the number.
    bool number() {
        I128 value = 0;
        int decimals = 0;
        int digits = 0;
        bool point = false;
        for (; m_pos < m_text.size(); ++m_pos) {
            const QChar c = m_text[m_pos];
            if (c == u'.') {
                if (point)
                    return fail(ErrorKind::Syntax);
                point = true;
                continue;
            }
            if (c < u'0' || c > u'9')
                break;
            ++digits;
            if (point)
                ++decimals;
            // Too many digits overflow I128 here, and Overflow is reported at the digit reached.
            if (!mul(value, 10, &value) || !add(value, c.unicode() - u'0', &value))
                return fail(ErrorKind::Overflow);
        }
        if (digits == 0)
            return fail(ErrorKind::Syntax);
        // More than 38 decimals cannot form their power of ten, which also reports Overflow.
        const auto den = powerOfTen(decimals);
        const auto r = den ? Rational::fraction(value, *den) : std::nullopt;
        if (!r)
            return fail(ErrorKind::Overflow);
        m_out.m_program.push_back({Step::Push, *r, -1});
        return true;
    }

    // Reached for any character no other rule takes; with no name matching there, it is a syntax
    // error at that place.
    bool name() {
        const int best = longestName();
        if (best < 0)
            return fail(ErrorKind::Syntax);
        m_pos += m_options.names[best].size();
        m_out.m_program.push_back({Step::Name, Rational(), best});
        return true;
    }

    QStringView m_text;
    const Options& m_options;
    Expression& m_out;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

// --- Expression ----------------------------------------------------------------

Expression Expression::parse(QStringView text, const Options& options) {
    Expression e;
    Parser(text, options, e).run();
    return e;
}

std::vector<int> Expression::namesUsed() const {
    std::vector<int> out;
    for (const Step& s : m_program)
        if (s.op == Step::Name)
            out.push_back(s.name);
    return out;
}

// One evaluator for both kinds of values: `Value` is a Rational, or an
// optional Rational where a name may be empty.
template <typename Value, typename Lookup> Result Expression::run(const Lookup& valueOf) const {
    if (!m_error.ok())
        return m_error;
    // Value is Rational for evaluate and optional<Rational> for evaluateOrEmpty. The present and
    // of helpers hide the difference, and for Rational every operand counts as present.
    constexpr bool emptyAllowed = !std::is_same_v<Value, Rational>;
    Result result;
    // Returns a Result holding only the error, with no value and position -1.
    const auto failed = [&result](ErrorKind kind) {
        result.error = kind;
        result.value.reset();
        return result;
    };
    const auto present = [](const Value& v) {
        if constexpr (emptyAllowed)
            return v.has_value();
        else
            return true;
    };
    const auto of = [](const Value& v) -> const Rational& {
        if constexpr (emptyAllowed)
            return *v;
        else
            return v;
    };
    // The parser emits well-formed postfix, so every operator finds its operands on the stack and
    // one value is left at the end.
    std::vector<Value> stack;
    stack.reserve(16);
    for (const Step& s : m_program) {
        switch (s.op) {
        case Step::Push:
            stack.push_back(s.value);
            continue;
        case Step::Name: {
            // In evaluate a missing value stops with NoValue; in evaluateOrEmpty it is pushed as
            // an empty operand.
            const auto v = valueOf(s.name);
            if constexpr (emptyAllowed) {
                stack.push_back(v);
            } else {
                if (!v)
                    return failed(ErrorKind::NoValue);
                stack.push_back(*v);
            }
            continue;
        }
        case Step::Neg: {
            // Negating an empty operand leaves it empty.
            if (!present(stack.back()))
                continue;
            const auto v = of(stack.back()).negated();
            if (!v)
                return failed(ErrorKind::Overflow);
            stack.back() = *v;
            continue;
        }
        default:
            break;
        }
        // The right operand is popped first; the left one, now on top, is overwritten in place
        // with the result.
        const Value b = stack.back();
        stack.pop_back();
        Value& a = stack.back();
        // The empty check comes before the division check, so an empty value divided by zero gives
        // empty, not an error.
        if (!present(a) || !present(b)) {
            a = Value();
            continue;
        }
        std::optional<Rational> v;
        switch (s.op) {
        case Step::Add:
            v = of(a).plus(of(b));
            break;
        case Step::Sub:
            v = of(a).minus(of(b));
            break;
        case Step::Mul:
            v = of(a).times(of(b));
            break;
        default:
            // Checked here so that division by zero reports its own kind rather than the Overflow
            // a failed dividedBy would give.
            if (of(b).isZero())
                return failed(ErrorKind::DivisionByZero);
            v = of(a).dividedBy(of(b));
            break;
        }
        if (!v)
            return failed(ErrorKind::Overflow);
        a = *v;
    }
    // Only an Expression with no steps, such as a default-constructed one, reaches here with an
    // empty stack, and its value is zero. An empty final operand leaves the value unset with no
    // error.
    if (stack.empty())
        result.value = Rational();
    else if (present(stack.back()))
        result.value = of(stack.back());
    return result;
}

Result Expression::evaluate(const std::function<std::optional<Rational>(int)>& valueOf) const {
    // An unset valueOf answers nothing for every name, so any formula that uses a name fails with
    // NoValue.
    return run<Rational>([&valueOf](int name) { return valueOf ? valueOf(name) : std::nullopt; });
}

Result Expression::evaluateOrEmpty(const std::function<std::optional<Rational>(int)>& valueOf) const {
    return run<std::optional<Rational>>(valueOf);
}

Result evaluate(QStringView text, const Options& options,
                const std::function<std::optional<Rational>(int)>& valueOf) {
    return Expression::parse(text, options).evaluate(valueOf);
}

} // namespace formula
