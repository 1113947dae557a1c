// The report condition windows over a small company on a real server: as the
// menu opens them (by dialog name from the window catalogue), with scripted
// message boxes.

#include "client/reports/conditions.h"

#include "client/basic/comhelp.h"
#include "client/forms/windows.h"
#include "common/inifile.h"
#include "tests/client/masterdata/fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QTimer>

using namespace sylvar::client;
using namespace sylvar::client::reports;
using namespace sylvar::client::testing;

namespace {

// Fixture for every test below: the small company from SetUp, a way to open a condition window the
// way the menu does, key and text helpers, and helpers that read and write the ageing bounds files
// in the fixture folder.
class ConditionsTest : public MasterDataTest {
protected:
    // The rows get fixed IDs because the cases check them, e.g. SubjectId 1 for the customer K'1
    // and 2 for the category 02.
    void SetUp() override {
        MasterDataTest::SetUp();
        addCompany(); // regions 华北, 华南; warehouses 总仓, 门市; category 日化; goods XJJ 洗洁精, FZ 肥皂
        // Only goods 1 gets a unit, so HpRqd shows 瓶 in Edit3 while FZ shows an empty unit in
        // CkHpRqd.
        exec(QStringLiteral("update HP set DW = '瓶' where ID = 1"));
        // The code K'1 holds a quote, written doubled in the SQL literal, so every lookup of it
        // goes through the quoting of text values.
        exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                            "values (1, 'K''1', '北方商行', 1, 0, 0, 0, 0, false)"));
        exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) values (1, 'G01', '新华贸易', 0, 0, 0, false)"));
        // Category 01 is an income (SRL true) and 02 an expense; the OK case picks 02 and the
        // leave-the-box case finds 01.
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL, BZ) values (1, '01', '租金收入', true, '')"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL, BZ) values (2, '02', '水电费', false, '')"));
        // Salesmen listed by code, not by ID; 赵会计 is no salesman.
        exec(QStringLiteral("insert into YG (ID, BH, XM, YWYBZ, LZ) values (1, 'E2', '王五', true, false)"));
        // ID 2 but code E1, so a list ordered by code puts 李四 before 王五, as the lists test
        // expects.
        exec(QStringLiteral("insert into YG (ID, BH, XM, YWYBZ, LZ) values (2, 'E1', '李四', true, false)"));
        // YWYBZ false keeps 赵会计 out of the salesman list, yet his code E3 typed into the box still
        // becomes his name.
        exec(QStringLiteral("insert into YG (ID, BH, XM, YWYBZ, LZ) values (3, 'E3', '赵会计', false, false)"));
        // Without this registration FindWindowFactory finds no dialog name and open returns null.
        RegisterReportConditionWindows();
        // Cleared so conditions left from an earlier window cannot match an expectation.
        LastConditions() = {};
    }

    // The window of a dialog name as the main window creates it, told the
    // menu item that opens it, shown and active.
    static std::unique_ptr<TfrmReportConditions> open(const char* dialog, const char* menuItem = nullptr) {
        // An unregistered dialog name gives an empty factory; open then returns null and the
        // caller's ASSERT_TRUE stops the case.
        const WindowFactory factory = FindWindowFactory(QString::fromLatin1(dialog));
        if (!factory)
            return nullptr;
        // made owns the new widget until the cast succeeds; only then is ownership handed to w and
        // released from made, so the widget is deleted exactly once, and a widget of another class
        // is deleted when made goes out of scope.
        std::unique_ptr<QWidget> made(factory(nullptr));
        std::unique_ptr<TfrmReportConditions> w(qobject_cast<TfrmReportConditions*>(made.get()));
        if (w)
            made.release();
        if (w) {
            // The ageing window reads this property to choose the ledger's bounds file, e.g.
            // mnuBbYfkZlfx gives ZLFXSZ_YFK.
            if (menuItem)
                w->setProperty("menuItem", QString::fromLatin1(menuItem));
            w->show();
            // Making the window active and processing events delivers the focus events, so the
            // initial focusWidget is settled before a test looks at it.
            QApplication::setActiveWindow(w.get());
            QCoreApplication::processEvents();
        }
        return w;
    }

    // Edit1 gets the focus first, so that a later Tab or Enter is a leave of the code box and
    // triggers its lookup.
    static void typeCode(TfrmReportConditions& w, const QString& code) {
        w.Edit1->setFocus();
        type(w.Edit1, code);
    }
    // Sends only the key press, straight to the widget, then processes events so that focus
    // changes and message boxes caused by the key are finished before the test checks them.
    static void key(QWidget* to, int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
        QCoreApplication::processEvents();
    }
    static QStringList items(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out.append(box->itemText(i));
        return out;
    }
    // One line with every field, so a mismatch reports all of them at once; each multi-argument
    // arg fills the lowest markers left, so start and end take %1 and %2, date and buckets %7 and
    // %8, and an invalid date prints as empty.
    static QString describe(const Conditions& c) {
        QStringList buckets;
        for (int b : c.buckets)
            buckets.append(QString::number(b));
        return QStringLiteral("%1..%2 id=%3 name=%4 ck=%5 year=%6 date=%7 buckets=%8 days=%9")
            .arg(c.start.toString(Qt::ISODate), c.end.toString(Qt::ISODate))
            .arg(c.subjectId)
            .arg(c.subjectName)
            .arg(c.warehouse)
            .arg(c.year)
            .arg(c.date.toString(Qt::ISODate), buckets.join(u','))
            .arg(c.days);
    }

    // The day boxes' and titles' texts.
    static QStringList texts(const QList<QLineEdit*>& boxes) {
        // The texts in box order, to compare with numbers() and titlesOf().
        QStringList out;
        for (const QLineEdit* box : boxes)
            out.append(box->text());
        return out;
    }
    static QStringList numbers(const QList<int>& values) {
        QStringList out;
        for (int v : values)
            out.append(QString::number(v));
        return out;
    }
    // Seven bounds make eight buckets, so k runs 1 to 8, the titles the window should show in
    // BT1..BT8.
    static QStringList titlesOf(const QList<int>& bounds) {
        QStringList out;
        for (int k = 1; k <= 8; ++k)
            out.append(AgeingBucketTitle(bounds, k));
        return out;
    }

    // A ledger's bounds file in the program folder ("ZLFXSZ_YSK").
    QString boundsFile(const char* name) const {
        // The ledger name becomes System/<name>.ini under the fixture folder, e.g.
        // System/ZLFXSZ_YSK.ini.
        return QDir(folder.path()).filePath(QStringLiteral("System/%1.ini").arg(QLatin1String(name)));
    }
    // Reads keys TS1..TS7 of section TS, the seven bounds as a window stores them.
    QStringList boundsIn(const char* name) const {
        const sylvar::IniFile ini(boundsFile(name));
        QStringList out;
        for (int i = 1; i <= 7; ++i)
            out.append(ini.readString(QStringLiteral("TS"), QStringLiteral("TS%1").arg(i)));
        return out;
    }
    // A null entry writes no key at all, which is how a test leaves a bound missing rather than
    // empty.
    void writeBounds(const char* name, const QStringList& values) const {
        sylvar::IniFile ini(boundsFile(name));
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (!values[i].isNull())
                ini.writeString(QStringLiteral("TS"), QStringLiteral("TS%1").arg(i + 1), values[i]);
        }
        ASSERT_TRUE(ini.save());
    }

    // Captured once when the fixture is built, so the expected dates and the dates the windows
    // default to come from the same day; monthStart is the first day of today's month, the start
    // every period window begins with.
    const QDate today = QDate::currentDate();
    const QDate monthStart = QDate(today.year(), today.month(), 1);
};

using Act = std::function<void(TfrmReportConditions&)>;

// Every dialog, given valid input, closes accepted and leaves exactly the conditions it asked for.
TEST_F(ConditionsTest, OkWritesWhatTheWindowAskedIntoTheLastConditions) {
    // year 0 with no date marks a period window, whose expectation gets monthStart..today; the
    // year, ageing and due-soon windows carry no period.
    struct Case {
        const char* dialog;
        const char* className;
        Act act;
        qint64 subjectId;
        const char* subjectName;
        qint64 warehouse;
        int year;
        QDate date = {};         // the ageing cut-off, the due-soon list's today
        QList<int> buckets = {}; // the ageing bounds
        int days = 0;            // the due-soon list's days ahead
    };
    // choose picks a list entry by its text; code types into the code box through typeCode.
    const auto choose = [](const char* name) {
        return [name](TfrmReportConditions& w) { w.ComboBox1->setCurrentText(QString::fromUtf8(name)); };
    };
    const auto code = [](const char* c) {
        return [c](TfrmReportConditions& w) { typeCode(w, QString::fromUtf8(c)); };
    };
    const Case cases[] = {
        {"Rqdsz", "TfrmRqdsz", {}, 0, "", 0, 0},
        {"KhRqd", "TfrmKhRqd", code("K'1"), 1, "北方商行", 0, 0}, // a quote in the code
        {"GysRqd", "TfrmGysRqd", code("G01"), 1, "新华贸易", 0, 0},
        {"HpRqd", "TfrmHpRqd", code("XJJ"), 1, "洗洁精", 0, 0},
        {"SzlbRqd", "TfrmSzlbRqd", code("02"), 2, "水电费", 0, 0},
        {"CkHpRqd", "TfrmCkHpRqd",
         [](TfrmReportConditions& w) {
             // 门市 chosen before the code, so the expected warehouse is its ID 2 together with the
             // goods FZ.
             w.ComboBox1->setCurrentText(QStringLiteral("门市"));
             typeCode(w, QStringLiteral("FZ"));
         },
         2, "肥皂", 2, 0},
        {"CkHpRqd", "TfrmCkHpRqd", code("FZ"), 2, "肥皂", 0, 0}, // 全部仓库
        {"YwyRqd", "TfrmYwyRqd", choose("王五"), 0, "王五", 0, 0},
        {"YwyRqd", "TfrmYwyRqd", choose("其他"), 0, "", 0, 0}, // the sales without a salesman
        {"YwyRqd", "TfrmYwyRqd", [](TfrmReportConditions& w) { w.ComboBox1->setEditText(QStringLiteral("E1")); }, 0,
         "李四", 0, 0}, // an employee code typed
        {"DqRqd", "TfrmDqRqd", choose("华南"), 0, "华南", 0, 0},
        {"HplbRqd", "TfrmHplbRqd", choose("日化"), 0, "日化", 0, 0},
        {"CkRqd", "TfrmCkRqd", {}, 0, "", 0, 0}, // 全部仓库
        {"CkRqd", "TfrmCkRqd", choose("总仓"), 0, "", 1, 0},
        {"Ndsz", "TfrmNdsz", [](TfrmReportConditions& w) { w.dtpRqa->setDate(QDate(2023, 5, 6)); }, 0, "", 0, 2023},
        {"ZlfxSz", "TfrmZlfxSz", [](TfrmReportConditions& w) { w.dtpRqa->setDate(QDate(2024, 6, 30)); }, 0, "", 0, 0,
         QDate(2024, 6, 30), DefaultAgeingBounds()},
        {"ZlfxSz", "TfrmZlfxSz", [](TfrmReportConditions& w) { type(w.TS[6], QStringLiteral("1000")); }, 0, "", 0, 0,
         today, {30, 60, 90, 180, 270, 365, 1000}},
        {"ZlfxKhSz", "TfrmZlfxKhSz", code("K'1"), 1, "北方商行", 0, 0, today, DefaultAgeingBounds()},
        {"ZlfxGysSz", "TfrmZlfxGysSz", code("G01"), 1, "新华贸易", 0, 0, today, DefaultAgeingBounds()},
        {"JdqSz", "TfrmJdqSz", {}, 0, "", 0, 0, today, {}, 30},
        {"JdqSz", "TfrmJdqSz", [](TfrmReportConditions& w) { type(w.TS[0], QStringLiteral("7")); }, 0, "", 0, 0,
         today, {}, 7},
    };
    // Each case opens a fresh window, so focus and boxes start from their defaults.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Every ageing window from the default bounds, whatever the one before saved.
        QFile::remove(boundsFile("ZLFXSZ_YSK"));
        QFile::remove(boundsFile("ZLFXSZ_YFK"));
        std::unique_ptr<TfrmReportConditions> w = open(c.dialog);
        ASSERT_TRUE(w);
        // The factory must build the named subclass, not only the base TfrmReportConditions.
        EXPECT_STREQ(w->metaObject()->className(),
                     (QByteArrayLiteral("sylvar::client::reports::") + c.className).constData());
        EXPECT_EQ(w->objectName(), QStringLiteral("frm") + QString::fromLatin1(c.dialog));
        // Reset after open, so only what OK writes is compared.
        LastConditions() = {};
        if (c.act)
            c.act(*w);
        w->btnOk->click();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        Conditions expected;
        // Only a period window gets monthStart..today; JdqSz has date today and so no period.
        if (c.year == 0 && !c.date.isValid()) {
            expected.start = monthStart;
            expected.end = today;
        }
        expected.subjectId = c.subjectId;
        expected.subjectName = QString::fromUtf8(c.subjectName);
        expected.warehouse = c.warehouse;
        expected.year = c.year;
        expected.date = c.date;
        expected.buckets = c.buckets;
        expected.days = c.days;
        // Comparing the two describe strings checks all fields at once.
        EXPECT_EQ(describe(LastConditions()), describe(expected));
    }
    // No valid case shows any message box.
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Each bad input on OK shows one message, keeps the window open, focuses the box to correct and
// writes no conditions.
TEST_F(ConditionsTest, OkRefusesAnInvalidSubjectOrPeriodAndKeepsTheWindowOpen) {
    // title defaults to 提示; the day-box checks of the ageing windows use 帐龄分组设置 instead.
    struct Case {
        const char* dialog;
        Act act;
        const char* message;
        const char* focus; // the box to correct
        const char* title = "提示";
    };
    // Boxes are numbered from 1 like their names TS1..TS7, hence index box - 1.
    const auto days = [](int box, const char* typed) {
        return [box, typed](TfrmReportConditions& w) { type(w.TS[box - 1], QString::fromLatin1(typed)); };
    };
    const char* const ageing = "帐龄分组设置";
    const char* const order = "此次输入的天数不能小于或等于上条记录输入的天数!";
    // The end date one day before the start.
    const auto reversed = [](TfrmReportConditions& w) {
        w.dtpRqa->setDate(QDate(2024, 3, 2));
        w.dtpRqb->setDate(QDate(2024, 3, 1));
    };
    const char* const dates = "结束日期不能大于起始日期，请重新输入！";
    // An empty code, and K1 without the quote, are both unknown customers.
    const Case cases[] = {
        {"KhRqd", {}, "无效的客户，请重新输入！", "Edit1"},
        {"KhRqd", [](TfrmReportConditions& w) { type(w.Edit1, QStringLiteral("K1")); }, "无效的客户，请重新输入！",
         "Edit1"},
        {"GysRqd", {}, "无效的供应商，请重新输入！", "Edit1"},
        {"HpRqd", {}, "无效的货品，请重新输入！", "Edit1"},
        {"SzlbRqd", {}, "无效的类别，请重新输入！", "Edit1"},
        {"CkHpRqd", {}, "无效的货品，请重新输入！", "Edit1"},
        {"CkHpRqd", [](TfrmReportConditions& w) { w.ComboBox1->setCurrentIndex(-1); }, "无效的仓库，请重新输入！",
         "ComboBox1"}, // the warehouse before the goods
        {"YwyRqd", {}, "无效的业务员，请重新输入！", "ComboBox1"},
        {"DqRqd", {}, "无效的地区，请重新输入！", "ComboBox1"},
        {"HplbRqd", {}, "无效的货品类别，请重新输入！", "ComboBox1"},
        {"CkRqd", [](TfrmReportConditions& w) { w.ComboBox1->setCurrentIndex(-1); }, "无效的仓库，请重新输入！",
         "ComboBox1"},
        {"Rqdsz", reversed, dates, "dtpRqb"},
        {"KhRqd",
         [&](TfrmReportConditions& w) {
             // A valid code first, so the subject passes and the reversed dates are what is
             // refused.
             type(w.Edit1, QStringLiteral("K'1"));
             reversed(w);
         },
         dates, "dtpRqb"},
        {"DqRqd",
         [&](TfrmReportConditions& w) {
             // The first region is chosen so the list passes and only the dates fail.
             w.ComboBox1->setCurrentIndex(0);
             reversed(w);
         },
         dates, "dtpRqb"},
        {"ZlfxKhSz", {}, "无效的客户，请重新输入！", "Edit1"},
        {"ZlfxGysSz", [](TfrmReportConditions& w) { type(w.Edit1, QStringLiteral("K'1")); }, "无效的供应商，请重新输入！",
         "Edit1"}, // a customer's code
        {"ZlfxKhSz", days(2, ""), "无效的客户，请重新输入！", "Edit1"}, // the subject before the days
        {"ZlfxSz", days(1, ""), "请输入天数！", "TS1", ageing},
        {"ZlfxSz", days(4, ""), "请输入天数！", "TS4", ageing},
        {"ZlfxSz", days(3, "60"), order, "TS3", ageing}, // equal to the box before
        {"ZlfxSz", days(7, "1"), order, "TS7", ageing},
        {"ZlfxSz",
         [&](TfrmReportConditions& w) {
             // TS2 20 is below TS1 30 and TS5 is empty; the message and focus are for TS2, so the
             // boxes are checked from the first and the first failure is reported.
             days(2, "20")(w);
             days(5, "")(w);
         },
         order, "TS2", ageing}, // the boxes in order
        {"ZlfxGysSz",
         [&](TfrmReportConditions& w) {
             // TS6 270 equals the default TS5 270, so the supplier window refuses the order even
             // with a valid code.
             type(w.Edit1, QStringLiteral("G01"));
             days(6, "270")(w);
         },
         order, "TS6", ageing},
        {"JdqSz", days(1, ""), "请输入天数！", "TS1"},
        {"JdqSz", days(1, "0"), "请输入天数！", "TS1"},
        {"JdqSz", days(1, "00"), "请输入天数！", "TS1"},
    };
    // JdqSz counts 0 and 00 as no days, giving the same message as an empty box.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.message);
        std::unique_ptr<TfrmReportConditions> w = open(c.dialog);
        ASSERT_TRUE(w);
        if (c.act)
            c.act(*w);
        // Cleared after the action, so only messages from OK are counted.
        messages.shown.clear();
        // A write of the conditions would replace this -1 year, so -1 after OK proves nothing was
        // written.
        LastConditions().year = -1;
        w->btnOk->click();
        // Exactly one message: the first failing check stops the rest.
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(w->isVisible());
        // Rejected is the result of a dialog not yet finished, so the window only stayed open.
        EXPECT_EQ(w->result(), QDialog::Rejected);
        // Focus goes to the box named in the case, found by object name.
        EXPECT_EQ(w->focusWidget(), w->findChild<QWidget*>(QString::fromLatin1(c.focus)));
        EXPECT_EQ(LastConditions().year, -1); // nothing written
    }
    // Nor are refused bounds.
    EXPECT_FALSE(QFile::exists(boundsFile("ZLFXSZ_YSK")));
    EXPECT_FALSE(QFile::exists(boundsFile("ZLFXSZ_YFK")));
}

// Leaving the code box looks the code up: a known code shows its name (and
// unit) and the focus goes on; an unknown one clears them and the focus comes back.
TEST_F(ConditionsTest, LeavingTheCodeBoxShowsTheNameOrRefocusesAnUnknownCode) {
    // unit null means the window has no Edit3; an empty unit means it has one but the goods have
    // none.
    struct Case {
        const char* dialog;
        const char* code;
        const char* name;
        const char* unit;
        qint64 id;
    };
    const Case cases[] = {
        {"KhRqd", "K'1", "北方商行", nullptr, 1},    {"GysRqd", "G01", "新华贸易", nullptr, 1},
        {"HpRqd", "XJJ", "洗洁精", "瓶", 1},         {"SzlbRqd", "01", "租金收入", nullptr, 1},
        {"CkHpRqd", "FZ", "肥皂", "", 2},      {"ZlfxKhSz", "K'1", "北方商行", nullptr, 1},
        {"ZlfxGysSz", "G01", "新华贸易", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<TfrmReportConditions> w = open(c.dialog);
        ASSERT_TRUE(w);
        // Edit3 exists exactly for the windows whose case gives a unit.
        ASSERT_EQ(!c.unit, !w->Edit3);
        typeCode(*w, QString::fromUtf8(c.code));
        // Enter leaves the code box as Tab does.
        key(w->Edit1, Qt::Key_Return); // Enter moves on
        EXPECT_EQ(w->Edit2->text(), QString::fromUtf8(c.name));
        if (c.unit) {
            EXPECT_EQ(w->Edit3->text(), QString::fromUtf8(c.unit));
        }
        // SubjectId holds the ID of the row found, e.g. 2 for FZ.
        EXPECT_EQ(w->SubjectId(), c.id);
        // A found code moves the focus on to the start date.
        EXPECT_EQ(w->focusWidget(), w->dtpRqa);

        // ZZ matches no code; the name is cleared as soon as the code changes, before the box is
        // left.
        typeCode(*w, QStringLiteral("ZZ"));
        EXPECT_TRUE(w->Edit2->text().isEmpty()); // typing drops the old name at once
        // Leaving with an unknown code clears name, unit and subject and brings the focus back
        // without a message.
        key(w->Edit1, Qt::Key_Tab);
        EXPECT_TRUE(w->Edit2->text().isEmpty());
        if (w->Edit3) {
            EXPECT_TRUE(w->Edit3->text().isEmpty());
        }
        EXPECT_EQ(w->SubjectId(), 0);
        EXPECT_EQ(w->focusWidget(), w->Edit1);
        // The whole code is selected, so typing again replaces it.
        EXPECT_EQ(w->Edit1->selectedText(), QStringLiteral("ZZ"));

        // Towards 取消 the code is not checked.
        w->btnCancel->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->focusWidget(), w->btnCancel);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Each list window offers its master names, opens on the list, and sets the period from the
// month's start to today.
TEST_F(ConditionsTest, TheListsOfferTheMasterNamesAndTheDatesStartAtTheMonth) {
    struct Case {
        const char* dialog;
        QStringList listed;
        const char* current;
    };
    // Warehouse windows put 全部仓库 first and select it; the other lists start with no choice and
    // YwyRqd adds 其他 after the salesmen.
    const Case cases[] = {
        {"YwyRqd", {"李四", "王五", "其他"}, ""},
        {"DqRqd", {"华北", "华南"}, ""},
        {"HplbRqd", {"日化"}, ""},
        {"CkRqd", {"全部仓库", "总仓", "门市"}, "全部仓库"},
        {"CkHpRqd", {"全部仓库", "总仓", "门市"}, "全部仓库"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<TfrmReportConditions> w = open(c.dialog);
        ASSERT_TRUE(w);
        EXPECT_EQ(items(w->ComboBox1), c.listed);
        EXPECT_EQ(w->ComboBox1->currentText(), QString::fromUtf8(c.current));
        EXPECT_EQ(w->focusWidget(), w->ComboBox1);
        EXPECT_EQ(w->dtpRqa->date(), monthStart);
        EXPECT_EQ(w->dtpRqb->date(), today);
    }
    // The year's window has one date, today.
    std::unique_ptr<TfrmReportConditions> year = open("Ndsz");
    ASSERT_TRUE(year);
    EXPECT_EQ(year->dtpRqa->date(), today);
    EXPECT_EQ(year->dtpRqb, nullptr);
}

// E3 belongs to an employee who is no salesman, yet Enter turns the code into the name 赵会计 and
// moves the focus on.
TEST_F(ConditionsTest, ATypedEmployeeCodeBecomesTheNameOnLeaving) {
    std::unique_ptr<TfrmReportConditions> w = open("YwyRqd");
    ASSERT_TRUE(w);
    w->ComboBox1->setFocus();
    w->ComboBox1->setEditText(QStringLiteral("E3"));
    key(w->ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->ComboBox1->currentText(), QStringLiteral("赵会计"));
    EXPECT_EQ(w->focusWidget(), w->dtpRqa);
}

// "…" opens the lookup on the typed code; its choice comes back as the code with its name.
TEST_F(ConditionsTest, TheLookupStartsAtTheTypedCodeAndItsChoiceIsTaken) {
    std::unique_ptr<TfrmReportConditions> w = open("HpRqd");
    ASSERT_TRUE(w);
    // Only the start of a code, to see it passed on to the lookup.
    typeCode(*w, QStringLiteral("F"));
    QString seen;
    // The single shot runs once the lookup's modal loop is running, since the help click below
    // blocks until the lookup closes; it reads the lookup's search text, moves to FZ and confirms;
    // with no lookup it returns and the checks after the click fail.
    QTimer::singleShot(0, [&] {
        auto* help = qobject_cast<TfrmComHelp*>(QApplication::activeModalWidget());
        if (!help)
            return;
        seen = help->Edit1->text();
        help->LookupDataSet->Locate(QStringLiteral("BH"), {QStringLiteral("FZ")});
        help->btnOk->click();
    });
    w->btnHelp->click();
    EXPECT_EQ(seen, QStringLiteral("F"));
    EXPECT_EQ(w->Edit1->text(), QStringLiteral("FZ"));
    EXPECT_EQ(w->Edit2->text(), QStringLiteral("肥皂"));
    // The chosen row comes back as code, name and ID, and the condition window stays open.
    EXPECT_EQ(w->SubjectId(), 2);
    EXPECT_TRUE(w->isVisible());
}

} // namespace

namespace {

// The ageing windows' bounds: the ledger's file beside the program, shown
// with their bucket titles, checked in order, and written back on 确定.

TEST_F(ConditionsTest, TheAgeingWindowsLayOutTheirBoundsAndTheDueSoonWindowItsDays) {
    // code marks the windows with a customer or supplier code box.
    struct Case {
        const char* dialog;
        const char* caption;
        bool code;
    };
    const Case cases[] = {
        {"ZlfxSz", "帐龄分析设置", false},
        {"ZlfxKhSz", "客户帐龄分析设置", true},
        {"ZlfxGysSz", "供应商帐龄分析设置", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<TfrmReportConditions> w = open(c.dialog);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(bool(w->Edit1), c.code);
        // The focus starts on the code box where there is one, otherwise on the date.
        EXPECT_EQ(w->focusWidget(), c.code ? static_cast<QWidget*>(w->Edit1) : w->dtpRqa);
        EXPECT_EQ(w->dtpRqa->date(), today);
        EXPECT_EQ(w->dtpRqb, nullptr);
        ASSERT_TRUE(w->GroupBox1);
        EXPECT_EQ(w->GroupBox1->title(), QStringLiteral("帐龄分组"));
        // Seven day boxes and eight titles: one bucket more than bounds.
        ASSERT_EQ(w->TS.size(), 7);
        ASSERT_EQ(w->BT.size(), 8);
        // The lists follow the object names BT1..BT8 and TS1..TS7, and the titles are read-only.
        for (int k = 1; k <= 8; ++k) {
            EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("BT%1").arg(k)), w->BT[k - 1]);
            EXPECT_TRUE(w->BT[k - 1]->isReadOnly());
            if (k < 8) {
                EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("TS%1").arg(k)), w->TS[k - 1]);
            }
        }
        // No file yet: the defaults.
        EXPECT_EQ(texts(w->TS), numbers(DefaultAgeingBounds()));
        // With no file yet, the titles are derived from the default bounds too.
        EXPECT_EQ(texts(w->BT), titlesOf(DefaultAgeingBounds()));
        ASSERT_TRUE(w->btnInit);
        // The text is compared literally, trailing space included.
        EXPECT_EQ(w->btnInit->text(), QStringLiteral("初始化 "));
        EXPECT_EQ(w->btnOk->text(), QStringLiteral("确定(&O)"));
        EXPECT_EQ(w->btnCancel->text(), QStringLiteral("取消(&C)"));
    }

    // The due-soon window has one day box, TS1 at 30, and none of the titles, group, initialise
    // button or dates.
    std::unique_ptr<TfrmReportConditions> w = open("JdqSz");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("将到期设置"));
    ASSERT_EQ(w->TS.size(), 1);
    EXPECT_EQ(w->TS[0]->objectName(), QStringLiteral("TS1"));
    EXPECT_EQ(w->TS[0]->text(), QStringLiteral("30"));
    EXPECT_EQ(w->focusWidget(), w->TS[0]);
    EXPECT_TRUE(w->BT.isEmpty());
    EXPECT_EQ(w->GroupBox1, nullptr);
    EXPECT_EQ(w->btnInit, nullptr);
    EXPECT_EQ(w->dtpRqa, nullptr);
    // The window's two labels, in the order findChildren returns them.
    QStringList labels;
    for (const QLabel* l : w->findChildren<QLabel*>())
        labels.append(l->text());
    EXPECT_EQ(labels, QStringList({QStringLiteral("列出"), QStringLiteral("天内到期的就欠款资料。")}));
    // Both texts on the line of the box, around it.
    const QList<QLabel*> around = w->findChildren<QLabel*>();
    // The first label ends left of the box, the second starts right of it, and both share a
    // vertical centre.
    EXPECT_LT(around[0]->geometry().right(), w->TS[0]->geometry().left());
    EXPECT_GT(around[1]->geometry().left(), w->TS[0]->geometry().right());
    EXPECT_EQ(around[0]->geometry().center().y(), around[1]->geometry().center().y());
}

// Only ASCII and full-width digits are kept, at most five, whether typed or inserted.
TEST_F(ConditionsTest, ADayBoxKeepsOnlyTheDigitsTypedOrPastedIntoIt) {
    struct Case {
        const char* dialog;
        int box;
    };
    const Case cases[] = {{"ZlfxSz", 1}, {"ZlfxSz", 7}, {"ZlfxGysSz", 4}, {"JdqSz", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " TS" + std::to_string(c.box));
        std::unique_ptr<TfrmReportConditions> w = open(c.dialog);
        ASSERT_TRUE(w);
        QLineEdit* box = w->TS[c.box - 1];
        box->setFocus();
        box->clear();
        // Key presses with text only: the letter, minus, space and period are dropped, the digits
        // kept.
        for (const char* typed : {"1", "a", "-", " ", ".", "2"}) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(typed));
            QApplication::sendEvent(box, &press);
        }
        EXPECT_EQ(box->text(), QStringLiteral("12"));
        // From x3y only the 3 is kept.
        box->insert(QStringLiteral("x3y")); // as a paste does
        EXPECT_EQ(box->text(), QStringLiteral("123"));
        // The full-width digit is kept as the ASCII 4, and the cursor stays at the end.
        box->insert(QStringLiteral("４")); // full width, from an input method
        EXPECT_EQ(box->text(), QStringLiteral("1234"));
        EXPECT_EQ(box->cursorPosition(), 4);
        // 56 would make six digits, so the insert is refused whole rather than cut to one digit.
        box->insert(QStringLiteral("56")); // five digits at most
        EXPECT_EQ(box->text(), QStringLiteral("1234"));
        // One more digit makes five, still allowed.
        box->insert(QStringLiteral("5"));
        EXPECT_EQ(box->text(), QStringLiteral("12345"));
        // Replacing the whole text by non-digits leaves the box empty.
        box->selectAll();
        box->insert(QStringLiteral("abc"));
        EXPECT_EQ(box->text(), QString());
    }
}

// Leaving day box n for another control checks it against box n - 1: out of
// order or empty, a warning and the focus back in it; otherwise the titles follow.
TEST_F(ConditionsTest, LeavingADayBoxChecksItsOrderOrShowsTheNewTitles) {
    // next is typed into the following box first, to see that box is not checked when the focus
    // comes back.
    struct Case {
        int box;
        const char* typed;
        int key;
        const char* message;    // null: accepted
        QList<int> titledAfter; // the bounds the titles then show
        const char* next = nullptr; // typed into the box after it beforehand
    };
    const char* const order = "此次输入的天数不能小于或等于上条记录输入的天数!";
    const QList<int> defaults = DefaultAgeingBounds();
    // In the third case TS4 holds 40, below TS3's 45, yet only one warning comes, since returning
    // the focus to TS3 checks nothing on the way; TS7 365 equals TS6, and TS1 59 is still below
    // TS2 60.
    const Case cases[] = {
        {3, "60", Qt::Key_Tab, order, defaults},   // equal to box 2
        {3, "45", Qt::Key_Return, order, defaults}, // below it; Enter leaves as Tab does
        {3, "45", Qt::Key_Tab, order, defaults, "40"}, // the box it went to is not checked on the way back
        {7, "365", Qt::Key_Tab, order, defaults},
        {2, "", Qt::Key_Tab, "请输入天数！", defaults},
        {1, "", Qt::Key_Tab, "请输入天数！", defaults},
        {1, "59", Qt::Key_Tab, nullptr, {59, 60, 90, 180, 270, 365, 730}}, // one day in the second bucket
        {3, "100", Qt::Key_Return, nullptr, {30, 60, 100, 180, 270, 365, 730}},
        {7, "400", Qt::Key_Tab, nullptr, {30, 60, 90, 180, 270, 365, 400}},
        {5, "181", Qt::Key_Backtab, nullptr, {30, 60, 90, 180, 181, 365, 730}}, // leaving backwards too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("TS") + std::to_string(c.box) + " " + c.typed);
        std::unique_ptr<TfrmReportConditions> w = open("ZlfxSz");
        ASSERT_TRUE(w);
        QLineEdit* box = w->TS[c.box - 1];
        // TS[c.box] is the box after box c.box, because the list index starts at 0.
        if (c.next)
            type(w->TS[c.box], QString::fromLatin1(c.next));
        box->setFocus();
        type(box, QString::fromLatin1(c.typed));
        // Cleared after typing, so only the leave is counted.
        messages.shown.clear();
        key(box, c.key);
        // A refused value leaves the titles at the previous bounds; an accepted one recomputes
        // them, e.g. TS3 100 gives titles for 30, 60, 100, 180, 270, 365, 730.
        EXPECT_EQ(texts(w->BT), titlesOf(c.titledAfter));
        if (c.message) {
            // One warning: going back to the box checks nothing on the way.
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
            EXPECT_EQ(messages.shown[0].title, QStringLiteral("帐龄分组设置"));
            EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(w->focusWidget(), box);
            EXPECT_EQ(box->selectedText(), QString::fromLatin1(c.typed));
        } else {
            EXPECT_TRUE(messages.shown.isEmpty());
            // An accepted value lets the focus go to the next control.
            EXPECT_NE(w->focusWidget(), box);
        }
        EXPECT_TRUE(w->isVisible());
    }
}

// TS4 10 is below TS3 90, yet leaving towards 取消 or 初始化 shows nothing and lets the button take the
// focus.
TEST_F(ConditionsTest, ADayBoxLeftTowardsCancelOrInitialiseIsNotChecked) {
    for (const char* towards : {"btnCancel", "btnInit"}) {
        SCOPED_TRACE(towards);
        std::unique_ptr<TfrmReportConditions> w = open("ZlfxSz");
        ASSERT_TRUE(w);
        w->TS[3]->setFocus();
        type(w->TS[3], QStringLiteral("10"));
        messages.shown.clear();
        // The button is found by its object name, btnCancel or btnInit.
        auto* button = w->findChild<QPushButton*>(QString::fromLatin1(towards));
        button->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(w->focusWidget(), button);
    }
}

// mnuBbYskZlfx makes the window read the receivables file written just before.
TEST_F(ConditionsTest, InitialiseRestoresTheDefaultBoundsButNotTheirFile) {
    const QStringList saved = {"10", "20", "40", "80", "160", "320", "640"};
    writeBounds("ZLFXSZ_YSK", saved);
    std::unique_ptr<TfrmReportConditions> w = open("ZlfxSz", "mnuBbYskZlfx");
    ASSERT_TRUE(w);
    EXPECT_EQ(texts(w->TS), saved);
    EXPECT_EQ(texts(w->BT), titlesOf({10, 20, 40, 80, 160, 320, 640}));
    // The empty TS3 would fail the order check, but initialise still works.
    type(w->TS[2], QString()); // even over an empty box
    w->btnInit->click();
    EXPECT_EQ(texts(w->TS), numbers(DefaultAgeingBounds()));
    EXPECT_EQ(texts(w->BT), titlesOf(DefaultAgeingBounds()));
    // Initialise changes only the boxes and titles; the file keeps the saved bounds until OK.
    EXPECT_EQ(boundsIn("ZLFXSZ_YSK"), saved);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// abc, a missing key, -5 and the six-digit 123456 fall back to their defaults; " 200 " is read as
// 200; 0 and 99999 are kept even though 0 follows 200, so loading checks no order.
TEST_F(ConditionsTest, MissingOrInvalidBoundsInTheFileAreTheDefaults) {
    writeBounds("ZLFXSZ_YSK", {"abc", QString(), "-5", "123456", " 200 ", "0", "99999"});
    std::unique_ptr<TfrmReportConditions> w = open("ZlfxSz");
    ASSERT_TRUE(w);
    EXPECT_EQ(texts(w->TS), QStringList({"30", "60", "90", "180", "200", "0", "99999"}));
}

// Each ageing window reads and writes its own ledger's bounds: the payables'
// for the supplier and the payables' menu command, the receivables' otherwise.
TEST_F(ConditionsTest, EachAgeingWindowKeepsItsLedgersBoundsAndShowsThemNextTime) {
    // file is the ledger the window must use; other must stay byte for byte as before.
    struct Case {
        const char* dialog;
        const char* menuItem;
        const char* file;
        const char* other;
    };
    // ZlfxSz follows its menu item and takes the receivables with none; the customer window always
    // uses the receivables and the supplier window the payables, whatever the item.
    const Case cases[] = {
        {"ZlfxSz", "mnuBbYskZlfx", "ZLFXSZ_YSK", "ZLFXSZ_YFK"},
        {"ZlfxSz", "mnuBbYfkZlfx", "ZLFXSZ_YFK", "ZLFXSZ_YSK"},
        {"ZlfxSz", nullptr, "ZLFXSZ_YSK", "ZLFXSZ_YFK"},
        {"ZlfxKhSz", "mnuBbYfkZlfx", "ZLFXSZ_YSK", "ZLFXSZ_YFK"},
        {"ZlfxGysSz", "mnuBbYskZlfx", "ZLFXSZ_YFK", "ZLFXSZ_YSK"},
    };
    const QStringList receivable = {"10", "20", "30", "40", "50", "60", "70"};
    const QStringList payable = {"15", "25", "35", "45", "55", "65", "75"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + (c.menuItem ? c.menuItem : "-"));
        // Both files are rewritten each case, since the previous case's OK changed one of them.
        writeBounds("ZLFXSZ_YSK", receivable);
        writeBounds("ZLFXSZ_YFK", payable);
        const QStringList before = QLatin1String(c.file) == QLatin1String("ZLFXSZ_YSK") ? receivable : payable;
        const QStringList otherBefore = boundsIn(c.other);
        {
            std::unique_ptr<TfrmReportConditions> w = open(c.dialog, c.menuItem);
            ASSERT_TRUE(w);
            EXPECT_EQ(texts(w->TS), before);
            // The code windows need a valid subject or OK refuses: G01 for the supplier window,
            // K'1 otherwise.
            if (w->Edit1)
                typeCode(*w, w->Kind() == ConditionKind::SupplierAgeing ? QStringLiteral("G01") : QStringLiteral("K'1"));
            // 17 lies between the first and third bound of either ledger and 800 above the sixth,
            // so both pass the order check.
            type(w->TS[1], QStringLiteral("17"));
            type(w->TS[6], QStringLiteral("800"));
            w->btnOk->click();
            EXPECT_EQ(w->result(), QDialog::Accepted);
        }
        QStringList after = before;
        after[1] = QStringLiteral("17");
        after[6] = QStringLiteral("800");
        // Only the two edited bounds change in the ledger's file.
        EXPECT_EQ(boundsIn(c.file), after);
        EXPECT_EQ(boundsIn(c.other), otherBefore);
        QList<int> bounds;
        for (const QString& b : after)
            bounds.append(b.toInt());
        // The conditions carry the saved bounds as integers.
        EXPECT_EQ(LastConditions().buckets, bounds);

        // A new window shows the bounds saved by OK and the titles derived from them.
        std::unique_ptr<TfrmReportConditions> again = open(c.dialog, c.menuItem);
        ASSERT_TRUE(again);
        EXPECT_EQ(texts(again->TS), after);
        EXPECT_EQ(texts(again->BT), titlesOf(bounds));
    }
    // None of the accepted cases shows a message.
    EXPECT_TRUE(messages.shown.isEmpty());
}

} // namespace
