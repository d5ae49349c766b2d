/*
 * Shows the operators as a one-column grid of names, editable in place, beside buttons for adding,
 * changing, deleting and clearing a password. The window wraps an OperatorList that owns the
 * query; the grid's model reads that query, and the list does the checks and writes. Before a
 * button acts, a pending in-place edit is posted through the model. Each action then runs inside
 * guarded, which shows a refusal text or a database error. Adding and changing set sys().open_mode
 * to 1 or 2 and open the Tczyxx1 dialog on the same list.
 */
#include "core/czyxx.h"

#include "core/buttons.h"
#include "core/czyxx1.h"
#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/syspublic.h"
#include "platform/db/dataset_model.h"
#include "platform/dialogs/dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The name column of the list: edited in place like the dialog edits it,
// except on the administrator's row, and never to a name the rules refuse.
class OperatorNameModel : public db::DatasetModel {
public:
    // The model works directly on the list's query, so the grid and the list share one current
    // row.
    OperatorNameModel(OperatorList* list, QObject* parent)
        : db::DatasetModel(&list->query(), parent), m_list(list) {}

    // The administrator's row loses only its editable flag; it can still be selected.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = db::DatasetModel::flags(index);
        if (m_list->isAdministratorRow(index.row()))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // Checked here as well as in flags, since setData can be called without a view's editor.
        if (role == Qt::EditRole && !(flags(index) & Qt::ItemIsEditable))
            return false;
        if (role == Qt::EditRole) {
            // checkName gives an empty string for an acceptable name and the refusal text
            // otherwise; a refused name leaves the row unchanged.
            if (const QString bad = OperatorList::checkName(value.toString()); !bad.isEmpty()) {
                show_info(bad);
                return false;
            }
        }
        return db::DatasetModel::setData(index, value, role);
    }

private:
    OperatorList* m_list;
};

} // namespace

Tczyxx::Tczyxx(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_list(&dm1->ADOConnection1) {
    setWindowTitle(QStringLiteral("操作员及授权"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_model = new OperatorNameModel(&m_list, this);
    m_model->setCaption(QStringLiteral("name"), QStringLiteral("操作员姓名"));
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    // Keeps the model's current row in step with the grid's selection, so the buttons act on the
    // row the user picked.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, m_model,
            [this](const QModelIndex& index) { m_model->setCurrentRow(index.row()); });
    // Only the name is shown; the columns follow the query once it is open.
    connect(&m_list.query(), &db::Query::opened, this, [this] {
        // Hides every column but name; this runs on each open, since the columns are only known
        // then.
        for (int c = 0; c < m_model->columnCount(); ++c)
            m_grid->setColumnHidden(c, c != m_model->columnOf(QStringLiteral("name")));
    });

    auto* buttons = new QVBoxLayout;
    auto addButton = [&](const char* name, const char* caption, void (Tczyxx::*slot)()) {
        connect(add_button(this, buttons, name, caption), &QPushButton::clicked, this, slot);
    };
    addButton("Button1", "增加", &Tczyxx::Button1Click);
    addButton("Button2", "修改", &Tczyxx::Button2Click);
    addButton("Button3", "删除", &Tczyxx::Button3Click);
    addButton("Button4", "取消密码", &Tczyxx::Button4Click);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(360, 300);
}

// Discards unwritten in-place edits and closes the query, as closeEvent does; this also covers
// destruction without a close event.
Tczyxx::~Tczyxx() {
    m_list.discard();
    m_list.close();
}

// work returns a refusal text, empty when it went ahead. Only db::Error is caught here; anything
// else goes on to the application's handler.
template <typename Work> void Tczyxx::guarded(Work work) {
    try {
        if (const QString refusal = work(); !refusal.isEmpty())
            show_info(refusal);
    } catch (const db::Error& e) {
        show_db_error(e, this);
    }
}

void Tczyxx::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // In the middle of the screen, not where the window manager would put it.
    if (!event->spontaneous())
        dialogs::centre(this);
    // The list is opened on the first show only; showing the window again after hiding it does not
    // reload it.
    if (m_opened)
        return;
    m_opened = true;
    guarded([this] { return m_list.open(); });
}

void Tczyxx::closeEvent(QCloseEvent* event) {
    // Names edited in place and not yet written are lost with the window.
    m_list.discard();
    m_list.close();
    QWidget::closeEvent(event);
}

void Tczyxx::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tczyxx::runEditor() {
    // Runs modally on m_list's current row, which add or change has already put into insert or
    // edit.
    Tczyxx1 editor(&m_list, this);
    dialogs::exec(&editor);
}

void Tczyxx::Button1Click() {
    // Writes a pending in-place name edit before the list moves to a new row.
    m_model->post();
    guarded([this] {
        const QString refusal = m_list.add();
        if (refusal.isEmpty()) {
            // open_mode tells the dialog its mode: 1 enables the password box and makes confirm
            // treat the row as new.
            sys().open_mode = 1;
            runEditor();
        }
        return refusal;
    });
}

void Tczyxx::Button2Click() {
    // An empty list has nothing to change; the button does nothing and shows no message.
    if (m_list.query().isEmpty())
        return;
    m_model->post();
    guarded([this] {
        // refuseChange is asked before change, so a refused row is never put into edit.
        const QString refusal = m_list.refuseChange();
        if (refusal.isEmpty()) {
            m_list.change();
            sys().open_mode = 2;
            runEditor();
        }
        return refusal;
    });
}

void Tczyxx::Button3Click() {
    confirmAndWrite(m_list.refuseDelete(), QStringLiteral("确实要删除吗?"), &OperatorList::deleteCurrent);
}

void Tczyxx::Button4Click() {
    confirmAndWrite(m_list.refuseClearPassword(), QStringLiteral("确实要取消吗?"),
                    &OperatorList::clearPassword);
}

void Tczyxx::confirmAndWrite(const QString& refusal, const QString& question,
                             QString (OperatorList::*write)()) {
    // An empty list returns silently. Otherwise a refusal is shown without asking, and on No
    // nothing is written. write returns its own refusal text, which guarded shows.
    if (m_list.query().isEmpty())
        return;
    m_model->post();
    guarded([&] {
        if (!refusal.isEmpty())
            return refusal;
        // The same confirmDelete caption heads both questions; No yields an empty string, so no
        // message follows.
        return dialogs::confirmWarning(nullptr, dialogs::captions::confirmDelete, question)
                   ? (m_list.*write)()
                   : QString();
    });
}
