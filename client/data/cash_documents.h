#pragma once
// What the expense and other-income documents read besides their own pair of
// datasets: their lines with the category's code and name, a category by the
// code a clerk types, a payment method's default account and the employees
// a header names.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace sylvar::client {

// The lines of one expense (FYKZ) or income (QTSR) document, with the
// category's code aBH and name aMC, in line order.
QString CashLinesQuery(const QString& lineTable, qint64 headerId);

struct Category {
    qint64 id = 0;
    QString name;
};
// The income (SRL set) or expense category of that code; none when the code
// names no category of that kind.
std::optional<Category> CategoryByCode(const QString& code, bool income);

// The default account of a payment method (0 when it has none).
qint64 MethodAccount(qint64 method);

// Every employee's name, by code: the 经办人 lists.
QStringList EmployeeNames();
// The name of the employee of that code, or "" when none has it.
QString EmployeeNameOfCode(const QString& code);

} // namespace sylvar::client

namespace sylvar::client {

// One transfer between accounts with the names of both accounts (aZCZHMC,
// aZRZHMC); empty when there is none with the ID.
QVariantMap TransferCard(qint64 transferId);

} // namespace sylvar::client
