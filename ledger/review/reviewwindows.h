#pragma once
// Makes the review and posting windows known to the form factory, with the
// review list's built-in print template and the menu's review reversal.

void register_review_windows();

// The review reversal of the menu (反复核): asks, clears the review of every
// reviewed, unposted line of the current period and tells the outcome.
void unreview_current_period();
