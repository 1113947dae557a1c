/*
 * Registers the posting rules of master-data providers; each rule reads the change kind and the
 * row's old or new values from the PostingContext and runs statements through its Executor. User
 * group renames and deletes spread to every table naming the group, and deleted users drop their
 * per-user rows. Customers, suppliers and accounts keep QMJE in step with QCJE; customers and
 * suppliers also keep an opening document whose ID is the negative of the party's ID. Warehouses,
 * goods and SJZL rows keep the HPKC and HPSJ rows that reference them in step.
 */
#include "server/posting/master_rules.h"

#include "server/posting/ledger.h"

namespace sylvar::server::posting {

namespace {

using Which = PostingContext::Which;

// The tables that name a user group; a renamed or deleted group takes its
// rows there with it, in this order.
const QStringList& groupTables() {
    // Built once, on the first call, and shared by the rename and delete branches so both touch
    // the same tables in the same order.
    static const QStringList tables = {
        QStringLiteral("AppUser"),         QStringLiteral("AppGroupAction"),       QStringLiteral("AppGroupDesktop"),
        QStringLiteral("AppGroupDesktopClass"), QStringLiteral("AppGroupField"), QStringLiteral("AppGroupMenu")};
    return tables;
}

void postUserGroup(PostingContext& c) {
    const QString group = QStringLiteral("gName");
    Executor& exec = c.exec();
    // Only a rename of gName or a delete does anything; inserts and other modifications of a group
    // leave the dependent tables alone.
    if (c.kind() == ChangeKind::Modify && c.Changed(group)) {
        for (const QString& table : groupTables())
            exec.ExecSql(QStringLiteral("UPDATE %1 SET gName = ? WHERE gName = ?").arg(table),
                         {c.PostedValue(group, Which::New), c.PostedValue(group, Which::Old)});
    } else if (c.kind() == ChangeKind::Delete) {
        // The administrator is never deleted, whatever group it was put in.
        for (const QString& table : groupTables())
            exec.ExecSql(QStringLiteral("DELETE FROM %1 WHERE gName = ?%2")
                             .arg(table, table == QLatin1String("AppUser") ? QStringLiteral(" AND upper(uCode) <> 'SYS'")
                                                                           : QString()),
                         {c.PostedValue(group, Which::Old)});
    }
}

// Users post nothing on insert or modify; a delete removes the rows the three tables keep under
// the user's ID in uID.
void postUser(PostingContext& c) {
    if (c.kind() != ChangeKind::Delete)
        return;
    const QVariant id = c.PostedValue(QStringLiteral("ID"), Which::Old);
    for (const char* table : {"AppInCommonUse", "AppSort", "AppFilter"})
        c.exec().ExecSql(QStringLiteral("DELETE FROM %1 WHERE uID = ?").arg(QLatin1String(table)), {id});
}

// A party whose opening balance is kept as a document with the negative of
// its ID: customers in the sales delivery table, suppliers in the purchase
// receipt table.
struct Party {
    QString table;         // KH
    QString documents;     // XSKDZB
    QString partyColumn;   // KHID
    QString settledColumn; // YSJE
    QString kindColumn;    // XSLX
    QString number;        // 期初应收
    QString remark;        // 客户期初应收款
};

// The document's ID is the negative of the party's ID and its party column holds the ID itself,
// with the settled and kind columns at 0. Example: customer 17 with QCJE 250 gets document -17
// with JE 250 and KHID 17.
void insertOpeningDocument(Executor& exec, const Party& p, double id, double amount) {
    exec.ExecSql(QStringLiteral("INSERT INTO %1 (ID, DJBH, %2, JE, %3, %4, BZ) VALUES (?, ?, ?, ?, 0, 0, ?)")
                     .arg(p.documents, p.partyColumn, p.settledColumn, p.kindColumn),
                 {qint64(-id), p.number, qint64(id), amount, p.remark});
}

// Accounts are the same without the opening document.
void postOpeningBalance(PostingContext& c, const QString& table, const Party* party) {
    const QString ID = QStringLiteral("ID");
    const QString opening = QStringLiteral("QCJE");
    Executor& exec = c.exec();
    switch (c.kind()) {
    case ChangeKind::Insert: {
        // An insert sets QMJE to the opening amount outright, replacing whatever the inserted row
        // carried.
        const double id = c.PostedValue(ID, Which::New).toDouble();
        const double amount = c.PostedValue(opening, Which::New).toDouble();
        exec.ExecSql(QStringLiteral("UPDATE %1 SET QMJE = ? WHERE ID = ?").arg(table), {amount, id});
        if (party)
            insertOpeningDocument(exec, *party, id, amount);
        break;
    }
    case ChangeKind::Modify: {
        if (!c.Changed(opening))
            break;
        const double amount = c.PostedValue(opening, Which::New).toDouble();
        // A modify shifts QMJE by the change in QCJE, so amounts posted since the opening stay.
        // Example: QMJE 300 with QCJE going from 100 to 250 becomes 300 - 100 + 250 = 450.
        exec.ExecSql(QStringLiteral("UPDATE %1 SET QMJE = coalesce(QMJE, 0) - ? + ? WHERE ID = ?").arg(table),
                     {c.PostedValue(opening, Which::Old), amount, c.PostedValue(ID, Which::Old)});
        if (!party)
            break;
        // The opening document may have been removed by hand: then it is
        // created again.
        const double id = c.PostedValue(ID, Which::Current).toDouble();
        // Looks up the opening document by the negated ID; an existing one gets the new amount,
        // otherwise a new one is inserted.
        if (exec.HasRows(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(party->documents), {qint64(-id)}))
            exec.ExecSql(QStringLiteral("UPDATE %1 SET JE = ? WHERE ID = ?").arg(party->documents),
                         {amount, qint64(-id)});
        else
            insertOpeningDocument(exec, *party, id, amount);
        break;
    }
    case ChangeKind::Delete:
        // A delete removes only the opening document; accounts (no party) post nothing on delete.
        if (party)
            exec.ExecSql(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(party->documents),
                         {-c.PostedValue(ID, Which::Old).toDouble()});
        break;
    }
}

} // namespace

void addMasterDataRules(PostingRules& rules) {
    rules.add(QStringLiteral("pAppUserGroup"), postUserGroup);
    rules.add(QStringLiteral("pAppUser"), postUser);

    // Function-local statics, so the lambdas below can refer to them without capturing.
    static const Party customer{QStringLiteral("KH"),   QStringLiteral("XSKDZB"), QStringLiteral("KHID"),
                                QStringLiteral("YSJE"), QStringLiteral("XSLX"),   QStringLiteral("期初应收"),
                                QStringLiteral("客户期初应收款")};
    static const Party supplier{QStringLiteral("GYS"),  QStringLiteral("CGSHZB"), QStringLiteral("GYSID"),
                                QStringLiteral("YFJE"), QStringLiteral("CGLX"),   QStringLiteral("期初应付"),
                                QStringLiteral("供应商期初应付款")};
    rules.add(QStringLiteral("pKh"), [](PostingContext& c) { postOpeningBalance(c, customer.table, &customer); });
    rules.add(QStringLiteral("pGys"), [](PostingContext& c) { postOpeningBalance(c, supplier.table, &supplier); });
    rules.add(QStringLiteral("pZh"), [](PostingContext& c) { postOpeningBalance(c, QStringLiteral("ZH"), nullptr); });

    rules.add(QStringLiteral("pCk"), [](PostingContext& c) {
        // Inserts take the ID from the new values, deletes from the old; a modify reads an ID but
        // does nothing with it.
        const QVariant id = c.PostedValue(QStringLiteral("ID"), c.kind() == ChangeKind::Insert ? Which::New : Which::Old);
        if (c.kind() == ChangeKind::Insert)
            c.exec().ExecSql(QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) SELECT ?, ID, 0, 0 FROM HP"), {id});
        else if (c.kind() == ChangeKind::Delete)
            c.exec().ExecSql(QStringLiteral("DELETE FROM HPKC WHERE CKID = ?"), {id});
    });
    rules.add(QStringLiteral("pSjzl"), [](PostingContext& c) {
        if (c.kind() == ChangeKind::Delete)
            c.exec().ExecSql(QStringLiteral("DELETE FROM HPSJ WHERE SJZLID = ?"),
                             {c.PostedValue(QStringLiteral("ID"), Which::Old)});
    });
    rules.add(QStringLiteral("pHp"), [](PostingContext& c) {
        if (c.kind() != ChangeKind::Delete)
            return;
        const QVariant id = c.PostedValue(QStringLiteral("ID"), Which::Old);
        // Deleting a good removes its stock rows in every warehouse and its HPSJ rows.
        c.exec().ExecSql(QStringLiteral("DELETE FROM HPKC WHERE HPID = ?"), {id});
        c.exec().ExecSql(QStringLiteral("DELETE FROM HPSJ WHERE HPID = ?"), {id});
    });
}

} // namespace sylvar::server::posting
