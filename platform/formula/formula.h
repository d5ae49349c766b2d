#pragma once
// Arithmetic formulas over exact rational numbers: numbers, the four
// operators with the usual precedence (left to right within a level),
// parentheses, optionally signs in front of an operand, and names that stand
// for values the caller supplies. Nothing is ever rounded while computing:
// 1/3*3 is exactly 1. A result that no longer fits is an error, never a
// wrong number; so is a division by zero, and a text nested deeper than the
// limit (the parser never runs out of stack, whatever it is given).
//
// A formula is parsed once into a program for a small stack machine and can
// then be evaluated many times with other values for its names. Blanks
// separate tokens and mean nothing else.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

namespace formula {

// numerator / denominator in lowest terms, the denominator positive.
class Rational {
public:
    Rational() = default; // 0
    static Rational fromInteger(qint64 value);
    // scaled / 10^places (an amount in cents is fromScaled(cents, 2)).
    static std::optional<Rational> fromScaled(qint64 scaled, int places);
    // num / den in lowest terms; nothing for a zero denominator.
    static std::optional<Rational> fraction(__int128 num, __int128 den);

    __int128 numerator() const { return m_num; }
    __int128 denominator() const { return m_den; }
    bool isZero() const { return m_num == 0; }
    bool isNegative() const { return m_num < 0; }
    bool operator==(const Rational&) const = default;

    // Exact operations; nothing when the result does not fit (or, for
    // dividedBy, when the divisor is zero).
    std::optional<Rational> plus(const Rational& other) const;
    std::optional<Rational> minus(const Rational& other) const;
    std::optional<Rational> times(const Rational& other) const;
    std::optional<Rational> dividedBy(const Rational& other) const;
    std::optional<Rational> negated() const;

    // Rounded half away from zero to `places` decimals, as a whole number
    // scaled by 10^places; nothing when it does not fit in 64 bits.
    std::optional<qint64> toScaled(int places) const;
    // The value as written into a cell: rounded half away from zero to at
    // most `maxPlaces` decimals, in the shortest form ("0.5", "-3", "0").
    QString toString(int maxPlaces = 10) const;

private:
    __int128 m_num = 0;
    __int128 m_den = 1;
};

enum class ErrorKind {
    None,
    Syntax,         // not a formula of the grammar
    DivisionByZero, //
    Overflow,       // a number or result too large
    TooDeep,        // parentheses or signs nested deeper than the limit
    NoValue,        // the caller had no value for a name
};

struct Options {
    bool allowSigns = true; // "+" or "-" in front of an operand
    int maxDepth = 200;     // nesting of parentheses and signs
    // Names that stand for values; at each place the longest name that
    // starts there is taken.
    QStringList names;
    // A name that starts at a place is taken before a number, a sign, an
    // operator or a parenthesis there, so a name may begin with any of them
    // (a name standing where an operator belongs is then a syntax error).
    bool namesFirst = false;
};

struct Result {
    std::optional<Rational> value;
    ErrorKind error = ErrorKind::None;
    qsizetype position = -1; // where the parser stopped (0-based), for syntax errors
    bool ok() const { return error == ErrorKind::None; }
};

class Expression {
public:
    // Parses `text`; on failure the expression is empty and `error` tells why.
    static Expression parse(QStringView text, const Options& options = {});

    bool isValid() const { return m_error.ok(); }
    const Result& error() const { return m_error; }
    // The indexes into Options::names that the formula uses, in order of use.
    std::vector<int> namesUsed() const;

    // The value, with `valueOf(index)` for each name (nothing: NoValue).
    Result evaluate(const std::function<std::optional<Rational>(int name)>& valueOf = {}) const;
    // The same where a name without a value is empty, as an empty amount
    // is in a database: every operation with an empty operand gives an
    // empty result (no value and no error), and a division by zero fails
    // only when both sides have a value.
    Result evaluateOrEmpty(const std::function<std::optional<Rational>(int name)>& valueOf) const;

private:
    template <typename Value, typename Lookup> Result run(const Lookup& valueOf) const;
    struct Step {
        enum Op { Push, Name, Neg, Add, Sub, Mul, Div } op;
        Rational value;
        int name = -1;
    };
    friend class Parser;
    std::vector<Step> m_program;
    Result m_error;
};

// Parses and evaluates in one go.
Result evaluate(QStringView text, const Options& options = {},
                const std::function<std::optional<Rational>(int name)>& valueOf = {});

} // namespace formula
