#pragma once
// The one exception type of the data layer. Everything that goes wrong below
// a window (a connection that will not open, a statement the engine refuses,
// a batch write that could not be applied) arrives as db::Error, so callers
// catch one type around their transactions.

#include <QString>

#include <stdexcept>

namespace db {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, const QString& nativeCode = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode) {}

    // The text for the operator's error box.
    QString message() const { return m_message; }
    // The engine's own error code, when it gave one.
    QString nativeCode() const { return m_nativeCode; }

private:
    QString m_message;
    QString m_nativeCode;
};

} // namespace db
