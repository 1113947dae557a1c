// The master-data list queries over a real server: each status choice shows
// the rows in use, those out of use, or all, by code.

#include "fixture.h"

#include "client/data/master_lists.h"

namespace sylvar::client::testing {
namespace {

class MasterListsTest : public ClientTest {};

TEST_F(MasterListsTest, EachListShowsTheRowsOfItsStatusByCode) {
    exec(QStringLiteral("insert into HPLB (ID, MC) values (1, '食品')"));
    exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华北')"));
    // In each table "A" is in use and "B" is not; B comes first by ID, A first by code.
    const char* const rows[] = {
        "insert into HP (ID, BH, PM, HPLBID, HPHSFFID, ZT) values (1, 'B', '饼干', 1, 1, true)",
        "insert into HP (ID, BH, PM, HPLBID, HPHSFFID, ZT) values (2, 'A', '面包', 1, 1, false)",
        "insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, ZT) values (1, 'B', '乙', 1, 0, 0, 0, true)",
        "insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, ZT) values (2, 'A', '甲', 1, 0, 0, 0, false)",
        "insert into GYS (ID, BH, MC, QCJE, QMJE, YXJE, ZT) values (1, 'B', '乙', 0, 0, 0, true)",
        "insert into GYS (ID, BH, MC, QCJE, QMJE, YXJE, ZT) values (2, 'A', '甲', 0, 0, 0, false)",
        "insert into YG (ID, BH, XM, LZ) values (1, 'B', '李四', true)",
        "insert into YG (ID, BH, XM, LZ) values (2, 'A', '张三', false)",
    };
    for (const char* sql : rows)
        exec(QString::fromUtf8(sql));
    const struct {
        const char* list;
        QString (*query)(RecordStatus);
    } lists[] = {
        {"goods", GoodsListQuery},
        {"customers", CustomerListQuery},
        {"suppliers", SupplierListQuery},
        {"employees", EmployeeListQuery},
    };
    const struct {
        RecordStatus status;
        QStringList codes;
    } statuses[] = {
        {RecordStatus::Active, {QStringLiteral("A")}},
        {RecordStatus::Inactive, {QStringLiteral("B")}},
        {RecordStatus::All, {QStringLiteral("A"), QStringLiteral("B")}},
    };
    for (const auto& l : lists) {
        for (const auto& s : statuses) {
            ClientDataSet& q = ScratchDataSet();
            q.CommandText = l.query(s.status);
            q.Open();
            q.FetchAll();
            QStringList codes;
            const int bh = q.FieldByName(QStringLiteral("BH")).Index();
            for (int r = 0; r < q.RecordCount(); ++r)
                codes.append(q.ValueAt(r, bh).toString());
            q.Close();
            EXPECT_EQ(codes, s.codes) << l.list << " status " << int(s.status);
        }
    }
}

} // namespace
} // namespace sylvar::client::testing
