/*
 * Builds the line query of an expense or income document and runs small lookups over SRZCLB, SFKFS
 * and YG. It also reads one transfer together with its two accounts' names. Each lookup goes
 * through the scratch queries of common.h and gives an empty or zero result when nothing matches.
 */
#include "client/data/cash_documents.h"

#include "client/data/common.h"

namespace sylvar::client {

// Both arguments are spliced in with arg(). For example, table FYKZ and header 12 end in "where
// M.ZBID = 12 order by M.HH".
QString CashLinesQuery(const QString& lineTable, qint64 headerId) {
    return QStringLiteral("select M.*, L.BH as aBH, L.MC as aMC from %1 M inner join SRZCLB L on M.SRZCLBID = L.ID "
                          "where M.ZBID = %2 order by M.HH")
        .arg(lineTable)
        .arg(headerId);
}

std::optional<Category> CategoryByCode(const QString& code, bool income) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select ID, MC from SRZCLB where BH = ? and SRL = ?");
    // The bool is passed as the SRL parameter, so true searches income categories only.
    q.Params = QVariantList{code, income};
    q.Open();
    std::optional<Category> found;
    if (!q.IsEmpty())
        found = Category{q[QStringLiteral("ID")].toLongLong(), q[QStringLiteral("MC")].toString()};
    q.Close();
    return found;
}

qint64 MethodAccount(qint64 method) {
    // A method without a row, or with a null ZHID, gives 0 through QueryScalar and toLongLong.
    return QueryScalar(QStringLiteral("select ZHID from SFKFS where ID = ?"), {method}).toLongLong();
}

QStringList EmployeeNames() {
    QStringList names;
    FillListFromQuery(names, QStringLiteral("select XM from YG order by BH"));
    return names;
}

QString EmployeeNameOfCode(const QString& code) {
    return QueryScalar(QStringLiteral("select XM from YG where BH = ?"), {code}).toString();
}

QVariantMap TransferCard(qint64 transferId) {
    ClientDataSet& q = ScratchDataSet();
    q.CommandText = QStringLiteral("select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC from (YHCKQK Z left join ZH ZC on "
                                   "Z.ZCZHID = ZC.ID) left join ZH ZR on Z.ZRZHID = ZR.ID where Z.ID = ?");
    q.Params = QVariantList{transferId};
    q.Open();
    QVariantMap card;
    if (!q.IsEmpty()) {
        // Keys are upper-cased field names, so callers look up ZCZHID or AZCZHMC whatever case the
        // server returned.
        for (int i = 0; i < q.FieldCount(); ++i)
            card.insert(q.FieldAt(i).FieldName().toUpper(), q.FieldAt(i).Value());
    }
    q.Close();
    return card;
}

} // namespace sylvar::client
