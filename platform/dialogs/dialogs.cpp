#include "dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace dialogs {

namespace {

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

class RealResponder : public Responder {
public:
    Button message(const MessageRequest& r) override {
        QMessageBox box(r.parent ? r.parent : QApplication::activeWindow());
        box.setWindowTitle(r.caption);
        box.setText(r.text);
        switch (r.icon) {
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        }
        QMessageBox::StandardButtons buttons;
        for (Button b : r.buttons)
            buttons |= toStandard(b);
        box.setStandardButtons(buttons ? buttons : QMessageBox::Ok);
        box.setDefaultButton(toStandard(r.defaultButton));
        box.setWindowModality(Qt::ApplicationModal);
        return fromStandard(box.exec());
    }

    QString file(const FileRequest& r) override {
        const QString filter = toQtFilter(r.filter);
        if (r.kind == FileRequest::Open)
            return QFileDialog::getOpenFileName(r.parent, r.caption, r.directory, filter);
        QFileDialog dlg(r.parent, r.caption, r.directory, filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        if (!r.defaultSuffix.isEmpty())
            dlg.setDefaultSuffix(r.defaultSuffix);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().constFirst();
    }

    int exec(QDialog* dialog) override { return dialog->exec(); }
};

RealResponder g_real;
Responder* g_responder = nullptr;

} // namespace

void setResponder(Responder* r) {
    g_responder = r;
}
Responder* responder() {
    return g_responder ? g_responder : &g_real;
}

Button message(const MessageRequest& request) {
    return responder()->message(request);
}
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

void ScriptedResponder::clear() {
    m_buttons.clear();
    m_files.clear();
    m_execs.clear();
    m_messages.clear();
    m_fileRequests.clear();
    m_execCount = 0;
    m_unexpected = 0;
}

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
