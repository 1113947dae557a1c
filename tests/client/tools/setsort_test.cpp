/*
 * Checks the sort window TfrmSetSort on a TDBGrid inside a widget named frmDq. The window offers
 * the grid's column titles in SrcList and takes the chosen ones into DstList, where a tick marks a
 * column as descending. On OK it stores the choice in AppSort, keyed by the user's ID and the form
 * and grid names, re-sorts the held rows and updates labSort's text. SetUp fixes the user ID at 7
 * and seeds three DQ rows, so the order is checked through their IDs. SetSortDragTest adds a
 * five-column grid over Kh to drive drag and drop between and within the two lists.
 */
#include "client/data/app_state.h"
#include "client/tools/dbgrid.h"
#include "client/tools/setsort.h"
#include "tests/client/data/fixture.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sylvar::client;
using sylvar::client::testing::ClientTest;

namespace {

class SetSortTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // CurrentUser is reset before its ID is set to 7; the stored sort is keyed by that ID,
        // which ReadStoredSort(7, ...) reads back.
        CurrentUser = {};
        CurrentUser.ID = 7;
        CurrentUser.Code = QStringLiteral("ZHANG");
        exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华北')"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (2, '东北')"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (3, '华南')"));
        // This name, with the grid's DBGrid1, forms the AppSort key "frmDqDBGrid1" that the tests
        // read.
        host.setObjectName(QStringLiteral("frmDq"));
        auto* layout = new QVBoxLayout(&host);
        // The label starts with the text for an empty sort; the tests read it after OK to check
        // that the window updated it.
        labSort = new QLabel(SortLabelText({}), &host);
        labSort->setObjectName(QStringLiteral("labSort"));
        grid = new TDBGrid(QStringLiteral("DBGrid1"), &host);
        layout->addWidget(labSort);
        layout->addWidget(grid);
        // The grid is bound to sDq, and the Dq dataset opened below supplies the rows the sort
        // reorders.
        grid->SetDataSource(&data->Source(QStringLiteral("sDq")));
        grid->AddColumn(QStringLiteral("ID"), QStringLiteral("编号"), 40);
        grid->AddColumn(QStringLiteral("MC"), QStringLiteral("名称"), 100);
        openWith(QStringLiteral("Dq"), QStringLiteral("select * from DQ order by ID"));
    }
    void TearDown() override {
        ds(QStringLiteral("Dq")).SortBy({});
        ClientTest::TearDown();
        CurrentUser = {};
    }

    // Walks Dq from First to Eof, so the list shows the current row order; it leaves the dataset
    // at Eof.
    QList<qint64> ids() {
        QList<qint64> result;
        ClientDataSet& d = ds(QStringLiteral("Dq"));
        for (d.First(); !d.Eof(); d.Next())
            result.append(d[QStringLiteral("ID")].toLongLong());
        return result;
    }
    // Makes the one item with this exact title the only selection, moves it with AddSelected, then
    // ticks or unticks the last DstList entry, which is where the test expects the item to land.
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

// OK with an empty DstList shows a single message, writes no AppSort row and leaves the ID order
// as it was.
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
    // The key joins the form name and the grid's name.
    const auto stored = ReadStoredSort(7, QStringLiteral("frmDqDBGrid1"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->fields, QStringLiteral("MC"));
    EXPECT_EQ(stored->descFields, QStringLiteral("MC"));
    // Another user ID has nothing stored under the same key.
    EXPECT_FALSE(ReadStoredSort(8, QStringLiteral("frmDqDBGrid1")).has_value());

    // A second sort replaces the row; the stored one is offered again.
    {
        TfrmSetSort window(grid, QStringLiteral("frmDq"));
        // On reopening, the stored MC entry is already in DstList with its tick.
        ASSERT_EQ(window.DstList->count(), 1);
        EXPECT_EQ(window.DstList->item(0)->checkState(), Qt::Checked);
        window.DstList->setCurrentRow(0);
        window.RemoveSelected();
        choose(window, QStringLiteral("编号"), true);
        choose(window, QStringLiteral("名称"), false);
        window.btnOk->click();
    }
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from AppSort")).toInt(), 1);
    // The caption lists the titles in DstList order, joined by ";", with "<降>" after each
    // descending one.
    EXPECT_EQ(ReadStoredSort(7, QStringLiteral("frmDqDBGrid1"))->caption, QStringLiteral("编号<降>;名称"));
    // ID descending alone gives 3,2,1; the IDs are unique, so 名称 has no ties left to break.
    EXPECT_EQ(ids(), (QList<qint64>{3, 2, 1}));

    // 初始化: the row goes and so does the order.
    {
        TfrmSetSort window(grid, QStringLiteral("frmDq"));
        window.btnInit->click();
    }
    EXPECT_FALSE(ReadStoredSort(7, QStringLiteral("frmDqDBGrid1")).has_value());
    // With the stored row gone, the rows return to the query's ID order and the label shows the
    // empty sort text.
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(labSort->text(), QStringLiteral("排序方式: ."));
}

// Dragging between the two lists and within the chosen one, on the customer
// list's grid, which has columns enough to reorder.
class SetSortDragTest : public SetSortTest {
protected:
    // The Kh columns are added by field name only; each list entry keeps its field name under
    // Qt::UserRole, which the helpers below read.
    void SetUp() override {
        SetSortTest::SetUp();
        khGrid = new TDBGrid(QStringLiteral("DBGrid2"), &host);
        khGrid->SetDataSource(&data->Source(QStringLiteral("sKh")));
        for (const char* field : {"BH", "MC", "QC", "LXR", "DH"})
            khGrid->AddColumn(QString::fromLatin1(field));
        openWith(QStringLiteral("Kh"), QStringLiteral("select * from KH"));
    }

    static QStringList fields(const QListWidget* list) {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result.append(list->item(i)->data(Qt::UserRole).toString());
        return result;
    }
    static QStringList descending(const QListWidget* list) {
        QStringList result;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked)
                result.append(list->item(i)->data(Qt::UserRole).toString());
        }
        return result;
    }
    static void select(QListWidget* list, const QStringList& chosen) {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i) {
            if (chosen.contains(list->item(i)->data(Qt::UserRole).toString()))
                list->item(i)->setSelected(true);
        }
    }

    TDBGrid* khGrid;
};

TEST_F(SetSortDragTest, DropsAddRemoveAndReorderTheChosenEntries) {
    TfrmSetSort window(khGrid, QStringLiteral("frmKh"));
    QListWidget* src = window.SrcList;
    QListWidget* dst = window.DstList;
    ASSERT_EQ(fields(src), (QStringList{"BH", "MC", "QC", "LXR", "DH"}));
    EXPECT_FALSE(window.btnRemove->isEnabled());

    struct Step {
        const char* what;
        QListWidget* from;
        QListWidget* to;
        QStringList dragged;
        int row;
        QStringList available;
        QStringList chosen;
    };
    // `row` is a position in the target list before the drop. A drop onto its own place, or within
    // the available list, leaves both lists as they were. Entries dropped into DstList go in at
    // `row` in the order they had where they came from.
    const Step steps[] = {
        {"two to the chosen list", src, dst, {"MC", "QC"}, 0, {"BH", "LXR", "DH"}, {"MC", "QC"}},
        {"one between them", src, dst, {"BH"}, 1, {"LXR", "DH"}, {"MC", "BH", "QC"}},
        {"the last to the top", dst, dst, {"QC"}, 0, {"LXR", "DH"}, {"QC", "MC", "BH"}},
        {"two to the end", dst, dst, {"QC", "MC"}, 3, {"LXR", "DH"}, {"BH", "QC", "MC"}},
        {"onto their own place", dst, dst, {"QC", "MC"}, 2, {"LXR", "DH"}, {"BH", "QC", "MC"}},
        {"nothing within the available list", src, src, {"DH"}, 0, {"LXR", "DH"}, {"BH", "QC", "MC"}},
        {"one back, at the top", dst, src, {"BH"}, 0, {"BH", "LXR", "DH"}, {"QC", "MC"}},
    };
    dst->setCurrentRow(-1);
    for (const Step& step : steps) {
        // At this step DstList is MC,BH,QC, so the tick on row 2 marks QC; the check after the
        // loop shows the tick stays with QC through every move.
        if (step.from == dst && step.to == dst && step.dragged == QStringList{"QC"}) {
            // A tick (descending) travels with its entry within the list.
            dst->item(2)->setCheckState(Qt::Checked);
        }
        select(step.from, step.dragged);
        window.DropEntries(step.from, step.to, step.row);
        EXPECT_EQ(fields(src), step.available) << step.what;
        EXPECT_EQ(fields(dst), step.chosen) << step.what;
        if (step.from != step.to) {
            // The entries arrive selected, and a nearby entry stays selected where they left.
            QStringList arrived;
            for (QListWidgetItem* item : step.to->selectedItems())
                arrived.append(item->data(Qt::UserRole).toString());
            EXPECT_EQ(arrived.size(), step.dragged.size()) << step.what;
            // The list the entries left keeps exactly one selected entry while it still has any.
            EXPECT_EQ(step.from->selectedItems().size(), step.from->count() > 0 ? 1 : 0) << step.what;
        }
    }
    EXPECT_EQ(descending(dst), QStringList{"QC"});
    EXPECT_TRUE(window.btnRemove->isEnabled());
    EXPECT_TRUE(window.btnUp->isEnabled());

    // Added again from the available list, an entry sorts ascending.
    select(src, {"BH"});
    // BH left DstList for the available list, so it comes back unticked, as an ascending entry.
    window.DropEntries(src, dst, dst->count());
    EXPECT_EQ(fields(dst), (QStringList{"QC", "MC", "BH"}));
    EXPECT_EQ(descending(dst), QStringList{"QC"});

    // What was dragged is what is stored, in the order of the chosen list.
    window.btnOk->click();
    const auto stored = ReadStoredSort(7, QStringLiteral("frmKhDBGrid2"));
    ASSERT_TRUE(stored.has_value());
    // Fields are stored in DstList order joined by ";", and descFields holds only the ticked ones.
    EXPECT_EQ(stored->fields, QStringLiteral("QC;MC;BH"));
    EXPECT_EQ(stored->descFields, QStringLiteral("QC"));
}

TEST_F(SetSortDragTest, ADropEventPlacesTheEntriesWhereItLands) {
    TfrmSetSort window(khGrid, QStringLiteral("frmKh"));
    // Shown so the lists have the geometry that visualItemRect and the drop positions rely on.
    window.show();
    QListWidget* src = window.SrcList;
    QListWidget* dst = window.DstList;
    for (const char* field : {"BH", "MC"}) {
        select(src, {QString::fromLatin1(field)});
        window.AddSelected();
    }
    ASSERT_EQ(fields(dst), (QStringList{"BH", "MC"}));

    // The drag carries the list it comes from, which sends the list's selected entries.
    auto drag = [](QListWidget* from) {
        return std::unique_ptr<QMimeData>(from->model()->mimeData(from->selectionModel()->selectedIndexes()));
    };
    // Entering the list first makes it the drop's target, as a real drag does.
    auto drop = [](QListWidget* to, const QMimeData* dragged, QPoint at) {
        QDragEnterEvent enter(at, Qt::MoveAction, dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(to->viewport(), &enter);
        QDropEvent event(at, Qt::MoveAction, dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(to->viewport(), &event);
        return enter.isAccepted() && event.isAccepted();
    };
    const QRect first = dst->visualItemRect(dst->item(0));
    ASSERT_FALSE(first.isEmpty());

    // On the lower half of the first entry: after it.
    select(src, {"QC"});
    auto fromSrc = drag(src);
    EXPECT_EQ(window.DragSource(fromSrc.get()), src);
    EXPECT_TRUE(drop(dst, fromSrc.get(), first.center() + QPoint(0, first.height() / 4)));
    EXPECT_EQ(fields(dst), (QStringList{"BH", "QC", "MC"}));
    // On the upper half of the first entry: before it.
    select(dst, {"MC"});
    EXPECT_TRUE(drop(dst, drag(dst).get(), first.center() - QPoint(0, first.height() / 4)));
    EXPECT_EQ(fields(dst), (QStringList{"MC", "BH", "QC"}));
    // Below the last entry: at the end.
    select(dst, {"MC"});
    EXPECT_TRUE(drop(dst, drag(dst).get(), QPoint(first.center().x(), dst->viewport()->height() - 2)));
    EXPECT_EQ(fields(dst), (QStringList{"BH", "QC", "MC"}));
    // Back to the available list.
    select(dst, {"QC"});
    // A drop near the bottom of SrcList appends QC after its remaining entries.
    EXPECT_TRUE(drop(src, drag(dst).get(), QPoint(4, src->viewport()->height() - 2)));
    EXPECT_EQ(fields(src), (QStringList{"LXR", "DH", "QC"}));
    EXPECT_EQ(fields(dst), (QStringList{"BH", "MC"}));

    // Within the available list, and from another sort window, nothing moves.
    select(src, {"LXR"});
    // A drag within the available list is refused.
    EXPECT_FALSE(drop(src, drag(src).get(), QPoint(4, src->viewport()->height() - 2)));
    TfrmSetSort other(khGrid, QStringLiteral("frmKh"));
    other.SrcList->setCurrentRow(0);
    auto foreign = drag(other.SrcList);
    EXPECT_EQ(window.DragSource(foreign.get()), nullptr);
    EXPECT_FALSE(drop(dst, foreign.get(), first.center()));
    EXPECT_EQ(fields(src), (QStringList{"LXR", "DH", "QC"}));
    EXPECT_EQ(fields(dst), (QStringList{"BH", "MC"}));
}

} // namespace
