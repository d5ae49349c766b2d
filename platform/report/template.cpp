/*
 * Holds the lookup tables for band types and paper sizes. kBandNames pairs each band type with the
 * name used in saved templates and a display caption, and three functions search it linearly.
 * allBandTypes and papers return function-local static lists that are built once, on first call.
 */
#include "platform/report/template.h"

namespace report {

namespace {
struct BandName {
    BandType type;
    const char* name;
    const char* caption;
};
// These names are what saveTemplate writes and bandTypeFromName reads back, so renaming one makes
// existing templates unreadable.
const BandName kBandNames[] = {
    {BandType::Title, "title", "报表标题"},
    {BandType::PageHeader, "page-header", "页眉"},
    {BandType::ColumnHeader, "column-header", "栏头"},
    {BandType::GroupHeader, "group-header", "分组头"},
    {BandType::MasterData, "master-data", "主数据"},
    {BandType::GroupFooter, "group-footer", "分组尾"},
    {BandType::ColumnFooter, "column-footer", "栏尾"},
    {BandType::PageFooter, "page-footer", "页脚"},
    {BandType::Summary, "summary", "报表合计"},
};
} // namespace

QString bandTypeName(BandType type) {
    for (const auto& b : kBandNames)
        if (b.type == type)
            return QString::fromLatin1(b.name);
    // Returns an empty string for a type missing from the table.
    return QString();
}

QString bandTypeCaption(BandType type) {
    for (const auto& b : kBandNames)
        if (b.type == type)
            return QString::fromUtf8(b.caption);
    return QString();
}

// The match is exact and case-sensitive; *type is written only when true is returned.
bool bandTypeFromName(const QString& name, BandType* type) {
    for (const auto& b : kBandNames)
        if (name == QLatin1String(b.name)) {
            *type = b.type;
            return true;
        }
    return false;
}

const QList<BandType>& allBandTypes() {
    static const QList<BandType> types{BandType::Title,        BandType::PageHeader, BandType::ColumnHeader,
                                       BandType::GroupHeader,  BandType::MasterData, BandType::GroupFooter,
                                       BandType::ColumnFooter, BandType::PageFooter, BandType::Summary};
    return types;
}

const QList<Paper>& papers() {
    // Upright sizes in tenths of a mm, so A4 is 210 × 297 mm.
    static const QList<Paper> list{
        {QStringLiteral("A4"), 2100, 2970},     {QStringLiteral("A3"), 2970, 4200},
        {QStringLiteral("A5"), 1480, 2100},     {QStringLiteral("B5"), 1760, 2500},
        {QStringLiteral("Letter"), 2159, 2794}, {QStringLiteral("Legal"), 2159, 3556},
    };
    return list;
}

} // namespace report
