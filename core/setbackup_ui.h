#pragma once
// The main window's 数据备份 and 数据恢复: questions, file dialogs, the wait
// window, the messages and the usage-log rows around setbackup.

// 数据备份 (MenuItem63).
void MenuItem63Click();
// 数据恢复 (MenuItem64).
void MenuItem64Click();

// After the set was replaced: the settings of the restored `ztxx` into the
// login state, the logged-in operator looked up again in the restored
// operators (the operator login runs when it is gone), the status bar.
void reread_after_restore();
