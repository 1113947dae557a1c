// The columns of every list window of the basic data: which fields, in which
// order, how wide and under which captions, as designed and as the grids show
// them once their rows are read. A caption taken from the field must read
// exactly as the list has always shown it.

#include "client/basic/masterdata/register_masterdata.h"
#include "client/basic/register.h"
#include "client/forms/windows.h"
#include "tests/client/masterdata/fixture.h"

#include <QHeaderView>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

// One expected grid column: the data field, the header caption and the designed width.
struct ExpectedColumn {
    const char* field;
    const char* caption;
    int width;
};

// A window registered under a name, the object name of the child grid to check, and that grid's
// columns from left to right.
struct ListCase {
    const char* window;
    const char* grid;
    QList<ExpectedColumn> columns;
};

const QList<ListCase>& listCases() {
    // Built once and kept for the whole run. frmHp appears three times, once for its list grid and
    // once for each of its two side grids.
    static const QList<ListCase> cases = {
        {"frmDq", "DBGrid1", {{"MC", "名称", 100}}},
        {"frmZh",
         "DBGrid1",
         {{"MC", "帐户名称", 120}, {"YHL", "类别", 80}, {"KHYH", "开户银行", 160}, {"YHZH", "银行帐号", 140},
          {"QMJE", "余额", 100}}},
        {"frmSfkfs", "DBGrid1", {{"MC", "名称", 120}, {"aZHMC", "缺省帐户", 140}}},
        {"frmSrzclb", "DBGrid1", {{"BH", "编号", 70}, {"MC", "名称", 140}, {"SRL", "类别", 70}, {"BZ", "说明", 200}}},
        {"frmCk", "DBGrid1", {{"XH", "序号", 50}, {"MC", "名称", 120}, {"WZ", "位置", 200}, {"BZ", "说明", 200}}},
        {"frmSjzlZl", "DBGrid1", {{"XH", "序号", 50}, {"MC", "名称", 120}, {"BZ", "说明", 200}}},
        {"frmBm", "DBGrid1", {{"MC", "名称", 160}}},
        {"frmYglb", "DBGrid1", {{"MC", "名称", 160}}},
        {"frmQtkcbdlx", "DBGrid1", {{"MC", "名称", 160}, {"RKL", "类别", 80}, {"THBZ", "退还标志", 80}}},
        {"frmHplb", "DBGrid1", {{"MC", "名称", 140}, {"BZ", "说明", 240}}},
        {"frmHphsff", "DBGrid1", {{"MC", "名称", 140}, {"LB", "货品属性", 100}}},
        {"frmYg",
         "DBGrid1",
         {{"BH", "编号", 50},         {"XM", "姓名", 70},         {"XB", "性别", 40},
          {"aBMMC", "部门", 80},      {"aYGLBMC", "员工类别", 80}, {"ZW", "职务", 70},
          {"CSRQ", "出生日期", 80},   {"XL", "学历", 50},         {"DH", "联系电话", 100},
          {"BP", "传唤机号", 90},     {"ZZ", "住址", 160},        {"SFZH", "身份证号", 140},
          {"JG", "籍贯", 80},         {"YB", "邮编", 60},         {"RZRQ", "入职日期", 80},
          {"JSFF", "工资计算方法", 90}, {"JBGZ", "基本工资", 80},   {"YWYBZ", "是否业务员", 70},
          {"LZ", "是否已离职", 70},   {"BZ", "备注", 160}}},
        {"frmHp",
         "DBGrid1",
         {{"BH", "编号", 80},
          {"aHPLBMC", "类别", 80},
          {"PM", "品名规格", 160},
          {"DW", "单位", 40},
          {"HPSXID", "货品属性", 70},
          {"aZKCL", "总库存量", 70},
          {"JJ", "最近进价", 70},
          {"JJJ", "旧进价", 70},
          {"JQJ", "加权价", 70},
          {"SX", "库存上限", 70},
          {"XX", "库存下限", 70},
          {"ZT", "非使用中", 60}}},
        {"frmHp", "dgCk", {{"MC", "仓库", 100}, {"JCS", "库存量", 90}}},
        {"frmHp", "dgSj", {{"MC", "售价种类", 100}, {"SJ", "售价", 90}}},
        {"frmKh",
         "DBGrid1",
         {{"BH", "编号", 70},       {"MC", "简称", 100},      {"QC", "全称", 160},      {"aDQMC", "所属地区", 70},
          {"LXR", "联系人", 70},    {"DH", "电话", 100},      {"CZ", "传真", 100},      {"DZ", "地址", 160},
          {"YB", "邮编", 60},       {"WZ", "网址", 120},      {"DY", "电子邮箱", 120},  {"KHYH", "开户银行", 120},
          {"YHZH", "银行帐号", 120}, {"NSH", "纳税号", 120},   {"YXJE", "预收金额", 90}, {"QMJE", "应收金额", 90},
          {"aSJJE", "实际欠款", 90}, {"XYED", "信用额度", 80}, {"ZT", "非使用中", 60},  {"BZ", "备注", 160}}},
        {"frmGys",
         "DBGrid1",
         {{"BH", "编号", 70},       {"MC", "简称", 100},      {"QC", "全称", 160},      {"LXR", "联系人", 70},
          {"DH", "电话", 100},      {"CZ", "传真", 100},      {"DZ", "地址", 160},      {"YB", "邮编", 60},
          {"WZ", "网址", 120},      {"DY", "电子邮箱", 120},  {"KHYH", "开户银行", 120}, {"YHZH", "银行帐号", 120},
          {"NSH", "纳税号", 120},   {"YXJE", "预付金额", 90}, {"QMJE", "应付金额", 90}, {"aSJJE", "实际欠款", 90},
          {"ZT", "非使用中", 60},   {"BZ", "备注", 160}}},
    };
    return cases;
}

// "BH 编号 80" per column, so that a difference shows the column it is in.
QStringList expectedDesign(const ListCase& c) {
    QStringList lines;
    for (const ExpectedColumn& e : c.columns)
        lines.append(QStringLiteral("%1 %2 %3")
                         .arg(QString::fromLatin1(e.field), QString::fromUtf8(e.caption))
                         .arg(e.width));
    return lines;
}

// Reads the columns as designed on the grid, in their list order, whether or not rows have been
// read.
QStringList designOf(const TDBGrid& grid) {
    QStringList lines;
    for (const GridColumn& c : grid.Columns())
        lines.append(QStringLiteral("%1 %2 %3").arg(c.FieldName, c.Title).arg(c.Width));
    return lines;
}

// Captions only, because the shown header has no field names or widths to compare.
QStringList expectedCaptions(const ListCase& c) {
    QStringList captions;
    for (const ExpectedColumn& e : c.columns)
        captions.append(QString::fromUtf8(e.caption));
    return captions;
}

// The captions of the grid's header as the user sees them, left to right.
QStringList shownCaptions(const TDBGrid& grid) {
    QStringList captions;
    const QHeaderView* header = grid.horizontalHeader();
    // Walks visual positions and maps each to its logical column, so a moved section is compared
    // where it is shown. Hidden columns are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid.isColumnHidden(logical))
            captions.append(grid.model()->headerData(logical, Qt::Horizontal).toString());
    }
    return captions;
}

using ListColumnsTest = MasterDataTest;

TEST_F(ListColumnsTest, EveryListDesignsItsColumnsAndShowsThemUnderTheirCaptions) {
    addCompany();
    // FindWindowFactory knows the listed windows only after both registrations.
    RegisterBasicWindows();
    RegisterMasterDataWindows();
    for (const ListCase& c : listCases()) {
        // Names the window and grid in any failure from this pass of the loop.
        SCOPED_TRACE(std::string(c.window) + "." + c.grid);
        const WindowFactory factory = FindWindowFactory(QString::fromLatin1(c.window));
        ASSERT_TRUE(factory);
        // Created without a parent and owned by unique_ptr, so each window is destroyed before the
        // next case begins.
        std::unique_ptr<QWidget> w(factory(nullptr));
        auto* grid = w->findChild<TDBGrid*>(QString::fromLatin1(c.grid));
        ASSERT_NE(grid, nullptr);
        // The design is compared before show. The header is compared after show, once the rows
        // have been read.
        EXPECT_EQ(designOf(*grid), expectedDesign(c));
        w->show();
        EXPECT_EQ(shownCaptions(*grid), expectedCaptions(c));
        w->close();
    }
}

// A window opened while another already holds its dataset open names the
// columns the same way.
TEST_F(ListColumnsTest, CaptionsDoNotDependOnWhetherTheDataSetIsAlreadyOpen) {
    addCompany();
    RegisterBasicWindows();
    RegisterMasterDataWindows();
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(std::string(c.window) + "." + c.grid);
        // The first window is shown so that its dataset is open when the second window is built.
        std::unique_ptr<QWidget> first(FindWindowFactory(QString::fromLatin1(c.window))(nullptr));
        first->show();
        auto* openGrid = first->findChild<TDBGrid*>(QString::fromLatin1(c.grid));
        ASSERT_NE(openGrid, nullptr);
        // Checks the precondition the test depends on: the first grid's dataset is active.
        ASSERT_TRUE(openGrid->DataSet() && openGrid->DataSet()->Active());
        std::unique_ptr<QWidget> second(FindWindowFactory(QString::fromLatin1(c.window))(nullptr));
        // Only the design is compared, because the second window is never shown.
        EXPECT_EQ(designOf(*second->findChild<TDBGrid*>(QString::fromLatin1(c.grid))), expectedDesign(c));
        // The second window is destroyed before the first closes, so the dataset stays held open
        // for the whole life of the second.
        second.reset();
        first->close();
    }
}

} // namespace
