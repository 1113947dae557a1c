/*
 * Gives each test a fresh database that has the server's functions installed and fixture.sql
 * loaded before the connection is prepared for read-write use. rows() translates a dialect
 * statement, maps the requested column names to positions in the translation's column list, binds
 * the values by position and steps the engine's statement. Each row is checked against the
 * translation by column count and names, then its cells are rendered by cellText and joined with
 * "|".
 */
#include "fixture.h"

#include "common/values.h"
#include "server/connection.h"

namespace sylvar::sql::testing {

QString cellText(const QVariant& v) {
    // A null and an invalid variant both render as the text null.
    if (v.isNull() || !v.isValid())
        return QStringLiteral("null");
    // Doubles go through ToNumberText, so expectations are written as "12.5", "100" or "2.675".
    if (v.typeId() == QMetaType::Double)
        return ToNumberText(v.toDouble());
    return v.toString();
}

void Fixture::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    db_ = store::openDatabase(where_);
    // Functions are installed before fixture.sql runs and the connection is prepared only after
    // the script, so the load does not happen under the prepared connection.
    server::installFunctions(db_);
    QFile script(QStringLiteral(SYLVAR_TEST_DATA "/fixture.sql"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    db_.exec(QString::fromUtf8(script.readAll()));
    server::prepareConnection(db_, ConnectionAccess::ReadWrite);
}

QStringList Fixture::rows(const QString& jet, const QVariantList& values) {
    return rows(jet, QStringList(), values);
}

QStringList Fixture::rows(const QString& jet, const QStringList& columns, const QVariantList& values) {
    const Translation t = translate(jet, server::engineOf(db_));
    QList<int> indexes;
    for (const QString& name : columns) {
        int found = -1;
        for (int i = 0; i < t.columns.size(); ++i)
            if (t.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            throw std::runtime_error(("no result column " + name + " in " + t.sql).toStdString());
        indexes.append(found);
    }
    store::Statement st(db_, t.sql);
    // Parameters bind from 1, so values[0] fills the first placeholder.
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    QStringList out;
    while (st.step()) {
        // A row whose width or column names differ from the translation's throws rather than being
        // compared, so the tests also check the translation's column metadata.
        if (st.columnCount() != t.columns.size())
            throw std::runtime_error("result column count differs from the translation's");
        for (int i = 0; i < st.columnCount(); ++i)
            if (st.columnName(i).compare(t.columns[i].name, Qt::CaseInsensitive) != 0)
                throw std::runtime_error(("result column " + st.columnName(i) + " is reported as " + t.columns[i].name)
                                             .toStdString());
        QStringList cells;
        if (indexes.isEmpty())
            for (int i = 0; i < st.columnCount(); ++i)
                cells.append(cellText(st.value(i)));
        else
            for (int i : indexes)
                cells.append(cellText(st.value(i)));
        out.append(cells.join(u'|'));
    }
    return out;
}

} // namespace sylvar::sql::testing
