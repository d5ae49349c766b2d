// The window half of the public routines: message boxes, the status line
// and the form lookup.
#include "core/syspublic.h"

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/placement.h"

#include <QApplication>
#include <QWidget>

namespace {

StatusSink& statusSink() {
    static StatusSink sink;
    return sink;
}

MainWindowSize& mainWindowSize() {
    static MainWindowSize size;
    return size;
}

} // namespace

// The public routines' three boxes are boxes of the dialog seam's set.
bool ask_confirm(const QString& text) {
    return dialogs::confirm(nullptr, text, dialogs::Button::No);
}
bool ask_yes_no(const QString& text) {
    return dialogs::confirm(nullptr, text, dialogs::Button::Yes);
}

void show_info(const QString& text) {
    dialogs::inform(nullptr, text);
}

void set_status_sink(StatusSink sink) {
    statusSink() = std::move(sink);
}

void refresh_status_bar() {
    const StatusSink& sink = statusSink();
    if (!sink)
        return;
    const SysPublic& s = sys();
    sink(QString::fromLatin1(kProductName),
         {QStringLiteral("帐套：") + s.set_name,
          QStringLiteral("会计期间：") + QString::number(s.cur_year) + QStringLiteral("年") +
              QString::number(s.cur_month) + QStringLiteral("月"),
          QStringLiteral("操作员：") + s.operator_name});
}

void set_main_window_size(MainWindowSize size) {
    mainWindowSize() = std::move(size);
}

void place_result_window(QWidget* window) {
    if (!window)
        return;
    // Both windows carry the same frame, so their inner sizes differ by as
    // much as their frames do.
    if (const MainWindowSize& main = mainWindowSize())
        window->resize(main() - QSize(8, 58));
    dialogs::moveFrameTo(window, QPoint(0, 50));
}

QWidget* find_form(const QString& name) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == name)
            return w;
    return nullptr;
}

bool is_form_open(const QString& name) {
    return find_form(name) != nullptr;
}
