#pragma once
// "公式说明": the help of the report formulas, read only; non-modal, on
// top, made once; it stands below the main window's tool area, as the books do.

#include <QWidget>

class QPlainTextEdit;

class Tbaobiao3 : public QWidget {
    Q_OBJECT
public:
    explicit Tbaobiao3(QWidget* parent = nullptr);
    QPlainTextEdit* text = nullptr;
    static QString helpText();

protected:
    void showEvent(QShowEvent* event) override;
};
