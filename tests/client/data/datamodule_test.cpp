// The data module: its datasets, sign-in, identifiers, calculated fields, text
// handlers, before-open handlers and the server address.

#include "fixture.h"
#include "late_server.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

namespace sylvar::client::testing {
namespace {

// Shared base for the module tests below: each case uses `data`, `server.port` and the helpers
// `ds`, `openWith`, `exec` and `QueryScalar`, all inherited from ClientTest.
class DataModuleTest : public ClientTest {};

// Table-driven check of each listed dataset's provider, packet size and matching source, then a
// pass that opens every registered dataset, then a check that a second module cannot be built.
TEST_F(DataModuleTest, OffersEveryDataSetWithItsProviderSourceAndPacketSize) {
    struct Case {
        const char* name;
        const char* provider;
        int packets;
    };
    // Each row gives a dataset name, its ProviderName and its PacketRecords. KhHelp shares pKh
    // with Kh, and XsThgc and QtkcbdHpHelp share pTmp. AppMenu's -1 goes with
    // MenuCaptionsAreIndentedByLevelAndCut, which loads 70 menu rows in a single packet.
    const Case cases[] = {
        {"Tmp", "pTmp", 50},          {"Tmpl", "pTmpl", 50},        {"AppMenu", "pAppMenu", -1},
        {"AppUser", "pAppUser", 50},  {"Kh", "pKh", 50},            {"Hpkc", "pHpkc", 5},
        {"Hpsj", "pHpsj", 5},         {"KhHelp", "pKh", 50},        {"SrzclbHelp", "pSrzclb", 50},
        {"Cgshzb", "pCgshzb", 50},    {"Qtkcbd", "pQtkcbd", 50},    {"Yhckqk", "pYhckqk", 50},
        {"Thgc", "pThgc", 50},        {"CgddHelp", "pCgddHelp", 50}, {"XsThgc", "pTmp", 50},
        {"QtkcbdHpHelp", "pTmp", 50}, {"HpSjXx", "pHpSjXx", 50},
    };
    for (const Case& c : cases) {
        ClientDataSet& d = ds(QString::fromLatin1(c.name));
        EXPECT_EQ(d.ProviderName, QString::fromLatin1(c.provider)) << c.name;
        EXPECT_EQ(d.PacketRecords, c.packets) << c.name;
        // The source name is the dataset name with an "s" in front, e.g. "Kh" gives "sKh". The
        // source must hold the very same dataset object, since the check compares addresses.
        EXPECT_EQ(data->Source(QStringLiteral("s") + QString::fromLatin1(c.name)).DataSet(), &d) << c.name;
    }
    EXPECT_EQ(ds(QStringLiteral("AppMenu")).CommandText, QStringLiteral("select * from AppMenu order by mIndex"));
    EXPECT_EQ(ds(QStringLiteral("AppUserGroup")).CommandText, QStringLiteral("select * from AppUserGroup"));
    EXPECT_FALSE(ds(QStringLiteral("Kh")).AutoCalcFields);
    // An unknown name raises DataSetError instead of giving back a default dataset.
    EXPECT_THROW(ds(QStringLiteral("Nope")), DataSetError);

    // Every dataset opens against its provider (the scratch ones and the views need a command).
    const QStringList needCommand = {"Tmp", "Tmpf", "Tmpl", "XsSkgc", "CgFkgc", "XsThgc", "QtkcbdHpHelp"};
    // The loop walks DataSetNames, so it also opens datasets missing from the table above. Tmpf,
    // XsSkgc and CgFkgc appear only in needCommand, so they are registered too, but they are
    // skipped here.
    for (const QString& name : data->DataSetNames()) {
        if (needCommand.contains(name))
            continue;
        ClientDataSet& d = ds(name);
        EXPECT_NO_THROW(d.Open()) << name.toStdString();
        EXPECT_TRUE(d.Active()) << name.toStdString();
    }
    // A second module in the same run is refused.
    DataModuleOptions options;
    // The options point at the same fixture server, yet construction must throw std::logic_error,
    // because the fixture's module already exists in this process.
    options.address = {QStringLiteral("127.0.0.1"), server.port};
    EXPECT_THROW(TData{options}, std::logic_error);
}

TEST_F(DataModuleTest, SignInListsUsersAndChangesPasswords) {
    EXPECT_TRUE(data->UserCodes().contains(QStringLiteral("SYS")));
    // This is called with an empty first argument. From here on, SYS signs in with "secret" and is
    // refused with any other password.
    data->ChangePassword(QString(), QStringLiteral("secret"));
    try {
        data->SignIn(QStringLiteral("SYS"), QStringLiteral("wrong"), QStringLiteral("pc"));
        // This line is reached only if SignIn returns normally. A wrong password must raise
        // WireError with the WrongPassword code.
        FAIL() << "a wrong password";
    } catch (const wire::WireError& e) {
        EXPECT_EQ(e.code(), wire::ErrorCode::WrongPassword);
    }
    // The returned code is upper-cased before the comparison, so the case of the stored user code
    // does not matter.
    EXPECT_EQ(data->SignIn(QStringLiteral("SYS"), QStringLiteral("secret"), QStringLiteral("pc")).code.toUpper(),
              QStringLiteral("SYS"));
    // The report service is signed in as well.
    ClientDataSet report(QStringLiteral("Report"));
    // This is a standalone dataset, not one of the module's, attached to the module's CnBb
    // connection on the Report service. Opening it without an error shows that sign-in covered
    // that service too.
    report.SetRemoteServer(&data->CnBb(), wire::Service::Report);
    report.ProviderName = QStringLiteral("pCkkcHz");
    report.CommandText = QStringLiteral("select * from CK");
    EXPECT_NO_THROW(report.Open());
}

// SetID writes an ID only while a record is being inserted. The value is the largest positive ID
// plus one, so negative IDs are ignored.
TEST_F(DataModuleTest, SetIdTakesTheNextPositiveIdentifierOnlyWhenInserting) {
    ClientDataSet& d = openWith(QStringLiteral("Dq"), QString());
    d.Append();
    data->SetID(d);
    // DQ has no rows yet, so the next ID is 0 + 1 = 1.
    EXPECT_EQ(d.FieldByName(QStringLiteral("ID")).AsInteger(), 1); // empty table
    d.Cancel();

    exec(QStringLiteral("insert into GYS (ID, BH, MC) values (1, 'S1', 'Sup')"));
    // The only CGSHZB row has ID -1. Foreign keys GYSID 1 and the seeded GYS row let the insert
    // succeed.
    exec(QStringLiteral("insert into CGSHZB (ID, DJBH, JE, YFJE, GYSID, CKID, CGLX) "
                        "values (-1, '期初应付', 100, 0, 1, 0, 0)"));
    ClientDataSet& receipts = openWith(QStringLiteral("Cgshzb"), QStringLiteral("select * from CGSHZB"));
    receipts.Append();
    data->SetID(receipts);
    // The -1 row is not taken as the maximum, so the result is 1 and not 0.
    EXPECT_EQ(receipts.FieldByName(QStringLiteral("ID")).AsInteger(), 1); // only an opening balance
    receipts.Cancel();

    exec(QStringLiteral("insert into DQ (ID, MC) values (7, 'R7')"));
    // Refresh brings in the row inserted straight into DQ. With 7 as the largest ID, the next
    // append gets 7 + 1 = 8.
    d.Refresh();
    d.Append();
    data->SetID(d);
    EXPECT_EQ(d.FieldByName(QStringLiteral("ID")).AsInteger(), 8);
    d.Cancel();
    d.First();
    // In browse state, SetID leaves row 7's ID unchanged and does not put the dataset into edit.
    data->SetID(d); // browse state: nothing happens
    EXPECT_EQ(d.State(), DataSetState::Browse);
    EXPECT_EQ(d.FieldByName(QStringLiteral("ID")).AsInteger(), 7);
}

// Every line that `line()` inserts points at HPID 1, so each test here first seeds one category
// and one goods row with ID 1.
class CalculatedFieldsTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        exec(QStringLiteral("insert into HPLB (ID, MC) values (1, 'Cat')"));
        exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW) values (1, 'G1', 1, 'Bolt', 'pc')"));
    }
    // One line of a goods document table.
    ClientDataSet& line(const QString& dataSet, const QString& columns, const QString& values) {
        // The table name is the dataset name in upper case, e.g. "Cgdd" gives CGDD. Every line
        // gets ZBID 1, HH 1 and HPID 1. The columns and values are spliced in as raw SQL, so
        // "null" stores NULL.
        exec(QStringLiteral("insert into %1 (ZBID, HH, HPID, %2) values (1, 1, 1, %3)")
                 .arg(dataSet.toUpper(), columns, values));
        return openWith(dataSet, QString());
    }
};

// For each document type, cJE must be a calculated field whose value and display text (thousands
// separator, two decimals) match the case.
TEST_F(CalculatedFieldsTest, LineAmounts) {
    struct Case {
        const char* dataSet;
        const char* columns;
        const char* values;
        double amount;
        const char* text;
    };
    // Worked values: where NSL is present, the amount is SL × DJ × NSL / 100. So Cgdd gives 4 ×
    // 2.5 × 100 / 100 = 10, Xsdd gives 4 × 2.5 × 17 / 100 = 1.7, and Cgsh gives 3 × 1.5 × 50 / 100
    // = 2.25. Xskd gives 1500, shown as "1,500.00". Kcpd keeps the sign: -2 × 3 = -6. Chtj gives
    // (2.5 - 2) × 10 = 5.
    const Case cases[] = {
        {"Cgdd", "SL, DJ, NSL", "4, 2.5, 100", 10, "10.00"},
        {"Xsdd", "SL, DJ, NSL", "4, 2.5, 17", 1.7, "1.70"},
        {"Cgth", "SL, DJ, NSL", "4, 2.5, null", 0, "0.00"},  // empty rate counts as 0
        {"Xsth", "SL, DJ, NSL", "null, 2.5, 100", 0, "0.00"}, // empty quantity too
        {"Cgsh", "SL, DJ, NSL, DDID", "3, 1.5, 50, 0", 2.25, "2.25"},
        {"Xskd", "SL, DJ, NSL, DDID", "1000, 1.5, 100, null", 1500, "1,500.00"},
        {"Ll", "SL, DJ", "3, 1.5", 4.5, "4.50"},
        {"Tl", "SL, DJ", "2, 2", 4, "4.00"},
        {"Cpjc", "SL, DJ", "2, 0.5", 1, "1.00"},
        {"Kcpd", "SL, DJ", "-2, 3", -6, "-6.00"},
        {"Ckdb", "SL, DJ", "1, 7", 7, "7.00"},
        {"Qtkcbd", "SL, DJ", "5, 1", 5, "5.00"},
        {"Chtj", "SL, DJ, JDJ", "10, 2.5, 2", 5, "5.00"}, // (DJ - JDJ) x SL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataSet);
        ClientDataSet& d = line(QString::fromLatin1(c.dataSet), QString::fromLatin1(c.columns),
                                QString::fromLatin1(c.values));
        Field& amount = d.FieldByName(QStringLiteral("cJE"));
        EXPECT_EQ(amount.Kind(), FieldKind::Calculated);
        EXPECT_NEAR(amount.AsFloat(), c.amount, 1e-9);
        EXPECT_EQ(amount.DisplayText(), QString::fromLatin1(c.text));
    }
    // The same field name carries a different label on Chtj than on the other line datasets.
    EXPECT_EQ(ds(QStringLiteral("Chtj")).FieldByName(QStringLiteral("cJE")).DisplayLabel, QStringLiteral("调价金额"));
    EXPECT_EQ(ds(QStringLiteral("Ll")).FieldByName(QStringLiteral("cJE")).DisplayLabel, QStringLiteral("金额"));

    // Recomputed as values change, and never sent to the server.
    ClientDataSet& d = ds(QStringLiteral("Cgdd"));
    // This edits the Cgdd line left open by the loop. Setting SL to 8 changes cJE to 8 × 2.5 × 100
    // / 100 = 20 at once, before Post.
    d.Edit();
    d.FieldByName(QStringLiteral("SL")).SetValue(8);
    EXPECT_NEAR(d.FieldByName(QStringLiteral("cJE")).AsFloat(), 20, 1e-9);
    d.Post();
    EXPECT_EQ(d.ApplyUpdates(0), 0);
    // The query reads CGDD directly, bypassing the dataset, so it shows the applied SL and not the
    // cached one.
    EXPECT_EQ(QueryScalar(QStringLiteral("select SL from CGDD")).toDouble(), 8);
}

// cDDBH shows the order number for DDID, taken from CGDDZB for Cgsh lines and from XSDDZB for Xskd
// lines. DDID 0, NULL, or an ID with no order row show empty.
TEST_F(CalculatedFieldsTest, OrderNumberIsLookedUpOncePerLine) {
    exec(QStringLiteral("insert into GYS (ID, BH, MC) values (1, 'S1', 'Sup')"));
    // Both order headers use ID 5, so the number shown depends on which table each dataset looks
    // in.
    exec(QStringLiteral("insert into CGDDZB (ID, DJBH, GYSID) values (5, 'CD2603150001', 1)"));
    exec(QStringLiteral("insert into XSDDZB (ID, DJBH, KHID) values (5, 'XD2603150009', 1)"));
    for (int hh = 1; hh <= 4; ++hh) {
        const char* order = hh == 1 ? "5" : hh == 2 ? "0" : hh == 3 ? "null" : "99";
        exec(QStringLiteral("insert into CGSH (ZBID, HH, HPID, SL, DJ, NSL, DDID) values (1, %1, 1, 1, 1, 100, %2)")
                 .arg(hh)
                 .arg(QString::fromLatin1(order)));
        exec(QStringLiteral("insert into XSKD (ZBID, HH, HPID, SL, DJ, NSL, DDID) values (1, %1, 1, 1, 1, 100, %2)")
                 .arg(hh)
                 .arg(QString::fromLatin1(order)));
    }
    for (const auto& [name, number] : {std::pair{"Cgsh", "CD2603150001"}, std::pair{"Xskd", "XD2603150009"}}) {
        SCOPED_TRACE(name);
        ClientDataSet& d = openWith(QString::fromLatin1(name), QString());
        ASSERT_EQ(d.RecordCount(), 4);
        const int col = d.FieldByName(QStringLiteral("cDDBH")).Index();
        EXPECT_EQ(d.DisplayTextAt(0, col), QString::fromLatin1(number));
        EXPECT_EQ(d.DisplayTextAt(1, col), QString()); // DDID 0
        EXPECT_EQ(d.DisplayTextAt(2, col), QString()); // no DDID
        EXPECT_EQ(d.DisplayTextAt(3, col), QString()); // an order that no longer exists
        EXPECT_EQ(d.FieldByName(QStringLiteral("cDDBH")).DisplayLabel, QStringLiteral("订单号"));
    }
    // Kept while the line stays in memory: a renumbered order is not looked up again.
    exec(QStringLiteral("update CGDDZB set DJBH = 'CD2603159999' where ID = 5"));
    ClientDataSet& d = ds(QStringLiteral("Cgsh"));
    d.First();
    d.Edit();
    // Editing SL and posting recomputes the line, yet cDDBH keeps the first number. The looked-up
    // value stays with the in-memory line and is not queried again.
    d.FieldByName(QStringLiteral("SL")).SetValue(2);
    d.Post();
    EXPECT_EQ(d.FieldByName(QStringLiteral("cDDBH")).AsString(), QStringLiteral("CD2603150001"));
    // Setting DDID to 0 empties it.
    d.Edit();
    // Setting DDID to 0 in edit state clears cDDBH straight away, without touching the server.
    d.FieldByName(QStringLiteral("DDID")).SetValue(0);
    EXPECT_TRUE(d.FieldByName(QStringLiteral("cDDBH")).AsString().isEmpty());
    d.Cancel();
    // The lookups went through one scratch dataset.
    EXPECT_EQ(data->ScratchPoolSize(), 1);
}

TEST_F(DataModuleTest, TextHandlersShowTextsAndLeaveEditingAlone) {
    exec(QStringLiteral("insert into HPHSFF (ID, MC, LB) values (1, 'a', 1)"));
    exec(QStringLiteral("insert into HPHSFF (ID, MC, LB) values (2, 'b', 5)"));
    exec(QStringLiteral("insert into HPHSFF (ID, MC, LB) values (3, 'c', 0)"));
    exec(QStringLiteral("insert into HPHSFF (ID, MC, LB) values (4, 'd', 6)"));
    exec(QStringLiteral("insert into HPHSFF (ID, MC, LB) values (5, 'e', null)"));
    exec(QStringLiteral("insert into HPHSFF (ID, MC, LB) values (6, 'f', 2)"));
    ClientDataSet& h = openWith(QStringLiteral("Hphsff"), QStringLiteral("select * from HPHSFF order by ID"));
    const int lb = h.FieldByName(QStringLiteral("LB")).Index();
    // Rows in ID order have LB 1, 5, 0, 6, NULL and 2. Values 1, 5 and 2 get their texts, while 0,
    // 6 and NULL show an empty string.
    const QStringList attributes = {"库存商品", "折扣", "", "", "", "服务/劳务"};
    for (int r = 0; r < attributes.size(); ++r)
        EXPECT_EQ(h.DisplayTextAt(r, lb), attributes[r]) << r;
    // The edit text stays the raw number, so the handler changes only what is displayed.
    EXPECT_EQ(h.EditTextAt(0, lb), QStringLiteral("1"));

    exec(QStringLiteral("insert into ZH (ID, MC, YHL) values (1, 'Bank', true)"));
    exec(QStringLiteral("insert into ZH (ID, MC, YHL) values (2, 'Cash', false)"));
    exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (1, '01', 'In', true)"));
    exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (2, '02', 'Out', false)"));
    exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values (1, 'a', true, false)"));
    exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values (2, 'b', false, true)"));
    exec(QStringLiteral("insert into YG (ID, BH, XM, JSFF) values (1, 'E1', 'a', 1)"));
    exec(QStringLiteral("insert into YG (ID, BH, XM, JSFF) values (2, 'E2', 'b', 2)"));
    exec(QStringLiteral("insert into YG (ID, BH, XM, JSFF) values (3, 'E3', 'c', 3)"));
    struct Case {
        const char* dataSet;
        const char* sql;
        const char* field;
        QStringList texts;
    };
    // Boolean fields map true and false to two texts, taken in row order. JSFF 1 and 2 have texts
    // and 3 shows empty. Qtkcbdlx appears twice so two fields of one dataset are both covered.
    const Case cases[] = {
        {"Zh", "select * from ZH order by ID", "YHL", {"银行存款类", "现金类"}},
        {"Srzclb", "select * from SRZCLB order by ID", "SRL", {"收入类", "支出类"}},
        {"SrzclbHelp", "select * from SRZCLB order by ID", "SRL", {"收入类", "支出类"}},
        {"Qtkcbdlx", "select * from QTKCBDLX order by ID", "RKL", {"入库类", "出库类"}},
        {"Qtkcbdlx", "select * from QTKCBDLX order by ID", "THBZ", {"不需要", "需要"}},
        {"Yg", "select * from YG order by ID", "JSFF", {"月薪", "计件", ""}},
    };
    for (const Case& c : cases) {
        // openWith is given this case's SQL, so rows come back ordered by ID and row r matches
        // texts[r].
        ClientDataSet& d = openWith(QString::fromLatin1(c.dataSet), QString::fromLatin1(c.sql));
        const int f = d.FieldByName(QString::fromLatin1(c.field)).Index();
        for (int r = 0; r < c.texts.size(); ++r)
            EXPECT_EQ(d.DisplayTextAt(r, f), c.texts[r]) << c.dataSet << "." << c.field << " row " << r;
    }

    // NSL shows the rate with "%": 100 as "100%", empty as "%" alone; typed as a number.
    exec(QStringLiteral("insert into HPLB (ID, MC) values (1, 'Cat')"));
    exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, HPSXID) values (1, 'G1', 1, 'Bolt', 0)"));
    exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, HPSXID) values (2, 'G2', 1, 'Nut', 3)"));
    // This inserts three XSDD lines with NSL 100, NULL and 17.5, all for goods ID 1.
    for (const auto& [hh, rate] : {std::pair{1, "100"}, std::pair{2, "null"}, std::pair{3, "17.5"}})
        exec(QStringLiteral("insert into XSDD (ZBID, HH, HPID, SL, DJ, NSL) values (1, %1, 1, 1, 1, %2)")
                 .arg(hh)
                 .arg(QString::fromLatin1(rate)));
    ClientDataSet& lines = openWith(QStringLiteral("Xsdd"), QString());
    const int nsl = lines.FieldByName(QStringLiteral("NSL")).Index();
    EXPECT_EQ(lines.DisplayTextAt(0, nsl), QStringLiteral("100%"));
    // A NULL rate still shows the "%" sign, with no number before it.
    EXPECT_EQ(lines.DisplayTextAt(1, nsl), QStringLiteral("%"));
    EXPECT_EQ(lines.DisplayTextAt(2, nsl), QStringLiteral("17.5%"));
    EXPECT_EQ(lines.EditTextAt(2, nsl), QStringLiteral("17.5"));
    lines.Edit();
    // The text is typed without "%" and is taken as the number 13. The display then adds the sign
    // back.
    lines.FieldByName(QStringLiteral("NSL")).SetText(QStringLiteral("13"));
    EXPECT_EQ(lines.FieldByName(QStringLiteral("NSL")).DisplayText(), QStringLiteral("13%"));
    lines.Cancel();

    // Goods attributes of 0 or 6 and beyond show nothing, in the list and in the picker copy.
    for (const char* name : {"Hp", "HpHelp"}) {
        ClientDataSet& goods = openWith(QString::fromLatin1(name), QString());
        const int attr = goods.FieldByName(QStringLiteral("HPSXID")).Index();
        EXPECT_EQ(goods.DisplayTextAt(0, attr), QString()) << name;
        EXPECT_EQ(goods.DisplayTextAt(1, attr), QStringLiteral("其它收入")) << name;
    }
}

// Caption display text is indented by 4 spaces per mLevel and cut to 50 characters in total. Level
// 3 gives 12 spaces before the caption. At level 1, the 48-character caption gets 4 spaces plus
// its first 46 characters, which makes 50.
TEST_F(DataModuleTest, MenuCaptionsAreIndentedByLevelAndCut) {
    const QString long48 = QString(48, QChar(u'菜'));
    exec(QStringLiteral("insert into AppMenu (mName, mCaption, mLevel, mIndex, mIsParent) values "
                        "('mnuA', '系统', 0, 1, true)"));
    exec(QStringLiteral("insert into AppMenu (mName, mCaption, mLevel, mIndex, mIsParent) values "
                        "('mnuB', '登录', 3, 2, false)"));
    exec(QStringLiteral("insert into AppMenu (mName, mCaption, mLevel, mIndex, mIsParent) values "
                        "('mnuC', '%1', 1, 3, false)")
             .arg(long48));
    // This adds 67 more rows for 70 in all, well above the 50-row packets used by the other
    // datasets. A count of 70 after one Open shows nothing was held back.
    for (int i = 4; i <= 70; ++i)
        exec(QStringLiteral("insert into AppMenu (mName, mCaption, mLevel, mIndex, mIsParent) values "
                            "('mnu%1', 'x', 1, %1, false)")
                 .arg(i));
    ClientDataSet& menu = ds(QStringLiteral("AppMenu"));
    menu.Open();
    EXPECT_EQ(menu.RecordCount(), 70); // all rows in one packet
    EXPECT_FALSE(menu.HasMoreRows());
    Field& caption = menu.FieldByName(QStringLiteral("mCaption"));
    EXPECT_EQ(caption.DisplayLabel, QStringLiteral("项目"));
    // Level 0 has no indent, so the caption is shown as stored.
    EXPECT_EQ(caption.DisplayText(), QStringLiteral("系统"));
    menu.Next();
    EXPECT_EQ(caption.DisplayText(), QString(12, u' ') + QStringLiteral("登录"));
    menu.Next();
    EXPECT_EQ(caption.DisplayText(), QString(4, u' ') + long48.left(46));
    EXPECT_EQ(caption.DisplayText().size(), 50);
    // The edit text is the stored caption, with no indent and no cut.
    EXPECT_EQ(caption.EditText(), long48);
}

// QCJE is displayed with "#,0.00" but edited with "0.00". So 1234567.5 reads "1,234,567.50" on
// screen and "1234567.50" in the editor.
TEST_F(DataModuleTest, NumbersAreEditedWithoutSeparators) {
    exec(QStringLiteral("insert into ZH (ID, MC, QCJE) values (1, 'Bank', 1234567.5)"));
    ClientDataSet& zh = openWith(QStringLiteral("Zh"), QString());
    Field& opening = zh.FieldByName(QStringLiteral("QCJE"));
    EXPECT_EQ(opening.DisplayFormat, QStringLiteral("#,0.00"));
    EXPECT_EQ(opening.EditFormat, QStringLiteral("0.00"));
    EXPECT_EQ(opening.DisplayText(), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(opening.EditText(), QStringLiteral("1234567.50"));
}

// Each case closes the four lookups and the header, reopens only the header, and then checks
// exactly which lookups became active. Lookups not listed for a header must stay closed.
TEST_F(DataModuleTest, DocumentHeadersOpenTheLookupsTheyShow) {
    struct Case {
        const char* header;
        QStringList opened;
    };
    const Case cases[] = {
        {"Cgshzb", {"Sfkfs", "Ck", "Zh"}}, {"Xsthzb", {"Sfkfs", "Ck", "Zh"}}, {"Xsskzb", {"Sfkfs", "Zh"}},
        {"Kcpdzb", {"Ck"}},                {"Qtkcbdzb", {"Ck", "Qtkcbdlx"}},  {"Yhckqk", {"Zh"}},
        {"Sfkfs", {"Zh"}},                 {"Fykzzb", {"Sfkfs", "Zh"}},
    };
    const QStringList lookups = {"Sfkfs", "Ck", "Zh", "Qtkcbdlx"};
    for (const Case& c : cases) {
        for (const QString& l : lookups)
            ds(l).Close();
        ds(QString::fromLatin1(c.header)).Close();
        ds(QString::fromLatin1(c.header)).Open();
        for (const QString& l : lookups) {
            // Sfkfs is itself the header in one case. Opening it makes it active whatever the rule
            // is, so it is left out of its own check.
            if (l != QString::fromLatin1(c.header)) {
                EXPECT_EQ(ds(l).Active(), c.opened.contains(l)) << c.header << " " << l.toStdString();
            }
        }
    }
}

TEST(ServerAddressTest, ReadsTheSettingsFileBesideTheProgram) {
    QTemporaryDir dir;
    EXPECT_EQ(ReadServerAddress(dir.path()).host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ReadServerAddress(dir.path()).port, 6120);
    QDir(dir.path()).mkpath(QStringLiteral("System"));
    QFile ini(dir.filePath(QStringLiteral("System/Server.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The [Server] section's Host and Port keys override both defaults.
    ini.write("[Server]\nHost=db-host\nPort=7001\n");
    ini.close();
    EXPECT_EQ(ReadServerAddress(dir.path()).host, QStringLiteral("db-host"));
    EXPECT_EQ(ReadServerAddress(dir.path()).port, 7001);

    EXPECT_TRUE(IsThisMachine(QStringLiteral("127.0.0.1")));
    // "LOCALHOST" counts as this machine, so the name match ignores case.
    EXPECT_TRUE(IsThisMachine(QStringLiteral("LOCALHOST")));
    EXPECT_FALSE(IsThisMachine(QStringLiteral("192.0.2.7")));
}

// If the configured server does not answer, startServer is called once. A module built without a
// failure callback then throws ConnectFailed.
TEST(ServerAddressTest, StartsTheLocalServerWhenItDoesNotAnswer) {
    // A port nobody listens on.
    quint16 port = 0;
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
        // block, leaving that port with no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    DataModuleOptions options;
    options.address = {QStringLiteral("127.0.0.1"), port};
    // startWait caps how long construction waits for a started server to answer before giving up.
    options.startWait = std::chrono::milliseconds(600);
    int starts = 0;
    options.startServer = [&starts](const ServerAddress& a) {
        EXPECT_EQ(a.host, QStringLiteral("127.0.0.1"));
        ++starts;
        // Returning true reports a successful start even though nothing listens. Construction
        // therefore waits out startWait and then throws.
        return true; // started, but it never answers
    };
    try {
        TData module(options);
        FAIL() << "connected to nothing";
    } catch (const wire::WireError& e) {
        EXPECT_EQ(e.code(), wire::ErrorCode::ConnectFailed);
    }
    EXPECT_EQ(starts, 1);
    // A failed construction leaves no module behind, which is what lets the second TData below be
    // built.
    EXPECT_FALSE(TData::Exists());

    // A server that answers is used without starting one.
    sylvar::testing::TestServer server;
    options.address.port = server.port;
    starts = 0;
    // The test server answers the first connect, so startServer is never called.
    TData module(options);
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(TData::Exists());
}

// When a failure callback is given, construction does not throw. ConnectFailed goes to the
// callback instead, and the module's datasets and sources are still set up.
TEST(ServerAddressTest, AModuleStartedWithoutItsServerConnectsWhenTheServerComesUp) {
    LateServer late;
    ASSERT_NE(late.port, 0);
    DataModuleOptions options;
    options.address = {QStringLiteral("127.0.0.1"), late.port};
    int starts = 0;
    options.startServer = [&starts](const ServerAddress&) {
        ++starts;
        // Returning false reports that the server could not be started.
        return false;
    };
    QList<wire::ErrorCode> failures;
    TData module(options, [&failures](const wire::WireError& e) {
        // The callback runs only after the module exists, so the code in it can use TData.
        EXPECT_TRUE(TData::Exists()); // reported once the module is ready
        failures.append(e.code());
    });
    EXPECT_EQ(failures, QList<wire::ErrorCode>{wire::ErrorCode::ConnectFailed});
    EXPECT_EQ(starts, 1);
    // Sources are wired to their datasets even though no connection was made.
    EXPECT_EQ(module.Source(QStringLiteral("sKh")).DataSet(), &module.DataSet(QStringLiteral("Kh")));

    // While the server is down each call tries again and fails the same way;
    // the server is started only once.
    auto failure = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const wire::WireError& e) {
            return e.code();
        }
        return wire::ErrorCode::ServerError;
    };
    // Two rounds show that each call tries the connection again on its own, while startServer is
    // not called again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(failure([&] { module.UserCodes(); }), wire::ErrorCode::ConnectFailed);
        EXPECT_EQ(failure([&] { module.SignIn(QStringLiteral("SYS"), QString(), QStringLiteral("pc")); }),
                  wire::ErrorCode::ConnectFailed);
    }
    EXPECT_EQ(starts, 1);

    sylvar::testing::TestServer server;
    // LateServer now leads to the real server. The next call connects without the module being
    // rebuilt.
    ASSERT_TRUE(late.Open(server.port));
    EXPECT_TRUE(module.UserCodes().contains(QStringLiteral("SYS")));
    EXPECT_EQ(module.SignIn(QStringLiteral("SYS"), QString(), QStringLiteral("pc")).code.toUpper(),
              QStringLiteral("SYS"));
    ClientDataSet& users = module.DataSet(QStringLiteral("AppUser"));
    users.Open();
    // The newly started test server holds a single AppUser row.
    EXPECT_EQ(users.RecordCount(), 1);
    // The report service came up with the main one and is signed in too.
    ClientDataSet report(QStringLiteral("Report"));
    report.SetRemoteServer(&module.CnBb(), wire::Service::Report);
    report.ProviderName = QStringLiteral("pCkkcHz");
    report.CommandText = QStringLiteral("select * from CK");
    EXPECT_NO_THROW(report.Open());
    // Connecting late started no second server.
    EXPECT_EQ(starts, 1);
}

} // namespace
} // namespace sylvar::client::testing
