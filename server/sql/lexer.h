#pragma once
// Tokens of the client's SQL dialect, shared by the statement parser and the
// filter-expression parser.

#include <QString>

#include <vector>

namespace sylvar::sql {

enum class TokenKind {
    End,
    Identifier, // plain or [bracketed]
    Integer,
    Float,
    String,     // 'text' or "text", quotes undoubled
    Date,       // the text between two '#'
    Parameter,  // :name (text = name) or ? (text empty)
    Symbol,     // ( ) , . * + - / \ & = <> < > <= >= ; ^
};

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;
    int position = 0;
    bool bracketed = false; // an identifier written as [name]

    // Whether this is the plain identifier `word` (case-insensitive).
    bool isWord(const char* word) const;
    bool isSymbol(const char* symbol) const;
};

// Splits the text into tokens, ending with one End token. Raises SqlError for
// an unterminated string, bracket or date and for characters the dialect
// does not use.
std::vector<Token> tokenize(const QString& text);

} // namespace sylvar::sql
