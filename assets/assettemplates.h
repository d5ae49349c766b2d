#pragma once
// Printing of the fixed-asset windows: the built-in templates of their
// print keys, and a card as one row for the card template.

#include "assets/cardpages.h"

#include <memory>

namespace db {
class Query;
}

namespace assets {

// The card as one row: the card's columns, the names of its codes (`lbmc`,
// `bmmc`, `zjmc`, `zkmc`) and its net and residual values (`zcjz`, `yjcz`).
std::unique_ptr<db::Query> card_print_rows(db::Connection& connection, const AssetCard& card,
                                           const CardLookups& lookups);
// Prints the card under "gdzc_kp1".
void print_card(db::Connection& connection, const AssetCard& card, const CardLookups& lookups);

// Registers the built-in templates of every fixed-asset print key.
void register_asset_templates();

} // namespace assets
