/*
 * Holds rows fetched from a server provider in memory and lets callers move through, sort, edit,
 * insert and delete them. It logs every change so the changes can be sent back in one apply
 * request. Field objects read and write through their ClientDataSet: a value comes from a running
 * calculation, from the row shown for painting, from the edit buffer or from the current stored
 * row. Opening builds the fields from the returned columns, and later rows arrive in packets
 * through a server cursor when they are needed. Post moves the buffer into the row and stamps a
 * change order, and ApplyUpdatesTogether sends the pending changes of several datasets, reconciles
 * errors and merges the log. DataSource objects register with a dataset and receive reset, insert,
 * remove, state and data signals unless controls are disabled.
 */
#include "client/data/dataset.h"

#include "client/data/format.h"
#include "common/values.h"
#include "wire/connection.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <optional>

namespace sylvar::client {

namespace {

// True only for the integer and floating Qt metatypes listed. Bool, strings and dates are not
// numbers here, which is why compareValues adds Bool to its numeric branch separately.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Values compare by kind: numbers by value whatever their C++ type.
bool sameValue(const QVariant& a, const QVariant& b) {
    // A null matches only another null, so a null never equals zero or an empty text.
    if (IsNullValue(a) || IsNullValue(b))
        return IsNullValue(a) && IsNullValue(b);
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a == b;
}

// Three-way comparison used for sorting. Nulls are equal to each other and sort before every
// non-null value. Numbers and dates give -1, 0 or 1; texts give the sign of QString::compare.
int compareValues(const QVariant& a, const QVariant& b) {
    if (IsNullValue(a) || IsNullValue(b))
        return IsNullValue(a) == IsNullValue(b) ? 0 : (IsNullValue(a) ? -1 : 1);
    // Bools join the numeric branch, so false sorts as 0 and true as 1. For example, true against
    // 2 compares 1.0 with 2.0 and returns -1.
    if ((isNumber(a) || a.typeId() == QMetaType::Bool) && (isNumber(b) || b.typeId() == QMetaType::Bool)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed or other kinds compare by their text, case-sensitively, so a date against a number
    // compares the two strings.
    return a.toString().compare(b.toString());
}

// Maps the column type the server reports. Unknown stays Unknown so that createFields can fall
// back on the catalogue definition of the column.
FieldType fieldTypeOf(wire::ColumnType t) {
    switch (t) {
    case wire::ColumnType::Integer:
        return FieldType::Integer;
    case wire::ColumnType::SmallInt:
        return FieldType::SmallInt;
    case wire::ColumnType::Float:
        return FieldType::Float;
    case wire::ColumnType::Text:
        return FieldType::Text;
    case wire::ColumnType::Boolean:
        return FieldType::Boolean;
    case wire::ColumnType::Date:
        return FieldType::Date;
    case wire::ColumnType::Memo:
        return FieldType::Memo;
    case wire::ColumnType::Unknown:
        break;
    }
    return FieldType::Unknown;
}

// Maps a catalogue column type, turning YesNo into Boolean. A value outside the listed enumerators
// falls through to Unknown.
FieldType fieldTypeOf(store::ColumnType t) {
    switch (t) {
    case store::ColumnType::Integer:
        return FieldType::Integer;
    case store::ColumnType::SmallInt:
        return FieldType::SmallInt;
    case store::ColumnType::Float:
        return FieldType::Float;
    case store::ColumnType::Text:
        return FieldType::Text;
    case store::ColumnType::YesNo:
        return FieldType::Boolean;
    case store::ColumnType::Date:
        return FieldType::Date;
    case store::ColumnType::Memo:
        return FieldType::Memo;
    }
    return FieldType::Unknown;
}

// Converted and SetText both use this text, so a bad integer is reported in the same words
// whichever path it came through.
QString integerError(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

} // namespace

// ---- Field ------------------------------------------------------------------

Field::Field(ClientDataSet& dataSet, int index, QString name, FieldType type, FieldKind kind)
    : dataSet_(dataSet), index_(index), name_(std::move(name)), type_(type), kind_(kind) {}

// Integer, SmallInt and Float count as numeric. Boolean does not, so AsString formats booleans
// through FormatValue rather than ToNumberText.
bool Field::IsNumeric() const {
    return type_ == FieldType::Integer || type_ == FieldType::SmallInt || type_ == FieldType::Float;
}

// Numbers align right, booleans are centred and every other type aligns left; all of them are
// centred vertically.
Qt::Alignment Field::Alignment() const {
    if (IsNumeric())
        return Qt::AlignRight | Qt::AlignVCenter;
    if (type_ == FieldType::Boolean)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Reads from whichever list activeValues picks. An index past that list's end, or no list at all,
// gives a default QVariant.
QVariant Field::Value() const {
    const QVariantList* values = dataSet_.activeValues();
    return values && index_ < values->size() ? values->at(index_) : QVariant();
}

// Every write goes through the dataset, so conversion, validation, change reactions, recalculation
// and notification all happen in one place.
void Field::SetValue(const QVariant& value) {
    dataSet_.setFieldValue(*this, value);
}

// The buffer is written directly only while OnNewRecord runs for a fresh row with no calculation
// in progress. Such a write skips OnValidate, OnChange, recalculation and notifications. At any
// other time this behaves exactly like SetValue.
void Field::SetInitialValue(const QVariant& value) {
    if (!dataSet_.newRecord_ || dataSet_.calcValues_) {
        SetValue(value);
        return;
    }
    dataSet_.buffer_[index_] = Converted(value);
}

bool Field::IsNull() const {
    return IsNullValue(Value());
}

// Gives the value as last read from the server: nothing for an inserted row, the saved original
// for a modified row, otherwise the stored row. It reads the current record, not the shown row,
// and it ignores the edit buffer.
QVariant Field::OldValue() const {
    const int r = dataSet_.recNo_;
    if (r < 0 || r >= dataSet_.RecordCount())
        return {};
    const auto& row = dataSet_.rows_[std::size_t(r)];
    if (row.status == UpdateStatus::Inserted)
        return {};
    const QVariantList& values = row.status == UpdateStatus::Modified ? row.original : row.values;
    return values.value(index_);
}

// Numbers use ToNumberText with no display pattern, Text and Memo return their stored text, and
// the other types use the edit form of FormatValue. A Boolean, for instance, gives its code text.
QString Field::AsString() const {
    const QVariant v = Value();
    if (IsNullValue(v))
        return {};
    if (IsNumeric())
        return ToNumberText(v);
    return type_ == FieldType::Text || type_ == FieldType::Memo ? v.toString() : FormatValue(v, false);
}

double Field::AsFloat() const {
    return ToFloat(Value());
}

qint64 Field::AsInteger() const {
    return ToInteger(Value());
}

// A null reads as false. Any other value passes through Converted before toBool, so it is read in
// this field's own type first.
bool Field::AsBoolean() const {
    const QVariant v = Value();
    return IsNullValue(v) ? false : Converted(v).toBool();
}

QDate Field::AsDate() const {
    const QVariant v = Value();
    return IsNullValue(v) ? QDate() : Converted(v).toDate();
}

// Converts any incoming value to the kind this field stores: LongLong for Integer and SmallInt,
// double for Float, QString for Text and Memo, bool for Boolean and QDate for Date. Integer or
// date text that cannot be read throws DataSetError. An Unknown field keeps the value exactly as
// given.
QVariant Field::Converted(const QVariant& value) const {
    if (IsNullValue(value))
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    // For every typed field other than Text and Memo, blank or whitespace-only text means null, so
    // clearing an edit box for a number or a date stores null instead of failing to parse.
    if (isText && type_ != FieldType::Text && type_ != FieldType::Memo && type_ != FieldType::Unknown &&
        value.toString().trimmed().isEmpty())
        return {};
    switch (type_) {
    case FieldType::Integer:
    case FieldType::SmallInt: {
        if (value.typeId() == QMetaType::LongLong)
            return value;
        // The text is trimmed and then parsed strictly by toLongLong, so ' 42 ' gives 42 while
        // '4,200' or '4.5' throws. SetText strips commas itself before its value reaches here.
        if (isText) {
            bool ok = false;
            const qint64 n = value.toString().trimmed().toLongLong(&ok);
            if (!ok)
                throw DataSetError(integerError(value.toString()));
            return n;
        }
        // Other kinds, such as Int, Double or Bool, go through ToInteger.
        return ToInteger(value);
    }
    case FieldType::Float:
        // A Double is kept as it is; text goes through TextToFloat and any other value through
        // ToFloat.
        return value.typeId() == QMetaType::Double ? value : QVariant(isText ? TextToFloat(value.toString())
                                                                                : ToFloat(value));
    case FieldType::Text:
    case FieldType::Memo:
        // Dates are stored as DateText and numbers as ToNumberText, so a Text field given a number
        // stores the text AsString would show for a numeric field.
        if (value.typeId() == QMetaType::QDate)
            return DateText(value.toDate());
        if (isNumber(value))
            return ToNumberText(value);
        return value.toString();
    case FieldType::Boolean: {
        // Text is first matched exactly against the field's own code texts, ignoring codes whose
        // text is empty. With codes {1,'Y'} and {0,'N'}, for example, 'N' gives false. When no
        // code matches, only 'true' in any case, '1' or one fixed text give true, and everything
        // else gives false.
        if (isText) {
            const QString t = value.toString().trimmed();
            for (const store::CodeText& c : CodeTexts) {
                if (!c.text.isEmpty() && c.text == t)
                    return c.value != 0;
            }
            return t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || t == u"1" || t == u"是";
        }
        // A non-text value is true when its numeric value is non-zero, for example 2 or -0.5.
        return ToFloat(value) != 0;
    }
    // A QDateTime keeps only its date part. Text must match kDateFormat exactly after trimming,
    // otherwise DataSetError is thrown.
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value;
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        const QString t = value.toString().trimmed();
        const QDate d = QDate::fromString(t, kDateFormat);
        if (!d.isValid())
            throw DataSetError(QStringLiteral("'%1' is not a valid date").arg(t));
        return d;
    }
    case FieldType::Unknown:
        break;
    }
    return value;
}

// Builds the text shown for a value, where displayText picks DisplayFormat over EditFormat for
// numbers. A field with no declared type takes its type from the value itself: a double is
// formatted as a Float, a date as a Date, and a string is returned unchanged.
QString Field::FormatValue(const QVariant& value, bool displayText) const {
    if (IsNullValue(value))
        return {};
    FieldType type = type_;
    if (type == FieldType::Unknown) {
        if (isNumber(value))
            type = FieldType::Float;
        else if (value.typeId() == QMetaType::QDate)
            type = FieldType::Date;
        else if (value.typeId() == QMetaType::Bool)
            type = FieldType::Boolean;
        else
            return value.toString();
    }
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::Float: {
        // The value goes through double even for Integer fields. An empty pattern falls back to
        // ToNumberText of that double.
        const QString& pattern = displayText ? DisplayFormat : EditFormat;
        const double number = ToFloat(value);
        if (!pattern.isEmpty())
            return FormatFloat(pattern, number);
        return ToNumberText(number);
    }
    case FieldType::Date:
        return DateText(Converted(value).toDate());
    // The first code whose non-zero-ness matches the value gives the text, so when several codes
    // mean true only the earliest of them is ever shown. With no matching code, one of two fixed
    // texts is returned.
    case FieldType::Boolean: {
        const bool set = Converted(value).toBool();
        for (const store::CodeText& c : CodeTexts) {
            if ((c.value != 0) == set)
                return c.text;
        }
        return set ? QStringLiteral("是") : QStringLiteral("否");
    }
    default:
        return value.toString();
    }
}

// When OnGetText is set it replaces the formatting entirely. The const_cast lets the handler
// receive a mutable Field.
QString Field::DisplayText() const {
    if (OnGetText)
        return OnGetText(const_cast<Field&>(*this), true);
    return FormatValue(Value(), true);
}

QString Field::EditText() const {
    if (OnGetText)
        return OnGetText(const_cast<Field&>(*this), false);
    return FormatValue(Value(), false);
}

// Float and integer text is parsed here. Every other type passes the raw text to SetValue, which
// converts it through Converted.
void Field::SetText(const QString& text) {
    // A number read as the one the row being edited holds already changes
    // nothing: rounding a row's numbers to their shown decimals at every post
    // must not run the row's reactions once more for each of them.
    const bool editing = !dataSet_.calcValues_ && (dataSet_.State() == DataSetState::Edit ||
                                                   dataSet_.State() == DataSetState::Insert);
    switch (type_) {
    case FieldType::Float: {
        // Empty or blank text always writes null, even when the field is null already.
        if (text.trimmed().isEmpty()) {
            SetValue(QVariant());
            return;
        }
        const double x = TextToFloat(text);
        // For example, if the row holds 2.5, typing '2.50' parses to 2.5, which equals AsFloat, so
        // SetValue is not called. A null current value always accepts the write.
        if (!editing || IsNull() || AsFloat() != x)
            SetValue(x);
        return;
    }
    case FieldType::Integer:
    case FieldType::SmallInt: {
        // Thousands separators are removed first, so '1,234' becomes 1234. '12.0' still fails
        // toLongLong, and the error quotes the original text.
        const QString t = QString(text).remove(u',').trimmed();
        if (t.isEmpty()) {
            SetValue(QVariant());
            return;
        }
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok)
            throw DataSetError(integerError(text));
        if (!editing || IsNull() || AsInteger() != n)
            SetValue(n);
        return;
    }
    default:
        SetValue(text);
    }
}

// ---- ClientDataSet ------------------------------------------------------------

ClientDataSet::ClientDataSet(QString name) : name_(std::move(name)) {}

// Closes any open server cursor and detaches every source, so each one resets its view and holds
// no dataset afterwards. Clearing dataSet_ stops the DataSource destructor from reaching back into
// this dataset once it is gone.
ClientDataSet::~ClientDataSet() {
    if (cursorId_ != 0)
        closeCursor();
    for (DataSource* s : sources_) {
        s->dataSet_ = nullptr;
        emit s->aboutToReset();
        emit s->reset();
    }
}

void ClientDataSet::SetRemoteServer(wire::Connection* connection, wire::Service service) {
    connection_ = connection;
    service_ = service;
}

// Calls an optional event handler and skips one that is not set.
void ClientDataSet::fire(const Handler& handler) {
    if (handler)
        handler(*this);
}

void ClientDataSet::requireActive() const {
    if (!Active())
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset: %1").arg(name_));
}

// Field writes outside a calculation are allowed only in Edit or Insert state. The message names
// both the dataset and the field.
void ClientDataSet::requireEditing(const Field& field) const {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw DataSetError(
            QStringLiteral("Dataset not in edit or insert mode: %1.%2").arg(name_, field.FieldName()));
}

// Picks the list that Field::Value reads, in this order: the list a running calculation targets;
// the row set by WithRowShown, which means the buffer only when that row is the one being edited;
// the edit buffer; the current stored row. While row 3 is edited, for example, painting row 5
// reads rows_[5] and painting row 3 reads buffer_. A shown row out of range is ignored, and with
// no current row the result is null.
const QVariantList* ClientDataSet::activeValues() const {
    if (calcValues_)
        return calcValues_;
    const bool editing = state_ == DataSetState::Edit || state_ == DataSetState::Insert;
    if (shownRow_ >= 0 && shownRow_ < RecordCount())
        return shownRow_ == recNo_ && editing ? &buffer_ : &rows_[std::size_t(shownRow_)].values;
    if (editing)
        return &buffer_;
    if (recNo_ >= 0 && recNo_ < RecordCount())
        return &rows_[std::size_t(recNo_)].values;
    return nullptr;
}

// Converts first, so a parse error leaves the buffer untouched. During a calculation only non-Data
// fields may be written, and they go straight to the target list with no events. Otherwise the
// order is: edit-state check, OnValidate (which can throw to reject the value), store, OnChange,
// recalculation, then notification of the sources.
void ClientDataSet::setFieldValue(Field& field, const QVariant& value) {
    const QVariant v = field.Converted(value);
    const int i = field.Index();
    if (calcValues_) {
        if (field.Kind() == FieldKind::Data)
            throw DataSetError(QStringLiteral("Field '%1' cannot be modified while calculating").arg(field.FieldName()));
        (*calcValues_)[i] = v;
        return;
    }
    requireEditing(field);
    if (field.OnValidate)
        field.OnValidate(field, v);
    buffer_[i] = v;
    if (field.OnChange)
        field.OnChange(field);
    // Writing a Calculated field outside a calculation does not run OnCalcFields again.
    if (AutoCalcFields && field.Kind() != FieldKind::Calculated)
        calculate(buffer_);
    notifyDataChanged(&field);
}

// Points calcValues_ at the given list while OnCalcFields runs, so every field read and write
// inside the handler uses that list. The previous target comes back even when the handler throws,
// which lets calculations nest.
void ClientDataSet::calculate(QVariantList& values) {
    if (!OnCalcFields)
        return;
    QVariantList* saved = calcValues_;
    calcValues_ = &values;
    try {
        OnCalcFields(*this);
    } catch (...) {
        calcValues_ = saved;
        throw;
    }
    calcValues_ = saved;
}

Field* ClientDataSet::FindField(const QString& name) const {
    // Most callers spell the name as the field does; calculations and window
    // reactions ask several times for every value typed.
    for (const auto& f : fields_) {
        if (f->FieldName() == name)
            return f.get();
    }
    // Comparing lengths first skips differently sized names cheaply. An exact match anywhere in
    // the list wins over a case variant that comes earlier.
    for (const auto& f : fields_) {
        if (f->FieldName().size() == name.size() && f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

// Writes only when the field exists and is either null or differs from the converted new value, so
// repeating the same value triggers no validation, reaction or recalculation. A missing field is
// ignored silently, unlike with FieldByName.
void ClientDataSet::SetIfDiffers(const QString& fieldName, const QVariant& value) {
    Field* f = FindField(fieldName);
    if (f && (f->IsNull() || f->Value() != f->Converted(value)))
        f->SetValue(value);
}

// Same lookup as FindField, but throws DataSetError naming the dataset and the field when none is
// found.
Field& ClientDataSet::FieldByName(const QString& name) const {
    Field* f = FindField(name);
    if (!f)
        throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(name_, name));
    return *f;
}

// ---- Opening ------------------------------------------------------------------

wire::OpenResult ClientDataSet::requestRows(qint64 packetSize) {
    // Builds a single open request for the provider. CommandText is sent only when it is not
    // blank. packetSize limits the first batch of rows; readAllFromServer passes kAllRows to get
    // everything at once.
    if (!connection_)
        throw DataSetError(QStringLiteral("%1: no connection to the server").arg(name_));
    wire::OpenRequest request;
    request.service = service_;
    request.provider = ProviderName;
    if (!CommandText.trimmed().isEmpty())
        request.sql = CommandText;
    request.params = Params;
    request.packetSize = packetSize;
    request.scope = name_; // the filters set for this dataset, not another over the provider
    return connection_->call(request);
}

void ClientDataSet::closeCursor() {
    // cursorId_ is cleared before the call, so the dataset reports no more rows even if the close
    // fails. Nothing is sent when there is no cursor or the connection is down.
    const qint64 id = cursorId_;
    cursorId_ = 0;
    if (id == 0 || !connection_ || !connection_->isConnected())
        return;
    try {
        connection_->call(wire::CloseCursorRequest{id});
    } catch (const wire::WireError&) {
        // The server frees a session's cursors when it ends; nothing to undo.
    }
}

// Rebuilds the field list: one Data field for each returned column in column order, then each
// AddedFields entry, so position i in a row always matches fields_[i]. SetupFields runs last, once
// every field exists.
void ClientDataSet::createFields(const QList<wire::Column>& columns) {
    fields_.clear();
    auto add = [this](const QString& name, FieldType type, FieldKind kind) -> Field& {
        fields_.push_back(std::make_unique<Field>(*this, int(fields_.size()), name, type, kind));
        return *fields_.back();
    };
    for (const wire::Column& c : columns) {
        const store::Column* def = nullptr;
        // Tables are searched in CatalogueTables order and the search stops at the first one that
        // has the column. Tables that findTable does not know are skipped.
        for (const QString& t : CatalogueTables) {
            if (const store::Table* table = store::findTable(t); table && (def = table->column(c.name)))
                break;
        }
        FieldType type = fieldTypeOf(c.type);
        if (type == FieldType::Unknown && def)
            type = fieldTypeOf(def->type);
        Field& f = add(c.name, type, FieldKind::Data);
        // A width reported by the server wins over the catalogue width; with neither, Size is 0.
        f.Size = int(c.width.value_or(def ? def->width : 0));
        if (def) {
            f.DisplayLabel = def->caption;
            f.DisplayFormat = def->displayFormat;
            if (def->type == store::ColumnType::YesNo)
                f.CodeTexts = def->codes;
        }
        if (f.DisplayLabel.isEmpty())
            f.DisplayLabel = c.name;
        // Text fields get a display width of at least 4, so Size 2 gives 4 and Size 30 gives 30.
        // Every other type gets 10.
        f.DisplayWidth = type == FieldType::Text ? std::max(f.Size, 4) : 10;
    }
    for (const FieldDefinition& d : AddedFields) {
        Field& f = add(d.name, d.type, d.kind);
        f.DisplayLabel = d.caption.isEmpty() ? d.name : d.caption;
        f.DisplayFormat = d.displayFormat;
        f.Size = d.size;
        f.DisplayWidth = d.type == FieldType::Text ? std::max(d.size, 4) : 10;
        // Only Calculated fields are made read-only; added fields of any other kind stay writable.
        f.ReadOnly = d.kind == FieldKind::Calculated;
    }
    if (SetupFields)
        SetupFields(*this);
}

// Each row gets a new id from nextRowId_. Bookmarks, change records and reconciliation use that id
// to find the row whatever its position. Values missing at the end become null, which also leaves
// added fields empty until they are calculated. Values beyond FieldCount are dropped.
ClientDataSet::Row ClientDataSet::makeRow(const wire::Row& values) {
    Row row;
    row.id = nextRowId_++;
    row.values.reserve(FieldCount());
    for (int i = 0; i < FieldCount(); ++i) {
        QVariant v = i < values.size() ? values[i] : QVariant();
        Field& f = *fields_[std::size_t(i)];
        if (!IsNullValue(v)) {
            // Typed on arrival, so that comparisons and sorting see one kind per field.
            const bool typed = (f.DataType() == FieldType::Float && v.typeId() == QMetaType::Double) ||
                               ((f.DataType() == FieldType::Integer || f.DataType() == FieldType::SmallInt) &&
                                v.typeId() == QMetaType::LongLong) ||
                               f.DataType() == FieldType::Unknown;
            if (!typed)
                v = f.Converted(v);
        }
        // A text equal to the previous row's shares its storage: lists repeat
        // names, kinds and operators on row after row.
        if (v.typeId() == QMetaType::QString && !rows_.empty()) {
            const QVariant& above = rows_.back().values[i];
            if (above.typeId() == QMetaType::QString && above == v)
                v = above;
        }
        row.values.append(std::move(v));
    }
    return row;
}

// Each row is calculated before it is stored, so calculated fields are filled even for rows never
// shown. If OnCalcFields throws, the loop stops with the earlier rows already added.
void ClientDataSet::addRows(const QList<wire::Row>& rows) {
    // Geometric growth only: reserving exactly one packet more would move every
    // row fetched so far once per packet.
    for (const wire::Row& r : rows) {
        Row row = makeRow(r);
        calculate(row.values);
        rows_.push_back(std::move(row));
    }
}

// Empties the rows, the deleted log and the buffer, and leaves no current row with both bof and
// eof set. Fields and state are left to the caller.
void ClientDataSet::clearRows() {
    rows_.clear();
    deleted_.clear();
    buffer_.clear();
    recNo_ = -1;
    bof_ = eof_ = true;
}

// The first packet is requested before the sources are told to reset, so a failed request leaves
// the dataset closed and the views untouched. With a sort order set, every row is fetched and
// sorted before the views see any of them.
void ClientDataSet::Open() {
    if (Active())
        return;
    fire(BeforeOpen);
    wire::OpenResult result = requestRows(PacketRecords);
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->aboutToReset();
    clearRows();
    // An eof reply means the server has sent every row, so no cursor is kept.
    cursorId_ = result.eof ? 0 : result.cursorId;
    try {
        createFields(result.columns);
        state_ = DataSetState::Browse;
        addRows(result.rows);
        if (!sortFields_.isEmpty()) {
            FetchAll();
            applySort();
        }
    } catch (...) {
        // A failing field set-up or calculation leaves the dataset closed, as before.
        closeCursor();
        clearRows();
        fields_.clear();
        state_ = DataSetState::Inactive;
        if (disableCount_ == 0)
            for (DataSource* s : sources_)
                emit s->reset();
        throw;
    }
    // The first row becomes current. An empty result leaves recNo_ at -1 with eof set.
    recNo_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->reset();
    notifyState();
    notifyDataChanged(nullptr);
    fire(AfterOpen);
    fire(AfterScroll);
}

// Fields are dropped along with the rows, so any Field reference a caller holds is invalid after
// Close. An edit in progress is discarded without Post or Cancel events.
void ClientDataSet::Close() {
    if (!Active())
        return;
    fire(BeforeClose);
    closeCursor();
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->aboutToReset();
    clearRows();
    fields_.clear();
    state_ = DataSetState::Inactive;
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->reset();
    notifyState();
    fire(AfterClose);
}

// Refuses to run while changes are unapplied, because the reread replaces every row. The position
// is kept by record number, not by row identity. For example, at record 250 with packets of 100,
// it fetches the first packet plus two more and returns to 250 if the server still has that many
// rows; otherwise the number is clamped.
void ClientDataSet::Refresh() {
    requireActive();
    CheckBrowseMode();
    if (ChangeCount() > 0)
        throw DataSetError(QStringLiteral("Must apply updates before refreshing data"));
    fire(BeforeRefresh);
    const int keep = recNo_;
    closeCursor();
    wire::OpenResult result = requestRows(PacketRecords);
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->aboutToReset();
    clearRows();
    cursorId_ = result.eof ? 0 : result.cursorId;
    addRows(result.rows);
    if (!sortFields_.isEmpty()) {
        FetchAll();
        applySort();
    }
    while (keep >= RecordCount() && HasMoreRows())
        FetchPacket();
    recNo_ = rows_.empty() ? -1 : std::clamp(keep, 0, RecordCount() - 1);
    bof_ = recNo_ <= 0;
    eof_ = rows_.empty();
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->reset();
    notifyDataChanged(nullptr);
    fire(AfterRefresh);
}

// Runs CommandText on the provider without fetching rows and returns the number of rows affected.
// No rows or state change.
qint64 ClientDataSet::Execute() {
    if (!connection_)
        throw DataSetError(QStringLiteral("%1: no connection to the server").arg(name_));
    return connection_->call(wire::ExecuteRequest{ProviderName, CommandText, Params}).rowsAffected;
}

// ---- Packets ------------------------------------------------------------------

int ClientDataSet::FetchPacket() {
    if (cursorId_ == 0)
        return 0;
    const wire::FetchResult result =
        connection_->call(wire::FetchRequest{cursorId_, PacketRecords <= 0 ? wire::kAllRows : PacketRecords});
    // The cursor is forgotten as soon as the server reports eof, even when that final reply still
    // carries rows.
    if (result.eof)
        cursorId_ = 0;
    if (result.rows.isEmpty())
        return 0;
    notifyInserting(RecordCount(), int(result.rows.size()));
    addRows(result.rows);
    notifyInserted();
    if (recNo_ < 0) {
        recNo_ = 0;
        eof_ = false;
    }
    return int(result.rows.size());
}

// Keeps asking for all remaining rows until the server reports eof. An empty reply without eof
// simply asks again.
void ClientDataSet::FetchAll() {
    while (cursorId_ != 0) {
        const wire::FetchResult result = connection_->call(wire::FetchRequest{cursorId_, wire::kAllRows});
        if (result.eof)
            cursorId_ = 0;
        if (result.rows.isEmpty())
            continue;
        notifyInserting(RecordCount(), int(result.rows.size()));
        addRows(result.rows);
        notifyInserted();
        if (recNo_ < 0) {
            recNo_ = 0;
            eof_ = false;
        }
    }
}

// ---- Moving -------------------------------------------------------------------

void ClientDataSet::scrollTo(int target) {
    if (target == recNo_)
        return;
    fire(BeforeScroll);
    recNo_ = target;
    notifyDataChanged(nullptr);
    fire(AfterScroll);
}

void ClientDataSet::First() {
    requireActive();
    CheckBrowseMode();
    if (!rows_.empty())
        scrollTo(0);
    // bof is set even on an empty dataset; eof is set only when there are no rows.
    bof_ = true;
    eof_ = rows_.empty();
}

void ClientDataSet::Last() {
    requireActive();
    CheckBrowseMode();
    // Every row is fetched first, so the row reached is the last one the server has.
    FetchAll();
    if (!rows_.empty())
        scrollTo(RecordCount() - 1);
    eof_ = true;
    bof_ = rows_.empty();
}

void ClientDataSet::Next() {
    requireActive();
    CheckBrowseMode();
    // At the last loaded row another packet is fetched before deciding, so Next walks through the
    // whole result one packet at a time. When no further row exists, only eof is set and the
    // position stays where it is.
    if (recNo_ >= RecordCount() - 1 && HasMoreRows())
        FetchPacket();
    if (recNo_ < RecordCount() - 1) {
        scrollTo(recNo_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void ClientDataSet::Prior() {
    requireActive();
    CheckBrowseMode();
    if (recNo_ > 0) {
        scrollTo(recNo_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

// Steps one record at a time through Next or Prior, so each step fires the scroll events and may
// fetch a packet. The comma expression calls Next or Prior and then tests the flag. It stops early
// at eof or bof and returns the signed number of steps made: MoveBy(5) from index 1 of three rows
// returns 1.
int ClientDataSet::MoveBy(int distance) {
    int moved = 0;
    while (distance > 0 && !(Next(), eof_)) {
        --distance;
        ++moved;
    }
    while (distance < 0 && !(Prior(), bof_)) {
        ++distance;
        --moved;
    }
    return moved;
}

// Record numbers are 0-based indexes. A number past the loaded rows first fetches packets and is
// then clamped, so SetRecNo(1000) on 40 rows lands on index 39 with bof and eof cleared.
void ClientDataSet::SetRecNo(int recNo) {
    requireActive();
    CheckBrowseMode();
    while (recNo >= RecordCount() && HasMoreRows())
        FetchPacket();
    if (rows_.empty())
        return;
    scrollTo(std::clamp(recNo, 0, RecordCount() - 1));
    bof_ = eof_ = false;
}

// Field names are separated by ';' and each one must exist, or FieldByName throws before any
// search starts. Values pair with the names by position, and a missing value counts as null. The
// search starts at row 0, not at the current row.
bool ClientDataSet::Locate(const QString& fieldNames, const QVariantList& values, LocateOptions options) {
    requireActive();
    CheckBrowseMode();
    QList<int> indexes;
    for (const QString& name : fieldNames.split(u';', Qt::SkipEmptyParts))
        indexes.append(FieldByName(name.trimmed()).Index());
    auto matches = [&](const Row& row) {
        for (int k = 0; k < indexes.size(); ++k) {
            const QVariant& have = row.values[indexes[k]];
            const QVariant want = values.value(k);
            // Null matches only null, whatever the options.
            if (IsNullValue(want) || IsNullValue(have)) {
                if (IsNullValue(want) != IsNullValue(have))
                    return false;
                continue;
            }
            // The options apply only to text columns, where partialKey matches a prefix, so 'Sm'
            // finds 'Smith'. For other kinds the wanted value is first converted to the field's
            // type, so the text '12' finds the integer 12, and a value that cannot be converted
            // throws.
            if (have.typeId() == QMetaType::QString) {
                const QString h = have.toString(), w = want.toString();
                const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                if (options.partialKey ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                    return false;
            } else if (!sameValue(have, FieldAt(indexes[k]).Converted(want))) {
                return false;
            }
        }
        return true;
    };
    for (int i = 0;; ++i) {
        // Past the loaded rows a packet is fetched. The search returns false, with the position
        // unchanged, only when no cursor remains or a fetch adds nothing.
        if (i >= RecordCount() && (!HasMoreRows() || FetchPacket() == 0))
            return false;
        if (matches(rows_[std::size_t(i)])) {
            scrollTo(i);
            bof_ = eof_ = false;
            return true;
        }
    }
}

// A bookmark holds the row id, so it survives sorting, inserts and deletes. With no current row a
// default bookmark is returned.
Bookmark ClientDataSet::GetBookmark() const {
    if (recNo_ < 0 || recNo_ >= RecordCount())
        return {};
    return Bookmark{rows_[std::size_t(recNo_)].id};
}

// Only live rows are searched, so the bookmark of a deleted row is not valid.
bool ClientDataSet::BookmarkValid(const Bookmark& bookmark) const {
    return std::any_of(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == bookmark.id; });
}

void ClientDataSet::GotoBookmark(const Bookmark& bookmark) {
    requireActive();
    CheckBrowseMode();
    for (int i = 0; i < RecordCount(); ++i) {
        if (rows_[std::size_t(i)].id == bookmark.id) {
            scrollTo(i);
            bof_ = eof_ = false;
            return;
        }
    }
    throw DataSetError(QStringLiteral("Record not found"));
}

// ---- Editing --------------------------------------------------------------------

void ClientDataSet::CheckBrowseMode() {
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        Post();
}

// Does nothing when already editing. On an empty dataset it starts an insert instead. The buffer
// starts as a copy of the current row, so changes stay out of the stored row until Post.
void ClientDataSet::Edit() {
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (ReadOnly)
        throw DataSetError(QStringLiteral("Cannot modify a read-only dataset"));
    if (rows_.empty()) {
        Insert();
        return;
    }
    fire(BeforeEdit);
    buffer_ = rows_[std::size_t(recNo_)].values;
    state_ = DataSetState::Edit;
    notifyState();
    fire(AfterEdit);
}

void ClientDataSet::Insert() {
    insertRow(false);
}

void ClientDataSet::Append() {
    insertRow(true);
}

// Posts any edit, then puts a blank Inserted row either at the current position (Insert) or after
// every row the server has (Append), and makes it current. The row counts as a change only once it
// is posted.
void ClientDataSet::insertRow(bool atEnd) {
    requireActive();
    if (ReadOnly)
        throw DataSetError(QStringLiteral("Cannot modify a read-only dataset"));
    CheckBrowseMode();
    if (atEnd)
        FetchAll(); // inserting one past the last row appends
    fire(BeforeInsert);
    fire(BeforeScroll);
    // With index 3 current, Insert puts the new row at 3 and the old row moves to 4. An empty
    // dataset inserts at 0.
    const int at = atEnd ? RecordCount() : (rows_.empty() ? 0 : std::max(recNo_, 0));
    notifyInserting(at, 1);
    Row row;
    row.id = nextRowId_++;
    row.values = QVariantList(FieldCount());
    row.status = UpdateStatus::Inserted;
    buffer_ = row.values;
    rows_.insert(rows_.begin() + at, std::move(row));
    recNo_ = at;
    state_ = DataSetState::Insert;
    bof_ = eof_ = false;
    notifyInserted();
    // OnNewRecord runs with newRecord_ set, so SetInitialValue can fill defaults without the usual
    // reactions. If the handler throws, the dataset stays in Insert state on the new row.
    newRecord_ = true;
    try {
        fire(OnNewRecord);
    } catch (...) {
        newRecord_ = false;
        throw;
    }
    newRecord_ = false;
    // Calculation runs once, after every default is in place.
    calculate(buffer_);
    notifyState();
    notifyDataChanged(nullptr);
    fire(AfterInsert);
    fire(AfterScroll);
}

void ClientDataSet::Post() {
    requireActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode: %1").arg(name_));
    // Sources get aboutToPost first, so editors can push pending text into fields before the
    // required check runs.
    for (DataSource* s : sources_)
        emit s->aboutToPost();
    fire(BeforePost);
    for (const auto& f : fields_) {
        // A null Required field throws and keeps the edit open.
        if (f->Required && IsNullValue(buffer_.value(f->Index())))
            throw DataSetError(QStringLiteral("Field value required: %1").arg(f->DisplayLabel));
    }
    calculate(buffer_);
    Row& row = rows_[std::size_t(recNo_)];
    // An inserted row takes the buffer and a new change order each time it is posted.
    if (state_ == DataSetState::Insert) {
        row.values = buffer_;
        row.status = UpdateStatus::Inserted;
        row.changeOrder = nextChange_++;
    } else {
        // An edited row is logged only when a sendable field really changed by sameValue, so
        // editing 5 to 5.0 is no change. Only the first logged change saves the original and an
        // order; later edits keep both, and a row still Inserted stays Inserted.
        bool changed = false;
        for (const auto& f : fields_) {
            if (sendable(*f) && !sameValue(row.values[f->Index()], buffer_[f->Index()]))
                changed = true;
        }
        if (changed && row.status == UpdateStatus::Unmodified) {
            row.original = row.values;
            row.status = UpdateStatus::Modified;
            row.changeOrder = nextChange_++;
        }
        // The buffer is stored even when nothing sendable changed, so calculated and derived
        // fields still take their new values.
        row.values = buffer_;
    }
    buffer_.clear();
    state_ = DataSetState::Browse;
    notifyState();
    notifyDataChanged(nullptr);
    fire(AfterPost);
}

// Outside Edit or Insert this does nothing. Cancelling an insert drops the new row; cancelling an
// edit throws away only the buffer, so the stored row is unchanged.
void ClientDataSet::Cancel() {
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    fire(BeforeCancel);
    if (state_ == DataSetState::Insert)
        removeCurrentRow();
    returnToBrowse();
    fire(AfterCancel);
}

// After removal the following row becomes current, or the new last row when the removed one was
// last: removing index 4 of 5 leaves index 3. An emptied dataset gets -1.
void ClientDataSet::removeCurrentRow() {
    notifyRemoving(recNo_);
    rows_.erase(rows_.begin() + recNo_);
    recNo_ = rows_.empty() ? -1 : std::min(recNo_, RecordCount() - 1);
    notifyRemoved();
}

void ClientDataSet::returnToBrowse() {
    buffer_.clear();
    state_ = DataSetState::Browse;
    eof_ = rows_.empty();
    notifyState();
    notifyDataChanged(nullptr);
}

// Deleting during an insert cancels it. An edit in progress is not posted; its buffer is discarded
// along with the row.
void ClientDataSet::Delete() {
    requireActive();
    if (ReadOnly)
        throw DataSetError(QStringLiteral("Cannot modify a read-only dataset"));
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (rows_.empty())
        throw DataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    fire(BeforeDelete);
    fire(BeforeScroll);
    Row row = std::move(rows_[std::size_t(recNo_)]);
    // A row that was inserted and never applied just disappears. Any other row is logged with its
    // server values (the original values for a modified row) and a new change order, so an earlier
    // modification of that row is no longer sent.
    if (row.status != UpdateStatus::Inserted) {
        Row gone;
        gone.id = row.id;
        gone.values = row.status == UpdateStatus::Modified ? row.original : row.values;
        gone.status = UpdateStatus::Deleted;
        gone.changeOrder = nextChange_++;
        deleted_.push_back(std::move(gone));
    }
    removeCurrentRow();
    returnToBrowse();
    fire(AfterDelete);
    fire(AfterScroll);
}

// ---- Change log -------------------------------------------------------------------

bool ClientDataSet::sendable(const Field& field) const {
    // Derived "a…" columns come from the provider's joins and are never written back.
    return field.Kind() == FieldKind::Data && !field.FieldName().startsWith(u'a');
}

// Counts the live rows that carry a change order plus the deleted rows, so an inserted row counts
// only once it is posted.
int ClientDataSet::ChangeCount() const {
    int n = int(deleted_.size());
    for (const Row& r : rows_) {
        if (r.changeOrder != 0)
            ++n;
    }
    return n;
}

UpdateStatus ClientDataSet::CurrentUpdateStatus() const {
    if (recNo_ < 0 || recNo_ >= RecordCount())
        return UpdateStatus::Unmodified;
    return rows_[std::size_t(recNo_)].status;
}

// Builds one wire change for each logged row. Inserts send their non-null sendable values.
// Modifies send every original sendable value as old values and only the changed fields as new
// values. Deletes send their original values. Changes are ordered by changeOrder, the order in
// which each row was first changed.
std::vector<ClientDataSet::Change> ClientDataSet::pendingChanges() const {
    std::vector<std::pair<quint64, Change>> ordered;
    auto valuesOf = [this](const QVariantList& values, bool skipNulls) {
        QVariantMap map;
        for (const auto& f : fields_) {
            const QVariant& v = values[f->Index()];
            if (sendable(*f) && !(skipNulls && IsNullValue(v)))
                map.insert(f->FieldName(), v);
        }
        return map;
    };
    for (const Row& r : rows_) {
        if (r.changeOrder == 0)
            continue;
        Change c;
        c.rowId = r.id;
        if (r.status == UpdateStatus::Inserted) {
            c.wire.kind = ChangeKind::Insert;
            c.wire.newValues = valuesOf(r.values, true);
        } else {
            c.wire.kind = ChangeKind::Modify;
            c.wire.oldValues = valuesOf(r.original, false);
            for (const auto& f : fields_) {
                if (sendable(*f) && !sameValue(r.original[f->Index()], r.values[f->Index()]))
                    c.wire.newValues.insert(f->FieldName(), r.values[f->Index()]);
            }
        }
        ordered.emplace_back(r.changeOrder, std::move(c));
    }
    for (const Row& r : deleted_) {
        Change c;
        c.rowId = r.id;
        c.wire.kind = ChangeKind::Delete;
        c.wire.oldValues = valuesOf(r.values, false);
        ordered.emplace_back(r.changeOrder, std::move(c));
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Rank 0 puts deletes first, then modifies whose number falls in rising target order, then
    // those whose number rises in falling order, then modifies that keep their number, then
    // inserts. Moving 3 to 4 and 4 to 5 places 4 to 5 first (key -5 before -4), so 4 is free
    // before 3 takes it. stable_sort keeps change order among equal places.
    if (!NumberField.isEmpty()) {
        // (rank, number): the order in which renumbered key rows can be written.
        auto place = [this](const Change& c) -> std::pair<int, qint64> {
            switch (c.wire.kind) {
            case ChangeKind::Delete:
                return {0, 0};
            case ChangeKind::Insert:
                return {4, 0};
            case ChangeKind::Modify:
                break;
            }
            const auto now = c.wire.newValues.constFind(NumberField);
            if (now == c.wire.newValues.constEnd())
                return {3, 0};
            const qint64 to = now->toLongLong();
            const qint64 from = c.wire.oldValues.value(NumberField).toLongLong();
            return to < from ? std::pair<int, qint64>{1, to} : std::pair<int, qint64>{2, -to};
        };
        std::stable_sort(ordered.begin(), ordered.end(),
                         [&place](const auto& a, const auto& b) { return place(a.second) < place(b.second); });
    }
    std::vector<Change> out;
    out.reserve(ordered.size());
    for (auto& [order, change] : ordered)
        out.push_back(std::move(change));
    return out;
}

// Looks in the live rows first, then in deleted_. index is the position in whichever list held the
// row and deleted tells which list that was, so callers must use the index with that list.
ClientDataSet::Row* ClientDataSet::findRow(quint64 id, bool* deleted, int* index) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) {
            if (deleted)
                *deleted = false;
            if (index)
                *index = int(i);
            return &rows_[i];
        }
    }
    for (std::size_t i = 0; i < deleted_.size(); ++i) {
        if (deleted_[i].id == id) {
            if (deleted)
                *deleted = true;
            if (index)
                *index = int(i);
            return &deleted_[i];
        }
    }
    return nullptr;
}

// Reads the full result again as a separate list, without touching the dataset's rows or cursor.
// The rows get fresh ids and are calculated just like fetched rows.
std::vector<ClientDataSet::Row> ClientDataSet::readAllFromServer() {
    const wire::OpenResult result = requestRows(wire::kAllRows);
    std::vector<Row> rows;
    rows.reserve(std::size_t(result.rows.size()));
    for (const wire::Row& r : result.rows) {
        Row row = makeRow(r);
        calculate(row.values);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Rows are found again by their key; without a known key, by every column sent.
bool ClientDataSet::sameRow(const Row& a, const QVariantList& values) const {
    // When any KeyFields name exists as a field, only those fields decide: with KeyFields {'ID'},
    // rows with equal ID match whatever their other values. Key names that are not fields are
    // ignored, and when none is known every sendable field must match.
    bool anyKey = false;
    for (const QString& k : KeyFields) {
        if (const Field* f = FindField(k)) {
            anyKey = true;
            if (!sameValue(a.values[f->Index()], values[f->Index()]))
                return false;
        }
    }
    if (anyKey)
        return true;
    for (const auto& f : fields_) {
        if (sendable(*f) && !sameValue(a.values[f->Index()], values[f->Index()]))
            return false;
    }
    return true;
}

// Applies the action chosen for one error to the row behind the change. Skip and Abort leave the
// change logged. Cancel undoes it locally: a deleted row comes back unmodified at the end of the
// list, an inserted row disappears and a modified row gets back its original values.
void ClientDataSet::reconcile(const Change& change, const ReconcileErrorInfo&, ReconcileAction action,
                              std::vector<Row>* fresh) {
    bool deleted = false;
    int index = -1;
    Row* row = findRow(change.rowId, &deleted, &index);
    if (!row || action == ReconcileAction::Skip || action == ReconcileAction::Abort)
        return;

    // recNo_ is pulled back into range; removing the last remaining row leaves -1.
    auto removeLive = [this](int i) {
        rows_.erase(rows_.begin() + i);
        if (recNo_ >= RecordCount())
            recNo_ = RecordCount() - 1;
    };
    if (action == ReconcileAction::Cancel) {
        if (deleted) {
            Row back = std::move(*row);
            deleted_.erase(deleted_.begin() + index);
            back.status = UpdateStatus::Unmodified;
            back.changeOrder = 0;
            rows_.push_back(std::move(back));
        } else if (row->status == UpdateStatus::Inserted) {
            removeLive(index);
        } else {
            row->values = row->original;
            row->original.clear();
            row->status = UpdateStatus::Unmodified;
            row->changeOrder = 0;
        }
        return;
    }

    // Refresh: the row as the server has it now replaces the change.
    const QVariantList key = deleted || row->status != UpdateStatus::Modified ? row->values : row->original;
    const Row* current = nullptr;
    for (const Row& r : *fresh) {
        if (sameRow(r, key)) {
            current = &r;
            break;
        }
    }
    if (deleted) {
        deleted_.erase(deleted_.begin() + index);
        if (current) {
            Row back = *current;
            // The restored row keeps the change's row id, so bookmarks and later errors for it
            // still find it.
            back.id = change.rowId;
            rows_.push_back(std::move(back));
        }
        return;
    }
    // A row the server no longer has is removed from the live rows.
    if (!current) {
        removeLive(index);
        return;
    }
    row->values = current->values;
    row->original.clear();
    row->status = UpdateStatus::Unmodified;
    row->changeOrder = 0;
}

// Accepts every logged change whose row id is not in failed. Live rows become unmodified and
// accepted deletes are dropped for good, while failed rows keep their log for another apply.
void ClientDataSet::mergeExcept(const QList<quint64>& failed) {
    for (Row& r : rows_) {
        if (r.changeOrder != 0 && !failed.contains(r.id)) {
            r.original.clear();
            r.status = UpdateStatus::Unmodified;
            r.changeOrder = 0;
        }
    }
    std::erase_if(deleted_, [&](const Row& r) { return !failed.contains(r.id); });
}

// The server stored another value than the row was sent with: the row holds
// it as if it had been read so, with its calculated fields following.
void ClientDataSet::takeReplaced(const Change& change, const QString& column, const QVariant& value) {
    // The sent value is found by a case-insensitive match on the change's new values and is kept
    // in replaced_ next to the stored value. An unknown column or row is ignored.
    Field* field = FindField(column);
    Row* row = findRow(change.rowId);
    if (!field || !row || row->values.isEmpty())
        return;
    const QVariant* sent = nullptr;
    for (auto it = change.wire.newValues.constBegin(); it != change.wire.newValues.constEnd(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            sent = &it.value();
    }
    const QVariant stored = field->Converted(value);
    row->values[field->Index()] = stored;
    calculate(row->values);
    replaced_.append(ReplacedValue{field->FieldName(), sent ? *sent : QVariant(), stored});
}

// Accepts every pending change locally without sending anything.
void ClientDataSet::MergeChangeLog() {
    mergeExcept({});
}

// Cancels any edit, then drops unapplied inserts, restores modified rows to their originals and
// brings deleted rows back at the end, leaving the change log empty. The record number is only
// clamped, so a different row may become current.
void ClientDataSet::CancelUpdates() {
    requireActive();
    Cancel();
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->aboutToReset();
    std::erase_if(rows_, [](const Row& r) { return r.status == UpdateStatus::Inserted; });
    for (Row& r : rows_) {
        if (r.status == UpdateStatus::Modified)
            r.values = r.original;
        r.original.clear();
        r.status = UpdateStatus::Unmodified;
        r.changeOrder = 0;
    }
    for (Row& r : deleted_) {
        r.status = UpdateStatus::Unmodified;
        r.changeOrder = 0;
        rows_.push_back(std::move(r));
    }
    deleted_.clear();
    recNo_ = rows_.empty() ? -1 : std::clamp(recNo_, 0, RecordCount() - 1);
    eof_ = rows_.empty();
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->reset();
    notifyDataChanged(nullptr);
}

int ClientDataSet::ApplyUpdates(int maxErrors) {
    ClientDataSet* self = this;
    return ApplyUpdatesTogether(std::span<ClientDataSet* const>(&self, 1), maxErrors);
}

// Posts any edits and gathers each dataset's pending changes into one batch per dataset that has
// changes, then sends every batch in a single call. Errors name their batch and row by position,
// so parts and their change lists keep the order used to build the request. Returns the error
// count reported by the server.
int ApplyUpdatesTogether(std::span<ClientDataSet* const> dataSets, int maxErrors) {
    struct Part {
        ClientDataSet* dataSet;
        std::vector<ClientDataSet::Change> changes;
    };
    std::vector<Part> parts;
    wire::ApplyRequest request;
    request.maxErrors = maxErrors;
    for (ClientDataSet* ds : dataSets) {
        ds->requireActive();
        ds->CheckBrowseMode();
        ds->fire(ds->BeforeApplyUpdates);
        ds->replaced_.clear();
        std::vector<ClientDataSet::Change> changes = ds->pendingChanges();
        // Datasets with no changes get no batch, so batch indexes count only the datasets that
        // have some.
        if (changes.empty())
            continue;
        wire::Batch batch;
        batch.provider = ds->ProviderName;
        for (const auto& c : changes)
            batch.rows.append(c.wire);
        request.batches.append(std::move(batch));
        parts.push_back(Part{ds, std::move(changes)});
    }
    // With nothing to send, no call is made and AfterApplyUpdates still fires for every dataset.
    if (parts.empty()) {
        for (ClientDataSet* ds : dataSets)
            ds->fire(ds->AfterApplyUpdates);
        return 0;
    }
    wire::Connection* connection = parts.front().dataSet->connection_;
    for (const Part& p : parts) {
        // Every dataset with changes must use the first one's connection, since one call carries
        // every batch. This is checked before anything is sent but after BeforeApplyUpdates has
        // fired.
        if (p.dataSet->connection_ != connection || !connection)
            throw DataSetError(QStringLiteral("%1: datasets applied together must share one connection")
                                   .arg(p.dataSet->Name()));
    }
    const wire::ApplyResult result = connection->call(request);
    // The apply counts as committed when maxErrors is negative or was not exceeded. Only then are
    // replaced values taken and successful changes merged.
    const bool committed = maxErrors < 0 || result.errorCount <= maxErrors;

    QHash<ClientDataSet*, QList<quint64>> failed;
    QHash<ClientDataSet*, std::vector<ClientDataSet::Row>> fresh;
    bool aborted = false;
    for (const wire::ApplyError& e : result.errors) {
        // Errors whose batch or row lies outside the request are ignored.
        if (e.batch < 0 || e.batch >= qint64(parts.size()))
            continue;
        Part& part = parts[std::size_t(e.batch)];
        if (e.row < 0 || e.row >= qint64(part.changes.size()))
            continue;
        const ClientDataSet::Change& change = part.changes[std::size_t(e.row)];
        ClientDataSet* ds = part.dataSet;
        // Every error marks its row as failed, even after an abort, so mergeExcept keeps that
        // change logged.
        failed[ds].append(change.rowId);
        if (aborted)
            continue;
        const ReconcileErrorInfo info{e.message, change.wire.kind, change.wire.oldValues, change.wire.newValues};
        const ReconcileAction action =
            ds->OnReconcileError ? ds->OnReconcileError(*ds, info) : ReconcileAction::Skip;
        if (action == ReconcileAction::Abort) {
            aborted = true;
            continue;
        }
        // The server's rows are read again at most once per dataset and shared by all of that
        // dataset's Refresh errors.
        if (action == ReconcileAction::Refresh && !fresh.contains(ds))
            fresh.insert(ds, ds->readAllFromServer());
        ds->reconcile(change, info, action, &fresh[ds]);
    }
    if (committed) {
        for (const wire::ReplacedValue& v : result.replaced) {
            if (v.batch < 0 || v.batch >= qint64(parts.size()))
                continue;
            const Part& part = parts[std::size_t(v.batch)];
            if (v.row >= 0 && v.row < qint64(part.changes.size()))
                part.dataSet->takeReplaced(part.changes[std::size_t(v.row)], v.column, v.value);
        }
    }
    for (const Part& p : parts) {
        ClientDataSet* ds = p.dataSet;
        if (committed)
            ds->mergeExcept(failed.value(ds));
        // Views reset whether or not the apply committed, since reconciliation may have removed or
        // restored rows.
        if (ds->disableCount_ == 0) {
            for (DataSource* s : ds->sources_)
                emit s->aboutToReset();
            for (DataSource* s : ds->sources_)
                emit s->reset();
        }
        ds->eof_ = ds->rows_.empty();
        ds->notifyDataChanged(nullptr);
    }
    for (ClientDataSet* ds : dataSets)
        ds->fire(ds->AfterApplyUpdates);
    return int(result.errorCount);
}

// Posts edits of the active line datasets and then the header, and applies them all in one call
// that allows no errors. Returns true only when the server reports none. Null or inactive lines
// are left out, while an inactive header makes ApplyUpdatesTogether throw.
bool SaveWithLines(ClientDataSet& header, std::initializer_list<ClientDataSet*> lines) {
    std::vector<ClientDataSet*> sets{&header};
    for (ClientDataSet* d : lines) {
        if (d && d->Active()) {
            d->CheckBrowseMode();
            sets.push_back(d);
        }
    }
    header.CheckBrowseMode();
    return ApplyUpdatesTogether(std::span<ClientDataSet* const>(sets.data(), sets.size()), 0) == 0;
}

// ---- Order --------------------------------------------------------------------------

int ClientDataSet::compareRows(const Row& a, const Row& b) const {
    // Sort fields are compared in turn and the first difference decides. Names that are not found
    // are skipped, and descending names match case-insensitively.
    for (const QString& name : sortFields_) {
        const Field* f = FindField(name);
        if (!f)
            continue;
        int c = compareValues(a.values[f->Index()], b.values[f->Index()]);
        if (sortDescending_.contains(name, Qt::CaseInsensitive))
            c = -c;
        if (c != 0)
            return c;
    }
    return 0;
}

void ClientDataSet::applySort() {
    for (const QString& name : sortFields_)
        FieldByName(name); // an unknown field is an error, not a silent no-op
    // The stable sort keeps rows that compare equal in their previous order.
    std::stable_sort(rows_.begin(), rows_.end(), [this](const Row& a, const Row& b) { return compareRows(a, b) < 0; });
}

// Stores the order and, when fields are given, fetches every row, sorts, and keeps the same record
// current through its id. An empty list stops sorting on later opens and refreshes but leaves the
// current order as it is.
void ClientDataSet::SortBy(const QStringList& fields, const QStringList& descending) {
    requireActive();
    CheckBrowseMode();
    sortFields_ = fields;
    sortDescending_ = descending;
    if (fields.isEmpty())
        return;
    FetchAll();
    const Bookmark current = GetBookmark();
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->aboutToReset();
    applySort();
    for (int i = 0; i < RecordCount(); ++i) {
        if (rows_[std::size_t(i)].id == current.id)
            recNo_ = i;
    }
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->reset();
    notifyDataChanged(nullptr);
}

// ---- Controls and notifications ------------------------------------------------------

void ClientDataSet::DisableControls() {
    // Nested calls are counted. Only the first one tells views to reset, and while controls are
    // disabled, insert, remove, state and data notifications are dropped.
    if (disableCount_++ == 0)
        for (DataSource* s : sources_)
            emit s->aboutToReset();
}

void ClientDataSet::EnableControls() {
    // Surplus calls with nothing disabled are ignored. Only the matching last call sends reset
    // followed by full state and data notifications.
    if (disableCount_ == 0 || --disableCount_ > 0)
        return;
    for (DataSource* s : sources_)
        emit s->reset();
    notifyState();
    notifyDataChanged(nullptr);
}

// Gives the value a view should show for any row: the edit buffer for the current row while
// editing, otherwise the stored row. Out-of-range rows and field indexes give an empty value.
QVariant ClientDataSet::ValueAt(int row, int fieldIndex) const {
    if (row < 0 || row >= RecordCount())
        return {};
    const bool editing = state_ == DataSetState::Edit || state_ == DataSetState::Insert;
    const QVariantList& values = row == recNo_ && editing ? buffer_ : rows_[std::size_t(row)].values;
    return values.value(fieldIndex);
}

// Field reads see the given row while fn runs. The previous row comes back afterwards, even on
// exceptions, so calls may nest.
void ClientDataSet::WithRowShown(int row, const std::function<void()>& fn) {
    const int saved = shownRow_;
    shownRow_ = row;
    try {
        fn();
    } catch (...) {
        shownRow_ = saved;
        throw;
    }
    shownRow_ = saved;
}

QString ClientDataSet::DisplayTextAt(int row, int fieldIndex) {
    QString text;
    // Formats any row through the field's OnGetText or its format without moving the current
    // record or firing scroll events.
    WithRowShown(row, [&] { text = FieldAt(fieldIndex).DisplayText(); });
    return text;
}

QString ClientDataSet::EditTextAt(int row, int fieldIndex) {
    QString text;
    WithRowShown(row, [&] { text = FieldAt(fieldIndex).EditText(); });
    return text;
}

// field is null when the whole row or the position changed; otherwise it is the field that was
// written.
void ClientDataSet::notifyDataChanged(Field* field) {
    if (disableCount_ > 0)
        return;
    for (DataSource* s : sources_) {
        emit s->dataChanged(field);
        if (s->OnDataChange)
            s->OnDataChange(*s, field);
    }
}

void ClientDataSet::notifyState() {
    if (disableCount_ > 0)
        return;
    for (DataSource* s : sources_) {
        emit s->stateChanged();
        if (s->OnStateChange)
            s->OnStateChange(*s);
    }
}

// Pairs with notifyInserted around a change to rows_, as FetchPacket and insertRow do.
void ClientDataSet::notifyInserting(int first, int count) {
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->aboutToInsertRows(first, count);
}

void ClientDataSet::notifyInserted() {
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->rowsInserted();
}

void ClientDataSet::notifyRemoving(int index) {
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->aboutToRemoveRow(index);
}

void ClientDataSet::notifyRemoved() {
    if (disableCount_ == 0)
        for (DataSource* s : sources_)
            emit s->rowRemoved();
}

// ---- Saved events -----------------------------------------------------------------

SavedDataSetEvents SaveDataSetEvents(const ClientDataSet& dataSet) {
    // Copies the dataset-level handlers through the DataSetEvents base and each field's handlers
    // by name, so they can be put back after the fields are rebuilt.
    SavedDataSetEvents saved;
    saved.dataSet = static_cast<const DataSetEvents&>(dataSet);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const Field& f = dataSet.FieldAt(i);
        saved.fields.append({f.FieldName(), f.OnGetText, f.OnValidate, f.OnChange});
    }
    return saved;
}

void RestoreDataSetEvents(ClientDataSet& dataSet, const SavedDataSetEvents& saved) {
    static_cast<DataSetEvents&>(dataSet) = saved.dataSet;
    // Fields are matched by name through FindField, so handlers for fields that no longer exist
    // are dropped.
    for (const auto& s : saved.fields) {
        if (Field* f = dataSet.FindField(s.name)) {
            f->OnGetText = s.onGetText;
            f->OnValidate = s.onValidate;
            f->OnChange = s.onChange;
        }
    }
}

// ---- DataSource -----------------------------------------------------------------

DataSource::DataSource(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

DataSource::~DataSource() {
    // Unregisters from its dataset. The dataset's destructor clears dataSet_ first, so a source
    // that outlives its dataset does not touch it.
    if (dataSet_)
        dataSet_->sources_.removeAll(this);
}

// Views get a reset around the switch and then a state and data change, whatever the dataset's
// disable count, so they repaint for the new dataset even when it is null.
void DataSource::SetDataSet(ClientDataSet* dataSet) {
    if (dataSet == dataSet_)
        return;
    emit aboutToReset();
    if (dataSet_)
        dataSet_->sources_.removeAll(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->sources_.append(this);
    emit reset();
    emit stateChanged();
    emit dataChanged(nullptr);
}

} // namespace sylvar::client
