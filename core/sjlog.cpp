/*
 * The usage-log window: m_log lists `sjlog` rows through a read-only model into the grid, and
 * m_operators supplies the operator names for the condition dialog. Nothing is opened until the
 * first showing, which opens the list with m_condition (default-made: every entry). 过滤 and 删除 both
 * run Tsjlog1 and get the dialog's condition back through applyCondition. m_condition always holds
 * the condition the list now shows, so a failed change can go back to it. Printing hands the open
 * list to the print service under the key "sjlog".
 */
#include "core/sjlog.h"

#include "core/buttons.h"
#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/printservice.h"
#include "core/sjlog1.h"
#include "core/syspublic.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/dialogs/dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// Both queries use dm1->ADOConnection1. Neither is opened here.
Tsjlog::Tsjlog(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_log(&dm1->ADOConnection1),
      m_operators(&dm1->ADOConnection1) {
    setWindowTitle(QStringLiteral("上机日志"));
    // Closing the window, 返回 included, destroys it, and the destructor closes both queries.
    setAttribute(Qt::WA_DeleteOnClose);
    m_operators.setSql(QStringLiteral("select id,name from czyxx order by id"));

    m_model = new db::DatasetModel(&m_log, this);
    m_model->setReadOnly(true);
    m_model->setCaption(QStringLiteral("title"), QStringLiteral("内容"));
    m_model->setCaption(QStringLiteral("czy"), QStringLiteral("操作员"));
    m_model->setCaption(QStringLiteral("rq"), QStringLiteral("时间"));
    m_grid = new controls::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    // Each column's header comes from the model caption of its field, so the captions above must
    // be set first.
    const std::pair<const char*, int> columns[] = {{"title", 260}, {"czy", 90}, {"rq", 140}};
    for (const auto& [field, width] : columns)
        m_grid->addColumn(controls::textColumn(QString::fromLatin1(field),
                                               m_model->caption(QString::fromLatin1(field)), width));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](const char* name, const char* caption, auto slot) {
        QPushButton* b = add_button(this, buttons, name, caption);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    addButton("Button1", "过滤", &Tsjlog::Button1Click);
    addButton("Button2", "删除", &Tsjlog::Button2Click);
    buttons->addStretch(1);
    addButton("BitBtn1", "打印", &Tsjlog::BitBtn1Click)->setDefault(true);
    addButton("BitBtn2", "返回", &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(560, 400);
}

Tsjlog::~Tsjlog() {
    m_log.close();
    m_operators.close();
}

void Tsjlog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // In the middle of the screen, not where the window manager would put it.
    if (!event->spontaneous())
        dialogs::centre(this);
    // m_opened is set before anything can fail, so a refused or failed open is not retried when
    // the window is hidden and shown again.
    if (m_opened)
        return;
    m_opened = true;
    try {
        // A refusal means the operator lacks bz16. m_operators then stays closed, and the dialog
        // offers only 全体人员.
        if (const QString refusal = open_usage_log(m_log, m_condition); !refusal.isEmpty()) {
            show_info(refusal);
            return;
        }
        m_operators.open();
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
}

void Tsjlog::runDialog(int mode) {
    // This must come before Tsjlog1 is made, because its constructor copies sys().open_mode as its
    // mode: 1 filters and 2 deletes.
    sys().open_mode = quint16(mode);
    QStringList names;
    // When the operator list never opened, names stays empty.
    if (m_operators.isOpen())
        for (int row = 0; row < m_operators.recordCount(); ++row)
            names << m_operators.valueAt(row, m_operators.fieldIndex(QStringLiteral("name"))).toString();
    Tsjlog1 dialog(
        names, [this](int m, const UsageLogCondition& condition) { applyCondition(m, condition); }, this);
    dialogs::exec(&dialog);
}

void Tsjlog::Button1Click() {
    runDialog(1);
}
void Tsjlog::Button2Click() {
    runDialog(2);
}

void Tsjlog::applyCondition(int mode, const UsageLogCondition& condition) {
    // Deleting does not change what the list is filtered by.
    const UsageLogCondition shown = mode == 2 ? m_condition : condition;
    try {
        QString refusal;
        // A refused delete sets refusal, so the reopen below is skipped.
        if (mode == 2)
            refusal = delete_usage_log(dm1->ADOConnection1, condition);
        if (refusal.isEmpty())
            refusal = open_usage_log(m_log, shown);
        if (!refusal.isEmpty()) {
            show_info(refusal);
            return;
        }
        // This is stored only after the reopen succeeds, so the catch below can restore the
        // previous list.
        m_condition = shown;
    } catch (const db::Error& e) {
        show_db_error(e, this);
        // The list goes back to the rows it showed before.
        try {
            // An error here is swallowed, so only the first error box shows. The list may then
            // stay closed.
            open_usage_log(m_log, m_condition);
        } catch (const db::Error&) {
        }
    }
}

void Tsjlog::BitBtn1Click() {
    // With the list closed (refused) or empty, nothing is printed.
    if (!m_log.isOpen() || m_log.isEmpty())
        return;
    print_dataset(&m_log, QStringLiteral("sjlog"));
}
