#pragma once
// Goods (货品, HP): the list with its status choice and the side panel
// 其它信息 (every column of the row, the stock per warehouse and the price per
// price kind), and the dialog that edits a good with its opening stock per
// warehouse (HPKC) and its prices (HPSJ). The good and its stock and price
// rows go to the server in one request, after every typed cell was checked,
// so a good is never saved without them.

#include "client/basic/comedit.h"
#include "client/basic/comlbzl.h"
#include "client/basic/masterdata/mdcommon.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace sylvar::client {
class TDBGrid;
}

namespace sylvar::client::masterdata {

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
    void aListExecute() override;
    void FormShow() override;

    // Re-reads the stock and price lists of the current good.
    void FillStockAndPrices();
};

class TfrmHpEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmHpEdit(QWidget* parent = nullptr);

    QComboBox* cbHplb;
    QComboBox* cbHphsff;
    QComboBox* cbDw;
    QLineEdit* edHpsx;
    CodeHint* Hint;
    QTableWidget* sgKc; // 0 CKID, 1 new-row mark, 2 stored QCS, 3 warehouse, 4 typed QCS
    QTableWidget* sgSj; // 0 SJZLID, 1 new-row mark, 2 price kind, 3 typed price

    void FormShow() override;
    void dsOnNewRecord(ClientDataSet& dataSet) override;
    void dsBeforePost(ClientDataSet& dataSet) override;
    void dsAfterScroll(ClientDataSet& dataSet) override;
    void sDataChange(DataSource& source, Field* field) override;
    void btnOkClick() override;
    void btnInsertClick() override;
    void btnCancelClick() override;
    bool DBNavigator1BeforeAction(const QString& button) override;

    // Both grids from the stored rows of the current good.
    void FillGrids();

private:
    struct Typed {
        QList<double> stock;  // per sgKc row
        QList<double> prices; // per sgSj row
    };
    // Every typed cell as a number; a bad cell is shown and focused, and EAbort stops the save.
    Typed readCells();
    bool cellsChanged() const;
    // Posts the good (staging its stock and price rows) and sends all three together.
    bool saveAll();
    void stage(ClientDataSet& hp, const Typed& typed);
    void cancelStaged();
    void showAttribute();
};

} // namespace sylvar::client::masterdata
