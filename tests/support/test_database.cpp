/*
 * Picks where each test's database lives. On SQLite it is just a file path in the test's temporary
 * folder. When the environment variable names a cluster folder, the constructor connects to the
 * cluster's own "postgres" database, creates a fresh, uniquely named database there, and points
 * location_ at it. The destructor drops that database again. clusterAddress reads the cluster's
 * port from a "port" file in the folder, so the cluster must be running before any test opens a
 * database.
 */
#include "tests/support/test_database.h"

#include "store/sqlite.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <atomic>
#include <stdexcept>

namespace sylvar::testing {

namespace {

QString clusterFolder() {
    return qEnvironmentVariable("SYLVAR_TEST_POSTGRES");
}

} // namespace

bool onPostgres() {
    return !clusterFolder().isEmpty();
}

QString clusterAddress(const QString& database) {
    const QString folder = clusterFolder();
    QFile portFile(folder + QStringLiteral("/port"));
    if (!portFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("no running test cluster in " + folder.toStdString());
    const QString port = QString::fromLatin1(portFile.readAll()).trimmed();
    return QStringLiteral("postgresql://postgres@/%1?host=%2&port=%3")
        .arg(database.isEmpty() ? QStringLiteral("postgres") : database, folder, port);
}

TestDatabase::TestDatabase(const QTemporaryDir& dir, const QString& fileName) {
    if (!onPostgres()) {
        location_ = dir.filePath(fileName);
        return;
    }
    // The pid separates processes sharing one cluster, and the atomic counter separates databases
    // made in one process, even from several threads. A third database in process 4120 is named
    // t4120_3_ followed by a random number below one million.
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("t%1_%2_%3")
                .arg(QCoreApplication::applicationPid())
                .arg(++counter)
                .arg(QRandomGenerator::global()->bounded(1000000));
    store::Database admin(clusterAddress(), store::Database::Mode::ReadWrite);
    admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name_));
    location_ = clusterAddress(name_);
}

// An empty name_ means the SQLite path was taken, so there is nothing to drop.
TestDatabase::~TestDatabase() {
    if (name_.isEmpty())
        return;
    // A destructor must not throw, so failures are swallowed. WITH (FORCE) drops the database even
    // if a connection to it is still open.
    try {
        store::Database admin(clusterAddress(), store::Database::Mode::ReadWrite);
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception&) {
        // The cluster goes with its folder at the end of the run.
    }
}

} // namespace sylvar::testing
