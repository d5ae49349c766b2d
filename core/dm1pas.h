#pragma once
// The data module: the two connections every window runs its SQL over and the
// shared queries. One instance (`dm1`) lives from start-up to the end.

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <QObject>
#include <QStringView>

#include <vector>

class Tdm1 : public QObject {
    Q_OBJECT
public:
    explicit Tdm1(QObject* parent = nullptr);
    ~Tdm1() override;

    // The open account set; every multi-table save runs in a transaction here.
    db::Connection ADOConnection1;
    // The server's register database `master`.
    db::Connection ADOConnection2;

    db::Query* ADOQuerymxkm;   // shared scratch query, batch-optimistic
    db::Query* ADOQueryhl;     // default exchange rate of a currency
    db::Query* ADOQuerybb;     // scratch query of the report amount functions
    db::Query* ADOQuerybf;     // backup and restore, on the register connection
    db::Query* ADOQuerylog;    // usage log
    db::Query* ADOQueryitembm; // the chart of accounts held in memory
    db::Query* ADOQuerycount;  // the balance rows of one year held in memory
};

// The one data module of the run (null before start-up made it).
extern Tdm1* dm1;

// The columns of a set table, as the schema stores them, as the fields of
// rows made in memory (a print of rows that are not read, which a template
// may name any column of); empty for a table the schema does not know.
std::vector<db::FieldInfo> table_fields(QStringView table);
