#pragma once
// 数据排序: the row order of a grid's dataset, stored per user and grid in
// AppSort (client/data/app_tables.h) and applied to the rows the client holds
// (the server is not asked again). The loader that list windows run when they
// open is here too.

#include "client/data/app_tables.h"

#include <QDialog>

#include <optional>

class QLabel;
class QListWidget;
class QMimeData;
class QPushButton;

namespace sylvar::client {

class ClientDataSet;
class TDBGrid;

// The user's AppSort row of a window and grid (FormCaption = window name + grid
// name); none when 我的设置 keeps no sort orders.
std::optional<StoredSort> ReadStoredSort(qint64 userId, const QString& formCaption);
// Sorts the dataset's rows by the fields; with no fields the dataset returns
// to the order in which the server sent the rows.
void ApplySortOrder(ClientDataSet& dataSet, const QString& fields, const QString& descFields);
// The text of a list window's sort label for a caption ("." when none).
QString SortLabelText(const QString& caption);

class TfrmSetSort : public QDialog {
    Q_OBJECT
public:
    // formName: the component name of the window that holds the grid.
    TfrmSetSort(TDBGrid* grid, const QString& formName, QWidget* parent = nullptr);

    QListWidget* SrcList; // 可排序栏目
    QListWidget* DstList; // 需排序栏目; a tick means descending
    QPushButton* btnAdd;
    QPushButton* btnRemove;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QPushButton* btnInit;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void AddSelected();
    void RemoveSelected();
    void MoveSelected(int delta);
    // What dropping the entries dragged from `from` before row `row` of `to`
    // does (row = to's count: after the last): from the available list to the
    // chosen one adds them there, back again removes them, and within the
    // chosen list moves them; anything else does nothing. The entries dragged
    // are the selected ones of `from`, or its current one when none is selected.
    void DropEntries(QListWidget* from, QListWidget* to, int row);
    // The list of this window that a drag's data comes from, or nullptr.
    QListWidget* DragSource(const QMimeData* dragged) const;
    void btnOkClick();
    void btnInitClick();

private:
    void setButtons();
    QByteArray dragOwner() const;
    QString formCaption() const;
    void setSortLabel(const QString& caption);

    TDBGrid* grid_;
    QString formName_;
};

} // namespace sylvar::client
