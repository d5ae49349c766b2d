#pragma once
// Which names from the list file the updater may act on. The list file is
// plain text anyone with access to the folder can edit, so a name must stay
// a plain relative name inside the program folder.

#include <QString>

namespace updater {

// Empty when the updater may delete or replace folder/name, else the reason
// it must not. selfName is the updater's own file name.
QString name_refusal(const QString& folder, const QString& name, const QString& selfName);

} // namespace updater
