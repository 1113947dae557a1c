/*
 * Turns the text of one SQL statement into an ast::Statement by recursive descent over the tokens
 * that tokenize() returns. Parser keeps the token vector and a cursor. statement() picks a branch
 * from the first word, and each branch consumes tokens through the peek/next/accept/expect helpers
 * while building AST nodes. Expressions descend through one method per precedence level, down to
 * primary(). Parsing shares two pieces of state: a nesting counter, raised by DepthGuard in query,
 * fromItem, expr, notExpr and unary, and the list of parameter names gathered in primary(), which
 * is copied into the statement at the end. Every error is a SqlError that carries the position of
 * the offending token.
 */
#include "server/sql/parser.h"

#include "server/sql/error.h"
#include "server/sql/lexer.h"

#include <QHash>
#include <QRegularExpression>

namespace sylvar::sql {

using namespace ast;

// Tries the year-first form, then the month-first form. "2004/3/5" and "3/5/2004" both give
// QDate(2004, 3, 5), but the month-first form accepts only '/'. The QDate constructor gives an
// invalid date for parts out of range, such as month 13 or 2004-2-30.
QDate parseDateText(const QString& text) {
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    // Spaces just inside the '#' marks are accepted.
    const QString t = text.trimmed();
    if (auto m = ymd.match(t); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (auto m = mdy.match(t); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    return QDate();
}

namespace {

// Words that end an expression or a table reference, so they are never taken
// as an alias written without AS.
bool isReserved(const Token& t) {
    static const char* const words[] = {
        "select", "from", "where", "group", "having", "order", "union", "inner", "left", "right", "outer",
        "join", "on", "as", "and", "or", "not", "in", "like", "between", "is", "null", "into", "values",
        "set", "top", "distinct", "distinctrow", "by", "asc", "desc", "exists", "mod", "all", "true",
        "false", "insert", "update", "delete",
    };
    // A bracketed identifier is never reserved, so [select] can name a column, table or alias.
    if (t.kind != TokenKind::Identifier || t.bracketed)
        return false;
    for (const char* w : words)
        if (t.isWord(w))
            return true;
    return false;
}

// Deep nesting is refused rather than risking the stack.
constexpr int MaxDepth = 200;

// The tokens always end with an End token, and index_ never moves past it, so lookahead near the
// end safely sees End.
class Parser {
public:
    explicit Parser(const QString& text) : tokens_(tokenize(text)) {}

    Statement statement() {
        Statement st;
        const Token& first = peek();
        if (first.isWord("select")) {
            st.kind = Statement::Kind::Select;
            st.query = query();
        } else if (first.isWord("insert")) {
            st.kind = Statement::Kind::Insert;
            insert(st);
        } else if (first.isWord("update")) {
            st.kind = Statement::Kind::Update;
            update(st);
        } else if (first.isWord("delete")) {
            st.kind = Statement::Kind::Delete;
            remove(st);
        } else if (first.kind == TokenKind::End) {
            throw SqlError(QStringLiteral("empty statement"), 0);
        } else {
            // Any other leading word, such as CREATE or DROP, is refused before anything else is
            // parsed.
            throw SqlError(QStringLiteral("statement not allowed: %1 (only SELECT, INSERT, UPDATE and DELETE are accepted)")
                               .arg(first.text),
                           first.position);
        }
        // At most one ';' is consumed. After it, only End may follow.
        bool ended = false;
        if (peek().isSymbol(";")) {
            next();
            ended = true;
        }
        // The message tells apart a second statement from plain junk. "SELECT 1; DELETE FROM t"
        // and "SELECT 1 DELETE" give "only one statement", while "SELECT a b c" gives "unexpected
        // 'c'".
        if (peek().kind != TokenKind::End)
            throw SqlError(ended || peek().isSymbol(";") || isStatementWord(peek())
                               ? QStringLiteral("only one statement is accepted per request")
                               : QStringLiteral("unexpected '%1'").arg(peek().text),
                           peek().position);
        // Copied last, because primary() appends parameter names while the body is parsed.
        st.parameterNames = parameterNames_;
        return st;
    }

private:
    std::vector<Token> tokens_;
    size_t index_ = 0;
    int depth_ = 0;
    QStringList parameterNames_;

    // The counter grows by one for each guarded call still on the stack. The destructor lowers it
    // again when the call returns or a SqlError unwinds it. The 201st level throws.
    struct DepthGuard {
        explicit DepthGuard(Parser& p) : parser(p) {
            if (++parser.depth_ > MaxDepth)
                throw SqlError(QStringLiteral("statement nested too deeply"), parser.peek().position);
        }
        ~DepthGuard() { --parser.depth_; }
        Parser& parser;
    };

    static bool isStatementWord(const Token& t) {
        return t.isWord("select") || t.isWord("insert") || t.isWord("update") || t.isWord("delete");
    }

    // Clamps to the last token, which is End, so peek(2) at the end of the text reads End instead
    // of going out of range.
    const Token& peek(size_t ahead = 0) const {
        size_t i = std::min(index_ + ahead, tokens_.size() - 1);
        return tokens_[i];
    }
    // Stays on the last token, so calling next() repeatedly at End keeps returning End.
    const Token& next() {
        const Token& t = tokens_[index_];
        if (index_ + 1 < tokens_.size())
            ++index_;
        return t;
    }
    bool acceptWord(const char* w) {
        if (peek().isWord(w)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptSymbol(const char* s) {
        if (peek().isSymbol(s)) {
            next();
            return true;
        }
        return false;
    }
    // At End there is no token text to quote, so the message says "at the end of the statement".
    [[noreturn]] void fail(const QString& expected) const {
        const Token& t = peek();
        throw SqlError(t.kind == TokenKind::End ? QStringLiteral("%1 expected at the end of the statement").arg(expected)
                                                : QStringLiteral("%1 expected instead of '%2'").arg(expected, t.text),
                       t.position);
    }
    void expectWord(const char* w) {
        if (!acceptWord(w))
            fail(QString::fromLatin1(w).toUpper());
    }
    void expectSymbol(const char* s) {
        if (!acceptSymbol(s))
            fail(QStringLiteral("'%1'").arg(QLatin1String(s)));
    }
    // Refuses reserved words, so "SELECT * FROM WHERE x" reports "a table name expected instead of
    // 'WHERE'".
    QString name(const char* what) {
        const Token& t = peek();
        if (t.kind != TokenKind::Identifier || isReserved(t))
            fail(QString::fromLatin1(what));
        next();
        return t.text;
    }
    // An alias after AS, or written directly when it is no reserved word.
    QString optionalAlias() {
        // After AS, name() refuses reserved words. Without AS, any non-reserved identifier is
        // taken, so "SELECT a b FROM t" gives item a with alias b.
        if (acceptWord("as"))
            return name("alias");
        const Token& t = peek();
        if (t.kind == TokenKind::Identifier && !isReserved(t)) {
            next();
            return t.text;
        }
        return QString();
    }

    // query: core (UNION [ALL] core)* [ORDER BY items]
    std::unique_ptr<Query> query() {
        DepthGuard guard(*this);
        auto q = std::make_unique<Query>();
        q->parts.push_back(core());
        while (acceptWord("union")) {
            q->unionAll.push_back(acceptWord("all"));
            q->parts.push_back(core());
        }
        if (acceptWord("order")) {
            expectWord("by");
            do {
                OrderItem item;
                item.expr = expr();
                // With neither DESC nor ASC, the order is ascending.
                if (acceptWord("desc"))
                    item.descending = true;
                else
                    acceptWord("asc");
                q->orderBy.push_back(std::move(item));
            } while (acceptSymbol(","));
        }
        return q;
    }

    SelectCore core() {
        SelectCore c;
        c.position = peek().position;
        expectWord("select");
        // DISTINCTROW is treated as DISTINCT, and an explicit ALL is consumed without effect.
        if (acceptWord("distinct") || acceptWord("distinctrow"))
            c.distinct = true;
        else
            acceptWord("all");
        if (acceptWord("top")) {
            const Token& n = peek();
            if (n.kind != TokenKind::Integer)
                fail(QStringLiteral("a row count after TOP"));
            bool ok = false;
            // An Integer token beyond the range of int, such as "TOP 3000000000", fails toInt and
            // is reported as too large.
            c.top = n.text.toInt(&ok);
            if (!ok)
                throw SqlError(QStringLiteral("TOP count too large"), n.position);
            next();
            if (peek().isWord("percent"))
                throw SqlError(QStringLiteral("TOP … PERCENT is not supported"), peek().position);
        }
        do {
            c.items.push_back(selectItem());
        } while (acceptSymbol(","));
        // FROM is optional, so "SELECT 1 + 1" gives a core with an empty from list.
        if (acceptWord("from")) {
            do {
                c.from.push_back(fromItem());
            } while (acceptSymbol(","));
        }
        if (acceptWord("where"))
            c.where = expr();
        if (acceptWord("group")) {
            expectWord("by");
            do {
                c.groupBy.push_back(expr());
            } while (acceptSymbol(","));
        }
        if (acceptWord("having"))
            c.having = expr();
        return c;
    }

    SelectItem selectItem() {
        SelectItem item;
        item.position = peek().position;
        if (acceptSymbol("*")) {
            item.star = true;
            return item;
        }
        // "t.*" is caught by looking three tokens ahead. Otherwise primary() would read t as a
        // qualifier and then fail on '*' where a column name is expected.
        if (peek().kind == TokenKind::Identifier && !isReserved(peek()) && peek(1).isSymbol(".") && peek(2).isSymbol("*")) {
            item.star = true;
            item.starQualifier = next().text;
            next();
            next();
            return item;
        }
        item.expr = expr();
        item.alias = optionalAlias();
        return item;
    }

    // Joins nest to the left: "a INNER JOIN b ON x LEFT JOIN c ON y" gives Join(Join(a, b), c). A
    // join must start with INNER, LEFT or RIGHT, and OUTER is optional after LEFT or RIGHT.
    FromItemPtr fromItem() {
        DepthGuard guard(*this);
        FromItemPtr left = tablePrimary();
        for (;;) {
            JoinKind kind;
            // Taken before the join word is consumed, so a join node points at its INNER, LEFT or
            // RIGHT word.
            const int position = peek().position;
            if (acceptWord("inner")) {
                kind = JoinKind::Inner;
            } else if (acceptWord("left")) {
                kind = JoinKind::Left;
                acceptWord("outer");
            } else if (acceptWord("right")) {
                kind = JoinKind::Right;
                acceptWord("outer");
            } else {
                break;
            }
            expectWord("join");
            auto join = std::make_unique<FromItem>();
            join->kind = FromItem::Kind::Join;
            join->position = position;
            join->join = kind;
            join->left = std::move(left);
            join->right = tablePrimary();
            expectWord("on");
            join->on = expr();
            left = std::move(join);
        }
        return left;
    }

    // After '(' comes either a derived table, which is a SELECT with an optional alias, or a
    // parenthesised join, which is parsed again by fromItem(). The parenthesised join is returned
    // without an alias, and the item made for it here is dropped.
    FromItemPtr tablePrimary() {
        auto item = std::make_unique<FromItem>();
        item->position = peek().position;
        if (acceptSymbol("(")) {
            if (peek().isWord("select")) {
                item->kind = FromItem::Kind::Derived;
                item->query = query();
                expectSymbol(")");
                item->alias = optionalAlias();
                return item;
            }
            FromItemPtr inner = fromItem();
            expectSymbol(")");
            return inner;
        }
        item->kind = FromItem::Kind::Table;
        item->name = name("a table name");
        item->alias = optionalAlias();
        return item;
    }

    void insert(Statement& st) {
        // Skips the INSERT word that statement() already checked. update() and remove() do the
        // same.
        next();
        expectWord("into");
        st.tablePosition = peek().position;
        st.table = name("a table name");
        if (acceptSymbol("(")) {
            do {
                // columnPositions stays parallel to columns, one position for each name.
                st.columnPositions.push_back(peek().position);
                st.columns.push_back(name("a column name"));
            } while (acceptSymbol(","));
            expectSymbol(")");
        }
        // VALUES takes a single row. INSERT ... SELECT stores the query instead, and any other
        // word fails.
        if (acceptWord("values")) {
            expectSymbol("(");
            do {
                st.values.push_back(expr());
            } while (acceptSymbol(","));
            expectSymbol(")");
        } else if (peek().isWord("select")) {
            st.query = query();
        } else {
            fail(QStringLiteral("VALUES or SELECT"));
        }
    }

    void update(Statement& st) {
        next();
        st.tablePosition = peek().position;
        st.table = name("a table name");
        expectWord("set");
        do {
            QString column = name("a column name");
            // Only the column name is kept from T.column, and the qualifier is dropped.
            if (acceptSymbol(".")) // T.column
                column = name("a column name");
            expectSymbol("=");
            st.assignments.emplace_back(column, expr());
        } while (acceptSymbol(","));
        if (acceptWord("where"))
            st.where = expr();
    }

    void remove(Statement& st) {
        next();
        // The '*' is optional.
        acceptSymbol("*"); // Jet's "delete * from"
        expectWord("from");
        st.tablePosition = peek().position;
        st.table = name("a table name");
        if (acceptWord("where"))
            st.where = expr();
    }

    // Expressions, loosest binding first: OR, AND, NOT, comparisons, &, + -,
    // MOD, \, * /, unary minus, ^.
    static ExprPtr make(Expr::Kind kind, int position, const QString& text = QString()) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->position = position;
        e->text = text;
        return e;
    }
    static ExprPtr binary(const QString& op, ExprPtr a, ExprPtr b, int position) {
        auto e = make(Expr::Kind::Binary, position, op);
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    // Operators at each level nest to the left: "a OR b OR c" gives or(or(a, b), c). Each node
    // takes the position of its operator.
    ExprPtr expr() {
        DepthGuard guard(*this);
        ExprPtr e = andExpr();
        while (peek().isWord("or")) {
            const int p = next().position;
            e = binary(QStringLiteral("or"), std::move(e), andExpr(), p);
        }
        return e;
    }
    ExprPtr andExpr() {
        ExprPtr e = notExpr();
        while (peek().isWord("and")) {
            const int p = next().position;
            e = binary(QStringLiteral("and"), std::move(e), notExpr(), p);
        }
        return e;
    }
    // NOT recurses on itself, so "NOT NOT x" nests two Unary nodes. The guard limits long chains
    // of NOT.
    ExprPtr notExpr() {
        DepthGuard guard(*this);
        if (peek().isWord("not")) {
            const int p = next().position;
            auto e = make(Expr::Kind::Unary, p, QStringLiteral("not"));
            e->args.push_back(notExpr());
            return e;
        }
        return comparison();
    }
    // The loop chains comparisons to the left, so "a = b = c" gives =(=(a, b), c).
    ExprPtr comparison() {
        ExprPtr e = concat();
        for (;;) {
            const Token& t = peek();
            const int p = t.position;
            if (t.kind == TokenKind::Symbol &&
                (t.text == u'=' || t.text == QLatin1String("<>") || t.text == u'<' || t.text == u'>' ||
                 t.text == QLatin1String("<=") || t.text == QLatin1String(">="))) {
                const QString op = next().text;
                e = binary(op, std::move(e), concat(), p);
                continue;
            }
            bool negated = false;
            // NOT is consumed here only when LIKE, IN or BETWEEN follows. Any other NOT is left in
            // place, and the loop returns.
            if (t.isWord("not") && (peek(1).isWord("like") || peek(1).isWord("in") || peek(1).isWord("between"))) {
                next();
                negated = true;
            }
            if (acceptWord("like")) {
                auto like = make(Expr::Kind::Like, p);
                like->negated = negated;
                like->args.push_back(std::move(e));
                like->args.push_back(concat());
                e = std::move(like);
            } else if (acceptWord("between")) {
                auto between = make(Expr::Kind::Between, p);
                between->negated = negated;
                between->args.push_back(std::move(e));
                // The bounds are parsed with concat(), so the AND here is not taken as a logical
                // AND: "x BETWEEN 1 AND 5 AND y" gives and(between(x, 1, 5), y).
                between->args.push_back(concat());
                expectWord("and");
                between->args.push_back(concat());
                e = std::move(between);
            } else if (acceptWord("in")) {
                expectSymbol("(");
                if (peek().isWord("select")) {
                    auto in = make(Expr::Kind::InQuery, p);
                    in->negated = negated;
                    in->args.push_back(std::move(e));
                    in->query = query();
                    e = std::move(in);
                } else {
                    auto in = make(Expr::Kind::InList, p);
                    in->negated = negated;
                    // args[0] is the tested value, and the remaining args are the list items.
                    in->args.push_back(std::move(e));
                    do {
                        in->args.push_back(expr());
                    } while (acceptSymbol(","));
                    e = std::move(in);
                }
                expectSymbol(")");
            } else if (!negated && acceptWord("is")) {
                auto isNull = make(Expr::Kind::IsNull, p);
                // IS NOT NULL sets negated. NOT before IS is never seen here, since negated is set
                // only before LIKE, IN or BETWEEN.
                isNull->negated = acceptWord("not");
                expectWord("null");
                isNull->args.push_back(std::move(e));
                e = std::move(isNull);
            } else {
                return e;
            }
        }
    }
    // & binds more loosely than + and -: "a & b + c" gives &(a, +(b, c)).
    ExprPtr concat() {
        ExprPtr e = additive();
        while (peek().isSymbol("&")) {
            const int p = next().position;
            e = binary(QStringLiteral("&"), std::move(e), additive(), p);
        }
        return e;
    }
    ExprPtr additive() {
        ExprPtr e = modulo();
        while (peek().isSymbol("+") || peek().isSymbol("-")) {
            const Token& t = next();
            e = binary(t.text, std::move(e), modulo(), t.position);
        }
        return e;
    }
    ExprPtr modulo() {
        ExprPtr e = intDivision();
        while (peek().isWord("mod")) {
            const int p = next().position;
            e = binary(QStringLiteral("mod"), std::move(e), intDivision(), p);
        }
        return e;
    }
    ExprPtr intDivision() {
        ExprPtr e = multiplicative();
        while (peek().isSymbol("\\")) {
            const int p = next().position;
            e = binary(QStringLiteral("\\"), std::move(e), multiplicative(), p);
        }
        return e;
    }
    ExprPtr multiplicative() {
        ExprPtr e = unary();
        while (peek().isSymbol("*") || peek().isSymbol("/")) {
            const Token& t = next();
            e = binary(t.text, std::move(e), unary(), t.position);
        }
        return e;
    }
    // Signs nest to the right ("--x" gives -(-(x))) and bind more tightly than * and /, so "-a *
    // b" gives *(-a, b). A '^' after an operand is refused.
    ExprPtr unary() {
        DepthGuard guard(*this);
        if (peek().isSymbol("-") || peek().isSymbol("+")) {
            const Token& t = next();
            auto e = make(Expr::Kind::Unary, t.position, t.text);
            e->args.push_back(unary());
            return e;
        }
        ExprPtr e = primary();
        if (peek().isSymbol("^"))
            throw SqlError(QStringLiteral("the operator ^ is not supported"), peek().position);
        return e;
    }

    ExprPtr primary() {
        const Token& t = peek();
        switch (t.kind) {
        case TokenKind::Integer: {
            next();
            bool ok = false;
            // Only checks the range. A 20-digit literal such as 99999999999999999999 does not fit
            // a long long and becomes a Float node with the same text.
            t.text.toLongLong(&ok);
            return make(ok ? Expr::Kind::Integer : Expr::Kind::Float, t.position, t.text);
        }
        case TokenKind::Float:
            next();
            return make(Expr::Kind::Float, t.position, t.text);
        case TokenKind::String:
            next();
            return make(Expr::Kind::String, t.position, t.text);
        case TokenKind::Date: {
            next();
            auto e = make(Expr::Kind::Date, t.position, t.text);
            e->date = parseDateText(t.text);
            if (!e->date.isValid())
                throw SqlError(QStringLiteral("invalid date literal #%1#").arg(t.text), t.position);
            return e;
        }
        case TokenKind::Parameter: {
            next();
            auto e = make(Expr::Kind::Parameter, t.position, t.text);
            // A named parameter reuses the number of an earlier name that matches regardless of
            // case. Each '?' has empty text and always gets a new number. "? , :x, ?, :X" is
            // numbered 1, 2, 3, 2.
            int number = -1;
            if (!t.text.isEmpty())
                for (int i = 0; i < parameterNames_.size(); ++i)
                    if (parameterNames_[i].compare(t.text, Qt::CaseInsensitive) == 0)
                        number = i + 1;
            if (number < 0) {
                parameterNames_.append(t.text);
                number = int(parameterNames_.size());
            }
            e->number = number;
            return e;
        }
        case TokenKind::Symbol:
            if (t.isSymbol("(")) {
                next();
                if (peek().isWord("select")) {
                    auto e = make(Expr::Kind::Subquery, t.position);
                    e->query = query();
                    expectSymbol(")");
                    return e;
                }
                ExprPtr inner = expr();
                expectSymbol(")");
                return inner;
            }
            // fail() does not return, so control never falls into the Identifier case.
            fail(QStringLiteral("an expression"));
        case TokenKind::Identifier:
            break;
        case TokenKind::End:
            fail(QStringLiteral("an expression"));
        }
        // NULL, TRUE, FALSE and EXISTS are reserved and are handled before the reserved-word check
        // below.
        if (t.isWord("null")) {
            next();
            return make(Expr::Kind::Null, t.position);
        }
        if (t.isWord("true") || t.isWord("false")) {
            next();
            auto e = make(Expr::Kind::Bool, t.position);
            e->boolValue = t.isWord("true");
            return e;
        }
        if (t.isWord("exists")) {
            next();
            expectSymbol("(");
            if (!peek().isWord("select"))
                fail(QStringLiteral("SELECT"));
            auto e = make(Expr::Kind::Exists, t.position);
            e->query = query();
            expectSymbol(")");
            return e;
        }
        // left( and right( are the text functions, not joins.
        const bool textFunction = (t.isWord("left") || t.isWord("right")) && peek(1).isSymbol("(");
        if (isReserved(t) && !textFunction)
            fail(QStringLiteral("an expression"));
        next();
        // A bracketed name followed by '(' is not taken as a call. Call names are lower-cased, so
        // "UCase(x)" and "ucase(x)" give the same call.
        if (!t.bracketed && peek().isSymbol("(")) {
            next();
            auto call = make(Expr::Kind::Call, t.position, t.text.toLower());
            // "count(*)" sets star and has no args. "f()" has an empty argument list.
            if (acceptSymbol("*")) {
                call->star = true;
            } else if (!peek().isSymbol(")")) {
                do {
                    call->args.push_back(expr());
                } while (acceptSymbol(","));
            }
            expectSymbol(")");
            return call;
        }
        auto column = make(Expr::Kind::Column, t.position, t.text);
        // For "t.col", the first identifier becomes the qualifier and the second replaces the
        // text. The second is not checked against reserved words.
        if (acceptSymbol(".")) {
            column->qualifier = t.text;
            const Token& c = peek();
            if (c.kind != TokenKind::Identifier)
                fail(QStringLiteral("a column name"));
            next();
            column->text = c.text;
        }
        return column;
    }
};

} // namespace

ast::Statement parseStatement(const QString& text) {
    // A fresh Parser for each call, so the nesting counter and the parameter list start empty.
    Parser parser(text);
    return parser.statement();
}

} // namespace sylvar::sql
