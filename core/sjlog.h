#pragma once
// "上机日志": the usage log newest first, filtered and deleted by operator and
// date range through Tsjlog1, printed through the print service.

#include "core/usagelog.h"
#include "platform/db/query.h"

#include <QWidget>

namespace controls {
class DBGrid;
}
namespace db {
class DatasetModel;
}

class Tsjlog : public QWidget {
    Q_OBJECT
public:
    explicit Tsjlog(QWidget* parent = nullptr);
    ~Tsjlog() override;

    db::Query& log() { return m_log; }
    const UsageLogCondition& condition() const { return m_condition; }

    void Button1Click(); // 过滤
    void Button2Click(); // 删除
    void BitBtn1Click(); // 打印

    // What the dialog's 确定 does: filter (mode 1) or delete (mode 2).
    void applyCondition(int mode, const UsageLogCondition& condition);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void runDialog(int mode);

    db::Query m_log;
    db::Query m_operators;
    db::DatasetModel* m_model = nullptr;
    controls::DBGrid* m_grid = nullptr;
    UsageLogCondition m_condition;
    bool m_opened = false;
};
