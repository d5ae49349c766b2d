/*
 * Lists every disposal from gdzc_jc in date and card-number order, with two lookup fields that
 * fill in the card's name from the cards query and the decrease method's name from the methods
 * query. The constructor builds the three queries, a read-only model and the grid. The first show
 * requested by the program calls FormShow, which reopens all three queries. Adding and changing go
 * through edit, which sets sys().open_mode before opening the Tgdzc_jc1 editor and, once it is
 * accepted, reloads the list on the saved number. Deleting and changing first read the stored
 * disposal again and ask the refusal checks.
 */
#include "assets/gdzc_jc.h"

#include "assets/assetlist.h"
#include "assets/assettemplates.h"
#include "assets/codetables.h"
#include "assets/disposals.h"
#include "assets/gdzc_jc1.h"
#include "assets/gdzc_kp2.h"
#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "ledger/base/modalwindow.h"
#include "ledger/books/bookpattern.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace assets;

Tgdzc_jc::Tgdzc_jc(db::Connection* connection, QWidget* parent)
    : QDialog(parent), m_connection(connection ? *connection : dm1->ADOConnection1) {
    setWindowTitle(QStringLiteral("固定资产减少"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Closing destroys the window, and with it the queries, model and grid, which are all its
    // children.
    setAttribute(Qt::WA_DeleteOnClose);
    m_cards = new db::Query(&m_connection, this);
    m_cards->setSql(QStringLiteral("select gzbh, gzmc from gdzc_kp order by gzbh"));
    m_methods = new db::Query(&m_connection, this);
    m_methods->setSql(QStringLiteral("select zjbm, zjmc from gdzc_zjfs where fs = :fs order by zjbm"));
    ADOQuery1 = new db::Query(&m_connection, this);
    ADOQuery1->setSql(QStringLiteral("select * from gdzc_jc order by rq, gzbh"));
    // reload reopens m_cards and m_methods before ADOQuery1, so both lookup sources are current
    // whenever the disposals are read.
    ADOQuery1->addLookupField(QStringLiteral("gzmc"), QStringLiteral("gzbh"), m_cards, QStringLiteral("gzbh"),
                              QStringLiteral("gzmc"));
    ADOQuery1->addLookupField(QStringLiteral("zjmc"), QStringLiteral("zjbm"), m_methods,
                              QStringLiteral("zjbm"), QStringLiteral("zjmc"));
    m_model = new db::DatasetModel(ADOQuery1, this);
    // The model and the grid are both read-only; rows change only through edit and Button2Click.
    m_model->setReadOnly(true);
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(m_model);
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setRowSelect(true);
    using namespace controls;
    dxDBGrid1->addColumn(textColumn(QStringLiteral("gzbh"), QStringLiteral("固资编号"), 90));
    dxDBGrid1->addColumn(textColumn(QStringLiteral("gzmc"), QStringLiteral("固资名称"), 150));
    dxDBGrid1->addColumn(dateColumn(QStringLiteral("rq"), QStringLiteral("减少日期"), 100));
    dxDBGrid1->addColumn(textColumn(QStringLiteral("zjmc"), QStringLiteral("减少方式"), 100));
    dxDBGrid1->addColumn(amountColumn(QStringLiteral("qlsr"), QStringLiteral("清理收入"), 100));
    dxDBGrid1->addColumn(amountColumn(QStringLiteral("qlfy"), QStringLiteral("清理费用"), 100));
    dxDBGrid1->addColumn(textColumn(QStringLiteral("bz"), QStringLiteral("备注"), 160));
    connect(dxDBGrid1, &controls::DBGrid::rowDoubleClicked, this, &Tgdzc_jc::dxDBGrid1DblClick);

    lay_out_asset_list(this, dxDBGrid1, &QWidget::close);
    resize(820, 420);
}

void Tgdzc_jc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored. It leaves the list and its current row as they are; only a show made by the
    // program rereads them.
    if (!event->spontaneous())
        FormShow();
}

void Tgdzc_jc::FormShow() {
    try {
        reload(QString());
    } catch (const db::Error& e) {
        show_db_error(e);
    }
}

void Tgdzc_jc::reload(const QString& number) {
    // The methods are reopened with fs bound to kind::decrease, so only decrease methods feed the
    // zjmc lookup. The cards are reopened too, so a card added elsewhere gets its name.
    m_methods->close();
    m_methods->setParam(QStringLiteral("fs"), kind::decrease);
    m_methods->open();
    m_cards->close();
    m_cards->open();
    ADOQuery1->close();
    ADOQuery1->open();
    // With an empty number, the current row stays wherever open leaves it.
    if (!number.isEmpty())
        ADOQuery1->locate(QStringLiteral("gzbh"), number);
}

// Mode 1 adds a disposal and leaves stored empty. Mode 2 rereads the current row's disposal by its
// card number, so the editor gets the database's copy. If that disposal has gone, the list is
// reloaded and no editor opens; if disposal_change_refusal returns text, that text is shown and no
// editor opens.
void Tgdzc_jc::edit(int mode) {
    std::optional<Disposal> stored;
    try {
        if (mode == 2) {
            stored = read_disposal(m_connection, ADOQuery1->asString(QStringLiteral("gzbh")));
            if (!stored) {
                reload(QString());
                return;
            }
            const QString refused = disposal_change_refusal(m_connection, *stored);
            if (!refused.isEmpty()) {
                show_info(refused);
                return;
            }
        }
        // This must be set before the editor is shown, because its FormShow reads open_mode. It
        // only picks mode 2 when a stored disposal is also passed.
        sys().open_mode = quint16(mode);
        Tgdzc_jc1 editor(m_connection, stored, this);
        // The editor is still alive here, so its fields can be read after it closes. The number is
        // trimmed before it is located.
        if (editor.showModal() == QDialog::Accepted)
            reload(editor.disposal().gzbh.trimmed());
    } catch (const db::Error& e) {
        show_db_error(e);
    }
}

void Tgdzc_jc::Button4Click() {
    edit(1);
}

void Tgdzc_jc::Button1Click() {
    // With no rows there is no card number to read, so nothing opens.
    if (ADOQuery1->isEmpty())
        return;
    edit(2);
}

void Tgdzc_jc::Button2Click() {
    if (ADOQuery1->isEmpty())
        return;
    // The refusal check comes before the confirmation, so the user is never asked about a deletion
    // that would be refused. delete_disposal can still refuse; its text is shown and the list is
    // reloaded either way.
    try {
        const std::optional<Disposal> stored =
            read_disposal(m_connection, ADOQuery1->asString(QStringLiteral("gzbh")));
        if (!stored) {
            reload(QString());
            return;
        }
        if (const QString refused = disposal_delete_refusal(m_connection, *stored); !refused.isEmpty()) {
            show_info(refused);
            return;
        }
        if (!dialogs::confirmWarning(this, dialogs::captions::confirmDelete, QStringLiteral("确实要删除吗?")))
            return;
        if (const QString refused = delete_disposal(m_connection, *stored); !refused.isEmpty())
            show_info(refused);
        // Reloading even after a refusal makes the list show what the database holds.
        reload(QString());
    } catch (const db::Error&) {
        // Undone whole, as the save is.
    }
}

void Tgdzc_jc::Button3Click() {
    if (ADOQuery1->isEmpty())
        return;
    print_dataset(ADOQuery1, QStringLiteral("gdzc_jc"));
}

void Tgdzc_jc::dxDBGrid1DblClick() {
    if (ADOQuery1->isEmpty())
        return;
    // Shows the row's card in the read-only card view, on this window's connection.
    show_asset_card(ADOQuery1->asString(QStringLiteral("gzbh")), &m_connection, this);
}
