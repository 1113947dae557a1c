#pragma once
// Goods (货品, HP): the list with its status choice and the side panel
// 其它信息 (every column of the row, the stock per warehouse and the price per
// price kind), and the dialog that edits a good with its opening stock per
// warehouse (HPKC) and its prices (HPSJ), typed into grids over those rows.
// The good and its stock and price rows go to the server in one request
// (SaveWithLines), so a good is never saved without them.

#include "client/basic/comedit.h"
#include "client/basic/comlbzl.h"
#include "client/basic/masterdata/mdcommon.h"

class QComboBox;
class QLineEdit;

namespace sylvar::client {
class TDBGrid;
class TEditGrid;
}

namespace sylvar::client::masterdata {

// The lines that keep a good in use: every goods document's.
References GoodsReferences();

class TfrmHp : public TfrmComLbzl {
    Q_OBJECT
public:
    explicit TfrmHp(QWidget* parent = nullptr);

    StatusChoice* RadioGroup1;
    TDBGrid* dgCk; // 存货信息
    TDBGrid* dgSj; // 售价信息

    void OpenDataSet() override;
    void LoadEditForm(const QString& editKind) override;
    void aDelExecute() override;
    void dsAfterScroll(ClientDataSet& dataSet) override;
    void aSearchExecute() override;
    void aAllExecute() override;
    void aListExecute() override;
    void FormShow() override;

    // Re-reads the stock and price lists of the current good.
    void FillStockAndPrices();
};

class TfrmHpEdit : public TfrmComEdit {
    Q_OBJECT
public:
    // source: the goods dataset it edits, the list's (sHp) unless a lookup
    // gives its own copy.
    explicit TfrmHpEdit(QWidget* parent = nullptr, DataSource* source = nullptr);

    QComboBox* cbHplb;
    QComboBox* cbHphsff;
    QComboBox* cbDw;
    QLineEdit* edHpsx;
    CodeHint* Hint;
    // The good's stock row of every warehouse (Hpkc: the warehouse's name MC,
    // the opening quantity QCS typed) and its price row of every price kind
    // (Hpsj: MC, the price SJ typed), in list order; a warehouse or kind the
    // good has no row for shows a new blank one, written with the good.
    TEditGrid* sgKc;
    TEditGrid* sgSj;

    void FormShow() override;
    void FormClose() override;
    void dsOnNewRecord(ClientDataSet& dataSet) override;
    void dsBeforePost(ClientDataSet& dataSet) override;
    void dsAfterScroll(ClientDataSet& dataSet) override;
    void sDataChange(DataSource& source, Field* field) override;
    void btnOkClick() override;
    void btnInsertClick() override;
    bool DBNavigator1BeforeAction(const QString& button) override;

    // Both grids from the stored rows of the current good.
    void FillGrids();

private:
    // Stores the grids' open cells and posts the good when it or its rows
    // changed; whether there is anything to send. EAbort when a check stopped it.
    bool postChanges();
    // Posts and sends the good with its stock and price rows; false when stopped or refused.
    bool saveAll();
    // The good's ID on its rows, 0 for what nobody typed, and the current stock
    // moved by the change of the opening quantity; the good's totals from them.
    void completeRows(ClientDataSet& hp);
    void showAttribute();
};

} // namespace sylvar::client::masterdata
