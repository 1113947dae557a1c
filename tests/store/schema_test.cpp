#include "store/catalogue.h"
#include "store/documents.h"
#include "store/schema.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace sylvar::store;

namespace {

class SchemaTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Data.db"));
};

QString declaredType(ColumnType t) {
    switch (t) {
    case ColumnType::Float:
        return QStringLiteral("REAL");
    case ColumnType::Text:
    case ColumnType::Date:
    case ColumnType::Memo:
        return QStringLiteral("TEXT");
    default:
        return QStringLiteral("INTEGER");
    }
}

// Runs a statement and returns the engine's error text, or an empty text.
QString tryExec(Database& db, const QString& sql) {
    try {
        db.exec(sql);
        return {};
    } catch (const DatabaseError& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

TEST_F(SchemaTest, NewDatabaseHoldsEveryCatalogueTableWithTypesAndKeys) {
    Database db = openDatabase(path);
    EXPECT_TRUE(isSylvarDatabase(db));
    EXPECT_EQ(schemaVersion(db), SchemaVersion);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table'")).toInt(),
              tables().size());

    for (const Table& t : tables()) {
        SCOPED_TRACE(t.name.toStdString());
        Statement info(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(t.name));
        qsizetype i = 0;
        while (info.step()) {
            ASSERT_LT(i, t.columns.size());
            const Column& c = t.columns[i++];
            EXPECT_EQ(info.value(1).toString(), c.name);
            EXPECT_EQ(info.value(2).toString(), declaredType(c.type)) << c.name.toStdString();
            const int pk = info.value(5).toInt();
            EXPECT_EQ(pk, t.key.indexOf(c.name) + 1) << c.name.toStdString();
        }
        EXPECT_EQ(i, t.columns.size());
    }
}

TEST_F(SchemaTest, DuplicateKeysAreRefusedNeverMerged) {
    Database db = openDatabase(path);
    db.exec(QStringLiteral("INSERT INTO KH (ID, BH, MC) VALUES (1, 'K01', '甲')"));
    EXPECT_NE(tryExec(db, QStringLiteral("INSERT INTO KH (ID, BH, MC) VALUES (1, 'K02', '乙')")), QString());
    db.exec(QStringLiteral("INSERT INTO CGSH (ZBID, HH, HPID) VALUES (1, 1, 1)"));
    EXPECT_TRUE(tryExec(db, QStringLiteral("INSERT INTO CGSH (ZBID, HH, HPID) VALUES (1, 1, 2)"))
                    .contains(QStringLiteral("UNIQUE constraint failed")));
    db.exec(QStringLiteral("INSERT INTO HPKC (CKID, HPID) VALUES (1, 1)"));
    EXPECT_NE(tryExec(db, QStringLiteral("INSERT INTO HPKC (CKID, HPID) VALUES (1, 1)")), QString());
    // units are keyed by name without regard to case, as codes are compared
    db.exec(QStringLiteral("INSERT INTO CYJSDW (MC) VALUES ('kg')"));
    EXPECT_NE(tryExec(db, QStringLiteral("INSERT INTO CYJSDW (MC) VALUES ('KG')")), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM KH WHERE BH = 'k01'")).toInt(), 1);
    // application names are compared exactly as stored
    db.exec(QStringLiteral("INSERT INTO AppUserGroup (gName) VALUES ('Sales')"));
    EXPECT_EQ(tryExec(db, QStringLiteral("INSERT INTO AppUserGroup (gName) VALUES ('sales')")), QString());
}

TEST_F(SchemaTest, ColumnsRefuseValuesOutsideTheirKind) {
    Database db = openDatabase(path);
    const std::pair<const char*, bool> cases[] = {
        {"INSERT INTO DQ (ID, MC) VALUES (1, '华东地区')", true},
        {"INSERT INTO DQ (ID, MC) VALUES (2, '一二三四五六七八九十一二')", true},   // 12 characters
        {"INSERT INTO DQ (ID, MC) VALUES (3, '一二三四五六七八九十一二三')", false}, // 13
        {"INSERT INTO CGSHZB (ID, RQ) VALUES (1, '2026-12-15')", true},
        {"INSERT INTO CGSHZB (ID, RQ) VALUES (2, '2026-3-5')", false},
        {"INSERT INTO CGSHZB (ID, RQ) VALUES (3, '2026-12-15 10:00')", false},
        {"INSERT INTO CGSHZB (ID, RQ, DJBH) VALUES (-4, NULL, '期初应付')", true}, // opening balance has no date
        {"INSERT INTO KH (ID, ZT) VALUES (5, 1)", true},
        {"INSERT INTO KH (ID, ZT) VALUES (6, -1)", false},
        {"INSERT INTO KH (ID, ZT) VALUES (7, NULL)", false},
        {"INSERT INTO CGSHZB (ID, ZHID) VALUES (8, 40000)", false}, // small integer
        {"INSERT INTO HPKC (CKID, HPID) VALUES (NULL, 1)", false},
    };
    for (const auto& [sql, ok] : cases)
        EXPECT_EQ(tryExec(db, QString::fromUtf8(sql)).isEmpty(), ok) << sql;
}

TEST_F(SchemaTest, NewRowsStartWithZeroBalancesAndFlags) {
    Database db = openDatabase(path);
    db.exec(QStringLiteral("INSERT INTO KH (ID, BH) VALUES (1, 'K1')"));
    db.exec(QStringLiteral("INSERT INTO HPKC (CKID, HPID) VALUES (1, 1)"));
    db.exec(QStringLiteral("INSERT INTO CGSHZB (ID) VALUES (1)"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT QMJE FROM KH")).toDouble(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ZT FROM KH")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT JCS FROM HPKC")).toDouble(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT YFJE FROM CGSHZB")).toDouble(), 0);
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT QCS FROM HPKC")).isNull()); // entered, not kept
}

// No two documents of a table share a number, whichever way they are written;
// opening balances share theirs, a header not yet numbered has none, and
// tables number apart.
TEST_F(SchemaTest, DocumentNumbersAreUniqueWithinAHeaderTable) {
    Database db = openDatabase(path);
    const std::pair<const char*, bool> cases[] = {
        {"INSERT INTO CGSHZB (ID, DJBH) VALUES (1, 'CS2603150001')", true},
        {"INSERT INTO CGSHZB (ID, DJBH) VALUES (2, 'CS2603150001')", false},
        {"INSERT INTO CGSHZB (ID, DJBH) VALUES (2, 'cs2603150001')", false}, // compared as codes are
        {"INSERT INTO CGTHZB (ID, DJBH) VALUES (1, 'CS2603150001')", true},  // another table
        {"INSERT INTO CGSHZB (ID, DJBH) VALUES (-1, '期初应付')", true},
        {"INSERT INTO CGSHZB (ID, DJBH) VALUES (-2, '期初应付')", true},
        {"INSERT INTO CGSHZB (ID, DJBH) VALUES (-3, 'CS2603150001')", true},
        {"INSERT INTO CGSHZB (ID, DJBH) VALUES (4, ''), (5, '')", true},
        {"INSERT INTO CGSHZB (ID) VALUES (6), (7)", true},
        {"UPDATE CGSHZB SET DJBH = 'CS2603150001' WHERE ID = 6", false},
        {"UPDATE CGSHZB SET ID = 8 WHERE ID = -3", false}, // an opening balance made a document
        {"INSERT INTO CGSHZB (ID, DJBH) VALUES (9, 'CS2603150002')", true},
    };
    for (const auto& [sql, ok] : cases)
        EXPECT_EQ(tryExec(db, QString::fromUtf8(sql)).isEmpty(), ok) << sql;

    // one such index on the header of every numbered kind
    for (const DocumentKind& k : documentKinds()) {
        const int n = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND "
                                               "tbl_name = '%1' AND name LIKE 'ux_%'")
                                    .arg(k.headerTable))
                          .toInt();
        EXPECT_EQ(n, k.numbered() ? 1 : 0) << k.headerTable.toStdString();
    }
}

// A file from before numbers were unique may hold a number twice. It opens as
// it is, its numbers never changed, without that table's index until the
// documents are numbered apart.
TEST_F(SchemaTest, AFileHoldingANumberTwiceOpensWithoutThatIndex) {
    const auto indexed = [](Database& db, const char* name) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = '%1'").arg(QLatin1String(name)))
                   .toInt() == 1;
    };
    {
        Database db = openDatabase(path);
        db.exec(QStringLiteral("DROP INDEX ux_CGSHZB_DJBH; DROP INDEX ux_XSKDZB_DJBH"));
        db.exec(QStringLiteral("INSERT INTO CGSHZB (ID, DJBH) VALUES (1, 'CS2603150001'), (2, 'CS2603150001')"));
    }
    QStringList leftOut;
    {
        Database db = openDatabase(path, &leftOut);
        EXPECT_EQ(leftOut, QStringList{QStringLiteral("ux_CGSHZB_DJBH")});
        EXPECT_FALSE(indexed(db, "ux_CGSHZB_DJBH"));
        EXPECT_TRUE(indexed(db, "ux_XSKDZB_DJBH")); // a table without a repeated number gets it back
        EXPECT_EQ(schemaVersion(db), SchemaVersion);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM CGSHZB WHERE DJBH = 'CS2603150001'")).toInt(), 2);
        db.exec(QStringLiteral("UPDATE CGSHZB SET DJBH = 'CS2603150002' WHERE ID = 2"));
    }
    Database db = openDatabase(path, &leftOut);
    EXPECT_EQ(leftOut, QStringList());
    EXPECT_TRUE(indexed(db, "ux_CGSHZB_DJBH"));
    EXPECT_NE(tryExec(db, QStringLiteral("UPDATE CGSHZB SET DJBH = 'CS2603150001' WHERE ID = 2")), QString());
}

TEST_F(SchemaTest, IndexesServeTheDocumentedLookups) {
    Database db = openDatabase(path);
    const char* queries[] = {
        "SELECT * FROM CGFK WHERE DDID = 1",   "SELECT * FROM XSSK WHERE DDID = 1",
        "SELECT * FROM CGSHZB WHERE RQ = '2026-01-01'", "SELECT * FROM XSKDZB WHERE DJBH = 'x'",
        "SELECT * FROM XSKD WHERE ZBID = 1",   "SELECT * FROM HPKC WHERE CKID = 1 AND HPID = 2",
    };
    for (const char* q : queries) {
        Statement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromUtf8(q));
        ASSERT_TRUE(plan.step());
        EXPECT_TRUE(plan.value(3).toString().contains(QStringLiteral("USING"))) << q << ": "
                                                                              << plan.value(3).toString().toStdString();
    }
}

TEST_F(SchemaTest, ReopeningKeepsDataAndForeignFilesAreRefused) {
    {
        Database db = openDatabase(path);
        db.exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, '华北')"));
    }
    {
        Database db = openDatabase(path);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT MC FROM DQ")).toString(), QStringLiteral("华北"));
    }
    const QString other = dir.filePath(QStringLiteral("other.db"));
    {
        Database db(other, Database::Mode::ReadWriteCreate);
        db.exec(QStringLiteral("CREATE TABLE t (x)"));
    }
    EXPECT_THROW(openDatabase(other), DatabaseError);

    {
        Database db(path, Database::Mode::ReadWrite);
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion + 1));
    }
    EXPECT_THROW(openDatabase(path), DatabaseError);

    const QString text = dir.filePath(QStringLiteral("text.db"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database at all, just some text that is long enough to be read");
    f.close();
    EXPECT_THROW(openDatabase(text), DatabaseError);
}

TEST_F(SchemaTest, AnOlderLayoutIsUpgradedInPlace) {
    {
        Database db = openDatabase(path);
        db.exec(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, '华东')"));
        // the first layout had no table of user settings
        db.exec(QStringLiteral("DROP TABLE AppUserOption"));
        db.exec(QStringLiteral("PRAGMA user_version = 1"));
    }
    Database db = openDatabase(path);
    EXPECT_EQ(schemaVersion(db), SchemaVersion);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM AppUserOption")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MC FROM DQ")).toString(), QStringLiteral("华东"));
}
