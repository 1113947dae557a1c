#include "client/data/app_state.h"
#include "client/tools/dbgrid.h"
#include "client/tools/setsort.h"
#include "tests/client/data/fixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sylvar::client;
using sylvar::client::testing::ClientTest;

namespace {

class SetSortTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        CurrentUser = {};
        CurrentUser.ID = 7;
        CurrentUser.Code = QStringLiteral("ZHANG");
        exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华北')"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (2, '东北')"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (3, '华南')"));
        host.setObjectName(QStringLiteral("frmDq"));
        auto* layout = new QVBoxLayout(&host);
        labSort = new QLabel(SortLabelText({}), &host);
        labSort->setObjectName(QStringLiteral("labSort"));
        grid = new TDBGrid(QStringLiteral("DBGrid1"), &host);
        layout->addWidget(labSort);
        layout->addWidget(grid);
        grid->SetDataSource(&data->Source(QStringLiteral("sDq")));
        grid->AddColumn(QStringLiteral("ID"), QStringLiteral("编号"), 40);
        grid->AddColumn(QStringLiteral("MC"), QStringLiteral("名称"), 100);
        openWith(QStringLiteral("Dq"), QStringLiteral("select * from DQ order by ID"));
    }
    void TearDown() override {
        ds(QStringLiteral("Dq")).SortBy({});
        ClientTest::TearDown();
    }

    QList<qint64> ids() {
        QList<qint64> result;
        ClientDataSet& d = ds(QStringLiteral("Dq"));
        for (d.First(); !d.Eof(); d.Next())
            result.append(d[QStringLiteral("ID")].toLongLong());
        return result;
    }
    void choose(TfrmSetSort& window, const QString& title, bool descending) {
        const QList<QListWidgetItem*> found = window.SrcList->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        window.SrcList->clearSelection();
        window.SrcList->setCurrentItem(found.first());
        window.AddSelected();
        window.DstList->item(window.DstList->count() - 1)->setCheckState(descending ? Qt::Checked : Qt::Unchecked);
    }

    QWidget host;
    QLabel* labSort;
    TDBGrid* grid;
};

TEST_F(SetSortTest, ConfirmingWithoutAColumnChangesNothing) {
    TfrmSetSort window(grid, QStringLiteral("frmDq"));
    EXPECT_FALSE(window.btnRemove->isEnabled());
    window.btnOk->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("数据排序"));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("没有选择有效的排序栏目, 本次操作将被取消."));
    EXPECT_FALSE(QueryHasRows(QStringLiteral("select * from AppSort")));
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3}));
}

TEST_F(SetSortTest, StoresTheSortPerUserAndGridAndSortsTheHeldRows) {
    {
        TfrmSetSort window(grid, QStringLiteral("frmDq"));
        choose(window, QStringLiteral("名称"), true);
        EXPECT_EQ(window.SrcList->count(), 1);
        window.btnOk->click();
    }
    EXPECT_EQ(ids(), (QList<qint64>{3, 1, 2})); // 华南, 华北, 东北 descending
    EXPECT_EQ(labSort->text(), QStringLiteral("排序方式: 名称<降>"));
    const auto stored = ReadStoredSort(7, QStringLiteral("frmDqDBGrid1"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->fields, QStringLiteral("MC"));
    EXPECT_EQ(stored->descFields, QStringLiteral("MC"));
    EXPECT_FALSE(ReadStoredSort(8, QStringLiteral("frmDqDBGrid1")).has_value());

    // A second sort replaces the row; the stored one is offered again.
    {
        TfrmSetSort window(grid, QStringLiteral("frmDq"));
        ASSERT_EQ(window.DstList->count(), 1);
        EXPECT_EQ(window.DstList->item(0)->checkState(), Qt::Checked);
        window.DstList->setCurrentRow(0);
        window.RemoveSelected();
        choose(window, QStringLiteral("编号"), true);
        choose(window, QStringLiteral("名称"), false);
        window.btnOk->click();
    }
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from AppSort")).toInt(), 1);
    EXPECT_EQ(ReadStoredSort(7, QStringLiteral("frmDqDBGrid1"))->caption, QStringLiteral("编号<降>;名称"));
    EXPECT_EQ(ids(), (QList<qint64>{3, 2, 1}));

    // 初始化: the row goes and so does the order.
    {
        TfrmSetSort window(grid, QStringLiteral("frmDq"));
        window.btnInit->click();
    }
    EXPECT_FALSE(ReadStoredSort(7, QStringLiteral("frmDqDBGrid1")).has_value());
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(labSort->text(), QStringLiteral("排序方式: ."));
}

} // namespace
