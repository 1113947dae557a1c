#pragma once
// The client dataset: a local, editable copy of a provider's rows. Rows arrive
// in packets and belong to the client from then on; edits are kept in a change
// log (old and new values of every changed row) that ApplyUpdates sends back
// as one batch. Windows reach fields by name, move a current row, and react to
// the dataset through the std::function events of DataSetEvents.

#include "common/change_kind.h"
#include "store/catalogue.h"
#include "wire/messages.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace sylvar::wire {
class Connection;
}

namespace sylvar::client {

class ClientDataSet;
class DataSource;

// A failure of a dataset operation. The messages keep the platform wording
// that the main window's error translation recognises ("Field value
// required", "Cannot perform this operation on an empty dataset", …).
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class FieldType { Integer, SmallInt, Float, Text, Boolean, Date, Memo, Unknown };

enum class FieldKind {
    Data,       // a provider column; sent back when changed
    Calculated, // set by OnCalcFields; kept per row, never sent, not editable by users
    ClientOnly, // stored in the client only; editable, never sent
};

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// A field of the dataset's current row. Fields are created when the dataset
// opens (one per provider column, then the added ones) and live until it closes.
class Field {
public:
    Field(ClientDataSet& dataSet, int index, QString name, FieldType type, FieldKind kind);

    const QString& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    FieldKind Kind() const { return kind_; }
    int Index() const { return index_; }
    ClientDataSet& DataSet() const { return dataSet_; }
    bool IsNumeric() const;
    // Numbers right, yes/no centred, everything else left.
    Qt::Alignment Alignment() const;

    // Settings; the data module fills them from the table catalogue.
    QString DisplayLabel;
    int DisplayWidth = 10;
    int Size = 0; // characters of a text column
    QString DisplayFormat;
    QString EditFormat;
    QList<store::CodeText> CodeTexts; // texts of a yes/no column ("√" / "")
    bool Required = false;
    bool ReadOnly = false; // refuses edits through grids and edit controls
    bool Visible = true;
    int Tag = 0;

    // A text handler shows a text instead of the stored value; displayText is
    // false when the text is wanted for editing.
    std::function<QString(Field&, bool displayText)> OnGetText;
    // Called before a new value is stored (throw to refuse it) and after.
    std::function<void(Field&, const QVariant& value)> OnValidate;
    std::function<void(Field&)> OnChange;

    QVariant Value() const;
    // Stores the value, converted to the field's type; the dataset must be
    // editing or inserting (or calculating, for client fields).
    void SetValue(const QVariant& value);
    // In OnNewRecord: the value the new row starts with, stored as if the row
    // had been made with it, converted but unchecked and unannounced (the new
    // row is announced whole once OnNewRecord is done). Elsewhere SetValue.
    void SetInitialValue(const QVariant& value);
    void Clear() { SetValue(QVariant()); }
    bool IsNull() const;
    // The value as read from the server before this row was changed.
    QVariant OldValue() const;

    QString AsString() const;
    double AsFloat() const;
    qint64 AsInteger() const;
    bool AsBoolean() const;
    QDate AsDate() const;

    QString DisplayText() const;
    QString EditText() const;
    // Reads a typed text: numbers without separators, dates yyyy-MM-dd; the
    // empty text clears a non-text field.
    void SetText(const QString& text);

    // The text of a value in this field's display or edit form, without a handler.
    QString FormatValue(const QVariant& value, bool displayText) const;
    QVariant Converted(const QVariant& value) const;

private:
    ClientDataSet& dataSet_;
    int index_;
    QString name_;
    FieldType type_;
    FieldKind kind_;
};

// A field the dataset adds to the provider's columns when it opens.
struct FieldDefinition {
    QString name;
    FieldType type = FieldType::Float;
    FieldKind kind = FieldKind::Calculated;
    QString caption;
    QString displayFormat;
    int size = 0;
};

// What the server said about a refused row.
struct ReconcileErrorInfo {
    QString message;
    ChangeKind kind = ChangeKind::Modify;
    QVariantMap oldValues;
    QVariantMap newValues;
};

// A value the server stored in place of the one a row was sent with: a
// document's ID or number that another document had taken by the time it was
// saved, or a line's ZBID following its header's new ID.
struct ReplacedValue {
    QString field;
    QVariant sent;  // what the row was sent with
    QVariant value; // what the server stored; the row holds it now
};

enum class ReconcileAction {
    Skip,    // keep the change pending, go on with the next refused row
    Abort,   // keep the change pending and stop reconciling
    Cancel,  // drop the change, back to the values as read
    Refresh, // drop the change and re-read the row from the server
};

// Every event of a client dataset. Before-events may throw to stop the operation.
struct DataSetEvents {
    using Handler = std::function<void(ClientDataSet&)>;
    Handler BeforeOpen, AfterOpen;
    Handler BeforeClose, AfterClose;
    Handler BeforeInsert, AfterInsert;
    Handler BeforeEdit, AfterEdit;
    Handler BeforePost, AfterPost;
    Handler BeforeCancel, AfterCancel;
    Handler BeforeDelete, AfterDelete;
    Handler BeforeRefresh, AfterRefresh;
    Handler BeforeScroll, AfterScroll;
    Handler OnNewRecord;
    Handler OnCalcFields;
    Handler BeforeApplyUpdates, AfterApplyUpdates;
    std::function<ReconcileAction(ClientDataSet&, const ReconcileErrorInfo&)> OnReconcileError;
};

// A position in the dataset that survives inserts, deletes and sorting.
struct Bookmark {
    quint64 id = 0;
    bool isValid() const { return id != 0; }
    bool operator==(const Bookmark&) const = default;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

class ClientDataSet : public DataSetEvents {
public:
    explicit ClientDataSet(QString name = {});
    ~ClientDataSet();
    ClientDataSet(const ClientDataSet&) = delete;
    ClientDataSet& operator=(const ClientDataSet&) = delete;

    // ---- Settings
    const QString& Name() const { return name_; }
    void SetRemoteServer(wire::Connection* connection, wire::Service service = wire::Service::Datas);
    wire::Connection* Connection() const { return connection_; }
    wire::Service Service() const { return service_; }
    QString ProviderName;
    QString CommandText;        // empty: the provider's own command
    wire::Params Params;        // values of "?" placeholders in CommandText
    int PacketRecords = 50;     // rows per packet; -1 all at once
    bool ReadOnly = false;
    bool AutoCalcFields = true; // recalculate as values change, not only when rows are read
    QStringList CatalogueTables; // where captions and formats come from, first match wins
    QStringList KeyFields;       // find a row again after the server refused it
    // A line number that is part of the key (HH of ZBID, HH). Changes then go
    // to the server so that no step meets a number another row still holds:
    // deletions, rows whose number falls (lowest first), rows whose number
    // rises (highest first), other changes, new rows.
    QString NumberField;
    QList<FieldDefinition> AddedFields;
    // Configures the fields after each open (text handlers, formats); not an event.
    std::function<void(ClientDataSet&)> SetupFields;

    // ---- Opening
    void Open();
    void Close();
    bool Active() const { return state_ != DataSetState::Inactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    DataSetState State() const { return state_; }
    // Editing or inserting a row.
    bool IsEditing() const { return state_ == DataSetState::Edit || state_ == DataSetState::Insert; }
    // Sets a field of the row being edited only when its value differs, so an
    // unchanged value neither marks the row changed nor runs the reactions
    // again; nothing for a field the dataset does not have.
    void SetIfDiffers(const QString& fieldName, const QVariant& value);
    // Re-reads the rows with the same command, keeping the current position.
    void Refresh();
    // Runs CommandText as a statement on the provider; the number of rows changed.
    qint64 Execute();

    // ---- Fields
    int FieldCount() const { return int(fields_.size()); }
    Field& FieldAt(int index) const { return *fields_.at(std::size_t(index)); }
    Field* FindField(const QString& name) const; // case-insensitive
    Field& FieldByName(const QString& name) const; // raises when missing
    QVariant operator[](const QString& name) const { return FieldByName(name).Value(); }

    // ---- Rows and moving
    int RecordCount() const { return int(rows_.size()); } // rows fetched so far
    int RecNo() const { return recNo_; } // 0-based; -1 when there is no row
    bool IsEmpty() const { return rows_.empty(); }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    void First();
    void Last(); // fetches every remaining packet
    void Next(); // fetches the next packet when moving past the last row fetched
    void Prior();
    int MoveBy(int distance);
    void SetRecNo(int recNo);
    bool Locate(const QString& fieldNames, const QVariantList& values, LocateOptions options = {});
    Bookmark GetBookmark() const;
    bool BookmarkValid(const Bookmark& bookmark) const;
    void GotoBookmark(const Bookmark& bookmark);

    // ---- Packets
    bool HasMoreRows() const { return cursorId_ != 0; }
    int FetchPacket(); // rows fetched
    void FetchAll();

    // ---- Editing
    void Edit();
    void Insert(); // before the current row
    void Append(); // after the last row
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit or insert.
    void CheckBrowseMode();

    // ---- Change log
    int ChangeCount() const;
    UpdateStatus CurrentUpdateStatus() const;
    // Sends the change log to the server as one batch; the number of refused rows.
    // Values the server replaced (ReplacedValues) are taken into the rows as if
    // read, before AfterApplyUpdates.
    int ApplyUpdates(int maxErrors);
    // The values the server replaced in this dataset's rows by the last apply
    // that sent its changes; empty when it stored everything as sent.
    const QList<ReplacedValue>& ReplacedValues() const { return replaced_; }
    void MergeChangeLog();
    void CancelUpdates();

    // ---- Local order: the rows sorted by the fields (all rows are fetched first).
    void SortBy(const QStringList& fields, const QStringList& descending = {});
    const QStringList& SortFields() const { return sortFields_; }

    // ---- Controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // The text of any fetched row without moving the current row (for grids).
    QString DisplayTextAt(int row, int fieldIndex);
    QString EditTextAt(int row, int fieldIndex);
    QVariant ValueAt(int row, int fieldIndex) const;
    // Runs fn with the fields reading row `row` (no events; for grid painting).
    void WithRowShown(int row, const std::function<void()>& fn);

private:
    friend class Field;
    friend class DataSource;
    friend int ApplyUpdatesTogether(std::span<ClientDataSet* const> dataSets, int maxErrors);

    struct Row {
        QVariantList values;
        QVariantList original; // the values as read, for a modified row
        UpdateStatus status = UpdateStatus::Unmodified;
        quint64 id = 0;
        quint64 changeOrder = 0;
    };
    struct Change {
        quint64 rowId = 0;
        wire::RowChange wire;
    };

    const QVariantList* activeValues() const;
    QVariantList* writableValues();
    Row* findRow(quint64 id, bool* deleted = nullptr, int* index = nullptr);
    void requireActive() const;
    void requireEditing(const Field& field) const;
    void setFieldValue(Field& field, const QVariant& value);
    void createFields(const QList<wire::Column>& columns);
    void addRows(const QList<wire::Row>& rows);
    Row makeRow(const wire::Row& values);
    void calculate(QVariantList& values);
    void fire(const Handler& handler);
    void scrollTo(int recNo);
    void clearRows();
    wire::OpenResult requestRows(qint64 packetSize);
    void closeCursor();
    bool sendable(const Field& field) const;
    std::vector<Change> pendingChanges() const;
    void reconcile(const Change& change, const ReconcileErrorInfo& info, ReconcileAction action,
                   std::vector<Row>* fresh);
    std::vector<Row> readAllFromServer();
    bool sameRow(const Row& a, const QVariantList& values) const;
    void mergeExcept(const QList<quint64>& failed);
    void takeReplaced(const Change& change, const QString& column, const QVariant& value);
    void applySort();
    int compareRows(const Row& a, const Row& b) const;

    // Notifications to the data sources.
    void notifyReset();
    void notifyDataChanged(Field* field);
    void notifyState();
    void notifyInserting(int first, int count);
    void notifyInserted();
    void notifyRemoving(int index);
    void notifyRemoved();
    void insertRow(bool atEnd); // a new row in insert state, at the current row or after the last
    void removeCurrentRow(); // the row leaves the list; the current row moves to its neighbour
    void returnToBrowse();   // the edit buffer goes and the state is browse again

    QString name_;
    wire::Connection* connection_ = nullptr;
    wire::Service service_ = wire::Service::Datas;
    DataSetState state_ = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Row> rows_;
    std::vector<Row> deleted_;
    QVariantList buffer_; // the row being edited or inserted
    int recNo_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    qint64 cursorId_ = 0;
    quint64 nextRowId_ = 1;
    quint64 nextChange_ = 1;
    QVariantList* calcValues_ = nullptr; // the row OnCalcFields works on
    bool newRecord_ = false;             // OnNewRecord is running
    int shownRow_ = -1;                  // the row WithRowShown exposes
    QStringList sortFields_;
    QStringList sortDescending_;
    int disableCount_ = 0;
    QList<DataSource*> sources_;
    QList<ReplacedValue> replaced_;
};

// Sends the changes of several datasets in one request, in the given order
// (a document's header, then its lines), applied in one transaction. Refused
// rows go to each dataset's reconcile handler; rows applied are merged when the
// transaction commits, with the values the server replaced in them (a header's
// ID and number, its lines' ZBID) as if read. The number of refused rows.
int ApplyUpdatesTogether(std::span<ClientDataSet* const> dataSets, int maxErrors);
inline int ApplyUpdatesTogether(std::initializer_list<ClientDataSet*> dataSets, int maxErrors) {
    return ApplyUpdatesTogether(std::span<ClientDataSet* const>(dataSets.begin(), dataSets.size()), maxErrors);
}

// Saves a row with the rows that belong to it (a document's header with its
// lines, a good with its stock and price rows) in one request. The lines'
// pending edits are posted first and the header's last, so that the header's
// BeforePost sees every line and may complete them (give new lines the
// header's key, sum them into the header); a post that throws passes on with
// nothing sent. Then the header's changes and those of every open line
// dataset go to the server in one transaction, the header's first. False when
// the server refused a row: the reconcile handler has reported it, the whole
// request was rolled back and every change stays pending for another try.
bool SaveWithLines(ClientDataSet& header, std::initializer_list<ClientDataSet*> lines);

// Every handler of a dataset and of its fields, for windows that borrow a
// shared dataset: save when showing, install their own, restore when closing.
struct SavedDataSetEvents {
    DataSetEvents dataSet;
    struct FieldEvents {
        QString name;
        std::function<QString(Field&, bool)> onGetText;
        std::function<void(Field&, const QVariant&)> onValidate;
        std::function<void(Field&)> onChange;
    };
    QList<FieldEvents> fields;
};
SavedDataSetEvents SaveDataSetEvents(const ClientDataSet& dataSet);
void RestoreDataSetEvents(ClientDataSet& dataSet, const SavedDataSetEvents& saved);

// The link between a dataset and the grids and edit controls that show it.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QString name = {}, QObject* parent = nullptr);
    ~DataSource() override;

    const QString& Name() const { return name_; }
    ClientDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(ClientDataSet* dataSet);
    DataSetState State() const { return dataSet_ ? dataSet_->State() : DataSetState::Inactive; }

    // For window code; grids and controls use the signals.
    std::function<void(DataSource&, Field* field)> OnDataChange; // field null: another row or all rows
    std::function<void(DataSource&)> OnStateChange;

signals:
    void dataChanged(sylvar::client::Field* field);
    void stateChanged();
    void aboutToReset();
    void reset();
    void aboutToInsertRows(int first, int count);
    void rowsInserted();
    void aboutToRemoveRow(int index);
    void rowRemoved();
    // Before a row is posted: controls store what they hold but have not stored yet.
    void aboutToPost();

private:
    friend class ClientDataSet;
    QString name_;
    ClientDataSet* dataSet_ = nullptr;
};

} // namespace sylvar::client
