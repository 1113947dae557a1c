#pragma once
// TfrmComDczl, the first layer of the document lists: under the list of
// documents (DBGrid1 over the header dataset) a second grid, DBGrid2, with the
// lines of the current document, re-read after every move in the list while
// 明细资料 is on. Either grid becomes the current one when entered: the sort
// label, the user's sort order and the buttons follow it, and 删除 deletes in
// it. The heights of the panels and grids and whether the lines show are kept
// per user in "Column/" + user + window + ".ini".
//
// A concrete list points DBGrid2 at its line source, declares its columns and
// overrides DetailQuery; the amount and line-number fields default to those of
// most documents (JE, JE, HH).

#include "client/basic/comjbzl.h"

#include <QColor>

#include <functional>

class QSplitter;

namespace sylvar::client {

class TfrmComDczl : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmComDczl(QWidget* parent = nullptr);
    ~TfrmComDczl() override;

    TDBGrid* DBGrid2;    // the lines of the current document
    QFrame* pnlDetail;   // holds DBGrid2, under DBGrid1
    QSplitter* splDetail;
    QAction* aDetail;    // 明细资料(&I), tool button "明细", checked at first

    // ---- Settings of the concrete list
    QString LineAmountField = QStringLiteral("JE");  // a line's share of the header total
    QString HeaderTotalField = QStringLiteral("JE"); // the header's total; empty: none kept
    int HeaderTotalDirection = -1;                   // a deleted line's amount lowers (-1) or raises (1) it
    QString LineNoField = QStringLiteral("HH");      // numbered 1, 2, 3 … in a document; empty: none

    // The query of the lines of the header `headerId`; empty: no lines shown.
    virtual QString DetailQuery(qint64 headerId) const;

    // The grid the user works in (DBGrid1 until another one is entered).
    TDBGrid* CurrentGrid() const { return currentGrid_; }
    ClientDataSet* CurrentDataSet() const;
    // Makes a grid the current one: its sort order and label, its buttons.
    // A grid without a data source cannot become current.
    virtual void EnterGrid(TDBGrid* grid);
    // The user's sort order of a grid (window name + grid name) on its rows,
    // and on the sort label when the grid is the current one.
    void ApplyStoredSort(TDBGrid* grid);
    // Closes the lines and opens those of the current document (while 明细资料 is on).
    virtual void RefreshDetail();

    // The window's settings file for the user (Column/0007frmCgshzb.ini) and
    // the section of its flags (0007frmCgshzb).
    QString GeometryFile() const;
    QString GeometrySection() const;
    // Selected rows of the grid that is not current are drawn in this colour.
    static QColor OtherGridSelection();

    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;
    void SetButton() override;
    void dsAfterScroll(ClientDataSet& dataSet) override;
    void aDelExecute() override;
    void aRefreshExecute() override;
    void NavigatorBeforeAction(const QString& button) override;
    virtual void aDetailExecute();

protected:
    // Who answers Enter now: 修改 here; a later layer gives it to another
    // command or takes it away.
    virtual QAction* EnterOwner() const;
    // Gives Enter to EnterOwner(), taking it from every other command.
    void AssignEnterKey();
    // Runs f with the moves of the header and lines not re-reading the lines.
    void WithoutDetailRefresh(const std::function<void()>& f);

    // 删除 in the list: the lines, then the header, in one request.
    virtual void DeleteDocument();
    // 删除 in the lines: the line goes, the header's total drops by its
    // amount and the later lines move up, in one request.
    virtual void DeleteLine();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readGeometry();
    void writeGeometry() const;
    void showDetail(bool show);
    void paintSelections();
    bool confirmDelete() const;
    // Unsent changes left by a refused delete: a re-read shows the server's rows.
    void dropPendingChanges();
    void restoreLineEvents();

    TDBGrid* currentGrid_;
    SavedDataSetEvents lineEvents_;
    bool lineEventsSaved_ = false;
    int refreshBlocked_ = 0;
    int detailHeight_ = 0; // the panel's height when last on the screen
    QPalette normalPalette_;
};

} // namespace sylvar::client
