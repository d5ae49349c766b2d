#pragma once
// Protected text: a secret turned into text that only the same user can turn
// back, with a key of 32 random bytes in a file readable by its owner alone.
// The key file is created on first use in the user's configuration folder
// (or the folder the environment variable KESTREL_SECRET_DIR names).
//
// The protected form is "protected:v1:" followed by the base64 of a random
// nonce and the authenticated ciphertext, so a value that lacks the prefix is
// plain text (written by hand) and can be told apart.

#include <QString>

#include <optional>

namespace secret {

inline constexpr char kPrefix[] = "protected:v1:";

// Where the key of this user lives by default.
QString defaultKeyFile();

class Protector {
public:
    // Uses (and creates on first use) the key in `keyFile`.
    explicit Protector(const QString& keyFile = defaultKeyFile());

    // True when `text` is in the protected form (whether or not it opens).
    static bool isProtected(const QString& text);

    // The protected form of `plain`. Throws std::runtime_error when the key
    // cannot be read or created.
    QString protect(const QString& plain) const;
    // The plain text of a protected value; nothing when it is not in the
    // protected form, was made with another key or was altered.
    std::optional<QString> unprotect(const QString& text) const;

    // What a stored value stands for: the plain text of a protected value,
    // a plain value as it is (`wasPlain` set, so the caller writes it back
    // protected), and empty for a protected value that no longer opens.
    QString reveal(const QString& stored, bool* wasPlain = nullptr) const;

    QString keyFile() const { return m_keyFile; }

private:
    QByteArray key() const; // loads or creates the key

    QString m_keyFile;
};

} // namespace secret
