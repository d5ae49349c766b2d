/*
 * Builds the data module: two connections and seven named queries, each a child of the module. The
 * first module made is published through the global dm1. It also installs the schema-driven
 * resolver that tells the data layer which columns hold money or rates. table_fields turns a
 * schema table into field descriptions for rows made in memory.
 */
#include "core/dm1pas.h"

#include "core/schema/schema.h"
#include "platform/db/kinds.h"

// Set by the first Tdm1 constructed and cleared only by that same instance's destructor, so a
// second module never replaces it.
Tdm1* dm1 = nullptr;

namespace {

// Amounts and rates come out of the data layer as Money and Rate for every
// column the schema stores that way, per table where a name is ambiguous.
void installSchemaKinds() {
    db::ColumnKinds::global().setResolver(
        [](const QString& table, const QString& column) -> std::optional<db::Kind> {
            // An empty table name means the caller knows only the column, so the column-only
            // lookup is used; otherwise the table-qualified lookup settles a name that means
            // different things in different tables.
            const schema::ValueKind k =
                table.isEmpty() ? schema::valueKind(column) : schema::valueKind(table, column);
            switch (k) {
            case schema::ValueKind::Money:
                return db::Kind::Money;
            case schema::ValueKind::Rate:
                return db::Kind::Rate;
            case schema::ValueKind::Plain:
                break;
            }
            // Plain columns, and any kind not matched above, give the data layer no kind.
            return std::nullopt;
        });
}

} // namespace

Tdm1::Tdm1(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("dm1"));
    installSchemaKinds();
    ADOConnection2.setConnectTimeout(6);

    // Each query is parented to the module and named after its member, so it can be found by name
    // among the module's children.
    auto make = [this](db::Connection* c, db::LockType lock, const char* name) {
        auto* q = new db::Query(c, this);
        q->setObjectName(QString::fromLatin1(name));
        q->setLockType(lock);
        return q;
    };
    using enum db::LockType;
    ADOQuerymxkm = make(&ADOConnection1, BatchOptimistic, "ADOQuerymxkm");
    ADOQueryhl = make(&ADOConnection1, BatchOptimistic, "ADOQueryhl");
    ADOQueryhl->setSql(QStringLiteral("select * from  moneyhl where name=:name"));
    ADOQuerybb = make(&ADOConnection1, BatchOptimistic, "ADOQuerybb");
    ADOQuerybf = make(&ADOConnection2, BatchOptimistic, "ADOQuerybf");
    ADOQuerylog = make(&ADOConnection1, ReadOnly, "ADOQuerylog");
    ADOQueryitembm = make(&ADOConnection1, ReadOnly, "ADOQueryitembm");
    ADOQueryitembm->setSql(QStringLiteral("select * from iteminfo order by itembm"));
    ADOQuerycount = make(&ADOConnection1, ReadOnly, "ADOQuerycount");
    ADOQuerycount->setSql(QStringLiteral("select * from accountcount where kjnf=:kjnf order by itembm"));
    if (!dm1)
        dm1 = this;
}

// Member connections are destroyed right after this body runs, while QObject deletes its children
// only later, in its own destructor; deleting the queries here keeps them from outliving their
// connections.
Tdm1::~Tdm1() {
    // The queries are children and go first; they must not outlive the
    // connections they point to.
    qDeleteAll(findChildren<db::Query*>(Qt::FindDirectChildrenOnly));
    if (dm1 == this)
        dm1 = nullptr;
}

std::vector<db::FieldInfo> table_fields(QStringView table) {
    std::vector<db::FieldInfo> fields;
    const schema::TableDef* def = schema::findTable(table);
    if (!def)
        return fields;
    // Fields follow the schema's column order. Small and Int share one integer field, BigInt and
    // Identity become 64-bit integers, and a kind that no case names adds no field.
    for (const schema::ColumnDef& c : def->columns) {
        switch (c.kind) {
        case schema::Kind::Text:
            fields.push_back(db::textField(c.name));
            break;
        case schema::Kind::Small:
        case schema::Kind::Int:
            fields.push_back(db::integerField(c.name));
            break;
        case schema::Kind::BigInt:
        case schema::Kind::Identity:
            fields.push_back({c.name, QMetaType::LongLong});
            break;
        case schema::Kind::Money:
            fields.push_back(db::moneyField(c.name));
            break;
        case schema::Kind::Rate:
            fields.push_back(db::rateField(c.name));
            break;
        case schema::Kind::Date:
            fields.push_back(db::dateField(c.name));
            break;
        case schema::Kind::DateTime:
            fields.push_back(db::dateTimeField(c.name));
            break;
        case schema::Kind::Blob:
            fields.push_back({c.name, QMetaType::QByteArray});
            break;
        }
    }
    return fields;
}
