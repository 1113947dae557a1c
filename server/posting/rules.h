#pragma once
// The server's posting rules: after each applied row, the rule of the row's
// provider keeps stock, average costs, purchase prices, the balances of
// customers, suppliers and accounts, and the settled amounts of receipts and
// deliveries in step with the documents and master data.

#include "server/apply.h"

namespace sylvar::server {

// Registers a rule for every provider of the catalogue that has one
// (Provider::hasPostingRule), and for no other.
void registerPostingRules(PostingRules& rules);

} // namespace sylvar::server
