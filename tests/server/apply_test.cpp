/*
 * Tests applyBatches. It writes client row changes through an Executor, runs posting rules for
 * each row, and commits or rolls back all of the given batches as one transaction. The tests cover
 * how many errors are tolerated, which columns may be written, finding rows by their old values so
 * that stale edits are refused, conversion to each column's kind, the PostingContext that rules
 * see, and the command log. Each test gets a fresh database in a temporary directory.
 */
#include "server/apply.h"
#include "server/connection.h"
#include "server/storage.h"
#include "store/schema.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

using namespace sylvar;
using namespace sylvar::server;

namespace {

// Members are built in declaration order: the temporary directory, the database location inside
// it, the opened db, then the log and the executor that uses db. Reordering them would use members
// before they exist.
class ApplyTest : public ::testing::Test {
protected:
    // Opens the database and installs the server's functions on the connection before any test
    // statement runs.
    static store::Database opened(const QString& location) {
        store::Database db = store::openDatabase(location);
        installFunctions(db);
        return db;
    }

    QTemporaryDir dir;
    sylvar::testing::TestDatabase where{dir};
    store::Database db = opened(where);
    CommandLog log;
    Executor exec{db, log};
    PostingRules rules;

    const Provider* provider(const char* name) { return findProvider(Service::Main, QString::fromLatin1(name)); }
    QVariant scalar(const char* sql) { return db.scalar(QString::fromUtf8(sql)); }
    // The first column of a query's rows, joined by ','; the query's ORDER BY
    // fixes the order, which neither engine promises without one.
    QString listed(const char* sql) {
        // Steps through every row and writes null values as "null", so they show up in the joined
        // text.
        store::Statement st(db, QString::fromUtf8(sql));
        QStringList values;
        while (st.step())
            values.append(st.value(0).isNull() ? QStringLiteral("null") : st.value(0).toString());
        return values.join(QLatin1Char(','));
    }

    // An insert carries only new values and a delete only old ones; a modify carries both, and the
    // old values are used to find the row.
    static RowChange insert(QVariantMap values) { return RowChange{ChangeKind::Insert, {}, std::move(values)}; }
    static RowChange modify(QVariantMap old, QVariantMap values) {
        return RowChange{ChangeKind::Modify, std::move(old), std::move(values)};
    }
    static RowChange remove(QVariantMap old) { return RowChange{ChangeKind::Delete, std::move(old), {}}; }
};

TEST_F(ApplyTest, ThirdRowFailingRollsBackEverythingIncludingPostings) {
    db.exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, '华东')"));
    // a rule that leaves a trace of every posted row
    rules.add(QStringLiteral("pKh"), [](PostingContext& c) {
        c.exec().ExecSql(QStringLiteral("UPDATE DQ SET MC = MC || '+' WHERE ID = 1"));
    });
    const ApplyBatch batch{provider("pKh"),
                           {insert({{"ID", 1}, {"BH", "K1"}, {"DQID", 1}}),
                            insert({{"ID", 2}, {"BH", "K2"}, {"DQID", 1}}),
                            insert({{"ID", 1}, {"BH", "K3"}, {"DQID", 1}}),  // duplicate key
                            insert({{"ID", 2}, {"BH", "K4"}, {"DQID", 1}})}}; // and another
    // With 0 errors tolerated, any refused row rolls back the whole transaction.
    const ApplyResult r = applyBatches(exec, {batch}, 0, rules);
    EXPECT_FALSE(r.committed);
    ASSERT_EQ(r.errorCount, 2); // every refused row is named, though none is tolerated
    // Row indexes start at 0, so the third and fourth inserts are rows 2 and 3.
    EXPECT_EQ(r.errors[0].row, 2);
    EXPECT_EQ(r.errors[1].row, 3);
    EXPECT_TRUE(r.errors[0].message.contains(QStringLiteral("duplicate values")));
    // The two good inserts and the rule's updates to DQ are undone along with the failure, so no
    // customer remains and the area name is unchanged.
    EXPECT_EQ(scalar("SELECT count(*) FROM KH").toInt(), 0);
    EXPECT_EQ(scalar("SELECT MC FROM DQ").toString(), QStringLiteral("华东"));
}

TEST_F(ApplyTest, ToleratedErrorsKeepGoodRowsAndLeaveNoTraceOfFailedOnes) {
    db.exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, '华东')"));
    rules.add(QStringLiteral("pKh"), [](PostingContext& c) {
        c.exec().ExecSql(QStringLiteral("UPDATE DQ SET MC = MC || '+' WHERE ID = 1"));
        // The rule changes DQ before throwing for BAD, so that change must be undone for the
        // failed row alone.
        if (c.newValue(QStringLiteral("BH")).toString() == QStringLiteral("BAD"))
            throw std::runtime_error("posting refused");
    });
    const ApplyBatch batch{provider("pKh"),
                           {insert({{"ID", 1}, {"BH", "K1"}}), insert({{"ID", 2}, {"BH", "BAD"}}),
                            insert({{"ID", 3}, {"BH", "K3"}})}};
    // -1 lets any number of errors through and commits the rows that succeeded.
    const ApplyResult r = applyBatches(exec, {batch}, -1, rules);
    EXPECT_TRUE(r.committed);
    EXPECT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors[0].message, QStringLiteral("posting refused"));
    EXPECT_EQ(listed("SELECT BH FROM KH ORDER BY ID"), QStringLiteral("K1,K3"));
    EXPECT_EQ(scalar("SELECT MC FROM DQ").toString(), QStringLiteral("华东++")); // two posted rows, not three
}

TEST_F(ApplyTest, WritesOnlyEditableColumnsAndFindsRowsByTheirKey) {
    // Only QMJE is checked afterwards: the 999 sent for it is not stored.
    const ApplyBatch add{provider("pKh"),
                         {insert({{"ID", 7}, {"BH", "K7"}, {"QMJE", 999.0}, {"aDQMC", "x"}, {"QCJE", 10.0}})}};
    ASSERT_TRUE(applyBatches(exec, {add}, 0, rules).committed);
    EXPECT_TRUE(scalar("SELECT QMJE FROM KH").toDouble() == 0); // the balance is the server's

    // The old values locate the row; the new MC is written, while the new QMJE is ignored, as on
    // insert.
    const ApplyBatch change{provider("pKh"),
                            {modify({{"ID", 7}, {"BH", "K7"}, {"MC", QVariant()}}, {{"MC", "新名"}, {"QMJE", 5.0}})}};
    ASSERT_TRUE(applyBatches(exec, {change}, 0, rules).committed);
    EXPECT_EQ(scalar("SELECT MC FROM KH").toString(), QStringLiteral("新名"));
    EXPECT_EQ(scalar("SELECT QMJE FROM KH").toDouble(), 0);

    // No row with ID 8 exists, so the delete matches nothing and is refused as a change made by
    // another user.
    const ApplyBatch gone{provider("pKh"), {remove({{"ID", 8}})}};
    const ApplyResult r = applyBatches(exec, {gone}, 0, rules);
    ASSERT_EQ(r.errorCount, 1);
    EXPECT_EQ(r.errors[0].message, QStringLiteral("Record changed by another user"));
}

TEST_F(ApplyTest, GoodsRowsSavedElsewhereSinceReadingAreRefused) {
    db.exec(QStringLiteral("INSERT INTO HP (ID, BH, ITMP) VALUES (1, 'H1', 0)"));
    // ITMP acts as a version: this modify finds ITMP 0 and sets it to 1.
    const ApplyBatch first{provider("pHp"), {modify({{"ID", 1}, {"ITMP", 0}}, {{"PM", "甲"}, {"ITMP", 1}})}};
    ASSERT_TRUE(applyBatches(exec, {first}, 0, rules).committed);
    // This edit was read while ITMP was still 0, so it matches no row and PM stays "甲".
    const ApplyBatch stale{provider("pHp"), {modify({{"ID", 1}, {"ITMP", 0}}, {{"PM", "乙"}})}};
    const ApplyResult r = applyBatches(exec, {stale}, 0, rules);
    EXPECT_EQ(r.errorCount, 1);
    EXPECT_EQ(scalar("SELECT PM FROM HP").toString(), QStringLiteral("甲"));
}

TEST_F(ApplyTest, AStockRowChangedSinceItWasReadIsRefused) {
    db.exec(QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) VALUES (1, 1, 10, 10)"));
    // The balance moves from 10 to 7 after the client read the row.
    db.exec(QStringLiteral("UPDATE HPKC SET JCS = 7")); // a posting in between
    // The old JCS of 10 no longer matches, so the row is not found and JCS keeps 7.
    const ApplyBatch stale{provider("pHpkc"),
                           {modify({{"CKID", 1}, {"HPID", 1}, {"QCS", 10.0}, {"JCS", 10.0}}, {{"QCS", 15.0}, {"JCS", 15.0}})}};
    EXPECT_EQ(applyBatches(exec, {stale}, 0, rules).errorCount, 1);
    EXPECT_EQ(scalar("SELECT JCS FROM HPKC").toDouble(), 7);
}

TEST_F(ApplyTest, UsersAreFoundByTheOldValuesOfChangedColumnsToo) {
    db.exec(QStringLiteral("INSERT INTO AppUser (ID, uCode, uName) VALUES (1, 'U1', '张三')"));
    // The ID matches, but the old uName 李四 does not match the stored 张三, so the old values of
    // changed columns also take part in finding the row.
    const ApplyBatch stale{provider("pAppUser"), {modify({{"ID", 1}, {"uName", "李四"}}, {{"uName", "王五"}})}};
    EXPECT_EQ(applyBatches(exec, {stale}, 0, rules).errorCount, 1);
    const ApplyBatch fresh{provider("pAppUser"),
                           {modify({{"ID", 1}, {"uName", "张三"}}, {{"uName", "王五"}, {"uPassword", "x"}})}};
    EXPECT_TRUE(applyBatches(exec, {fresh}, 0, rules).committed);
    // The uPassword sent by the client is not stored, so it stays null and shows as empty.
    EXPECT_EQ(scalar("SELECT uName || '|' || coalesce(uPassword, '') FROM AppUser").toString(),
              QStringLiteral("王五|"));
}

TEST_F(ApplyTest, SeveralBatchesAreOneTransaction) {
    const ApplyBatch header{provider("pCgshzb"), {insert({{"ID", 1}, {"DJBH", "CS2612150001"}})}};
    // The second line repeats ZBID 1 and HH 1 and has no HPID. Its failure also undoes the header
    // inserted by the first batch.
    const ApplyBatch lines{provider("pCgsh"),
                           {insert({{"ZBID", 1}, {"HH", 1}, {"HPID", 1}}), insert({{"ZBID", 1}, {"HH", 1}})}};
    const ApplyResult r = applyBatches(exec, {header, lines}, 0, rules);
    EXPECT_FALSE(r.committed);
    ASSERT_EQ(r.errors.size(), 1);
    // batch and row are 0-based indexes into the list of batches and into that batch's rows.
    EXPECT_EQ(r.errors[0].batch, 1);
    EXPECT_EQ(r.errors[0].row, 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM CGSHZB").toInt(), 0);
}

TEST_F(ApplyTest, ValuesAreStoredInTheirColumnsKinds) {
    // "2026-3-5" as text converts to a date, while "yesterday" and a CGLX of 1.5 are refused for
    // their columns' kinds, which accounts for the two errors.
    const ApplyBatch add{provider("pCgshzb"),
                         {insert({{"ID", 1}, {"RQ", QDate(2026, 3, 5)}, {"JE", "12.5"}}),
                          insert({{"ID", 2}, {"RQ", "2026-3-5"}}), insert({{"ID", 3}, {"RQ", "yesterday"}}),
                          insert({{"ID", 4}, {"CGLX", 1.5}})}};
    const ApplyResult r = applyBatches(exec, {add}, -1, rules);
    EXPECT_EQ(r.errorCount, 2);
    EXPECT_EQ(listed("SELECT RQ FROM CGSHZB ORDER BY ID"), QStringLiteral("2026-03-05,2026-03-05"));
    EXPECT_EQ(scalar("SELECT JE FROM CGSHZB WHERE ID = 1").toDouble(), 12.5);
    // fromStorage turns stored values back into the column's kind: ISO text into a date, and 1
    // into true.
    EXPECT_EQ(fromStorage(store::ColumnType::Date, QStringLiteral("2026-03-05")), QVariant(QDate(2026, 3, 5)));
    EXPECT_EQ(fromStorage(store::ColumnType::YesNo, qint64(1)), QVariant(true));
}

TEST_F(ApplyTest, PostingContextReportsChangesAndPostedValues) {
    const Provider* p = provider("pCgshzb");
    // JE changes, GYSID stays the same, and BZ is null in the old values and absent from the new
    // ones.
    const RowChange row = modify({{"JE", 10.0}, {"BZ", QVariant()}, {"GYSID", 3}}, {{"JE", 12.0}, {"GYSID", 3}});
    PostingContext c(exec, *p, row);
    EXPECT_TRUE(c.Changed(QStringLiteral("JE")));
    EXPECT_FALSE(c.Changed(QStringLiteral("GYSID")));
    EXPECT_FALSE(c.Changed(QStringLiteral("BZ")));
    EXPECT_EQ(c.Current(QStringLiteral("JE")).toDouble(), 12.0);
    EXPECT_EQ(c.Current(QStringLiteral("GYSID")).toInt(), 3);
    // The null old BZ gives an empty string, and ZHID, which the row does not hold, gives 0.0.
    EXPECT_EQ(c.PostedValue(QStringLiteral("BZ"), PostingContext::Which::Old), QVariant(QString()));
    EXPECT_EQ(c.PostedValue(QStringLiteral("ZHID"), PostingContext::Which::Current), QVariant(0.0));
}

TEST_F(ApplyTest, GeneratedCommandsGoIntoTheLog) {
    const ApplyBatch add{provider("pDq"), {insert({{"ID", 1}, {"MC", "华南"}})}};
    applyBatches(exec, {add}, 0, rules);
    // the statement as it ran, its names quoted in the engine's spelling
    const QString table = store::dialectOf(db).quoteIdentifier(QStringLiteral("DQ"));
    EXPECT_TRUE(log.text().startsWith(QStringLiteral("INSERT INTO ") + table)) << log.text().toStdString();
    // A malformed statement throws DatabaseError and is logged with the prefix "Not Execute: ".
    EXPECT_THROW(exec.ExecSql(QStringLiteral("update DQ where ID = 1")), store::DatabaseError);
    EXPECT_TRUE(log.text().startsWith(QStringLiteral("Not Execute: update DQ where ID = 1")))
        << log.text().toStdString();
}

} // namespace
