#pragma once
// The database a test runs on: a file in the test's temporary folder, or,
// when SYLVAR_TEST_POSTGRES names the folder of a running throwaway cluster
// (scripts/pg-cluster), a new database of its own in that cluster, dropped
// when the test ends. The same tests thus run on both engines.

#include <QString>
#include <QTemporaryDir>

namespace sylvar::testing {

// Whether this test process runs on PostgreSQL.
bool onPostgres();

class TestDatabase {
public:
    // fileName is the file's name on SQLite.
    explicit TestDatabase(const QTemporaryDir& dir, const QString& fileName = QStringLiteral("Data.db"));
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The location to open: a file path or a postgresql:// address.
    const QString& location() const { return location_; }
    operator const QString&() const { return location_; }

private:
    QString location_;
    QString name_; // the PostgreSQL database's name
};

// The address of a database of the test cluster (its own "postgres" when empty).
QString clusterAddress(const QString& database = {});

} // namespace sylvar::testing
