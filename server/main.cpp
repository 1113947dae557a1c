// SylvarS, the application server: owns the database and serves it to clients.

#include "common/chinese_font.h"
#include "common/inifile.h"
#include "server/check.h"
#include "server/network.h"
#include "server/session.h"
#include "server/transfer.h"
#include "server/window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

#include <cstdio>
#include <memory>

using namespace sylvar;

namespace {

// Any one of these variables being non-empty counts as a display, so QT_QPA_PLATFORM alone is
// enough to take the windowed path.
bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Runs on the raw arguments because the application class must be chosen before any
// QCoreApplication exists to parse them; these options only write to the console or exit, and
// without any of them the lack of a display decides.
bool wantsHeadless(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--headless") == 0 || qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0 ||
            qstrcmp(argv[i], "--check") == 0 || qstrcmp(argv[i], "--copy") == 0)
            return true;
    }
    return !hasDisplay();
}

} // namespace

int main(int argc, char** argv) {
    const bool headless = wantsHeadless(argc, argv);
    // QCoreApplication needs no display server, so the headless path also runs where no windowing
    // system is reachable.
    std::unique_ptr<QCoreApplication> app(headless ? new QCoreApplication(argc, argv)
                                                   : new QApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("SylvarS"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sylvar application server. Owns the database and serves it to the Sylvar clients.\n"
        "Settings may also be given in SylvarS.ini beside the program, section [Server]:\n"
        "  Port, Listen, Data, Database, and InitialAdminPassword (the first password of\n"
        "  the administrator SYS when the server creates a database; empty by default)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port to listen on (default 6120)."),
                                        QStringLiteral("N"));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Address to listen on (default 127.0.0.1: this machine only; 0.0.0.0 opens it to the network)."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption dataOption(
        QStringLiteral("data"),
        QStringLiteral("Database file (default Data.db beside the program; created with every table when missing)."),
        QStringLiteral("FILE"));
    const QCommandLineOption headlessOption(
        QStringLiteral("headless"), QStringLiteral("No window: every command is also written to standard output."));
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("Recompute stock, balances and settled amounts from the documents, print every difference "
                       "and exit (non-zero when there is one)."));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("A PostgreSQL database to serve instead of a file, as postgresql://USER@HOST:PORT/NAME "
                       "(the database must exist; its tables are created on the first start)."),
        QStringLiteral("ADDRESS"));
    const QCommandLineOption copyOption(
        QStringLiteral("copy"),
        QStringLiteral("Copy the company of the served database (--data or --database) to DESTINATION, a new "
                       "file or an empty PostgreSQL database, and exit."),
        QStringLiteral("DESTINATION"));
    parser.addOptions({portOption, listenOption, dataOption, databaseOption, headlessOption, checkOption, copyOption});
    // Handles --help and --version itself and ends the program; an unknown option also ends it
    // with an error message.
    parser.process(*app);

    const QString programDir = QCoreApplication::applicationDirPath();
    // The settings file is looked up beside the executable, not in the working directory.
    const IniFile settings(QDir(programDir).filePath(QStringLiteral("SylvarS.ini")));
    const QString section = QStringLiteral("Server");

    // The served database: --data names a file, --database an address; the
    // settings file's Database, then Data, when neither is given.
    if (parser.isSet(dataOption) && parser.isSet(databaseOption)) {
        std::fprintf(stderr, "SylvarS: give either --data or --database\n");
        return 2;
    }
    QString location;
    if (parser.isSet(databaseOption))
        location = parser.value(databaseOption);
    else if (parser.isSet(dataOption))
        location = parser.value(dataOption);
    else
        location = settings.readString(section, QStringLiteral("Database"),
                                       settings.readString(section, QStringLiteral("Data"),
                                                           QDir(programDir).filePath(QStringLiteral("Data.db"))));
    if (parser.isSet(databaseOption) && !store::isPostgresAddress(location)) {
        std::fprintf(stderr, "SylvarS: --database takes a postgresql:// address; a file is given with --data\n");
        return 2;
    }
    // A relative file name is resolved against the current working directory, not the program
    // directory.
    if (!store::isPostgresAddress(location))
        location = QFileInfo(location).absoluteFilePath();
    const QString shown = store::displayLocation(location);

    // Runs before the port and address are checked, so a bad Port or Listen setting does not stop
    // a copy; it exits 0 on success and 1 with the error message.
    if (parser.isSet(copyOption)) {
        QString destination = parser.value(copyOption);
        if (!store::isPostgresAddress(destination))
            destination = QFileInfo(destination).absoluteFilePath();
        try {
            server::copyCompany(location, destination);
            std::fprintf(stderr, "SylvarS: copied %s to %s\n", qPrintable(shown),
                         qPrintable(store::displayLocation(destination)));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "SylvarS: %s\n", e.what());
            return 1;
        }
    }

    bool portOk = false;
    // The option wins over the Port setting, which defaults to 6120; toInt clears portOk for text
    // such as "abc", while "70000" parses but fails the range test, both exiting with code 2.
    const int port = (parser.isSet(portOption) ? parser.value(portOption)
                                                : settings.readString(section, QStringLiteral("Port"), QStringLiteral("6120")))
                         .toInt(&portOk);
    if (!portOk || port < 0 || port > 65535) {
        std::fprintf(stderr, "SylvarS: the port must be a number from 0 to 65535 (0: any free port)\n");
        return 2;
    }
    const QString listen = parser.isSet(listenOption)
                               ? parser.value(listenOption)
                               : settings.readString(section, QStringLiteral("Listen"), QStringLiteral("127.0.0.1"));
    // QHostAddress parses only numeric addresses, so a host name such as "localhost" gives a null
    // address and exit code 2.
    const QHostAddress address(listen);
    if (address.isNull()) {
        std::fprintf(stderr, "SylvarS: '%s' is not an address to listen on\n", qPrintable(listen));
        return 2;
    }

    // Differences go to standard output and the count to standard error, so output can be
    // redirected to keep the differences alone; exit code 0 means none, 1 some, and 2 that the
    // database could not be read.
    if (parser.isSet(checkOption)) {
        try {
            store::Database db(location, store::Database::Mode::ReadOnly);
            const QStringList differences = server::checkConsistency(db);
            for (const QString& d : differences)
                std::fprintf(stdout, "%s\n", d.toUtf8().constData());
            std::fprintf(stderr, "SylvarS: %lld difference(s) in %s\n", qint64(differences.size()), qPrintable(shown));
            return differences.isEmpty() ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "SylvarS: %s\n", e.what());
            return 2;
        }
    }

    server::ServerContext context;
    context.serverVersion = QCoreApplication::applicationVersion();
    context.databasePath = location;
    try {
        // InitialAdminPassword has no default here and is only used when the database has to be
        // created; the returned list names indexes that could not be built.
        const QStringList leftOut = server::prepareDatabase(
            context.databasePath, settings.readString(section, QStringLiteral("InitialAdminPassword")));
        // The server runs without them; --check names the documents in the way.
        for (const QString& index : leftOut)
            std::fprintf(stderr, "SylvarS: index %s left out: stored rows repeat its values (see SylvarS --check)\n",
                         qPrintable(index));
    } catch (const std::exception& e) {
        // A database that cannot be opened now fails each request with its
        // message; the server still starts so that it can be fixed and retried.
        std::fprintf(stderr, "SylvarS: %s\n", e.what());
    }

    std::unique_ptr<server::ServerWindow> window;
    if (headless) {
        // Each log entry becomes one output line with its line breaks turned into spaces, flushed
        // at once so piped output appears while the server runs.
        context.log.setListener([](const QString& entry) {
            QString line = entry;
            line.replace(u'\n', u' ');
            std::fprintf(stdout, "%s\n", line.toUtf8().constData());
            std::fflush(stdout);
        });
    } else {
        // Renamed only after parsing, so --help and --version have already reported SylvarS.
        QCoreApplication::setApplicationName(QStringLiteral("--服务器端程序运行中--"));
        // Not headless means the object built above is a QApplication, which the cast relies on.
        useChineseFont(*static_cast<QApplication*>(app.get()));
        window = std::make_unique<server::ServerWindow>(context.log);
        // The callback only signals a change; the window reads the entries from the log it was
        // given.
        context.log.setListener([w = window.get()](const QString&) { w->logChanged(); });
        window->showMinimized();
    }

    server::Listener listener(context);
    // With port 0 the listener takes any free port, and serverPort below prints the one it got.
    if (!listener.listen(address, quint16(port))) {
        std::fprintf(stderr, "SylvarS: cannot listen on %s:%d: %s\n", qPrintable(listen), port,
                     qPrintable(listener.errorString()));
        return 1;
    }
    std::fprintf(stderr, "SylvarS: serving %s on %s:%d\n", qPrintable(shown), qPrintable(listen),
                 int(listener.serverPort()));
    // Connections are accepted on this thread while each one is served on its own thread.
    const int code = app->exec();
    // The window is destroyed before the context and its log, so the callback holding the window's
    // pointer is removed first.
    context.log.setListener({});
    return code;
}
