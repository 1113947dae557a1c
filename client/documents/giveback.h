#pragma once
// 退还过程: what has come back of an other stock change that needs return,
// recorded against the document's lines. The header is the document itself,
// shown only; each record is a date, a good of the document and a quantity,
// priced as the document's line. Saving sends the records and the quantities
// they give back to the document's lines in one request: only what a line has
// not had back moves stock, so neither may be saved without the other.

#include "client/documents/comdj.h"
#include "client/documents/dispatcher.h"

class QAction;

namespace sylvar::client {

class TfrmThgc : public TfrmComDj {
    Q_OBJECT
public:
    // sources: the document's header and the records; the data module's
    // (sQtkcbdzb, sThgc) where not given.
    explicit TfrmThgc(QWidget* parent = nullptr, DocumentSources sources = {});

    QAction* aQbhq; // 全部还清(&A): one record for each good not yet all back

    void FormShow() override;
    void IniRecord() override;
    void FormClose() override;
    void MxOnNewRecord(ClientDataSet& dataSet) override;
    void sMxDataChange(Field* field) override;
    void MxBeforeApplyUpdates() override;
    QList<ClientDataSet*> SavedWithDocument() override;

    // The goods picker over the document's goods, searching with `typed`;
    // true when a good was chosen.
    bool PickGoods(const QString& typed) override;
    void aQbhqExecute();

private:
    qint64 documentId() const;
    // The document's lines as the records give back to them ("QtkcbdTh").
    ClientDataSet& documentLines() const;
    // Each good's total over the records the window holds.
    QHash<qint64, double> givenBack() const;
};

} // namespace sylvar::client
