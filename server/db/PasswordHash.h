#pragma once

#include <QString>

// Salted PBKDF2-SHA256 password hashes, stored as "pbkdf2-sha256$iterations$salt$hash"
// (salt and hash in base64).
namespace PasswordHash {

inline constexpr int DefaultIterations = 20000;

QString Make(const QString& password, int iterations = DefaultIterations);
// False for a wrong password and for a stored text that is not such a hash.
bool Verify(const QString& password, const QString& stored);
// A random password of printable characters, for a new administrator.
QString RandomPassword(int length = 16);

} // namespace PasswordHash
