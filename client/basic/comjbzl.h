#pragma once
// TfrmComJbzl, the list window every basic-data list, document list and
// report builds on: the rows of one client dataset in a grid with the same
// commands on them (print and preview, add, modify, delete, totals, refresh,
// query, show all, column layout, sort order).
//
// A derived window points DBGrid1 at its data source, declares its columns
// (Columns: field and width, a caption only where the field's own does not
// fit), sets its properties (ReferenceTables/ReferenceConditions, FitGridName)
// and overrides reactions, calling the base from its own:
//   OpenDataSet    set MainDataSet's CommandText first, then the base;
//   LoadEditForm   create EditForm first, then the base shows and destroys it;
//   aDelExecute    set the reference check first, then the base;
//   SetButton      extend the enabling rule for its own controls;
//   dsAfterScroll, dsOnNewRecord, sDataChange: empty here, installed on
//                  MainDataSet and DBGrid1's data source while the window is open;
//   FormShow, FormActivate, FormClose.

#include "client/basic/print.h"
#include "client/data/dataset.h"
#include "client/forms/waitcursor.h"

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
struct ColumnDecl;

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

    // ---- Elements: the grid and the commands, which other windows, the rights
    // and the main window reach; the rest of the window is its own.
    TDBGrid* DBGrid1;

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
    // 查找 offers every eligible field of MainDataSet, not only what the grid shows.
    bool SearchAllFields = false;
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

    // Shows the query window modally (a test answers it instead).
    virtual int ExecQueryWindow(class TfrmFilter& window);

    // Every grid of the window, DBGrid1 first.
    QList<TDBGrid*> Grids() const;
    // The grid that holds the focus, or nullptr.
    TDBGrid* FocusedGrid() const;
    // The server query behind MainDataSet: its provider name without the "p".
    QString QueryName() const;
    // The service that query belongs to (a report's is the report service).
    wire::Service FilterService() const;
    // The layout file base of a grid of this window for the current user.
    QString ColumnFile(const TDBGrid* grid) const;
    // The text 统计 shows for a grid.
    static QString TotalText(TDBGrid* grid);
    // What 打印 and 预览 print of a grid: its columns as the user arranged
    // them and every row, under the window's caption, in the grid's font.
    virtual PrintSource PrintSourceOf(TDBGrid* grid) const;
    // The base caption of the window, also its heading and window-bar button.
    void SetCaption(const QString& caption);
    // The actions a group can be denied in this window, in the order of the
    // rights catalogue (AppAction): the standard ones of the list window, then
    // every further action the window declares (its own actions()), caption
    // cut before "(&", except the unrestricted ones and those that only read
    // and show rows (refresh, query, show all, view modes, detail, view).
    QList<RightsAction> RightsActions() const;

    bool IsShown() const { return shown_; }

    QLabel* Label1() const { return Label1_; }            // the heading
    QLabel* labSort() const { return labSort_; }          // the sort order in use
    QWidget* ControlBar1() const { return ControlBar1_; } // the tool bars, shown as 工具条 says

protected:
    // Designs DBGrid1: Columns({{"BH", 80}, {"aDQMC", 70, "所属地区"}}).
    void Columns(const QList<ColumnDecl>& columns);

    // Shows the edit dialog modally; tests and derived windows may replace it.
    virtual int ExecEditForm(TfrmComEdit* form);
    // Called when 初始化 of the column window reset a grid's layout.
    virtual void ColumnLayoutReset(TDBGrid* grid);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // What derived windows extend: their commands go on the tool bar and into
    // the menus, their controls above and beside the grid.
    QToolBar* ToolBar1;
    QMenu* mnuEdit;
    QMenu* pmnMain; // the grid's context menu
    QVBoxLayout* BodyLayout;
    QWidget* TopControls; // a row in the heading panel after the labels (status choices)

private:
    // The construction, step by step.
    void createActions();
    void decorateNavigator();
    void createHeadingPanel();
    void createToolBars();
    void layOutBody();
    void createMenus();
    void connectCommands();
    void connectNavigator();

    QAction* action(const char* name, const QString& caption, const QList<QKeySequence>& keys);
    void prepareGrids();
    void print(bool preview);
    void activated(bool active);

    QFrame* Panel1_;
    QLabel* Label1_;
    TClickLabel* labSearch_;
    TClickLabel* labSort_;
    QWidget* ControlBar1_;
    QToolBar* ToolBar2_; // the record navigator
    QToolBar* ToolBar3_; // 返回
    QMenu* mnuFile_;

    SavedDataSetEvents savedEvents_;
    bool eventsSaved_ = false;
    bool shown_ = false;
    bool closed_ = false;
    QMetaObject::Connection mdiConnection_;
};

// The actions a group can be denied in a window: a list window's own
// RightsActions(); for any other window (a document), every named action it
// holds that rights may withhold, caption cut before "(&".
QList<RightsAction> RightsActionsOf(const QWidget* window);

// Withholds from the current user's group what the action rights name for
// the window (by its component name): each action or control named gets Tag 1
// and is disabled. An administrator keeps everything, and unrestricted
// actions stay whatever a row says.
void ApplyActionRights(QWidget* window);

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
