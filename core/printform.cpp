/*
 * Runs the print service dialog: a grid over the report rows stored for one form key, with buttons
 * that load the current row's template into the report engine to print, preview, design, import,
 * export or delete it. Each visit goes through run(). FormShow snapshots the print request from
 * sys(), freezes the caller's data set and opens the list, seeding an empty list with a built-in
 * template. FormClose puts the caller's cursor back, drops a laid-out template, renumbers ids and
 * applies the batched changes. print_dataset and print_rows fill in the request and the data
 * source before each visit.
 */
#include "core/printform.h"

#include "core/dm1pas.h"
#include "core/errorbox.h"
#include "core/formfactory.h"
#include "core/syspublic.h"
#include "platform/controls/dbgrid.h"
#include "platform/controls/pushbuttons.h"
#include "platform/db/dataset_model.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSystemTemplate = QStringLiteral("系统提供模板");
}

Tprintform::Tprintform(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("打印预览"));
    // Batch-optimistic, so appends, edits and deletes stay local until applyUpdates in FormClose.
    // dm1 may be null here; FormShow sets the connection again at every show.
    m_list = new db::Query(dm1 ? &dm1->ADOConnection1 : nullptr, this);
    m_list->setLockType(db::LockType::BatchOptimistic);
    m_list->setSql(QStringLiteral("select * from report where form=:form order by id"));
    m_model = new db::DatasetModel(m_list, this);

    auto* layout = new QHBoxLayout(this);
    dxDBGrid1 = new controls::DBGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setModel(m_model);
    dxDBGrid1->addColumn(controls::textColumn(QStringLiteral("reportname"), QStringLiteral("报表名称"), 300));
    dxDBGrid1->setReadOnly(true);
    dxDBGrid1->setRowSelect(true);
    layout->addWidget(dxDBGrid1, 1);

    auto* buttons = new QVBoxLayout;
    // Each button runs its slot and then gives the focus back to the grid; autoDefault is off on
    // every button, and only BitBtn3 is made the dialog's default.
    auto add = [this, buttons](QPushButton*& b, const char* name, const char* caption,
                               void (Tprintform::*slot)()) {
        b = controls::addButton(this, buttons, QString::fromUtf8(caption), QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, slot] {
            (this->*slot)();
            dxDBGrid1->setFocus();
        });
    };
    add(BitBtn3, "BitBtn3", "  打印", &Tprintform::BitBtn3Click);
    add(BitBtn4, "BitBtn4", "  预览", &Tprintform::BitBtn4Click);
    add(DesignBtn, "DesignBtn", "设计报表", &Tprintform::DesignBtnClick);
    add(Button3, "Button3", "从文件导入", &Tprintform::Button3Click);
    add(Button4, "Button4", "导出为文件", &Tprintform::Button4Click);
    add(BitBtn2, "BitBtn2", "删除", &Tprintform::BitBtn2Click);
    BitBtn3->setDefault(true);
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects too
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    resize(480, 360);
}

Tprintform::~Tprintform() = default;

void Tprintform::run() {
    FormShow();
    dialogs::exec(this);
    FormClose();
}

void Tprintform::FormShow() {
    const SysPublic& s = sys();
    // Taken before the caller's controls are disabled, so FormClose can put the caller's cursor
    // back where it was.
    m_callerRow = RMDBDataSet1.currentRow();
    if (db::Query* q = RMDBDataSet1.query())
        q->disableControls();
    m_formKey = s.print_form_key;
    // Clamped to 0..5 to fit the five-slot arrays; all five names and values are copied, but
    // set_para uses only the first m_count of them.
    m_count = qBound(0, s.print_param_count, 5);
    for (int i = 0; i < 5; ++i) {
        m_names[i] = s.print_param_name[i];
        m_values[i] = s.print_param_value[i];
    }
    m_list->setConnection(dm1 ? &dm1->ADOConnection1 : nullptr);
    m_list->close();
    m_list->setParam(QStringLiteral("form"), m_formKey);
    m_list->open();
    // A form key nobody has designed for yet starts with its built-in list.
    m_laidOutRow = db::Bookmark();
    if (m_list->isEmpty()) {
        // A laid-out template wins over a fixed default. Only the laid-out row is bookmarked for
        // dropping at close; a default row is stored by the write-back.
        if (auto t = laidOutTemplate(m_formKey, shownColumns)) {
            m_engine.setTemplate(*t);
            appendTemplate(kSystemTemplate);
            m_laidOutRow = m_list->bookmark();
        } else if (auto d = defaultTemplate(m_formKey)) {
            m_engine.setTemplate(*d);
            appendTemplate(kSystemTemplate);
        }
    }
    m_list->first();
    // The grid's current row follows the query cursor, which is now on the first template.
    m_model->setCurrentRow(m_list->currentIndex());
}

bool Tprintform::FormClose() {
    if (db::Query* q = RMDBDataSet1.query()) {
        RMDBDataSet1.restoreCurrentRow(m_callerRow);
        q->enableControls();
    }
    // With the list not open there is nothing to write back, which counts as success.
    if (!m_list->isOpen())
        return true;
    // A template laid out for this visit's columns would misprint another's.
    if (m_laidOutRow.isValid()) {
        // Deleted before the renumbering, so the remaining ids close up without a gap.
        m_list->gotoBookmark(m_laidOutRow);
        m_list->deleteRecord();
    }
    m_laidOutRow = db::Bookmark();
    try {
        // Ids follow the list's present order: 1, 2, 3 ...
        int position = 0;
        // Ids become positions in the present order; for example, ids 3, 5, 7 become 1, 2, 3, and
        // a null id is always given its position.
        for (m_list->first(); !m_list->eof(); m_list->next()) {
            ++position;
            if (m_list->asInt(QStringLiteral("id")) != position || m_list->isNull(QStringLiteral("id")))
                m_list->setValue(QStringLiteral("id"), position);
            m_list->post();
        }
        // Sends every batched append, edit, delete and renumbering at once; when it throws, the
        // list is left open and unposted changes are dropped at the next show.
        m_list->applyUpdates();
    } catch (const db::Error& e) {
        // The list stays open; the next show reopens it and drops the changes.
        show_db_error(e, this);
        return false;
    }
    // Closed only after a successful apply, so a failed write-back keeps its state open for the
    // error path.
    m_list->close();
    return true;
}

void Tprintform::reportError(const QString& text) {
    show_error(text, this);
}

bool Tprintform::loadCurrent() {
    QString error;
    // Loads the report bytes of the current row into the engine; on failure the engine's own error
    // text is shown.
    if (!m_engine.load(m_list->asBytes(QStringLiteral("report")), &error)) {
        reportError(error);
        return false;
    }
    return true;
}

void Tprintform::set_para() {
    // Values are plain text: the engine prints them as they are and never
    // evaluates them, so no quoting is needed.
    m_engine.clearVariables();
    // Variables are cleared first, so names from an earlier request do not linger. The set name is
    // always set, then parameters from slot 5 down to 1, but only those below m_count: with
    // m_count 2, m_names[1] is set and then m_names[0].
    m_engine.setVariable(QStringLiteral("帐套名称"), sys().set_name);
    for (int i = 5; i >= 1; --i)
        if (m_count >= i)
            m_engine.setVariable(m_names[i - 1], m_values[i - 1]);
}

QString Tprintform::tempFolder() const {
    // Made on first use; where the program folder cannot take it, the
    // dialogs start in the program folder itself.
    const QString folder = QDir(sys().exe_dir).filePath(QStringLiteral("temp"));
    // mkpath succeeds whether the folder already existed or was just made.
    return QDir().mkpath(folder) ? folder : sys().exe_dir;
}

void Tprintform::appendTemplate(const QString& name) {
    // Stores the engine's current template under this visit's form key; it is posted to the batch
    // and written only at close.
    m_list->append();
    m_list->setValue(QStringLiteral("reportname"), name);
    m_list->setValue(QStringLiteral("report"), m_engine.save());
    m_list->setValue(QStringLiteral("form"), m_formKey);
    m_list->post();
}

void Tprintform::BitBtn3Click() {
    if (m_list->isEmpty() || !loadCurrent())
        return;
    set_para();
    m_engine.setDataSource(&RMDBDataSet1);
    QString error;
    // A false result with no error text shows nothing.
    if (!m_engine.print(this, &error) && !error.isEmpty())
        reportError(error);
}

void Tprintform::BitBtn4Click() {
    if (m_list->isEmpty() || !loadCurrent())
        return;
    set_para();
    m_engine.setDataSource(&RMDBDataSet1);
    m_engine.preview(this);
}

void Tprintform::DesignBtnClick() {
    m_engine.setDataSource(&RMDBDataSet1);
    // With no stored template, design starts from a blank engine, and the result is added under
    // the built-in name only once the operator confirms.
    if (m_list->isEmpty()) {
        m_engine.clear();
        m_engine.setFileName(kSystemTemplate);
        set_para();
        m_engine.design(this);
        if (ask_confirm(QStringLiteral("再次确认，是否保存修改?")))
            appendTemplate(kSystemTemplate);
        return;
    }
    if (!loadCurrent())
        return;
    set_para();
    m_engine.setFileName(m_list->asString(QStringLiteral("reportname")));
    m_engine.design(this);
    if (ask_yes_no(QStringLiteral("再次确认，是否保存修改?    "))) {
        // A saved design is the operator's own, kept like any other.
        if (m_list->bookmark() == m_laidOutRow)
            m_laidOutRow = db::Bookmark();
        m_list->edit();
        m_list->setValue(QStringLiteral("report"), m_engine.save());
        m_list->post();
    }
}

void Tprintform::Button3Click() {
    const QString path = dialogs::openFileName(this, QString(), tempFolder(),
                                               QStringLiteral("Report Files|*.rep|All Files|*.*"));
    if (path.isEmpty())
        return;
    QString error;
    if (!m_engine.loadFile(path, &error)) {
        reportError(QStringLiteral("这不是完好的报表模板文件，未能导入。\n") + error);
        return;
    }
    const QString file = QFileInfo(path).fileName();
    // The name is cut at the first dot: "monthly.v2.rep" becomes "monthly". The template was
    // already loaded into the engine, and appendTemplate stores the engine's content.
    const qsizetype dot = file.indexOf(u'.');
    appendTemplate(dot < 0 ? file : file.left(dot));
}

void Tprintform::Button4Click() {
    // Export needs a current row with a non-null report.
    if (m_list->isEmpty() || m_list->isNull(QStringLiteral("report")))
        return;
    const QString suggested = QDir(tempFolder()).filePath(m_list->asString(QStringLiteral("reportname")));
    const QString path = dialogs::saveFileName(this, QString(), suggested,
                                               QStringLiteral("Report Files |*.rep"), QStringLiteral("rep"));
    // The template is loaded only after a path was chosen, so cancelling the dialog leaves the
    // engine untouched.
    if (path.isEmpty() || !loadCurrent())
        return;
    QString error;
    if (!m_engine.saveFile(path, &error)) {
        reportError(error);
        return;
    }
    show_info(QStringLiteral("导出完毕!"));
}

void Tprintform::BitBtn2Click() {
    if (m_list->isEmpty())
        return;
    if (!ask_confirm(QStringLiteral("确定要删除所选择的报表吗?    ")))
        return;
    // Clearing the bookmark keeps FormClose from going to a row that is already deleted.
    if (m_list->bookmark() == m_laidOutRow)
        m_laidOutRow = db::Bookmark();
    m_list->deleteRecord();
}

// --- the print request of a window: one visit of the service ---------------------------

namespace {

// Null when the automatic window is missing or is not a Tprintform; the callers then return
// without printing.
Tprintform* printService() {
    return qobject_cast<Tprintform*>(formfactory::autoWindow(QStringLiteral("Tprintform")));
}

void setPrintRequest(const QString& formKey, const PrintParameters& parameters) {
    SysPublic& s = sys();
    s.print_form_key = formKey;
    // Capped at the array size, so parameters beyond it are dropped; slots past the count keep
    // older values, which set_para ignores.
    s.print_param_count = qint32(qMin(parameters.size(), qsizetype(s.print_param_name.size())));
    for (int i = 0; i < s.print_param_count; ++i) {
        s.print_param_name[std::size_t(i)] = parameters[i].first;
        s.print_param_value[std::size_t(i)] = parameters[i].second;
    }
}

} // namespace

void print_dataset(db::Query* data, const QString& formKey, const PrintParameters& parameters,
                   const QList<ListColumn>& shown) {
    // The request is written into sys() before the window is looked up, so it is set even when no
    // print window exists.
    setPrintRequest(formKey, parameters);
    Tprintform* form = printService();
    if (!form)
        return;
    // The print holds every row of the list, also those still coming.
    if (data)
        data->fetchAll();
    // Setting a query also clears any rows left over from an earlier print_rows.
    form->RMDBDataSet1.setQuery(data);
    form->shownColumns = shown;
    form->run();
}

void print_rows(report::DataSource* rows, const QString& formKey, const PrintParameters& parameters,
                const QList<ListColumn>& shown) {
    setPrintRequest(formKey, parameters);
    Tprintform* form = printService();
    if (!form)
        return;
    form->RMDBDataSet1.setRows(rows);
    form->shownColumns = shown;
    form->run();
    // The rows stay the caller's and are unhooked after the visit; print_dataset leaves its query
    // set until the next request replaces it.
    form->RMDBDataSet1.setRows(nullptr);
}
