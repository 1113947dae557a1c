/*
 * Adds viewing and opening of single documents to the dated document list. OpenDocument asks the
 * subclass for a document window through CreateDocument. It runs that window modally with the
 * chosen mode and the list's reference tables and conditions, then destroys it and refreshes the
 * buttons and lines. New and view both reach OpenDocument through LoadEditForm.
 */
#include "client/documents/comdczb.h"

#include "client/documents/comdj.h"
#include "client/tools/dbgrid.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace sylvar::client {

TfrmComDczb::TfrmComDczb(QWidget* parent) : TfrmComDcrq(parent) {
    setObjectName(QStringLiteral("frmComDczb"));
    aView = new QAction(QStringLiteral("查看(&V)"), this);
    aView->setObjectName(QStringLiteral("aView"));
    aView->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aView->setEnabled(false);
    addAction(aView);
    // View is placed just before Delete in both menus.
    mnuEdit->insertAction(aDel, aView);
    pmnMain->insertAction(aDel, aView);
    connect(aView, &QAction::triggered, this, [this] { aViewExecute(); });
}

TfrmComDj* TfrmComDczb::CreateDocument() {
    // The base list has no document window, so OpenDocument does nothing until a subclass returns
    // one.
    return nullptr;
}

void TfrmComDczb::OpenDocument(const QString& mode) {
    std::unique_ptr<TfrmComDj> document(CreateDocument());
    if (!document)
        return;
    document->OpenMode = mode;
    document->SingleDoc = false; // it goes through the list's documents
    document->ZbDelTables = ReferenceTables;
    document->ZbDelWhere = ReferenceConditions;
    // The lines go to the document in their own order, which its numbering
    // follows; the user's order of the lines grid comes back afterwards.
    ClientDataSet* lines = DBGrid2->DataSet();
    const bool sorted = lines && lines->Active() && !lines->SortFields().isEmpty();
    if (sorted)
        lines->SortBy({});
    document->exec();
    // The document is destroyed before SetButton and RefreshDetail, so the list is refreshed only
    // after the window has gone.
    document.reset();
    SetButton();
    RefreshDetail();
    if (sorted)
        ApplyStoredSort(DBGrid2);
}

void TfrmComDczb::LoadEditForm(const QString& editKind) {
    OpenDocument(editKind);
}

void TfrmComDczb::aNewExecute() {
    // A new document opens in mode "A" when the New action's tool tip is exactly "A"; otherwise it
    // opens in mode "I".
    LoadEditForm(aNew->toolTip() == QStringLiteral("A") ? QStringLiteral("A") : QStringLiteral("I"));
}

void TfrmComDczb::aViewExecute() {
    // Direct calls are ignored too while the action is disabled.
    if (aView->isEnabled())
        LoadEditForm(QStringLiteral("V"));
}

void TfrmComDczb::SetButton() {
    TfrmComDcrq::SetButton();
    const bool rows = MainDataSet && MainDataSet->Active() && !MainDataSet->IsEmpty();
    // View is enabled only when the header grid is current and has rows, and only while the
    // action's tag is 0.
    aView->setEnabled(CurrentGrid() == DBGrid1 && rows && TagOf(aView) == 0);
}

QAction* TfrmComDczb::EnterOwner() const {
    QAction* owner = TfrmComDcrq::EnterOwner();
    if (owner != aModify)
        return owner;
    // Enter opens the document for editing when that is allowed, and for viewing otherwise; any
    // other owner from the base is kept.
    return aModify->isEnabled() ? aModify : aView;
}

} // namespace sylvar::client
