/*
 * Holds the helpers the login dialogs share. build lays out a fixed-size modal frame: a picture on
 * the left, and a column on the right with a heading and text. It returns that column for the
 * caller's widgets. buttons then appends a button row, so buttons always come last. guarded turns
 * exceptions from handlers into message boxes. connectSet points the set connection at one set
 * database.
 */
#include "core/loginframe.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "platform/controls/pushbuttons.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

namespace loginframe {

QVBoxLayout* build(QDialog* dialog, const QString& caption, const QString& heading,
                   const QStringList& lines) {
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
    // SetFixedSize makes the dialog follow its layout's size hint and keeps it from being resized.
    dialog->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* outer = new QHBoxLayout(dialog);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* picture = new QLabel(dialog);
    picture->setObjectName(QStringLiteral("Image1"));
    // The picture is the style's network-drive icon at 96 by 96.
    picture->setPixmap(dialog->style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(96, 96));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    picture->setMinimumWidth(120);
    outer->addWidget(picture);

    auto* column = new QVBoxLayout;
    auto* title = new QLabel(heading, dialog);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: navy"));
    column->addWidget(title);
    // The lines are joined with newlines into one label; an empty list gives an empty label.
    auto* text = new QLabel(lines.join(QLatin1Char('\n')), dialog);
    text->setObjectName(QStringLiteral("Label2"));
    column->addWidget(text);
    outer->addLayout(column);
    return column;
}

QList<QPushButton*> buttons(QDialog* dialog, QVBoxLayout* column, const QStringList& texts) {
    QStringList names;
    // Names follow the caption order: four captions give BitBtn1..BitBtn4, and callers index the
    // result the same way.
    for (qsizetype i = 0; i < texts.size(); ++i)
        names << QStringLiteral("BitBtn%1").arg(i + 1);
    QList<QPushButton*> made;
    column->addLayout(controls::buttonRow(dialog, texts, &made, names));
    // Only the first button is default, so Enter presses it. An empty list skips the loop.
    for (QPushButton* b : made) {
        const bool isDefault = b == made.first();
        b->setAutoDefault(isDefault);
        b->setDefault(isDefault);
    }
    return made;
}

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const db::Error& e) {
        show_db_error(e);
    } catch (const std::exception& e) {
        show_error(QString::fromLocal8Bit(e.what()));
    }
}

bool connectSet(const QString& code) {
    db::Connection& set = dm1->ADOConnection1;
    // Closed before the string changes, so a failed open leaves the set connection closed.
    set.close();
    // `base_conn_str` must already have been set by the connection dialog; appending the code
    // names the set database.
    set.setConnectionString(sys().base_conn_str + code);
    try {
        set.open();
    } catch (const db::Error&) {
        show_info(QStringLiteral("数据库连接失败！    "));
        return false;
    }
    return true;
}

} // namespace loginframe
