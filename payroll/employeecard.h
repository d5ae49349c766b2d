#pragma once
// The page "员工信息" of one employee: the editors of every column of
// `gz_ygzd` with their labels. The edit dialog Tgz_ygzd1 and the read-only
// card Tgz_ygzd2 share it; it reads a row of a data set and writes the
// editors back into it.

#include <QStringList>
#include <QWidget>

class QAbstractItemModel;
class QComboBox;
class QLineEdit;

namespace controls {
class CheckEdit;
class DateEdit;
class LookupEdit;
} // namespace controls
namespace db {
class Query;
}

class EmployeeCard : public QWidget {
    Q_OBJECT
public:
    // `departments` is a model over departments (bmbm, bmmc) that the
    // department editor offers by name.
    explicit EmployeeCard(QAbstractItemModel* departments, QWidget* parent = nullptr);

    // The current row of `row` into the editors; modified() is then false.
    void load(const db::Query& row);
    // The editors into the current row of `row`.
    void store(db::Query& row) const;
    void clear();
    void setReadOnly(bool readOnly);
    // An editor changed since the last load().
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // The department's shown name (empty when none is chosen).
    QString departmentName() const;

    static const QStringList& sexes();
    static const QStringList& educations();

    QLineEdit* ygbh = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* sex = nullptr;
    controls::LookupEdit* bmbm = nullptr;
    QLineEdit* zw = nullptr;
    QLineEdit* ph2 = nullptr;
    QComboBox* sl = nullptr;
    controls::CheckEdit* zz = nullptr;
    controls::DateEdit* rzdate = nullptr;
    QLineEdit* email = nullptr;
    QLineEdit* sfzh = nullptr;
    controls::DateEdit* csdate = nullptr;
    QLineEdit* jg = nullptr;
    QLineEdit* zip = nullptr;
    QLineEdit* ph1 = nullptr;
    QLineEdit* addr = nullptr;
    QLineEdit* bz = nullptr;

signals:
    void edited();

private:
    struct Text {
        const char* field;
        QLineEdit* edit;
    };
    QList<Text> texts() const;
    bool m_modified = false;
    bool m_loading = false;
};
