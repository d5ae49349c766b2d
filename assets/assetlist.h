#pragma once
// The layout the two asset lists (cards and disposals) share: the grid, and
// under it on the right "增加", "修改", "删除", "打印预览" and "返回", tied to
// the window's Button4Click, Button1Click, Button2Click, Button3Click and to
// `back`.

#include "ledger/base/modalwindow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

template <typename W, typename Back> void lay_out_asset_list(W* w, QWidget* grid, Back back) {
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    const QList<QPushButton*> b =
        addButtons(w, row,
                   {QStringLiteral("增加"), QStringLiteral("修改"), QStringLiteral("删除"),
                    QStringLiteral("打印预览"), QStringLiteral("返回")});
    w->Button4 = b[0];
    w->Button1 = b[1];
    w->Button2 = b[2];
    w->Button3 = b[3];
    w->BitBtn1 = b[4];
    row->insertStretch(0);
    layout->addLayout(row);
    QObject::connect(w->Button4, &QPushButton::clicked, w, &W::Button4Click);
    QObject::connect(w->Button1, &QPushButton::clicked, w, &W::Button1Click);
    QObject::connect(w->Button2, &QPushButton::clicked, w, &W::Button2Click);
    QObject::connect(w->Button3, &QPushButton::clicked, w, &W::Button3Click);
    QObject::connect(w->BitBtn1, &QPushButton::clicked, w, back);
}
