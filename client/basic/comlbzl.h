#pragma once
// TfrmComLbzl: the list window with a detail panel at its right edge that
// shows every column of the current row as a title and value pair, one per
// line, so a wide row can be read without scrolling the grid. The panel's
// width, first visible line and whether it shows are kept per user and window
// in "System/Lbzl.ini".

#include "client/basic/comjbzl.h"

class QSplitter;
class QTableWidget;

namespace sylvar::client {

class TfrmComLbzl : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmComLbzl(QWidget* parent = nullptr);

    QFrame* pnlList;
    QSplitter* Splitter1;
    QTableWidget* StringGrid1;
    QAction* aList;

    // Fills column 2 with the current row's display texts (when the panel shows).
    void FillValues();
    // The panel memory file and this user's section of it.
    static QString PanelFile();
    QString PanelSection() const;
    // The width on the screen, or the last one shown while the panel is hidden.
    int PanelWidth() const;

    void FormShow() override;
    void FormClose() override;
    void dsAfterScroll(ClientDataSet& dataSet) override;
    void LoadEditForm(const QString& editKind) override;
    void aRefreshExecute() override;
    void aSearchExecute() override;
    void NavigatorBeforeAction(const QString& button) override;
    virtual void aListExecute();

protected:
    void ColumnLayoutReset(TDBGrid* grid) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTitles();
    void setPanelWidth(int width);
    void fitValueColumn();

    // The panel's width when it was last on the screen: a hidden panel has no
    // width of its own (the splitter lays it out at 0).
    int shownWidth_ = 0;
};

} // namespace sylvar::client
