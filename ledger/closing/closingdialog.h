#pragma once
// What the closing and the reverse-closing dialogs share: a read-only text in
// blue that says what the function does, 确定 and 取消, and how the outcome
// of a rule is shown.

#include "ledger/closing/closing.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QPushButton;

class TClosingDialog : public QDialog {
    Q_OBJECT
public:
    QPlainTextEdit* text() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    TClosingDialog(const QString& title, const QStringList& lines, QWidget* parent);
    // Runs a rule on the program's set and login state and shows its outcome:
    // the status bar follows a moved period, then the message, then the
    // dialog closes when the outcome says so. A database error that the rule
    // does not turn into its own message reaches the error box, and the
    // dialog stays open.
    void runRule(const std::function<ledger::ClosingOutcome()>& rule);

private:
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
