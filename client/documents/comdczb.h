#pragma once
// TfrmComDczb: the document lists open the document window (TfrmComDj) to
// add, modify or view a document: 增加 gives "A" when its hint is "A" (the
// new document is appended) and "I" otherwise, 修改 "M", 查看 "V". The
// document window works on the list's header and line datasets and takes
// over the list's delete guard for its 整单删除.
//
// A concrete list overrides CreateDocument to make its document window.

#include "client/documents/comdcrq.h"

namespace sylvar::client {

class TfrmComDj;

class TfrmComDczb : public TfrmComDcrq {
    Q_OBJECT
public:
    explicit TfrmComDczb(QWidget* parent = nullptr);

    QAction* aView; // 查看(&V): Enter while 修改 is unavailable

    // The list's document window, not yet shown; nullptr: none.
    virtual TfrmComDj* CreateDocument();
    // Shows the document window modally in the mode ("A", "I", "M", "V"),
    // then the buttons and lines as the document left them.
    virtual void OpenDocument(const QString& mode);

    void LoadEditForm(const QString& editKind) override;
    void aNewExecute() override;
    virtual void aViewExecute();
    void SetButton() override;

protected:
    QAction* EnterOwner() const override;
};

} // namespace sylvar::client
