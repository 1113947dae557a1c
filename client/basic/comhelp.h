#pragma once
// TfrmComHelp, the modal lookup with which a document or a dialog picks a
// master-data row (a good, a customer, a supplier, a class) and copies its
// values into the caller's row. The list narrows on the server as the user
// types into the search boxes; rows can be added, changed and deleted through
// the master data's own dialog, on the lookup's own dataset.
//
// A derived lookup points DBGrid1 at its data source and declares columns,
// marks its search boxes (SetSearchField: "BH" starts with, "%MC" contains;
// Tag 1 leaves a box out), and overrides reactions:
//   OpenDataSet   set LookupDataSet's command before it opens;
//   GetFilter     the base condition its own options add (radio groups);
//   LoadEditForm  create EditForm (the master data's dialog over the lookup's
//                 data source), then the base shows and destroys it.
// The caller sets TargetDataSet, TargetFields/SourceFields and the code typed
// so far (Edit1), shows the window modally and destroys it afterwards.

#include "client/data/dataset.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;

namespace sylvar::client {

class TDBGrid;
class TfrmComEdit;
struct ColumnDecl;

class TfrmComHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfrmComHelp(QWidget* parent = nullptr);
    ~TfrmComHelp() override;

    // ---- Elements
    QLabel* Label1;
    QLineEdit* Edit1; // the code
    QLabel* Label2;
    QLineEdit* Edit2; // the name
    TDBGrid* DBGrid1;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnNew;
    QPushButton* btnModify;
    QPushButton* btnDel;
    QPushButton* btnSetColumn;
    QLabel* Animate1; // shown while the server filters

    // ---- Set by the caller before showing
    // The dataset that receives the choice; without one the window only
    // browses (增加, 修改, 删除 disabled, 确定 copies nothing).
    ClientDataSet* TargetDataSet = nullptr;
    // ";"-separated, of equal length: target fields and the lookup fields
    // copied into them (an empty source: the target's name). Empty targets:
    // every lookup field named like a data field of the target.
    QString TargetFields;
    QString SourceFields;

    // ---- State
    ClientDataSet* LookupDataSet = nullptr; // DBGrid1's dataset, fixed when the window shows
    TfrmComEdit* EditForm = nullptr;
    QString ReferenceTables; // checked before a delete, as in the lists
    QString ReferenceConditions;

    // ---- Reactions
    virtual void btnDelClick();
    virtual void FormShow();
    virtual void SetFilter();
    virtual QString GetFilter();
    virtual void btnOkClick();
    virtual void dsAfterOpen(ClientDataSet& dataSet);
    virtual void dsAfterScroll(ClientDataSet& dataSet);
    virtual void btnNewClick();
    virtual void btnModifyClick();
    virtual void LoadEditForm(const QString& editKind);
    virtual void OpenDataSet();
    virtual void DBGrid1DblClick();

    // The filter text the search boxes and GetFilter make now.
    QString FilterText();
    // The filter last sent to the server ("" when none).
    const QString& SentFilter() const { return sentFilter_; }

    // Marks a box as a search box over a field: "BH" (starts with) or "%MC"
    // (contains). Boxes with Tag 1 (SetTag) stay out of the filter.
    static void SetSearchField(QWidget* box, const QString& hint);
    static QString SearchField(const QWidget* box);

    // The layout file base of a grid of this window for the current user.
    QString ColumnFile(const TDBGrid* grid) const;

protected:
    // Designs DBGrid1: Columns({{"BH", 80}, {"MC", 160}}).
    void Columns(const QList<ColumnDecl>& columns);
    // Shows the edit dialog modally; tests may replace it.
    virtual int ExecEditForm(TfrmComEdit* form);
    // The search row: a label and a box for a field hint, placed after the others.
    QLineEdit* AddSearchBox(const QString& label, const QString& objectName, const QString& hint);
    // What derived lookups extend: the row of search boxes and options, the
    // row under the grid (notes, extra buttons).
    QGridLayout* SearchLayout;
    QHBoxLayout* NoteLayout;

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The filter refresh after an option control changed: the focus goes back to Edit1.
    void OptionChanged();

private:
    void locateCode(const QString& code);
    void evaluateButtons();
    void installSearchBoxes();
    bool handleKey(QKeyEvent* key, bool inGrid);
    void releaseDataSet();

    SavedDataSetEvents saved_;
    bool eventsInstalled_ = false;
    bool shown_ = false;
    bool showing_ = false;
    bool closed_ = false;
    QString sentFilter_;
    QList<QMetaObject::Connection> searchConnections_;
};

} // namespace sylvar::client
