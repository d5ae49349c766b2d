#pragma once
// Registers the base-data windows of the general ledger with the form
// factory, and the built-in template of the chart list.
void register_ledger_base_windows();
