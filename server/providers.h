#pragma once
// The provider catalogue: every named data provider the server offers, with
// its base table, default command (client dialect), the columns that find a
// row when changes are applied, and how its columns may be written.

#include "store/catalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sylvar::server {

enum class Service { Main, Report };

enum class ProviderKind {
    Table,   // rows of one base table; changes are applied to it
    View,    // read-only rows; the client sends the command
    Scratch, // any statement or query the client sends (pTmp, pTmpf, pTmpl)
    Report,  // read-only report rows; a command text is required
};

// How the row to change or delete is found when a batch is applied.
enum class KeyMatch {
    KeyColumns,        // by the key columns' old values
    KeyAndChangedOld,  // by the key and the old values of the columns the client changed
};

struct Provider {
    QString name;    // "pKh"
    QString dataset; // "Kh": the name without the leading "p"
    Service service = Service::Main;
    ProviderKind kind = ProviderKind::Table;
    QString table;          // base table, for Table providers
    QString defaultCommand; // empty: the client must send a command
    QStringList key;        // columns that find a row
    KeyMatch keyMatch = KeyMatch::KeyColumns;
    bool hasPostingRule = false;

    const store::Table* baseTable() const;
    // A column the client may write through this provider: a column of the
    // base table, not derived ("a…" columns are not in the table) and not a
    // server-kept balance.
    bool isEditable(const QString& column) const;
};

const QList<Provider>& providers();
// The provider of that name on the service (exact name, as clients spell it).
const Provider* findProvider(Service service, const QString& name);
// The provider whose dataset has that name (for filters set by dataset name).
const Provider* findProviderByDataset(Service service, const QString& dataset);

} // namespace sylvar::server
