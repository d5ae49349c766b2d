/*
 * Lists the cards in number order whose zxyf is 0 or at least the current period; the period is
 * bound again on each reload. Adding and changing open the Tgdzc_kp1 editor after setting
 * sys().open_mode, and the list is reloaded on the saved number only when the editor reports one.
 * Deleting is refused for a card with records, and also when delete_card returns text. Database
 * errors in deletion go to show_save_error.
 */
#include "assets/gdzc_kp.h"

#include "assets/assetlist.h"
#include "assets/assettemplates.h"
#include "assets/cards.h"
#include "assets/gdzc_kp1.h"
#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/printservice.h"
#include "core/syspublic.h"
#include "platform/controls/dbgrid.h"
#include "platform/db/dataset_model.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tgdzc_kp::Tgdzc_kp(db::Connection* connection, QWidget* parent)
    : ModalWindow(parent), m_connection(connection ? *connection : dm1->ADOConnection1) {
    setWindowTitle(QStringLiteral("固定资产卡片"));
    ADOQuery1 = new db::Query(&m_connection, this);
    // For example, a card with zxyf 0 is always listed, while one whose zxyf is below the current
    // period is left out.
    ADOQuery1->setSql(QStringLiteral("select * from gdzc_kp where zxyf = 0 or zxyf >= :kjny order by gzbh"));
    m_model = new db::DatasetModel(ADOQuery1, this);
    m_model->setReadOnly(true);
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setModel(m_model);
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setRowSelect(true);
    using namespace controls;
    dxDBGrid1->addColumn(textColumn(QStringLiteral("gzbh"), QStringLiteral("固资编号"), 90));
    dxDBGrid1->addColumn(textColumn(QStringLiteral("gzmc"), QStringLiteral("固资名称"), 160));
    dxDBGrid1->addColumn(textColumn(QStringLiteral("ggxh"), QStringLiteral("规格型号"), 120));
    dxDBGrid1->addColumn(amountColumn(QStringLiteral("gzyz"), QStringLiteral("原值"), 110));
    dxDBGrid1->addColumn(dateColumn(QStringLiteral("rq"), QStringLiteral("入帐日期"), 100));
    dxDBGrid1->addColumn(numberColumn(QStringLiteral("yjyf"), QStringLiteral("预计使用月份（工作量）"), 150,
                                      QStringLiteral("0")));
    dxDBGrid1->addColumn(
        numberColumn(QStringLiteral("yjczl"), QStringLiteral("残值率(%)"), 80, QStringLiteral("#.####")));

    lay_out_asset_list(this, dxDBGrid1, &QDialog::reject);
    resize(860, 480);
}

void Tgdzc_kp::FormShow() {
    reload(QString());
}

void Tgdzc_kp::FormClose() {
    // The query is closed when the window closes; FormShow's reload opens it again.
    ADOQuery1->close();
}

void Tgdzc_kp::reload(const QString& number) {
    ADOQuery1->close();
    // The period is bound on every reload, so a change of sys().cur_period shows the next time the
    // list is read.
    ADOQuery1->setParam(QStringLiteral("kjny"), sys().cur_period);
    ADOQuery1->open();
    if (!number.isEmpty())
        ADOQuery1->locate(QStringLiteral("gzbh"), number);
}

void Tgdzc_kp::edit(int mode) {
    sys().open_mode = quint16(mode);
    // The number is taken before the editor opens; a new card gets an empty number.
    const QString number = mode == 2 ? ADOQuery1->asString(QStringLiteral("gzbh")) : QString();
    Tgdzc_kp1 editor(m_connection, number, this);
    editor.showModal();
    // The editor clears savedNumber in its FormShow and sets it only after a save, so the list is
    // reloaded only when something was saved, whatever showModal returned.
    const QString saved = editor.savedNumber();
    if (!saved.isEmpty())
        reload(saved);
}

void Tgdzc_kp::Button4Click() {
    edit(1);
}

void Tgdzc_kp::Button1Click() {
    if (ADOQuery1->isEmpty())
        return;
    edit(2);
}

void Tgdzc_kp::Button2Click() {
    if (ADOQuery1->isEmpty())
        return;
    const QString number = ADOQuery1->asString(QStringLiteral("gzbh"));
    try {
        // Checked before the confirmation, so a card that is in use is never offered for deletion.
        if (assets::card_has_records(m_connection, number)) {
            show_info(assets::card_text::inUse);
            return;
        }
        if (!dialogs::confirmWarning(this, dialogs::captions::confirmDelete, QStringLiteral("确实要删除吗?")))
            return;
        const QString refused = assets::delete_card(m_connection, number);
        if (!refused.isEmpty()) {
            show_info(refused);
            return;
        }
        reload(QString());
    } catch (const db::Error& e) {
        show_save_error(e, this);
    }
}

void Tgdzc_kp::Button3Click() {
    if (ADOQuery1->isEmpty())
        return;
    print_dataset(ADOQuery1, QStringLiteral("gdzc_kp"));
}
