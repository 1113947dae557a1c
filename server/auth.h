#pragma once
// Password hashes for AppUser.uPassword. A stored empty value means the user
// has no password; anything else is an argon2id hash. Passwords themselves
// are never stored, logged or sent to a client.

#include <QString>

namespace sylvar::server {

// The value to store for a new password: empty for the empty password,
// otherwise an argon2id hash with a fresh salt.
QString hashPassword(const QString& password);

// Whether the password matches what is stored (empty or null stored value:
// only the empty password matches).
bool verifyPassword(const QString& stored, const QString& password);

} // namespace sylvar::server
