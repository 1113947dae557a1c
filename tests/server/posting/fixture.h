#pragma once
// A database with the posting rules registered, and the client's way of
// saving: one apply request per batch, a document's header before its lines
// and, on deletion, each line before the header.

#include "server/apply.h"
#include "server/connection.h"
#include "server/posting/rules.h"
#include "store/schema.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace sylvar::server::testing {

using Row = QVariantMap;

inline RowChange ins(Row values) {
    return RowChange{ChangeKind::Insert, {}, std::move(values)};
}
// A modification: the row as the client read it and the columns it changed.
inline RowChange mod(Row old, Row changes) {
    return RowChange{ChangeKind::Modify, std::move(old), std::move(changes)};
}
inline RowChange del(Row old) {
    return RowChange{ChangeKind::Delete, std::move(old), {}};
}

// The old row with the changes applied: what the client holds after a save.
inline Row merged(Row old, const Row& changes) {
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        old.insert(it.key(), it.value());
    return old;
}

class PostingTest : public ::testing::Test {
protected:
    static store::Database opened(const QString& location) {
        store::Database db = store::openDatabase(location);
        installFunctions(db);
        return db;
    }

    PostingTest() { registerPostingRules(rules); }

    QTemporaryDir dir;
    sylvar::testing::TestDatabase where{dir};
    store::Database db = opened(where);
    CommandLog log;
    Executor exec{db, log};
    PostingRules rules;

    static const Provider* provider(const char* name) {
        const Provider* p = findProvider(Service::Main, QString::fromLatin1(name));
        EXPECT_NE(p, nullptr) << name;
        return p;
    }

    // One apply request with one batch; the rows must all be accepted.
    void apply(const char* name, QList<RowChange> rows) {
        const ApplyResult r = applyBatches(exec, {ApplyBatch{provider(name), std::move(rows)}}, 0, rules);
        ASSERT_TRUE(r.committed) << name << ": " << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
    }

    // Saves a document as the client does: the header, then its lines.
    void save(const char* header, RowChange head, const char* lines, QList<RowChange> lineRows) {
        apply(header, {std::move(head)});
        if (!lineRows.isEmpty())
            apply(lines, std::move(lineRows));
    }

    // Deletes a document as the client does: each line alone, then the header.
    void remove(const char* header, const Row& head, const char* lines, const QList<Row>& lineRows) {
        for (const Row& line : lineRows)
            apply(lines, {del(line)});
        apply(header, {del(head)});
    }

    void sql(const QString& statement) { db.exec(statement); }

    // A value as text the same on both engines: numbers plainly ("7", "2.5"),
    // whether stored as integer or floating point, and null as "null".
    static QString plain(const QVariant& value) {
        if (value.isNull())
            return QStringLiteral("null");
        switch (value.typeId()) {
        case QMetaType::Double: {
            const double d = value.toDouble();
            return QString::number(d == 0 ? 0.0 : d, 'f', QLocale::FloatingPointShortest); // no "-0"
        }
        case QMetaType::LongLong:
        case QMetaType::Int:
            return QString::number(value.toLongLong());
        default:
            return value.toString();
        }
    }
    // The rows of a query as text: each row's values joined by columnSeparator,
    // the rows by ','. The query's ORDER BY fixes the rows' order.
    QString rows(const QString& query, const QString& columnSeparator = QStringLiteral(":")) {
        store::Statement st(db, query);
        QStringList lines;
        while (st.step()) {
            QStringList values;
            for (int c = 0; c < st.columnCount(); ++c)
                values.append(plain(st.value(c)));
            lines.append(values.join(columnSeparator));
        }
        return lines.join(QLatin1Char(','));
    }
    QVariant scalar(const QString& query) { return db.scalar(query); }
    double number(const QString& query) { return db.scalar(query).toDouble(); }

    // Master data the documents refer to.
    void good(int id, double cost = 0, QVariant lastPrice = 0) {
        sql(QStringLiteral("INSERT INTO HP (ID, BH, PM, JQJ, JJ, ITMP) VALUES (%1, 'H%1', '货品%1', %2, %3, 0)")
                .arg(id)
                .arg(cost)
                .arg(lastPrice.isNull() ? QStringLiteral("NULL") : lastPrice.toString()));
    }
    void warehouse(int id) { sql(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (%1, %1, '仓%1')").arg(id)); }
    void stockRow(int good, int warehouse, double quantity = 0) {
        sql(QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) VALUES (%1, %2, 0, %3)")
                .arg(warehouse)
                .arg(good)
                .arg(quantity));
    }
    void customer(int id, double balance = 0, double advance = 0) {
        sql(QStringLiteral("INSERT INTO KH (ID, BH, MC, QMJE, YXJE) VALUES (%1, 'K%1', '客户%1', %2, %3)")
                .arg(id)
                .arg(balance)
                .arg(advance));
    }
    void supplier(int id, double balance = 0, double advance = 0) {
        sql(QStringLiteral("INSERT INTO GYS (ID, BH, MC, QMJE, YXJE) VALUES (%1, 'G%1', '供应商%1', %2, %3)")
                .arg(id)
                .arg(balance)
                .arg(advance));
    }
    void account(int id, double balance = 0) {
        sql(QStringLiteral("INSERT INTO ZH (ID, MC, QMJE) VALUES (%1, '帐户%1', %2)").arg(id).arg(balance));
    }

    double stock(int good, int warehouse) {
        return number(QStringLiteral("SELECT JCS FROM HPKC WHERE HPID = %1 AND CKID = %2").arg(good).arg(warehouse));
    }
    double cost(int good) { return number(QStringLiteral("SELECT JQJ FROM HP WHERE ID = %1").arg(good)); }
    double column(const char* table, const char* col, int id) {
        return number(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3").arg(QLatin1String(col), QLatin1String(table)).arg(id));
    }
    double accountBalance(int id) { return column("ZH", "QMJE", id); }
};

} // namespace sylvar::server::testing
