#pragma once
// Registers the fixed-asset windows with the form factory, with the opening
// rules of the menu as their guards, and the built-in templates of their
// print keys.
void register_assets_windows();
