/*
 * Adds a side card to the document list that shows the current header's values and keeps it in
 * step with the list. Every action that moves, reloads or reopens the list calls the base first
 * and then FillValues, so the card reads the record that is already current. The card's state is
 * restored when the window shows and saved when it closes, under a section derived from the
 * window's object name.
 */
#include "client/documents/comdclbzb.h"

#include "client/basic/comlbzl.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>

namespace sylvar::client {

TfrmComDclbzb::TfrmComDclbzb(QWidget* parent) : TfrmComDczb(parent) {
    setObjectName(QStringLiteral("frmComDclbzb"));
    // The card runs the full height, beside the documents and their lines.
    card_ = new ListCard({this, DBGrid1, BodyLayout, splDetail, ToolBar1, mnuEdit, pmnMain,
                          QKeySequence(Qt::CTRL | Qt::Key_J)});
    pnlList = card_->pnlList;
    Splitter1 = card_->Splitter1;
    StringGrid1 = card_->StringGrid1;
    aList = card_->aList;
    connect(aList, &QAction::triggered, this, [this] { aListExecute(); });
}

QString TfrmComDclbzb::PanelSection() const {
    return ListCard::Section(objectName());
}

int TfrmComDclbzb::PanelWidth() const {
    return card_->Width();
}

void TfrmComDclbzb::FillValues() {
    card_->FillValues();
}

void TfrmComDclbzb::FormShow() {
    // The base show runs before the card restores its saved state.
    TfrmComDczb::FormShow();
    card_->Show(PanelSection());
}

void TfrmComDclbzb::FormClose() {
    TfrmComDczb::FormClose();
    card_->Save(PanelSection());
}

void TfrmComDclbzb::dsAfterScroll(ClientDataSet& dataSet) {
    TfrmComDczb::dsAfterScroll(dataSet);
    FillValues();
}

void TfrmComDclbzb::LoadEditForm(const QString& editKind) {
    TfrmComDczb::LoadEditForm(editKind);
    FillValues();
}

void TfrmComDclbzb::aRefreshExecute() {
    TfrmComDczb::aRefreshExecute();
    FillValues();
}

void TfrmComDclbzb::aSearchExecute() {
    TfrmComDczb::aSearchExecute();
    FillValues();
}

void TfrmComDclbzb::aAllExecute() {
    TfrmComDczb::aAllExecute();
    FillValues();
}

void TfrmComDclbzb::NavigatorBeforeAction(const QString& button) {
    TfrmComDczb::NavigatorBeforeAction(button);
    // Of the navigator buttons, only refresh refills the card here, before the navigator carries
    // out the action.
    if (button == QStringLiteral("refresh"))
        FillValues();
}

void TfrmComDclbzb::aListExecute() {
    // The action's check mark was inverted by triggering it.
    card_->Toggle();
}

// Resetting the list grid's column layout also resets the card's width; resetting any other grid
// leaves the card alone.
void TfrmComDclbzb::ColumnLayoutReset(TDBGrid* grid) {
    TfrmComDczb::ColumnLayoutReset(grid);
    if (grid == DBGrid1)
        card_->ResetWidth();
}

} // namespace sylvar::client
