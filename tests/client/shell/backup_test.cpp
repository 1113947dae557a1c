#include "client/shell/backup.h"
#include "tests/client/data/fixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace sylvar::client;
using sylvar::client::testing::ClientTest;

namespace {

class BackupTest : public ClientTest {
protected:
    // Backup files are written here and go away with the fixture.
    QTemporaryDir dir;
    // The number of region rows shows which state of the database a restore left behind.
    qint64 regions() { return QueryScalar(QStringLiteral("select count(*) from DQ")).toLongLong(); }
};

TEST_F(BackupTest, TheExitBackupAlwaysAppendsBakAndARestoreBringsItBack) {
    ExecStatement(QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"));
    TDatabackform backup(data->Cn());
    QString proposed;
    // The dialog passes its proposed name in and takes x.bak back, so the written x.bak.bak shows
    // the suffix is appended without checking for one already there.
    backup.chooseFile = [&](const QString& name) {
        proposed = name;
        return dir.filePath(QStringLiteral("x.bak"));
    };
    backup.show();
    backup.btnBackup->click();
    EXPECT_EQ(backup.result(), QDialog::Accepted);
    EXPECT_EQ(proposed, ProposedBackupName());
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("数据备份")));
    EXPECT_EQ(backup.writtenFile(), dir.filePath(QStringLiteral("x.bak.bak")));
    ASSERT_TRUE(QFile::exists(backup.writtenFile()));

    // A second region added after the backup; the restore must take it away, so the count goes
    // back to 1.
    ExecStatement(QStringLiteral("insert into DQ (ID, MC) values (2, '华南')"));
    TDatareForm restore(data->Cn(), QStringLiteral("服务器"));
    restore.chooseFile = [&] { return backup.writtenFile(); };
    restore.show();
    // 浏览 asks chooseFile and puts the answer into Edit1, which is what 开始 restores from.
    restore.btnBrowse->click();
    EXPECT_EQ(restore.Edit1->text(), backup.writtenFile());
    restore.btnStart->click();
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("数据库还原完成，请重新登录本软件！"));
    EXPECT_EQ(messages.shown.last().title, QStringLiteral("Orvane软件"));
    EXPECT_EQ(regions(), 1);
}

TEST_F(BackupTest, ARestoreOfAnEmptyNameOrOfAnotherFileChangesNothing) {
    ExecStatement(QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"));
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("这不是数据库");
    text.close();
    TDatareForm restore(data->Cn(), QStringLiteral("服务器"));
    restore.show();
    // Three bad inputs in turn: an empty name, a text file and a path that does not exist; each
    // must fail and keep the one region.
    for (const QString& name : {QString(), text.fileName(), dir.filePath(QStringLiteral("missing.bak"))}) {
        restore.Edit1->setText(name);
        restore.btnStart->click();
        EXPECT_EQ(messages.shown.last().text, QStringLiteral("数据库还原失败！")) << name.toStdString();
        EXPECT_EQ(regions(), 1);
    }
}

TEST_F(BackupTest, LeavingWithoutACopyWritesNothing) {
    TDatabackform backup(data->Cn());
    // Any call fails the test: 退出 must close the dialog without choosing or writing a file.
    backup.chooseFile = [&](const QString&) -> QString {
        ADD_FAILURE() << "asked for a file";
        return {};
    };
    backup.show();
    backup.btnExit->click();
    EXPECT_EQ(backup.result(), QDialog::Accepted);
    EXPECT_TRUE(backup.writtenFile().isEmpty());
}

} // namespace
