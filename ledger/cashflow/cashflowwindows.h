#pragma once
// Registers the cash-flow windows with the form factory: the split window
// (with the rule of the main menu's 现金流量初值 as its guard), the working
// paper and its conditions, and the item tree with its dialog.
void register_cashflow_windows();
