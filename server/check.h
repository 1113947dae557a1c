#pragma once
// The consistency check: recomputes from the documents what the posting rules
// keep (stock, balances, settled amounts) and lists every difference.

#include "store/sqlite.h"

#include <QStringList>

namespace sylvar::server {

// One line in words for every kept value that differs from what the
// documents give; empty when the database is consistent.
QStringList checkConsistency(store::Database& db);

} // namespace sylvar::server
