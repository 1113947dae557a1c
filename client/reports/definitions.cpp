/*
 * Builds the report catalogue and runs its reports. One list describes each dataset's columns
 * (label, width, number format, hidden or blank-on-zero); another list, assembled from the
 * building functions, describes the reports, and each report names its dataset. Both lists are
 * function-local statics built on first use and looked up by name, case-insensitively. runReport
 * first asks the report for its heading and SQL and runs that SQL through a ReportQuery, which
 * queryOver builds over a wire connection. It then copies label fields, sums the numeric columns
 * and adds running balances with their labels. LastConditions holds the one Conditions value that
 * a condition window writes and a report window reads.
 */
#include "client/reports/definitions.h"

#include "client/reports/building.h"

#include "client/data/format.h"
#include "client/reports/sources.h"
#include "common/values.h"
#include "wire/connection.h"

#include <algorithm>
#include <stdexcept>

namespace sylvar::client::reports {

namespace {

// A field with a non-empty format counts as numeric: addTotals sums it, blankZeros blanks its
// zeros, and displayText renders it through FormatFloat with this pattern.
const QString kAmount = QStringLiteral("#,0.00");
const QString kQuantity = QStringLiteral("#,0.###");
const QString kRate = QStringLiteral("0.#");

using Fields = QList<ReportField>;

// The width a label takes in characters: a Chinese character counts two.
int labelWidth(const QString& label) {
    // Any code point of 0x80 or above counts two, not only Chinese. For example, "数量" gives 4 and
    // "Ab中" gives 1 + 1 + 2 = 4.
    int width = 0;
    for (const QChar c : label)
        width += c.unicode() < 0x80 ? 1 : 2;
    return width;
}

// A plain column has no format, so it is never summed and displayText shows its value's own text.
ReportField text(const char* name, const char* label, int width) {
    return {QString::fromLatin1(name), QString::fromUtf8(label), width, {}, false};
}
ReportField date(const char* name, const char* label) {
    return text(name, label, 10);
}
// Amounts and quantities are at least as wide as their label.
ReportField amount(const char* name, const char* label, bool hidden = false) {
    const QString caption = QString::fromUtf8(label);
    return {QString::fromLatin1(name), caption, std::max(12, labelWidth(caption)), kAmount, hidden};
}
// "数量" measures 4 and gets the minimum of 10; "本期收入数量" measures 12 and gets 12.
ReportField quantity(const char* name, const char* label) {
    const QString caption = QString::fromUtf8(label);
    return {QString::fromLatin1(name), caption, std::max(10, labelWidth(caption)), kQuantity, false};
}
// The width is fixed at 6. A field named NSL also gets "%" appended by displayText, so 90 shows as
// "90%".
ReportField rate(const char* name, const char* label) {
    return {QString::fromLatin1(name), QString::fromUtf8(label), 6, kRate, false};
}
// A hidden column's label is its own field name; it still carries its width and no format.
ReportField hidden(const char* name) {
    return {QString::fromLatin1(name), QString::fromLatin1(name), 6, {}, true};
}

// The amount, tax and sum with tax of a sales or purchase report; documents
// carry no tax, so the last two are hidden.
Fields taxed(const char* amountLabel, const char* taxLabel) {
    return {amount("JEA", amountLabel), amount("JEB", taxLabel, true), amount("JEC", "价税合计", true)};
}

// The type, document and date that open a sales or purchase row's document.
Fields document() {
    return {text("LX", "类型", 8), hidden("ZBID"), date("RQ", "开单日期"), text("DJBH", "单号", 12)};
}

// The eight ageing buckets (titled at run time, here by the default bounds) and their sum.
Fields buckets() {
    // These labels match what AgeingBucketTitle gives for DefaultAgeingBounds; the windows' own
    // bounds can retitle them at run time.
    return {amount("TS1", "1至30天"),    amount("TS2", "31至60天"),   amount("TS3", "61至90天"),
            amount("TS4", "91至180天"),  amount("TS5", "181至270天"), amount("TS6", "271至365天"),
            amount("TS7", "366至730天"), amount("TS8", "730天以上"),  amount("HJ", "合计")};
}

// A label field the chart reads: a copy of the named field of the same row.
bool isLabelCopy(const QString& field) {
    // runReport fills a field with one of these names from the field named without its first
    // letter: cMC from MC, cPM from PM, cYWY from YWY.
    return field == QLatin1String("cMC") || field == QLatin1String("cPM") || field == QLatin1String("cYWY");
}

// The stock ledgers show an empty cell for a quantity or amount of 0.
ReportDataset blankZeros(ReportDataset d) {
    // Only numeric fields get blankZero; text fields keep theirs. The dataset is taken by value
    // and returned changed.
    for (ReportField& f : d.fields)
        f.blankZero = !f.format.isEmpty();
    return d;
}

// Datasets are found by name with the first case-insensitive match, so each name must be unique. A
// third element, as in ZlFxt, sets the dataset's provider.
QList<ReportDataset> datasets() {
    const ReportField customerCode = text("BH", "客户编号", 10), customerName = text("MC", "客户名称", 24);
    const ReportField supplierCode = text("BH", "供应商编号", 10),
                      supplierName = text("MC", "供应商名称", 24);
    const ReportField goodsCode = text("BH", "货品编号", 10), goodsName = text("PM", "货品名称", 20),
                      goodsSpec = text("PM", "品名规格", 24), unit = text("DW", "计量单位", 8);
    const ReportField number = text("DJBH", "单号", 12), remark = text("BZ", "备注", 30);
    const ReportField salesman = text("YWY", "业务员", 10);
    const ReportField sl = quantity("SL", "数量"), dj = quantity("DJ", "单价"), nsl = rate("NSL", "折扣");
    const Fields sales = taxed("销售金额", "销售税额"), purchase = taxed("进货金额", "进货税额");
    const Fields margin = {amount("JEA", "销售金额"), amount("CBJE", "销售成本"), amount("LRJE", "销售毛利")};
    const ReportField stockKind = text("LX", "类型", 22); // up to "其它库存变动-退还增加"
    // Overdue and due-soon credit documents: number, party, due date and what is still open.
    const auto due = [](const char* numberLabel, const ReportField& code, const ReportField& name,
                        const Fields& owed) {
        // Every due list shares the same column order: hidden ID, number, party code and name, due
        // date, then the three owed amounts.
        return Fields{hidden("ID"), text("DJBH", numberLabel, 12), code, name, date("XDRQ", "限定日期")} +
               owed;
    };
    const Fields receivable = {amount("JE", "应收金额"), amount("YSJE", "已收金额"),
                               amount("MSJE", "未收金额")};
    const Fields payable = {amount("JE", "应付金额"), amount("YFJE", "已付金额"), amount("MFJE", "未付金额")};
    return {
        // ---- sales
        {QStringLiteral("KhXsHz"),
         {hidden("ID"), text("BH", "客户编号", 10), text("MC", "客户名称", 24), amount("JEA", "销售金额"),
          amount("JEB", "销售税额", true), amount("JEC", "价税合计", true), hidden("cMC")}},
        {QStringLiteral("KhXsMx"),
         {text("LX", "类型", 8), hidden("ZBID"), text("RQ", "开单日期", 10), text("DJBH", "单号", 12),
          text("BH", "货品编号", 10), text("PM", "货品名称", 20), text("DW", "计量单位", 8), quantity("SL", "数量"),
          quantity("DJ", "单价"), rate("NSL", "折扣"), amount("JEA", "销售金额"), amount("JEB", "销售税额", true),
          amount("JEC", "价税合计", true)}},
        {QStringLiteral("HpXsHz"),
         Fields{hidden("ID"), goodsCode, goodsSpec, unit, sl} + sales + Fields{hidden("cPM")}},
        {QStringLiteral("HpXsMx"), document() + Fields{customerCode, customerName, sl, dj, nsl} + sales},
        {QStringLiteral("YwyXsHz"), Fields{salesman} + sales + Fields{hidden("cYWY")}},
        {QStringLiteral("YwyXsMx"), document() + Fields{customerCode, customerName} + sales},
        {QStringLiteral("DqXsHz"), Fields{text("MC", "地区", 20)} + sales + Fields{hidden("cMC")}},
        {QStringLiteral("DqXsMx"), document() + Fields{customerCode, customerName} + sales},
        {QStringLiteral("HplbXsHz"), Fields{text("MC", "货品类别", 20)} + sales + Fields{hidden("cMC")}},
        {QStringLiteral("HplbXsMx"), document() +
                                         Fields{text("KHBH", "客户编号", 10), text("KHMC", "客户名称", 24),
                                                goodsCode, goodsName, unit, sl, dj, nsl} +
                                         sales},
        {QStringLiteral("HpXsMlHz"),
         Fields{hidden("ID"), goodsCode, goodsSpec, unit} + margin + Fields{hidden("cPM")}},
        {QStringLiteral("HpXsMlMx"),
         document() + Fields{customerCode, customerName, sl, dj, nsl, quantity("CBDJ", "成本单价")} + margin},
        {QStringLiteral("XsMlAdjs"), document() + Fields{customerCode, customerName} + margin},
        {QStringLiteral("YwyYjtj"),
         {salesman, amount("XSJE", "销售金额"), amount("THJE", "退货金额"), amount("YSJE", "已收回金额"),
          amount("MSJE", "未收回金额")}},
        {QStringLiteral("XsddQk"),
         {hidden("ID"), date("RQ", "开单日期"), number, customerCode, customerName, amount("JE", "金额"),
          text("DDZT", "执行情况", 8)}},
        {QStringLiteral("XsMsdj"),
         {hidden("ID"), date("RQ", "开单日期"), number, customerCode, customerName, amount("JEA", "开单金额"),
          amount("JEB", "已收金额"), amount("JEC", "欠款金额")}},
        {QStringLiteral("XsMlNb"), Fields{text("YF", "月份", 6)} + margin},
        {QStringLiteral("XsMlNbMx"),
         document() + Fields{goodsCode, goodsName, unit, sl, dj, quantity("CBDJ", "成本单价")} + margin},
        // ---- purchases
        {QStringLiteral("GysGhHz"),
         Fields{hidden("ID"), supplierCode, supplierName} + purchase + Fields{hidden("cMC")}},
        {QStringLiteral("GysGhMx"), document() + Fields{goodsCode, goodsName, unit, sl, dj, nsl} + purchase},
        {QStringLiteral("HpCgHz"),
         Fields{hidden("ID"), goodsCode, goodsSpec, unit, sl} + purchase + Fields{hidden("cPM")}},
        {QStringLiteral("HpCgMx"), document() + Fields{supplierCode, supplierName, sl, dj, nsl} + purchase},
        {QStringLiteral("YwyCgHz"), Fields{salesman} + purchase + Fields{hidden("cYWY")}},
        {QStringLiteral("YwyCgMx"), document() + Fields{supplierCode, supplierName} + purchase},
        {QStringLiteral("CgddQk"),
         {hidden("ID"), date("RQ", "开单日期"), number, supplierCode, supplierName, amount("JE", "金额"),
          text("DDZT", "执行情况", 8)}},
        {QStringLiteral("CgMfDj"),
         {hidden("ID"), date("RQ", "开单日期"), number, supplierCode, supplierName, amount("JEA", "开单金额"),
          amount("JEB", "已付金额"), amount("JEC", "欠款金额")}},
        // ---- stock
        blankZeros({QStringLiteral("CkkcMx"),
         {stockKind, hidden("ZBID"), date("RQ", "记帐日期"), number, text("MC1", "名称", 24),
          quantity("DJ1", "单价"), quantity("SLA", "收入数量"), amount("JEA", "收入金额"),
          quantity("SLB", "发出数量"), amount("JEB", "发出金额"), quantity("JYSL", "结余数量"),
          amount("JYJE", "结余金额")}}),
        blankZeros({QStringLiteral("CkkcHz"),
         {hidden("ID"), goodsCode, goodsSpec, unit, quantity("SLA", "期初数量"), amount("JEA", "期初金额"),
          quantity("SLB", "本期收入数量"), amount("JEB", "本期收入金额"), quantity("SLC", "本期发出数量"),
          amount("JEC", "本期发出金额"), quantity("SLD", "期末数量"), amount("JED", "期末金额")}}),
        // one more column per warehouse at run time
        {QStringLiteral("HpCwb"),
         {text("BH", "编号", 13), text("HPLBMC", "类别", 13), text("PM", "品名规格", 33),
          text("DW", "单位", 6), quantity("ZKCL", "总库存量")}},
        // ---- receivables and payables
        {QStringLiteral("YfkZb"),
         {hidden("ID"), supplierCode, supplierName, amount("JEA", "期初余额"),
          amount("JEB", "本期应付款发生数"), amount("JEC", "本期付款发生数"), amount("JED", "期末余额")}},
        {QStringLiteral("YfkZlfx"), Fields{hidden("ID"), supplierCode, supplierName} + buckets()},
        {QStringLiteral("YskZb"),
         {hidden("ID"), customerCode, customerName, amount("JEA", "期初余额"),
          amount("JEB", "本期应收款发生数"), amount("JEC", "本期收款发生数"), amount("JED", "期末余额")}},
        {QStringLiteral("YskZlfx"), Fields{hidden("ID"), customerCode, customerName} + buckets()},
        {QStringLiteral("YskMx"),
         {hidden("ZBID"), date("RQ", "记帐日期"), text("LX", "业务类型", 8), number,
          amount("JEA", "应收金额"), amount("JEB", "收款金额"), amount("JYJE", "期末结余金额")}},
        {QStringLiteral("YfkMx"),
         {hidden("ZBID"), date("RQ", "记帐日期"), text("LX", "业务类型", 8), number,
          amount("JEA", "应付金额"), amount("JEB", "付款金额"), amount("JYJE", "期末结余金额")}},
        {QStringLiteral("YskZlMx"),
         {hidden("ZBID"), date("RQ", "开单日期"), text("TS", "距今天数", 8), number,
          amount("JEA", "销售金额"), amount("JEB", "已收金额"), amount("JEC", "未收金额")}},
        {QStringLiteral("YfkZlMx"),
         {hidden("ZBID"), date("RQ", "开单日期"), text("TS", "距今天数", 8), number,
          amount("JEA", "进货金额"), amount("JEB", "已付金额"), amount("JEC", "未付金额")}},
        // ---- journals
        {QStringLiteral("RqLsz"),
         {text("LX", "类型", 8), hidden("ID"), date("RQ", "开单日期"), number, text("MC1", "名称", 24),
          amount("JE", "金额"), remark}},
        {QStringLiteral("GysLsz"),
         {text("LX", "类型", 8), hidden("ID"), date("RQ", "开单日期"), number, amount("JE", "金额"), remark}},
        {QStringLiteral("KhLsz"),
         {text("LX", "类型", 8), hidden("ID"), date("RQ", "开单日期"), number, amount("JE", "金额"), remark}},
        {QStringLiteral("SzLsz"),
         {text("LX", "类型", 8), text("ZHMC", "收款去向/付款来源", 20), date("RQ", "开单日期"), hidden("ID"),
          number, text("SFKFSMC", "收款/付款方式", 14), amount("JEA", "收入金额"), amount("JEB", "支出金额"),
          remark}},
        {QStringLiteral("CkLsz"),
         {hidden("ZBID"), stockKind, date("RQ", "开单日期"), number, goodsCode, goodsSpec, unit,
          quantity("SL1", "数量"), quantity("DJ1", "单价"), amount("JE1", "金额")}},
        // ---- cash, income and expenses, profit
        {QStringLiteral("YyqkHz"), {}}, // read by no report: no fields
        {QStringLiteral("SzHz"),
         {hidden("ID"), text("BH", "编号", 10), text("MC", "收入支出类别名称", 20), amount("JEA", "收入金额"),
          amount("JEB", "支出金额")}},
        {QStringLiteral("XjyhHz"),
         {hidden("ID"), text("MC", "帐户名称", 20), text("YHZH", "银行帐号", 20), amount("JEA", "期初结余"),
          amount("JEB", "本期收入"), amount("JEC", "本期支出"), amount("JED", "期末结余")}},
        {QStringLiteral("SzMx"),
         {hidden("ZBID"), date("RQ", "记帐日期"), text("LX", "业务类型", 8), number,
          amount("JEA", "收入金额"), amount("JEB", "支出金额")}},
        {QStringLiteral("XjyhMx"),
         {hidden("ID"), date("RQ", "记帐日期"), text("LX", "业务类型", 8), number, amount("JEA", "收入金额"),
          amount("JEB", "支出金额"), amount("JYJE", "余额")}},
        {QStringLiteral("Yylrb"),
         Fields{text("YF", "月份", 6)} + margin +
             Fields{amount("SRJE", "其它收入"), amount("FYJE", "费用开支"), amount("YYLR", "营业利润")}},
        // ---- due and overdue
        {QStringLiteral("JdqYsk"), due("销售单号", customerCode, customerName, receivable)},
        {QStringLiteral("CqYsk"), due("销售单号", customerCode, customerName, receivable)},
        {QStringLiteral("JdqYfk"), due("采购单号", supplierCode, supplierName, payable)},
        {QStringLiteral("CqYfk"), due("采购单号", supplierCode, supplierName, payable)},
        // the ageing chart: a bucket's title and open amount
        {QStringLiteral("ZlFxt"),
         {text("MC", "名称", 20), hidden("cMC"), amount("JE", "金额")},
         QStringLiteral("pFxt")},
    };
}

// findReport returns the first match, so if a window name repeats, the trade reports win over the
// ledger reports, and those over the stock reports.
QList<ReportDefinition> definitions() {
    return building::tradeReports() + building::ledgerReports() + building::stockReports();
}

} // namespace

namespace building {

QString lineAmount(const QString& alias) {
    // NSL is a percentage. For example, SL1 = 2, DJ = 10 and NSL = 90 give 2 × 10 × 90 / 100 = 18.
    return QStringLiteral("%1.SL1 * %1.DJ * %1.NSL / 100").arg(alias);
}

QString rounded(const QString& amount) {
    // Wraps the SQL expression so the query formats it to two decimals and reads it back as a
    // number, which rounds the amount inside the query.
    return QStringLiteral("val(format(%1, '0.00'))").arg(amount);
}

QString period(const Conditions& c) {
    // Gives the two dates as DateText renders them, joined by " 至 ".
    return DateText(c.start) + QStringLiteral(" 至 ") + DateText(c.end);
}

QString lookUp(const ReportRunner& run, const QString& window, const QString& sql) {
    // Runs sql through the provider of the dataset of the report registered under window, and
    // returns the first cell of the first row as text. window must name a report, because
    // findReport's result is dereferenced unchecked.
    return run.lookup(*findReport(window), sql).toString();
}

ReportDefinition named(const QString& name, const char* caption, ReportKind kind, ConditionKind condition,
                       const QString& menu) {
    // For example, named("KhXsHz", …) with an empty menu gives window frmBbKhXsHz, menu
    // mnuBbKhXsHz and dataset KhXsHz.
    ReportDefinition r;
    r.window = QStringLiteral("frmBb") + name;
    r.caption = utf8(caption);
    r.menu = menu.isEmpty() ? QStringLiteral("mnuBb") + name : menu;
    r.dataset = name;
    r.kind = kind;
    r.condition = condition;
    return r;
}

Heading periodHeading(const Conditions& c) {
    return {{QStringLiteral("统计日期:"), period(c)}};
}

Heading partyHeading(const char* table, const char* codeCaption, const char* nameCaption, const QString& window,
                     const Conditions& c, const ReportRunner& run) {
    // Both lookups select from the named table by the subject's ID. If no row matches, lookup
    // gives a null value and the heading shows its text.
    const QString where = QStringLiteral(" from %1 where ID = %2").arg(latin(table)).arg(c.subjectId);
    return {{utf8(codeCaption), lookUp(run, window, QStringLiteral("select BH") + where)},
            {utf8(nameCaption), lookUp(run, window, QStringLiteral("select MC") + where)}};
}

Heading goodsHeading(const QString& window, const Conditions& c, const ReportRunner& run) {
    // Takes the goods' code, name and unit in three separate queries on HP by the subject's ID.
    const QString where = QStringLiteral(" from HP where ID = %1").arg(c.subjectId);
    return {{QStringLiteral("货品编号:"), lookUp(run, window, QStringLiteral("select BH") + where)},
            {QStringLiteral("货品名称:"), lookUp(run, window, QStringLiteral("select PM") + where)},
            {QStringLiteral("计量单位:"), lookUp(run, window, QStringLiteral("select DW") + where)}};
}

QString MonthsSource() {
    // Yields twelve one-row selects joined by union all ("select 1 as YF union all select 2 as YF
    // …" up to 12), one row per month for the monthly reports to join on.
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months.append(QStringLiteral("select %1 as YF").arg(m));
    return months.join(QStringLiteral(" union all "));
}

} // namespace building

const QList<int>& DefaultAgeingBounds() {
    // These are the upper bounds in days of the first seven buckets; the eighth bucket is
    // everything above 730.
    static const QList<int> bounds = {30, 60, 90, 180, 270, 365, 730};
    return bounds;
}

QString AgeingBucketTitle(const QList<int>& boundsIn, int k, bool heading) {
    // Any list that does not hold exactly seven bounds falls back to the defaults. k runs from 1
    // to 8, and the lower end of bucket k is one above bound k - 1. For example, k = 1 gives
    // "1至30天", k = 3 gives 60 + 1 to 90, so "61至90天", and k = 8 gives "730天以上". heading appends
    // ':'.
    const QList<int>& bounds = boundsIn.size() == 7 ? boundsIn : DefaultAgeingBounds();
    const QString title = k >= 8 ? QStringLiteral("%1天以上").arg(bounds[6])
                                 : QStringLiteral("%1至%2天").arg(k == 1 ? 1 : bounds[k - 2] + 1).arg(bounds[k - 1]);
    return heading ? title + u':' : title;
}

Conditions& LastConditions() {
    // A single instance, created on first call and shared by every caller. It keeps whatever the
    // last accepted condition window wrote until the next one overwrites it.
    static Conditions last;
    return last;
}

// The name match ignores case and the first match wins; null when the dataset has no such field.
const ReportField* ReportDataset::field(const QString& fieldName) const {
    for (const ReportField& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const QList<ReportDataset>& reportDatasets() {
    // Built once and never changed afterwards, so the pointers that findReportDataset hands out
    // stay valid for the life of the program.
    static const QList<ReportDataset> all = datasets();
    return all;
}

const ReportDataset* findReportDataset(const QString& name) {
    for (const ReportDataset& d : reportDatasets())
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

const ReportDataset& ReportDefinition::data() const {
    // An unknown dataset name throws std::logic_error instead of returning null, so every report
    // must name a dataset in the list above.
    const ReportDataset* d = findReportDataset(dataset);
    if (!d)
        throw std::logic_error("no report dataset " + dataset.toStdString());
    return *d;
}

const QList<ReportDefinition>& reportDefinitions() {
    // Like the datasets, this list is built on first use and never changed, so the pointers from
    // findReport stay valid.
    static const QList<ReportDefinition> all = definitions();
    return all;
}

const ReportDefinition* findReport(const QString& window) {
    for (const ReportDefinition& r : reportDefinitions())
        if (r.window.compare(window, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

ReportQuery queryOver(wire::Connection& connection, qint64 firstPacket) {
    // The connection is captured by reference, so it must outlive the returned query. A positive
    // firstPacket sets the first request's page size; zero or less asks for all rows at once.
    return [&connection, firstPacket](const QString& provider, const QString& sql) {
        wire::OpenRequest r;
        r.service = wire::Service::Report;
        r.provider = provider;
        r.sql = sql;
        r.packetSize = firstPacket > 0 ? firstPacket : wire::kAllRows;
        wire::OpenResult result = connection.call(r);
        ReportRows rows;
        for (const wire::Column& c : result.columns)
            rows.columns.append(c.name);
        for (const wire::Row& row : result.rows)
            rows.rows.append(row);
        // Keeps fetching the rest of the rows from the cursor, all at once, until the server
        // reports eof. A zero cursor ID also ends the loop.
        while (!result.eof && result.cursorId) {
            const wire::FetchResult more = connection.call(wire::FetchRequest{result.cursorId, wire::kAllRows});
            for (const wire::Row& row : more.rows)
                rows.rows.append(row);
            result.eof = more.eof;
        }
        return rows;
    };
}

QVariant ReportRunner::lookup(const ReportDefinition& report, const QString& sql) const {
    // Takes the first cell of the first row; an empty result or an empty first row gives a null
    // QVariant.
    const ReportRows rows = query(report.data().provider(), sql);
    return rows.rows.isEmpty() || rows.rows.first().isEmpty() ? QVariant() : rows.rows.first().first();
}

double fieldSum(const ReportRows& rows, const QString& field) {
    // A column missing from the rows sums to 0, and null cells are skipped rather than counted as
    // 0.
    const qsizetype column = rows.columns.indexOf(field);
    double sum = 0;
    if (column < 0)
        return sum;
    for (const QVariantList& row : rows.rows)
        if (!IsNullValue(row.value(column)))
            sum += row.value(column).toDouble();
    return sum;
}

QString displayText(const ReportField& field, const QVariant& value) {
    // Sales entered without a salesman are "other" sales.
    if (field.name.compare(QLatin1String("YWY"), Qt::CaseInsensitive) == 0 &&
        (IsNullValue(value) || value.toString().isEmpty()))
        return QStringLiteral("其他");
    // An empty cell comes before the zero test, and a blank-on-zero field shows 0 as empty.
    if (IsNullValue(value) || (field.blankZero && value.toDouble() == 0))
        return {};
    if (value.typeId() == QMetaType::QDate)
        return DateText(value.toDate());
    if (field.format.isEmpty())
        return value.toString();
    const QString number = FormatFloat(field.format, value.toDouble());
    return field.name.compare(QLatin1String("NSL"), Qt::CaseInsensitive) == 0 ? number + u'%' : number;
}

QString quoted(const QString& text) {
    // Doubles each single quote before wrapping the text, so O'Neil becomes 'O''Neil' for use
    // inside SQL text.
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

void addTotals(const ReportDefinition& report, ReportResult& result) {
    // Totals go to every numeric field present in the rows, except running balances, since a
    // balance does not add up. The labels go in a fixed order: opening balances, value labels,
    // then closing balances. The balance texts are left empty here for addBalanceLabels to fill.
    result.totals.clear();
    result.labels.clear();
    QStringList balances; // a running balance has no sum
    for (const RunningBalance& b : report.balances.columns)
        balances.append(b.field);
    for (const ReportField& f : report.data().fields)
        if (!f.format.isEmpty() && result.rows.columns.contains(f.name) && !balances.contains(f.name))
            result.totals.insert(f.name, fieldSum(result.rows, f.name));
    for (const RunningBalance& b : report.balances.columns)
        if (!b.openingLabel.isEmpty())
            result.labels.append({b.openingLabel, QString()});
    for (const ValueLabel& l : report.labels) {
        const ReportField* f = report.data().field(l.field);
        const double sum = fieldSum(result.rows, l.field);
        // A caption whose field is not in the dataset still shows its sum, as plain number text.
        ReportField shown = f ? *f : ReportField{};
        shown.blankZero = false; // a total says 0
        result.labels.append({l.caption, f ? displayText(shown, sum) : ToNumberText(sum)});
    }
    for (const RunningBalance& b : report.balances.columns)
        if (!b.closingLabel.isEmpty())
            result.labels.append({b.closingLabel, QString()});
}

QStringList ValueLabelCaptions(const ReportDefinition& report) {
    // Keeps the same order as the labels made by addTotals, so a caption's position matches its
    // label.
    QStringList captions;
    for (const RunningBalance& b : report.balances.columns)
        if (!b.openingLabel.isEmpty())
            captions.append(b.openingLabel);
    for (const ValueLabel& l : report.labels)
        captions.append(l.caption);
    for (const RunningBalance& b : report.balances.columns)
        if (!b.closingLabel.isEmpty())
            captions.append(b.closingLabel);
    return captions;
}

QList<QList<double>> RunningBalances(const ReportDefinition& report, const ReportRows& rows,
                                     const QList<double>& opening) {
    QList<QList<double>> out;
    // The opening list is resized to one balance per column, so missing openings start at 0. For
    // example, an opening of 100, then a row with plus 50 and minus 20, gives 130; a next row with
    // minus 30 gives 100.
    QList<double> balance = opening;
    balance.resize(report.balances.columns.size());
    for (const QVariantList& row : rows.rows) {
        for (qsizetype i = 0; i < report.balances.columns.size(); ++i) {
            const RunningBalance& b = report.balances.columns[i];
            // A plus or minus field absent from the rows gives index -1; QList::value then returns
            // an empty QVariant, which counts as 0.
            balance[i] += row.value(rows.columns.indexOf(b.plus)).toDouble() -
                          row.value(rows.columns.indexOf(b.minus)).toDouble();
        }
        out.append(balance);
    }
    return out;
}

void addBalanceLabels(const ReportDefinition& report, ReportResult& result, const QList<double>& opening) {
    // Balances before and after the period read "#,0.00", quantities too.
    const auto amount = [](const QString&, double value) {
        return FormatFloat(QStringLiteral("#,0.00"), value);
    };
    for (qsizetype i = 0; i < report.balances.columns.size(); ++i) {
        const RunningBalance& b = report.balances.columns[i];
        const double start = opening.value(i);
        // Computed from the column sums, so the closing value equals the last running balance, or
        // the opening value when there are no rows.
        const double end = start + fieldSum(result.rows, b.plus) - fieldSum(result.rows, b.minus);
        for (auto& [caption, text] : result.labels) {
            // Labels are matched by caption, so each balance's opening and closing captions must
            // differ from every other label's.
            if (caption == b.openingLabel)
                text = amount(b.field, start);
            else if (caption == b.closingLabel)
                text = amount(b.field, end);
        }
    }
}

ReportResult runReport(const ReportDefinition& report, const Conditions& conditions, const ReportQuery& query) {
    // The order of steps matters. Totals are taken before the balance columns are appended, and
    // addBalanceLabels needs the empty balance labels that addTotals leaves.
    const ReportRunner runner{query};
    ReportResult result;
    // A report without a heading function gets an empty heading.
    result.heading = report.heading ? report.heading(conditions, runner) : QList<QPair<QString, QString>>{};
    result.rows = query(report.data().provider(), report.sql(conditions));
    // The chart's label fields copy MC, PM or YWY of the same row.
    for (const ReportField& f : report.data().fields) {
        if (!isLabelCopy(f.name) || result.rows.columns.contains(f.name))
            continue;
        // For example, cYWY reads YWY of the same row through YWY's displayText, so a row with no
        // salesman gets "其他". If the source column is absent, the copy is null; if the dataset
        // lacks the source field, the raw value is copied.
        const qsizetype from = result.rows.columns.indexOf(f.name.mid(1));
        const ReportField* source = report.data().field(f.name.mid(1));
        result.rows.columns.append(f.name);
        for (QVariantList& row : result.rows.rows)
            row.append(from < 0 ? QVariant() : source ? QVariant(displayText(*source, row.value(from))) : row.value(from));
    }
    addTotals(report, result);
    if (!report.balances.columns.isEmpty()) {
        const QList<double> opening = report.balances.opening(conditions, runner);
        const QList<QList<double>> balances = RunningBalances(report, result.rows, opening);
        for (qsizetype i = 0; i < report.balances.columns.size(); ++i) {
            const QString& field = report.balances.columns[i].field;
            qsizetype at = result.rows.columns.indexOf(field);
            // A balance column not returned by the query is appended at the end. Each row is then
            // lengthened to the new column count before the balance is set.
            if (at < 0) {
                result.rows.columns.append(field);
                at = result.rows.columns.size() - 1;
            }
            for (qsizetype r = 0; r < result.rows.rows.size(); ++r) {
                QVariantList& row = result.rows.rows[r];
                row.resize(result.rows.columns.size());
                row[at] = balances[r][i];
            }
        }
        addBalanceLabels(report, result, opening);
    }
    return result;
}

Conditions DrilledConditions(const ReportDefinition& summary, Conditions conditions, const QVariant& key) {
    // A report's own narrow function decides first. Otherwise a text key selects by name (as for
    // salesman or region lists) and any other key by ID. The caller's conditions are copied, so
    // they stay unchanged.
    if (summary.drill.narrow)
        summary.drill.narrow(conditions, key);
    else if (key.typeId() == QMetaType::QString)
        conditions.subjectName = key.toString();
    else
        conditions.subjectId = key.toLongLong();
    return conditions;
}

QString conditionLine(const ReportResult& result) {
    QStringList parts;
    // Each heading pair becomes "caption value", or the caption alone when the value is empty, and
    // the pairs are joined by two spaces, as in "统计日期: start 至 end".
    for (const auto& [caption, value] : result.heading)
        parts.append(value.isEmpty() ? caption : caption + u' ' + value);
    return parts.join(QStringLiteral("  "));
}

} // namespace sylvar::client::reports
