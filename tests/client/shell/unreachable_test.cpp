// Start-up without a server: the error is shown, the login window opens with
// no user codes, and 确定 fails until the server comes up.

#include "client/data/app_state.h"
#include "client/shell/login.h"
#include "client/shell/main_window.h"
#include "tests/client/data/fixture.h"
#include "tests/client/data/late_server.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace sylvar::client;
using sylvar::client::testing::LateServer;

namespace {

class UnreachableServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentUser = {};
        ASSERT_NE(late.port, 0);
        DataModuleOptions options;
        options.address = {QStringLiteral("127.0.0.1"), late.port};
        options.startServer = [](const ServerAddress&) { return false; };
        data =
            std::make_unique<TData>(options, [](const sylvar::wire::WireError& e) { ShowConnectFailure(e); });
    }
    void TearDown() override {
        data.reset();
        CurrentUser = {};
    }

    // The box of every try that could not reach the server.
    void expectConnectionErrors(qsizetype from, const QString& title, MessageKind kind) {
        ASSERT_LT(from, messages.shown.size());
        for (qsizetype i = from; i < messages.shown.size(); ++i) {
            EXPECT_EQ(messages.shown[i].title, title) << i;
            EXPECT_EQ(messages.shown[i].kind, kind) << i;
            EXPECT_TRUE(messages.shown[i].text.contains(QString::number(late.port)))
                << messages.shown[i].text.toStdString();
        }
    }

    QTemporaryDir programDir;
    LateServer late;
    ScopedScriptedMessages messages;
    std::unique_ptr<TData> data;
};

TEST_F(UnreachableServerTest, TheLoginOpensEmptyAndSignsInOnceTheServerIsUp) {
    // Start-up goes on after a plain error box titled with the application title.
    ASSERT_EQ(messages.shown.size(), 1);
    expectConnectionErrors(0, ApplicationTitle(), MessageKind::Error);
    EXPECT_TRUE(TData::Exists());

    // Reading the user codes fails the same way, through the error handler.
    TfrmLogin login(*data, programDir.path());
    EXPECT_EQ(login.cbCode->count(), 0);
    ASSERT_EQ(messages.shown.size(), 2);
    expectConnectionErrors(1, QStringLiteral("系统提示"), MessageKind::Warning);

    // 确定 fails with the connection error, as often as it is tried: such a
    // failure is no wrong code or password and does not end the login.
    login.show();
    login.cbCode->setEditText(QStringLiteral("SYS"));
    for (int i = 0; i < 6; ++i)
        login.btnOk->click();
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(login.failedCodes(), 0);
    EXPECT_EQ(login.failedPasswords(), 0);
    ASSERT_EQ(messages.shown.size(), 8);
    expectConnectionErrors(2, QStringLiteral("系统提示"), MessageKind::Warning);

    // The server comes up meanwhile: the next try signs in.
    sylvar::testing::TestServer server;
    ASSERT_TRUE(late.Open(server.port));
    login.btnOk->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentUser.Code, QStringLiteral("SYS"));
    EXPECT_EQ(messages.shown.size(), 8);
    EXPECT_EQ(QueryScalar(QStringLiteral("select CZ from AppLog")).toString(), QStringLiteral("进入系统"));
}

} // namespace
