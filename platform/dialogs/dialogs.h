#pragma once
// The one seam through which the program asks the user anything: message
// boxes, file dialogs and modal windows. In the program the answers come from
// real dialogs; a test installs a Responder that answers them instead, so no
// test ever blocks on a modal loop.

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QDialog;
class QWidget;

namespace dialogs {

enum class Icon { Information, Question, Warning, Critical };
enum class Button { Ok, Yes, No, Cancel };

struct MessageRequest {
    QWidget* parent = nullptr;
    QString caption;
    QString text;
    Icon icon = Icon::Information;
    QList<Button> buttons;
    Button defaultButton = Button::Ok;
};

struct FileRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QWidget* parent = nullptr;
    QString caption;
    QString directory; // folder to start in, or a suggested path
    QString filter;    // "帐套备份文件(*.bak)|*.bak|所有文件|*.*" or Qt's own "Name (*.x);;..."
    QString defaultSuffix;
};

class Responder {
public:
    virtual ~Responder() = default;
    virtual Button message(const MessageRequest& request) = 0;
    // The chosen path, or an empty string when cancelled.
    virtual QString file(const FileRequest& request) = 0;
    // Runs a modal window and returns its result code (QDialog::Accepted ...).
    virtual int exec(QDialog* dialog) = 0;
};

// Installs a responder for the whole process (tests); nullptr restores the
// real dialogs. The caller keeps ownership.
void setResponder(Responder* responder);
Responder* responder();

Button message(const MessageRequest& request);
// Modal window through the seam; returns the dialog's result code.
int exec(QDialog* dialog);
QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter);
QString saveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                     const QString& defaultSuffix = QString());

// "Name(*.a)|*.a|All|*.*" (pairs of caption and pattern) to Qt's
// "Name(*.a) (*.a);;All (*.*)"; a filter already in Qt's form is kept.
QString toQtFilter(const QString& filter);

// A responder for tests: answers come from queues filled beforehand, every
// request is recorded. An unexpected request (empty queue) is answered with
// the default button / an empty path / QDialog::Rejected and counted in
// unexpected(), so a test can assert that nothing surprising was asked.
class ScriptedResponder : public Responder {
public:
    ScriptedResponder();           // installs itself
    ~ScriptedResponder() override; // restores the previous responder

    void answer(Button button) { m_buttons.push_back(button); }
    void answerFile(const QString& path) { m_files.push_back(path); }
    // The handler gets the dialog before it would run modally; it may fill in
    // fields, click buttons, accept() or reject() it. Its return value is the
    // result code; return -1 to use dialog->result().
    void answerExec(std::function<int(QDialog*)> handler) { m_execs.push_back(std::move(handler)); }

    const QList<MessageRequest>& messages() const { return m_messages; }
    const QList<FileRequest>& files() const { return m_fileRequests; }
    QStringList messageTexts() const;
    int execCount() const { return m_execCount; }
    int unexpected() const { return m_unexpected; }
    void clear();

    Button message(const MessageRequest& request) override;
    QString file(const FileRequest& request) override;
    int exec(QDialog* dialog) override;

private:
    Responder* m_previous = nullptr;
    std::deque<Button> m_buttons;
    std::deque<QString> m_files;
    std::deque<std::function<int(QDialog*)>> m_execs;
    QList<MessageRequest> m_messages;
    QList<FileRequest> m_fileRequests;
    int m_execCount = 0;
    int m_unexpected = 0;
};

} // namespace dialogs
