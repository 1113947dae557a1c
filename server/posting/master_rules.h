#pragma once
// Rules of master data: user groups and users take their dependent rows with
// them; customers, suppliers and accounts keep their balances and opening-
// balance documents; warehouses, goods and price kinds keep the stock and
// price tables complete.

#include "server/apply.h"

namespace sylvar::server::posting {

void addMasterDataRules(PostingRules& rules);

} // namespace sylvar::server::posting
