/*
 * Creates and checks salted PBKDF2-SHA256 password hashes kept as dollar-separated text, and makes
 * random passwords. Make draws a 16-byte salt from the system generator, derives a 32-byte key,
 * and writes the scheme, the iteration count, the base64 salt and the base64 key. Verify splits
 * that text and rejects any other scheme or any count outside 1 to 10,000,000. It then derives
 * again with the stored salt and count and compares the bytes without stopping early.
 */
#include "server/db/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace PasswordHash {

namespace {
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, HashBytes);
}

// Compares without stopping at the first difference, so timing says nothing.
bool SameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString Make(const QString& password, int iterations)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // The salt is filled as 32-bit words, here four of them, so SaltBytes has to stay a multiple
    // of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltBytes / 4);
    return u"pbkdf2-sha256$%1$%2$%3"_s.arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(Derive(password, salt, iterations).toBase64()));
}

bool Verify(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != u"pbkdf2-sha256")
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return SameBytes(Derive(password, salt, iterations), expected);
}

QString RandomPassword(int length)
{
    // The 57 characters leave out I, O, l, 0 and 1, and bounded picks each position uniformly from
    // them.
    static const QString alphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"_s;
    QString password;
    for (int i = 0; i < length; ++i)
        password.append(alphabet[QRandomGenerator::system()->bounded(alphabet.size())]);
    return password;
}

} // namespace PasswordHash
