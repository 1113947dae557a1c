#pragma once
// The main of a benchmark that shows windows: an off-screen application, the
// Google Benchmark run, then the benchmark's world let go while the
// application still exists (windows, the data module and the server end first).

#include "client/data/app_state.h"
#include "client/data/datamodule.h"
#include "client/tools/folders.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>
#include <memory>

namespace sylvar::bench {

// The client's data module on a loopback server, signed in as the
// administrator, its settings files in `folder`.
inline std::unique_ptr<client::TData> SignedInClient(quint16 port, const QString& folder) {
    client::SetProgramFolder(folder);
    client::DataModuleOptions options;
    options.address = {QStringLiteral("127.0.0.1"), port};
    options.startServer = [](const client::ServerAddress&) { return false; };
    auto data = std::make_unique<client::TData>(options);
    data->SignIn(QStringLiteral("SYS"), QString(), QStringLiteral("bench"));
    client::CurrentUser.ID = 1;
    client::CurrentUser.Code = QStringLiteral("SYS");
    return data;
}

inline int RunWindowBenchmarks(int argc, char** argv, const std::function<void()>& tearDown) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tearDown();
    return 0;
}

} // namespace sylvar::bench
