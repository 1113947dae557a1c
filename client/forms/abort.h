#pragma once
// EAbort stops an operation after the user was told why (a required field is
// missing, a duplicate code): whoever catches it shows nothing more.

#include <exception>

namespace sylvar::client {

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace sylvar::client
