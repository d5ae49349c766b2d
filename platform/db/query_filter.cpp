/*
 * Parses filter text into comparisons joined by "and", each of them a field, an operator and a
 * literal, and tests each cached row against all of them. The Parser keeps one token of lookahead
 * in m_tok, which advance() reads. The field name is resolved and the literal converted to the
 * field's kind when the text is parsed, so matching only compares typed values through
 * compareValues. Rows are read through rowValue, so edited values and extra fields are filtered
 * too.
 */
#include "platform/db/query_filter.h"

#include "platform/db/value_compare.h"

namespace db {

// One comparison of a field with a literal; a filter is all of them at once.
struct Query::Filter::Node {
    enum Op { Eq, Ne, Lt, Gt, Le, Ge };
    Op op = Eq;
    // Index into the query's fields; -1 only until parseComparison resolves the name.
    int field = -1;
    QVariant literal;
};

namespace {

using Node = Query::Filter::Node;

struct Token {
    enum Type { End, Ident, Number, String, Symbol } type = End;
    QString text;
};

class Parser {
public:
    // Reading the first token here means m_tok always holds the next unread token.
    Parser(const Query& query, const QString& text) : m_query(query), m_text(text) { advance(); }

    std::vector<Node> parseAll() {
        // At least one comparison is required: empty text fails with "field name expected".
        std::vector<Node> all{parseComparison()};
        while (isWord("and")) {
            advance();
            all.push_back(parseComparison());
        }
        // Only "and" joins comparisons: in "a = 1 or b = 2", "or" is left over and fails here as
        // unexpected.
        if (m_tok.type != Token::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        return all;
    }

private:
    [[noreturn]] void fail(const QString& why) const {
        throw Error(QStringLiteral("filter \"%1\": %2").arg(m_text, why));
    }

    // Case-insensitive, so "AND" and "And" join comparisons too.
    bool isWord(const char* word) const {
        return m_tok.type == Token::Ident &&
               m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void advance() {
        const qsizetype n = m_text.size();
        while (m_pos < n && m_text[m_pos].isSpace())
            ++m_pos;
        m_tok = Token();
        if (m_pos >= n)
            return;
        const QChar c = m_text[m_pos];
        // Quoted text uses a doubled quote for a quote: 'it''s' gives it's.
        if (c == QLatin1Char('\'')) {
            QString s;
            for (++m_pos;; ++m_pos) {
                if (m_pos >= n)
                    fail(QStringLiteral("text not closed"));
                if (m_text[m_pos] == QLatin1Char('\'')) {
                    if (m_pos + 1 < n && m_text[m_pos + 1] == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        ++m_pos;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_text[m_pos];
            }
            m_tok = {Token::String, s};
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && m_pos + 1 < n &&
                                   (m_text[m_pos + 1].isDigit() || m_text[m_pos + 1] == QLatin1Char('.')))) {
            const qsizetype start = m_pos++;
            while (m_pos < n && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
                ++m_pos;
            m_tok = {Token::Number, m_text.mid(start, m_pos - start)};
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < n && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
                ++m_pos;
            m_tok = {Token::Ident, m_text.mid(start, m_pos - start)};
        } else {
            // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
            static const char* const two[] = {"<>", "!=", "<=", ">="};
            for (const char* t : two)
                if (m_text.mid(m_pos, 2) == QLatin1String(t)) {
                    m_tok = {Token::Symbol, QLatin1String(t)};
                    m_pos += 2;
                    return;
                }
            if (QStringLiteral("=<>").contains(c)) {
                m_tok = {Token::Symbol, QString(c)};
                ++m_pos;
                return;
            }
            // Any other character, such as "(", ends the parse with an error.
            fail(QStringLiteral("unexpected \"%1\"").arg(c));
        }
    }

    Node parseComparison() {
        if (m_tok.type != Token::Ident)
            fail(QStringLiteral("field name expected"));
        Node n;
        // Unknown field names fail at parse time, so matches() never sees a negative field index.
        n.field = m_query.fieldIndex(m_tok.text);
        if (n.field < 0)
            fail(QStringLiteral("no field \"%1\"").arg(m_tok.text));
        advance();
        if (m_tok.type != Token::Symbol)
            fail(QStringLiteral("comparison expected"));
        const QString op = m_tok.text;
        if (op == QLatin1String("="))
            n.op = Node::Eq;
        else if (op == QLatin1String("<>") || op == QLatin1String("!="))
            n.op = Node::Ne;
        else if (op == QLatin1String("<"))
            n.op = Node::Lt;
        else if (op == QLatin1String(">"))
            n.op = Node::Gt;
        else if (op == QLatin1String("<="))
            n.op = Node::Le;
        else if (op == QLatin1String(">="))
            n.op = Node::Ge;
        else
            fail(QStringLiteral("comparison expected"));
        // Steps past the operator, so that literalFor reads the literal token; the advance after
        // it moves on to "and" or the end.
        advance();
        n.literal = literalFor(n.field);
        advance();
        return n;
    }

    // The literal in the field's own terms: an amount for a money field, a
    // whole number for an integer field, text otherwise.
    QVariant literalFor(int field) {
        if (m_tok.type != Token::Number && m_tok.type != Token::String)
            fail(QStringLiteral("value expected"));
        const FieldInfo& f = m_query.field(field);
        // For money and rate fields the token's text is parsed the same way whether it was quoted
        // or not.
        if (f.kind != Kind::Plain) {
            const QVariant v = parseAsKind(m_tok.text, f.kind);
            if (!v.isValid())
                fail(QStringLiteral("\"%1\" is no %2").arg(m_tok.text, kindName(f.kind)));
            return v;
        }
        // An unquoted plain number becomes an integer when it fits, else a double: "10" gives 10
        // and "2.5" gives 2.5. A quoted '10' stays text.
        if (m_tok.type == Token::Number) {
            bool ok = false;
            const qlonglong i = m_tok.text.toLongLong(&ok);
            if (ok)
                return QVariant(i);
            const double d = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("\"%1\" is no number").arg(m_tok.text));
            return QVariant(d);
        }
        return QVariant(m_tok.text);
    }

    const Query& m_query;
    QString m_text;
    qsizetype m_pos = 0;
    Token m_tok;
};

bool holds(const Node& n, const QVariant& v) {
    // As in SQL, a null matches no comparison.
    if (!v.isValid() || v.isNull())
        return false;
    // Only the sign of compareValues matters: negative if the row's value sorts before the
    // literal, 0 if equal, positive after.
    const int c = compareValues(v, n.literal);
    switch (n.op) {
    case Node::Eq:
        return c == 0;
    case Node::Ne:
        return c != 0;
    case Node::Lt:
        return c < 0;
    case Node::Gt:
        return c > 0;
    case Node::Le:
        return c <= 0;
    case Node::Ge:
        return c >= 0;
    }
    return false;
}

} // namespace

// Parser errors propagate, so a Filter exists only for text that parsed completely.
Query::Filter::Filter(const Query& query, const QString& text) {
    Parser p(query, text);
    m_comparisons = p.parseAll();
}

Query::Filter::~Filter() = default;

bool Query::Filter::matches(const Query& query, int handle) const {
    // Stops at the first comparison that fails.
    for (const Node& n : m_comparisons)
        if (!holds(n, query.rowValue(handle, n.field)))
            return false;
    return true;
}

} // namespace db
