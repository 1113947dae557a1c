#include "store/sqlite.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace sylvar::store;

namespace {

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database(dir.filePath(QStringLiteral("cache.db")), Database::Mode::ReadWriteCreate);
        db.exec(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT)"));
        db.exec(QStringLiteral("INSERT INTO t VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    }
    QVariant valueOf(const QString& sql, const QVariant& key) {
        Statement st(db, sql);
        st.bind(1, key);
        return st.step() ? st.value(0) : QVariant();
    }

    QTemporaryDir dir;
    Database db;
};

// A kept statement serves the next use of its text with the new values bound,
// and a parameter left unbound is null, not the previous use's value.
TEST_F(StatementCacheTest, ReuseRebinds) {
    const QString sql = QStringLiteral("SELECT v FROM t WHERE k = ?");
    const struct {
        QVariant key;
        QVariant expected;
    } cases[] = {{1, QStringLiteral("one")}, {3, QStringLiteral("three")}, {9, QVariant()}, {2, QStringLiteral("two")}};
    const int kept = db.cachedStatementCount();
    for (const auto& c : cases)
        EXPECT_EQ(valueOf(sql, c.key), c.expected) << c.key.toInt();
    EXPECT_EQ(db.cachedStatementCount(), kept + 1); // one statement served every case

    {
        Statement st(db, QStringLiteral("SELECT count(*) FROM t WHERE k = ? OR ? IS NULL"));
        st.bind(1, 1);
        st.bind(2, 0);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(0).toInt(), 1);
    }
    Statement again(db, QStringLiteral("SELECT count(*) FROM t WHERE k = ? OR ? IS NULL"));
    again.bind(1, 1);
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.value(0).toInt(), 3);
}

// Two statements of one text in use at once are distinct; both are read to
// the end independently.
TEST_F(StatementCacheTest, SameTextInUseTwice) {
    const QString sql = QStringLiteral("SELECT k FROM t ORDER BY k");
    Statement first(db, sql);
    ASSERT_TRUE(first.step());
    Statement second(db, sql);
    int rows = 0;
    while (second.step())
        ++rows;
    EXPECT_EQ(rows, 3);
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.value(0).toInt(), 2);
}

// A kept statement sees a table changed after it was prepared; so does a
// text run by exec.
TEST_F(StatementCacheTest, SurvivesSchemaChange) {
    const QString sql = QStringLiteral("SELECT * FROM t WHERE k = ?");
    {
        Statement st(db, sql);
        st.bind(1, 1);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.columnCount(), 2);
    }
    const QString insert = QStringLiteral("INSERT INTO t (k, v) VALUES (10, 'ten')");
    db.exec(insert);
    db.exec(QStringLiteral("ALTER TABLE t ADD COLUMN w INTEGER DEFAULT 7"));
    {
        Statement st(db, sql);
        st.bind(1, 1);
        ASSERT_TRUE(st.step());
        ASSERT_EQ(st.columnCount(), 3);
        EXPECT_EQ(st.value(2).toInt(), 7);
    }
    db.exec(QStringLiteral("DROP TABLE t"));
    EXPECT_THROW(db.exec(insert), DatabaseError);
    EXPECT_THROW(Statement(db, sql).step(), DatabaseError);

    db.clearStatementCache();
    EXPECT_EQ(db.cachedStatementCount(), 0);
}

// The cache keeps at most its bound, the most recent texts, and nothing
// once the connection is closed.
TEST_F(StatementCacheTest, Bounded) {
    const int texts = Database::kCachedStatements + 20;
    for (int i = 0; i < texts; ++i)
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1").arg(i)).toInt(), i);
    EXPECT_EQ(db.cachedStatementCount(), Database::kCachedStatements);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT %1").arg(texts - 1)).toInt(), texts - 1);
    EXPECT_EQ(db.cachedStatementCount(), Database::kCachedStatements);

    // A script of several statements runs whole and is not kept.
    const int before = db.cachedStatementCount();
    db.exec(QStringLiteral("CREATE TABLE u (a); INSERT INTO u VALUES (5);"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT a FROM u")).toInt(), 5);
    EXPECT_EQ(db.cachedStatementCount(), before);

    Statement open(db, QStringLiteral("SELECT a FROM u"));
    db.close();
    EXPECT_EQ(db.cachedStatementCount(), 0);
}

} // namespace
