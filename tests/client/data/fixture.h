#pragma once
// A real server on loopback with a fresh database, the data module connected
// to it and signed in as the administrator, and scripted message boxes.

#include "client/data/common.h"
#include "client/data/datamodule.h"
#include "client/data/messages.h"
#include "tests/server/test_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace sylvar::client::testing {

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataModuleOptions options;
        options.address = {QStringLiteral("127.0.0.1"), server.port};
        options.startServer = [](const ServerAddress&) { return false; };
        data = std::make_unique<TData>(options);
        data->SignIn(QStringLiteral("SYS"), QString(), QStringLiteral("test-pc"));
    }
    void TearDown() override { data.reset(); }

    // Rows written straight into the tables (no posting rules).
    static void exec(const QString& sql) { ExecStatement(sql); }
    // Sixty goods of one category, every other one stopped: more than a
    // packet, for grids and bound controls.
    static void addSixtyGoods() {
        exec(QStringLiteral("insert into HPLB (ID, MC) values (1, 'Cat')"));
        for (int i = 1; i <= 60; ++i)
            exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, JJ, ZT) values (%1, 'G%1', 1, 'P%1', %2, %3)")
                     .arg(i)
                     .arg(i * 1000.5)
                     .arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false")));
    }

    ClientDataSet& ds(const QString& name) { return data->DataSet(name); }

    ClientDataSet& openWith(const QString& name, const QString& sql) {
        ClientDataSet& d = ds(name);
        d.Close();
        d.CommandText = sql;
        d.Open();
        return d;
    }

    sylvar::testing::TestServer server;
    ScopedScriptedMessages messages;
    std::unique_ptr<TData> data;
};

} // namespace sylvar::client::testing
