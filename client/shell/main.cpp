// Sylvar, the client: start-up in order — the single-instance guard, the
// splash window, the data module, the main window with the login, then the
// shared tool windows. Cancelling the login ends the program.

#include "client/basic/masterdata/register_masterdata.h"
#include "client/basic/register.h"
#include "client/data/datamodule.h"
#include "client/documents/register_documents.h"
#include "client/forms/message_boxes.h"
#include "client/reports/centre.h"
#include "client/reports/conditions.h"
#include "client/reports/windows.h"
#include "client/tools/filter.h"
#include "client/tools/tool_windows.h"
#include "client/shell/application.h"
#include "client/shell/backup.h"
#include "client/shell/log_window.h"
#include "client/shell/login.h"
#include "client/shell/main_window.h"
#include "client/shell/options.h"
#include "client/shell/pictures.h"

#include <QScreen>

#include <memory>

using namespace sylvar::client;

int main(int argc, char** argv) {
    SylvarApplication app(argc, argv);
    if (app.anotherInstanceRuns())
        return 0;
    DialogMessages messageBoxes;
    SetAppMessages(&messageBoxes);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    auto splash = std::make_unique<TfrmStart>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    const QString programDir = QCoreApplication::applicationDirPath();
    // A server that cannot be reached does not end the start: the error is
    // shown, the login window opens without user codes, and signing in
    // connects again, so a server that comes up meanwhile lets the user in.
    auto data = std::make_unique<TData>(DataModuleOptions::FromProgramFolder(programDir),
                                        [](const sylvar::wire::WireError& e) {
                                            QApplication::restoreOverrideCursor();
                                            ShowConnectFailure(e);
                                            QApplication::setOverrideCursor(Qt::WaitCursor);
                                        });

    // The pick list, date picker and calculator of every field, made once.
    ToolWindows fieldTools;
    SetAppFieldTools(&fieldTools);
    // The query window of every list's 查找, made once too.
    QueryWindow();

    RegisterBackupWindows();
    RegisterOptionWindows();
    RegisterLogWindow();
    RegisterBasicWindows();
    RegisterMasterDataWindows();
    RegisterDocumentWindows();
    reports::RegisterReportWindows();
    reports::RegisterReportCentre();
    reports::RegisterReportConditionWindows();
    TfrmMain main(*data, programDir);
    splash.reset(); // the login window takes its place
    QApplication::restoreOverrideCursor();
    try {
        if (!main.Login())
            return 0;
    } catch (const std::exception& e) {
        ShowError(e);
        return 1;
    }
    app.raiseOnRequest(&main);
    if (QScreen* screen = QApplication::primaryScreen())
        main.setGeometry(screen->availableGeometry()); // where no window manager maximizes
    main.showMaximized();
    main.BeginShow(nullptr);
    // The shared tool windows are created here, once for the run, as they come.
    main.EndShow();
    return app.exec();
}
