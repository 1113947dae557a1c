#pragma once
// The one error type of the SQL translator and the filter engine: a readable
// message and, when known, the character position in the text it concerns.

#include <QString>

#include <stdexcept>

namespace sylvar::sql {

class SqlError : public std::runtime_error {
public:
    explicit SqlError(const QString& message, int position = -1);
    const QString& message() const { return message_; }
    int position() const { return position_; } // -1 when not tied to a place

private:
    QString message_;
    int position_;
};

} // namespace sylvar::sql
