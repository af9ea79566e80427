/*
 * Hashes and checks passwords with libsodium's crypto_pwhash string form. hash produces a
 * self-describing string at the interactive cost limits. verify recognises that string by its
 * argon2id prefix and checks the password against it; any other stored value is compared as typed
 * text.
 */
#include "passwordhash.h"

#include <sodium.h>
#include <stdexcept>

namespace {
void ensureSodium()
{
    // The static is initialised once, so sodium_init runs only on the first call. A failure is
    // remembered, and every later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

QString PasswordHash::hash(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool PasswordHash::isHash(const QString &stored) { return stored.startsWith(QLatin1String("$argon2id$")); }

bool PasswordHash::verify(const QString &stored, const QString &password)
{
    if (!isHash(stored))
        return stored == password; // exact, case-sensitive
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), p.constData(), quint64(p.size())) == 0;
}
