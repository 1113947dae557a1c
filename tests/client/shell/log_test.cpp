/*
 * Checks the log window against the test database. Opening the window writes a log row of its own
 * dated today. 删除 opens a panel whose date picker sets the last day to delete; that day is deleted
 * too. A count query on AppLog checks what is left after each step. The program folder is pointed
 * at a temporary folder and the current user is set before each test.
 */
#include "client/data/app_state.h"
#include "client/shell/log_window.h"
#include "client/tools/folders.h"
#include "tests/client/data/fixture.h"

#include <QAction>
#include <QDateEdit>
#include <QFrame>
#include <QPushButton>
#include <QTemporaryDir>

using namespace sylvar::client;
using sylvar::client::testing::ClientTest;

namespace {

class LogTest : public ClientTest {
protected:
    QTemporaryDir folder;
    void SetUp() override {
        ClientTest::SetUp();
        // CurrentUser is set to SYS on computer pc, so the log rows the window writes carry a
        // known user.
        SetProgramFolder(folder.path()); // the window's column files go there
        CurrentUser = CurrentUserRecord{1, QStringLiteral("SYS"), QStringLiteral("管理员"), QString(), QStringLiteral("pc")};
    }
    void TearDown() override {
        SetProgramFolder({});
        ClientTest::TearDown();
    }
    // Counts AppLog rows matching the given where clause; "1 = 1" counts them all.
    qint64 rows(const char* where) {
        return QueryScalar(QStringLiteral("select count(*) from AppLog where ") + QString::fromUtf8(where)).toLongLong();
    }
};

TEST_F(LogTest, DeletingUpToYesterdayKeepsTodayAndUpToTodayClearsIt) {
    // A login row three days old, the only row before the window opens.
    ExecStatement(QStringLiteral("insert into AppLog (uName, cName, CZ, RQ, SJ) values ('甲', 'pc', '进入系统', ?, '08:00')"),
                  {QDate::currentDate().addDays(-3)});
    TfrmLog log;
    log.show(); // opening writes its own row, dated today
    EXPECT_EQ(rows("CZ = '操作日志'"), 1);
    EXPECT_TRUE(log.aDel->isEnabled());
    // The log is only read or deleted, so 增加 and 修改 stay disabled.
    EXPECT_FALSE(log.aNew->isEnabled());
    EXPECT_FALSE(log.aModify->isEnabled());

    log.aDel->trigger();
    EXPECT_TRUE(log.pnlDel->isVisible());
    // Yesterday as the bound removes the three-day-old row and keeps the window's own row from
    // today, leaving 1.
    log.dtpRqa->setDate(QDate::currentDate().addDays(-1));
    log.btnDelOk->click();
    EXPECT_FALSE(log.pnlDel->isVisible());
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("已删除 ") +
                                              QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) +
                                              QStringLiteral(" 及之前的日志资料!"));
    EXPECT_EQ(messages.shown.last().title, QStringLiteral("资料删除"));
    EXPECT_EQ(rows("1 = 1"), 1); // today's row stays
    EXPECT_EQ(log.MainDataSet->RecordCount(), 1);

    log.aDel->trigger();
    log.btnDelCalcel->click(); // 否: nothing goes
    EXPECT_EQ(rows("1 = 1"), 1);

    log.aDel->trigger();
    // Today as the bound deletes every row, today's included, so none are left.
    log.dtpRqa->setDate(QDate::currentDate());
    log.btnDelOk->click();
    EXPECT_EQ(rows("1 = 1"), 0);
    // With no rows left, 删除 becomes disabled.
    EXPECT_FALSE(log.aDel->isEnabled()); // an empty log offers no 删除
    log.close();
}

} // namespace
