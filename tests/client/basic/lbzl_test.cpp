/*
 * Checks the side panel of a list window. On its first showing the panel must sit at half the
 * screen width and list the current row's fields in the user's saved column order, formatted for
 * display. Hiding the panel must be remembered in the panel ini file for that user only. KhList is
 * a small customer list over sKh, and panelLines reads each row of StringGrid1 as caption=value.
 */
#include "client/basic/comlbzl.h"
#include "client/data/datamodule.h"
#include "client/tools/column_layout.h"
#include "common/inifile.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QSplitter>
#include <QTableWidget>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

class KhList : public TfrmComLbzl {
public:
    KhList() {
        setObjectName(QStringLiteral("frmKh"));
        SetCaption(QStringLiteral("客户资料"));
        DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sKh")));
        DBGrid1->AddColumn(QStringLiteral("BH"), QStringLiteral("编号"), 80);
        DBGrid1->AddColumn(QStringLiteral("MC"), QStringLiteral("简称"), 120);
        DBGrid1->AddColumn(QStringLiteral("QMJE"), QStringLiteral("应收金额"), 90);
        // The window is made wide enough that a panel half the screen wide can be placed.
        resize(1200, 600);
    }
    void OpenDataSet() override {
        MainDataSet->CommandText = QStringLiteral("select * from KH order by BH");
        TfrmComLbzl::OpenDataSet();
    }
    QStringList panelLines() const {
        QStringList lines;
        for (int row = 0; row < StringGrid1->rowCount(); ++row)
            lines.append(StringGrid1->item(row, 1)->text() + u'=' + StringGrid1->item(row, 2)->text());
        return lines;
    }
};

using LbzlTest = BasicTest;

// The user's .cur file puts QMJE first and sets MC's width to 0; the panel follows that order,
// still lists MC, and shows 1234.5 as 1,234.50.
TEST_F(LbzlTest, FirstShowingPlacesThePanelAtHalfTheScreenAndFollowsTheUsersLayout) {
    addRegions();
    // The user hid 简称 and put 应收金额 first.
    ASSERT_TRUE(WriteTextFile(ColumnFileBase(7, QStringLiteral("frmKh"), QStringLiteral("DBGrid1")) + ".cur",
                              ColumnsText({{QStringLiteral("QMJE"), QStringLiteral("应收金额"), 90},
                                           {QStringLiteral("BH"), QStringLiteral("编号"), 80},
                                           {QStringLiteral("MC"), QStringLiteral("简称"), 0}})));
    KhList w;
    w.show();
    EXPECT_TRUE(w.aList->isChecked());
    EXPECT_TRUE(w.pnlList->isVisible());
    EXPECT_EQ(w.PanelWidth(), halfScreen());
    EXPECT_EQ(w.panelLines(), (QStringList{"应收金额=1,234.50", "编号=K001", "简称=北方商行"}));
    w.close();
}

TEST_F(LbzlTest, HidingThePanelIsRememberedForThatUserOnly) {
    addRegions();
    {
        KhList w;
        w.show();
        w.aList->trigger();
        EXPECT_FALSE(w.pnlList->isVisible());
        w.close();
    }
    // The hidden state is saved under the section 0007frmKh, the user id padded to four digits
    // followed by the form name.
    EXPECT_FALSE(sylvar::IniFile(TfrmComLbzl::PanelFile()).readBool(QStringLiteral("0007frmKh"), QStringLiteral("Show"), true));
    {
        KhList w;
        w.show();
        EXPECT_FALSE(w.aList->isChecked());
        EXPECT_FALSE(w.pnlList->isVisible());
        w.aList->trigger(); // shown again: the values are filled
        EXPECT_TRUE(w.pnlList->isVisible());
        EXPECT_EQ(w.panelLines().first(), QStringLiteral("编号=K001"));
        w.close();
    }
    // User 8 has no entry in the ini file, so the panel shows by default.
    signInAs(QStringLiteral("LI"), 8);
    KhList other;
    other.show();
    EXPECT_TRUE(other.pnlList->isVisible());
    other.close();
}

} // namespace
