#pragma once
// TfrmComDclbzb: a document list with a card at its right edge that shows the
// current document's header, one line per column of the list (ListCard of
// client/basic/comlbzl.h, kept in "System/Lbzl.ini" as the master-data lists
// keep theirs). 资料列表 (Ctrl+J) shows and hides it.

#include "client/documents/comdczb.h"

class QSplitter;
class QTableWidget;

namespace sylvar::client {

class ListCard;

class TfrmComDclbzb : public TfrmComDczb {
    Q_OBJECT
public:
    explicit TfrmComDclbzb(QWidget* parent = nullptr);

    QFrame* pnlList;
    QSplitter* Splitter1;
    QTableWidget* StringGrid1;
    QAction* aList;

    // Column 2 as the current document shows it (when the card shows).
    void FillValues();
    QString PanelSection() const;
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
