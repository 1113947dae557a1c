// Rights on a real server: what a user may write through apply, execute,
// restore and the rights operation, whatever its client does.
#include "test_server.h"

#include "common/menu_catalogue.h"
#include "server/rights.h"

#include <gtest/gtest.h>

#include <QVariantMap>

using namespace sylvar;
using sylvar::testing::TestServer;

namespace {

// Builds one row change for an ApplyRequest. Inserts carry new values only, deletes carry old
// values only, and modifies carry both.
wire::RowChange insertRow(QVariantMap values) {
    return wire::RowChange{wire::RowKind::Insert, {}, std::move(values)};
}
wire::RowChange modifyRow(QVariantMap old, QVariantMap values) {
    return wire::RowChange{wire::RowKind::Modify, std::move(old), std::move(values)};
}
wire::RowChange deleteRow(QVariantMap old) {
    return wire::RowChange{wire::RowKind::Delete, std::move(old), {}};
}

// The message of a request's failure, or "" when it succeeded.
template <typename Fn>
QString failure(Fn&& fn) {
    // Only WireError is caught, so any other exception still fails the test.
    try {
        fn();
    } catch (const wire::WireError& e) {
        return e.message();
    }
    return {};
}

// A company with one region, customers 1 and 2, a supplier, a warehouse and
// a good, and users in groups that hold different rights:
//   U0   group 无权: nothing
//   KH1  group 客户: 客户资料, but its 删除 withheld
//   KH2  group 客户全: 客户资料
//   GL1  group 管理: 权限分配, 用户管理, 客户资料 with 删除 withheld, 操作日志
//   CG1  group 采购: 采购收货 with 修改 withheld in its list
class Rights : public ::testing::Test {
protected:
    // Everything below is set up through the SYS connection. The user groups and users are created
    // one pair per apply, and the loop records each user's ID, which starts from 2.
    void SetUp() override {
        sys = server.connect();
        apply({{"pDq", {insertRow({{"ID", 1}, {"MC", "华东"}})}},
               {"pKh",
                {insertRow({{"ID", 1}, {"BH", "K1"}, {"MC", "甲"}, {"DQID", 1}, {"QCJE", 36069.07}}),
                 insertRow({{"ID", 2}, {"BH", "K2"}, {"MC", "乙"}, {"DQID", 1}})}},
               {"pGys", {insertRow({{"ID", 1}, {"BH", "G1"}, {"MC", "供"}})}},
               {"pCk", {insertRow({{"ID", 1}, {"XH", 1}, {"MC", "仓"}})}},
               {"pHplb", {insertRow({{"ID", 1}, {"MC", "类"}})}},
               {"pHp", {insertRow({{"ID", 1}, {"BH", "H1"}, {"PM", "货"}, {"HPLBID", 1}})}}});
        int id = 1;
        for (const auto& [code, group] : {std::pair{"U0", "无权"}, std::pair{"KH1", "客户"}, std::pair{"KH2", "客户全"},
                                          std::pair{"GL1", "管理"}, std::pair{"CG1", "采购"}}) {
            apply({{"pAppUserGroup", {insertRow({{"gName", group}})}}});
            apply({{"pAppUser", {insertRow({{"ID", ++id}, {"uCode", code}, {"uName", code}, {"gName", group}})}}});
            ids[QString::fromLatin1(code)] = id;
        }
        // A Grant gives a group a menu command. A Withhold then takes one action of one window
        // away from that command, for example aDel in frmKh.
        rights("客户", wire::RightsKind::Grant, "mnuKh");
        rights("客户", wire::RightsKind::Withhold, "mnuKh", "frmKh", "aDel");
        rights("客户全", wire::RightsKind::Grant, "mnuKh");
        for (const char* c : {"mnuPopedom", "mnuUser", "mnuKh", "mnuLog"})
            rights("管理", wire::RightsKind::Grant, c);
        rights("管理", wire::RightsKind::Withhold, "mnuKh", "frmKh", "aDel");
        rights("采购", wire::RightsKind::Grant, "mnuCgsh");
        rights("采购", wire::RightsKind::Withhold, "mnuCgsh", "frmCgshzb", "aModify");
    }

    using Rows = std::initializer_list<std::pair<const char*, QList<wire::RowChange>>>;
    // Builds one request with one Batch per provider, in the order listed, so that header rows
    // come before line rows when both are given.
    static wire::ApplyRequest request(Rows batches) {
        wire::ApplyRequest r;
        for (const auto& [provider, rows] : batches)
            r.batches.append(wire::Batch{QString::fromLatin1(provider), rows});
        return r;
    }
    // Applies as SYS; every row must pass.
    void apply(Rows batches) {
        const wire::ApplyResult r = sys->call(request(batches));
        ASSERT_EQ(r.errorCount, 0) << r.errors.value(0).message.toStdString();
    }
    // The first refused row's message, "" when the request was applied.
    static QString applyAs(wire::Connection& c, Rows batches) {
        // An ApplyResult reports errors as data rather than throwing, so only the first error's
        // message is returned.
        const wire::ApplyResult r = c.call(request(batches));
        return r.errorCount == 0 ? QString() : r.errors.value(0).message;
    }
    void rights(const char* group, wire::RightsKind kind, const char* command = "", const char* window = "",
                const char* action = "") {
        // Unlike applyAs, this sends the request as SYS and does not check the result.
        sys->call(wire::RightsRequest{QString::fromUtf8(group), kind, QString::fromLatin1(command),
                                      QString::fromLatin1(window), QString::fromLatin1(action), {}});
    }
    // Read-only queries run as SYS through pTmp with all rows in one packet. The result is null
    // when the query returns no row.
    QVariant scalar(const QString& sql) {
        wire::OpenRequest r;
        r.provider = QStringLiteral("pTmp");
        r.sql = sql;
        r.packetSize = wire::kAllRows;
        const wire::OpenResult out = sys->call(r);
        return out.rows.isEmpty() ? QVariant() : out.rows[0].value(0);
    }
    QStringList column(const QString& sql) {
        wire::OpenRequest r;
        r.provider = QStringLiteral("pTmp");
        r.sql = sql;
        r.packetSize = wire::kAllRows;
        QStringList values;
        for (const wire::Row& row : sys->call(r).rows)
            values.append(row.value(0).toString());
        return values;
    }
    // Runs a statement as the given user through pTmp and returns the message of the WireError it
    // raises, or an empty string when it succeeds.
    static QString exec(wire::Connection& c, const QString& sql, const QVariantList& params = {}) {
        return failure([&] { c.call(wire::ExecuteRequest{QStringLiteral("pTmp"), sql, params}); });
    }

    TestServer server;
    std::unique_ptr<wire::Connection> sys;
    QHash<QString, int> ids;
};

// Every provider that takes changes is guarded by a command of the menu,
// except the rights catalogue, which stays the administrator's.
TEST(RightsMap, GuardsEveryTableProviderByACommandOfTheMenu) {
    // pAppMenu is the only Table provider expected to have no guard. Every guard with a command
    // must name a menu item and at least one window.
    QStringList unguarded;
    for (const server::Provider& p : server::providers()) {
        if (p.kind != server::ProviderKind::Table)
            continue;
        const server::ProviderGuard* g = server::findProviderGuard(p.name);
        if (!g) {
            unguarded.append(p.name);
            continue;
        }
        EXPECT_TRUE(g->command.isEmpty() || findMenuItem(g->command)) << p.name.toStdString();
        EXPECT_FALSE(!g->command.isEmpty() && g->windows.isEmpty()) << p.name.toStdString();
    }
    EXPECT_EQ(unguarded, QStringList{QStringLiteral("pAppMenu")});
    // The pCgsh line provider is guarded by both windows of its document, header window first.
    EXPECT_EQ(server::findProviderGuard(QStringLiteral("pCgsh"))->windows, (QStringList{"frmCgshzb", "frmCgsh"}));
    EXPECT_EQ(server::findProviderGuard(QStringLiteral("pHpkc"))->command, QStringLiteral("mnuHp"));
}

// Refusal prefix for pKh: the caption of its command, to which each case appends the caption of
// the refused action.
const QString kNoRight = QStringLiteral("没有此权限: 客户资料（必填） - ");

TEST_F(Rights, ApplyIsCheckedByTheProvidersCommandAndTheActionOfEachChange) {
    auto u0 = server.connect(QStringLiteral("U0"));
    auto kh1 = server.connect(QStringLiteral("KH1"));
    auto kh2 = server.connect(QStringLiteral("KH2"));
    const QVariantMap k2{{"ID", 2}, {"BH", "K2"}, {"MC", "乙"}, {"DQID", 1}};
    struct Case {
        wire::Connection* who;
        wire::RowChange row;
        QString refused; // "" when allowed
    };
    // The cases run in order on shared data. KH1 inserts row 3 and renames row 2, and KH2, which
    // holds mnuKh with nothing withheld, can then delete row 3.
    const Case cases[] = {
        {u0.get(), insertRow({{"ID", 3}, {"BH", "K3"}, {"DQID", 1}}), kNoRight + QStringLiteral("增加")},
        {u0.get(), modifyRow(k2, {{"MC", "改"}}), kNoRight + QStringLiteral("修改")},
        {u0.get(), deleteRow(k2), kNoRight + QStringLiteral("删除")},
        {kh1.get(), insertRow({{"ID", 3}, {"BH", "K3"}, {"DQID", 1}}), {}},
        {kh1.get(), modifyRow(k2, {{"MC", "改"}}), {}},
        {kh1.get(), deleteRow(k2), kNoRight + QStringLiteral("删除")},
        {kh2.get(), deleteRow({{"ID", 3}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused.toStdString());
        EXPECT_EQ(applyAs(*c.who, {{"pKh", {c.row}}}), c.refused);
    }
    EXPECT_EQ(column(QStringLiteral("select MC from KH order by ID")), (QStringList{"甲", "改"}));

    // A refused row takes the whole request back, whatever the client tolerates.
    wire::ApplyRequest both = request({{"pKh", {insertRow({{"ID", 4}, {"BH", "K4"}, {"DQID", 1}}), deleteRow(k2)}}});
    // maxErrors lets the client ask to keep going after errors. Even so, the insert of ID 4 is not
    // kept, because the delete in the same request was refused.
    both.maxErrors = wire::kAnyErrors;
    EXPECT_EQ(kh1->call(both).errorCount, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KH")).toInt(), 2);

    // A change of rights counts from the next request.
    rights("客户", wire::RightsKind::Allow, "mnuKh", "frmKh", "aDel");
    EXPECT_EQ(applyAs(*kh1, {{"pKh", {deleteRow(k2)}}}), QString());

    // Providers outside the rights map are the administrator's.
    EXPECT_TRUE(applyAs(*kh2, {{"pAppMenu", {insertRow({{"mName", "mnuX"}})}}}).startsWith(QStringLiteral("没有此权限")));
}

TEST_F(Rights, DocumentLinesGoWithTheirHeadersInsertOrDelete) {
    auto cg = server.connect(QStringLiteral("CG1"));
    // Purchase receipt header with a fixed DJBH per id. Its pCgsh lines below refer to it through
    // ZBID.
    const auto header = [](int id) {
        return insertRow({{"ID", id}, {"DJBH", QStringLiteral("CS250101000%1").arg(id)}, {"GYSID", 1}, {"CKID", 1},
                          {"CGLX", 2}, {"JE", 10.0}});
    };
    const auto line = [](int id, int hh) {
        return insertRow({{"ZBID", id}, {"HH", hh}, {"CKID", 1}, {"HPID", 1}, {"SL", 1.0}, {"DJ", 10.0}, {"NSL", 100.0}});
    };
    // a new document: aNew answers for its lines
    EXPECT_EQ(applyAs(*cg, {{"pCgshzb", {header(1)}}, {"pCgsh", {line(1, 1)}}}), QString());
    // a line added to a saved document is a modification, withheld in the list
    EXPECT_EQ(applyAs(*cg, {{"pCgsh", {line(1, 2)}}}), QStringLiteral("没有此权限: 采购收货 - 修改"));
    // deleting the document with its lines needs aDel only
    EXPECT_EQ(applyAs(*cg, {{"pCgsh", {deleteRow({{"ZBID", 1}, {"HH", 1}})}}, {"pCgshzb", {deleteRow({{"ID", 1}})}}}),
              QString());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from CGSH")).toInt(), 0);
    // withheld in the document window counts as well
    rights("采购", wire::RightsKind::Withhold, "mnuCgsh", "frmCgsh", "aNew");
    EXPECT_EQ(applyAs(*cg, {{"pCgshzb", {header(2)}}, {"pCgsh", {line(2, 1)}}}), QStringLiteral("没有此权限: 采购收货 - 新单"));
    // another kind's documents are not this command's
    EXPECT_TRUE(applyAs(*cg, {{"pXsddzb", {insertRow({{"ID", 1}, {"KHID", 1}})}}}).startsWith(QStringLiteral("没有此权限: 销售订单")));
}

// KH1 now holds add but not modify for 客户资料.
TEST_F(Rights, ReReadingServerKeptValuesPassesWithAddOrModify) {
    rights("客户", wire::RightsKind::Allow, "mnuKh", "frmKh", "aDel");
    rights("客户", wire::RightsKind::Withhold, "mnuKh", "frmKh", "aModify");
    auto kh1 = server.connect(QStringLiteral("KH1"));
    const QVariantMap k1{{"ID", 1}, {"ITMP", QVariant()}, {"QMJE", 0.0}};
    // A modify that touches only ITMP and QMJE passes while the user holds add, even though modify
    // is withheld. Changing MC in the same way is refused.
    EXPECT_EQ(applyAs(*kh1, {{"pKh", {modifyRow(k1, {{"ITMP", 1}, {"QMJE", 36069.07}})}}}), QString());
    EXPECT_EQ(applyAs(*kh1, {{"pKh", {modifyRow(k1, {{"ITMP", 2}, {"MC", "改"}})}}}), kNoRight + QStringLiteral("修改"));
    rights("客户", wire::RightsKind::Withhold, "mnuKh", "frmKh", "aNew");
    // Once aNew is withheld as well, even a change of ITMP alone is refused as a modification.
    EXPECT_EQ(applyAs(*kh1, {{"pKh", {modifyRow({{"ID", 1}, {"ITMP", 1}}, {{"ITMP", 2}})}}}), kNoRight + QStringLiteral("修改"));
}

TEST_F(Rights, ScratchStatementsWriteOnlyTheUsersOwnRowsTheLogAndPickLists) {
    auto u0 = server.connect(QStringLiteral("U0"));
    auto gl = server.connect(QStringLiteral("GL1"));
    const int me = ids.value(QStringLiteral("U0"));
    const int other = ids.value(QStringLiteral("KH1"));
    // AppSort gets one row owned by KH1, which the cases then try to overwrite, take over or
    // delete as U0.
    ASSERT_EQ(exec(*sys, QStringLiteral("insert into AppSort (uID, FormCaption, iFields) values (?, 'frmKhDBGrid1', 'BH')"),
                   {other}),
              QString());
    struct Case {
        QString sql;
        QVariantList params;
        bool allowed;
    };
    // Each statement runs as U0, which holds no menu command, and each refusal must carry the
    // rights prefix. The allowed cases write only rows whose user column is U0's own ID, plus
    // AppSelect and new AppLog rows.
    const Case cases[] = {
        {"insert into AppInCommonUse (uID, mName, UseCount) values (?, 'mnuKh', 1)", {me}, true},
        {"update AppInCommonUse set UseCount = UseCount + 1 where uID = ? and mName = ?", {me, "mnuKh"}, true},
        {"insert into AppInCommonUse (uID, mName, UseCount) values (?, 'mnuKh', 1)", {other}, false},
        {"insert into AppSort (uID, FormCaption, iFields) values (?, 'frmKhDBGrid1', 'MC')", {me}, true},
        {"update AppSort set iFields = 'ZZ' where FormCaption = 'frmKhDBGrid1'", {}, false}, // another's row too
        {"update AppSort set uID = ? where uID = ?", {me, other}, false},                  // taking another's row
        {"delete from AppSort", {}, false},
        {"delete from AppSort where uID = ?", {me}, true},
        {"insert into AppDate (uId, DATASET, FIELDNAME, DEFAULDATE) values (?, 'Kh', 'RQ', 1)", {me}, true},
        {"insert into AppUserOption (uID, oName, oValue) values (?, 'x', 'y')", {me}, true},
        {"insert into AppSelect (DATASET, FIELDNAME, AUTOUPDATE, DATASELECT, DefaultRow) values ('Kh', 'BZ', 1, 'a', 0)",
         {},
         true},
        {"insert into AppLog (uName, cName, CZ, RQ, SJ) values ('SYS', 'x', '进入系统', #2025-01-01#, '08:00')", {}, true},
        {"delete from AppLog", {}, false}, // needs 操作日志
        {"update AppLog set CZ = 'x'", {}, false},
        {"insert into AppGroupMenu (gName, mName) values ('无权', 'mnuPopedom')", {}, false},
        {"update AppUser set uPassword = '' where uCode = 'SYS'", {}, false},
        {"insert into AppUser (ID, uCode, uName) values (99, 'sys', 'x')", {}, false},
        {"delete from KH where ID = 2", {}, false},
        {"insert into AppMenu (mName) values ('mnuX')", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const QString refused = exec(*u0, c.sql, c.params);
        EXPECT_EQ(refused.isEmpty(), c.allowed) << refused.toStdString();
        if (!c.allowed) {
            EXPECT_TRUE(refused.startsWith(QStringLiteral("没有此权限"))) << refused.toStdString();
        }
    }
    // Only KH1's row with BH remains: U0's own row was deleted by its last AppSort case, and the
    // broader updates and the unconditional delete were refused.
    EXPECT_EQ(column(QStringLiteral("select iFields from AppSort order by uID")), QStringList{"BH"});
    EXPECT_EQ(column(QStringLiteral("select mName from AppGroupMenu where gName = '无权'")), QStringList());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KH")).toInt(), 2);

    // The log row says who wrote it, whatever the statement said.
    EXPECT_EQ(column(QStringLiteral("select uName & '@' & cName from AppLog where CZ = '进入系统'")),
              QStringList{"U0@test-pc"});
    // GL1 holds mnuLog, so it may delete log rows. A log row inserted through pAppLog is also
    // stamped with the writer's own name.
    EXPECT_EQ(exec(*gl, QStringLiteral("delete from AppLog where RQ <= #2025-12-31#")), QString());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AppLog")).toInt(), 0);
    EXPECT_EQ(applyAs(*gl, {{"pAppLog", {insertRow({{"uName", "SYS"}, {"CNAME", "x"}, {"CZ", "a"}, {"RQ", "2025-01-02"}, {"SJ", "08:00"}})}}}),
              QString());
    EXPECT_EQ(column(QStringLiteral("select uName & '@' & cName from AppLog")), QStringList{"GL1@test-pc"});
}

TEST_F(Rights, AStatementSetsThePriceOfGoodsGivenBackOnlyForTheKindsUsers) {
    // KC1's group is granted mnuQtkcbd. The THGC row below is written as SYS, with SL 2 and DJ 4.
    apply({{"pAppUserGroup", {insertRow({{"gName", "库存"}})}}});
    apply({{"pAppUser", {insertRow({{"ID", 50}, {"uCode", "KC1"}, {"uName", "KC1"}, {"gName", "库存"}})}}});
    rights("库存", wire::RightsKind::Grant, "mnuQtkcbd");
    ASSERT_EQ(exec(*sys, QStringLiteral("insert into THGC (ZBID, HH, RQ, HPID, SL, DJ) values (1, 1, #2025-01-02#, 1, 2, 4)")),
              QString());
    auto u0 = server.connect(QStringLiteral("U0"));
    auto kc = server.connect(QStringLiteral("KC1"));
    const struct Case {
        wire::Connection* who;
        const char* sql;
        bool allowed;
    } cases[] = {
        {u0.get(), "update THGC set DJ = 5 where ZBID = 1 and HPID = 1", false}, // without 其它库存变动
        {kc.get(), "update THGC set SL = 9 where ZBID = 1", false},
        {kc.get(), "update THGC set DJ = 5, SL = 9 where ZBID = 1", false},
        {kc.get(), "delete from THGC where ZBID = 1", false},
        {kc.get(), "insert into THGC (ZBID, HH, HPID, SL, DJ) values (1, 2, 1, 1, 1)", false},
        {kc.get(), "update THGC set DJ = 4.5 where ZBID = 1 and HPID = 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString refused = exec(*c.who, QString::fromLatin1(c.sql));
        EXPECT_EQ(refused.isEmpty(), c.allowed) << refused.toStdString();
    }
    EXPECT_EQ(column(QStringLiteral("select SL & '@' & DJ from THGC")), QStringList{"2@4.5"});
}

TEST_F(Rights, PasswordHashesNeverLeaveTheServer) {
    auto u0 = server.connect(QStringLiteral("U0"));
    // SYS sets its own password so that the hash column has a value to hide.
    ASSERT_EQ(sys->call(wire::ChangePasswordRequest{QString(), QStringLiteral("secret-1")}), wire::ChangePasswordResult{});
    wire::OpenRequest r;
    r.provider = QStringLiteral("pTmp");
    r.sql = QStringLiteral("select uCode, uPassword from AppUser where uPassword is not null or uCode = 'SYS'");
    r.packetSize = wire::kAllRows;
    for (wire::Connection* c : {u0.get(), sys.get()}) {
        const wire::OpenResult rows = c->call(r);
        // The only row returned is SYS's, matched by its uCode. Both connections, SYS's included,
        // receive a null uPassword.
        ASSERT_EQ(rows.rows.size(), 1); // the condition reads the column as null too
        EXPECT_TRUE(rows.rows[0].value(1).isNull());
    }
    // not even the administrator writes a hash with a statement
    EXPECT_FALSE(exec(*sys, QStringLiteral("update AppUser set uPassword = '' where uCode = 'SYS'")).isEmpty());
    // A modify of the SYS row is refused for SYS itself, whatever the column.
    EXPECT_EQ(applyAs(*sys, {{"pAppUser", {modifyRow({{"ID", 1}}, {{"uPassword", ""}})}}}),
              QStringLiteral("不能修改 'SYS - 管理员' 的资料!"));
    // The password set above still signs SYS in.
    EXPECT_TRUE(server.connect(QStringLiteral("SYS"), QStringLiteral("secret-1"))->isConnected());
}

TEST_F(Rights, UsersAndGroupsFollowTheirRules) {
    auto gl = server.connect(QStringLiteral("GL1"));
    const QVariantMap sysRow{{"ID", 1}, {"uCode", "SYS"}};
    struct Case {
        wire::Connection* who;
        wire::RowChange row;
        QString refused;
    };
    // Refused cases are matched with contains, so the duplicate check need only mention the text
    // "duplicate values". The uCode values "sys" and "Sys" are refused as duplicates of SYS, so
    // codes are compared regardless of case.
    const QString duplicate = QStringLiteral("duplicate values");
    const Case cases[] = {
        {sys.get(), modifyRow(sysRow, {{"uName", "改"}}), QStringLiteral("不能修改 'SYS - 管理员' 的资料!")},
        {sys.get(), deleteRow({{"ID", 1}}), QStringLiteral("不能删除 'SYS - 管理员' 的资料!")},
        {sys.get(), insertRow({{"ID", 50}, {"uCode", "sys"}}), duplicate},
        {gl.get(), modifyRow({{"ID", ids.value("U0")}, {"uCode", "U0"}}, {{"uCode", "Sys"}}), duplicate},
        // GL1 may put users into groups that hold no more than its own
        {gl.get(), insertRow({{"ID", 51}, {"uCode", "N1"}, {"gName", "客户"}}), {}},
        {gl.get(), insertRow({{"ID", 52}, {"uCode", "N2"}, {"gName", "客户全"}}), QStringLiteral("没有此权限, 不能分配!")},
        {gl.get(), insertRow({{"ID", 53}, {"uCode", "N3"}, {"gName", "采购"}}), QStringLiteral("没有此权限, 不能分配!")},
        {gl.get(), modifyRow({{"ID", ids.value("U0")}, {"gName", "无权"}}, {{"gName", "管理"}}), {}},
    };
    for (const Case& c : cases) {
        const QString message = applyAs(*c.who, {{"pAppUser", {c.row}}});
        SCOPED_TRACE(message.toStdString());
        if (c.refused.isEmpty())
            EXPECT_EQ(message, QString());
        else
            EXPECT_TRUE(message.contains(c.refused));
    }
    // N2 and N3 were refused and never stored. U0 is now in 管理, and the SYS row kept its name.
    EXPECT_EQ(column(QStringLiteral("select uCode & ':' & gName from AppUser where ID > 50 or uCode = 'U0' order by ID")),
              (QStringList{"U0:管理", "N1:客户"}));
    EXPECT_EQ(column(QStringLiteral("select uName from AppUser where ID = 1")), QStringList{"管理员"});
}

TEST_F(Rights, RightsChangeThroughTheirOperationWithinWhatTheEditorHolds) {
    auto u0 = server.connect(QStringLiteral("U0"));
    auto gl = server.connect(QStringLiteral("GL1"));
    // Runs one RightsRequest as the given connection and returns its failure message. from names
    // the source group for Copy.
    const auto change = [](wire::Connection& c, const char* group, wire::RightsKind kind, const char* command = "",
                           const char* window = "", const char* action = "", const char* from = "") {
        return failure([&] {
            c.call(wire::RightsRequest{QString::fromUtf8(group), kind, QString::fromLatin1(command),
                                       QString::fromLatin1(window), QString::fromLatin1(action), QString::fromUtf8(from)});
        });
    };
    const auto menus = [&](const char* group) {
        return column(QStringLiteral("select mName from AppGroupMenu where gName = '%1' order by mName").arg(QString::fromUtf8(group)));
    };
    const auto withheld = [&](const char* group) {
        return column(QStringLiteral("select mName & '/' & fName & '/' & aName from AppGroupAction where gName = '%1' "
                                     "order by mName, fName, aName")
                          .arg(QString::fromUtf8(group)));
    };
    const QString refused = QStringLiteral("没有此权限, 不能分配!");
    // U0 holds no rights at all, so it may not grant or set anything.
    EXPECT_EQ(change(*u0, "无权", wire::RightsKind::Grant, "mnuPopedom"), refused);
    EXPECT_EQ(change(*u0, "无权", wire::RightsKind::All), refused);
    EXPECT_EQ(change(*gl, "无权", wire::RightsKind::Grant, "mnuGys"), refused);      // not its own
    EXPECT_EQ(change(*gl, "客户全", wire::RightsKind::Allow, "mnuKh", "frmKh", "aDel"), refused); // withheld from it
    EXPECT_EQ(change(*gl, "无名", wire::RightsKind::Clear), QStringLiteral("没有用户组别 '无名'!"));

    // 所有 from GL1 gives only its own commands, with its own limits in them
    EXPECT_EQ(change(*gl, "无权", wire::RightsKind::All), QString());
    EXPECT_EQ(menus("无权"), (QStringList{"mnuKh", "mnuLog", "mnuPopedom", "mnuUser"}));
    EXPECT_EQ(withheld("无权"), QStringList{"mnuKh/frmKh/aDel"});
    // 取消 from GL1 leaves the commands it does not hold
    EXPECT_EQ(change(*sys, "无权", wire::RightsKind::Grant, "mnuGys"), QString());
    EXPECT_EQ(change(*gl, "无权", wire::RightsKind::Clear), QString());
    EXPECT_EQ(menus("无权"), QStringList{"mnuGys"});
    // 复制 replaces, within what the editor holds
    EXPECT_EQ(change(*gl, "无权", wire::RightsKind::Copy, "", "", "", "客户"), QString());
    EXPECT_EQ(menus("无权"), (QStringList{"mnuGys", "mnuKh"}));
    EXPECT_EQ(withheld("无权"), QStringList{"mnuKh/frmKh/aDel"});
    // SYS: all, then copy replaces everything
    EXPECT_EQ(change(*sys, "无权", wire::RightsKind::All), QString());
    // All from SYS grants more than 60 commands but never mnuExit.
    EXPECT_GT(menus("无权").size(), 60);
    EXPECT_FALSE(menus("无权").contains(QStringLiteral("mnuExit")));
    // Copy as SYS replaces the whole set with 采购's one command and its withheld aModify.
    EXPECT_EQ(change(*sys, "无权", wire::RightsKind::Copy, "", "", "", "采购"), QString());
    EXPECT_EQ(menus("无权"), QStringList{"mnuCgsh"});
    EXPECT_EQ(withheld("无权"), QStringList{"mnuCgsh/frmCgshzb/aModify"});
    // Clear as SYS removes every command, including those the editor might not hold.
    EXPECT_EQ(change(*sys, "无权", wire::RightsKind::Clear), QString());
    EXPECT_EQ(menus("无权"), QStringList());
}

TEST_F(Rights, RestoreNeedsItsCommand) {
    auto kh1 = server.connect(QStringLiteral("KH1"));
    // KH1 lacks the restore command, so the write is refused by name before its data is looked at.
    EXPECT_EQ(failure([&] { kh1->call(wire::RestoreWriteRequest{0, QByteArray("x"), false}); }),
              QStringLiteral("没有此权限: 数据恢复"));
    // The command log request is refused for KH1 as well.
    EXPECT_EQ(failure([&] { kh1->call(wire::CommandLogRequest{}); }).isEmpty(), false);
}

TEST_F(Rights, NewRowsNeedTheirKeysAndRefusedTextsAreLogged) {
    // A new row without a value for a key column is refused by name, whether the key is a single
    // column (ID of KH) or part of a line key (HH of CGSH).
    EXPECT_EQ(applyAs(*sys, {{"pKh", {insertRow({{"BH", "K9"}, {"DQID", 1}})}}}),
              QStringLiteral("新记录缺少关键字段 ID 的值 (KH), 不能保存!"));
    EXPECT_EQ(applyAs(*sys, {{"pCgsh", {insertRow({{"ZBID", 1}, {"HPID", 1}})}}}),
              QStringLiteral("新记录缺少关键字段 HH 的值 (CGSH), 不能保存!"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from XSKDZB where ID = 0")).toInt(), 0);

    auto u0 = server.connect(QStringLiteral("U0"));
    // Four statements from U0 fail: a misspelt one, one on an unknown table, a delete sent as an
    // Open through a report provider, and a delete sent as an Execute.
    EXPECT_FALSE(exec(*u0, QStringLiteral("selec * from KH")).isEmpty());
    EXPECT_FALSE(exec(*u0, QStringLiteral("delete from NOSUCH")).isEmpty());
    wire::OpenRequest write;
    write.service = wire::Service::Report;
    write.provider = QStringLiteral("pKhXsHz");
    write.sql = QStringLiteral("delete from KH");
    EXPECT_FALSE(failure([&] { u0->call(write); }).isEmpty());
    EXPECT_FALSE(exec(*u0, QStringLiteral("delete from KH")).isEmpty());
    const QString log = sys->call(wire::CommandLogRequest{}).text;
    // Each failed text is logged after "): ", which follows the reason for the failure.
    for (const char* text : {"selec * from KH", "delete from NOSUCH"})
        EXPECT_TRUE(log.contains(QStringLiteral("): ") + QString::fromLatin1(text))) << text;
    // Both the report Open and the Execute of "delete from KH" are logged, and at least one of
    // them is logged as refused for lack of rights.
    EXPECT_EQ(log.count(QStringLiteral("delete from KH")), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Refused (没有此权限: 不能修改 KH): delete from KH")));
}

TEST_F(Rights, FailedSignInsSlowDownAndLongComputerNamesAreCut) {
    QList<qint64> waits;
    // The pause hook records each delay instead of sleeping, so the test runs at full speed.
    server.context.pause = [&](std::chrono::milliseconds d) { waits.append(d.count()); };
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(failure([&] { server.connect(QStringLiteral("U0"), QStringLiteral("wrong-%1").arg(i)); }).isEmpty());
    // Seven wrong passwords in a row cause only two pauses, of 1000 and 2000 ms.
    EXPECT_EQ(waits, (QList<qint64>{1000, 2000}));
    const QString log = sys->call(wire::CommandLogRequest{}).text;
    // The log counts the failures in a row and never records the wrong passwords themselves.
    EXPECT_TRUE(log.contains(QStringLiteral("wrong password, 7 failed in a row")));
    EXPECT_FALSE(log.contains(QStringLiteral("wrong-")));

    // a right password still signs in (after its wait) and starts the count anew
    auto c = std::make_unique<wire::Connection>(std::chrono::seconds(20));
    c->connectToServer(QStringLiteral("127.0.0.1"), server.port, QStringLiteral("test"));
    c->call(wire::SignInRequest{QStringLiteral("U0"), {}, QStringLiteral("sales-desk-03.branch.example.com")});
    // The correct password still waits once (the third pause). After it, a new wrong password
    // causes no pause, because the count has started again.
    EXPECT_EQ(waits.size(), 3);
    EXPECT_TRUE(failure([&] { server.connect(QStringLiteral("U0"), QStringLiteral("x")); }).size() > 0);
    EXPECT_EQ(waits.size(), 3);

    EXPECT_EQ(exec(*c, QStringLiteral("insert into AppLog (uName, cName, CZ, RQ, SJ) values (?, ?, '进入系统', ?, '08:00')"),
                   {"U0", "sales-desk-03.branch.example.com", "2025-01-01"}),
              QString());
    // The computer name stored with the log row is cut to its first 20 characters.
    EXPECT_EQ(column(QStringLiteral("select cName from AppLog")), QStringList{"sales-desk-03.branch"});
}

} // namespace
