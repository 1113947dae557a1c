#pragma once
// A signed-in clerk (not SYS) of a group, a scratch program folder for the
// column and panel files, and a few regions and customers on a real server.

#include "client/basic/comedit.h"
#include "client/basic/comjbzl.h"
#include "client/data/app_state.h"
#include "client/tools/dbgrid.h"
#include "client/tools/folders.h"
#include "tests/client/data/fixture.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace sylvar::client::testing {

class BasicTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        SetProgramFolder(folder.path());
        signInAs(QStringLiteral("ZHANG"), 7);
    }
    void TearDown() override {
        SetProgramFolder({});
        ClientTest::TearDown();
    }

    static void signInAs(const QString& code, qint64 id) {
        CurrentUser = {};
        CurrentUser.ID = id;
        CurrentUser.Code = code;
        CurrentUser.Name = code == QStringLiteral("SYS") ? QStringLiteral("管理员") : QStringLiteral("张三");
        CurrentUser.Group = QStringLiteral("业务组");
        CurrentUser.ComputerName = QStringLiteral("test-pc");
    }

    void addRegions() {
        exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华北')"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (2, '东北')"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (3, '华南')"));
        // A customer in 华北 keeps that region from being deleted.
        exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                            "values (1, 'K001', '北方商行', 1, 1000, 1234.5, 0, 5000, false)"));
    }

    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& s : messages.shown)
            texts.append(s.text);
        return texts;
    }

    static int halfScreen() { return QGuiApplication::primaryScreen()->geometry().width() / 2; }

    QTemporaryDir folder;
};

// A list window or lookup whose edit dialogs are run by the test instead of a modal loop.
template <typename Window>
class Scripted : public Window {
public:
    using Window::Window;
    std::function<void(TfrmComEdit&)> script;

protected:
    int ExecEditForm(TfrmComEdit* form) override {
        form->show();
        if (script)
            script(*form);
        if (form->isVisible())
            form->reject();
        return form->result();
    }
};

} // namespace sylvar::client::testing
