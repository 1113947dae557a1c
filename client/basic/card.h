#pragma once
// The read-only cards a document opens for one record (a customer, a transfer):
// captions and values as plain labels, and 关闭.

#include <QList>
#include <QString>

#include <utility>

class QDialog;
class QLabel;

namespace sylvar::client {

// Lays out the dialog as a card of (caption, value) rows with a 关闭 button
// (btnClose) under them, fixed to its size; the value labels, in row order,
// named by `names` where given.
QList<QLabel*> BuildCard(QDialog* dialog, const QList<std::pair<QString, QString>>& rows,
                         const QStringList& names = {});

} // namespace sylvar::client
