#pragma once
// TfrmComLbzl: the list window with a detail panel at its right edge that
// shows every column of the current row as a title and value pair, one per
// line, so a wide row can be read without scrolling the grid. The panel's
// width, first visible line and whether it shows are kept per user and window
// in "System/Lbzl.ini". The panel itself is ListCard, which the document
// lists put beside their grids too.

#include "client/basic/comjbzl.h"

class QBoxLayout;
class QSplitter;
class QTableWidget;

namespace sylvar::client {

// The card at a list's right edge: one line per column of a grid (the field
// name hidden, the column's title, the current row's display text), beside
// the list's body with a splitter between them, shown and hidden by an action
// offered on the tool bar and in the menus.
class ListCard : public QObject {
    Q_OBJECT
public:
    struct Placing {
        QWidget* window;    // the list; owns the panel and the action
        TDBGrid* grid;      // whose columns and current row the card shows
        QBoxLayout* layout; // holds `body`, which the splitter takes
        QWidget* body;
        QToolBar* toolBar;  // gets the tool button after a separator
        QMenu* editMenu;    // get the action after a separator
        QMenu* popupMenu;
        QKeySequence key;
    };
    explicit ListCard(const Placing& placing);

    QFrame* pnlList;
    QSplitter* Splitter1;
    QTableWidget* StringGrid1;
    QAction* aList; // 资料列表(&I), tool button " 列表 ", checked at first

    // The panel memory file and a window's section of it (0007frmKh).
    static QString File();
    static QString Section(const QString& windowName);

    // After the grid has its layout: the titles, then width, first line and
    // shown or hidden as the user's section says, and the values.
    void Show(const QString& section);
    // Writes width, first line and shown or hidden to the user's section.
    void Save(const QString& section) const;
    // Column 2 as the current row shows it (when the panel shows).
    void FillValues();
    // After aList was triggered (its check mark already inverted).
    void Toggle();
    // The width on the screen, or the last one shown while the panel is hidden.
    int Width() const;
    void SetWidth(int width);
    // Half the screen, as a first showing.
    void ResetWidth();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillTitles();
    void fitValueColumn();

    TDBGrid* grid_;
    // The panel's width when it was last on the screen: a hidden panel has no
    // width of its own (the splitter lays it out at 0).
    int shownWidth_ = 0;
};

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
    void aAllExecute() override;
    void NavigatorBeforeAction(const QString& button) override;
    virtual void aListExecute();

protected:
    void ColumnLayoutReset(TDBGrid* grid) override;

private:
    ListCard* card_;
};

} // namespace sylvar::client
