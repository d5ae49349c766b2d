#pragma once
// Registers the windows of the financial report workbooks.
void register_report_windows();
