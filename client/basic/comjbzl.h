#pragma once
// TfrmComJbzl, the list window every basic-data list, document list and
// report builds on: the rows of one client dataset in a grid with the same
// commands on them (print and preview, add, modify, delete, totals, refresh,
// query, show all, column layout, sort order).
//
// A derived window designs DBGrid1's columns, points it at its data source,
// sets its properties (ReferenceTables/ReferenceConditions, FitGridName) and
// overrides reactions, calling the base from its own:
//   OpenDataSet    set MainDataSet's CommandText first, then the base;
//   LoadEditForm   create EditForm first, then the base shows and destroys it;
//   aDelExecute    set the reference check first, then the base;
//   SetButton      extend the enabling rule for its own controls;
//   dsAfterScroll, dsOnNewRecord, sDataChange: empty here, installed on
//                  MainDataSet and DBGrid1's data source while the window is open;
//   FormShow, FormActivate, FormClose.

#include "client/data/dataset.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace sylvar::client {

class TDBGrid;
class TfrmComEdit;

// A label that runs a command when clicked (labSearch, labSort).
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// An action of a window as the rights catalogue lists it.
struct RightsAction {
    QString name;    // the action's component name
    QString caption; // without its accelerator
    bool operator==(const RightsAction&) const = default;
};

class TfrmComJbzl : public QWidget {
    Q_OBJECT
public:
    explicit TfrmComJbzl(QWidget* parent = nullptr);
    ~TfrmComJbzl() override;

    // ---- Elements
    QFrame* Panel1;
    QLabel* Label1;
    TClickLabel* labSearch;
    TClickLabel* labSort;
    QWidget* ControlBar1;
    QToolBar* ToolBar1;
    QToolBar* ToolBar2; // the record navigator
    QToolBar* ToolBar3;
    TDBGrid* DBGrid1;
    QMenu* mnuFile;
    QMenu* mnuEdit;
    QMenu* pmnMain;

    QAction* aPreview;
    QAction* aPrint;
    QAction* aPrinterSetup;
    QAction* aExit;
    QAction* aNew;
    QAction* aModify;
    QAction* aDel;
    QAction* aTotal;
    QAction* aRefresh;
    QAction* aSearch;
    QAction* aAll;
    QAction* aSetColumn;
    QAction* aSetSort;
    QAction* nbFirst;
    QAction* nbPrior;
    QAction* nbNext;
    QAction* nbLast;
    QAction* nbRefresh;

    // ---- State
    ClientDataSet* MainDataSet = nullptr; // DBGrid1's dataset, fixed when the window shows
    QString OpenedCommandText;
    QString ReferenceTables;     // ";"-separated, checked before a delete
    QString ReferenceConditions; // matched to the tables by position
    QString FitGridName;         // grids whose name contains it are stretched to the window
    QString ReportName;
    TfrmComEdit* EditForm = nullptr;
    QPointer<QToolButton> WindowButton;

    // ---- Reactions
    virtual void OpenDataSet();
    virtual void LoadEditForm(const QString& editKind);
    virtual void SetButton();
    virtual void dsAfterScroll(ClientDataSet& dataSet);
    virtual void dsOnNewRecord(ClientDataSet& dataSet);
    virtual void sDataChange(DataSource& source, Field* field);
    virtual void FormShow();
    virtual void FormActivate();
    virtual void FormClose();

    // ---- Commands
    virtual void aNewExecute();
    virtual void aModifyExecute();
    virtual void aDelExecute();
    virtual void aTotalExecute();
    virtual void aRefreshExecute();
    virtual void aSearchExecute();
    virtual void aAllExecute();
    virtual void aSetColumnExecute();
    virtual void aSetSortExecute();
    virtual void aPrintExecute();
    virtual void aPreviewExecute();
    virtual void aPrinterSetupExecute();
    // The navigator's buttons, before they act ("refresh" before re-reading).
    virtual void NavigatorBeforeAction(const QString& button);

    // Every grid of the window, DBGrid1 first.
    QList<TDBGrid*> Grids() const;
    // The grid that holds the focus, or nullptr.
    TDBGrid* FocusedGrid() const;
    // The server query behind MainDataSet: its provider name without the "p".
    QString QueryName() const;
    // The layout file base of a grid of this window for the current user.
    QString ColumnFile(const TDBGrid* grid) const;
    // The text 统计 shows for a grid.
    static QString TotalText(TDBGrid* grid);
    // The base caption of the window, also its heading and window-bar button.
    void SetCaption(const QString& caption);
    // The actions a group can be denied in this window, in the order of the
    // rights catalogue (AppAction): the standard ones of the list window, then
    // every further action the window declares (its own actions()), caption
    // cut before "(&", except the unrestricted ones and those that only read
    // and show rows (refresh, query, show all, view modes, detail, view).
    QList<RightsAction> RightsActions() const;

    bool IsShown() const { return shown_; }

protected:
    // Shows the edit dialog modally; tests and derived windows may replace it.
    virtual int ExecEditForm(TfrmComEdit* form);
    // Called when 初始化 of the column window reset a grid's layout.
    virtual void ColumnLayoutReset(TDBGrid* grid);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Where derived windows put their own controls above and beside the grid.
    QVBoxLayout* BodyLayout;
    QWidget* TopControls; // a row in Panel1 after the labels (status choices)

private:
    QAction* action(const char* name, const QString& caption, const QList<QKeySequence>& keys);
    void buildMenus();
    void applyActionRights();
    void prepareGrids();
    void print(bool preview);
    void activated(bool active);
    void printFinished();

    SavedDataSetEvents savedEvents_;
    bool eventsSaved_ = false;
    bool shown_ = false;
    bool closed_ = false;
    QMetaObject::Connection mdiConnection_;
};

// Shows the hourglass for a scope; the cursor that was showing comes back
// also when an error leaves the scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The tag of an action or control set by the action rights (0 or 1).
int TagOf(const QObject* object);
void SetTag(QObject* object, int tag);

// Marks an action that rights never withhold: the window's housekeeping
// (返回, 预览 that follows 打印, printer, column and sort settings, the record
// navigator). The rights catalogue leaves it out, and a withholding row that
// names it anyway is ignored. A derived window marks its own such actions.
void SetUnrestricted(QAction* action);
bool IsUnrestricted(const QObject* object);

} // namespace sylvar::client
