/*
 * Gives the program folder, which is a folder set with SetProgramFolder or else the executable's
 * own folder, and builds paths to column layout files under its Column subfolder.
 */
#include "client/tools/folders.h"

#include <QCoreApplication>
#include <QDir>

namespace sylvar::client {

namespace {
QString& folderOverride() {
    // Empty means no folder was set.
    static QString folder;
    return folder;
}
} // namespace

QString ProgramFolder() {
    return folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
}

void SetProgramFolder(const QString& folder) {
    folderOverride() = folder;
}

QString ColumnFileBase(qint64 userId, const QString& windowName, const QString& gridName) {
    // For example, user 7, window frmKh and grid DBGrid1 give <folder>/Column/0007frmKhDBGrid1;
    // the ID is padded to four digits but never cut.
    return QDir(ProgramFolder()).filePath(QStringLiteral("Column/%1%2%3")
                                              .arg(userId, 4, 10, QLatin1Char('0'))
                                              .arg(windowName, gridName));
}

} // namespace sylvar::client
