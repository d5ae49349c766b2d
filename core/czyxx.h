#pragma once
// The operator list "操作员及授权": add, change, delete operators and clear
// their passwords; the first operator, the administrator, keeps its row.

#include "core/operators.h"

#include <QWidget>

class QPushButton;
class QTableView;
namespace db {
class DatasetModel;
}

class Tczyxx : public QWidget {
    Q_OBJECT
public:
    explicit Tczyxx(QWidget* parent = nullptr);
    ~Tczyxx() override;

    OperatorList& list() { return m_list; }
    QTableView* grid() const { return m_grid; }

    void Button1Click(); // 增加
    void Button2Click(); // 修改
    void Button3Click(); // 删除
    void Button4Click(); // 取消密码

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the list (a name being edited in place takes it first).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runEditor();
    // Refuses, or asks `question` and runs `write` on Yes.
    void confirmAndWrite(const QString& refusal, const QString& question, QString (OperatorList::*write)());
    // Refusal texts go to the operator; database errors to the error box.
    template <typename Work> void guarded(Work work);

    OperatorList m_list;
    db::DatasetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    bool m_opened = false;
};
