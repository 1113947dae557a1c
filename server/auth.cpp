/*
 * Hashes and checks passwords in libsodium's crypto_pwhash string format, starting the library
 * once per process before either operation runs.
 */
#include "server/auth.h"

#include <sodium.h>

#include <stdexcept>

namespace sylvar::server {

namespace {

void ensureSodium() {
    // The static is initialised once and thread-safely, so a failed sodium_init is remembered and
    // every later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("the password library could not start");
}

} // namespace

QString hashPassword(const QString& password) {
    if (password.isEmpty())
        return {};
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The hash string libsodium writes is plain ASCII, so Latin-1 holds it without loss.
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& stored, const QString& password) {
    // An empty stored value means no password, so only an empty password matches, without starting
    // libsodium.
    if (stored.isEmpty())
        return password.isEmpty();
    ensureSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace sylvar::server
