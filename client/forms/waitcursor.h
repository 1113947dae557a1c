#pragma once
// The hourglass over a piece of work that makes the user wait (a save, a
// list being read).

namespace sylvar::client {

// Shows the hourglass for a scope; the cursor that was showing comes back
// also when an error leaves the scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace sylvar::client
