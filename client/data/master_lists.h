#pragma once
// The queries of the master-data lists that offer a status choice (查看方式):
// goods, customers, suppliers and employees, with the names and texts their
// grids show beside the table's own columns.

#include <QString>

namespace sylvar::client {

// Which rows a list shows: those in use (for employees: still employed), those
// out of use (已离职), or all.
enum class RecordStatus { Active, Inactive, All };

// Goods (HP) by code, with the category's name, the total stock (aZKCL) and
// the attribute as text.
QString GoodsListQuery(RecordStatus status);
// The goods lookup's list: the goods in use, as the list shows them, with
// their own ID as Tmp.
QString GoodsLookupQuery();
// The goods of the lines of one other-stock-change document (code aBH, name
// aPM, unit aDW), for the picker of its return process.
QString StockChangeGoodsQuery(qint64 documentId);
// Customers (KH) by code, with the region's name and the debt net of the
// advance (aSJJE).
QString CustomerListQuery(RecordStatus status);
// Suppliers (GYS) by code, with the debt net of the advance (aSJJE).
QString SupplierListQuery(RecordStatus status);
// Employees (YG) by code, with the department's and category's names and the
// yes/no and coded columns as text.
QString EmployeeListQuery(RecordStatus status);

} // namespace sylvar::client
