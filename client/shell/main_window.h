#pragma once
// The main window: a multiple-document frame with the menu catalogue, menu
// rights, the status bar with the bar of open windows, the please-wait panel
// and the exit sequence.

#include "common/menu_catalogue.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;
class QToolButton;

namespace sylvar::client {

class TData;

class TfrmComMain : public QMainWindow {
    Q_OBJECT
public:
    TfrmComMain(TData& data, const QString& programDir, QWidget* parent = nullptr);
    ~TfrmComMain() override;

    // Shows the please-wait panel before a window is created; counts the use
    // of a menu command.
    void BeginShow(QObject* sender);
    void EndShow();
    // Whether a child window of that component name is open (letter case ignored).
    bool IsOpenMdiForm(const QString& name) const;
    // One more use of a menu command by the current user.
    void SaveInCommonUse(QObject* sender);

    // Opens the child window of that component name from a menu command, or
    // brings it forward when it is open. Returns the window, or nullptr.
    QWidget* OpenMdiForm(QAction* sender, const QString& windowName);
    QMdiSubWindow* subWindowOf(const QString& name) const;

    // The window bar: list windows add their button when they show.
    QToolButton* AddWindowButton(QWidget* child);
    void ToolButtonClick(QToolButton* button);
    QToolBar* tlbAForm() const { return tlbAForm_; }

    QMdiArea* mdiArea() const { return mdi_; }
    QMenu* pmnInCommonUse() const { return pmnInCommonUse_; }
    QAction* menuAction(const QString& name) const;
    QWidget* pnlMain() const { return pnlMain_; }
    QLabel* labMain() const { return labMain_; }

    // Applies the current user's menu rights, then refills the most-used list.
    void ApplyRights();
    // Fills the most-used list from the current user's counts: the 15 most
    // used of the commands the user may choose now (visible and enabled).
    void FillInCommonUse();
    // The warehouse and price kind that documents propose.
    void ReadAppDefaults();
    // Rebuilds the rights catalogue (AppMenu, AppAction) from the program's
    // menu and from the basic-data windows themselves, each created unseen
    // and asked for its actions. A window not part of the build adds none.
    void GenerateRightsCatalogue();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    TData& data_;
    QString programDir_;

private:
    void buildStatusBar();
    void buildPleaseWait();
    void connectCommands();
    void runCommand(const MenuItem& item, QAction* action);
    void updateWindowCommands();
    void markActiveButton();
    void startCalculator();

    QMdiArea* mdi_;
    QToolBar* tlbAForm_;
    QMenu* pmnInCommonUse_;
    QWidget* pnlMain_;
    QLabel* labMain_;
    QLabel* labBack_;
    QProgressBar* animate1_;
    bool closing_ = false;
};

class TfrmMain : public TfrmComMain {
    Q_OBJECT
public:
    TfrmMain(TData& data, const QString& programDir, QWidget* parent = nullptr);

    // Creates the working folders, shows the login and prepares the menus;
    // false when the login failed or was abandoned.
    bool Login();
    // After a sign-in: caption and status bar, the rights catalogue of a new
    // database (by the administrator), the user's settings, menu rights with
    // the most-used list, and the defaults documents propose.
    void PrepareForUser();
};

// The application title, which the main window takes as its caption.
QString ApplicationTitle();

} // namespace sylvar::client
