#pragma once
// What the report definitions are written with: the shared SQL pieces and
// headings, for the files that declare the reports of one family.

#include "client/reports/definitions.h"

namespace sylvar::client::reports::building {

using Heading = QList<QPair<QString, QString>>;

// The amount of a sales or purchase line: SL1 × DJ × NSL / 100.
QString lineAmount(const QString& alias);
// An amount rounded to two decimals, as detail rows show a line's.
QString rounded(const QString& amount);
// The period as the condition line and the headings write it: "S 至 E".
QString period(const Conditions& c);
// The first value of a lookup through the report's provider, as text.
QString lookUp(const ReportRunner& run, const QString& window, const QString& sql);

inline QString latin(const char* text) {
    return QString::fromLatin1(text);
}
inline QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A report named as its window, menu item and dataset name it ("KhXsHz":
// frmBbKhXsHz, mnuBbKhXsHz, KhXsHz); another menu item where given.
ReportDefinition named(const QString& name, const char* caption, ReportKind kind, ConditionKind condition,
                       const QString& menu = {});

// A summary's condition line: "统计日期:" and the period.
Heading periodHeading(const Conditions& c);
// A party's code and name (KH or GYS by the subject's ID) under the captions given.
Heading partyHeading(const char* table, const char* codeCaption, const char* nameCaption, const QString& window,
                     const Conditions& c, const ReportRunner& run);
// The subject good's code, name and unit.
Heading goodsHeading(const QString& window, const Conditions& c, const ReportRunner& run);

// The twelve months of a year as rows of YF (1 to 12): every month is listed
// when the figures are joined to it.
QString MonthsSource();

// The sales and purchase reports.
QList<ReportDefinition> tradeReports();
// The receivable and payable reports.
QList<ReportDefinition> ledgerReports();
// The stock ledgers.
QList<ReportDefinition> stockReports();

} // namespace sylvar::client::reports::building
