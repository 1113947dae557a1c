#include "client/reports/definitions.h"

#include "client/data/format.h"
#include "client/reports/sources.h"
#include "common/values.h"
#include "wire/connection.h"

#include <stdexcept>

namespace sylvar::client::reports {

namespace {

const QString kAmount = QStringLiteral("#,0.00");
const QString kQuantity = QStringLiteral("#,0.###");
const QString kRate = QStringLiteral("0.#");

ReportField text(const char* name, const char* label, int width) {
    return {QString::fromLatin1(name), QString::fromUtf8(label), width, {}, false};
}
ReportField amount(const char* name, const char* label, bool hidden = false) {
    return {QString::fromLatin1(name), QString::fromUtf8(label), 12, kAmount, hidden};
}
ReportField quantity(const char* name, const char* label) {
    return {QString::fromLatin1(name), QString::fromUtf8(label), 10, kQuantity, false};
}
ReportField rate(const char* name, const char* label) {
    return {QString::fromLatin1(name), QString::fromUtf8(label), 6, kRate, false};
}
ReportField hidden(const char* name) {
    return {QString::fromLatin1(name), QString::fromLatin1(name), 6, {}, true};
}

// A label field the chart reads: a copy of the named field of the same row.
bool isLabelCopy(const QString& field) {
    return field == QLatin1String("cMC") || field == QLatin1String("cPM") || field == QLatin1String("cYWY");
}

// The amount of a sales or purchase line: SL1 × DJ × NSL / 100.
QString lineAmount(const QString& alias) {
    return QStringLiteral("%1.SL1 * %1.DJ * %1.NSL / 100").arg(alias);
}

// Detail rows show each line's amount rounded to two decimals.
QString roundedLineAmount(const QString& alias) {
    return QStringLiteral("val(format(%1, '0.00'))").arg(lineAmount(alias));
}

QString period(const Conditions& c) {
    return DateText(c.start) + QStringLiteral(" 至 ") + DateText(c.end);
}

QList<ReportDataset> datasets() {
    return {
        {QStringLiteral("KhXsHz"),
         {hidden("ID"), text("BH", "客户编号", 10), text("MC", "客户名称", 24), amount("JEA", "销售金额"),
          amount("JEB", "销售税额", true), amount("JEC", "价税合计", true), hidden("cMC")}},
        {QStringLiteral("KhXsMx"),
         {text("LX", "类型", 8), hidden("ZBID"), text("RQ", "开单日期", 10), text("DJBH", "单号", 12),
          text("BH", "货品编号", 10), text("PM", "货品名称", 20), text("DW", "计量单位", 8), quantity("SL", "数量"),
          quantity("DJ", "单价"), rate("NSL", "折扣"), amount("JEA", "销售金额"), amount("JEB", "销售税额", true),
          amount("JEC", "价税合计", true)}},
    };
}

QList<ReportDefinition> definitions() {
    QList<ReportDefinition> all;

    ReportDefinition khXsHz;
    khXsHz.window = QStringLiteral("frmBbKhXsHz");
    khXsHz.caption = QStringLiteral("客户销售汇总表");
    khXsHz.menu = QStringLiteral("mnuBbKhXsHz");
    khXsHz.dataset = QStringLiteral("KhXsHz");
    khXsHz.kind = ReportKind::Summary;
    khXsHz.condition = ConditionKind::DateRange;
    // Documents carry no tax: 销售税额 is 0 and 价税合计 the amount itself.
    khXsHz.sql = [](const Conditions& c) {
        return QStringLiteral("select K.ID, K.BH, K.MC, S.JEA, 0 as JEB, S.JEA as JEC from KH K inner join "
                              "(select X.KHID, sum(%1) as JEA from (%2) as X group by X.KHID) as S on K.ID = S.KHID "
                              "order by K.BH")
            .arg(lineAmount(QStringLiteral("X")), SalesLineSource(c.start, c.end));
    };
    khXsHz.heading = [](const Conditions& c, const ReportRunner&) {
        return QList<QPair<QString, QString>>{{QStringLiteral("统计日期:"), period(c)}};
    };
    khXsHz.drill = {DrillDown::To::Detail, QStringLiteral("frmBbKhXsMx"), QStringLiteral("ID")};
    khXsHz.chart = {ChartSpec::Kind::Pie, QStringLiteral("cMC"), QStringLiteral("JEC")};
    all.append(khXsHz);

    ReportDefinition khXsMx;
    khXsMx.window = QStringLiteral("frmBbKhXsMx");
    khXsMx.caption = QStringLiteral("客户销售明细表");
    khXsMx.menu = QStringLiteral("mnuBbKhXsMx");
    khXsMx.dataset = QStringLiteral("KhXsMx");
    khXsMx.kind = ReportKind::Detail;
    khXsMx.condition = ConditionKind::Customer;
    khXsMx.sql = [](const Conditions& c) {
        const QString jea = roundedLineAmount(QStringLiteral("X"));
        return QStringLiteral("select X.LX, X.ZBID, X.RQ, X.DJBH, H.BH, H.PM, H.DW, X.SL1 as SL, X.DJ, X.NSL, "
                              "%1 as JEA, 0 as JEB, %1 as JEC from (%2) as X inner join HP H on H.ID = X.HPID "
                              "order by X.RQ, X.DJBH")
            .arg(jea, SalesLineSource(c.start, c.end, QStringLiteral("KHID = %1").arg(c.subjectId)));
    };
    khXsMx.heading = [](const Conditions& c, const ReportRunner& run) {
        const ReportDefinition& self = *findReport(QStringLiteral("frmBbKhXsMx"));
        const QString where = QStringLiteral(" from KH where ID = %1").arg(c.subjectId);
        return QList<QPair<QString, QString>>{
            {QStringLiteral("客户编号:"), run.lookup(self, QStringLiteral("select BH") + where).toString()},
            {QStringLiteral("客户名称:"), run.lookup(self, QStringLiteral("select MC") + where).toString()},
            {QStringLiteral("查看日期:"), period(c)},
        };
    };
    khXsMx.labels = {{QStringLiteral("销售金额合计:"), QStringLiteral("JEA")}};
    khXsMx.drill = {DrillDown::To::Document, {}, {}};
    khXsMx.redType = QStringLiteral("销售退货");
    all.append(khXsMx);

    return all;
}

} // namespace

Conditions& LastConditions() {
    static Conditions last;
    return last;
}

const ReportField* ReportDataset::field(const QString& fieldName) const {
    for (const ReportField& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const QList<ReportDataset>& reportDatasets() {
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
    const ReportDataset* d = findReportDataset(dataset);
    if (!d)
        throw std::logic_error("no report dataset " + dataset.toStdString());
    return *d;
}

const QList<ReportDefinition>& reportDefinitions() {
    static const QList<ReportDefinition> all = definitions();
    return all;
}

const ReportDefinition* findReport(const QString& window) {
    for (const ReportDefinition& r : reportDefinitions())
        if (r.window.compare(window, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

ReportQuery queryOver(wire::Connection& connection) {
    return [&connection](const QString& provider, const QString& sql) {
        wire::OpenRequest r;
        r.service = wire::Service::Report;
        r.provider = provider;
        r.sql = sql;
        r.packetSize = wire::kAllRows;
        wire::OpenResult result = connection.call(r);
        ReportRows rows;
        for (const wire::Column& c : result.columns)
            rows.columns.append(c.name);
        for (const wire::Row& row : result.rows)
            rows.rows.append(row);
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
    const ReportRows rows = query(report.data().provider(), sql);
    return rows.rows.isEmpty() || rows.rows.first().isEmpty() ? QVariant() : rows.rows.first().first();
}

double fieldSum(const ReportRows& rows, const QString& field) {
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
    if (IsNullValue(value))
        return {};
    if (value.typeId() == QMetaType::QDate)
        return DateText(value.toDate());
    if (field.format.isEmpty())
        return value.toString();
    const QString number = FormatFloat(field.format, value.toDouble());
    return field.name.compare(QLatin1String("NSL"), Qt::CaseInsensitive) == 0 ? number + u'%' : number;
}

QString quoted(const QString& text) {
    QString q = text;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

void addTotals(const ReportDefinition& report, ReportResult& result) {
    result.totals.clear();
    result.labels.clear();
    for (const ReportField& f : report.data().fields)
        if (!f.format.isEmpty() && result.rows.columns.contains(f.name))
            result.totals.insert(f.name, fieldSum(result.rows, f.name));
    for (const ValueLabel& l : report.labels) {
        const ReportField* f = report.data().field(l.field);
        const double sum = fieldSum(result.rows, l.field);
        result.labels.append({l.caption, f ? displayText(*f, sum) : ToNumberText(sum)});
    }
}

ReportResult runReport(const ReportDefinition& report, const Conditions& conditions, const ReportQuery& query) {
    const ReportRunner runner{query};
    ReportResult result;
    result.heading = report.heading ? report.heading(conditions, runner) : QList<QPair<QString, QString>>{};
    result.rows = query(report.data().provider(), report.sql(conditions));
    // The chart's label fields copy MC, PM or YWY of the same row.
    for (const ReportField& f : report.data().fields) {
        if (!isLabelCopy(f.name) || result.rows.columns.contains(f.name))
            continue;
        const qsizetype from = result.rows.columns.indexOf(f.name.mid(1));
        result.rows.columns.append(f.name);
        for (QVariantList& row : result.rows.rows)
            row.append(from >= 0 ? row.value(from) : QVariant());
    }
    addTotals(report, result);
    return result;
}

QString conditionLine(const ReportResult& result) {
    QStringList parts;
    for (const auto& [caption, value] : result.heading)
        parts.append(caption + u' ' + value);
    return parts.join(QStringLiteral("  "));
}

} // namespace sylvar::client::reports
