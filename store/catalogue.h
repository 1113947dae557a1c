#pragma once
// The table catalogue: every table and column of the database with its type,
// width, caption, display format, coded values and whether the server keeps
// it. The server creates the database and types values from it; the client
// takes captions and formats from it. No other list of columns exists.

#include <QList>
#include <QString>
#include <QStringList>

namespace sylvar::store {

enum class ColumnType {
    Integer,  // 32-bit signed
    SmallInt, // 16-bit signed
    Float,    // double
    Text,     // at most `width` characters
    YesNo,    // stored 0/1
    Date,     // stored 'YYYY-MM-DD'
    Memo,     // unbounded text
};

bool isNumeric(ColumnType type);

// A stored value shown as a text ("现款" for CGLX 1, "√" for a set flag).
struct CodeText {
    int value;
    QString text;
};

namespace fmt {
inline const QString Amount = QStringLiteral("#,0.00");
inline const QString Quantity = QStringLiteral("#,0.###");
inline const QString Price = QStringLiteral("#,0.###");
inline const QString Rate = QStringLiteral("#,0.##");
inline const QString Limit = QStringLiteral("#,#.##");
} // namespace fmt

struct Column {
    QString name;
    ColumnType type = ColumnType::Integer;
    int width = 0; // characters, for Text only
    QString caption;
    QString displayFormat; // empty: the value as it is
    QList<CodeText> codes; // empty: no code texts
    bool kept = false;     // maintained by the server's posting rules
    bool writable = true;  // false: never part of a client's update (the QMJE balances, the password hash)

    // The edit format is the display format without thousands separators.
    QString editFormat() const;
    // "integer", "small integer", "float", "text(20)", "yes/no", "date", "memo".
    QString typeText() const;
    // The text for a stored code, or an empty text when the code has none.
    QString codeText(int value) const;
};

struct Index {
    QStringList columns;
    // A unique index refuses a second row with the same values among the rows
    // that meet `condition` (all rows when it is empty).
    bool unique = false;
    QString condition; // in the engine's SQL, over the table's columns
};

enum class TableGroup { Master, Document, Application };

struct Table {
    QString name;
    QString meaning; // Chinese name
    TableGroup group = TableGroup::Master;
    QList<Column> columns;
    QStringList key; // primary key columns; empty for a table without key
    QList<Index> indexes;
    // Codes and names compare without regard to letter case in the business
    // tables; the application tables compare names exactly as stored.
    bool caseInsensitiveText = true;

    const Column* column(const QString& name) const; // case-insensitive
};

// Every table, in the order master data, documents, application tables.
const QList<Table>& tables();
// The table of that name (case-insensitive), or nullptr.
const Table* findTable(const QString& name);

// Version of the database layout the catalogue describes; stored in every
// database file so that later layouts can migrate older files.
constexpr int SchemaVersion = 2;

} // namespace sylvar::store
