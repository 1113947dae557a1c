// The reports' line sources through the translator of the report service:
// every source, with and without its narrowing inputs, translates and runs on
// an empty database, and on the fixture company gives the lines it should,
// with the signs, classes and type captions the reports rely on.

#include "fixture.h"

#include "server/connection.h"

#include "client/reports/sources.h"

namespace sylvar::sql::testing {
namespace {

using client::PurchaseLineSource;
using client::SalesLineSource;
using client::StockMovementSource;
using client::StockOpeningSource;
using client::StockScope;

const QDate kStart(2004, 3, 1);
const QDate kEnd(2004, 3, 31);

struct Source {
    const char* name;
    QString sql;
    QStringList columns; // in result order
};

QList<Source> sources() {
    const QStringList sales = {"LX",     "ZBID", "DJBH", "RQ", "KHID", "YWY", "DQMC",
                               "HPLBMC", "HPID", "SL1",  "DJ", "CBDJ", "NSL"};
    const QStringList purchases = {"LX",     "ZBID", "DJBH", "RQ", "GYSID", "YWY",
                                   "HPLBMC", "HPID", "SL1",  "DJ", "NSL"};
    const QStringList movements = {"JCLX", "CKID", "HPID", "ZBID", "LX", "RQ", "DJBH", "MC1", "SL1", "DJ1", "JE1"};
    return {
        {"sales lines", SalesLineSource(kStart, kEnd), sales},
        {"sales lines of a customer", SalesLineSource(kStart, kEnd, QStringLiteral("KHID = 1")), sales},
        {"purchase lines", PurchaseLineSource(kStart, kEnd), purchases},
        {"purchase lines of a category", PurchaseLineSource(kStart, kEnd, QStringLiteral("HPLBMC = '五金'")),
         purchases},
        {"stock movements", StockMovementSource(kEnd), movements},
        {"stock movements of a warehouse, a good and a period",
         StockMovementSource(kEnd, StockScope{1, 1, kStart}), movements},
        {"opening stock of a warehouse", StockOpeningSource(1), {"ID", "BH", "PM", "DW", "QCS1", "QCJE1"}},
    };
}

// A database as a new company starts it, opened as the report service opens
// its connection.
class EmptyDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store::Database created = store::openDatabase(where_);
        server::installFunctions(created);
        db_ = store::Database(where_, store::Database::Mode::ReadOnly);
        server::prepareConnection(db_, ConnectionAccess::ReadOnly);
    }
    QTemporaryDir dir_;
    sylvar::testing::TestDatabase where_{dir_};
    store::Database db_;
};

TEST_F(EmptyDatabase, EverySourceTranslatesForTheReportServiceAndRuns) {
    TranslateOptions readOnly;
    readOnly.readOnly = true;
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        // As a report uses it: a derived table it groups, and on its own.
        for (const QString& jet : {s.sql, QStringLiteral("select count(*) from (%1) as S").arg(s.sql)}) {
            Translation t;
            try {
                t = translate(jet, server::engineOf(db_), readOnly);
            } catch (const SqlError& e) {
                ADD_FAILURE() << e.message().toStdString();
                continue;
            }
            EXPECT_EQ(t.kind, StatementKind::Select);
            store::Statement st(db_, t.sql);
            if (jet == s.sql) {
                QStringList names;
                for (const ResultColumn& c : t.columns)
                    names.append(c.name);
                EXPECT_EQ(names, s.columns);
                EXPECT_FALSE(st.step());
            } else {
                ASSERT_TRUE(st.step());
                EXPECT_EQ(st.value(0).toLongLong(), 0);
            }
        }
    }
}

class ReportSources : public Fixture {};

// Deliveries count, returns count negated; the type caption tells cash from
// credit. A purchase line whose good is missing has no category and is left out.
TEST_F(ReportSources, TradeLinesAreSignedAndTypedByTheirDocuments) {
    const QString order = QStringLiteral("select * from (%1) as S order by LX, ZBID, HPID");
    EXPECT_EQ(rows(order.arg(SalesLineSource(kStart, kEnd)),
                   QStringList{"LX", "ZBID", "DJBH", "KHID", "DQMC", "HPID", "SL1"}),
              (QStringList{"挂帐销售|1|XK0403050001|1|华东|1|2", "挂帐销售|1|XK0403050001|1|华东|2|4",
                           "现金销售|2|XK0403200001|1|华东|2|1", "销售退货|1|XT0403210001|1|华东|1|-1"}));
    EXPECT_EQ(rows(order.arg(PurchaseLineSource(kStart, kEnd)),
                   QStringList{"LX", "ZBID", "GYSID", "HPLBMC", "HPID", "SL1"}),
              (QStringList{"挂帐采购|1|1|五金|1|6", "挂帐采购|1|1|五金|2|5", "现金采购|2|1|五金|2|15"}));
    // The period applies to the line date; a filter narrows both parts.
    EXPECT_EQ(rows(order.arg(SalesLineSource(QDate(2004, 3, 6), kEnd, QStringLiteral("HPID = 1"))),
                   QStringList{"LX", "SL1"}),
              (QStringList{"销售退货|-1"}));
}

// Each movement in its class with its sign: a sale issues, its return comes
// back in the issue class; an other stock change of direction 1 issues and
// what is given back against it is received again in its warehouse.
TEST_F(ReportSources, StockMovementsAreClassedAndSignedByKind) {
    const QString byType =
        QStringLiteral("select LX, JCLX, CKID, sum(SL1) as Q, count(*) as N from (%1) as V group by "
                       "LX, JCLX, CKID order by LX");
    EXPECT_EQ(
        rows(byType.arg(StockMovementSource(kEnd))),
        (QStringList{"其它库存变动-减少|2|1|-6|2", "其它库存变动-退还增加|1|1|3|2", "挂帐采购|1|1|12|3",
                     "挂帐销售|2|1|-6|2", "现金采购|1|1|15|1", "现金销售|2|1|-1|1", "销售退货|2|1|1|1"}));
    // The counterpart is the party, or the warehouse within the business.
    EXPECT_EQ(
        rows(QStringLiteral("select distinct LX, MC1 from (%1) as V where LX in ('挂帐采购', '销售退货', "
                            "'其它库存变动-减少') order by LX")
                 .arg(StockMovementSource(kEnd))),
        (QStringList{"其它库存变动-减少|主仓", "挂帐采购|供一", "销售退货|华联"}));

    // Narrowed to a warehouse, a good and a period; a give-back goes by the day
    // it was recorded (03-06), not by the earlier day of its change.
    EXPECT_EQ(rows(byType.arg(StockMovementSource(kEnd, StockScope{1, 1, QDate(2004, 3, 6)}))),
              (QStringList{"其它库存变动-退还增加|1|1|1|1", "挂帐采购|1|1|6|1", "销售退货|2|1|1|1"}));
    // Sales move at their cost; each line's amount to the cent.
    EXPECT_EQ(rows(QStringLiteral("select LX, DJ1, JE1 from (%1) as V where LX = '销售退货'").arg(StockMovementSource(kEnd))),
              rows(QStringLiteral("select '销售退货', CBDJ, val(format(SL * CBDJ, '0.00')) from XSTH")));
    EXPECT_TRUE(rows(StockMovementSource(kEnd, StockScope{2, 0, {}})).isEmpty());
    EXPECT_TRUE(rows(StockMovementSource(QDate(2004, 3, 4))).isEmpty());
}

} // namespace
} // namespace sylvar::sql::testing
