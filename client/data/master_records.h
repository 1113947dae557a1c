#pragma once
// Single rows of the master data as dialogs and lists look them up: the name
// of a row, whether another row holds a value already, the next serial of a
// numbered list, the warehouse and price kind a new document proposes, the
// balances the server keeps, and the customer card.
//
// Table and column names are the callers' own identifiers; values always go
// as parameters.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace sylvar::client {

// The name (MC) of the table's row with the ID; "" when there is none.
QString RecordName(const QString& table, qint64 id);

// Whether a row of the table other than exceptId holds the value in the column.
bool AnotherRowHolds(const QString& table, const QString& column, const QString& value, qint64 exceptId);

// The serial a new row of a numbered list takes: one above the largest in the
// column, 1 for an empty table.
qint64 NextSerial(const QString& table, const QString& column);

// The warehouse and price kind first in their lists (smallest XH); 0 when none.
qint64 FirstWarehouseId();
qint64 FirstPriceKindId();

// The values the server keeps for a row, as it has them now; empty without
// the row. An account's balance: QMJE.
QVariantList AccountBalance(const QVariant& account);
// A customer's (table KH) or supplier's (GYS) balance and the debt net of the
// advance: QMJE, QMJE - YXJE.
QVariantList PartnerBalance(const QString& table, const QVariant& partner);

// Every goods category's name (HPLB.MC), in the order entered.
QStringList GoodsCategoryNames();

// The customer's full name, address, telephone, tax number, bank and bank
// account, by their columns QC, DZ, DH, NSH, KHYH and YHZH; empty when there
// is no such customer.
QVariantMap CustomerCard(qint64 customer);

} // namespace sylvar::client
