/*
 * Describes the three asset code tables and gives the operations every table shares: the next free
 * code, the editor's checks, the save and the delete. Each description is built once, on the first
 * call, and is returned by reference, so windows can keep that reference. save_entry and
 * delete_entry check the login right first. They then pass the pending rows to
 * ledger::apply_checked with a callback that repeats the checks, and the text the callback returns
 * becomes their result.
 */
#include "assets/codetables.h"

#include "ledger/base/batch.h"
#include "platform/db/statement.h"

namespace assets {

namespace {

// The default width here is 160, not the struct's 120. Field names are Latin-1 literals and
// captions are UTF-8.
CodeTableColumn column(const char* field, const char* caption, int width = 160) {
    return {QString::fromLatin1(field), QString::fromUtf8(caption), width};
}

} // namespace

const CodeTable& asset_classes() {
    // A function-local static, so the reference returned below stays valid for the whole run and
    // AssetCodeList may hold it.
    static const CodeTable t = [] {
        CodeTable c;
        c.table = QStringLiteral("gdzc_zclb");
        c.codeColumn = QStringLiteral("lbbm");
        c.nameColumn = QStringLiteral("lbmc");
        c.listClass = QStringLiteral("Tgdzc_zclb");
        c.listCaption = QStringLiteral("资产类别");
        c.editorClass = QStringLiteral("Tgdzc_zclb1");
        c.editorCaption = QStringLiteral("类别编辑");
        c.columns = {column("lbmc", "类别名称", 240)};
        c.nameLabel = QStringLiteral("类别名称：");
        c.emptyName = QStringLiteral("请输入类别名称。  ");
        c.duplicateName = QStringLiteral("类别名称重复,请重新输入。");
        // ledger::code_use_refusal asks these in order, so a class used by a card is refused with
        // the card text before the depreciation records are looked at.
        c.deleteGuards = {
            {QStringLiteral("gdzc_kp"), QStringLiteral("lbbm"), QStringLiteral("固资卡片已使用不能删除。  "),
             true},
            {QStringLiteral("gdzc_zjjl"), QStringLiteral("lbbm"), QStringLiteral("折旧已使用不能删除。  "),
             true},
        };
        // Only the asset classes set this; the other two tables keep false.
        c.doubleClickChanges = true;
        return c;
    }();
    return t;
}

const CodeTable& change_methods() {
    static const CodeTable t = [] {
        CodeTable c;
        c.table = QStringLiteral("gdzc_zjfs");
        c.codeColumn = QStringLiteral("zjbm");
        c.nameColumn = QStringLiteral("zjmc");
        // Setting kindColumn makes hasKind() true. The editor then adds a combo box, and
        // entry_refusal accepts only one of the two kinds below.
        c.kindColumn = QStringLiteral("fs");
        c.kinds = {kind::increase, kind::decrease};
        c.listClass = QStringLiteral("Tgdzc_zjfs");
        c.listCaption = QStringLiteral("增减方式");
        c.editorClass = QStringLiteral("Tgdzc_zjfs1");
        c.editorCaption = QStringLiteral("增减方式编辑");
        c.columns = {column("zjmc", "名称"), column("fs", "方式", 80)};
        c.nameLabel = QStringLiteral("名称：");
        c.kindLabel = QStringLiteral("方式：");
        c.emptyName = QStringLiteral("请输入增减方式名称。  ");
        c.emptyKind = QStringLiteral("请输入增加减少方式。  ");
        c.duplicateName = QStringLiteral("增减方式名称重复,请重新输入。");
        c.deleteGuards = {
            {QStringLiteral("gdzc_kp"), QStringLiteral("zjbm"), QStringLiteral("已使用不能删除。  "), true},
        };
        return c;
    }();
    return t;
}

const CodeTable& usage_states() {
    static const CodeTable t = [] {
        CodeTable c;
        c.table = QStringLiteral("gdzc_syzk");
        c.codeColumn = QStringLiteral("zkbm");
        c.nameColumn = QStringLiteral("zkmc");
        c.kindColumn = QStringLiteral("zjbz");
        c.kinds = {kind::depreciated, kind::notDepreciated};
        c.listClass = QStringLiteral("Tgdzc_syzk");
        c.listCaption = QStringLiteral("使用状况");
        c.editorClass = QStringLiteral("Tgdzc_syzk1");
        c.editorCaption = QStringLiteral("使用状况编辑");
        c.columns = {column("zkmc", "名称"), column("zjbz", "方式", 100)};
        c.nameLabel = QStringLiteral("名称：");
        c.kindLabel = QStringLiteral("方式：");
        c.emptyName = QStringLiteral("请输入使用方式名称。  ");
        c.emptyKind = QStringLiteral("请输入是否折旧。     ");
        c.duplicateName = QStringLiteral("使用方式名称重复,请重新输入。");
        c.deleteGuards = {
            {QStringLiteral("gdzc_kp"), QStringLiteral("zkbm"), QStringLiteral("已使用不能删除。  "), true},
        };
        return c;
    }();
    return t;
}

// These are the addresses of the statics, so the pointers stay valid.
QList<const CodeTable*> code_tables() {
    return {&asset_classes(), &change_methods(), &usage_states()};
}

QString next_code(db::Connection& connection, const CodeTable& table) {
    // Read in full rather than cast in SQL: a code that is not a number
    // (typed into an older set) must not fail the statement.
    db::Reader r(connection, QStringLiteral("select %1 from %2").arg(table.codeColumn, table.table));
    // Starting at 0 gives "1" when no code parses. For example, codes "3", " 12" and "A7" give a
    // highest of 12 and the result "13"; negative codes never raise it.
    qint64 highest = 0;
    while (r.next()) {
        bool ok = false;
        const qint64 v = r.text(0).trimmed().toLongLong(&ok);
        if (ok && v > highest)
            highest = v;
    }
    return QString::number(highest + 1);
}

EntryRefusal entry_refusal(db::Connection& connection, const CodeTable& table, const QString& name,
                           const QString& kind, const QString& oldName) {
    // A name of only spaces counts as empty, but the untrimmed name is what key_refusal gets.
    if (name.trimmed().isEmpty())
        return {table.emptyName, EntryField::Name};
    // The kind must equal one of the table's kinds exactly; an empty or unknown kind is refused
    // with the focus on the kind field.
    if (table.hasKind() && !table.kinds.contains(kind))
        return {table.emptyKind, EntryField::Kind};
    return {ledger::key_refusal(connection, table.nameKey(), name, oldName), EntryField::Name};
}

QString save_entry(db::Connection& connection, const CodeTable& table, db::Query& rows,
                   const QString& oldName, const SysPublic& state) {
    if (!state.hasRight(right_flag::assets))
        return kNoRightText;
    // Taken before the callback runs. A row counts as new either by its row state or because the
    // query is still in insert mode.
    const bool adding = rows.rowState() == db::RowState::New || rows.state() == db::EditState::Insert;
    return ledger::apply_checked(connection, {&rows}, [&] {
        // The name is asked again here because another desktop may have stored it since the
        // editor's own check.
        const QString refusal =
            ledger::key_refusal(connection, table.nameKey(), rows.asString(table.nameColumn), oldName);
        if (!refusal.isEmpty())
            return refusal;
        // Only a new row is renumbered, because its code was taken when the row was appended. If
        // another desktop used code 7 in the meantime and 7 is now the highest, the row gets 8.
        if (adding && connection
                              .scalar(QStringLiteral("select count(*) from %1 where %2 = ?")
                                          .arg(table.table, table.codeColumn),
                                      {rows.asString(table.codeColumn)})
                              .toLongLong() > 0)
            rows.setValue(table.codeColumn, next_code(connection, table));
        return QString();
    });
}

ledger::CodeRefusal entry_delete_refusal(db::Connection& connection, const CodeTable& table,
                                         const QString& code) {
    return ledger::code_use_refusal(connection, table.deleteGuards, code);
}

QString delete_entry(db::Connection& connection, const CodeTable& table, db::Query& rows, const QString& code,
                     const SysPublic& state) {
    if (!state.hasRight(right_flag::assets))
        return kNoRightText;
    // The guards run again inside the callback, since a card naming the code may have been saved
    // after the list's deleteRefusal check.
    return ledger::apply_checked(connection, {&rows},
                                 [&] { return entry_delete_refusal(connection, table, code).text; });
}

} // namespace assets
