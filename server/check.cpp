#include "server/check.h"

#include "common/values.h"
#include "store/documents.h"

#include <QHash>

#include <cmath>

namespace sylvar::server {

namespace {

// Amounts are kept to the cent and quantities to the thousandth, so a
// difference of half that step or more is real. The noise of adding rounded
// values in binary (0.1 + 0.2 is not 0.3) stays many orders below it; the
// 1e-9 keeps a half step that binary subtraction leaves a hair short
// (1.005 - 1 = 0.00499999…) on the side of a difference.
enum class Measure { Amount, Quantity };

bool differs(double kept, double computed, Measure measure) {
    const double halfStep = measure == Measure::Amount ? 0.005 : 0.0005;
    return std::fabs(kept - computed) >= halfStep - 1e-9;
}

// The pattern with %1, %2 … replaced in one pass, so that a value holding a
// "%" (a typed document number) is never substituted again.
QString fill(const QString& pattern, const QStringList& args) {
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const qsizetype n = pattern[i + 1].digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args[n - 1];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Values are shown to six decimals: every digit that is kept, without the
// binary noise of a long sum (-462708.950000002).
void report(QStringList& differences, const QString& label, double kept, double computed, const char* source) {
    const auto shown = [](double v) { return ToNumberText(RoundValue(v, 6)); };
    differences.append(
        QStringLiteral("%1: kept %2, %3 give %4").arg(label, shown(kept), QString::fromLatin1(source), shown(computed)));
}

// Line quantities by the warehouse that holds them. A line lies in its
// header's warehouse (the client copies it into every line, and a header
// change moves all lines); a line whose header is gone keeps its own.
QString stockMovements() {
    auto goods = [](const char* lines, const char* header, const char* warehouse, const char* sign) {
        return QStringLiteral("SELECT coalesce(H.%3, L.%3) AS CKID, L.HPID, %4 * coalesce(L.SL, 0) AS Q "
                              "FROM %1 L LEFT JOIN %2 H ON H.ID = L.ZBID")
            .arg(QString::fromLatin1(lines), QString::fromLatin1(header), QString::fromLatin1(warehouse),
                 QString::fromLatin1(sign));
    };
    QStringList parts = {
        goods("CGSH", "CGSHZB", "CKID", "1"),   goods("CGTH", "CGTHZB", "CKID", "-1"),
        goods("XSKD", "XSKDZB", "CKID", "-1"),  goods("XSTH", "XSTHZB", "CKID", "1"),
        goods("LL", "LLZB", "CKID", "-1"),      goods("TL", "TLZB", "CKID", "1"),
        goods("CPJC", "CPJCZB", "CKID", "1"),   goods("KCPD", "KCPDZB", "CKID", "1"),
        goods("CKDB", "CKDBZB", "DCCID", "-1"), goods("CKDB", "CKDBZB", "DRCID", "1"),
        // other stock changes move SL - THSL, out for direction 1, in otherwise
        QStringLiteral("SELECT coalesce(H.CKID, L.CKID), L.HPID, "
                       "CASE WHEN coalesce(H.CRLX, L.CRLX) = 1 THEN -1 ELSE 1 END * "
                       "CASE WHEN L.SL IS NULL OR L.THSL IS NULL THEN 0 ELSE L.SL - L.THSL END "
                       "FROM QTKCBD L LEFT JOIN QTKCBDZB H ON H.ID = L.ZBID"),
    };
    return parts.join(QStringLiteral(" UNION ALL "));
}

// A kept value against the value the documents give.
struct Check {
    const char* what;   // how a difference is named, with %1, %2 … for the label columns
    Measure measure;
    const char* source; // what the recomputed value comes from
    QString sql;        // rows of: label columns …, kept value, recomputed value
};

QList<Check> checks() {
    const QString zhMovements = QStringLiteral(
        "SELECT ZHID AS ZH, -JE AS A FROM CGSHZB WHERE CGLX = 1 AND ID > 0 "
        "UNION ALL SELECT ZHID, JE FROM CGTHZB WHERE THLX = 1 "
        "UNION ALL SELECT ZHID, -JE FROM CGFKZB "
        "UNION ALL SELECT ZHID, JE FROM XSKDZB WHERE XSLX = 1 AND ID > 0 "
        "UNION ALL SELECT ZHID, -JE FROM XSTHZB WHERE THLX = 1 "
        "UNION ALL SELECT ZHID, JE FROM XSSKZB "
        "UNION ALL SELECT ZHID, -JE FROM FYKZZB "
        "UNION ALL SELECT ZHID, JE FROM QTSRZB "
        "UNION ALL SELECT ZCZHID, -JE FROM YHCKQK "
        "UNION ALL SELECT ZRZHID, JE FROM YHCKQK");
    return {
        {"stock of good %1 in warehouse %2", Measure::Quantity, "documents",
         QStringLiteral("SELECT K.HPID, K.CKID, coalesce(K.JCS, 0), coalesce(K.QCS, 0) + coalesce((SELECT sum(Q) FROM (%1) M "
                        "WHERE M.CKID = K.CKID AND M.HPID = K.HPID), 0) FROM HPKC K ORDER BY K.HPID, K.CKID")
             .arg(stockMovements())},
        {"receivable of customer %1", Measure::Amount, "documents",
         QStringLiteral("SELECT K.ID, coalesce(K.QMJE, 0), coalesce(K.QCJE, 0) "
                        "+ coalesce((SELECT sum(JE) FROM XSKDZB WHERE KHID = K.ID AND XSLX = 2 AND ID > 0), 0) "
                        "- coalesce((SELECT sum(coalesce(JE, 0) - coalesce(JEB, 0)) FROM XSSKZB WHERE KHID = K.ID), 0) "
                        "FROM KH K ORDER BY K.ID")},
        {"payable to supplier %1", Measure::Amount, "documents",
         QStringLiteral("SELECT G.ID, coalesce(G.QMJE, 0), coalesce(G.QCJE, 0) "
                        "+ coalesce((SELECT sum(JE) FROM CGSHZB WHERE GYSID = G.ID AND CGLX = 2 AND ID > 0), 0) "
                        "- coalesce((SELECT sum(coalesce(JE, 0) - coalesce(JEB, 0)) FROM CGFKZB WHERE GYSID = G.ID), 0) "
                        "FROM GYS G ORDER BY G.ID")},
        {"balance of account %1", Measure::Amount, "documents",
         QStringLiteral("SELECT Z.ID, coalesce(Z.QMJE, 0), coalesce(Z.QCJE, 0) + coalesce((SELECT sum(A) FROM (%1) M "
                        "WHERE M.ZH = Z.ID), 0) FROM ZH Z ORDER BY Z.ID")
             .arg(zhMovements)},
        {"paid amount of purchase receipt %1", Measure::Amount, "documents",
         QStringLiteral("SELECT S.ID, coalesce(S.YFJE, 0), coalesce((SELECT sum(JE) FROM CGFK WHERE DDID = S.ID), 0) "
                        "FROM CGSHZB S ORDER BY S.ID")},
        {"received amount of sales delivery %1", Measure::Amount, "documents",
         QStringLiteral("SELECT S.ID, coalesce(S.YSJE, 0), coalesce((SELECT sum(JE) FROM XSSK WHERE DDID = S.ID), 0) "
                        "FROM XSKDZB S ORDER BY S.ID")},
        // The return window sets a line's THSL to the sum of the give-back
        // records of its document and good, so two lines of one good share it.
        {"returned quantity of line %2 of other stock change %1%3", Measure::Quantity, "return records",
         QStringLiteral("SELECT L.ZBID, L.HH, coalesce(' (' || H.DJBH || ')', ''), coalesce(L.THSL, 0), "
                        "coalesce((SELECT sum(T.SL) FROM THGC T WHERE T.ZBID = L.ZBID AND T.HPID = L.HPID), 0) "
                        "FROM QTKCBD L LEFT JOIN QTKCBDZB H ON H.ID = L.ZBID ORDER BY L.ZBID, L.HH")},
    };
}

void runCheck(store::Database& db, const Check& check, QStringList& differences) {
    store::Statement st(db, check.sql);
    const int labels = st.columnCount() - 2;
    while (st.step()) {
        const double kept = st.value(labels).toDouble();
        const double computed = st.value(labels + 1).toDouble();
        if (!differs(kept, computed, check.measure))
            continue;
        QStringList args;
        for (int i = 0; i < labels; ++i)
            args.append(st.value(i).toString());
        report(differences, fill(QString::fromLatin1(check.what), args), kept, computed, check.source);
    }
}

// A line's amount over the line row L, as the document window totals it;
// empty where the header total is not the sum of its lines (payments and
// receipts of money: their total is the money moved, the lines only
// allocate it).
QString lineAmount(store::LineAmount amount) {
    switch (amount) {
    case store::LineAmount::Priced:
        return QStringLiteral("coalesce(L.SL, 0) * coalesce(L.DJ, 0) * (coalesce(L.NSL, 0) / 100.0)");
    case store::LineAmount::Costed:
        return QStringLiteral("coalesce(L.SL, 0) * coalesce(L.DJ, 0)");
    case store::LineAmount::Revalued:
        return QStringLiteral("coalesce(L.SL, 0) * (coalesce(L.DJ, 0) - coalesce(L.JDJ, 0))");
    case store::LineAmount::Entered:
        return QStringLiteral("coalesce(L.JE, 0)");
    case store::LineAmount::None:
        break;
    }
    return {};
}

// The header total against its lines, each rounded to the cent. Opening
// balances (ID <= 0) have no lines and are skipped; a header without lines
// should total 0.
void checkTotals(store::Database& db, const store::DocumentKind& d, const QString& amount,
                 QStringList& differences) {
    const QString& header = d.headerTable;
    QHash<qint64, double> sums;
    store::Statement lines(db, QStringLiteral("SELECT L.ZBID, %1 FROM %2 L WHERE L.ZBID > 0 ORDER BY L.ZBID, L.HH")
                                   .arg(amount, d.lineTable));
    while (lines.step())
        sums[lines.value(0).toLongLong()] += RoundValue(lines.value(1).toDouble(), 2);

    store::Statement headers(db, QStringLiteral("SELECT ID, DJBH, coalesce(JE, 0) FROM %1 WHERE ID > 0 ORDER BY ID").arg(header));
    while (headers.step()) {
        const qint64 id = headers.value(0).toLongLong();
        const double kept = headers.value(2).toDouble();
        const double computed = sums.value(id);
        if (!differs(kept, computed, Measure::Amount))
            continue;
        const QString number = headers.value(1).toString();
        report(differences,
               QStringLiteral("total of %1 %2%3")
                   .arg(d.noun, QString::number(id),
                        number.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(number)),
               kept, computed, "lines");
    }
}

// Numbers given to more than one document of a table. Documents of different
// tables may share a number (sales orders and deliveries share a prefix), and
// opening balances all carry the same word, so both are left out.
void checkNumbers(store::Database& db, const store::DocumentKind& d, QStringList& differences) {
    const QString& header = d.headerTable;
    store::Statement st(db, QStringLiteral("SELECT DJBH, ID FROM %1 WHERE ID > 0 AND DJBH IN (SELECT DJBH FROM %1 "
                                           "WHERE ID > 0 AND DJBH <> '' GROUP BY DJBH HAVING count(*) > 1) "
                                           "ORDER BY DJBH, ID")
                                .arg(header));
    QString number;
    QStringList ids;
    auto flush = [&] {
        if (ids.size() > 1)
            differences.append(QStringLiteral("document number %1 used by %2 %3 (IDs %4)")
                                   .arg(number, QString::number(ids.size()), d.plural,
                                        ids.join(QStringLiteral(", "))));
        ids.clear();
    };
    while (st.step()) {
        const QString n = st.value(0).toString();
        if (n.compare(number, Qt::CaseInsensitive) != 0) { // grouped as the database compares numbers
            flush();
            number = n;
        }
        ids.append(st.value(1).toString());
    }
    flush();
}

} // namespace

QStringList checkConsistency(store::Database& db) {
    QStringList differences;
    for (const Check& check : checks())
        runCheck(db, check, differences);
    for (const store::DocumentKind& d : store::documentKinds()) {
        const QString amount = lineAmount(d.lineAmount);
        if (!amount.isEmpty())
            checkTotals(db, d, amount, differences);
    }
    for (const store::DocumentKind& d : store::documentKinds()) {
        if (d.numbered())
            checkNumbers(db, d, differences);
    }
    return differences;
}

} // namespace sylvar::server
