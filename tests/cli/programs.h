#pragma once
// The programs as an administrator runs them, for the tests of the command
// line: SylvarS --headless on a database of its own, and sylvar-cli against it.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace sylvar::testing {

inline const QString kBin = QStringLiteral(SYLVAR_BIN_DIR);

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

inline Outcome runProgram(const QString& program, const QStringList& args, int timeoutMs = 120000,
                          const QByteArray& input = {}) {
    QProcess p;
    p.start(kBin + u'/' + program, args);
    p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << program.toStdString();
    return Outcome{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
               p.readAllStandardError()};
}

// SylvarS --headless on a database of its own, for as long as the object lives.
class ServerProcess {
public:
    explicit ServerProcess(const QString& database) : path(database) {
        process.setProgram(kBin + QStringLiteral("/SylvarS"));
        const bool address = database.startsWith(QLatin1String("postgresql://"));
        process.setArguments({QStringLiteral("--headless"), QStringLiteral("--port"), QStringLiteral("0"),
                              address ? QStringLiteral("--database") : QStringLiteral("--data"), database});
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setReadChannel(QProcess::StandardError);
        process.start();
        EXPECT_TRUE(process.waitForStarted(10000));
        static const QRegularExpression serving(QStringLiteral("serving .* on [0-9.]+:(\\d+)"));
        QByteArray err;
        while (port.isEmpty() && process.waitForReadyRead(10000)) {
            err += process.readAllStandardError();
            const auto m = serving.match(QString::fromUtf8(err));
            if (m.hasMatch())
                port = m.captured(1);
        }
        EXPECT_FALSE(port.isEmpty()) << err.constData();
    }
    ~ServerProcess() { stop(); }
    void stop() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // sylvar-cli against this server, signed in as SYS; input goes to its standard input.
    Outcome cli(const QStringList& args, const QByteArray& input = {}) {
        return runProgram(QStringLiteral("sylvar-cli"), QStringList{QStringLiteral("--port"), port} + args, 120000,
                          input);
    }

    QString path;
    QProcess process;
    QString port;
};

} // namespace sylvar::testing
