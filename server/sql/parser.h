#pragma once
// Recursive-descent parser of the client's SQL dialect (Jet): one SELECT
// (with UNION [ALL]), INSERT, UPDATE or DELETE statement, optionally ended by
// one ';'. Anything else is refused with SqlError.

#include "server/sql/ast.h"

#include <QString>

namespace sylvar::sql {

ast::Statement parseStatement(const QString& text);

// A Jet date literal's text ("2004-3-5", "2004/03/05", "3/5/2004") as a date;
// an invalid QDate when the text is not one.
QDate parseDateText(const QString& text);

} // namespace sylvar::sql
