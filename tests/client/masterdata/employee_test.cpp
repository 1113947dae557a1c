/*
 * Covers TfrmYg and its edit dialog on the MasterDataTest fixture: saving a new employee through
 * the name check and the department combo, filtering the list by LZ with RadioGroup1, and routing
 * F4 to the FieldTools object set with SetAppFieldTools. RecordedTools overrides the three tool
 * calls to log the tool kind, the field and the value that field holds at the moment of the call,
 * so a test can check both which tool opened and what it saw.
 */
#include "client/basic/masterdata/yg.h"
#include "client/data/datamodule.h"
#include "tests/client/masterdata/fixture.h"

#include "client/forms/fieldtools.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

using namespace sylvar::client;
using namespace sylvar::client::masterdata;
using namespace sylvar::client::testing;

namespace {

using EmployeeTest = MasterDataTest;

TEST_F(EmployeeTest, ANewEmployeeNeedsANameAndShowsTheDepartmentChosen) {
    exec(QStringLiteral("insert into BM (ID, MC) values (1, '销售部')"));
    exec(QStringLiteral("insert into BM (ID, MC) values (2, '仓储部')"));
    Scripted<TfrmYg> w;
    w.show();
    w.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmYgEdit&>(form);
        type(form.DBEdit1, QStringLiteral("0001"));
        form.btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("'姓名'未录入, 请继续录入!"));
        type(child<QLineEdit>(form, "edXM"), QStringLiteral("王小明"));
        const int sales = edit.cbBm->findText(QStringLiteral("销售部"));
        ASSERT_GE(sales, 0);
        edit.cbBm->setCurrentIndex(sales);
        // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted by hand to
        // act like a user's pick.
        emit edit.cbBm->activated(sales);
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    w.aNew->trigger();
    ClientDataSet& yg = *w.MainDataSet;
    EXPECT_EQ(yg[QStringLiteral("XM")].toString(), QStringLiteral("王小明"));
    // aBMMC shows the name looked up from the chosen BMID, which is 1.
    EXPECT_EQ(yg[QStringLiteral("aBMMC")].toString(), QStringLiteral("销售部"));
    EXPECT_EQ(scalar(QStringLiteral("select BMID from YG where BH = '0001'")), 1);
    w.close();
}

TEST_F(EmployeeTest, TheChoiceListsEmployeesAtWorkThoseWhoLeftOrAll) {
    exec(QStringLiteral("insert into YG (ID, BH, XM, LZ) values (1, '0002', '乙', true)"));
    exec(QStringLiteral("insert into YG (ID, BH, XM, LZ) values (2, '0001', '甲', false)"));
    TfrmYg w;
    w.show();
    auto names = [&] {
        QStringList list;
        for (int i = 0; i < w.MainDataSet->RecordCount(); ++i)
            list.append(w.MainDataSet->ValueAt(i, w.MainDataSet->FieldByName(QStringLiteral("XM")).Index()).toString());
        return list;
    };
    EXPECT_EQ(names(), QStringList{QStringLiteral("甲")}); // no department or category: still listed
    // Select(1) lists only rows with LZ true; Select(2) lists all of them.
    w.RadioGroup1->Select(1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("乙")});
    w.RadioGroup1->Select(2);
    // 甲 (BH 0001) comes first even though it was inserted second, so the order is not insertion
    // order.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    w.close();
}

// The tools F4 opens, recorded with the value the field held at that moment.
class RecordedTools : public FieldTools {
public:
    void PickText(ClientDataSet& ds, const QString& field) override { note("text", ds, field); }
    void PickDate(ClientDataSet& ds, const QString& field, const QRect&) override { note("date", ds, field); }
    void Calculate(ClientDataSet& ds, const QString& field, const QRect&) override { note("calc", ds, field); }
    QStringList opened;

private:
    // The value is read through FieldByName when the tool opens, which shows that typed text has
    // already reached the field.
    void note(const char* tool, ClientDataSet& ds, const QString& field) {
        opened.append(QStringLiteral("%1 %2=%3").arg(QString::fromLatin1(tool), field,
                                                     ds.FieldByName(field).AsString()));
    }
};

TEST_F(EmployeeTest, F4OpensTheToolOfTheFieldsTypeOnlyWhereTheUserMayType) {
    RecordedTools tools;
    // The tools object is set globally, so it is reset to nullptr before tools goes out of scope.
    SetAppFieldTools(&tools);
    Scripted<TfrmYg> w;
    w.show();
    auto f4 = [](QWidget* to, Qt::Key k = Qt::Key_F4, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        to->setFocus();
        QKeyEvent press(QEvent::KeyPress, k, mods);
        // Only a key press is sent, directly to the widget, with no release.
        QApplication::sendEvent(to, &press);
    };
    w.script = [&](TfrmComEdit& form) {
        f4(child<QLineEdit>(form, "edZW"));
        auto* date = child<QLineEdit>(form, "edRZRQ");
        type(date, QStringLiteral("2024-01-31")); // typed, not yet stored: the tool sees it
        f4(date);
        auto* pay = child<QLineEdit>(form, "edJBGZ");
        type(pay, QStringLiteral("1250"));
        // Alt+Down opens the tool just as F4 does; JBGZ gets the calculator.
        f4(pay, Qt::Key_Down, Qt::AltModifier);
        pay->setReadOnly(true);
        f4(pay); // a box that takes no typing opens nothing
        pay->setReadOnly(false);
        form.EditDataSet().FieldByName(QStringLiteral("JBGZ")).ReadOnly = true;
        f4(pay); // nor does a read-only field
        form.EditDataSet().FieldByName(QStringLiteral("JBGZ")).ReadOnly = false;
    };
    w.aNew->trigger();
    // edZW was empty, so its entry ends in "=". The two presses blocked by read-only add nothing,
    // which leaves three entries.
    EXPECT_EQ(tools.opened, (QStringList{QStringLiteral("text ZW="), QStringLiteral("date RZRQ=2024-01-31"),
                                         QStringLiteral("calc JBGZ=1250")}));
    SetAppFieldTools(nullptr);
    w.close();
}

} // namespace
