/*
 * A dialog showing the account set's basic information. It shows the set code and name from the
 * login state, and the six subject-level lengths and the opening and current periods from the ztxx
 * query. Its two option check boxes can be changed only by operator 1, and only when a row was
 * read. Closing the dialog, in done(), writes changed options back to the row once and copies both
 * into the run's login state, where the voucher rules read them.
 */
#include "core/ztxx.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/setsettings.h"
#include "core/syspublic.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The administrator is operator 1, whatever its name is now.
constexpr int kAdministratorId = 1;
} // namespace

Tztxx::Tztxx(QWidget* parent)
    : QDialog(parent), m_row(&dm1->ADOConnection1),
      m_bz1(new QCheckBox(QStringLiteral("凭证复核和制单可以是同一个人（管理员修改）"), this)),
      m_bz2(new QCheckBox(QStringLiteral("可以修改别人制的凭证（管理员修改）"), this)) {
    setWindowTitle(QStringLiteral("帐套基本信息"));
    m_bz1->setObjectName(QStringLiteral("DBCheckBox1"));
    m_bz2->setObjectName(QStringLiteral("DBCheckBox2"));
    const SysPublic& s = sys();

    // Four empty texts; they stay empty when the row cannot be read.
    QStringList values(4);
    values[0] = s.set_code + QStringLiteral("--") + s.set_name;
    // The row is opened for update so that done() can post the changed options.
    m_row.setLockType(db::LockType::Optimistic);
    m_row.setSql(QStringLiteral("select * from ztxx"));
    try {
        m_row.open();
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
    if (m_row.isOpen() && !m_row.isEmpty()) {
        QStringList lengths;
        // kmcd1..kmcd6 joined with '-': lengths 4,2,2,2,2,2 show as "4-2-2-2-2-2".
        for (int i = 1; i <= 6; ++i)
            lengths << m_row.asString(QStringLiteral("kmcd%1").arg(i));
        values[1] = lengths.join(QLatin1Char('-'));
        values[2] = m_row.asString(QStringLiteral("qykjnf")) + QStringLiteral("年") +
                    m_row.asString(QStringLiteral("qykjyf")) + QStringLiteral("月");
        values[3] = m_row.asString(QStringLiteral("kjnf")) + QStringLiteral("年") +
                    m_row.asString(QStringLiteral("kjyf")) + QStringLiteral("月");
        m_bz1->setChecked(option_flag(m_row.value(QStringLiteral("bz1"))));
        m_bz2->setChecked(option_flag(m_row.value(QStringLiteral("bz2"))));
    }
    // The administrator is tested by id, so renaming operator 1 keeps the right.
    const bool administrator = s.operator_id == kAdministratorId;
    m_bz1->setEnabled(administrator && m_row.isOpen() && !m_row.isEmpty());
    m_bz2->setEnabled(m_bz1->isEnabled());

    const char* const captions[] = {"1.代号以及名称：", "2.各级科目长度：", "3.开帐会计期间：",
                                    "4.当前会计期间："};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), i, 0);
        auto* value = new QLabel(values[i], this);
        value->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        m_values << value;
        grid->addWidget(value, i, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_bz1);
    layout->addWidget(m_bz2);
}

Tztxx::~Tztxx() {
    m_row.close();
}

void Tztxx::done(int result) {
    // The dialog has no buttons: its close writes a changed option and hands
    // both to the voucher rules of this run.
    if (!m_closed && m_row.isOpen() && !m_row.isEmpty()) {
        // This is set first, so a second done() call writes nothing and does not copy again.
        m_closed = true;
        try {
            const int bz1 = m_bz1->isChecked() ? 1 : 0;
            const int bz2 = m_bz2->isChecked() ? 1 : 0;
            // The row is posted only when a box differs from the stored flag.
            if (bz1 != option_flag(m_row.value(QStringLiteral("bz1"))) ||
                bz2 != option_flag(m_row.value(QStringLiteral("bz2")))) {
                m_row.setValue(QStringLiteral("bz1"), bz1);
                m_row.setValue(QStringLiteral("bz2"), bz2);
                m_row.post();
            }
        } catch (const db::Error& e) {
            // The copy into sys() below reads m_row after this cancel, not the check boxes.
            m_row.cancel();
            show_db_error(e, this);
        }
        // This runs even when nothing changed, so every close refreshes the run's options from the
        // row.
        SysPublic& s = sys();
        s.opt_same_reviewer = option_flag(m_row.value(QStringLiteral("bz1")));
        s.opt_edit_others = option_flag(m_row.value(QStringLiteral("bz2")));
    }
    QDialog::done(result);
}
