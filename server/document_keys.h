#pragma once
// Identifiers and numbers of documents, settled when a document is saved.
//
// The client takes a new header's ID (largest + 1) and number (the day's
// highest + 1) when the document is dated, so two users entering documents of
// one kind at the same time take the same ones. The server settles them under
// the write lock, right before the row is written and posted: a header of a
// numbered kind whose ID or number another document holds gets the next free
// one, and the lines sent with it follow its new ID. The apply answer tells the
// client every value so replaced.

#include "server/apply.h"

#include <QHash>
#include <QList>
#include <QPair>

namespace sylvar::server {

// A value the server put in place of the one a client sent.
struct SettledValue {
    QString column; // as the catalogue spells it: "ID", "DJBH", "ZBID"
    QVariant value;
};

class DocumentKeys {
public:
    explicit DocumentKeys(Executor& exec) : exec_(exec) {}

    // Before the row is written, inside its savepoint. A header of a numbered
    // kind (ID > 0): on insert, a taken ID becomes the largest positive ID + 1;
    // on insert, or on a modify that changes it, a number held by another
    // document with ID > 0 becomes the next number of the kind's prefix and the
    // row's date. A line or give-back record inserted in the same request as a
    // header whose ID was replaced takes that header's new ID. The row is
    // changed in place; the values replaced are returned.
    QList<SettledValue> settle(const Provider& provider, RowChange& row);

    // After the row is written and posted: a header's new ID now counts for the
    // lines that follow it in the request. A refused header is not kept.
    void keep(const Provider& provider, const RowChange& sent, const QList<SettledValue>& settled);

private:
    QList<SettledValue> settleHeader(const store::Table& table, const QString& prefix, RowChange& row);
    QString nextNumber(const QString& table, const QString& prefix, const QDate& date);

    Executor& exec_;
    // Header table (upper case) and the ID the client sent -> the ID it got.
    QHash<QPair<QString, qint64>, qint64> movedIds_;
};

} // namespace sylvar::server
