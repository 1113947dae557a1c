#include "server/check.h"

#include "common/values.h"

#include <cmath>

namespace sylvar::server {

namespace {

// Line quantities by the warehouse that holds them. A line lies in its
// header's warehouse (the client copies it into every line, and a header
// change moves all lines); a line whose header is gone keeps its own.
QString stockMovements() {
    auto goods = [](const char* lines, const char* header, const char* warehouse, const char* sign) {
        return QStringLiteral("SELECT coalesce(H.%3, L.%3) AS CKID, L.HPID, %4 * ifnull(L.SL, 0) AS Q "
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

struct Check {
    const char* what; // how a difference is named
    QString sql;      // rows of: label, kept value, recomputed value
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
        {"stock of good %1 in warehouse %2",
         QStringLiteral("SELECT K.HPID, K.CKID, ifnull(K.JCS, 0), ifnull(K.QCS, 0) + ifnull((SELECT sum(Q) FROM (%1) M "
                        "WHERE M.CKID = K.CKID AND M.HPID = K.HPID), 0) FROM HPKC K ORDER BY K.HPID, K.CKID")
             .arg(stockMovements())},
        {"receivable of customer %1",
         QStringLiteral("SELECT K.ID, NULL, ifnull(K.QMJE, 0), ifnull(K.QCJE, 0) "
                        "+ ifnull((SELECT sum(JE) FROM XSKDZB WHERE KHID = K.ID AND XSLX = 2 AND ID > 0), 0) "
                        "- ifnull((SELECT sum(ifnull(JE, 0) - ifnull(JEB, 0)) FROM XSSKZB WHERE KHID = K.ID), 0) "
                        "FROM KH K ORDER BY K.ID")},
        {"payable to supplier %1",
         QStringLiteral("SELECT G.ID, NULL, ifnull(G.QMJE, 0), ifnull(G.QCJE, 0) "
                        "+ ifnull((SELECT sum(JE) FROM CGSHZB WHERE GYSID = G.ID AND CGLX = 2 AND ID > 0), 0) "
                        "- ifnull((SELECT sum(ifnull(JE, 0) - ifnull(JEB, 0)) FROM CGFKZB WHERE GYSID = G.ID), 0) "
                        "FROM GYS G ORDER BY G.ID")},
        {"balance of account %1",
         QStringLiteral("SELECT Z.ID, NULL, ifnull(Z.QMJE, 0), ifnull(Z.QCJE, 0) + ifnull((SELECT sum(A) FROM (%1) M "
                        "WHERE M.ZH = Z.ID), 0) FROM ZH Z ORDER BY Z.ID")
             .arg(zhMovements)},
        {"paid amount of purchase receipt %1",
         QStringLiteral("SELECT S.ID, NULL, ifnull(S.YFJE, 0), ifnull((SELECT sum(JE) FROM CGFK WHERE DDID = S.ID), 0) "
                        "FROM CGSHZB S ORDER BY S.ID")},
        {"received amount of sales delivery %1",
         QStringLiteral("SELECT S.ID, NULL, ifnull(S.YSJE, 0), ifnull((SELECT sum(JE) FROM XSSK WHERE DDID = S.ID), 0) "
                        "FROM XSKDZB S ORDER BY S.ID")},
    };
}

// Kept values are sums of rounded amounts: a difference below a ten-thousandth
// is the floating-point noise of adding them in another order.
bool differs(double kept, double computed) {
    return std::fabs(kept - computed) > 0.0001 * std::max(1.0, std::fabs(computed));
}

} // namespace

QStringList checkConsistency(store::Database& db) {
    QStringList differences;
    for (const Check& check : checks()) {
        store::Statement st(db, check.sql);
        while (st.step()) {
            const double kept = st.value(2).toDouble();
            const double computed = st.value(3).toDouble();
            if (!differs(kept, computed))
                continue;
            QString label = QString::fromLatin1(check.what).arg(st.value(0).toString());
            if (!st.value(1).isNull())
                label = label.arg(st.value(1).toString());
            differences.append(QStringLiteral("%1: kept %2, documents give %3")
                                   .arg(label, ToNumberText(kept), ToNumberText(computed)));
        }
    }
    return differences;
}

} // namespace sylvar::server
