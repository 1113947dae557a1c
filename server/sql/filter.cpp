/*
 * Compiles a filter expression into a tree of Node values and tests result rows against it.
 * FilterParser turns the token list from tokenize into that tree by recursive descent, resolving
 * each field name to a column index and reading each literal as that column's type, so errors
 * surface before any row is seen. evaluate then walks the tree for each row, converting the row's
 * value with rowValue or likeText and comparing through compareValues. RowFilter holds the root
 * behind a pointer to a const tree, and a null root stands for the empty filter.
 */
#include "server/sql/filter.h"

#include "common/values.h"
#include "server/sql/error.h"
#include "server/sql/lexer.h"
#include "server/sql/parser.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace sylvar::sql {

using store::ColumnType;

// One node of the compiled tree: And and Or hold two children, Not holds one, and the leaf kinds
// hold none; column indexes the row passed to matches.
struct RowFilter::Node {
    enum class Kind { And, Or, Not, Compare, Like, IsNull } kind = Kind::Compare;
    std::vector<std::unique_ptr<Node>> children;
    int column = 0;
    ColumnType type = ColumnType::Text;
    QString op;        // Compare: = <> < > <= >=
    QVariant literal;  // Compare: the value read as the field's type
    bool negated = false; // Like, IsNull
    QRegularExpression pattern; // Like
};

namespace {

using Node = RowFilter::Node;

// Integer, SmallInt and Float values are all handled as doubles here, both when reading rows and
// when comparing.
bool isNumericColumn(ColumnType t) {
    return t == ColumnType::Integer || t == ColumnType::SmallInt || t == ColumnType::Float;
}
bool isTextColumn(ColumnType t) {
    return t == ColumnType::Text || t == ColumnType::Memo;
}

// No value in a filter's eyes: a null value, or an empty text in a text column.
bool isNull(const QVariant& v, ColumnType type) {
    if (IsNullValue(v))
        return true;
    // So for a text or memo column, IS NULL also holds for '' and Name = '' never holds, since
    // rowValue turns the empty text into an invalid value.
    return isTextColumn(type) && v.toString().isEmpty();
}

// A row value read as the column's type; an invalid QVariant when it cannot be.
QVariant rowValue(const QVariant& v, ColumnType type) {
    // An invalid result makes every comparison on this row false in evaluate.
    if (isNull(v, type))
        return QVariant();
    if (isNumericColumn(type)) {
        // Numeric text is trimmed and parsed by TextToFloat, so ' 12 ' reads as 12; text it
        // rejects becomes invalid rather than 0.
        if (v.typeId() == QMetaType::QString) {
            try {
                return TextToFloat(v.toString().trimmed());
            } catch (const ConversionError&) {
                return QVariant();
            }
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    switch (type) {
    case ColumnType::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        // Text is cut to its first ten characters, so a stored '2004-03-05 10:00:00' compares as
        // the date alone.
        const QDate d = parseDateText(v.toString().left(10));
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ColumnType::YesNo:
        if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString().trimmed().toLower();
            return t == QLatin1String("true") || (t != QLatin1String("false") && t.toDouble() != 0);
        }
        return v.toDouble() != 0;
    default:
        // Text and every other column type compare in their string form.
        return v.toString();
    }
}

// Gives the text that LIKE patterns are matched against: dates as yyyy-MM-dd, yes/no values as
// True or False, doubles in ToNumberText's plain form.
QString likeText(const QVariant& v, ColumnType type) {
    if (v.typeId() == QMetaType::QDate || type == ColumnType::Date) {
        const QVariant d = rowValue(v, ColumnType::Date);
        // A date text that does not parse is matched as it stands.
        return d.isValid() ? d.toDate().toString(QStringLiteral("yyyy-MM-dd")) : v.toString();
    }
    if (type == ColumnType::YesNo)
        return v.toDouble() != 0 || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("True")
                   : QStringLiteral("False");
    if (v.typeId() == QMetaType::Double)
        return ToNumberText(v.toDouble());
    return v.toString();
}

// Returns a negative, zero or positive result; yes/no values compare as 1 and 0, and text ignores
// letter case, so 'abc' = 'ABC' holds.
int compareValues(const QVariant& a, const QVariant& b, ColumnType type) {
    if (isNumericColumn(type) || type == ColumnType::YesNo) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (type == ColumnType::Date) {
        const QDate x = a.toDate();
        const QDate y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

// Recursive-descent parser for the filter grammar, one method per rule, reading tokens_ only
// through peek and next.
class FilterParser {
public:
    FilterParser(const QString& text, const QList<FilterColumn>& columns) : tokens_(tokenize(text)), columns_(columns) {}

    std::unique_ptr<Node> parse() {
        auto node = orExpr();
        // Stops a valid prefix from being accepted with trailing text: "a = 1 b" fails at b.
        if (peek().kind != TokenKind::End)
            fail(QStringLiteral("AND, OR or the end of the filter"));
        return node;
    }

private:
    // Always ends with the End token that tokenize appends, which peek and next rely on.
    std::vector<Token> tokens_;
    size_t index_ = 0;
    // Counts nested OR levels (each parenthesised group) and NOT chains, capped at 200 to bound
    // recursion; a throw leaves it unbalanced, but the parser is then discarded.
    int depth_ = 0;
    // A reference, so the column list must outlive the parser, as it does inside compile.
    const QList<FilterColumn>& columns_;

    // The clamped index means that once at the end, peek keeps returning the End token.
    const Token& peek() const { return tokens_[std::min(index_, tokens_.size() - 1)]; }
    const Token& next() {
        const Token& t = tokens_[index_];
        // next never moves past the End token, so extra calls at the end return End again instead
        // of reading past the vector.
        if (index_ + 1 < tokens_.size())
            ++index_;
        return t;
    }
    [[noreturn]] void fail(const QString& expected) const {
        // The error points at the token that was found, or at the text's length when the input ran
        // out.
        const Token& t = peek();
        throw SqlError(t.kind == TokenKind::End
                           ? QStringLiteral("filter: %1 expected at the end").arg(expected)
                           : QStringLiteral("filter: %1 expected instead of '%2'").arg(expected, t.text),
                       t.position);
    }

    static std::unique_ptr<Node> combine(Node::Kind kind, std::unique_ptr<Node> a, std::unique_ptr<Node> b) {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->children.push_back(std::move(a));
        n->children.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<Node> orExpr() {
        // Each parenthesised group re-enters here, so depth is counted once per group.
        if (++depth_ > 200)
            throw SqlError(QStringLiteral("filter nested too deeply"), peek().position);
        auto node = andExpr();
        while (peek().isWord("or")) {
            next();
            // Left-folding makes "a or b or c" into ((a or b) or c); andExpr is parsed first,
            // which is what makes AND bind tighter.
            node = combine(Node::Kind::Or, std::move(node), andExpr());
        }
        --depth_;
        return node;
    }
    std::unique_ptr<Node> andExpr() {
        auto node = notExpr();
        while (peek().isWord("and")) {
            next();
            node = combine(Node::Kind::And, std::move(node), notExpr());
        }
        return node;
    }
    std::unique_ptr<Node> notExpr() {
        // NOT recurses into itself, so each NOT in a chain adds to depth_, and NOT NOT x means x.
        if (peek().isWord("not")) {
            if (++depth_ > 200)
                throw SqlError(QStringLiteral("filter nested too deeply"), peek().position);
            next();
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Not;
            n->children.push_back(notExpr());
            --depth_;
            return n;
        }
        if (peek().isSymbol("(")) {
            next();
            auto node = orExpr();
            if (!peek().isSymbol(")"))
                fail(QStringLiteral("')'"));
            next();
            return node;
        }
        return condition();
    }

    std::unique_ptr<Node> condition() {
        const Token& field = peek();
        // A bracketed name may spell a keyword, so [and] is a field while a bare and is refused
        // here.
        if (field.kind != TokenKind::Identifier || (!field.bracketed && (field.isWord("and") || field.isWord("or"))))
            fail(QStringLiteral("a field name"));
        next();
        int index = -1;
        // Field names match without regard to case, and the first match wins when two columns
        // share a name.
        for (int i = 0; i < columns_.size(); ++i)
            if (columns_[i].name.compare(field.text, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        if (index < 0)
            throw SqlError(QStringLiteral("filter: unknown field %1").arg(field.text), field.position);
        auto n = std::make_unique<Node>();
        n->column = index;
        n->type = columns_[index].type;

        // Three forms follow a field: IS [NOT] NULL, [NOT] LIKE pattern, or a comparison operator
        // and a value.
        if (peek().isWord("is")) {
            next();
            n->kind = Node::Kind::IsNull;
            if (peek().isWord("not")) {
                next();
                n->negated = true;
            }
            if (!peek().isWord("null"))
                fail(QStringLiteral("NULL"));
            next();
            return n;
        }
        if (peek().isWord("not") || peek().isWord("like")) {
            if (peek().isWord("not")) {
                next();
                n->negated = true;
                if (!peek().isWord("like"))
                    fail(QStringLiteral("LIKE"));
            }
            // Consumes LIKE; the pattern token is taken even if it is End, so a missing pattern
            // raises the error below at the end position.
            next();
            const Token& value = next();
            // A number token is used as its text, so Code LIKE 12 matches only the text 12.
            if (value.kind != TokenKind::String && value.kind != TokenKind::Integer && value.kind != TokenKind::Float)
                throw SqlError(QStringLiteral("filter: a quoted pattern expected after LIKE"), value.position);
            n->kind = Node::Kind::Like;
            QString regex;
            // Translates the pattern: % becomes .*, _ becomes ., and every other character is
            // escaped, so 'a_c%' becomes \A(?:a.c.*)\z.
            for (QChar c : value.text) {
                if (c == u'%')
                    regex += QStringLiteral(".*");
                else if (c == u'_')
                    regex += u'.';
                else
                    regex += QRegularExpression::escape(QString(c));
            }
            // Anchored at both ends so the whole text must match; the match ignores case, and
            // DotMatchesEverything lets % and _ cover line breaks.
            n->pattern = QRegularExpression(QStringLiteral("\\A(?:%1)\\z").arg(regex),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
            return n;
        }
        const Token& op = peek();
        if (op.kind != TokenKind::Symbol || !(op.text == u'=' || op.text == QLatin1String("<>") || op.text == u'<' ||
                                             op.text == u'>' || op.text == QLatin1String("<=") ||
                                             op.text == QLatin1String(">=")))
            fail(QStringLiteral("a comparison"));
        next();
        // As with LIKE, the value token is consumed whatever its kind, and literal rejects the
        // kinds it cannot use.
        const Token& value = next();
        if (value.isWord("null")) {
            // "= null" and "<> null" test for a missing value.
            if (op.text != u'=' && op.text != QLatin1String("<>"))
                throw SqlError(QStringLiteral("filter: only = and <> compare with null"), value.position);
            n->kind = Node::Kind::IsNull;
            n->negated = op.text == QLatin1String("<>");
            return n;
        }
        n->kind = Node::Kind::Compare;
        n->op = op.text;
        // The literal is converted once here, so evaluate only converts the row side.
        n->literal = literal(value, columns_[index]);
        return n;
    }

    // Reads a value token as the column's type or throws SqlError at the token: '5' gives 5.0 for
    // a number field and True gives 1.0, while a #date# is refused there.
    QVariant literal(const Token& value, const FilterColumn& column) {
        auto bad = [&](const char* what) {
            return SqlError(QStringLiteral("filter: '%1' is not %2 for the field %3").arg(value.text, QLatin1String(what), column.name),
                            value.position);
        };
        const bool isBool = value.isWord("true") || value.isWord("false");
        const bool quoted = value.kind == TokenKind::String;
        const bool number = value.kind == TokenKind::Integer || value.kind == TokenKind::Float;
        // Bare words other than True and False, parameters and symbols are not values.
        if (!quoted && !number && !isBool && value.kind != TokenKind::Date)
            throw SqlError(QStringLiteral("filter: a value expected instead of '%1'").arg(value.text), value.position);
        if (isNumericColumn(column.type)) {
            if (isBool)
                return value.isWord("true") ? 1.0 : 0.0;
            if (value.kind == TokenKind::Date)
                throw bad("a number");
            try {
                return TextToFloat(value.text.trimmed());
            } catch (const ConversionError&) {
                throw bad("a number");
            }
        }
        switch (column.type) {
        case ColumnType::Date: {
            // A date field takes only quoted text or a #date#, so a bare number such as 20040305
            // is refused.
            const QDate d = (quoted || value.kind == TokenKind::Date) ? parseDateText(value.text) : QDate();
            if (!d.isValid())
                throw bad("a date");
            return d;
        }
        case ColumnType::YesNo: {
            if (isBool)
                return value.isWord("true");
            // Quoted text is read as on the row side: 'true', 'false' or a number with 0 meaning
            // false; 'yes' is refused.
            const QString t = value.text.trimmed().toLower();
            if (t == QLatin1String("true") || t == QLatin1String("false"))
                return t == QLatin1String("true");
            bool ok = false;
            const double d = t.toDouble(&ok);
            if (!ok)
                throw bad("a yes/no value");
            return d != 0;
        }
        default:
            // Text fields normalise a #date# to yyyy-MM-dd so it compares with stored date text;
            // one that does not parse stays as written.
            if (value.kind == TokenKind::Date) {
                const QDate d = parseDateText(value.text);
                return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : value.text;
            }
            return value.text;
        }
    }
};

// Walks the tree for one row; And and Or stop early, as the && and || operators do.
bool evaluate(const Node& n, const QVariantList& row) {
    switch (n.kind) {
    case Node::Kind::And:
        return evaluate(*n.children[0], row) && evaluate(*n.children[1], row);
    case Node::Kind::Or:
        return evaluate(*n.children[0], row) || evaluate(*n.children[1], row);
    case Node::Kind::Not:
        return !evaluate(*n.children[0], row);
    case Node::Kind::IsNull:
        // negated flips the result, turning IS NULL into IS NOT NULL.
        return isNull(row.value(n.column), n.type) != n.negated;
    case Node::Kind::Like: {
        // row.value returns a default QVariant for an index past the end of the row.
        const QVariant v = row.value(n.column);
        if (isNull(v, n.type))
            return false;
        return n.pattern.match(likeText(v, n.type)).hasMatch() != n.negated;
    }
    case Node::Kind::Compare: {
        const QVariant v = rowValue(row.value(n.column), n.type);
        if (!v.isValid())
            return false; // null compares false, as in SQL
        const int c = compareValues(v, n.literal, n.type);
        if (n.op == u'=')
            return c == 0;
        if (n.op == QLatin1String("<>"))
            return c != 0;
        if (n.op == u'<')
            return c < 0;
        if (n.op == u'>')
            return c > 0;
        if (n.op == QLatin1String("<="))
            return c <= 0;
        return c >= 0;
    }
    }
    return false;
}

} // namespace

RowFilter::RowFilter() = default;
RowFilter::~RowFilter() = default;
RowFilter::RowFilter(RowFilter&&) noexcept = default;
RowFilter& RowFilter::operator=(RowFilter&&) noexcept = default;

// Blank or whitespace-only text gives the empty filter without parsing; otherwise tokenize or the
// parser may throw SqlError, and then no filter is returned.
RowFilter RowFilter::compile(const QString& expression, const QList<FilterColumn>& columns) {
    RowFilter filter;
    if (expression.trimmed().isEmpty())
        return filter;
    FilterParser parser(expression, columns);
    filter.root_ = parser.parse();
    return filter;
}

bool RowFilter::matches(const QVariantList& row) const {
    // A null root, from a blank expression, accepts every row.
    return !root_ || evaluate(*root_, row);
}

} // namespace sylvar::sql
