#pragma once
// 资料选择: the pick list of a text field. F4 (or Alt+Down) on a text field
// without a lookup of its own opens it; the user keeps the field's list of
// prepared values here (shared by all users, AppSelect through
// client/data/pick_lists.h) and picks one into the field. The window is made
// once for the run and shown afresh for each field.

#include "client/data/pick_lists.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLineEdit;
class QListView;
class QToolBar;

namespace sylvar::client {

class ClientDataSet;
class PickListModel;
class PickListView;

class TfrmSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelect(QWidget* parent = nullptr);
    ~TfrmSelect() override;

    // Shows the list of the dataset's field modally at the bottom-left corner
    // of the main window; true when a value was written into the field (选中).
    // A field the user may not type into opens nothing and gets nothing.
    bool Execute(ClientDataSet& dataSet, const QString& fieldName);
    // What Execute does before it waits: reads the field's list and sets the
    // window up afresh, without showing it. False, with nothing read, when the
    // field takes no typing.
    bool Prepare(ClientDataSet& dataSet, const QString& fieldName);

    QToolBar* ToolBar1;
    QAction* aNew;    // 增加 (Insert)
    QAction* aModify; // 修改 (Ctrl+Enter)
    QAction* aDel;    // 删除 (Ctrl+Delete)
    QAction* aUp;     // 上移 (Ctrl+Up)
    QAction* aDown;   // 下移 (Ctrl+Down)
    QAction* aSelect; // 选中 (Enter, double click)
    QAction* aExit;   // 返回 (Esc)
    QLineEdit* edtXh; // 序号: the number typed selects that value
    QListView* ListBox1;
    QLineEdit* edtValue;   // the in-place editor of a value, over its row
    QLineEdit* edtDefault; // 默认行
    QCheckBox* CheckBox1;  // 自动更新

    // The list as it stands, without the numbers shown before the values.
    QStringList Values() const;
    // The text a row shows: its number right-aligned in three characters, ". "
    // and the value.
    static QString NumberedText(int number, const QString& value);
    int CurrentRow() const; // -1 for an empty list
    void SelectRow(int row);
    bool Editing() const;

    void aNewExecute();
    void aModifyExecute();
    void aDelExecute();
    // Moves the selected value one place (negative: up); beeps at either end.
    void MoveSelected(int delta);
    // Drag and drop: moves the value of row `from` before row `before`
    // (before = the number of values: after the last).
    void DropValue(int from, int before);
    void aSelectExecute();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setButtons();
    void startEdit(int row);
    // Ends an edit in place, keeping the typed text; back to the list when asked.
    void endEdit(bool focusList);
    void placeEditor();
    void edtXhEdited(const QString& text);
    void showNumberOf(int row);
    void placeAtMainWindow();
    PickList current() const;
    void storeIfChanged();

    PickListModel* model_;
    PickListView* view_;
    ClientDataSet* dataSet_ = nullptr;
    QString dataSetName_;
    QString fieldName_;
    PickList opened_;   // as read when the window opened: closing stores only a change
    bool open_ = false; // prepared and not yet closed
    bool written_ = false;
    int editRow_ = -1;      // the row being edited in place
    bool typingXh_ = false; // the selection follows the number box, not the other way
};

} // namespace sylvar::client
