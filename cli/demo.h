#pragma once
// The demo company: a trading business with master data and two years of
// documents of every kind, entered through the server so that every posting
// rule runs exactly as it does for the client's windows.

#include "wire/connection.h"

#include <QDate>
#include <QJsonObject>

#include <functional>
#include <optional>
#include <stdexcept>

namespace sylvar::cli {

enum class DemoScale { Small, Medium, Large };

// "small", "medium" or "large".
std::optional<DemoScale> demoScaleFromName(const QString& name);

struct DemoOptions {
    DemoScale scale = DemoScale::Small;
    quint64 seed = 20240315;
    QDate until;                  // date of the last documents; invalid: today
    int documentsPerRequest = 32; // whole documents sent together in one apply request
};

class DemoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Fills the empty database behind a signed-in connection. Refuses a database
// that already holds goods, warehouses, parties or documents. Identifiers and
// document numbers are computed here as the client would compute them (the
// database starts empty and nothing else writes to it meanwhile); so are the
// values the client reads back from the server while entering a document
// (average cost, stock), from a model of the posting rules that is compared
// with the server's figures at the end. Returns the summary.
QJsonObject fillDemoCompany(wire::Connection& connection, const DemoOptions& options,
                            const std::function<void(const QString&)>& progress);

} // namespace sylvar::cli
