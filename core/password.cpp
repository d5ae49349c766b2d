/*
 * Makes and checks the stored forms of operator passwords with libsodium's Argon2id string hashes.
 * hash encodes the UTF-8 text at the cost chosen by setLimits. check accepts an empty stored
 * value, a hash, or a stored plain text, and marks a matching plain text for replacement by a
 * hash. libsodium is initialised before each hash and each hash check.
 */
#include "core/password.h"

#include <QByteArray>

#include <sodium.h>

#include <stdexcept>

namespace password {

namespace {

// Nothing outside the program's own code lowers the cost of real operator
// passwords: only a test calls setLimits().
Limits g_limits = Limits::Interactive;

// sodium_init may be called again and again: it returns 0 or 1 once ready, and a negative value
// only on failure.
void initSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

} // namespace

void setLimits(Limits l) {
    g_limits = l;
}

Limits limits() {
    return g_limits;
}

bool isHashed(const QString& stored) {
    return stored.startsWith(QLatin1String(kHashPrefix));
}

QString hash(const QString& plain) {
    initSodium();
    const QByteArray bytes = plain.toUtf8();
    // Minimum uses libsodium's smallest operations and memory limits, Interactive its interactive
    // ones. The cost is written into the hash string, so check verifies either kind.
    const bool minimum = limits() == Limits::Minimum;
    const unsigned long long ops = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // crypto_pwhash_STRBYTES has room for the longest hash string with its terminating zero. The
    // string is ASCII, so Latin-1 reads it unchanged.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("the password hash could not be made");
    return QString::fromLatin1(out);
}

QString storedForm(const QString& typed) {
    // An empty entry gives a null QString, so having no password is stored as empty rather than as
    // a hash of nothing.
    return typed.isEmpty() ? QString() : hash(typed);
}

Check check(const QString& stored, const QString& typed) {
    Check result;
    // An empty stored value means no password, and only an empty entry matches it.
    if (stored.isEmpty()) {
        result.matches = typed.isEmpty();
        return result;
    }
    const QByteArray entry = typed.toUtf8();
    if (isHashed(stored)) {
        initSodium();
        result.matches = crypto_pwhash_str_verify(stored.toLatin1().constData(), entry.constData(),
                                                  static_cast<unsigned long long>(entry.size())) == 0;
        return result;
    }
    // A plain value from before: compared as text, in constant time.
    const QByteArray plain = stored.toUtf8();
    // The lengths are compared first because sodium_memcmp compares a fixed count of bytes; the
    // time taken then depends only on the length.
    result.matches = plain.size() == entry.size() &&
                     sodium_memcmp(plain.constData(), entry.constData(), size_t(plain.size())) == 0;
    // replaceByHash asks the caller to store a hash in place of the matching plain value; a wrong
    // entry never sets it.
    result.replaceByHash = result.matches;
    return result;
}

} // namespace password
