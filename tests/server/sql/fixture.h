#pragma once
// A fresh database with every table and a few rows per table (fixture.sql),
// prepared as the server prepares its connections, and a way to run a
// translated statement and read its rows as texts.

#include "server/sql/sqlite_engine.h"
#include "server/sql/translator.h"
#include "store/schema.h"
#include "store/sqlite.h"
#include "tests/support/test_database.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sylvar::sql::testing {

// A value as a test writes it: null, numbers in their plain form, texts as stored.
QString cellText(const QVariant& v);

class Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Translates, runs with the given parameter values and returns every row
    // as its cells joined by "|".
    QStringList rows(const QString& jet, const QVariantList& values = {});
    // The named result columns of each row, joined by "|".
    QStringList rows(const QString& jet, const QStringList& columns, const QVariantList& values = {});

    QTemporaryDir dir_;
    sylvar::testing::TestDatabase where_{dir_};
    store::Database db_;
};

} // namespace sylvar::sql::testing
