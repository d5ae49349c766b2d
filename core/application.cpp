/*
 * Catches what escapes event delivery. Database errors, overflow errors and any other standard
 * exception each get their own message box, placed in front of the receiver's window or, for a
 * non-widget receiver, the active one.
 */
#include "core/application.h"

#include "core/errorbox.h"
#include "core/syspublic.h"
#include "platform/db/error.h"

#include <QWidget>

#include <stdexcept>

KestrelApplication::KestrelApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KestrelApplication::notify(QObject* receiver, QEvent* event) {
    // The box stands in front of the window whose handler failed.
    auto parent = [receiver] {
        QWidget* w = qobject_cast<QWidget*>(receiver);
        return w ? w->window() : QApplication::activeWindow();
    };
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::Error& e) {
        show_db_error(e, parent());
    } catch (const std::overflow_error&) {
        show_error(error_text::beyondRange, parent());
    } catch (const std::exception& e) {
        show_error(error_text::unexpected + QLatin1String("\n\n") + QString::fromLocal8Bit(e.what()),
                   parent());
    }
    // Reached only after a catch; false reports the event as not handled.
    return false;
}
