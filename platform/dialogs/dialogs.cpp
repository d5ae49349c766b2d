/*
 * Sends every message box, file dialog and modal dialog of the program through one Responder. The
 * real one builds Qt widgets and runs them; a ScriptedResponder, installed for its lifetime,
 * answers from queues instead. The helper functions (ask, tell, confirm and the like) each fill a
 * MessageRequest and end in message(). InFront wraps each real modal run. Before the window shows,
 * it finds the window it was opened from, lifts the new window above stay-on-top windows and ties
 * it to that opener. After it closes, it hands activation back and records the handed-back window
 * in g_handedBack for later openerOf calls.
 */
#include "platform/dialogs/dialogs.h"

#include "platform/dialogs/placement.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

namespace dialogs {

namespace {

// A value outside the four falls back to Ok.
QMessageBox::StandardButton toStandard(Button b) {
    switch (b) {
    case Button::Ok:
        return QMessageBox::Ok;
    case Button::Yes:
        return QMessageBox::Yes;
    case Button::No:
        return QMessageBox::No;
    case Button::Cancel:
        return QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Any code but Yes, No and Cancel reads as Ok.
Button fromStandard(int b) {
    switch (b) {
    case QMessageBox::Yes:
        return Button::Yes;
    case QMessageBox::No:
        return Button::No;
    case QMessageBox::Cancel:
        return Button::Cancel;
    default:
        return Button::Ok;
    }
}

QMessageBox::Icon toStandard(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::Information;
}

bool staysOnTop(const QWidget* w) {
    return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// A visible window of the program that stays on top, other than `except`.
bool someWindowOnTop(const QWidget* except) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows)
        if (w != except && w->isWindow() && w->isVisible() && staysOnTop(w))
            return true;
    return false;
}

class RealResponder : public Responder {
public:
    // The InFront lives until exec returns, so its destructor runs right after the box closes.
    Button message(const MessageRequest& r) override {
        const std::unique_ptr<QMessageBox> box = messageBox(r);
        const InFront front(box.get());
        return fromStandard(box->exec());
    }

    // Without a parent the dialog is parented to whatever openerOf finds.
    QString file(const FileRequest& r) override {
        QFileDialog dlg(r.parent ? r.parent : InFront::openerOf(nullptr), r.caption, r.directory,
                        toQtFilter(r.filter));
        // Qt's own dialog: it speaks the program's language and stands in
        // front like every other modal window.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        if (r.kind == FileRequest::Open) {
            dlg.setAcceptMode(QFileDialog::AcceptOpen);
            dlg.setFileMode(QFileDialog::ExistingFile);
        } else {
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            if (!r.defaultSuffix.isEmpty())
                dlg.setDefaultSuffix(r.defaultSuffix);
        }
        const InFront front(&dlg);
        // A rejected dialog, or one with no selection, gives a null QString.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    }

    int exec(QDialog* dialog) override {
        const InFront front(dialog);
        return dialog->exec();
    }
};

RealResponder g_real;
// Null means the real responder answers.
Responder* g_responder = nullptr;

} // namespace

// Passing null puts the real responder back.
void setResponder(Responder* r) {
    g_responder = r;
}
Responder* responder() {
    return g_responder ? g_responder : &g_real;
}

Button message(const MessageRequest& request) {
    return responder()->message(request);
}

Button ask(QWidget* parent, const QString& caption, const QString& text, Icon icon,
           const QList<Button>& buttons, Button defaultButton) {
    MessageRequest m;
    m.parent = parent;
    m.caption = caption;
    m.text = text;
    m.icon = icon;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    return message(m);
}

void tell(QWidget* parent, const QString& caption, const QString& text, Icon icon) {
    ask(parent, caption, text, icon, {Button::Ok}, Button::Ok);
}

void inform(QWidget* parent, const QString& text, const QString& caption) {
    tell(parent, caption, text, Icon::Information);
}

void warn(QWidget* parent, const QString& text, const QString& caption) {
    tell(parent, caption, text, Icon::Warning);
}

void fail(QWidget* parent, const QString& text, const QString& caption) {
    tell(parent, caption, text, Icon::Critical);
}

// defaultButton only takes effect when it is Yes or No; messageBox ignores any other.
bool confirm(QWidget* parent, const QString& text, Button defaultButton) {
    return ask(parent, captions::confirm, text, Icon::Question, {Button::Yes, Button::No}, defaultButton) ==
           Button::Yes;
}

bool confirmWarning(QWidget* parent, const QString& caption, const QString& text) {
    return ask(parent, caption, text, Icon::Warning, {Button::Yes, Button::No}, Button::Yes) == Button::Yes;
}

bool okCancel(QWidget* parent, const QString& caption, const QString& text) {
    return ask(parent, caption, text, Icon::Question, {Button::Ok, Button::Cancel}, Button::Ok) == Button::Ok;
}

// messageBox sets these texts on each button it adds.
QString buttonText(Button button) {
    switch (button) {
    case Button::Ok:
        return QStringLiteral("确定");
    case Button::Yes:
        return QStringLiteral("是");
    case Button::No:
        return QStringLiteral("否");
    case Button::Cancel:
        return QStringLiteral("取消");
    }
    return QString();
}

// A caption 100 pixels wide in that bold font asks for 100 * 3 / 2 + 160 = 310 pixels.
int captionRoom(const QString& caption) {
    // Window managers draw titles in their own, often bold and larger, font
    // and put an icon and three buttons beside them.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) * 3 / 2 + 160;
}

std::unique_ptr<QMessageBox> messageBox(const MessageRequest& r) {
    auto box = std::make_unique<QMessageBox>(r.parent ? r.parent : InFront::openerOf(nullptr));
    box->setWindowTitle(r.caption);
    box->setText(r.text);
    box->setIcon(toStandard(r.icon));
    // An empty button list still gives the box an Ok button.
    const QList<Button> buttons = r.buttons.isEmpty() ? QList<Button>{Button::Ok} : r.buttons;
    for (Button b : buttons)
        box->addButton(toStandard(b))->setText(buttonText(b));
    if (buttons.contains(r.defaultButton))
        box->setDefaultButton(toStandard(r.defaultButton));
    box->setWindowModality(Qt::ApplicationModal);
    // The box sizes itself to its text; a short text would cut the caption.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(captionRoom(r.caption), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

// Loads Qt's own qtbase translation for Chinese (China) from Qt's translations folder. The static
// pointer makes later calls return true at once, and a failed load is tried again on the next
// call. The translator is parented to the application instance.
bool installTranslations() {
    static QTranslator* qtTexts = nullptr;
    if (qtTexts)
        return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    qtTexts = t;
    return true;
}

namespace {

// The window the last modal window handed the keyboard back to.
QPointer<QWidget> g_handedBack;

} // namespace

// Looks, in order, at the window's parent, the active modal widget, the active window, the window
// last handed back, and last at the visible stay-on-top top-level windows. Returns null when none
// fits.
QWidget* InFront::openerOf(const QWidget* window) {
    if (window && window->parentWidget())
        return window->parentWidget()->window();
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (w && w != window && w->isVisible())
            return w->window();
    // Between two modal windows, before the window manager has made the
    // window behind them active again.
    if (g_handedBack && g_handedBack != window && g_handedBack->isVisible())
        return g_handedBack;
    QWidget* found = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The loop keeps the last match in the top-level list, not the first.
    for (QWidget* w : windows)
        if (w != window && w->isWindow() && w->isVisible() && staysOnTop(w))
            found = w;
    return found;
}

// Does nothing for a null window or one already shown. The opener is chosen before any flag
// changes.
InFront::InFront(QWidget* window) : m_window(window) {
    if (!window || window->isVisible())
        return;
    m_opener = openerOf(window);
    // Set before the window is made: changing the flags of a shown window
    // would hide it.
    if (!staysOnTop(window) && someWindowOnTop(window)) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_addedOnTop = true;
    }
    // A window without a parent gets its opener as transient parent, so the window manager keeps
    // it over that window. winId() creates the native window so that windowHandle() is not null.
    if (!window->parentWidget()) {
        QWidget* from = openerOf(window);
        window->winId();
        if (QWindow* handle = window->windowHandle())
            handle->setTransientParent(from ? from->windowHandle() : nullptr);
    }
    // Once it is up it has the keyboard, whatever the window manager did.
    QTimer::singleShot(0, window, [window] {
        if (window->isVisible()) {
            window->raise();
            window->activateWindow();
        }
    });
}

// Removes the stay-on-top flag only if this InFront added it and the window is now hidden.
InFront::~InFront() {
    if (m_addedOnTop && m_window && !m_window->isVisible())
        m_window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Closed, it hands the keyboard back to the window it was opened from:
    // a window manager may leave no window active after a modal one, and a
    // chain of message boxes would leave the main window without its menu
    // keys.
    if (m_opener && m_opener->isVisible() && (!m_window || !m_window->isVisible())) {
        g_handedBack = m_opener;
        m_opener->activateWindow();
    }
}

void centre(QWidget* window) {
    centreOn(window, nullptr);
}
// Goes through the responder, so a ScriptedResponder can answer instead of showing the dialog.
int exec(QDialog* dialog) {
    return responder()->exec(dialog);
}

QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                     const QString& filter) {
    FileRequest r;
    r.kind = FileRequest::Open;
    r.parent = parent;
    r.caption = caption;
    r.directory = directory;
    r.filter = filter;
    return responder()->file(r);
}

QString saveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                     const QString& defaultSuffix) {
    FileRequest r;
    r.kind = FileRequest::Save;
    r.parent = parent;
    r.caption = caption;
    r.directory = directory;
    r.filter = filter;
    r.defaultSuffix = defaultSuffix;
    return responder()->file(r);
}

// Turns "Text|*.txt;*.csv|All|*.*" into "Text (*.txt *.csv);;All (*.*)". A filter without '|'
// passes unchanged, and a trailing name with no pattern is dropped.
QString toQtFilter(const QString& filter) {
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return out.join(QStringLiteral(";;"));
}

// These nest: each one installs itself, and its destructor puts back the one it replaced, so they
// must be destroyed in reverse order of creation.
ScriptedResponder::ScriptedResponder() : m_previous(g_responder) {
    g_responder = this;
}
ScriptedResponder::~ScriptedResponder() {
    g_responder = m_previous;
}

QStringList ScriptedResponder::messageTexts() const {
    QStringList out;
    for (const auto& m : m_messages)
        out << m.text;
    return out;
}

// Empties every queue and record and zeroes both counters, so the next step of a script starts
// fresh.
void ScriptedResponder::clear() {
    m_buttons.clear();
    m_files.clear();
    m_execs.clear();
    m_messages.clear();
    m_fileRequests.clear();
    m_execCount = 0;
    m_unexpected = 0;
}

// Every request is recorded. With no scripted button left, the request's default button comes back
// and m_unexpected counts the miss.
Button ScriptedResponder::message(const MessageRequest& request) {
    m_messages << request;
    if (m_buttons.empty()) {
        ++m_unexpected;
        return request.defaultButton;
    }
    Button b = m_buttons.front();
    m_buttons.pop_front();
    return b;
}

// With no scripted file left, it answers as a cancelled dialog would, with a null QString, and
// counts the miss.
QString ScriptedResponder::file(const FileRequest& request) {
    m_fileRequests << request;
    if (m_files.empty()) {
        ++m_unexpected;
        return QString();
    }
    QString f = m_files.front();
    m_files.pop_front();
    return f;
}

// A handler sees the dialog with its result preset to Rejected. A return of -1 means the result
// the handler left on the dialog is used.
int ScriptedResponder::exec(QDialog* dialog) {
    ++m_execCount;
    if (m_execs.empty()) {
        ++m_unexpected;
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    auto handler = std::move(m_execs.front());
    m_execs.pop_front();
    dialog->setResult(QDialog::Rejected);
    const int r = handler(dialog);
    return r == -1 ? dialog->result() : r;
}

} // namespace dialogs
