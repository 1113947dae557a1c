// The programs as an administrator runs them: SylvarS --headless on a fresh
// database and sylvar-cli against it.
#include "programs.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace sylvar::testing;

namespace {

// The server is built from a path inside dir. Members are initialised in declaration order, so dir
// must stay declared first; it is also destroyed after the server.
class CliTest : public ::testing::Test {
protected:
    // Runs sylvar-cli against this test's server with args and, on standard input, input. The
    // Outcome holds the exit code, the output, the error text and the output parsed as JSON.
    Outcome cli(const QStringList& args, const QByteArray& input = {}) { return server.cli(args, input); }

    QTemporaryDir dir;
    ServerProcess server{dir.filePath(QStringLiteral("Data.db"))};
};

TEST_F(CliTest, OpenExecApplyAndLog) {
    // exec on pTmp runs raw SQL. apply sends a JSON batch of row changes to a provider, and a
    // modify row gives old values to find the row and new values to change.
    Outcome r = cli({QStringLiteral("exec"), QStringLiteral("pTmp"),
                 QStringLiteral("insert into DQ (ID, MC) values (1, '华东')")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.json().value(QStringLiteral("rowsAffected")).toInt(), 1);

    r = cli({QStringLiteral("apply"), QStringLiteral("pDq")},
            R"([{"kind":"insert","new":{"ID":2,"MC":"华南"}},{"kind":"modify","old":{"ID":1,"MC":"华东"},"new":{"MC":"华东区"}}])");
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.json().value(QStringLiteral("errorCount")).toInt(), 0);

    r = cli({QStringLiteral("open"), QStringLiteral("pDq")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = r.json();
    // The first column, ID, must be reported with type integer, and the rows show the modify of
    // row 1 and the insert of row 2.
    EXPECT_EQ(o.value(QStringLiteral("columns")).toArray().at(0).toObject().value(QStringLiteral("type")).toString(),
              QStringLiteral("integer"));
    EXPECT_EQ(QJsonDocument(o.value(QStringLiteral("rows")).toArray()).toJson(QJsonDocument::Compact),
              QByteArray(R"([[1,"华东区"],[2,"华南"]])"));

    // a refused row makes the whole batch fail; its error names the row
    r = cli({QStringLiteral("apply"), QStringLiteral("pDq")},
            R"([{"kind":"insert","new":{"ID":3,"MC":"x"}},{"kind":"insert","new":{"ID":2,"MC":"dup"}}])");
    // Index 1 is the 0-based position of the row that repeats ID 2. The insert of ID 3 in the same
    // batch is not kept either, so pDq still has 2 rows.
    EXPECT_EQ(r.json().value(QStringLiteral("errorCount")).toInt(), 1);
    EXPECT_EQ(r.json().value(QStringLiteral("errors")).toArray().at(0).toObject().value(QStringLiteral("index")).toInt(), 1);
    EXPECT_EQ(cli({QStringLiteral("open"), QStringLiteral("pDq")}).json().value(QStringLiteral("rows")).toArray().size(), 2);

    r = cli({QStringLiteral("log")});
    // The log text must contain the SQL the server ran.
    EXPECT_TRUE(r.json().value(QStringLiteral("text")).toString().contains(QStringLiteral("INSERT INTO")));
}

// A document whose ID and number another took before it was saved: the
// answer names the values the server stored instead, by batch and row.
TEST_F(CliTest, ApplyPrintsTheValuesTheServerReplaced) {
    // Stores ZH row 1, which the header's ZHID value below refers to.
    cli({QStringLiteral("exec"), QStringLiteral("pTmp"), QStringLiteral("insert into ZH (ID, MC, QMJE) values (1, '现金', 0)")});
    const QByteArray header = R"({"kind":"insert","new":{"ID":1,"DJBH":"KZ2603150001","RQ":"2026-03-15","ZHID":1,"JE":5}})";
    const QByteArray line = R"({"kind":"insert","new":{"ZBID":1,"HH":1,"RQ":"2026-03-15","JE":5}})";
    const auto compact = [](const QJsonValue& v) { return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact); };

    // The first save stores ID 1 and number KZ2603150001 as sent, so the answer has no replaced
    // key at all.
    Outcome r = cli({QStringLiteral("apply"), QStringLiteral("pFykzzb")}, '[' + header + ']');
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_FALSE(r.json().contains(QStringLiteral("replaced"))) << r.out.constData();

    // applyset sends the header and one line in a single request. ID 1 and the first number are
    // already taken, so the server stores ID 2 with serial 0002, and the line's ZBID follows from
    // 1 to 2. Each replacement names its batch (0 for the header, 1 for the line), its row index
    // and its column.
    r = cli({QStringLiteral("applyset")},
            R"([{"provider":"pFykzzb","rows":[)" + header + R"(]},{"provider":"pFykz","rows":[)" + line + "]}]");
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.json().value(QStringLiteral("errorCount")).toInt(), 0) << r.out.constData();
    EXPECT_EQ(compact(r.json().value(QStringLiteral("replaced"))),
              QByteArray(R"([{"batch":0,"column":"ID","index":0,"value":2},)"
                         R"({"batch":0,"column":"DJBH","index":0,"value":"KZ2603150002"},)"
                         R"({"batch":1,"column":"ZBID","index":0,"value":2}])"));

    // A single apply answers without batch keys; this third save is moved to ID 3 and serial 0003.
    r = cli({QStringLiteral("apply"), QStringLiteral("pFykzzb")}, '[' + header + ']');
    EXPECT_EQ(compact(r.json().value(QStringLiteral("replaced"))),
              QByteArray(R"([{"column":"ID","index":0,"value":3},{"column":"DJBH","index":0,"value":"KZ2603150003"}])"));
    r = cli({QStringLiteral("open"), QStringLiteral("pTmp"), QStringLiteral("select ZBID from FYKZ")});
    // The only FYKZ line points at header 2, which shows that the replaced ZBID was the value
    // stored.
    EXPECT_EQ(compact(r.json().value(QStringLiteral("rows"))), QByteArray("[[2]]"));
}

TEST_F(CliTest, SessionKeepsAFilterAndErrorsGoToStandardError) {
    cli({QStringLiteral("exec"), QStringLiteral("pTmp"), QStringLiteral("insert into DQ (ID, MC) values (1, 'a')")});
    cli({QStringLiteral("exec"), QStringLiteral("pTmp"), QStringLiteral("insert into DQ (ID, MC) values (2, 'b')")});
    // A session reads one JSON request per input line and writes one JSON answer line for each,
    // failures included. The filter set on Dq applies to the open that follows, so only the MC 'b'
    // row comes back; the unknown provider gets an error object, and the exit code is still 0.
    Outcome r = cli({QStringLiteral("session")},
                "{\"op\":\"filter\",\"dataset\":\"Dq\",\"expression\":\"MC = 'b'\"}\n"
                "{\"op\":\"open\",\"provider\":\"pDq\"}\n"
                "{\"op\":\"open\",\"provider\":\"pNothing\"}\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value(QStringLiteral("rows")).toArray().size(), 1);
    EXPECT_TRUE(QJsonDocument::fromJson(lines[2]).object().contains(QStringLiteral("error")));

    // Outside a session a failure prints nothing on standard output, names its error kind on
    // standard error and ends with a non-zero exit code.
    r = cli({QStringLiteral("--password"), QStringLiteral("wrong"), QStringLiteral("open"), QStringLiteral("pDq")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_TRUE(r.err.contains("WrongPassword"));
    // A statement the server will not run ends with CommandRefused.
    r = cli({QStringLiteral("exec"), QStringLiteral("pTmp"), QStringLiteral("update DQ where ID = 1")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("CommandRefused"));
}

// A clerk's group may add customers but not delete them: the server refuses
// the deletion whichever way the command line sends it.
TEST_F(CliTest, AClerkWhoMayNotDeleteCustomersCannotDeleteOne) {
    // Both checks are non-fatal, so the test goes on after a failed step and reports every step
    // that fails.
    const auto ok = [](const Outcome& r) {
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(r.json().value(QStringLiteral("errorCount")).toInt(), 0) << r.out.constData();
    };
    // Sets up a DQ row, the group 开单 and its user KD, all as the user the cli uses without --user.
    ok(cli({QStringLiteral("apply"), QStringLiteral("pDq")}, R"([{"kind":"insert","new":{"ID":1,"MC":"华东"}}])"));
    ok(cli({QStringLiteral("apply"), QStringLiteral("pAppUserGroup")}, R"([{"kind":"insert","new":{"gName":"开单"}}])"));
    ok(cli({QStringLiteral("apply"), QStringLiteral("pAppUser")},
           R"([{"kind":"insert","new":{"ID":2,"uCode":"KD","uName":"开单员","gName":"开单"}}])"));
    // First grants the group mnuKh, then withholds aDel on frmKh under it; adding stays allowed
    // and deleting does not.
    for (const QStringList& change : {QStringList{QStringLiteral("grant"), QStringLiteral("mnuKh")},
                                      QStringList{QStringLiteral("withhold"), QStringLiteral("mnuKh"),
                                                  QStringLiteral("frmKh"), QStringLiteral("aDel")}}) {
        const Outcome r = cli(QStringList{QStringLiteral("rights"), QStringLiteral("开单")} + change);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    }
    const QStringList clerk{QStringLiteral("--user"), QStringLiteral("KD")};

    // With --user KD every command below runs as the clerk, and adding a KH row succeeds.
    ok(cli(clerk + QStringList{QStringLiteral("apply"), QStringLiteral("pKh")},
           R"([{"kind":"insert","new":{"ID":1,"BH":"K001","MC":"甲公司","DQID":1}}])"));
    // A deletion sent through apply is refused row by row: the batch reports one error, and its
    // text names the window and the action.
    Outcome r = cli(clerk + QStringList{QStringLiteral("apply"), QStringLiteral("pKh")},
                    R"([{"kind":"delete","old":{"ID":1}}])");
    EXPECT_EQ(r.json().value(QStringLiteral("errorCount")).toInt(), 1);
    EXPECT_TRUE(r.out.contains("没有此权限: 客户资料（必填） - 删除")) << r.out.constData();
    // The same deletion as raw SQL through exec fails as a whole with NotAllowed.
    r = cli(clerk + QStringList{QStringLiteral("exec"), QStringLiteral("pTmp"), QStringLiteral("delete from KH where ID = 1")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("NotAllowed")) << r.err.constData();
    // nor may the clerk give itself the right
    r = cli(clerk + QStringList{QStringLiteral("rights"), QStringLiteral("开单"), QStringLiteral("allow"),
                                QStringLiteral("mnuKh"), QStringLiteral("frmKh"), QStringLiteral("aDel")});
    EXPECT_NE(r.exitCode, 0);
    // Counted without --user, the KH row the clerk added is still there.
    EXPECT_EQ(cli({QStringLiteral("open"), QStringLiteral("pKh")}).json().value(QStringLiteral("rows")).toArray().size(), 1);
}

} // namespace

namespace {

// A report as its window computes it: rows, totals, value labels, heading.
TEST_F(CliTest, AReportPrintsWhatItsWindowShows) {
    // Stores one sale (XSKDZB JE 20) and one return (XSTHZB JE 10) of the same goods for customer
    // 1. Dates written as #...# are accepted by exec.
    for (const char* sql : {
             "insert into DQ (ID, MC) values (1, '华东')",
             "insert into KH (ID, BH, MC, DQID) values (1, 'K001', '甲商贸', 1)",
             "insert into HPLB (ID, MC) values (1, '五金')",
             "insert into HP (ID, BH, PM, DW, HPLBID) values (1, 'H1', '螺丝', '个', 1)",
             "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, JE) values (1, 'XD2612050001', #2026-12-05#, 1, 2, 20)",
             "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 1, #2026-12-05#, 1, 2, 10, 100)",
             "insert into XSTHZB (ID, DJBH, RQ, KHID, JE) values (1, 'XT2612060001', #2026-12-06#, 1, 10)",
             "insert into XSTH (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 1, #2026-12-06#, 1, 1, 10, 100)",
         })
        ASSERT_EQ(cli({QStringLiteral("exec"), QStringLiteral("pTmp"), QString::fromUtf8(sql)}).exitCode, 0) << sql;

    const QStringList period{QStringLiteral("--from"), QStringLiteral("2026-12-01"), QStringLiteral("--to"),
                             QStringLiteral("2026-12-31")};
    // The detail report for subject 1 over the period has one row per document: the sale and then
    // the return.
    Outcome r = cli(QStringList{QStringLiteral("report"), QStringLiteral("frmBbKhXsMx"), QStringLiteral("--subject"),
                                QStringLiteral("1")} +
                    period);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QJsonObject o = r.json();
    const QJsonArray rows = o.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonArray columns = o.value(QStringLiteral("columns")).toArray();
    // Column positions are looked up by name, because the report decides its own column order.
    const qsizetype lx = columns.toVariantList().indexOf(QStringLiteral("LX"));
    EXPECT_EQ(rows.at(1).toArray().at(lx).toString(), QStringLiteral("销售退货"));
    EXPECT_EQ(o.value(QStringLiteral("labels")).toObject().value(QStringLiteral("销售金额合计:")).toString(),
              QStringLiteral("10.00"));
    EXPECT_EQ(o.value(QStringLiteral("totals")).toObject().value(QStringLiteral("JEA")).toDouble(), 10.0);
    EXPECT_EQ(o.value(QStringLiteral("heading")).toArray().at(1).toArray().at(1).toString(), QStringLiteral("甲商贸"));

    r = cli(QStringList{QStringLiteral("report"), QStringLiteral("frmBbKhXsHz")} + period);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    o = r.json();
    EXPECT_EQ(QJsonDocument(o.value(QStringLiteral("rows")).toArray()).toJson(QJsonDocument::Compact),
              QByteArray(R"([[1,"K001","甲商贸",10,0,10,"甲商贸"]])"));

    r = cli({QStringLiteral("report"), QStringLiteral("frmBbNoSuch")});
    // An unknown report exits with code 2, the same code the bad --buckets values below get.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("no report")) << r.err.constData();

    // The ageing at a cut-off with bounds of its own: the delivery, 26 days old, in 21至30天.
    r = cli({QStringLiteral("report"), QStringLiteral("frmBbYskZlfx"), QStringLiteral("--date"),
             QStringLiteral("2026-12-30"), QStringLiteral("--buckets"), QStringLiteral("10,20,30,45,60,90,365")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    o = r.json();
    const qsizetype ts3 = o.value(QStringLiteral("columns")).toArray().toVariantList().indexOf(QStringLiteral("TS3"));
    // TS3 must hold the delivery's JE of 20.
    EXPECT_EQ(o.value(QStringLiteral("rows")).toArray().at(0).toArray().at(ts3).toDouble(), 20.0);
    // Bounds that go down, too few bounds and non-numeric bounds are each refused with exit code
    // 2.
    for (const char* wrong : {"10,5,30,45,60,90,365", "10,20,30", "a,b,c,d,e,f,g"}) {
        r = cli({QStringLiteral("report"), QStringLiteral("frmBbYskZlfx"), QStringLiteral("--buckets"),
                 QString::fromLatin1(wrong)});
        EXPECT_EQ(r.exitCode, 2) << wrong;
    }
}

} // namespace
