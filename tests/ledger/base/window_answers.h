#pragma once
// Answering the modal windows of a base-data test.

#include "dialogs.h"

#include <QDialog>

#include <functional>

// Answers the next modal window with `act`, which may check with QCOMPARE;
// the window's own result stands.
inline void onNextWindow(dialogs::ScriptedResponder& answers, std::function<void(QDialog*)> act) {
    answers.answerExec([act = std::move(act)](QDialog* d) {
        act(d);
        return -1;
    });
}
