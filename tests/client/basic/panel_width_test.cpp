// The detail panel's width in System/Lbzl.ini: the width it last had on the
// screen, whether the window closes with the panel shown or hidden.

#include "client/basic/comlbzl.h"
#include "client/data/datamodule.h"
#include "common/inifile.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QSplitter>

#include <functional>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

class RegionList : public TfrmComLbzl {
public:
    explicit RegionList(int width = 1200) {
        setObjectName(QStringLiteral("frmDqList"));
        DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sDq")));
        DBGrid1->AddColumn(QStringLiteral("MC"), QStringLiteral("名称"), 120);
        resize(width, 600);
    }
    void OpenDataSet() override {
        MainDataSet->CommandText = QStringLiteral("select * from DQ order by ID");
        TfrmComLbzl::OpenDataSet();
    }
    // The user drags the splitter.
    void drag(int width) { Splitter1->setSizes({Splitter1->width() - width, width}); }
};

class PanelWidthTest : public BasicTest {
protected:
    static QString section() { return QStringLiteral("0007frmDqList"); }
    static int storedWidth() {
        return sylvar::IniFile(TfrmComLbzl::PanelFile()).readInteger(section(), QStringLiteral("Width"), -1);
    }
    static void store(int width, bool show) {
        sylvar::IniFile ini(TfrmComLbzl::PanelFile());
        ini.writeInteger(section(), QStringLiteral("Width"), width);
        ini.writeBool(section(), QStringLiteral("Show"), show);
        ini.save();
    }
};

TEST_F(PanelWidthTest, TheLastShownWidthIsKeptWhenThePanelIsHidden) {
    addRegions();
    struct Case {
        const char* name;
        bool shownAtStart;                    // as Lbzl.ini says
        int start;                            // the width it says
        int window;                           // the window's width
        std::function<void(RegionList&)> use; // what the user does before closing
        int stored;                           // the width written
    } cases[] = {
        {"closed while shown", true, 300, 1200, [](RegionList& w) { w.drag(340); }, 340},
        {"hidden, then closed", true, 300, 1200,
         [](RegionList& w) {
             w.drag(340);
             w.aList->trigger();
             QCoreApplication::processEvents(); // the splitter lays out without the panel
         },
         340},
        {"hidden, window resized, then closed", true, 300, 1200,
         [](RegionList& w) {
             w.drag(340);
             w.aList->trigger();
             w.resize(1000, 500);
             QCoreApplication::processEvents();
         },
         340},
        {"opened hidden and closed", false, 300, 1200, [](RegionList&) { QCoreApplication::processEvents(); },
         300},
        // A window too narrow for the panel does not shrink a width never shown.
        {"opened hidden in a narrow window", false, 900, 700,
         [](RegionList&) { QCoreApplication::processEvents(); }, 900},
        {"opened hidden, shown, dragged, hidden again", false, 300, 1200,
         [](RegionList& w) {
             w.aList->trigger();
             EXPECT_EQ(w.PanelWidth(), 300); // shown at its remembered width, not a sliver
             w.drag(360);
             w.aList->trigger();
             QCoreApplication::processEvents();
         },
         360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store(c.start, c.shownAtStart);
        {
            RegionList w(c.window);
            w.show();
            c.use(w);
            w.close();
        }
        EXPECT_EQ(storedWidth(), c.stored);
        // The next opening shows the panel at that width.
        RegionList w;
        w.show();
        if (!w.aList->isChecked())
            w.aList->trigger();
        EXPECT_EQ(w.PanelWidth(), c.stored);
        w.close();
    }
}

} // namespace
