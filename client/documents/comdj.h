#pragma once
// TfrmComDj, the window every document (单据) is entered, viewed, printed and
// deleted in: one header row and its lines, borrowed from the data module's
// pair of datasets while the window is open.
//
// A concrete document declares, in its constructor, its header fields (bound
// to the header source with the forms floor's bindings, added to Panel3
// through AddHeaderEdit and friends), its line columns (DBGrid1->AddColumn)
// and its settings (ZbToMxFields, ZbMustFields, MxMustFields, ZbHelpFields,
// MxHelpFields, MxLineNoField), and overrides a few reactions, calling the
// base first:
//   IniRecord       set the line dataset's command for the current header;
//   ZbOnNewRecord   MxOnNewRecord   the document's defaults;
//   sZbDataChange   sMxDataChange   reactions to a changed field;
//   TotalField      the header totals from the lines (kinds C, D, E);
//   DBGrid1EditButtonClick          the lookup of the current grid column.
// The opener sets OpenMode ("A", "I", "M", "V" or empty) and SingleDoc,
// makes sure the header dataset holds the wanted rows, shows the window
// modally and frees it.

#include "client/data/dataset.h"
#include "client/documents/headerboxes.h"
#include "client/forms/bindings.h"

#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QVariantList>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QComboBox;
class QGridLayout;
class QMenu;
class QToolBar;
class QFrame;
class QHBoxLayout;

namespace sylvar::store {
struct DocumentKind;
}

namespace sylvar::client {

class TEditGrid;
class ColumnLayoutGrid;
class FormRules;
class TfrmComHelp;

class TfrmComDj : public QDialog {
    Q_OBJECT
public:
    // header, lines: the data module's sources of the document's pair ("sFykzzb", "sFykz").
    TfrmComDj(DataSource* header, DataSource* lines, QWidget* parent = nullptr);
    ~TfrmComDj() override;

    // ---- Set by the opener before showing
    QString OpenMode;       // "A", "I" (add), "M" (modify), "V" (view), empty (as "M")
    bool SingleDoc = false; // one document only: no navigation

    // ---- Settings of the document, ";"-separated upper-case field names
    QString ZbToMxFields; // "ID,ZBID; RQ,RQ": copied from the header into every line at save
    QString ZbMustFields;
    QString MxMustFields;
    QString ZbHelpFields; // header edits whose lookup opens when left empty
    QString MxHelpFields; // grid columns whose lookup opens when left empty
    QString MxLineNoField; // renumbered 1, 2, 3 … in grid order at save
    bool AutoID = true;
    QString FitGridName = QStringLiteral("DBGrid1");
    QString ZbDelTables; // the guard of a whole deletion, as a list's
    QString ZbDelWhere;

    // ---- Elements
    QLabel* Label1;     // the title
    QFrame* Panel3;     // the header fields
    QGridLayout* HeaderLayout;
    TEditGrid* DBGrid1; // the lines
    QFrame* Panel2;     // 合计
    QHBoxLayout* TotalLayout;
    QToolBar* ToolBar1;
    QLineEdit* DBEdit1 = nullptr; // the first header field

    QAction* aSave;
    QAction* aCancel;
    QAction* aPreview;
    QAction* aPrint;
    QAction* aExit;
    QAction* aNew;
    QAction* aDel;
    QAction* aInsert;
    QAction* aDelete;
    QAction* aSetColumn;
    QAction* aFirst;
    QAction* aPrior;
    QAction* aNext;
    QAction* aLast;
    QAction* aCalendar;
    QAction* aCalculator;

    // ---- State
    ClientDataSet& ZbDataSet() const;
    ClientDataSet& MxDataSet() const;
    // The header's source: the data module's, or a viewer's own.
    DataSource* HeaderSource() const { return zbSource_; }
    bool CanSave() const { return canSave_; }
    bool IsViewMode() const { return OpenMode == QStringLiteral("V"); }
    // The value of a line field as last counted into the header totals.
    QVariant GetMxOldValue(const QString& fieldName) const;
    void SetMxOldValue(const QString& fieldName, const QVariant& value);
    // The same for a field of the line dataset, found already.
    QVariant GetMxOldValue(const Field& field) const;
    void SetMxOldValue(const Field& field, const QVariant& value);
    FormRules* Rules() const { return rules_; }

    // ---- Building the header: a caption and a control bound to a header field.
    QLineEdit* AddHeaderEdit(const QString& label, const QString& objectName, const QString& fieldName, int row,
                             int column, int span = 1);
    QComboBox* AddHeaderCombo(const QString& label, const QString& objectName, const QString& fieldName, int row,
                              int column, int span = 1, ComboValue mode = ComboValue::Text);
    // A header edit that opens a lookup on F4, a double click, and (when its
    // field is in ZbHelpFields) when it is left empty.
    void SetHeaderLookup(QLineEdit* edit, std::function<void()> lookup);
    // ---- A header described as data (headerboxes.h)
    // Lays out 日期 and 单号, the boxes three to a row (one that would not fit
    // its row starts the next), then 备注 on a row of its own. The boxes of
    // kind Party are made by `party` at the row and column given. The kind's
    // header table holds the choices' texts; a date changed renumbers the
    // document in the kind's numbering.
    void BuildHeader(const store::DocumentKind& kind, const QList<HeaderBox>& boxes,
                     const std::function<QWidget*(const HeaderBox&, int row, int column)>& party = {});
    const QList<HeaderBox>& HeaderBoxes() const { return headerBoxes_; }
    // The header box of a field (CKID, aGYSBH, CGLX …), or nullptr.
    QWidget* Box(const QString& fieldName) const;
    QComboBox* Combo(const QString& fieldName) const;
    // The header's ID: 0 until a new document is first saved.
    qint64 DocumentId() const;
    QLineEdit* edRQ = nullptr;
    QLineEdit* edDJBH = nullptr;
    QLineEdit* edBZ = nullptr;
    // A total shown in the 合计 strip: a read-only box over a header field.
    QLineEdit* AddTotal(const QString& label, const QString& objectName, const QString& fieldName);
    // A figure of the 合计 strip the window works out itself (no field holds it).
    QLineEdit* AddFigure(const QString& label, const QString& objectName);
    // ---- Goods lines (documents whose lines carry a good: aBH, HPID, aPM, SL)
    // The goods picker (选择货品) for the current line, offered the code typed
    // so far; true when a good was chosen. Nothing chosen for a line without
    // a good: its code goes.
    virtual bool PickGoods(const QString& typed);
    // The advisory warning (提醒你) of the quantity on a new line against the
    // good's stock over all warehouses, shown once the value is in; `verb`
    // starts it ("领料后"). The entry goes on.
    void WarnOfStockLimit(bool goodsGoOut, const QString& verb);
    // Keeps the header's total in step with a line whose share is worked out
    // from up to three line fields (missing ones count 0), for the kinds of
    // TotalField: 'E' a field changed (others than the inputs change nothing),
    // 'D' a line went, 'C' an edit was cancelled.
    void KeepTotal(QChar kind, Field* field, const QStringList& inputs,
                   const std::function<double(double, double, double)>& share,
                   const QString& totalField = QStringLiteral("JE"));
    // The same change of a line's share, answered instead of added to a
    // header field (a total the header does not hold).
    double TotalChange(QChar kind, Field* field, const QStringList& inputs,
                       const std::function<double(double, double, double)>& share);

    // A command of the window besides the document's own: a named action
    // (the rights catalogue lists it, rights may withhold it) with its tool
    // button at the end of the tool bar.
    QAction* AddCommand(const QString& name, const QString& caption, const QKeySequence& key, const QString& toolText,
                        std::function<void()> run);

    // ---- Reactions, in the order of the base's slots
    virtual void FormShow();
    virtual bool FormCloseQuery();
    virtual void FormClose();
    virtual void sZbStateChange();
    virtual void SetCanSave(bool value);
    virtual void sZbDataChange(Field* field);
    virtual void sMxDataChange(Field* field);
    virtual void ZbOnNewRecord(ClientDataSet& dataSet);
    virtual void ZbBeforeEdit(ClientDataSet& dataSet);
    virtual void ZbBeforePost(ClientDataSet& dataSet);
    virtual void ZbAfterPost(ClientDataSet& dataSet);
    virtual void ZbBeforeScroll(ClientDataSet& dataSet);
    virtual void ZbAfterScroll(ClientDataSet& dataSet);
    virtual void MxBeforeApplyUpdates();
    // Other datasets whose pending changes belong to the document and go to
    // the server in its request, after the header and the lines (the quantities
    // a return process gives back to the lines it returns against).
    virtual QList<ClientDataSet*> SavedWithDocument() { return {}; }
    virtual void MxBeforeInsert(ClientDataSet& dataSet);
    virtual void MxOnNewRecord(ClientDataSet& dataSet);
    virtual void MxAfterInsert(ClientDataSet& dataSet);
    virtual void MxBeforeEdit(ClientDataSet& dataSet);
    virtual void MxBeforePost(ClientDataSet& dataSet);
    virtual void MxAfterPost(ClientDataSet& dataSet);
    virtual void MxBeforeDelete(ClientDataSet& dataSet);
    virtual void MxAfterDelete(ClientDataSet& dataSet);
    virtual void MxBeforeCancel(ClientDataSet& dataSet);
    virtual void MxAfterCancel(ClientDataSet& dataSet);
    // The commands; aSaveExecute answers whether everything was saved.
    virtual bool aSaveExecute();
    virtual void aCancelExecute();
    virtual void aPreviewExecute();
    virtual void aPrintExecute();
    virtual void aExitExecute();
    virtual void aNewExecute();
    virtual void aDelExecute();
    virtual void aInsertExecute();
    virtual void aDeleteExecute();
    // 栏目布局 of the focused grid (the lines unless another grid has the focus).
    virtual void aSetColumnExecute();
    virtual void aFirstExecute();
    virtual void aPriorExecute();
    virtual void aNextExecute();
    virtual void aLastExecute();
    virtual void aCalendarExecute();
    virtual void aCalculatorExecute();
    virtual void DBGrid1EditButtonClick();
    virtual void IniRecord();
    // The save prompt: false when the user cancelled, or when Yes did not save.
    virtual bool SaveQuery();
    virtual void SetButton();
    virtual void LoadPrintForm(bool preview);
    // Keeps the header totals in step with the lines: 'E' a line field changed,
    // 'D' a line went (old values only), 'C' an edit was cancelled.
    virtual void TotalField(QChar kind, Field* field);

    // The title as shown: the caption with two spaces after every character.
    static QString SpacedTitle(const QString& caption);
    // Whether a field list ("ABH;SL;") names the field.
    static bool Names(const QString& list, const QString& fieldName);

protected:
    // While the window fills its boxes' lists: the changes are no user's.
    bool FillingHeaderLists() const { return fillingLists_; }
    // A text chosen in a Choice box, its code stored already.
    virtual void HeaderChoiceMade(const HeaderBox&) {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override; // Esc and the close box go through the closing sequence
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createLayout();
    void fillHeaderLists();
    void headerBoxDefaults(ClientDataSet& header);
    void headerBoxChanged(Field* field);
    void headerBoxesBeforePost(ClientDataSet& header);
    void installHandlers();
    void restoreHandlers();
    void normaliseSettings();
    void snapshotLine();
    bool lineComplete() const;
    bool saveDocument();
    bool deleteDocument();
    // Drops every pending change of header and lines, an open cell first.
    void discardChanges();
    bool handleKey(QObject* watched, QKeyEvent* key);
    void openGridTool();
    void moveToFirstCell();
    // The window's grids with a column layout; those of Tag 0 keep it per
    // user, window and grid, as a list window's grids do.
    QList<ColumnLayoutGrid*> layoutGrids() const;
    QString columnFile(const ColumnLayoutGrid* grid) const;
    void moveHeader(void (ClientDataSet::*step)());

    DataSource* zbSource_;
    DataSource* mxSource_;
    FormRules* rules_;
    SavedDataSetEvents zbSaved_;
    SavedDataSetEvents mxSaved_;
    bool handlersInstalled_ = false;
    // Whether the borrowed datasets were read-only before this window took
    // them: a window opened over another's header (a return process over its
    // document in view mode) gives them back as it found them.
    bool zbWasReadOnly_ = false;
    bool mxWasReadOnly_ = false;
    bool canSave_ = false;
    bool mxTracking_ = false;
    bool cancellingEdit_ = false;
    bool shown_ = false;
    bool closing_ = false;
    bool closed_ = false;
    QVariantList mxOldValues_;
    QPointer<QWidget> lastHeaderControl_;
    QList<QLineEdit*> helpEdits_;
    QHash<QLineEdit*, std::function<void()>> lookups_;
    QMetaObject::Connection zbStateConnection_;
    QMetaObject::Connection zbDataConnection_;
    QMetaObject::Connection mxDataConnection_;
    const store::DocumentKind* headerKind_ = nullptr;
    QList<HeaderBox> headerBoxes_;
    QHash<QString, QWidget*> boxes_;
    bool fillingLists_ = false;
};

} // namespace sylvar::client
