#include "server/apply.h"
#include "server/check.h"
#include "server/posting/rules.h"
#include "store/schema.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace sylvar;
using namespace sylvar::server;

namespace {

RowChange insert(QVariantMap values) {
    return RowChange{ChangeKind::Insert, {}, std::move(values)};
}

// A small business posted through the rules: every kept value then agrees
// with the documents, and a value changed behind the rules' back is named.
TEST(ConsistencyCheck, CleanAfterPostingAndNamesEveryDifference) {
    QTemporaryDir dir;
    store::Database db = store::openDatabase(dir.filePath(QStringLiteral("Data.db")));
    CommandLog log;
    Executor exec(db, log);
    PostingRules rules;
    registerPostingRules(rules);
    auto post = [&](const char* provider, QList<RowChange> rows) {
        const ApplyResult r =
            applyBatches(exec, {ApplyBatch{findProvider(Service::Main, QString::fromLatin1(provider)), rows}}, 0, rules);
        ASSERT_TRUE(r.committed) << provider << ": " << (r.errors.isEmpty() ? "" : r.errors[0].message.toStdString());
    };
    post("pDq", {insert({{"ID", 1}, {"MC", "华东"}})});
    post("pCk", {insert({{"ID", 1}, {"XH", 1}, {"MC", "一号仓"}}), insert({{"ID", 2}, {"XH", 2}, {"MC", "二号仓"}})});
    post("pZh", {insert({{"ID", 1}, {"MC", "现金"}, {"QCJE", 1000.0}})});
    post("pKh", {insert({{"ID", 1}, {"BH", "K1"}, {"DQID", 1}, {"QCJE", 200.0}})});
    post("pGys", {insert({{"ID", 1}, {"BH", "G1"}, {"QCJE", 50.0}})});
    db.exec(QStringLiteral("INSERT INTO HP (ID, BH) VALUES (1, 'H1')"));
    db.exec(QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) VALUES (1, 1, 5, 5), (2, 1, 0, 0)"));

    post("pCgshzb", {insert({{"ID", 1}, {"GYSID", 1}, {"CKID", 1}, {"CGLX", 2}, {"JE", 300.0}})});
    post("pCgsh", {insert({{"ZBID", 1}, {"HH", 1}, {"CKID", 1}, {"HPID", 1}, {"SL", 10.0}, {"DJ", 30.0}, {"NSL", 100.0}})});
    post("pCgfkzb", {insert({{"ID", 1}, {"GYSID", 1}, {"ZHID", 1}, {"JE", 100.0}, {"JEB", 0.0}})});
    post("pCgfk", {insert({{"ZBID", 1}, {"HH", 1}, {"DDID", 1}, {"JE", 100.0}})});
    post("pXskdzb", {insert({{"ID", 1}, {"KHID", 1}, {"CKID", 1}, {"XSLX", 1}, {"ZHID", 1}, {"JE", 80.0}})});
    post("pXskd", {insert({{"ZBID", 1}, {"HH", 1}, {"CKID", 1}, {"HPID", 1}, {"SL", 2.0}, {"DJ", 40.0}, {"NSL", 100.0}})});
    post("pCkdbzb", {insert({{"ID", 1}, {"DCCID", 1}, {"DRCID", 2}})});
    post("pCkdb", {insert({{"ZBID", 1}, {"HH", 1}, {"DCCID", 1}, {"DRCID", 2}, {"HPID", 1}, {"SL", 3.0}})});
    post("pQtkcbdzb", {insert({{"ID", 1}, {"CKID", 2}, {"CRLX", 1}})});
    post("pQtkcbd", {insert({{"ZBID", 1}, {"HH", 1}, {"CKID", 2}, {"CRLX", 1}, {"HPID", 1}, {"SL", 2.0}, {"THSL", 1.0}})});
    post("pYhckqk", {insert({{"ID", 1}, {"ZCZHID", 1}, {"ZRZHID", 1}, {"JE", 5.0}})});
    EXPECT_EQ(checkConsistency(db), QStringList());

    db.exec(QStringLiteral("UPDATE HPKC SET JCS = JCS + 1 WHERE CKID = 2"));
    db.exec(QStringLiteral("UPDATE KH SET QMJE = 0"));
    db.exec(QStringLiteral("UPDATE CGSHZB SET YFJE = 99 WHERE ID = 1"));
    EXPECT_EQ(checkConsistency(db),
              (QStringList{QStringLiteral("stock of good 1 in warehouse 2: kept 3, documents give 2"),
                           QStringLiteral("receivable of customer 1: kept 0, documents give 200"),
                           QStringLiteral("paid amount of purchase receipt 1: kept 99, documents give 100")}));
}

} // namespace
