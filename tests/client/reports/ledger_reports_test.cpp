// The receivable and payable reports as their windows and the command line
// compute them, each case run through both twins over one small ledger: an
// opening balance, a credit document before the period, a cash one, money
// settling documents inside it and after it, a credit return, a cash refund,
// 30.30 settled by 10.10 + 20.20, and a document dated on the cut-off day.
#include "client/reports/definitions.h"
#include "store/documents.h"
#include "tests/server/test_server.h"

#include <gtest/gtest.h>

using namespace sylvar;
using namespace sylvar::client::reports;

namespace {

struct Side {
    const char* name; // Ysk / Yfk
    const char* party;
    const char* partyId;
    const char* goods;
    const char* kind;
    const char* settled;
    const char* term;
    const char* returns;
    const char* money;
    const char* moneyLines;
    const char* open;
};

const Side kSides[] = {
    {"Ysk", "KH", "KHID", "XSKDZB", "XSLX", "YSJE", "SKQX", "XSTHZB", "XSSKZB", "XSSK", "MSJE"},
    {"Yfk", "GYS", "GYSID", "CGSHZB", "CGLX", "YFJE", "FKQX", "CGTHZB", "CGFKZB", "CGFK", "MFJE"},
};

void PrintTo(const Side& side, std::ostream* os) {
    *os << side.name;
}

class Ledgers : public ::testing::TestWithParam<Side> {
protected:
    void SetUp() override {
        c = server.connect();
        const Side& s = GetParam();
        const auto exec = [this, &s](const char* sql) {
            QString text = QString::fromUtf8(sql);
            for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>>{
                     {"{party}", s.party}, {"{partyId}", s.partyId}, {"{goods}", s.goods}, {"{kind}", s.kind},
                     {"{settled}", s.settled}, {"{term}", s.term}, {"{returns}", s.returns}, {"{money}", s.money},
                     {"{moneyLines}", s.moneyLines}})
                text.replace(QLatin1String(from), QLatin1String(to));
            c->call(wire::ExecuteRequest{QStringLiteral("pTmp"), text, {}});
        };
        for (const char* sql : {
                 "insert into {party} (ID, BH, MC) values (1, 'P1', '甲方')",
                 "insert into {party} (ID, BH, MC) values (2, 'P2', '无往来')",
                 // the opening balance: the party's ID negated, no date
                 "insert into {goods} (ID, DJBH, {partyId}, {kind}, JE, {settled}, {term}) values (-1, '', 1, 2, 500, 0, 0)",
                 "insert into {goods} (ID, DJBH, RQ, {partyId}, {kind}, JE, {settled}, {term}) values "
                 "(1, 'A1', #2026-10-20#, 1, 2, 100, 100, 0)",
                 "insert into {goods} (ID, DJBH, RQ, {partyId}, {kind}, JE, {settled}, {term}) values "
                 "(2, 'A2', #2026-11-05#, 1, 1, 70, 0, 0)",
                 "insert into {goods} (ID, DJBH, RQ, {partyId}, {kind}, JE, {settled}, {term}) values "
                 "(3, 'A3', #2026-11-10#, 1, 2, 200, 50, 10)",
                 "insert into {goods} (ID, DJBH, RQ, {partyId}, {kind}, JE, {settled}, {term}) values "
                 "(4, 'A4', #2026-11-25#, 1, 2, 30.3, 30.299999999999997, 0)",
                 "insert into {goods} (ID, DJBH, RQ, {partyId}, {kind}, JE, {settled}, {term}) values "
                 "(5, 'A5', #2026-11-30#, 1, 2, 10, 0, 0)",
                 // money: A1 settled inside the period, A4 by two parts, A3 partly after the period
                 "insert into {money} (ID, DJBH, RQ, {partyId}, JE) values (1, 'M1', #2026-11-15#, 1, 100)",
                 "insert into {moneyLines} (ZBID, HH, DDID, JE) values (1, 1, 1, 100)",
                 "insert into {money} (ID, DJBH, RQ, {partyId}, JE) values (2, 'M2', #2026-11-26#, 1, 30.3)",
                 "insert into {moneyLines} (ZBID, HH, DDID, JE) values (2, 1, 4, 10.1)",
                 "insert into {moneyLines} (ZBID, HH, DDID, JE) values (2, 2, 4, 20.2)",
                 "insert into {money} (ID, DJBH, RQ, {partyId}, JE) values (3, 'M3', #2026-12-05#, 1, 50)",
                 "insert into {moneyLines} (ZBID, HH, DDID, JE) values (3, 1, 3, 50)",
                 // a credit return and a cash refund
                 "insert into {returns} (ID, DJBH, RQ, {partyId}, THLX, JE) values (1, 'R1', #2026-11-20#, 1, 2, 30)",
                 "insert into {returns} (ID, DJBH, RQ, {partyId}, THLX, JE) values (2, 'R2', #2026-11-21#, 1, 1, 40)",
             })
            exec(sql);
    }

    ReportResult run(const char* kind, Conditions conditions) {
        const QString window = QString::fromLatin1(kind).replace(QLatin1String("{}"), QLatin1String(GetParam().name));
        const ReportDefinition* report = findReport(window);
        EXPECT_NE(report, nullptr) << window.toStdString();
        return runReport(*report, conditions, queryOver(*c));
    }
    static Conditions november(qint64 party = 0) {
        Conditions k;
        k.start = QDate(2026, 11, 1);
        k.end = QDate(2026, 11, 30);
        k.subjectId = party;
        return k;
    }
    static Conditions cutOff(const QDate& date, QList<int> buckets = {}, qint64 party = 0) {
        Conditions k;
        k.date = date;
        k.buckets = buckets;
        k.subjectId = party;
        return k;
    }
    static QStringList column(const ReportResult& r, const char* name) {
        QStringList out;
        const qsizetype at = r.rows.columns.indexOf(QString::fromLatin1(name));
        for (const QVariantList& row : r.rows.rows)
            out.append(row.value(at).toString());
        return out;
    }
    static QString label(const ReportResult& r, const QString& caption) {
        for (const auto& [c, text] : r.labels)
            if (c == caption)
                return text;
        return QStringLiteral("(none)");
    }

    sylvar::testing::TestServer server;
    std::unique_ptr<wire::Connection> c;
};

// Opening balance and what lies before the period; what the period raised
// and lowered; the cash documents nowhere; only parties with journal rows.
TEST_P(Ledgers, TheSummaryOpensWithWhatLiesBeforeThePeriod) {
    const ReportResult r = run("frmBb{}Zb", november());
    ASSERT_EQ(r.rows.rows.size(), 1);
    EXPECT_EQ(column(r, "BH"), QStringList{QStringLiteral("P1")});
    EXPECT_EQ(column(r, "JEA"), QStringList{QStringLiteral("600")});
    EXPECT_NEAR(r.rows.rows[0][r.rows.columns.indexOf(QStringLiteral("JEB"))].toDouble(), 240.3, 1e-9);
    EXPECT_NEAR(r.rows.rows[0][r.rows.columns.indexOf(QStringLiteral("JEC"))].toDouble(), 160.3, 1e-9);
    EXPECT_NEAR(r.rows.rows[0][r.rows.columns.indexOf(QStringLiteral("JED"))].toDouble(), 680, 1e-9);
}

// The lines of the period with their running balance from the opening one;
// the opening row is never a line.
TEST_P(Ledgers, TheDetailRunsTheBalanceFromTheOpening) {
    const ReportResult r = run("frmBb{}Mx", november(1));
    EXPECT_EQ(column(r, "DJBH"), (QStringList{"A3", "M1", "R1", "A4", "M2", "A5"}));
    const qsizetype at = r.rows.columns.indexOf(QStringLiteral("JYJE"));
    const double expected[] = {800, 700, 670, 700.3, 670, 680};
    ASSERT_EQ(r.rows.rows.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(r.rows.rows[i][at].toDouble(), expected[i], 1e-9) << i;
    EXPECT_EQ(label(r, QStringLiteral("期初余额:")), QStringLiteral("600.00"));
    EXPECT_EQ(label(r, QStringLiteral("期末余额:")), QStringLiteral("680.00"));
    EXPECT_FALSE(r.totals.contains(QStringLiteral("JYJE")));

    // Nothing before the period, not even an opening row: the balance starts at 0.
    Conditions other = november(2);
    const ReportResult empty = run("frmBb{}Mx", other);
    EXPECT_TRUE(empty.rows.rows.isEmpty());
    EXPECT_EQ(label(empty, QStringLiteral("期初余额:")), QStringLiteral("0.00"));
    EXPECT_EQ(label(empty, QStringLiteral("期末余额:")), QStringLiteral("0.00"));
}

// What is open at a cut-off: money paid after it does not count; a document
// settled to the cent is not open; the opening balance ages 9999 days.
TEST_P(Ledgers, TheAgeingSortsWhatIsOpenAtTheCutOffIntoItsBuckets) {
    const struct {
        QDate date;
        QList<int> bounds;
        QList<double> buckets; // TS1 … TS8
    } cases[] = {
        {QDate(2026, 11, 30), {}, {210, 0, 0, 0, 0, 0, 0, 500}},
        {QDate(2026, 11, 30), {10, 20, 30, 45, 60, 90, 365}, {10, 0, 200, 0, 0, 0, 0, 500}},
        // A3's 50 came on 12-05: 150 left, 31 days old at 12-10.
        {QDate(2026, 12, 10), {}, {10, 150, 0, 0, 0, 0, 0, 500}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.date.toString(Qt::ISODate).toStdString());
        const ReportResult r = run("frmBb{}Zlfx", cutOff(k.date, k.bounds));
        ASSERT_EQ(r.rows.rows.size(), 1);
        double sum = 0;
        for (int b = 1; b <= 8; ++b) {
            EXPECT_NEAR(r.rows.rows[0][r.rows.columns.indexOf(QStringLiteral("TS%1").arg(b))].toDouble(),
                        k.buckets[b - 1], 1e-9)
                << b;
            sum += k.buckets[b - 1];
        }
        EXPECT_NEAR(r.rows.rows[0][r.rows.columns.indexOf(QStringLiteral("HJ"))].toDouble(), sum, 1e-9);

        const ReportResult detail = run("frmBb{}ZlMx", cutOff(k.date, k.bounds, 1));
        EXPECT_EQ(column(detail, "TS").value(0), QStringLiteral("9999"));
        EXPECT_FALSE(column(detail, "DJBH").contains(QStringLiteral("A4")));
        EXPECT_EQ(detail.heading.value(3).first, AgeingBucketTitle(k.bounds, 1, true));
        EXPECT_EQ(detail.heading.last(), (QPair<QString, QString>{QStringLiteral("合计:"),
                                                                  k.date.day() == 30 ? QStringLiteral("710.00")
                                                                                     : QStringLiteral("660.00")}));
    }
    // The chart: a slice a bucket, titled as its column.
    const ReportDefinition* report = findReport(QStringLiteral("frmBb%1Zlfx").arg(QLatin1String(GetParam().name)));
    const ReportResult r = run("frmBb{}Zlfx", cutOff(QDate(2026, 11, 30)));
    const ReportRows chart = report->chart.rows(r.rows, cutOff(QDate(2026, 11, 30)));
    ASSERT_EQ(chart.rows.size(), 8);
    EXPECT_EQ(chart.rows[0][0].toString(), QStringLiteral("1至30天"));
    EXPECT_NEAR(chart.rows[0][1].toDouble(), 210, 1e-9);
    EXPECT_EQ(chart.rows[7][0].toString(), QStringLiteral("730天以上"));
}

// Due: RQ + the days allowed. Due today is not overdue, and due within 1 day.
TEST_P(Ledgers, OverdueAndDueSoonCountFromTheDueDate) {
    const Side& s = GetParam();
    const ReportResult overdue = run("frmBbCq{}", cutOff(QDate(2026, 11, 30)));
    EXPECT_EQ(column(overdue, "DJBH"), QStringList{QStringLiteral("A3")});
    EXPECT_EQ(column(overdue, "XDRQ"), QStringList{QStringLiteral("2026-11-20")});
    EXPECT_EQ(column(overdue, s.open), QStringList{QStringLiteral("150")});
    Conditions soon = cutOff(QDate(2026, 11, 30));
    soon.days = 1;
    const ReportResult dueSoon = run("frmBbJdq{}", soon);
    EXPECT_EQ(column(dueSoon, "DJBH"), QStringList{QStringLiteral("A5")});
    EXPECT_EQ(conditionLine(dueSoon), QStringLiteral("1天内到期的欠款资料"));
}

// Documents saved through the server: returns credited to the party raise
// its advance, not its balance, so the ledger's closing balance at the latest
// day is the balance less the advance.
TEST_P(Ledgers, TheClosingBalanceIsTheBalanceLessTheAdvance) {
    const Side& s = GetParam();
    const store::Party party = QLatin1String(s.party) == QLatin1String("KH") ? store::Party::Customer
                                                                              : store::Party::Supplier;
    const auto header = [&](store::DocumentRole role, QVariantMap values) {
        const store::DocumentKind* kind = store::findDocumentKind(party, role);
        values.insert(QString::fromLatin1(s.partyId), 2); // the party without documents of its own
        values.insert(QStringLiteral("RQ"), QDate(2026, 12, 1));
        values.insert(QStringLiteral("CKID"), 1);
        const wire::ApplyResult r = c->call(
            wire::ApplyRequest{{wire::Batch{kind->headerProvider, {wire::RowChange{wire::RowKind::Insert, {}, values}}}}, 0});
        EXPECT_EQ(r.errorCount, 0) << (r.errors.isEmpty() ? std::string() : r.errors[0].message.toStdString());
    };
    c->call(wire::ExecuteRequest{QStringLiteral("pTmp"), QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, '主仓')"), {}});
    header(store::DocumentRole::Goods, {{QStringLiteral("ID"), 11}, {QStringLiteral("DJBH"), QStringLiteral("B1")},
                                        {QString::fromLatin1(s.kind), 2}, {QStringLiteral("JE"), 100.0}});
    header(store::DocumentRole::Return, {{QStringLiteral("ID"), 11}, {QStringLiteral("DJBH"), QStringLiteral("B2")},
                                         {QStringLiteral("THLX"), 2}, {QStringLiteral("JE"), 30.0}});
    wire::OpenRequest balance;
    balance.provider = QStringLiteral("pTmp");
    balance.sql = QStringLiteral("select QMJE - YXJE from %1 where ID = 2").arg(QLatin1String(s.party));
    const QVariant owed = c->call(balance).rows.value(0).value(0);
    Conditions k = november(2);
    k.start = QDate(2026, 1, 1);
    k.end = QDate(2026, 12, 31);
    const ReportResult r = run("frmBb{}Mx", k);
    ReportField amount{QStringLiteral("JE"), {}, 12, QStringLiteral("#,0.00"), false};
    EXPECT_NEAR(owed.toDouble(), 70, 1e-9);
    EXPECT_EQ(label(r, QStringLiteral("期末余额:")), displayText(amount, owed.toDouble()));
}

INSTANTIATE_TEST_SUITE_P(BothLedgers, Ledgers, ::testing::ValuesIn(kSides),
                         [](const ::testing::TestParamInfo<Side>& p) { return std::string(p.param.name); });

TEST(AgeingBuckets, TitlesFollowTheBounds) {
    EXPECT_EQ(AgeingBucketTitle({}, 1), QStringLiteral("1至30天"));
    EXPECT_EQ(AgeingBucketTitle({}, 2), QStringLiteral("31至60天"));
    EXPECT_EQ(AgeingBucketTitle({}, 8, true), QStringLiteral("730天以上:"));
    EXPECT_EQ(AgeingBucketTitle({10, 20, 30, 45, 60, 90, 365}, 4), QStringLiteral("31至45天"));
}

} // namespace
