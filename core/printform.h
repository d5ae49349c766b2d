#pragma once
// The print service window: the templates stored for the caller's form key,
// and printing, preview, design, import, export and deletion of them. Made
// once at start; every print request is one modal visit.

#include "core/printservice.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

#include <QDialog>

class QPushButton;

namespace controls {
class DBGrid;
}
namespace db {
class DatasetModel;
class Query;
} // namespace db

class Tprintform : public QDialog {
    Q_OBJECT
public:
    explicit Tprintform(QWidget* parent = nullptr);
    ~Tprintform() override;

    // The data-set link: the caller's data set to print.
    QueryDataSource RMDBDataSet1;
    // The columns the caller shows, for a built-in template laid out now.
    QList<ListColumn> shownColumns;
    report::Report& engine() { return m_engine; }
    db::Query* templates() const { return m_list; }

    // One visit: the show, the modal loop, the write-back at close.
    void run();
    void FormShow();
    // Returns false when the write-back failed (the error was shown).
    bool FormClose();

    void BitBtn3Click(); // 打印
    void BitBtn4Click(); // 预览
    void DesignBtnClick();
    void Button3Click(); // 从文件导入
    void Button4Click(); // 导出为文件
    void BitBtn2Click(); // 删除

    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* DesignBtn = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    controls::DBGrid* dxDBGrid1 = nullptr;

private:
    bool loadCurrent();
    void set_para();
    QString tempFolder() const;
    void appendTemplate(const QString& name);
    void reportError(const QString& text);

    report::Report m_engine;
    db::Query* m_list = nullptr;
    db::DatasetModel* m_model = nullptr;
    // Snapshot of the request, taken at show.
    QString m_formKey;
    int m_count = 0;
    QString m_names[5];
    QString m_values[5];
    int m_callerRow = -1;
    // The built-in template laid out for this visit, while it is in the list
    // and not the operator's own design: dropped before the write-back.
    db::Bookmark m_laidOutRow;
};
