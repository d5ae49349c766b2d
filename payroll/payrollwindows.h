#pragma once
// Registers the payroll windows with the form factory and their built-in
// print templates.
void register_payroll_windows();
