// The PostgreSQL side of store::Database: statements written with SQLite's
// parameters, values read back as SQLite gives them, engine errors read as
// SQLite's, the write lock and the read-only connection.
#include "store/postgres.h"
#include "store/schema.h"
#include "store/sqlite.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace sylvar::store;

namespace {

TEST(PostgresParameters, SqliteMarksBecomeNumberedOnesOutsideQuotesAndComments) {
    const struct {
        const char* in;
        const char* out;
        int parameters;
        QList<bool> referenced;
    } cases[] = {
        {"SELECT 1", "SELECT 1", 0, {}},
        {"a = ? AND b = ?", "a = $1 AND b = $2", 2, {true, true}},
        {"a = ?2 AND b = ?1 OR c = ?2", "a = $2 AND b = $1 OR c = $2", 2, {true, true}},
        {"a = ?3", "a = $3", 3, {false, false, true}}, // the first two replaced by fixed values
        {"a = $1", "a = $1", 1, {true}},
        {"x = '?' AND y = ?", "x = '?' AND y = $1", 1, {true}},
        {"x = 'it''s ?' AND y = ?", "x = 'it''s ?' AND y = $1", 1, {true}},
        {"\"a?\" = ?", "\"a?\" = $1", 1, {true}},
        {"a = ? -- why ?\nAND b = ?", "a = $1 -- why ?\nAND b = $2", 2, {true, true}},
        {"a = ?1 AND b = ?", "a = $1 AND b = $2", 2, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const pg::Converted converted = pg::convertParameters(QByteArray(c.in));
        EXPECT_EQ(converted.text, QByteArray(c.out));
        EXPECT_EQ(converted.parameters, c.parameters);
        EXPECT_EQ(converted.referenced, c.referenced);
    }
}

TEST(PostgresParameters, AddressesAreShownWithoutTheirPassword) {
    EXPECT_TRUE(isPostgresAddress(QStringLiteral("postgresql://u@h/db")));
    EXPECT_TRUE(isPostgresAddress(QStringLiteral("postgres://u@h/db")));
    EXPECT_FALSE(isPostgresAddress(QStringLiteral("/srv/Data.db")));
    const QString shown = displayLocation(QStringLiteral("postgresql://clerk:s3cret@db.example:5433/company?password=s3cret"));
    EXPECT_FALSE(shown.contains(QStringLiteral("s3cret"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("db.example"))) << shown.toStdString();
}

class Postgres : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sylvar::testing::onPostgres())
            GTEST_SKIP() << "no PostgreSQL test cluster (SYLVAR_TEST_POSTGRES)";
        db = openDatabase(*where);
    }
    QVariant value(const QString& sql, const QVariantList& bound = {}) {
        Statement st(db, sql);
        for (int i = 0; i < bound.size(); ++i)
            st.bind(i + 1, bound[i]);
        return st.step() ? st.value(0) : QVariant(QStringLiteral("no row"));
    }

    QTemporaryDir dir;
    std::unique_ptr<sylvar::testing::TestDatabase> where =
        sylvar::testing::onPostgres() ? std::make_unique<sylvar::testing::TestDatabase>(dir) : nullptr;
    Database db;
};

TEST_F(Postgres, ValuesReadAsSqliteGivesThem) {
    const double third = 1.0 / 3;
    const struct {
        const char* sql;
        QVariantList bound;
        QVariant expected;
    } cases[] = {
        {"SELECT CAST(7 AS smallint)", {}, QVariant(qint64(7))},
        {"SELECT CAST(7 AS bigint)", {}, QVariant(qint64(7))},
        {"SELECT sum(x) FROM (VALUES (CAST(2 AS bigint)), (3)) v(x)", {}, QVariant(qint64(5))},
        {"SELECT CAST(1.5 AS numeric)", {}, QVariant(1.5)},
        {"SELECT CAST(? AS double precision)", {third}, QVariant(third)}, // every digit there and back
        {"SELECT CAST(? AS double precision)", {0.1 + 0.2}, QVariant(0.1 + 0.2)},
        {"SELECT CAST(NULL AS text)", {}, QVariant()},
        {"SELECT ?", {QStringLiteral("东方商行")}, QVariant(QStringLiteral("东方商行"))},
        {"SELECT 1 = 1", {}, QVariant(qint64(1))},
        {"SELECT CAST(? AS bytea)", {QByteArray("\x00\x01\xff", 3)}, QVariant(QByteArray("\x00\x01\xff", 3))},
        {"SELECT CAST(? AS bigint)", {true}, QVariant(qint64(1))},
        {"SELECT CAST(? AS text)", {QDate(2026, 3, 5)}, QVariant(QStringLiteral("2026-03-05"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QVariant v = value(QString::fromLatin1(c.sql), c.bound);
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(v.typeId(), c.expected.typeId());
    }
}

TEST_F(Postgres, ConstraintsFailAsOnSqliteAndCodesCompareWithoutCase) {
    db.exec(QStringLiteral("INSERT INTO KH (ID, BH, MC) VALUES (1, 'k001', '华联')"));
    EXPECT_EQ(value(QStringLiteral("SELECT MC FROM KH WHERE BH = ?"), {QStringLiteral("K001")}),
              QVariant(QStringLiteral("华联")));
    try {
        db.exec(QStringLiteral("INSERT INTO KH (ID, BH, MC) VALUES (1, 'x', 'y')"));
        ADD_FAILURE() << "a second row with key 1";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code() & 0xff, 19); // SQLITE_CONSTRAINT
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("UNIQUE constraint failed"))) << e.what();
    }
    EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO CGSHZB (ID, RQ) VALUES (1, '2026-3-5')")), DatabaseError);
    EXPECT_THROW(db.exec(QStringLiteral("INSERT INTO KH (ID, BH, MC, ZT) VALUES (2, 'b', 'c', 2)")), DatabaseError);
}

TEST_F(Postgres, ChangesInTransactionsAndReadOnlyConnections) {
    db.exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, 'a'), (2, 'b')"));
    db.begin();
    EXPECT_TRUE(db.inTransaction());
    db.exec(QStringLiteral("UPDATE DQ SET MC = 'c'"));
    EXPECT_EQ(db.changes(), 2);
    db.rollback();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM DQ WHERE MC = 'c'")), QVariant(qint64(0)));

    Database reader(*where, Database::Mode::ReadOnly);
    EXPECT_THROW(reader.exec(QStringLiteral("DELETE FROM DQ")), DatabaseError);
    Statement st(reader, QStringLiteral("SELECT MC FROM DQ ORDER BY ID"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(st.columnName(0), QStringLiteral("mc"));
}

TEST_F(Postgres, AnOlderLayoutIsUpgradedInPlace) {
    db.exec(QStringLiteral("DROP TABLE AppUserOption"));
    db.exec(QStringLiteral("UPDATE sylvar_schema SET version = 1"));
    db.exec(QStringLiteral("DROP INDEX ux_CGSHZB_DJBH"));
    db.exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, 'a')"));
    db.close();
    Database again = openDatabase(*where);
    EXPECT_EQ(schemaVersion(again), SchemaVersion);
    Statement st(again, QStringLiteral("SELECT count(*) FROM AppUserOption"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toLongLong(), 0);
    Statement index(again, QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = 'ux_cgshzb_djbh'"));
    ASSERT_TRUE(index.step());
    EXPECT_EQ(index.value(0).toLongLong(), 1);
}

TEST_F(Postgres, ADatabaseOfThisSystemIsRecognisedAndReopened) {
    EXPECT_TRUE(isSylvarDatabase(db));
    EXPECT_EQ(schemaVersion(db), SchemaVersion);
    db.exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, 'a')"));
    db.close();
    QStringList leftOut;
    Database again = openDatabase(*where, &leftOut);
    EXPECT_EQ(leftOut, QStringList());
    Statement st(again, QStringLiteral("SELECT MC FROM DQ"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toString(), QStringLiteral("a"));
}

} // namespace
