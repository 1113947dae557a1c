#pragma once
// 栏目布局: which columns of a grid are shown and in what order. The caller
// hands over its grid (a list's or a document's line grid) and its own
// component name and shows the window modally; 确认 changes the grid at once,
// 保存布局 also writes the user's ".cur".

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace sylvar::client {

class ColumnLayoutGrid;

class TfrmSetColumn : public QDialog {
    Q_OBJECT
public:
    TfrmSetColumn(ColumnLayoutGrid* grid, const QString& windowName, QWidget* parent = nullptr);

    QListWidget* CheckListBox1;
    QPushButton* btnUp;
    QPushButton* btnDown;
    QCheckBox* cbSave;
    QPushButton* btnInit;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Moves the selected entry one place (negative: up); beeps at either end.
    void MoveSelected(int delta);
    void btnOkClick();
    void btnInitClick();

signals:
    // 初始化 was used: the caller may reset its own layout (a side panel).
    void initialized();

private:
    void fill();
    QString fileBase() const;

    ColumnLayoutGrid* grid_;
    QString windowName_;
};

} // namespace sylvar::client
