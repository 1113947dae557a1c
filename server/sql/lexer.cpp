/*
 * Splits SQL or filter text into tokens in one left-to-right pass, each token recording its kind,
 * text and starting position for error messages. Quoted strings, [names], #dates#, numbers,
 * identifiers, parameters and symbols are told apart by their first character, and any other
 * character raises SqlError at its position. The list always ends with an End token at the text's
 * length, which the parsers rely on to stop.
 */
#include "server/sql/lexer.h"

#include "server/sql/error.h"

namespace sylvar::sql {

bool Token::isWord(const char* word) const {
    // A bracketed identifier never matches a keyword, so [Not] can name a field.
    return kind == TokenKind::Identifier && !bracketed && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool Token::isSymbol(const char* symbol) const {
    return kind == TokenKind::Symbol && text == QLatin1String(symbol);
}

namespace {

bool isIdentifierStart(QChar c) {
    // Below 128 only letters start a name; above it, letters or combining marks do.
    return c == u'_' || (c.unicode() < 128 ? c.isLetter() : (c.isLetter() || c.isMark()));
}

bool isIdentifierPart(QChar c) {
    return isIdentifierStart(c) || c.isDigit();
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

std::vector<Token> tokenize(const QString& text) {
    std::vector<Token> tokens;
    const int n = int(text.size());
    int i = 0;
    auto push = [&](TokenKind kind, const QString& value, int start, bool bracketed = false) {
        tokens.push_back(Token{kind, value, start, bracketed});
    };
    while (i < n) {
        const QChar c = text[i];
        const int start = i;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            // Strings: Jet accepts both quote characters; a doubled quote stands for one.
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == c) {
                    // A doubled quote inside stands for one, so 'it''s' gives it's.
                    if (i + 1 < n && text[i + 1] == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                // A NUL inside a string is refused at its own position.
                if (text[i].unicode() == 0)
                    throw SqlError(QStringLiteral("a NUL character is not allowed"), i);
                value += text[i++];
            }
            if (!closed)
                throw SqlError(QStringLiteral("unterminated text literal"), start);
            push(TokenKind::String, value, start);
            continue;
        }
        if (c == u'[') {
            const int close = int(text.indexOf(u']', i + 1));
            if (close < 0)
                throw SqlError(QStringLiteral("unterminated [name]"), start);
            const QString name = text.mid(i + 1, close - i - 1);
            // A blank name, a NUL, or a [ inside is refused; a name ends at the first ], with no
            // escape for it.
            if (name.trimmed().isEmpty() || name.contains(QChar(0)) || name.contains(u'['))
                throw SqlError(QStringLiteral("invalid [name]"), start);
            push(TokenKind::Identifier, name, start, true);
            i = close + 1;
            continue;
        }
        if (c == u'#') {
            const int close = int(text.indexOf(u'#', i + 1));
            // The closing # must come within 40 characters of the opening one; the inner text is
            // trimmed here and parsed later.
            if (close < 0 || close - i > 40)
                throw SqlError(QStringLiteral("unterminated #date# literal"), start);
            push(TokenKind::Date, text.mid(i + 1, close - i - 1).trimmed(), start);
            i = close + 1;
            continue;
        }
        if (isAsciiDigit(c) || (c == u'.' && i + 1 < n && isAsciiDigit(text[i + 1]))) {
            bool isFloat = false;
            while (i < n && isAsciiDigit(text[i]))
                ++i;
            if (i < n && text[i] == u'.') {
                isFloat = true;
                ++i;
                while (i < n && isAsciiDigit(text[i]))
                    ++i;
            }
            // An exponent counts only when digits follow the e and an optional sign; otherwise the
            // e stays, and the check below refuses it, so "1e" and "12abc" are errors.
            if (i < n && (text[i] == u'e' || text[i] == u'E')) {
                int j = i + 1;
                if (j < n && (text[j] == u'+' || text[j] == u'-'))
                    ++j;
                if (j < n && isAsciiDigit(text[j])) {
                    isFloat = true;
                    i = j;
                    while (i < n && isAsciiDigit(text[i]))
                        ++i;
                }
            }
            if (i < n && isIdentifierStart(text[i]))
                throw SqlError(QStringLiteral("malformed number"), start);
            push(isFloat ? TokenKind::Float : TokenKind::Integer, text.mid(start, i - start), start);
            continue;
        }
        if (isIdentifierStart(c)) {
            while (i < n && isIdentifierPart(text[i]))
                ++i;
            push(TokenKind::Identifier, text.mid(start, i - start), start);
            continue;
        }
        if (c == u':' && i + 1 < n && isIdentifierStart(text[i + 1])) {
            ++i;
            while (i < n && isIdentifierPart(text[i]))
                ++i;
            // The text of a :name parameter excludes the colon, and a ? parameter has empty text.
            push(TokenKind::Parameter, text.mid(start + 1, i - start - 1), start);
            continue;
        }
        if (c == u'?') {
            ++i;
            push(TokenKind::Parameter, QString(), start);
            continue;
        }
        // Two-character operators are matched before the single ones, so <= is not read as <
        // followed by =.
        if (c == u'<' && i + 1 < n && (text[i + 1] == u'>' || text[i + 1] == u'=')) {
            push(TokenKind::Symbol, text.mid(i, 2), start);
            i += 2;
            continue;
        }
        if (c == u'>' && i + 1 < n && text[i + 1] == u'=') {
            push(TokenKind::Symbol, QStringLiteral(">="), start);
            i += 2;
            continue;
        }
        static const QString singles = QStringLiteral("(),.*+-/\\&=<>;^");
        if (singles.contains(c)) {
            push(TokenKind::Symbol, QString(c), start);
            ++i;
            continue;
        }
        // Control characters are shown as \xNN in the message.
        throw SqlError(QStringLiteral("unexpected character '%1'").arg(c.unicode() < 32 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0')) : QString(c)), start);
    }
    // Position n lets an error at the end point just past the last character.
    tokens.push_back(Token{TokenKind::End, QString(), n, false});
    return tokens;
}

} // namespace sylvar::sql
