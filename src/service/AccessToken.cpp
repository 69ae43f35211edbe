/*
 * Makes and checks the stored form of the print service token: PBKDF2 with SHA-256, 20000 rounds
 * and a random 16-byte salt, written as the prefix, the hex salt, a colon and the hex 32-byte key.
 * matches derives the key again from the given token and the stored salt; stored text without the
 * prefix is compared as typed. load swaps a typed token in the settings for its derived form.
 */
#include "AccessToken.h"

#include "AppError.h"
#include "Options.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace AccessToken {

namespace {

const QLatin1String Prefix("pbkdf2:");
constexpr int Rounds = 20000;

QByteArray derive(const QString& token, const QByteArray& salt) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, token.toUtf8(), salt, Rounds, 32);
}

// Compares every byte whatever differs first, so the time taken tells nothing.
bool same(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString stored(const QString& token) {
    if (token.isEmpty())
        return {};
    QByteArray salt(16, Qt::Uninitialized);
    // Fills 16 / 4 = 4 32-bit words, which covers all 16 salt bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return Prefix + QString::fromLatin1(salt.toHex()) + QLatin1Char(':') +
           QString::fromLatin1(derive(token, salt).toHex());
}

bool matches(const QString& stored, const QString& given) {
    if (stored.isEmpty())
        return true;
    // Text without the prefix was typed by hand and is compared as it stands.
    if (!stored.startsWith(Prefix))
        return same(stored.toUtf8(), given.toUtf8());
    const QStringList parts = stored.mid(Prefix.size()).split(QLatin1Char(':'));
    // Exactly one colon must separate the salt from the key; any other shape never matches.
    if (parts.size() != 2)
        return false;
    return same(derive(given, QByteArray::fromHex(parts[0].toLatin1())),
                QByteArray::fromHex(parts[1].toLatin1()));
}

QString load(QString* message) {
    const QString text = ServiceOptions::Token.read();
    // Empty or already derived text needs no rewrite.
    if (text.isEmpty() || text.startsWith(Prefix))
        return text;
    const QString hashed = stored(text);
    try {
        ServiceOptions::Token.write(hashed);
    } catch (const AppError& e) {
        if (message)
            *message = QStringLiteral("访问口令仍以明文保存在 config.ini 中：%1").arg(e.text());
        // The typed token is still returned, and matches accepts it through the plain comparison.
        return text;
    }
    return hashed;
}

} // namespace AccessToken
