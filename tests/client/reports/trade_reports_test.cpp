// The sales and purchase reports as their windows and the command line
// compute them, over two small companies. December is a plain month (two
// salesmen, a return, a cash sale at 90 %) whose figures must agree across
// every summary; November holds the awkward rows: half quantities that round
// up line by line, a line at 50 %, a line dated outside the period under a
// header inside it, empty and missing salesmen, a salesman with only
// returns, a cash refund, a customer without a region, goods without a
// category and an amount settled to within a float's error. Orders are
// dated in September against deliveries of an earlier year; names with a
// quote in them sell in October of that year. The purchases keep their
// awkward rows in December beside the plain ones.
#include "client/data/format.h"
#include "client/reports/definitions.h"
#include "common/menu_catalogue.h"
#include "common/values.h"
#include "store/documents.h"
#include "tests/server/test_server.h"

#include <QMap>
#include <QStringList>

#include <optional>
#include <utility>

#include <gtest/gtest.h>

using namespace sylvar;
using namespace sylvar::client::reports;

namespace {

using Heading = QList<QPair<QString, QString>>;
using Labels = QList<QPair<QString, QString>>;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

Conditions between(QDate start, QDate end, qint64 subject = 0, const QString& name = {}) {
    Conditions k;
    k.start = start;
    k.end = end;
    k.subjectId = subject;
    k.subjectName = name;
    k.year = start.year();
    return k;
}
Conditions december(qint64 subject = 0, const char* name = "") {
    return between(QDate(2026, 12, 1), QDate(2026, 12, 31), subject, u8(name));
}
Conditions november(qint64 subject = 0, const char* name = "") {
    return between(QDate(2026, 11, 1), QDate(2026, 11, 30), subject, u8(name));
}
Conditions september() {
    return between(QDate(2026, 9, 1), QDate(2026, 9, 30));
}
const QString kDecember = QStringLiteral("2026-12-01 至 2026-12-31");
const QString kNovember = QStringLiteral("2026-11-01 至 2026-11-30");

// One report with its inputs and what it must show: each row as the display
// texts of the named fields joined by '|', its heading and its value labels.
struct Shown {
    const char* window;
    Conditions conditions;
    const char* fields;
    QStringList rows;
    Heading heading = {};
    Labels labels = {};
};

// How one side names its order, its goods documents and its first party.
struct OrderSide {
    const char* orders;     // XSDDZB
    const char* orderLines; // XSDD
    const char* party;      // KHID
    const char* goods;      // XSKDZB
    const char* goodsLines; // XSKD
    const char* settle;     // XSLX
    const char* prefix;     // the orders' numbers
    const char* partyCode;  // the first party's code
    const char* window;     // frmBbXsddQk
};

// An order, its lines and what was delivered (received) against it, line by
// line, and the state the order status report gives it.
struct OrderCase {
    const char* stopped; // ZT as written; null: not given
    QList<std::pair<int, double>> ordered;
    QList<std::pair<int, double>> delivered;
    const char* state;
};

const OrderCase kOrders[] = {
    {"true", {{1, 5}}, {{1, 2}}, "中止执行"},                // stopped while partly delivered
    {"false", {{1, 5}}, {{1, 2}, {1, 3}}, "执行完毕"},       // exactly, in two deliveries
    {"false", {{1, 5}}, {{1, 7}}, "执行完毕"},               // more than ordered
    {"false", {{1, 5}, {2, 2}}, {{1, 5}, {2, 1}}, "执行中"}, // one line short
    {nullptr, {{1, 5}}, {}, "执行中"},                       // nothing yet, no stop flag given
    {"false", {}, {}, "执行中"},                             // no lines
    {"false", {{1, 0.8}}, {{1, 0.7}, {1, 0.1}}, "执行完毕"}, // 0.7 + 0.1 is 0.8 to three decimals
    {"false", {{1, 5}, {1, 5}}, {{1, 6}}, "执行完毕"},       // two lines of one goods share what came
    {"false", {{1, 5}}, {{2, 5}}, "执行中"},                 // delivered, but other goods
    {"false", {{1, 5}}, {{1, 4.9996}}, "执行完毕"},          // 5.000 to three decimals
    {"false", {{1, 5}}, {{1, 4.9994}}, "执行中"},            // 4.999 to three decimals
};

class TradeReports : public ::testing::Test {
protected:
    void SetUp() override { c = server.connect(); }

    // One row a statement, as the client's dialect writes them.
    void exec(const QString& sql) { c->call(wire::ExecuteRequest{QStringLiteral("pTmp"), sql, {}}); }
    void exec(std::initializer_list<const char*> statements) {
        for (const char* sql : statements)
            exec(QString::fromUtf8(sql));
    }

    ReportResult run(const char* window, const Conditions& conditions) {
        const ReportDefinition* report = findReport(QString::fromLatin1(window));
        if (!report) {
            ADD_FAILURE() << "no report " << window;
            return {};
        }
        return runReport(*report, conditions, queryOver(*c));
    }

    // Each row as the display texts of the fields ("DJBH|JEA") joined by '|'.
    static QStringList texts(const char* window, const ReportResult& r, const char* fields) {
        const ReportDefinition* report = findReport(QString::fromLatin1(window));
        QStringList out;
        if (!report)
            return out;
        const QStringList names = QString::fromLatin1(fields).split(u'|');
        for (const QVariantList& row : r.rows.rows) {
            QStringList cells;
            for (const QString& name : names) {
                const qsizetype at = r.rows.columns.indexOf(name);
                const ReportField* field = report->data().field(name);
                if (at < 0 || !field) {
                    cells.append(QStringLiteral("<no %1>").arg(name));
                    continue;
                }
                cells.append(displayText(*field, row.value(at)));
            }
            out.append(cells.join(u'|'));
        }
        return out;
    }

    static QVariant cell(const ReportResult& r, int row, const char* column) {
        const qsizetype at = r.rows.columns.indexOf(QString::fromLatin1(column));
        EXPECT_GE(at, 0) << column;
        return r.rows.rows.value(row).value(at);
    }

    // The first row whose field holds the text, or -1.
    static int rowOf(const ReportResult& r, const char* column, const QString& text) {
        const qsizetype at = r.rows.columns.indexOf(QString::fromLatin1(column));
        for (int i = 0; i < r.rows.rows.size(); ++i)
            if (at >= 0 && r.rows.rows[i].value(at).toString() == text)
                return i;
        return -1;
    }

    // The conditions a summary row gives its detail, as the summary window
    // makes them: the row's key narrows the summary's own conditions.
    static Conditions drilled(const ReportDefinition& summary, Conditions conditions, const ReportResult& r,
                              int row) {
        const QVariant key = cell(r, row, summary.drill.keyField.toLatin1().constData());
        if (summary.drill.narrow)
            summary.drill.narrow(conditions, key);
        else if (key.typeId() == QMetaType::QString)
            conditions.subjectName = key.toString();
        else
            conditions.subjectId = key.toLongLong();
        return conditions;
    }

    // Each row of the summary opens its detail, whose totals add up to the
    // row's figures but for the rounding of each line (half a cent a line).
    void expectDetailsAddUp(const char* window, const Conditions& conditions, const char* fields) {
        SCOPED_TRACE(std::string(window) + " " + conditions.start.toString(Qt::ISODate).toStdString());
        const ReportDefinition& summary = *findReport(QString::fromLatin1(window));
        ASSERT_EQ(summary.drill.to, DrillDown::To::Detail);
        const ReportResult r = run(window, conditions);
        ASSERT_FALSE(r.rows.rows.isEmpty());
        for (int row = 0; row < r.rows.rows.size(); ++row) {
            SCOPED_TRACE(
                texts(window, r, summary.drill.keyField.toLatin1().constData()).value(row).toStdString());
            const ReportResult detail =
                run(summary.drill.window.toLatin1().constData(), drilled(summary, conditions, r, row));
            const QStringList names = QString::fromLatin1(fields).split(u'|');
            // an empty month leads to an empty detail
            EXPECT_EQ(detail.rows.rows.isEmpty(),
                      IsNullValue(cell(r, row, names.first().toLatin1().constData())));
            for (const QString& field : names) {
                const QVariant value = cell(r, row, field.toLatin1().constData());
                if (IsNullValue(value))
                    continue;
                EXPECT_NEAR(detail.totals.value(field).toDouble(), value.toDouble(),
                            0.005 * detail.rows.rows.size() + 1e-9)
                    << field.toStdString();
            }
        }
    }

    // Every row opens the document it names: its type caption (or the
    // report's one kind) and its ID find a header of the same number.
    void expectRowsOpenTheirDocuments(const char* window, const Conditions& conditions) {
        SCOPED_TRACE(window);
        const ReportDefinition& report = *findReport(QString::fromLatin1(window));
        ASSERT_EQ(report.drill.to, DrillDown::To::Document);
        const ReportResult r = run(window, conditions);
        ASSERT_FALSE(r.rows.rows.isEmpty());
        const QString idField =
            report.drill.keyField.isEmpty() ? QStringLiteral("ZBID") : report.drill.keyField;
        const ReportRunner runner{queryOver(*c)};
        for (int row = 0; row < r.rows.rows.size(); ++row) {
            const QString caption =
                report.drill.kind.isEmpty() ? cell(r, row, "LX").toString() : report.drill.kind;
            const store::DocumentKind* kind = store::documentKindOfCaption(caption);
            ASSERT_NE(kind, nullptr) << caption.toStdString();
            const QVariant number =
                runner.lookup(report, QStringLiteral("select DJBH from %1 where ID = %2")
                                          .arg(kind->headerTable)
                                          .arg(cell(r, row, idField.toLatin1().constData()).toLongLong()));
            EXPECT_EQ(number.toString(), cell(r, row, "DJBH").toString()) << caption.toStdString();
        }
    }

    void expectShown(const Shown& s) {
        SCOPED_TRACE(std::string(s.window) + " " + s.conditions.start.toString(Qt::ISODate).toStdString() +
                     " " + std::to_string(s.conditions.subjectId) + " '" +
                     s.conditions.subjectName.toStdString() + "'");
        const ReportResult r = run(s.window, s.conditions);
        EXPECT_EQ(texts(s.window, r, s.fields), s.rows);
        if (!s.heading.isEmpty()) {
            EXPECT_EQ(r.heading, s.heading);
        }
        if (!s.labels.isEmpty()) {
            EXPECT_EQ(r.labels, s.labels);
        }
    }

    // The orders of the case table dated in September (each on its own
    // day) and one in October, with the deliveries (receipts) against them
    // under one document of the year before.
    void addOrders(const OrderSide& side) {
        const QString orders = QString::fromLatin1(side.orders),
                      orderLines = QString::fromLatin1(side.orderLines),
                      party = QString::fromLatin1(side.party), goods = QString::fromLatin1(side.goods),
                      goodsLines = QString::fromLatin1(side.goodsLines);
        exec(QStringLiteral(
                 "insert into %1 (ID, DJBH, RQ, %2, %3, JE) values (90, '%4', #2025-06-01#, 1, 2, 0)")
                 .arg(goods, party, QString::fromLatin1(side.settle),
                      goods.left(1) + QStringLiteral("X2506010001")));
        int id = 20, deliveryLine = 0;
        for (const OrderCase& o : kOrders) {
            ++id;
            const QString number = QStringLiteral("%1%2")
                                       .arg(QString::fromLatin1(side.prefix))
                                       .arg(id - 20, 2, 10, QChar(u'0')) +
                                   QStringLiteral("0001");
            const QString day = QStringLiteral("#2026-09-%1#").arg(id - 20, 2, 10, QChar(u'0'));
            exec(o.stopped
                     ? QStringLiteral(
                           "insert into %1 (ID, DJBH, RQ, %2, JE, ZT) values (%3, '%4', %5, 1, %6, %7)")
                           .arg(orders, party)
                           .arg(id)
                           .arg(number, day)
                           .arg(10 * id)
                           .arg(QString::fromLatin1(o.stopped))
                     : QStringLiteral("insert into %1 (ID, DJBH, RQ, %2, JE) values (%3, '%4', %5, 1, %6)")
                           .arg(orders, party)
                           .arg(id)
                           .arg(number, day)
                           .arg(10 * id));
            int line = 0;
            for (const auto& [goodsId, quantity] : o.ordered)
                exec(QStringLiteral("insert into %1 (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (%2, %3, %4, "
                                    "%5, %6, 2, 100)")
                         .arg(orderLines)
                         .arg(id)
                         .arg(++line)
                         .arg(day)
                         .arg(goodsId)
                         .arg(quantity));
            for (const auto& [goodsId, quantity] : o.delivered)
                exec(QStringLiteral("insert into %1 (ZBID, HH, RQ, HPID, SL, DJ, NSL, DDID) values "
                                    "(90, %2, #2025-06-01#, %3, %4, 2, 100, %5)")
                         .arg(goodsLines)
                         .arg(++deliveryLine)
                         .arg(goodsId)
                         .arg(quantity)
                         .arg(id));
        }
        // outside the period
        exec(
            QStringLiteral(
                "insert into %1 (ID, DJBH, RQ, %2, JE, ZT) values (40, '%3', #2026-10-01#, 1, 5, false)")
                .arg(orders, party, QString::fromLatin1(side.prefix).left(2) + QStringLiteral("2610010001")));
        exec(
            QStringLiteral(
                "insert into %1 (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (40, 1, #2026-10-01#, 1, 1, 5, 100)")
                .arg(orderLines));
    }

    // The order status report lists the case table's orders by date, each
    // with its state, and no order of another month.
    void expectOrderStates(const OrderSide& side) {
        addOrders(side);
        const ReportResult r = run(side.window, september());
        QStringList expected;
        int id = 20;
        for (const OrderCase& o : kOrders) {
            ++id;
            expected.append(QStringLiteral("%1%2")
                                .arg(QString::fromLatin1(side.prefix))
                                .arg(id - 20, 2, 10, QChar(u'0')) +
                            QStringLiteral("0001|%1|%2.00|%3")
                                .arg(QString::fromLatin1(side.partyCode))
                                .arg(10 * id)
                                .arg(u8(o.state)));
        }
        EXPECT_EQ(texts(side.window, r, "DJBH|BH|JE|DDZT"), expected);
        EXPECT_EQ(cell(r, 0, "ID").toLongLong(), 21);
        EXPECT_EQ(
            displayText(*findReport(QString::fromLatin1(side.window))->data().field(QStringLiteral("RQ")),
                        cell(r, 0, "RQ")),
            QStringLiteral("2026-09-01"));
        EXPECT_EQ(conditionLine(r), QStringLiteral("统计日期: 2026-09-01 至 2026-09-30"));
    }

    sylvar::testing::TestServer server;
    std::unique_ptr<wire::Connection> c;
};

class SalesReports : public TradeReports {
protected:
    void SetUp() override {
        TradeReports::SetUp();
        exec({
            "insert into DQ (ID, MC) values (1, '华东')",
            "insert into DQ (ID, MC) values (2, '华南')",
            "insert into HPLB (ID, MC) values (1, '五金')",
            "insert into HPLB (ID, MC) values (2, '工具')",
            "insert into HP (ID, BH, PM, DW, HPLBID) values (1, 'H001', '螺丝', '个', 1)",
            "insert into HP (ID, BH, PM, DW, HPLBID) values (2, 'H002', '扳手', '把', 2)",
            "insert into HP (ID, BH, PM, DW, HPLBID) values (3, 'H003', '垫片', '片', 1)",
            "insert into HP (ID, BH, PM, DW, HPLBID) values (4, 'H004', '无类别', '个', 9)",
            "insert into HP (ID, BH, PM, DW, HPLBID) values (5, 'H005', '钳子', '把', 2)",
            "insert into KH (ID, BH, MC, DQID) values (1, 'K001', '甲商贸', 1)",
            "insert into KH (ID, BH, MC, DQID) values (2, 'K002', '乙商店', 2)",
            "insert into KH (ID, BH, MC, DQID) values (3, 'K003', '丙公司', 1)",
            "insert into KH (ID, BH, MC, DQID) values (4, 'K004', '丁无地区', 9)",
            // December. 张三: two credit deliveries of 螺丝 and a return credited to the advance
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE, YSJE) values "
            "(1, 'XD2612020001', #2026-12-02#, 1, 2, '张三', 30, 0)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (1, 1, #2026-12-02#, 1, 6, 5, "
            "100, 3.05)",
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE, YSJE) values "
            "(2, 'XD2612050001', #2026-12-05#, 1, 2, '张三', 20, 0)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (2, 1, #2026-12-05#, 1, 4, 5, "
            "100, 3)",
            "insert into XSTHZB (ID, DJBH, RQ, KHID, THLX, YWY, JE) values "
            "(1, 'XT2612080001', #2026-12-08#, 1, 2, '张三', 5)",
            "insert into XSTH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (1, 1, #2026-12-08#, 1, 1, 5, "
            "100, 3)",
            // 李四: a cash sale of 扳手 at 90 %
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE, YSJE) values "
            "(3, 'XD2612100001', #2026-12-10#, 2, 1, '李四', 54, 0)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (3, 1, #2026-12-10#, 2, 2, 30, "
            "90, 20)",
            // November. An empty salesman: two lines of 0.5 × 2.25
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE, YSJE) values "
            "(11, 'XD2611030001', #2026-11-03#, 3, 2, '', 2.25, 0)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (11, 1, #2026-11-03#, 3, 0.5, "
            "2.25, 100, 1.117)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (11, 2, #2026-11-03#, 3, 0.5, "
            "2.25, 100, 1.117)",
            // no salesman at all: a line at 50 % and a line of goods without a category
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, JE, YSJE) values (12, 'XD2611050001', "
            "#2026-11-05#, 3, 2, 7, 0)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (12, 1, #2026-11-05#, 1, 3, 2, "
            "50, 1.5)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (12, 2, #2026-11-05#, 4, 1, 4, "
            "100, 1)",
            // a header in the period whose only line is dated in another year
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE, YSJE) values "
            "(13, 'XD2611060001', #2026-11-06#, 3, 2, '', 10, 0)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (13, 1, #2025-12-31#, 1, 2, 5, "
            "100, 3)",
            // a customer without a region
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE, YSJE) values "
            "(14, 'XD2611070001', #2026-11-07#, 4, 2, '钱八', 7, 0)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (14, 1, #2026-11-07#, 3, 1, 7, "
            "100, 1)",
            // 王五 only took goods back
            "insert into XSTHZB (ID, DJBH, RQ, KHID, THLX, YWY, JE) values "
            "(11, 'XT2611100001', #2026-11-10#, 3, 2, '王五', 4)",
            "insert into XSTH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (11, 1, #2026-11-10#, 5, 1, 4, "
            "100, 1)",
            // 赵六: a cash sale of 100 and 20 refunded in cash
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE, YSJE) values "
            "(16, 'XD2611120001', #2026-11-12#, 3, 1, '赵六', 100, 0)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (16, 1, #2026-11-12#, 5, 10, "
            "10, 100, 1)",
            "insert into XSTHZB (ID, DJBH, RQ, KHID, THLX, YWY, JE) values "
            "(12, 'XT2611130001', #2026-11-13#, 3, 1, '赵六', 20)",
            "insert into XSTH (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (12, 1, #2026-11-13#, 5, 2, 10, "
            "100, 1)",
            // 张三: 30.30 received as 10.10 + 20.20, and 50 of which 20.50 received
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE, YSJE) values "
            "(17, 'XD2611150001', #2026-11-15#, 3, 2, '张三', 30.3, 30.299999999999997)",
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE, YSJE) values "
            "(18, 'XD2611160001', #2026-11-16#, 1, 2, '张三', 50, 20.5)",
            // October of the year before: names with a quote in them
            "insert into DQ (ID, MC) values (3, '华''北')",
            "insert into HPLB (ID, MC) values (3, '配''件')",
            "insert into HP (ID, BH, PM, DW, HPLBID) values (6, 'H006', '销子', '个', 3)",
            "insert into KH (ID, BH, MC, DQID) values (5, 'K005', '戊商行', 3)",
            "insert into XSKDZB (ID, DJBH, RQ, KHID, XSLX, YWY, JE, YSJE) values "
            "(19, 'XD2510050001', #2025-10-05#, 5, 2, '老''王', 8, 0)",
            "insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ, NSL, CBDJ) values (19, 1, #2025-10-05#, 6, 2, 4, "
            "100, 1)",
        });
    }
};

// Every summary of December tells the same story: 螺丝 45.00 to 华东 by
// 张三, 扳手 54.00 to 华南 by 李四; the tax columns are 0 and the amount.
TEST_F(SalesReports, TheSummariesOfOneMonthAgree) {
    const char* const taxed = "JEA|JEB|JEC";
    const Shown cases[] = {
        {"frmBbKhXsHz", december(), "BH|MC|JEA", {"K001|甲商贸|45.00", "K002|乙商店|54.00"}},
        {"frmBbHpXsHz",
         december(),
         "BH|PM|DW|SL|JEA|JEB|JEC|cPM",
         {"H001|螺丝|个|9|45.00|0.00|45.00|螺丝", "H002|扳手|把|2|54.00|0.00|54.00|扳手"}},
        {"frmBbDqXsHz",
         december(),
         "MC|JEA|JEB|JEC|cMC",
         {"华东|45.00|0.00|45.00|华东", "华南|54.00|0.00|54.00|华南"}},
        {"frmBbHplbXsHz",
         december(),
         "MC|JEA|JEB|JEC|cMC",
         {"五金|45.00|0.00|45.00|五金", "工具|54.00|0.00|54.00|工具"}},
        {"frmBbYwyXsHz",
         december(),
         "YWY|JEA|JEB|JEC|cYWY",
         {"张三|45.00|0.00|45.00|张三", "李四|54.00|0.00|54.00|李四"}},
        {"frmBbHpXsMlHz",
         december(),
         "BH|PM|DW|JEA|CBJE|LRJE|cPM",
         {"H001|螺丝|个|45.00|27.30|17.70|螺丝", "H002|扳手|把|54.00|40.00|14.00|扳手"}},
    };
    for (const Shown& s : cases) {
        expectShown(s);
        const ReportResult r = run(s.window, s.conditions);
        SCOPED_TRACE(s.window);
        EXPECT_EQ(conditionLine(r), QStringLiteral("统计日期: ") + kDecember);
        EXPECT_NEAR(r.totals.value(QStringLiteral("JEA")).toDouble(), 99, 1e-9);
        if (QString::fromLatin1(s.fields).contains(QLatin1String(taxed))) {
            EXPECT_NEAR(r.totals.value(QStringLiteral("JEC")).toDouble(), 99, 1e-9);
        }
    }
}

// November's awkward rows in the summaries: unrounded sums (0.5 × 2.25
// twice is 2.25), '' and null as one empty salesman shown "其他", the line
// dated in another year, the customer without a region and the goods
// without a category all left out.
TEST_F(SalesReports, TheSummariesAddUnroundedLinesAndLeaveOutWhatHasNoRegionOrCategory) {
    const Shown cases[] = {
        {"frmBbHpXsHz",
         november(),
         "BH|PM|SL|JEA|JEB|JEC",
         {"H001|螺丝|3|3.00|0.00|3.00", "H003|垫片|1|2.25|0.00|2.25", "H005|钳子|7|76.00|0.00|76.00"}},
        {"frmBbDqXsHz", november(), "MC|JEA|JEC", {"华东|81.25|81.25"}},
        {"frmBbHplbXsHz", november(), "MC|JEA|JEC", {"五金|5.25|5.25", "工具|76.00|76.00"}},
        {"frmBbYwyXsHz",
         november(),
         "YWY|JEA|JEB|JEC",
         {"其他|5.25|0.00|5.25", "王五|-4.00|0.00|-4.00", "赵六|80.00|0.00|80.00"}},
        // the amount at its rate; the cost unrounded (2 × 0.5 × 1.117)
        {"frmBbHpXsMlHz",
         november(),
         "BH|JEA|CBJE|LRJE",
         {"H001|3.00|4.50|-1.50", "H003|2.25|1.12|1.13", "H005|76.00|7.00|69.00"}},
        {"frmBbKhXsHz", november(), "BH|JEA", {"K003|81.25"}},
    };
    for (const Shown& s : cases)
        expectShown(s);

    const ReportResult goods = run("frmBbHpXsHz", november());
    const int washers = rowOf(goods, "BH", QStringLiteral("H003"));
    ASSERT_GE(washers, 0);
    EXPECT_NEAR(cell(goods, washers, "JEA").toDouble(), 2.25, 1e-9);
    const ReportResult margin = run("frmBbHpXsMlHz", november());
    const int marginWashers = rowOf(margin, "BH", QStringLiteral("H003"));
    ASSERT_GE(marginWashers, 0);
    EXPECT_NEAR(cell(margin, marginWashers, "CBJE").toDouble(), 1.117, 1e-9);
    EXPECT_NEAR(cell(margin, marginWashers, "LRJE").toDouble(), 2.25 - 1.117, 1e-9);

    // the empty salesman is one row with an empty name, shown as 其他
    const ReportResult salesmen = run("frmBbYwyXsHz", november());
    ASSERT_EQ(salesmen.rows.rows.size(), 3);
    EXPECT_EQ(cell(salesmen, 0, "YWY").toString(), QString());
    EXPECT_FALSE(cell(salesmen, 0, "YWY").isNull());
    EXPECT_NEAR(cell(salesmen, 0, "JEA").toDouble(), 5.25, 1e-9);
}

// Detail rows: line details round each line, per-document details add the
// rounded lines; returns are negative; headings and value labels.
TEST_F(SalesReports, TheDetailsRoundEachLineAndNameTheirSubject) {
    const QString sales = QStringLiteral("销售金额合计:");
    const auto goodsHeading = [](const char* code, const char* name, const char* unit,
                                 const QString& period) {
        return Heading{{QStringLiteral("货品编号:"), u8(code)},
                       {QStringLiteral("货品名称:"), u8(name)},
                       {QStringLiteral("计量单位:"), u8(unit)},
                       {QStringLiteral("查看日期:"), period}};
    };
    const Shown cases[] = {
        {"frmBbHpXsMx",
         december(1),
         "LX|DJBH|BH|MC|SL|DJ|NSL|JEA|JEB|JEC",
         {"挂帐销售|XD2612020001|K001|甲商贸|6|5|100%|30.00|0.00|30.00",
          "挂帐销售|XD2612050001|K001|甲商贸|4|5|100%|20.00|0.00|20.00",
          "销售退货|XT2612080001|K001|甲商贸|-1|5|100%|-5.00|0.00|-5.00"},
         goodsHeading("H001", "螺丝", "个", kDecember),
         {{sales, QStringLiteral("45.00")}}},
        // the line at 50 %; the line dated in another year is not listed
        {"frmBbHpXsMx",
         november(1),
         "LX|DJBH|BH|SL|DJ|NSL|JEA|JEC",
         {"挂帐销售|XD2611050001|K003|3|2|50%|3.00|3.00"},
         goodsHeading("H001", "螺丝", "个", kNovember),
         {{sales, QStringLiteral("3.00")}}},
        // 0.5 × 2.25 is 1.125, shown 1.13 on each line
        {"frmBbHpXsMx",
         november(3),
         "DJBH|SL|DJ|JEA",
         {"XD2611030001|0.5|2.25|1.13", "XD2611030001|0.5|2.25|1.13"},
         goodsHeading("H003", "垫片", "片", kNovember),
         {{sales, QStringLiteral("2.26")}}},
        // per document: 1.13 + 1.13
        {"frmBbDqXsMx",
         november(0, "华东"),
         "LX|DJBH|BH|MC|JEA|JEB|JEC",
         {"挂帐销售|XD2611030001|K003|丙公司|2.26|0.00|2.26",
          "挂帐销售|XD2611050001|K003|丙公司|3.00|0.00|3.00",
          "销售退货|XT2611100001|K003|丙公司|-4.00|0.00|-4.00",
          "现金销售|XD2611120001|K003|丙公司|100.00|0.00|100.00",
          "销售退货|XT2611130001|K003|丙公司|-20.00|0.00|-20.00"},
         {{QStringLiteral("地区:"), QStringLiteral("华东")}, {QStringLiteral("查看日期:"), kNovember}},
         {{sales, QStringLiteral("81.26")}}},
        {"frmBbDqXsMx",
         december(0, "华南"),
         "LX|DJBH|BH|MC|JEA",
         {"现金销售|XD2612100001|K002|乙商店|54.00"},
         {{QStringLiteral("地区:"), QStringLiteral("华南")}, {QStringLiteral("查看日期:"), kDecember}},
         {{sales, QStringLiteral("54.00")}}},
        {"frmBbHplbXsMx",
         november(0, "五金"),
         "LX|DJBH|KHBH|KHMC|BH|PM|DW|SL|DJ|NSL|JEA|JEB|JEC",
         {"挂帐销售|XD2611030001|K003|丙公司|H003|垫片|片|0.5|2.25|100%|1.13|0.00|1.13",
          "挂帐销售|XD2611030001|K003|丙公司|H003|垫片|片|0.5|2.25|100%|1.13|0.00|1.13",
          "挂帐销售|XD2611050001|K003|丙公司|H001|螺丝|个|3|2|50%|3.00|0.00|3.00"},
         {{QStringLiteral("货品类别:"), QStringLiteral("五金")}, {QStringLiteral("查看日期:"), kNovember}},
         {{sales, QStringLiteral("5.26")}}},
        // the empty salesman finds the documents of '' and of no salesman
        {"frmBbYwyXsMx",
         november(0, ""),
         "LX|DJBH|BH|MC|JEA|JEB|JEC",
         {"挂帐销售|XD2611030001|K003|丙公司|2.26|0.00|2.26",
          "挂帐销售|XD2611050001|K003|丙公司|3.00|0.00|3.00"},
         {{QStringLiteral("业务员:"), QStringLiteral("其他")}, {QStringLiteral("查看日期:"), kNovember}},
         {{sales, QStringLiteral("5.26")}}},
        {"frmBbYwyXsMx",
         december(0, "张三"),
         "LX|DJBH|BH|MC|JEA",
         {"挂帐销售|XD2612020001|K001|甲商贸|30.00", "挂帐销售|XD2612050001|K001|甲商贸|20.00",
          "销售退货|XT2612080001|K001|甲商贸|-5.00"},
         {{QStringLiteral("业务员:"), QStringLiteral("张三")}, {QStringLiteral("查看日期:"), kDecember}},
         {{sales, QStringLiteral("45.00")}}},
        {"frmBbYwyXsMx",
         november(0, "王五"),
         "LX|DJBH|JEA",
         {"销售退货|XT2611100001|-4.00"},
         {{QStringLiteral("业务员:"), QStringLiteral("王五")}, {QStringLiteral("查看日期:"), kNovember}},
         {{sales, QStringLiteral("-4.00")}}},
    };
    for (const Shown& s : cases)
        expectShown(s);

    // the three levels of one document's two 1.125 lines, as numbers
    const ReportResult lines = run("frmBbHpXsMx", november(3));
    ASSERT_EQ(lines.rows.rows.size(), 2);
    EXPECT_NEAR(cell(lines, 0, "JEA").toDouble(), 1.13, 1e-9);
    const ReportResult documents = run("frmBbYwyXsMx", november(0, ""));
    ASSERT_EQ(documents.rows.rows.size(), 2);
    EXPECT_NEAR(cell(documents, 0, "JEA").toDouble(), 2.26, 1e-9);
    EXPECT_EQ(cell(documents, 0, "ZBID").toLongLong(), 11);
    EXPECT_EQ(cell(documents, 1, "ZBID").toLongLong(), 12);
}

// Margin details round the amount and the cost of each line and take the
// margin of the rounded values; by goods at the rate, by month without it.
TEST_F(SalesReports, TheMarginDetailsRoundAmountAndCostOfEachLine) {
    const auto labels = [](const char* amount, const char* cost, const char* margin) {
        return Labels{{QStringLiteral("销售金额合计:"), u8(amount)},
                      {QStringLiteral("销售成本合计:"), u8(cost)},
                      {QStringLiteral("销售毛利合计:"), u8(margin)}};
    };
    const Heading screws{{QStringLiteral("货品编号:"), QStringLiteral("H001")},
                         {QStringLiteral("货品名称:"), QStringLiteral("螺丝")},
                         {QStringLiteral("计量单位:"), QStringLiteral("个")},
                         {QStringLiteral("查看日期:"), kDecember}};
    const Shown cases[] = {
        {"frmBbHpXsMlMx",
         december(1),
         "LX|DJBH|BH|MC|SL|DJ|CBDJ|JEA|CBJE|LRJE",
         {"挂帐销售|XD2612020001|K001|甲商贸|6|5|3.05|30.00|18.30|11.70",
          "挂帐销售|XD2612050001|K001|甲商贸|4|5|3|20.00|12.00|8.00",
          "销售退货|XT2612080001|K001|甲商贸|-1|5|3|-5.00|-3.00|-2.00"},
         screws,
         labels("45.00", "27.30", "17.70")},
        // 1.125 → 1.13, 0.5585 → 0.56, margin 0.57
        {"frmBbHpXsMlMx",
         november(3),
         "DJBH|SL|DJ|CBDJ|JEA|CBJE|LRJE",
         {"XD2611030001|0.5|2.25|1.117|1.13|0.56|0.57", "XD2611030001|0.5|2.25|1.117|1.13|0.56|0.57"},
         {},
         labels("2.26", "1.12", "1.14")},
        // the amount at 50 %
        {"frmBbHpXsMlMx",
         november(1),
         "DJBH|SL|DJ|NSL|CBDJ|JEA|CBJE|LRJE",
         {"XD2611050001|3|2|50%|1.5|3.00|4.50|-1.50"},
         {},
         labels("3.00", "4.50", "-1.50")},
        // the month: without the rate
        {"frmBbXsMlNbMx",
         december(),
         "LX|DJBH|BH|PM|DW|SL|DJ|CBDJ|JEA|CBJE|LRJE",
         {"挂帐销售|XD2612020001|H001|螺丝|个|6|5|3.05|30.00|18.30|11.70",
          "挂帐销售|XD2612050001|H001|螺丝|个|4|5|3|20.00|12.00|8.00",
          "销售退货|XT2612080001|H001|螺丝|个|-1|5|3|-5.00|-3.00|-2.00",
          "现金销售|XD2612100001|H002|扳手|把|2|30|20|60.00|40.00|20.00"},
         {},
         labels("105.00", "67.30", "37.70")},
        {"frmBbXsMlNbMx",
         november(),
         "DJBH|BH|SL|DJ|CBDJ|JEA|CBJE|LRJE",
         {"XD2611030001|H003|0.5|2.25|1.117|1.13|0.56|0.57",
          "XD2611030001|H003|0.5|2.25|1.117|1.13|0.56|0.57", "XD2611050001|H001|3|2|1.5|6.00|4.50|1.50",
          "XT2611100001|H005|-1|4|1|-4.00|-1.00|-3.00", "XD2611120001|H005|10|10|1|100.00|10.00|90.00",
          "XT2611130001|H005|-2|10|1|-20.00|-2.00|-18.00"},
         {},
         labels("84.26", "12.62", "71.64")},
    };
    for (const Shown& s : cases)
        expectShown(s);

    const ReportResult december = run("frmBbXsMlNbMx", ::december());
    ASSERT_FALSE(december.heading.isEmpty());
    EXPECT_EQ(december.heading.first(),
              (QPair<QString, QString>{QStringLiteral("统计月份:"), QStringLiteral("2026年12月")}));
    const ReportResult march = run("frmBbXsMlNbMx", between(QDate(2026, 3, 1), QDate(2026, 3, 31)));
    EXPECT_TRUE(march.rows.rows.isEmpty());
    ASSERT_FALSE(march.heading.isEmpty());
    EXPECT_EQ(march.heading.first(),
              (QPair<QString, QString>{QStringLiteral("统计月份:"), QStringLiteral("2026年03月")}));
}

// Margin by document: SL1 × DJ without the rate, the cost, and the margin
// per document by date; returns negative.
TEST_F(SalesReports, TheMarginByDocumentTakesThePriceWithoutTheRate) {
    expectShown({"frmBbXsMlAdjs",
                 december(),
                 "LX|DJBH|BH|MC|JEA|CBJE|LRJE",
                 {"挂帐销售|XD2612020001|K001|甲商贸|30.00|18.30|11.70",
                  "挂帐销售|XD2612050001|K001|甲商贸|20.00|12.00|8.00",
                  "销售退货|XT2612080001|K001|甲商贸|-5.00|-3.00|-2.00",
                  "现金销售|XD2612100001|K002|乙商店|60.00|40.00|20.00"}});
    const ReportResult r = run("frmBbXsMlAdjs", december());
    EXPECT_EQ(conditionLine(r), QStringLiteral("查看日期: ") + kDecember);
    EXPECT_EQ(cell(r, 2, "ZBID").toLongLong(), 1);

    // November: the line at 50 % counts at its price; 垫片's two halves are
    // 2.25 or, rounded line by line, 2.26, whichever the document adds
    const ReportResult n = run("frmBbXsMlAdjs", november());
    const QStringList shown = texts("frmBbXsMlAdjs", n, "DJBH|JEA|CBJE|LRJE");
    ASSERT_EQ(shown.size(), 5) << shown.join(u' ').toStdString();
    EXPECT_EQ(shown.mid(1),
              (QStringList{"XD2611050001|6.00|4.50|1.50", "XT2611100001|-4.00|-1.00|-3.00",
                           "XD2611120001|100.00|10.00|90.00", "XT2611130001|-20.00|-2.00|-18.00"}));
    EXPECT_EQ(cell(n, 0, "DJBH").toString(), QStringLiteral("XD2611030001"));
    EXPECT_NEAR(cell(n, 0, "JEA").toDouble(), 2.255, 0.0051);
    EXPECT_NEAR(cell(n, 0, "CBJE").toDouble(), 1.1185, 0.0016);
}

// The year: twelve months, empty where nothing was sold; each month the
// price without the rate, grouped by the document's month.
TEST_F(SalesReports, TheYearListsEveryMonth) {
    Conditions year; // the year window gives the year alone
    year.year = 2026;
    const ReportResult r = run("frmBbXsMlNb", year);
    ASSERT_EQ(r.rows.rows.size(), 12);
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        const int i = month - 1;
        EXPECT_EQ(cell(r, i, "YF").toInt(), month);
        if (month < 11) {
            for (const char* field : {"JEA", "CBJE", "LRJE"})
                EXPECT_TRUE(IsNullValue(cell(r, i, field)))
                    << field << " " << cell(r, i, field).toString().toStdString();
        }
    }
    EXPECT_NEAR(cell(r, 10, "JEA").toDouble(), 84.25, 1e-9);
    EXPECT_NEAR(cell(r, 10, "CBJE").toDouble(), 12.617, 1e-9);
    EXPECT_NEAR(cell(r, 10, "LRJE").toDouble(), 84.25 - 12.617, 1e-9);
    EXPECT_NEAR(cell(r, 11, "JEA").toDouble(), 105, 1e-9);
    EXPECT_NEAR(cell(r, 11, "CBJE").toDouble(), 67.3, 1e-9);
    EXPECT_NEAR(cell(r, 11, "LRJE").toDouble(), 37.7, 1e-9);
    EXPECT_EQ(conditionLine(r), QStringLiteral("统计年份: 2026年"));

    // a year without sales still has its twelve empty months
    year.year = 2027;
    const ReportResult empty = run("frmBbXsMlNb", year);
    ASSERT_EQ(empty.rows.rows.size(), 12);
    EXPECT_TRUE(IsNullValue(cell(empty, 0, "JEA")));
    EXPECT_EQ(conditionLine(empty), QStringLiteral("统计年份: 2027年"));
}

// Performance by document headers: cash sales count as received, a cash
// refund is given back out of what was received, only returns leave the
// sales empty, '' and null are one salesman.
TEST_F(SalesReports, ThePerformanceComesFromTheHeadersWithCashRefundsGivenBack) {
    const Shown cases[] = {
        {"frmBbYwyYjtj",
         december(),
         "YWY|XSJE|THJE|YSJE|MSJE",
         {"张三|50.00|5.00|0.00|45.00", "李四|54.00||54.00|0.00"}},
        // the document of the customer without a region counts (钱八): these are headers
        {"frmBbYwyYjtj",
         november(),
         "YWY|XSJE|THJE|MSJE",
         {"其他|19.25||19.25", "张三|80.30||29.50", "王五||4.00|-4.00", "赵六|100.00|20.00|0.00",
          "钱八|7.00||7.00"}},
    };
    for (const Shown& s : cases)
        expectShown(s);

    const ReportResult r = run("frmBbYwyYjtj", november());
    EXPECT_EQ(conditionLine(r), QStringLiteral("统计日期: ") + kNovember);
    const struct {
        const char* salesman;
        double received;
    } received[] = {{"", 0}, {"张三", 30.299999999999997 + 20.5}, {"赵六", 100}, {"钱八", 0}};
    for (const auto& [salesman, amount] : received) {
        SCOPED_TRACE(salesman);
        const int row = rowOf(r, "YWY", u8(salesman));
        ASSERT_GE(row, 0);
        EXPECT_NEAR(cell(r, row, "YSJE").toDouble(), amount, 1e-9);
    }
    const int empty = rowOf(r, "YWY", QString());
    ASSERT_EQ(empty, 0);
    EXPECT_FALSE(cell(r, empty, "YWY").isNull());
    const ReportDefinition& report = *findReport(QStringLiteral("frmBbYwyYjtj"));
    EXPECT_EQ(displayText(*report.data().field(QStringLiteral("YWY")), cell(r, empty, "YWY")),
              QStringLiteral("其他"));
    EXPECT_TRUE(IsNullValue(cell(r, rowOf(r, "YWY", QStringLiteral("王五")), "XSJE")));
    EXPECT_NEAR(cell(r, rowOf(r, "YWY", QStringLiteral("赵六")), "MSJE").toDouble(), 0, 1e-9);
}

// Credit deliveries of the period not received to the cent; cash sales and
// 30.30 received as 10.10 + 20.20 are not listed.
TEST_F(SalesReports, TheUnpaidListTakesCreditDeliveriesOpenToTheCent) {
    const Shown cases[] = {
        {"frmBbXsMsdj",
         december(),
         "DJBH|BH|MC|JEA|JEB|JEC",
         {"XD2612020001|K001|甲商贸|30.00|0.00|30.00", "XD2612050001|K001|甲商贸|20.00|0.00|20.00"}},
        {"frmBbXsMsdj",
         november(),
         "DJBH|BH|JEA|JEB|JEC",
         {"XD2611030001|K003|2.25|0.00|2.25", "XD2611050001|K003|7.00|0.00|7.00",
          "XD2611060001|K003|10.00|0.00|10.00", "XD2611070001|K004|7.00|0.00|7.00",
          "XD2611160001|K001|50.00|20.50|29.50"}},
    };
    for (const Shown& s : cases)
        expectShown(s);
    const ReportResult r = run("frmBbXsMsdj", november());
    EXPECT_EQ(conditionLine(r), QStringLiteral("统计日期: ") + kNovember);
    ASSERT_FALSE(r.rows.rows.isEmpty());
    EXPECT_EQ(cell(r, 0, "ID").toLongLong(), 11);
    EXPECT_NEAR(r.totals.value(QStringLiteral("JEC")).toDouble(), 2.25 + 7 + 10 + 7 + 29.5, 1e-9);
}

// Salesman, region and category names with a quote select their own rows.
TEST_F(SalesReports, NamesWithAQuoteSelectTheirRows) {
    const Conditions october = between(QDate(2025, 10, 1), QDate(2025, 10, 31));
    const auto named = [&](const char* name) {
        Conditions k = october;
        k.subjectName = u8(name);
        return k;
    };
    const Shown cases[] = {
        {"frmBbYwyXsMx",
         named("老'王"),
         "DJBH|BH|JEA",
         {"XD2510050001|K005|8.00"},
         {{QStringLiteral("业务员:"), QStringLiteral("老'王")},
          {QStringLiteral("查看日期:"), QStringLiteral("2025-10-01 至 2025-10-31")}}},
        {"frmBbDqXsMx",
         named("华'北"),
         "DJBH|BH|JEA",
         {"XD2510050001|K005|8.00"},
         {{QStringLiteral("地区:"), QStringLiteral("华'北")},
          {QStringLiteral("查看日期:"), QStringLiteral("2025-10-01 至 2025-10-31")}}},
        {"frmBbHplbXsMx",
         named("配'件"),
         "DJBH|KHBH|BH|JEA",
         {"XD2510050001|K005|H006|8.00"},
         {{QStringLiteral("货品类别:"), QStringLiteral("配'件")},
          {QStringLiteral("查看日期:"), QStringLiteral("2025-10-01 至 2025-10-31")}}},
        {"frmBbYwyXsHz", october, "YWY|JEA", {"老'王|8.00"}},
    };
    for (const Shown& s : cases)
        expectShown(s);
}

// Each summary row leads to its detail (by ID, name or month), which adds
// up to the row; the empty salesman's row leads to both its documents.
TEST_F(SalesReports, EverySummaryRowLeadsToADetailThatAddsUpToIt) {
    for (const Conditions& period : {december(), november()}) {
        expectDetailsAddUp("frmBbKhXsHz", period, "JEA");
        expectDetailsAddUp("frmBbHpXsHz", period, "SL|JEA|JEB|JEC");
        expectDetailsAddUp("frmBbDqXsHz", period, "JEA|JEC");
        expectDetailsAddUp("frmBbHplbXsHz", period, "JEA|JEC");
        expectDetailsAddUp("frmBbYwyXsHz", period, "JEA|JEC");
        expectDetailsAddUp("frmBbHpXsMlHz", period, "JEA|CBJE|LRJE");
    }
    expectDetailsAddUp("frmBbYwyXsHz", between(QDate(2025, 10, 1), QDate(2025, 10, 31)), "JEA");
    expectDetailsAddUp("frmBbDqXsHz", between(QDate(2025, 10, 1), QDate(2025, 10, 31)), "JEA");
    expectDetailsAddUp("frmBbHplbXsHz", between(QDate(2025, 10, 1), QDate(2025, 10, 31)), "JEA");

    // the year's months lead to the month's margin detail
    Conditions year;
    year.year = 2026;
    expectDetailsAddUp("frmBbXsMlNb", year, "JEA|CBJE|LRJE");
    const ReportDefinition& yearly = *findReport(QStringLiteral("frmBbXsMlNb"));
    const ReportResult months = run("frmBbXsMlNb", year);
    ASSERT_EQ(months.rows.rows.size(), 12);
    const Conditions decemberOnly = drilled(yearly, year, months, 11);
    EXPECT_EQ(decemberOnly.start, QDate(2026, 12, 1));
    EXPECT_EQ(decemberOnly.end, QDate(2026, 12, 31));
    EXPECT_EQ(decemberOnly.year, 2026);
    const Conditions february = drilled(yearly, year, months, 1);
    EXPECT_EQ(february.start, QDate(2026, 2, 1));
    EXPECT_EQ(february.end, QDate(2026, 2, 28));

    // performance rows lead to the salesman's sales detail
    const ReportDefinition& performance = *findReport(QStringLiteral("frmBbYwyYjtj"));
    const ReportResult salesmen = run("frmBbYwyYjtj", november());
    const int empty = rowOf(salesmen, "YWY", QString());
    ASSERT_GE(empty, 0);
    const ReportResult other = run(performance.drill.window.toLatin1().constData(),
                                   drilled(performance, november(), salesmen, empty));
    EXPECT_EQ(texts("frmBbYwyXsMx", other, "DJBH|JEA"),
              (QStringList{"XD2611030001|2.26", "XD2611050001|3.00"}));
    EXPECT_EQ(other.heading.value(0).second, QStringLiteral("其他"));
    const int zhao = rowOf(salesmen, "YWY", QStringLiteral("赵六"));
    ASSERT_GE(zhao, 0);
    const ReportResult refunds = run(performance.drill.window.toLatin1().constData(),
                                     drilled(performance, november(), salesmen, zhao));
    EXPECT_EQ(texts("frmBbYwyXsMx", refunds, "DJBH|JEA"),
              (QStringList{"XD2611120001|100.00", "XT2611130001|-20.00"}));
}

// Rows of details, of the margin by document, of the order status and of
// the unpaid list open the document they come from.
TEST_F(SalesReports, RowsOpenTheDocumentTheyComeFrom) {
    addOrders({"XSDDZB", "XSDD", "KHID", "XSKDZB", "XSKD", "XSLX", "DD2609", "K001", "frmBbXsddQk"});
    for (const char* window : {"frmBbXsMlAdjs", "frmBbXsMsdj", "frmBbXsMlNbMx"})
        for (const Conditions& period : {december(), november()})
            expectRowsOpenTheirDocuments(window, period);
    expectRowsOpenTheirDocuments("frmBbXsddQk", september());
    expectRowsOpenTheirDocuments("frmBbKhXsMx", december(1));
    expectRowsOpenTheirDocuments("frmBbHpXsMx", december(1));
    expectRowsOpenTheirDocuments("frmBbHpXsMlMx", december(1));
    expectRowsOpenTheirDocuments("frmBbDqXsMx", november(0, "华东"));
    expectRowsOpenTheirDocuments("frmBbHplbXsMx", november(0, "工具"));
    expectRowsOpenTheirDocuments("frmBbYwyXsMx", november(0, "赵六"));
}

TEST_F(SalesReports, TheOrderStatusComparesEachLineWithWhatWasDeliveredAgainstIt) {
    expectOrderStates({"XSDDZB", "XSDD", "KHID", "XSKDZB", "XSKD", "XSLX", "DD2609", "K001", "frmBbXsddQk"});
}

class PurchaseReports : public TradeReports {
protected:
    void SetUp() override {
        TradeReports::SetUp();
        exec({
            "insert into HPLB (ID, MC) values (1, '五金')",
            "insert into HPLB (ID, MC) values (2, '工具')",
            "insert into HP (ID, BH, PM, DW, HPLBID) values (1, 'H001', '螺丝', '个', 1)",
            "insert into HP (ID, BH, PM, DW, HPLBID) values (2, 'H002', '扳手', '把', 2)",
            "insert into HP (ID, BH, PM, DW, HPLBID) values (3, 'H003', '无类别', '个', 9)",
            "insert into GYS (ID, BH, MC) values (1, 'G001', '甲供应')",
            "insert into GYS (ID, BH, MC) values (2, 'G002', '乙供应')",
            // 张三: a credit receipt and a return
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, YWY, JE, YFJE) values "
            "(1, 'CS2612020001', #2026-12-02#, 1, 2, '张三', 30, 0)",
            "insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 1, #2026-12-02#, 1, 10, 3, 100)",
            "insert into CGTHZB (ID, DJBH, RQ, GYSID, THLX, YWY, JE) values "
            "(1, 'CT2612060001', #2026-12-06#, 1, 2, '张三', 6)",
            "insert into CGTH (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (1, 1, #2026-12-06#, 1, 2, 3, 100)",
            // 李四: a cash purchase at 90 %
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, YWY, JE, YFJE) values "
            "(2, 'CS2612040001', #2026-12-04#, 2, 1, '李四', 54, 0)",
            "insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (2, 1, #2026-12-04#, 2, 2, 30, 90)",
            // an empty buyer: two lines of 0.5 × 2.25
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, YWY, JE, YFJE) values "
            "(3, 'CS2612080001', #2026-12-08#, 1, 2, '', 2.25, 0)",
            "insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (3, 1, #2026-12-08#, 1, 0.5, 2.25, "
            "100)",
            "insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (3, 2, #2026-12-08#, 1, 0.5, 2.25, "
            "100)",
            // no buyer: a line at 50 % and goods without a category
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, JE, YFJE) values (4, 'CS2612090001', "
            "#2026-12-09#, 2, 2, 7, 0)",
            "insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (4, 1, #2026-12-09#, 2, 3, 2, 50)",
            "insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (4, 2, #2026-12-09#, 3, 1, 4, 100)",
            // a header in December whose line is dated in November
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, YWY, JE, YFJE) values "
            "(5, 'CS2612100001', #2026-12-10#, 1, 2, '张三', 10, 0)",
            "insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (5, 1, #2026-11-30#, 1, 2, 5, 100)",
            // paid as 10.10 + 20.20, and partly paid
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, YWY, JE, YFJE) values "
            "(6, 'CS2612120001', #2026-12-12#, 2, 2, '李四', 30.3, 30.299999999999997)",
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, YWY, JE, YFJE) values "
            "(7, 'CS2612150001', #2026-12-15#, 2, 2, '李四', 50, 20.5)",
            // a cent still open
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, YWY, JE, YFJE) values "
            "(10, 'CS2612200001', #2026-12-20#, 1, 2, '李四', 20.5, 20.49)",
            // unpaid, but in November
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, YWY, JE, YFJE) values "
            "(8, 'CS2611200001', #2026-11-20#, 1, 2, '张三', 9, 0)",
            // a buyer with a quote in the name, the year before
            "insert into CGSHZB (ID, DJBH, RQ, GYSID, CGLX, YWY, JE, YFJE) values "
            "(9, 'CS2510050001', #2025-10-05#, 2, 2, '老''王', 8, 0)",
            "insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, NSL) values (9, 1, #2025-10-05#, 2, 2, 4, 100)",
        });
    }
};

// The summaries add unrounded lines (0.5 × 2.25 twice is 2.25), take the
// cash purchase, and leave out goods without a category and lines dated
// outside the period; the tax columns are 0 and the amount.
TEST_F(PurchaseReports, TheSummariesAddUnroundedLinesByTheLineDate) {
    const Shown cases[] = {
        {"frmBbGysGhHz",
         december(),
         "BH|MC|JEA|JEB|JEC|cMC",
         {"G001|甲供应|26.25|0.00|26.25|甲供应", "G002|乙供应|57.00|0.00|57.00|乙供应"}},
        {"frmBbHpCgHz",
         december(),
         "BH|PM|DW|SL|JEA|JEB|JEC|cPM",
         {"H001|螺丝|个|9|26.25|0.00|26.25|螺丝", "H002|扳手|把|5|57.00|0.00|57.00|扳手"}},
        {"frmBbYwyCgHz",
         december(),
         "YWY|JEA|JEB|JEC",
         {"其他|5.25|0.00|5.25", "张三|24.00|0.00|24.00", "李四|54.00|0.00|54.00"}},
        {"frmBbHpCgHz", november(), "BH|SL|JEA", {"H001|2|10.00"}},
        {"frmBbGysGhHz", november(), "BH|JEA", {"G001|10.00"}},
    };
    for (const Shown& s : cases) {
        expectShown(s);
        SCOPED_TRACE(s.window);
        const ReportResult r = run(s.window, s.conditions);
        EXPECT_EQ(conditionLine(r), QStringLiteral("统计日期: ") + client::DateText(s.conditions.start) +
                                        QStringLiteral(" 至 ") + client::DateText(s.conditions.end));
    }
    const ReportResult buyers = run("frmBbYwyCgHz", december());
    ASSERT_FALSE(buyers.rows.rows.isEmpty());
    EXPECT_EQ(cell(buyers, 0, "YWY").toString(), QString());
    EXPECT_FALSE(cell(buyers, 0, "YWY").isNull());
    EXPECT_NEAR(cell(buyers, 0, "JEA").toDouble(), 5.25, 1e-9);
    const ReportResult goods = run("frmBbHpCgHz", december());
    EXPECT_NEAR(cell(goods, 0, "JEA").toDouble(), 26.25, 1e-9);
}

TEST_F(PurchaseReports, TheDetailsRoundEachLineAndNameTheirSubject) {
    const QString purchases = QStringLiteral("进货金额合计:");
    const auto supplier = [](const char* code, const char* name) {
        return Heading{{QStringLiteral("供应商编号:"), u8(code)},
                       {QStringLiteral("供应商名称:"), u8(name)},
                       {QStringLiteral("查看日期:"), kDecember}};
    };
    const Shown cases[] = {
        {"frmBbGysGhMx",
         december(1),
         "LX|DJBH|BH|PM|DW|SL|DJ|NSL|JEA|JEB|JEC",
         {"挂帐采购|CS2612020001|H001|螺丝|个|10|3|100%|30.00|0.00|30.00",
          "采购退货|CT2612060001|H001|螺丝|个|-2|3|100%|-6.00|0.00|-6.00",
          "挂帐采购|CS2612080001|H001|螺丝|个|0.5|2.25|100%|1.13|0.00|1.13",
          "挂帐采购|CS2612080001|H001|螺丝|个|0.5|2.25|100%|1.13|0.00|1.13"},
         supplier("G001", "甲供应"),
         {{purchases, QStringLiteral("26.26")}}},
        {"frmBbGysGhMx",
         december(2),
         "LX|DJBH|BH|SL|DJ|NSL|JEA",
         {"现金采购|CS2612040001|H002|2|30|90%|54.00", "挂帐采购|CS2612090001|H002|3|2|50%|3.00"},
         supplier("G002", "乙供应"),
         {{purchases, QStringLiteral("57.00")}}},
        {"frmBbHpCgMx",
         december(1),
         "LX|DJBH|BH|MC|SL|DJ|NSL|JEA|JEB|JEC",
         {"挂帐采购|CS2612020001|G001|甲供应|10|3|100%|30.00|0.00|30.00",
          "采购退货|CT2612060001|G001|甲供应|-2|3|100%|-6.00|0.00|-6.00",
          "挂帐采购|CS2612080001|G001|甲供应|0.5|2.25|100%|1.13|0.00|1.13",
          "挂帐采购|CS2612080001|G001|甲供应|0.5|2.25|100%|1.13|0.00|1.13"},
         {{QStringLiteral("货品编号:"), QStringLiteral("H001")},
          {QStringLiteral("货品名称:"), QStringLiteral("螺丝")},
          {QStringLiteral("计量单位:"), QStringLiteral("个")},
          {QStringLiteral("查看日期:"), kDecember}},
         {{purchases, QStringLiteral("26.26")}}},
        // per document: 1.13 + 1.13; '' and null are one buyer
        {"frmBbYwyCgMx",
         december(0, ""),
         "LX|DJBH|BH|MC|JEA|JEB|JEC",
         {"挂帐采购|CS2612080001|G001|甲供应|2.26|0.00|2.26",
          "挂帐采购|CS2612090001|G002|乙供应|3.00|0.00|3.00"},
         {{QStringLiteral("业务员:"), QStringLiteral("其他")}, {QStringLiteral("查看日期:"), kDecember}},
         {{purchases, QStringLiteral("5.26")}}},
        // the receipt whose line is dated in November is not listed
        {"frmBbYwyCgMx",
         december(0, "张三"),
         "LX|DJBH|BH|JEA",
         {"挂帐采购|CS2612020001|G001|30.00", "采购退货|CT2612060001|G001|-6.00"},
         {{QStringLiteral("业务员:"), QStringLiteral("张三")}, {QStringLiteral("查看日期:"), kDecember}},
         {{purchases, QStringLiteral("24.00")}}},
    };
    for (const Shown& s : cases)
        expectShown(s);

    const ReportResult documents = run("frmBbYwyCgMx", december(0, ""));
    ASSERT_EQ(documents.rows.rows.size(), 2);
    EXPECT_NEAR(cell(documents, 0, "JEA").toDouble(), 2.26, 1e-9);
    EXPECT_EQ(cell(documents, 0, "ZBID").toLongLong(), 3);
}

// Credit receipts of the period open by a cent or more; the cash purchase
// and 30.30 paid as 10.10 + 20.20 are not listed.
TEST_F(PurchaseReports, TheUnpaidListTakesCreditReceiptsOpenToTheCent) {
    expectShown(
        {"frmBbCgMfdj",
         december(),
         "DJBH|BH|MC|JEA|JEB|JEC",
         {"CS2612020001|G001|甲供应|30.00|0.00|30.00", "CS2612080001|G001|甲供应|2.25|0.00|2.25",
          "CS2612090001|G002|乙供应|7.00|0.00|7.00", "CS2612100001|G001|甲供应|10.00|0.00|10.00",
          "CS2612150001|G002|乙供应|50.00|20.50|29.50", "CS2612200001|G001|甲供应|20.50|20.49|0.01"}});
    const ReportResult r = run("frmBbCgMfdj", december());
    EXPECT_EQ(conditionLine(r), QStringLiteral("统计日期: ") + kDecember);
    ASSERT_FALSE(r.rows.rows.isEmpty());
    EXPECT_EQ(cell(r, 0, "ID").toLongLong(), 1);
}

TEST_F(PurchaseReports, EverySummaryRowLeadsToADetailThatAddsUpToIt) {
    for (const Conditions& period :
         {december(), november(), between(QDate(2025, 10, 1), QDate(2025, 10, 31))}) {
        expectDetailsAddUp("frmBbGysGhHz", period, "JEA|JEB|JEC");
        expectDetailsAddUp("frmBbHpCgHz", period, "SL|JEA|JEC");
        expectDetailsAddUp("frmBbYwyCgHz", period, "JEA|JEC");
    }
    Conditions october = between(QDate(2025, 10, 1), QDate(2025, 10, 31), 0, QStringLiteral("老'王"));
    expectShown({"frmBbYwyCgMx",
                 october,
                 "DJBH|BH|JEA",
                 {"CS2510050001|G002|8.00"},
                 {{QStringLiteral("业务员:"), QStringLiteral("老'王")},
                  {QStringLiteral("查看日期:"), QStringLiteral("2025-10-01 至 2025-10-31")}},
                 {{QStringLiteral("进货金额合计:"), QStringLiteral("8.00")}}});
}

TEST_F(PurchaseReports, RowsOpenTheDocumentTheyComeFrom) {
    addOrders({"CGDDZB", "CGDD", "GYSID", "CGSHZB", "CGSH", "CGLX", "CD2609", "G001", "frmBbCgddQk"});
    expectRowsOpenTheirDocuments("frmBbCgMfdj", december());
    expectRowsOpenTheirDocuments("frmBbCgddQk", september());
    expectRowsOpenTheirDocuments("frmBbGysGhMx", december(1));
    expectRowsOpenTheirDocuments("frmBbGysGhMx", december(2));
    expectRowsOpenTheirDocuments("frmBbHpCgMx", december(1));
    expectRowsOpenTheirDocuments("frmBbYwyCgMx", december(0, ""));
    expectRowsOpenTheirDocuments("frmBbYwyCgMx", december(0, "张三"));
}

TEST_F(PurchaseReports, TheOrderStatusComparesEachLineWithWhatWasReceivedAgainstIt) {
    expectOrderStates({"CGDDZB", "CGDD", "GYSID", "CGSHZB", "CGSH", "CGLX", "CD2609", "G001", "frmBbCgddQk"});
}

// What each report is: its dataset, kind and condition window, where its
// rows lead, which rows are red, and its chart.
TEST(TradeReportDefinitions, EachReportHasItsDrillDownRedRowsAndChart) {
    using K = ConditionKind;
    using To = DrillDown::To;
    using Chart = ChartSpec::Kind;
    const struct {
        const char* window;
        const char* dataset;
        ReportKind kind;
        std::optional<ConditionKind> condition; // none: opened only from its summary
        To to;
        const char* detail; // the drill's window
        const char* key;    // the drill's key field; null: not checked
        const char* red;    // null: not checked
        Chart chart;
        const char* label;
        const char* value;
    } reports[] = {
        {"frmBbHpXsHz", "HpXsHz", ReportKind::Summary, K::DateRange, To::Detail, "frmBbHpXsMx", "ID", nullptr,
         Chart::Pie, "cPM", "JEC"},
        {"frmBbHpXsMx", "HpXsMx", ReportKind::Detail, K::Goods, To::Document, "", nullptr, "销售退货",
         Chart::None, "", ""},
        {"frmBbDqXsHz", "DqXsHz", ReportKind::Summary, K::DateRange, To::Detail, "frmBbDqXsMx", "MC", nullptr,
         Chart::Pie, "cMC", "JEC"},
        {"frmBbDqXsMx", "DqXsMx", ReportKind::Detail, K::Region, To::Document, "", nullptr, "销售退货",
         Chart::None, "", ""},
        {"frmBbHplbXsHz", "HplbXsHz", ReportKind::Summary, K::DateRange, To::Detail, "frmBbHplbXsMx", "MC",
         nullptr, Chart::Pie, "cMC", "JEC"},
        {"frmBbHplbXsMx", "HplbXsMx", ReportKind::Detail, K::GoodsCategory, To::Document, "", nullptr,
         "销售退货", Chart::None, "", ""},
        {"frmBbYwyXsHz", "YwyXsHz", ReportKind::Summary, K::DateRange, To::Detail, "frmBbYwyXsMx", "YWY",
         nullptr, Chart::Pie, "cYWY", "JEC"},
        {"frmBbYwyXsMx", "YwyXsMx", ReportKind::Detail, K::Salesman, To::Document, "", nullptr, "销售退货",
         Chart::None, "", ""},
        {"frmBbHpXsMlHz", "HpXsMlHz", ReportKind::Summary, K::DateRange, To::Detail, "frmBbHpXsMlMx", "ID",
         nullptr, Chart::Pie, "cPM", "LRJE"},
        {"frmBbHpXsMlMx", "HpXsMlMx", ReportKind::Detail, K::Goods, To::Document, "", nullptr, "销售退货",
         Chart::None, "", ""},
        {"frmBbXsMlAdjs", "XsMlAdjs", ReportKind::Summary, K::DateRange, To::Document, "", nullptr,
         "销售退货", Chart::None, "", ""},
        {"frmBbXsMlNb", "XsMlNb", ReportKind::Summary, K::Year, To::Detail, "frmBbXsMlNbMx", nullptr, nullptr,
         Chart::Bar, nullptr, nullptr},
        {"frmBbXsMlNbMx", "XsMlNbMx", ReportKind::Detail, std::nullopt, To::Document, "", nullptr, "销售退货",
         Chart::None, "", ""},
        {"frmBbYwyYjtj", "YwyYjtj", ReportKind::Summary, K::DateRange, To::Detail, "frmBbYwyXsMx", "YWY",
         nullptr, Chart::None, "", ""},
        {"frmBbXsddQk", "XsddQk", ReportKind::Summary, K::DateRange, To::Document, "", nullptr, nullptr,
         Chart::None, "", ""},
        {"frmBbXsMsdj", "XsMsdj", ReportKind::Summary, K::DateRange, To::Document, "", nullptr, nullptr,
         Chart::None, "", ""},
        {"frmBbGysGhHz", "GysGhHz", ReportKind::Summary, K::DateRange, To::Detail, "frmBbGysGhMx", "ID",
         nullptr, Chart::Pie, "cMC", "JEC"},
        {"frmBbGysGhMx", "GysGhMx", ReportKind::Detail, K::Supplier, To::Document, "", nullptr, "采购退货",
         Chart::None, "", ""},
        {"frmBbHpCgHz", "HpCgHz", ReportKind::Summary, K::DateRange, To::Detail, "frmBbHpCgMx", "ID", nullptr,
         Chart::Pie, "cPM", "JEC"},
        {"frmBbHpCgMx", "HpCgMx", ReportKind::Detail, K::Goods, To::Document, "", nullptr, "采购退货",
         Chart::None, "", ""},
        {"frmBbYwyCgHz", "YwyCgHz", ReportKind::Summary, K::DateRange, To::Detail, "frmBbYwyCgMx", "YWY",
         nullptr, Chart::Pie, "cYWY", "JEC"},
        {"frmBbYwyCgMx", "YwyCgMx", ReportKind::Detail, K::Salesman, To::Document, "", nullptr, "采购退货",
         Chart::None, "", ""},
        {"frmBbCgddQk", "CgddQk", ReportKind::Summary, K::DateRange, To::Document, "", nullptr, nullptr,
         Chart::None, "", ""},
        {"frmBbCgMfdj", "CgMfDj", ReportKind::Summary, K::DateRange, To::Document, "", nullptr, nullptr,
         Chart::None, "", ""},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.window);
        const ReportDefinition* report = findReport(QString::fromLatin1(r.window));
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->window, QString::fromLatin1(r.window)); // the exact component name
        EXPECT_EQ(report->dataset.compare(QString::fromLatin1(r.dataset), Qt::CaseInsensitive), 0)
            << report->dataset.toStdString();
        EXPECT_EQ(report->kind, r.kind);
        if (r.condition) {
            EXPECT_EQ(report->condition, *r.condition);
        }
        EXPECT_EQ(report->drill.to, r.to);
        if (r.to == To::Detail) {
            EXPECT_EQ(report->drill.window, QString::fromLatin1(r.detail));
            EXPECT_NE(findReport(report->drill.window), nullptr);
        }
        if (r.key) {
            EXPECT_EQ(report->drill.keyField, QString::fromLatin1(r.key));
        }
        if (r.red) {
            EXPECT_EQ(report->redType, u8(r.red));
        }
        EXPECT_EQ(report->chart.kind, r.chart);
        if (r.label) {
            EXPECT_EQ(report->chart.label, QString::fromLatin1(r.label));
        }
        if (r.value && r.chart != Chart::None) {
            EXPECT_EQ(report->chart.values.value(0), QString::fromLatin1(r.value));
        }
    }
    // goods summaries fit their grid to the window; no other report does
    for (const auto& r : reports) {
        const QString window = QString::fromLatin1(r.window);
        const bool fitted = window == QLatin1String("frmBbHpXsHz") ||
                            window == QLatin1String("frmBbHpCgHz") ||
                            window == QLatin1String("frmBbHpXsMlHz");
        EXPECT_EQ(findReport(window)->fitGrid, fitted) << r.window;
    }
    // order states: done blue, stopped red
    for (const char* window : {"frmBbXsddQk", "frmBbCgddQk"}) {
        SCOPED_TRACE(window);
        const ReportDefinition& orders = *findReport(QString::fromLatin1(window));
        ASSERT_EQ(orders.colours.size(), 2);
        for (const RowColour& colour : orders.colours) {
            EXPECT_EQ(colour.field, QStringLiteral("DDZT"));
            if (colour.text == QStringLiteral("执行完毕")) {
                EXPECT_EQ(colour.colour, QColor(Qt::blue));
            } else {
                EXPECT_EQ(colour.text, QStringLiteral("中止执行"));
                EXPECT_EQ(colour.colour, QColor(Qt::red));
            }
        }
    }
    // the year's bars: the amount, the cost and the margin of each month
    const ReportDefinition& year = *findReport(QStringLiteral("frmBbXsMlNb"));
    EXPECT_EQ(year.chart.values,
              (QStringList{QStringLiteral("JEA"), QStringLiteral("CBJE"), QStringLiteral("LRJE")}));
}

// The menu opens each report through its condition window; the window's
// caption is the menu's unless the report names itself more fully.
TEST(TradeReportDefinitions, EachMenuItemOpensItsReportWithItsConditionAndCaption) {
    const struct {
        const char* window;
        const char* caption;
    } captions[] = {
        {"frmBbHpXsHz", "货品销售汇总表"},
        {"frmBbHpXsMx", "货品销售明细表"},
        {"frmBbDqXsHz", "地区销售汇总表"},
        {"frmBbDqXsMx", "地区销售明细表"},
        {"frmBbHplbXsHz", "货品类别销售汇总表"},
        {"frmBbHplbXsMx", "货品类别销售明细表"},
        {"frmBbYwyXsHz", "业务员销售汇总表"},
        {"frmBbYwyXsMx", "业务员销售明细表"},
        {"frmBbYwyYjtj", "业务员业绩统计"},
        {"frmBbHpXsMlHz", "销售毛利汇总表(不含税价)"},
        {"frmBbHpXsMlMx", "销售毛利明细表(不含税价)"},
        {"frmBbXsMlNb", "销售毛利年表(不含税价)"},
        {"frmBbXsMlAdjs", "销售毛利按单计算"},
        {"frmBbXsddQk", "销售订单执行情况"},
        {"frmBbXsMsdj", "销售未收单据列表(不含销售退货)"},
        {"frmBbGysGhHz", "供应商供货汇总表"},
        {"frmBbGysGhMx", "供应商供货明细表"},
        {"frmBbHpCgHz", "货品采购汇总表"},
        {"frmBbHpCgMx", "货品采购明细表"},
        {"frmBbYwyCgHz", "业务员采购汇总表"},
        {"frmBbYwyCgMx", "业务员采购明细表"},
        {"frmBbCgddQk", "采购订单执行情况"},
        {"frmBbCgMfdj", "采购未付单据列表(不含采购退货)"},
    };
    const QMap<QString, ConditionKind> dialogs = {
        {QStringLiteral("Rqdsz"), ConditionKind::DateRange},
        {QStringLiteral("HpRqd"), ConditionKind::Goods},
        {QStringLiteral("DqRqd"), ConditionKind::Region},
        {QStringLiteral("HplbRqd"), ConditionKind::GoodsCategory},
        {QStringLiteral("YwyRqd"), ConditionKind::Salesman},
        {QStringLiteral("GysRqd"), ConditionKind::Supplier},
        {QStringLiteral("Ndsz"), ConditionKind::Year},
    };
    for (const auto& [window, caption] : captions) {
        SCOPED_TRACE(window);
        const ReportDefinition* report = findReport(QString::fromLatin1(window));
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->caption, u8(caption));
        const MenuItem* item = findMenuItem(report->menu);
        ASSERT_NE(item, nullptr) << report->menu.toStdString();
        EXPECT_EQ(item->window, report->window);
        EXPECT_EQ(item->opens,
                  report->kind == ReportKind::Detail ? MenuOpens::ReportModal : MenuOpens::Report);
        ASSERT_TRUE(dialogs.contains(item->dialog)) << item->dialog.toStdString();
        EXPECT_EQ(dialogs.value(item->dialog), report->condition);
    }
}

} // namespace
