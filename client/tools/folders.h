#pragma once
// The client's settings folders beside the program ("Column", "System", …)
// and the names of the per-user column layout files kept in "Column".

#include <QString>

namespace sylvar::client {

// The folder of the client program; tests point it at a scratch folder.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// "Column/" + the user's ID in at least four digits + window + grid, without
// an extension: Column/0007frmKhDBGrid1. The layouts are ".int" (as
// designed), ".cur" (the user's) and ".new" (at closing).
QString ColumnFileBase(qint64 userId, const QString& windowName, const QString& gridName);

} // namespace sylvar::client
