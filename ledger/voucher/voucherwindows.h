#pragma once
// Makes the voucher form and the line pickers known to the form factory as
// long-lived windows, and the voucher's built-in print template.

void register_voucher_windows();
