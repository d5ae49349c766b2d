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
    enum class Reason {
        Engine,     // the engine refused, or the layer was asked something it cannot do
        RowChanged, // a row to be written was changed or deleted by someone else since it was read
    };

    explicit Error(const QString& message, const QString& nativeCode = {}, Reason reason = Reason::Engine)
        : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode),
          m_reason(reason) {}

    // The text for the operator's error box.
    QString message() const { return m_message; }
    // The engine's own error code, when it gave one.
    QString nativeCode() const { return m_nativeCode; }
    Reason reason() const { return m_reason; }
    // Nothing of the write was kept: another desktop had changed the row.
    bool rowChanged() const { return m_reason == Reason::RowChanged; }

private:
    QString m_message;
    QString m_nativeCode;
    Reason m_reason;
};

} // namespace db
