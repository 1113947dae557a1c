/*
 * Checks the column-layout files of grids: ColumnsText and ParseColumnsText must round-trip and
 * refuse anything that is not a layout. The parameterised suite then runs the same cases on a list
 * grid (TDBGrid) and on a line grid (TEditGrid) through the ColumnLayoutGrid interface: loading a
 * file onto the designed columns, hiding, restoring and reordering columns in TfrmSetColumn, and
 * saving a .cur file and going back to the .int design. Each test starts from the same three
 * designed columns.
 */
#include "client/forms/editgrid.h"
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

// The design every test starts from: BH 80, MC 120, BZ 200, in that order.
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
    // A width of 0 marks a hidden column while it keeps its place, so it must still change the
    // text and still read back.
    b[1].Width = 0; // hidden by the user: keeps its place
    b[2].AlignToField = true;
    EXPECT_NE(ColumnsText(a), ColumnsText(b));
    const auto read = ParseColumnsText(ColumnsText(b));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, b);
}

TEST(ColumnLayoutText, RefusesWhatIsNotALayout) {
    // Refused: empty text, text with no header, a row with a non-numeric value where the last
    // string has 8, and a row whose second field is empty.
    for (const char* text : {"", "garbage", "Sylvar column layout 1\n0\tBH\t编号\tx\t1\tleft\tcenter\n",
                             "Sylvar column layout 1\n0\t\t编号\t8\t1\tleft\tcenter\n"})
        EXPECT_FALSE(ParseColumnsText(QString::fromUtf8(text)).has_value()) << text;
}

// The grids a layout serves: a list's read-only grid and a document's line grid.
enum class GridKind { List, Lines };

// SetUp gives the designed columns to the grid chosen by the parameter: SetColumns for the list
// grid, AddColumn for the line grid. From then on the tests reach it only through the grid
// pointer.
class GridLayoutTest : public ::testing::TestWithParam<GridKind> {
protected:
    void SetUp() override {
        if (GetParam() == GridKind::List) {
            listGrid.SetColumns(designed());
            grid = &listGrid;
        } else {
            for (const GridColumn& c : designed())
                lineGrid.AddColumn(c.FieldName, c.Width, c.Title);
            grid = &lineGrid;
        }
        path = QDir(dir.path()).filePath(QStringLiteral("Column/0007frmXDBGrid1"));
    }
    QList<GridColumn> columns() const { return grid->LayoutColumns(); }

    QTemporaryDir dir;
    TDBGrid listGrid{QStringLiteral("DBGrid1")};
    TEditGrid lineGrid{QStringLiteral("DBGrid1")};
    ColumnLayoutGrid* grid = nullptr;
    QString path;
};

// The file names BZ, BH and GONE. GONE matches no grid column and is dropped, BZ and BH take the
// file's order and widths, and MC, which the file does not name, follows with its designed width
// of 120.
TEST_P(GridLayoutTest, LoadingTakesTheFilesOrderAndWidthsAndKeepsColumnsItDoesNotName) {
    ASSERT_TRUE(WriteTextFile(path, ColumnsText({column("BZ", "备注", 50), column("BH", "编号", 0),
                                                 column("GONE", "旧栏目", 30)})));
    ASSERT_TRUE(LoadGridColumns(*grid, path));
    EXPECT_EQ(fieldsOf(columns()), (QStringList{"BZ", "BH", "MC"}));
    EXPECT_EQ(columns()[0].Width, 50);
    EXPECT_EQ(columns()[1].Width, 0);
    EXPECT_EQ(columns()[2].Width, 120);
}

// Both a missing file and one that does not parse return false and leave the designed columns as
// they were.
TEST_P(GridLayoutTest, AMissingOrUnreadableFileLeavesTheGridAsDesigned) {
    EXPECT_FALSE(LoadGridColumns(*grid, path));
    ASSERT_TRUE(WriteTextFile(path, QStringLiteral("not a layout")));
    EXPECT_FALSE(LoadGridColumns(*grid, path));
    EXPECT_EQ(columns(), designed());
}

TEST_P(GridLayoutTest, ColumnWindowHidesRestoresAndReordersColumns) {
    QStringList kept = {"BH", "BZ", "MC"};
    // The extra column is hidden in the design, so the window still lists three items, and the
    // column stays last after the reorder.
    if (GetParam() == GridKind::List) {
        // A list grid's column not visible in the design is never offered and keeps its place.
        QList<GridColumn> designedColumns = designed();
        designedColumns.append(column("ID", "ID", 40));
        designedColumns.last().Visible = false;
        listGrid.SetColumns(designedColumns);
        kept.append(QStringLiteral("ID"));
    }
    {
        TfrmSetColumn window(grid, QStringLiteral("frmX"), nullptr);
        ASSERT_EQ(window.CheckListBox1->count(), 3);
        EXPECT_EQ(window.CheckListBox1->item(1)->text(), QStringLiteral("名称"));
        window.CheckListBox1->item(1)->setCheckState(Qt::Unchecked); // 名称
        window.CheckListBox1->setCurrentRow(2);
        // Row 2 (备注) moves up one place, giving BH, BZ, MC; the move at row 0 is ignored.
        window.MoveSelected(-1); // 备注 before 名称
        window.CheckListBox1->setCurrentRow(0);
        window.MoveSelected(-1); // at the top: nothing
        window.btnOk->click();
    }
    EXPECT_EQ(fieldsOf(columns()), kept);
    // Unchecking 名称 set MC's width to 0, and MC is third after the move.
    EXPECT_EQ(columns()[2].Width, 0);
    {
        TfrmSetColumn window(grid, QStringLiteral("frmX"), nullptr);
        EXPECT_EQ(window.CheckListBox1->item(2)->checkState(), Qt::Unchecked);
        window.CheckListBox1->item(2)->setCheckState(Qt::Checked);
        window.btnOk->click();
    }
    // No open dataset: the field's display width (10) × 8.
    EXPECT_EQ(columns()[2].Width, 80);
}

// The program folder points at the temporary directory, so ColumnFileBase builds paths inside it;
// it is reset at the end so other tests do not write there.
TEST_P(GridLayoutTest, SaveLayoutWritesCurAndInitialiseGoesBackToInt) {
    SetProgramFolder(dir.path());
    const QString base = ColumnFileBase(0, QStringLiteral("frmX"), QStringLiteral("DBGrid1"));
    EXPECT_TRUE(base.endsWith(QStringLiteral("Column/0000frmXDBGrid1")));
    // The .int file holds the design, and it is what Initialise later restores.
    ASSERT_TRUE(SaveGridColumns(*grid, base + QStringLiteral(".int")));
    {
        TfrmSetColumn window(grid, QStringLiteral("frmX"), nullptr);
        window.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
        window.cbSave->setChecked(true);
        window.btnOk->click();
    }
    const auto saved = ParseColumnsText(ReadTextFile(base + QStringLiteral(".cur")));
    ASSERT_TRUE(saved.has_value());
    // The unchecked first column is saved with width 0, the stored form of a hidden column.
    EXPECT_EQ(saved->first().Width, 0);
    bool reset = false;
    {
        TfrmSetColumn window(grid, QStringLiteral("frmX"), nullptr);
        QObject::connect(&window, &TfrmSetColumn::initialized, [&reset] { reset = true; });
        // Initialise restores the .int layout, deletes the .cur file and emits initialized.
        window.btnInit->click();
    }
    EXPECT_TRUE(reset);
    EXPECT_EQ(columns(), designed());
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".cur")));
    SetProgramFolder({});
}

// Runs every GridLayoutTest once per grid kind, named ListGrid and LineGrid in the test output.
INSTANTIATE_TEST_SUITE_P(Grids, GridLayoutTest, ::testing::Values(GridKind::List, GridKind::Lines),
                         [](const ::testing::TestParamInfo<GridKind>& kind) {
                             return std::string(kind.param == GridKind::List ? "ListGrid" : "LineGrid");
                         });

} // namespace
