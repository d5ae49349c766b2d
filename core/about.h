#pragma once
// The about box: picture, four lines about the maker and the product, the
// legal notice and 确定.

#include <QDialog>

class QLabel;

class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);
    QLabel* line(int index) const; // 1..4

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QLabel*> m_lines;
};
