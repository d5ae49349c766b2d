#pragma once
// The one seam through which the program asks the user anything: message
// boxes, file dialogs and modal windows. In the program the answers come from
// real dialogs; a test installs a Responder that answers them instead, so no
// test ever blocks on a modal loop.
//
// A real modal window stands in front of the window it is opened from and
// takes the keyboard, even when that window stays on top (see InFront).

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

class QDialog;
class QMessageBox;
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
// A box with these buttons; the answer.
Button ask(QWidget* parent, const QString& caption, const QString& text, Icon icon,
           const QList<Button>& buttons, Button defaultButton);
// A box with 确定 only.
void tell(QWidget* parent, const QString& caption, const QString& text, Icon icon = Icon::Information);

// The program's message boxes, one set: the texts are the callers', passed
// whole (trailing blanks included); each box has its caption, icon and
// buttons here.
namespace captions {
inline const QString info = QStringLiteral("提示信息");
inline const QString notice = QStringLiteral("提示");
inline const QString warning = QStringLiteral("警告");
inline const QString error = QStringLiteral("错误信息");
inline const QString confirm = QStringLiteral("操作确认");
inline const QString confirmDelete = QStringLiteral("确认信息");
} // namespace captions
// 确定 with the information icon.
void inform(QWidget* parent, const QString& text, const QString& caption = captions::info);
// 确定 with the warning icon.
void warn(QWidget* parent, const QString& text, const QString& caption = captions::warning);
// 确定 with the critical icon.
void fail(QWidget* parent, const QString& text, const QString& caption = captions::error);
// 是 and 否 under "操作确认" with the question icon; true for 是.
bool confirm(QWidget* parent, const QString& text, Button defaultButton);
// 是 and 否 with the warning icon, 是 the default; true for 是.
bool confirmWarning(QWidget* parent, const QString& caption, const QString& text);
// 确定 and 取消 with the question icon, 确定 the default; true for 确定.
bool okCancel(QWidget* parent, const QString& caption, const QString& text);
// The caption of a standard button: 确定, 是, 否, 取消.
QString buttonText(Button button);
// The box the program shows for a request: the caption given, the buttons in
// Chinese, wide enough that a window manager shows the caption whole.
std::unique_ptr<QMessageBox> messageBox(const MessageRequest& request);
// The least width of a box whose caption is `caption`: the caption in a
// title bar's font with room for the window manager's buttons.
int captionRoom(const QString& caption);

// Qt's own Chinese texts (file dialogs, context menus, standard buttons),
// from the translations the system keeps; false when they are not installed.
bool installTranslations();

// While a modal window runs it comes up in front of the window it is opened
// from and takes the keyboard. It is made transient for that window and,
// while some window of the program stays on top, stays on top itself until
// it closes; then that window has the keyboard again. The windows behind are
// left as they are, so they keep their place and size.
class InFront {
public:
    explicit InFront(QWidget* window);
    ~InFront();
    InFront(const InFront&) = delete;
    InFront& operator=(const InFront&) = delete;

    // The window a modal window is opened from: its parent's window, else
    // the running modal window or the active window, else the last visible
    // window that stays on top; nullptr when there is none.
    static QWidget* openerOf(const QWidget* window);

private:
    QPointer<QWidget> m_window;
    // The window it was opened from, which has the keyboard again after it.
    QPointer<QWidget> m_opener;
    bool m_addedOnTop = false;
};

// Centres a window (its frame) on the screen it stands on.
void centre(QWidget* window);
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
