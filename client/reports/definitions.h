#pragma once
// The reports as data: each report is one definition row (its window and
// menu, its condition window, its dataset's fields, the SQL it builds from
// its conditions, its totals and value labels, its drill-down and chart),
// without widgets, so that the report windows, `sylvar-cli report` and the
// benchmarks run the same definitions and compute the same figures.

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace sylvar::wire {
class Connection;
}

namespace sylvar::client::reports {

// One field of a report dataset: its name, display label, width in
// characters and display format ("#,0.00" amounts, "#,0.###" quantities
// and prices, "0.#" rates, empty for texts and dates).
struct ReportField {
    QString name;
    QString label;
    int width = 10;
    QString format;
    bool hidden = false; // shown only through the column layout window
    bool blankZero = false; // an empty cell for 0 (the stock ledgers' quantities and amounts)
};

// A report dataset of the report data module: its fields, 50 rows a packet;
// the provider is "p" + name unless named otherwise (the ageing chart's).
struct ReportDataset {
    QString name;
    QList<ReportField> fields;
    QString providerName = {}; // empty: "p" + name
    QString provider() const { return providerName.isEmpty() ? QStringLiteral("p") + name : providerName; }
    const ReportField* field(const QString& name) const;
};

const QList<ReportDataset>& reportDatasets();
const ReportDataset* findReportDataset(const QString& name);

// The condition window a report asks its conditions in.
enum class ConditionKind {
    None,
    DateRange,      // TfrmRqdsz
    Customer,       // TfrmKhRqd
    Supplier,       // TfrmGysRqd
    Goods,          // TfrmHpRqd
    Category,       // TfrmSzlbRqd: income and expense category
    WarehouseGoods, // TfrmCkHpRqd
    Salesman,       // TfrmYwyRqd
    Region,         // TfrmDqRqd
    GoodsCategory,  // TfrmHplbRqd
    Warehouse,      // TfrmCkRqd
    Year,           // TfrmNdsz
    Ageing,         // TfrmZlfxSz: a cut-off date and the ageing bounds
    CustomerAgeing, // TfrmZlfxKhSz: the same for one customer
    SupplierAgeing, // TfrmZlfxGysSz: the same for one supplier
    DueDays,        // TfrmJdqSz: the days ahead of a due-soon list
};

// The ageing bounds: seven upper bounds in days make eight buckets, 1 to
// TS1, TS1 + 1 to TS2, …, and above TS7.
const QList<int>& DefaultAgeingBounds(); // 30, 60, 90, 180, 270, 365, 730
// A bucket's title (k from 1 to 8): "1至30天", "730天以上"; in a detail's
// heading with ":" after it.
QString AgeingBucketTitle(const QList<int>& bounds, int k, bool heading = false);

// What a condition window (or the calling summary row) gives a report.
struct Conditions {
    QDate start;
    QDate end;
    qint64 subjectId = 0; // customer, supplier, goods, category, account
    QString subjectName;  // salesman, region, goods category (as chosen; "其他" selects the empty salesman)
    qint64 warehouse = 0; // 0: 全部仓库
    QDate date;           // a cut-off date
    int year = 0;
    QList<int> buckets;   // ageing: the seven upper bounds (empty: the defaults)
    int days = 0;         // due-soon lists: due within so many days, today counting
    bool operator==(const Conditions&) const = default;
};

// What the last accepted condition window gave: the menu command shows the
// condition window, and the report window it then opens reads this.
Conditions& LastConditions();

enum class ReportKind { Summary, Detail };

// Where a row leads: the detail window of its subject, or its document.
struct DrillDown {
    enum class To { Nothing, Detail, Document };
    To to = To::Nothing;
    QString window; // To::Detail: the detail report's window name
    // To::Detail: the row's field that becomes the detail's subject (an ID or
    // a name); To::Document: the field holding the document's ID (empty: ZBID).
    QString keyField;
    // To::Document: the type caption of every row's document ("销售订单");
    // empty: the row's own LX.
    QString kind;
    // To::Detail: how the row's key narrows the summary's conditions; none:
    // an ID becomes the subject ID, a text the subject name.
    std::function<void(Conditions&, const QVariant& key)> narrow;
};

// A total under the grid or a value label: a caption and the sum of a field.
struct ValueLabel {
    QString caption; // "销售金额合计:"; empty for a total under its column
    QString field;
};

// A pie of the first value by the label column, or bars of each value per row.
struct ReportRows;
struct ChartSpec {
    enum class Kind { None, Pie, Bar };
    Kind kind = Kind::None;
    QString label; // the label column (cMC, cPM, cYWY, YF, …)
    QStringList values;
    // The chart's own rows made from the report's (the ageing buckets' sums);
    // none: the report's rows.
    std::function<ReportRows(const ReportRows&, const Conditions&)> rows = {};
};

// Rows drawn in a colour by the text of a field (white on the colour when selected).
struct RowColour {
    QString field; // "LX", "DDZT"
    QString text;  // "销售退货", "执行完毕"
    QColor colour;
};

struct ReportRunner;

// A running balance down the rows (a ledger's 期末结余金额): each row's
// balance is the one before it plus one column less another, starting from
// the balance before the period. Only the window's copy of the rows and the
// command line's output carry it; the server never sees it.
struct RunningBalance {
    QString field; // JYJE
    QString plus;  // JEA
    QString minus; // JEB
    QString openingLabel; // "期初余额:": a value label before the totals (empty: none)
    QString closingLabel; // "期末余额:": after them
};

struct Balances {
    QList<RunningBalance> columns;
    QStringList key; // the fields that tell a row (LX, ZBID)
    // The balance of each column before the period's first row.
    std::function<QList<double>(const Conditions&, const ReportRunner&)> opening;
};

struct ReportDefinition {
    QString window;  // component name, "frmBbKhXsHz"
    QString caption; // window caption
    QString menu;    // menu item, "mnuBbKhXsHz"
    QString dataset; // report dataset name, "KhXsHz"
    ReportKind kind = ReportKind::Summary;
    ConditionKind condition = ConditionKind::DateRange;
    std::function<QString(const Conditions&)> sql;
    // The condition line of a summary (labTj: one pair), or the header labels
    // of a detail (客户编号, 客户名称, 查看日期), as caption and value; a
    // detail looks its subject up through the query.
    std::function<QList<QPair<QString, QString>>(const Conditions&, const ReportRunner&)> heading;
    QList<ValueLabel> labels;
    DrillDown drill;
    ChartSpec chart;
    QString redType; // LX of the rows drawn red ("销售退货"), empty for none
    QList<RowColour> colours; // further colours (an order's state)
    bool fitGrid = false;     // the grid's columns stretched to the window's width
    Balances balances;        // running balances, none when it has no columns
    // Column titles that depend on the conditions (an ageing bucket's).
    std::function<QList<QPair<QString, QString>>(const Conditions&)> titles;

    const ReportDataset& data() const;
};

const QList<ReportDefinition>& reportDefinitions();
const ReportDefinition* findReport(const QString& window);

// The report's rows as the server gives them (values typed as their columns).
struct ReportRows {
    QStringList columns;
    QList<QVariantList> rows;
};

// Runs a report's SQL on the report service; how depends on the caller (the
// window's dataset, the command line's connection).
using ReportQuery = std::function<ReportRows(const QString& provider, const QString& sql)>;

// Every row of a query on the report service through a connection.
// The first packet holds firstPacket rows (a window's dataset asks 50), the
// rest is fetched at once.
ReportQuery queryOver(wire::Connection& connection, qint64 firstPacket = -1);

struct ReportRunner {
    ReportQuery query;
    // The first value of the first row of a lookup (through the report's provider), or null.
    QVariant lookup(const ReportDefinition& report, const QString& sql) const;
};

// What a report shows: its rows (calculated label fields filled in), the
// sum of every numeric field, its value labels (caption and text in the
// field's display format) and its heading.
struct ReportResult {
    ReportRows rows;
    QVariantMap totals;
    QList<QPair<QString, QString>> labels;
    QList<QPair<QString, QString>> heading;
};

// The heading and rows of a report; throws what the query throws.
ReportResult runReport(const ReportDefinition& report, const Conditions& conditions, const ReportQuery& query);
// The totals and value labels of rows (after 查找 or 全部 as after opening).
void addTotals(const ReportDefinition& report, ReportResult& result);
// The captions of a report's value labels in their order: the balances'
// opening labels, the sums, the closing labels.
QStringList ValueLabelCaptions(const ReportDefinition& report);
// Each row's running balance of every column from the openings; the value
// labels of the openings and closings (closing = opening + plus − minus over
// the rows) replace those in result.labels. Row order as given.
QList<QList<double>> RunningBalances(const ReportDefinition& report, const ReportRows& rows,
                                     const QList<double>& opening);
void addBalanceLabels(const ReportDefinition& report, ReportResult& result, const QList<double>& opening);
// The conditions a summary row's drill-down gives the detail: the summary's,
// narrowed by the row's key as the drill-down says, else with the key as the
// subject (a text as its name, '' the empty salesman; a number as its ID).
Conditions DrilledConditions(const ReportDefinition& summary, Conditions conditions, const QVariant& key);

// The condition line of a summary window: its heading's pairs joined.
QString conditionLine(const ReportResult& result);

// The sum of a field over rows: 0 over no rows.
double fieldSum(const ReportRows& rows, const QString& field);

// A value in the field's display format ("#,0.00" → "1,234.50"); a rate
// with "%" after it; texts as they are.
QString displayText(const ReportField& field, const QVariant& value);

// A text subject as a quoted literal of the client's dialect, quotes doubled.
QString quoted(const QString& text);

} // namespace sylvar::client::reports
