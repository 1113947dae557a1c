#include "client/tools/column_layout.h"
#include "client/tools/dbgrid.h"
#include "client/tools/folders.h"
#include "client/tools/setcolumn.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

using namespace sylvar::client;

namespace {

GridColumn column(const char* field, const char* title, int width) {
    GridColumn c;
    c.FieldName = QString::fromLatin1(field);
    c.Title = QString::fromUtf8(title);
    c.Width = width;
    return c;
}

QList<GridColumn> designed() {
    return {column("BH", "编号", 80), column("MC", "名称", 120), column("BZ", "备注", 200)};
}

QStringList fieldsOf(const QList<GridColumn>& columns) {
    QStringList names;
    for (const GridColumn& c : columns)
        names.append(c.FieldName);
    return names;
}

TEST(ColumnLayoutText, EqualLayoutsGiveIdenticalTextAndReadBack) {
    const QList<GridColumn> a = designed();
    EXPECT_EQ(ColumnsText(a), ColumnsText(designed()));
    QList<GridColumn> b = designed();
    b[1].Width = 0; // hidden by the user: keeps its place
    b[2].AlignToField = true;
    EXPECT_NE(ColumnsText(a), ColumnsText(b));
    const auto read = ParseColumnsText(ColumnsText(b));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, b);
}

TEST(ColumnLayoutText, RefusesWhatIsNotALayout) {
    for (const char* text : {"", "garbage", "Sylvar column layout 1\n0\tBH\t编号\tx\t1\tleft\tcenter\n",
                             "Sylvar column layout 1\n0\t\t编号\t8\t1\tleft\tcenter\n"})
        EXPECT_FALSE(ParseColumnsText(QString::fromUtf8(text)).has_value()) << text;
}

class GridLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.SetColumns(designed());
        path = QDir(dir.path()).filePath(QStringLiteral("Column/0007frmXDBGrid1"));
    }
    QTemporaryDir dir;
    TDBGrid grid{QStringLiteral("DBGrid1")};
    QString path;
};

TEST_F(GridLayoutTest, LoadingTakesTheFilesOrderAndWidthsAndKeepsColumnsItDoesNotName) {
    ASSERT_TRUE(WriteTextFile(path, ColumnsText({column("BZ", "备注", 50), column("BH", "编号", 0),
                                                 column("GONE", "旧栏目", 30)})));
    ASSERT_TRUE(LoadGridColumns(grid, path));
    EXPECT_EQ(fieldsOf(grid.Columns()), (QStringList{"BZ", "BH", "MC"}));
    EXPECT_EQ(grid.Columns()[0].Width, 50);
    EXPECT_EQ(grid.Columns()[1].Width, 0);
    EXPECT_EQ(grid.Columns()[2].Width, 120);
}

TEST_F(GridLayoutTest, AMissingOrUnreadableFileLeavesTheGridAsDesigned) {
    EXPECT_FALSE(LoadGridColumns(grid, path));
    ASSERT_TRUE(WriteTextFile(path, QStringLiteral("not a layout")));
    EXPECT_FALSE(LoadGridColumns(grid, path));
    EXPECT_EQ(grid.Columns(), designed());
}

TEST_F(GridLayoutTest, ColumnWindowHidesRestoresAndReordersColumns) {
    QList<GridColumn> columns = designed();
    columns.append(column("ID", "ID", 40));
    columns.last().Visible = false; // not visible in the design: never offered
    grid.SetColumns(columns);
    {
        TfrmSetColumn window(&grid, QStringLiteral("frmX"), nullptr);
        ASSERT_EQ(window.CheckListBox1->count(), 3);
        window.CheckListBox1->item(1)->setCheckState(Qt::Unchecked); // 名称
        window.CheckListBox1->setCurrentRow(2);
        window.MoveSelected(-1); // 备注 before 名称
        window.CheckListBox1->setCurrentRow(0);
        window.MoveSelected(-1); // at the top: nothing
        window.btnOk->click();
    }
    EXPECT_EQ(fieldsOf(grid.Columns()), (QStringList{"BH", "BZ", "MC", "ID"}));
    EXPECT_EQ(grid.Columns()[2].Width, 0);
    {
        TfrmSetColumn window(&grid, QStringLiteral("frmX"), nullptr);
        EXPECT_EQ(window.CheckListBox1->item(2)->checkState(), Qt::Unchecked);
        window.CheckListBox1->item(2)->setCheckState(Qt::Checked);
        window.btnOk->click();
    }
    // No open dataset: the field's display width (10) × 8.
    EXPECT_EQ(grid.Columns()[2].Width, 80);
}

TEST_F(GridLayoutTest, SaveLayoutWritesCurAndInitialiseGoesBackToInt) {
    SetProgramFolder(dir.path());
    const QString base = ColumnFileBase(0, QStringLiteral("frmX"), QStringLiteral("DBGrid1"));
    EXPECT_TRUE(base.endsWith(QStringLiteral("Column/0000frmXDBGrid1")));
    ASSERT_TRUE(SaveGridColumns(grid, base + QStringLiteral(".int")));
    {
        TfrmSetColumn window(&grid, QStringLiteral("frmX"), nullptr);
        window.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
        window.cbSave->setChecked(true);
        window.btnOk->click();
    }
    const auto saved = ParseColumnsText(ReadTextFile(base + QStringLiteral(".cur")));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->first().Width, 0);
    bool reset = false;
    {
        TfrmSetColumn window(&grid, QStringLiteral("frmX"), nullptr);
        QObject::connect(&window, &TfrmSetColumn::initialized, [&reset] { reset = true; });
        window.btnInit->click();
    }
    EXPECT_TRUE(reset);
    EXPECT_EQ(grid.Columns(), designed());
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".cur")));
    SetProgramFolder({});
}

} // namespace
