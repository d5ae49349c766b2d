#pragma once
// Times the books that read the balance rows (the trial balance of a month,
// the general ledger of the whole chart for a year) and the multi-column
// ledger of a summary account with 20 columns for a year, on a set that
// another benchmark has made; prints the medians.

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <array>

// `summary` is an account whose sub-accounts are its following codes in `all`.
void timeBooks(db::Connection& set, const QStringList& all, const QString& summary, int year,
               const std::array<qint32, 6>& levels);
