#pragma once
// The stored form of an operator's password (`mm` of `czyxx`): a salted, slow
// one-way hash in libsodium's Argon2id string form ("$argon2id$v=19$m=...").
// An empty stored value means "no password" and matches only an empty entry;
// any other value without the hash prefix is a plain password from before,
// accepted once and then replaced by its hash.

#include <QString>

namespace password {

inline constexpr char kHashPrefix[] = "$argon2id$";

// True when the stored value is in the hashed form.
bool isHashed(const QString& stored);

// The hashed form of a non-empty password, with a fresh random salt. Throws
// std::runtime_error when the hash cannot be made (out of memory).
QString hash(const QString& plain);

// What to store for a password typed as the new one: empty stays empty (no
// password), anything else is hashed.
QString storedForm(const QString& typed);

struct Check {
    bool matches = false;
    // The stored value was plain: store hash(typed) now that it matched.
    bool replaceByHash = false;
};
// Compares the entry, as typed, with the stored form.
Check check(const QString& stored, const QString& typed);

// Work limits of new hashes: libsodium's interactive limits, always, in the
// program. Tests lower them to the minimum here (no setting or environment
// variable can); verifying reads the limits from the stored form.
enum class Limits { Interactive, Minimum };
void setLimits(Limits limits);
Limits limits();

} // namespace password
