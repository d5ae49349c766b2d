#pragma once
// Registers every window class and in-place function of the program with the
// form factory; each subsystem adds its own here as its windows arrive.
void register_windows();
