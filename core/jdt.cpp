/*
 * A small always-on-top tool window showing a fixed wait message; showNow centres it over its
 * owner and repaints at once rather than waiting for the event loop.
 */
#include "core/jdt.h"

#include <QLabel>
#include <QVBoxLayout>

Tjdt::Tjdt(QWidget* over)
    : QWidget(over, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("jdt"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("正在处理，请稍候 ……"), this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    setFixedSize(260, 70);
}

void Tjdt::showNow() {
    if (QWidget* owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    show();
    repaint();
}
