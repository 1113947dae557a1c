#pragma once
// Goods given back against the lines of a document (退还过程 of an other stock
// change): the goods a record may name, and how the records' quantities reach
// the document's lines. Only the quantity a line has not had back moves
// stock, so these quantities are what the records are for.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace sylvar::client {

// A good of the document, as a record of its return takes it: the name, the
// unit and the price of its (first) line.
struct GiveBackGoods {
    qint64 id = 0;
    QString code;
    QString name;
    QString unit;
    double price = 0;
};
// The good of that code among the goods of the document's lines (lineTable
// "QTKCBD"); none when no line of the document names it.
std::optional<GiveBackGoods> GiveBackGoodsByCode(const QString& lineTable, qint64 headerId, const QString& code);

// A line of the document: its good and quantity, in line order.
struct GivingLine {
    qint64 goods = 0;
    double quantity = 0;
};

// What each line has had back, given each good's total over the records:
// the total spread over the good's lines in line order, each up to its own
// quantity, any excess on the good's last line; 0 (never empty) for a line
// with nothing back.
QList<double> SpreadGivenBack(const QList<GivingLine>& lines, const QHash<qint64, double>& givenBack);

// What is still to come back of each good, in the order the lines first
// name it: the good's quantity over its lines less its total over the
// records, only where that is more than nothing.
struct StillOut {
    qint64 goods = 0;
    double quantity = 0;
};
QList<StillOut> StillToGiveBack(const QList<GivingLine>& lines, const QHash<qint64, double>& givenBack);

} // namespace sylvar::client
