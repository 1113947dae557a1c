#pragma once
// 资料查询: the query window every list opens with 查找. One row per field
// offered (a date as two rows, from and to), each with a comparison, a value
// and 并且/或者 to the next; 确定 turns the rows with values into a filter text
// the caller hands to the server. What was typed is remembered per window:
// the values in the window's history file, the comparisons in AppFilter.
// Made once and reused by every caller (QueryWindow()).

#include "client/data/query_filter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace sylvar::client {

class ClientDataSet;
class TDBGrid;

class TfrmFilter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFilter(QWidget* parent = nullptr);
    ~TfrmFilter() override;

    // ---- Set by the caller; the grid and dataset are let go when the window closes.
    TDBGrid* SourceGrid = nullptr;
    // Every eligible field of this dataset is offered; without it, the grid's
    // dataset and only the fields its visible columns show.
    ClientDataSet* SourceDataSet = nullptr;
    QString WindowName; // the caller's component name: its history file and AppFilter rows

    // ---- Read back
    QString FilterText;     // empty until 确定 built a filter
    QStringList UsedLabels; // the labels of the rows that made it

    QTableWidget* StringGrid1;
    QComboBox* cbXm;   // the fields
    QComboBox* cbBjfs; // the comparisons
    QComboBox* cbZhfs; // 并且, 或者
    QListWidget* lstHistory;
    QToolButton* btnHistory; // at the right of the current value cell
    QCheckBox* CheckBox1;    // 保存查询内容
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnClear;
    QPushButton* btnIni;

    const QList<QueryField>& Fields() const { return fields_; }

    // What showing does: the grid rebuilt for the caller, or kept.
    void Prepare();
    // 确定: builds FilterText, records the rows used and closes; a refused
    // value keeps the window open with the cursor on the cell at fault.
    void btnOkClick();
    void btnClearClick();
    void btnIniClick();
    // Esc: an open list closes first, the window only then.
    void reject() override;
    // The history list of the current row's field, under (or over) its value cell.
    void ShowHistory();
    // Lays the drop-down of a column (0, 1, 3) over the current cell.
    void ShowDropDown(int column);

    // Convenience for callers and tests: sets a row's comparison and value.
    void SetRow(int row, const QString& comparison, const QString& value, bool orNext = false);
    int RowOf(const QString& label, int nth = 0) const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editing() const; // a value is being typed into its cell
    void offerFields();
    void rebuild();
    void colourRows();
    void placeHistoryButton();
    void closeDropDown(QComboBox* box, bool keep);
    void takeHistory();
    const QueryField* fieldOf(const QString& label) const;

    QList<QueryField> fields_;
    QString lastWindow_; // the caller served last, whose grid 保存查询内容 keeps
    QComboBox* openBox_ = nullptr;
};

// The query window of the run, made on first use.
TfrmFilter& QueryWindow();

} // namespace sylvar::client
