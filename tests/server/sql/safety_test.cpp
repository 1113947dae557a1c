// What must never reach the database: statements other than one SELECT,
// INSERT, UPDATE or DELETE over the catalogue's tables are refused by the
// translator, and the authorizer denies the same when raw SQL reaches a
// connection. Also the command guard on the received text.

#include "fixture.h"

#include "server/connection.h"
#include "server/sql/guard.h"

#include <sqlite3.h>

namespace sylvar::sql::testing {
namespace {

// The fixture supplies db_, dir_, where_, translate and rows. runs() reports any
// store::DatabaseError as false, so a statement counts as not run whatever the reason it failed.
class Safety : public Fixture {
protected:
    // Whether the raw SQL runs on the prepared connection.
    bool runs(const QString& sql) {
        try {
            db_.exec(sql);
            return true;
        } catch (const store::DatabaseError&) {
            return false;
        }
    }
};

TEST_F(Safety, TranslatorRefusesEverythingButOneStatementOverCatalogueTables) {
    // A path inside the test's temporary directory, used as the target of the attach, vacuum-into
    // and writefile attempts.
    const QString file = dir_.filePath(QStringLiteral("other.db"));
    // Both statements that carry no statement at all (the empty text and a lone semicolon) are in
    // this list, along with every form that would reach past the catalogue's tables: the schema
    // tables, file and extension functions, other schemas, settings and locking clauses.
    const QString refused[] = {
        QStringLiteral("attach database '%1' as other").arg(file),
        QStringLiteral("detach database main"),
        QStringLiteral("pragma journal_mode = delete"),
        QStringLiteral("create table X (A integer)"),
        QStringLiteral("drop table HP"),
        QStringLiteral("alter table HP add column X integer"),
        QStringLiteral("vacuum into '%1'").arg(file),
        QStringLiteral("vacuum"),
        QStringLiteral("reindex"),
        QStringLiteral("select * from HP; drop table HP"),
        QStringLiteral("select * from HP; select * from DQ"),
        QStringLiteral("select * from sqlite_master"),
        QStringLiteral("select * from sqlite_schema"),
        QStringLiteral("select * from temp.sqlite_master"),
        QStringLiteral("select load_extension('x') from HP"),
        QStringLiteral("select readfile('/etc/passwd') from HP"),
        QStringLiteral("select writefile('%1', 'x') from HP").arg(file),
        QStringLiteral("insert into sqlite_master values (1)"),
        QStringLiteral("delete from HP -- comment"),
        QStringLiteral("with x as (select 1) select * from x"),
        // what PostgreSQL would offer: other schemas, files, settings, large objects
        QStringLiteral("copy HP to '/tmp/x'"),
        QStringLiteral("select * from pg_catalog.pg_tables"),
        QStringLiteral("select * from information_schema.tables"),
        QStringLiteral("select * from public.HP"),
        QStringLiteral("select * from pg_user"),
        QStringLiteral("select pg_read_file('/etc/passwd') from HP"),
        QStringLiteral("select set_config('default_transaction_read_only', 'off', false) from HP"),
        QStringLiteral("select lo_import('/etc/passwd') from HP"),
        QStringLiteral("select pg_sleep(10) from HP"),
        QStringLiteral("select sylvar_format(JJ, '0') from HP"),
        QStringLiteral("set default_transaction_read_only = off"),
        QStringLiteral("select * from HP for update"),
        QStringLiteral("listen x"),
        QStringLiteral("do $$ begin perform 1; end $$"),
        QStringLiteral(""),
        QStringLiteral("   ;"),
    };
    for (const QString& sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        // SqlError is the only accepted outcome; a translation that succeeds or throws anything
        // else fails the case named by the trace.
        EXPECT_THROW(translate(sql), SqlError);
    }
    try {
        // Checks that the refusal of two statements names the rule ("one statement") rather than
        // some later error in the text.
        translate(QStringLiteral("select * from HP; drop table HP"));
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("one statement"))) << e.what();
    }
    // One trailing semicolon still leaves one statement, unlike the "   ;" entry above, which has
    // none.
    EXPECT_NO_THROW(translate(QStringLiteral("select * from HP;")));
}

// SQLite's authorizer; on PostgreSQL no raw client SQL reaches a connection.
TEST_F(Safety, AuthorizerDeniesTheSameOnRawSql) {
    if (db_.engine() != store::Engine::Sqlite)
        GTEST_SKIP() << "the authorizer is SQLite's";
    const QString file = dir_.filePath(QStringLiteral("other.db"));
    // These statements go to db_.exec untranslated, so each refusal here comes from the connection
    // itself.
    EXPECT_FALSE(runs(QStringLiteral("ATTACH DATABASE '%1' AS other").arg(file)));
    EXPECT_FALSE(runs(QStringLiteral("VACUUM INTO '%1'").arg(file)));
    // The vacuum-into attempt must be stopped before it writes anything, so the target file must
    // not exist afterwards.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(runs(QStringLiteral("PRAGMA writable_schema = 1")));
    EXPECT_FALSE(runs(QStringLiteral("PRAGMA table_info(HP)")));
    EXPECT_FALSE(runs(QStringLiteral("CREATE TABLE X (A INTEGER)")));
    EXPECT_FALSE(runs(QStringLiteral("CREATE TEMP TABLE X (A INTEGER)")));
    EXPECT_FALSE(runs(QStringLiteral("CREATE TRIGGER T AFTER INSERT ON DQ BEGIN DELETE FROM HP; END")));
    EXPECT_FALSE(runs(QStringLiteral("DROP TABLE HP")));
    EXPECT_FALSE(runs(QStringLiteral("ALTER TABLE HP ADD COLUMN X INTEGER")));
    EXPECT_FALSE(runs(QStringLiteral("SELECT * FROM sqlite_master")));
    EXPECT_FALSE(runs(QStringLiteral("SELECT load_extension('x')")));
    EXPECT_FALSE(runs(QStringLiteral("SELECT readfile('/etc/passwd')")));
    EXPECT_FALSE(runs(QStringLiteral("SELECT writefile('%1', 'x')").arg(file)));
    EXPECT_FALSE(runs(QStringLiteral("SELECT sqlite_compileoption_get(0)")));
    // What the server itself needs still runs.
    EXPECT_TRUE(runs(QStringLiteral("PRAGMA user_version")));
    // Raw text with several statements and a transaction runs here: the one-statement rule belongs
    // to the translator, not to the connection.
    EXPECT_TRUE(runs(QStringLiteral("BEGIN; UPDATE HP SET JJ = 1 WHERE ID = 1; COMMIT")));
    // Whatever SQL the translator emits, including the function calls it makes for val and format,
    // must pass the authorizer.
    EXPECT_TRUE(runs(translate(QStringLiteral("insert into DQ (ID, MC) values (7, 'x')")).sql));
    EXPECT_TRUE(runs(translate(QStringLiteral("select val(format(RQ + 1, 'yyyy')) from CGSHZB")).sql));
}

// The report service's connection, opened as the server opens it.
TEST_F(Safety, ReadOnlyConnectionsRefuseWrites) {
    store::Database reports(where_, store::Database::Mode::ReadOnly);
    // Opened read-only and prepared with ConnectionAccess::ReadOnly, the same way the report
    // service opens its connection.
    server::prepareConnection(reports, ConnectionAccess::ReadOnly);
    const auto runsThere = [&](const QString& sql) {
        try {
            reports.exec(sql);
            return true;
        } catch (const store::DatabaseError&) {
            return false;
        }
    };
    EXPECT_FALSE(runsThere(QStringLiteral("UPDATE HP SET JJ = 1")));
    EXPECT_FALSE(runsThere(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (9, 'x')")));
    EXPECT_FALSE(runsThere(QStringLiteral("DELETE FROM DQ")));
    if (reports.engine() == store::Engine::Sqlite) {
        EXPECT_FALSE(runsThere(QStringLiteral("PRAGMA user_version = 7")));
    }
    // Translated for this connection's own engine, so a read-only join must still run there.
    EXPECT_TRUE(runsThere(
        translate(QStringLiteral("select K.BH, D.MC from KH K left join DQ D on K.DQID = D.ID"), server::engineOf(reports))
            .sql));
    // rows() reads through the fixture's own connection; DQ still has two rows, which shows the
    // refused insert and delete changed nothing.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from DQ")), QStringList{"2"});
}

// A text is refused only when its first six characters spell "update" in any case and "set"
// appears nowhere in it, in any case. So a bare "UPDATE" is refused, while a leading space, or
// "SET" inside a literal, lets the text pass.
TEST(CommandGuard, RefusesUpdateWithoutSet) {
    struct {
        const char* text;
        bool refused;
    } const cases[] = {
        {"update HP JJ = 1", true},
        {"UPDATE", true},
        {"Update HP where ID = 1", true},
        {"update HP set JJ = 1", false},
        {"update HP SeT JJ = 1", false},
        {"update HP JJ = 1 where BZ = 'reset'", false}, // "SET" anywhere in the text lets it pass
        {" update HP JJ = 1", false},                  // the first six characters decide
        {"select * from HP", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandGuardRefuses(QString::fromUtf8(c.text)), c.refused) << c.text;
}

} // namespace
} // namespace sylvar::sql::testing
