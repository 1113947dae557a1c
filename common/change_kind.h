#pragma once
// The kind of a changed row: recorded by the client's change log, carried by
// the protocol ("insert", "modify", "delete", in this order) and applied by
// the server. One enum for all three, so no layer converts between spellings.

namespace sylvar {

enum class ChangeKind { Insert, Modify, Delete };

} // namespace sylvar
