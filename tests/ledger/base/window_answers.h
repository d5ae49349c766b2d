#pragma once
// Answering the modal windows of a base-data test.

#include "platform/dialogs/dialogs.h"

#include <QDialog>
#include <QStringList>

#include <functional>

// Answers the next modal window with `act`, which may check with QCOMPARE;
// the window's own result stands.
inline void onNextWindow(dialogs::ScriptedResponder& answers, std::function<void(QDialog*)> act) {
    answers.answerExec([act = std::move(act)](QDialog* d) {
        act(d);
        return -1;
    });
}

// What a list says when its delete is answered: the question, then, when
// `refused`, the refusal of a row another desktop changed since the list
// was read.
inline QStringList toldOnDelete(const QString& question, bool refused) {
    QStringList told{question};
    if (refused)
        told << QStringLiteral(
            "另一操作员已修改或删除了这一行，本次保存没有写入。您输入的内容仍在窗口中，请重新打开"
            "窗口后再修改。");
    return told;
}
