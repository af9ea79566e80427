#pragma once

#include <QString>

// Salted Argon2id hashes (libsodium). A stored value that is not a hash is a password kept in
// clear by an older installation; verify() still accepts it so the login can rewrite it.
class PasswordHash {
public:
    static QString hash(const QString &password);
    static bool isHash(const QString &stored);
    static bool verify(const QString &stored, const QString &password);
};
