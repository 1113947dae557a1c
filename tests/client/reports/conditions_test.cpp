// The report condition windows over a small company on a real server: as the
// menu opens them (by dialog name from the window catalogue), with scripted
// message boxes.

#include "client/reports/conditions.h"

#include "client/basic/comhelp.h"
#include "client/forms/windows.h"
#include "tests/client/masterdata/fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QTimer>

using namespace sylvar::client;
using namespace sylvar::client::reports;
using namespace sylvar::client::testing;

namespace {

class ConditionsTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        addCompany(); // regions 华北, 华南; warehouses 总仓, 门市; category 日化; goods XJJ 洗洁精, FZ 肥皂
        exec(QStringLiteral("update HP set DW = '瓶' where ID = 1"));
        exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                            "values (1, 'K''1', '北方商行', 1, 0, 0, 0, 0, false)"));
        exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) values (1, 'G01', '新华贸易', 0, 0, 0, false)"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL, BZ) values (1, '01', '租金收入', true, '')"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL, BZ) values (2, '02', '水电费', false, '')"));
        // Salesmen listed by code, not by ID; 赵会计 is no salesman.
        exec(QStringLiteral("insert into YG (ID, BH, XM, YWYBZ, LZ) values (1, 'E2', '王五', true, false)"));
        exec(QStringLiteral("insert into YG (ID, BH, XM, YWYBZ, LZ) values (2, 'E1', '李四', true, false)"));
        exec(QStringLiteral("insert into YG (ID, BH, XM, YWYBZ, LZ) values (3, 'E3', '赵会计', false, false)"));
        RegisterReportConditionWindows();
        LastConditions() = {};
    }

    // The window of a dialog name as the main window creates it, shown and active.
    static std::unique_ptr<TfrmReportConditions> open(const char* dialog) {
        const WindowFactory factory = FindWindowFactory(QString::fromLatin1(dialog));
        if (!factory)
            return nullptr;
        std::unique_ptr<QWidget> made(factory(nullptr));
        std::unique_ptr<TfrmReportConditions> w(qobject_cast<TfrmReportConditions*>(made.get()));
        if (w)
            made.release();
        if (w) {
            w->show();
            QApplication::setActiveWindow(w.get());
            QCoreApplication::processEvents();
        }
        return w;
    }

    static void typeCode(TfrmReportConditions& w, const QString& code) {
        w.Edit1->setFocus();
        type(w.Edit1, code);
    }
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
    static QString describe(const Conditions& c) {
        return QStringLiteral("%1..%2 id=%3 name=%4 ck=%5 year=%6")
            .arg(c.start.toString(Qt::ISODate), c.end.toString(Qt::ISODate))
            .arg(c.subjectId)
            .arg(c.subjectName)
            .arg(c.warehouse)
            .arg(c.year);
    }

    const QDate today = QDate::currentDate();
    const QDate monthStart = QDate(today.year(), today.month(), 1);
};

using Act = std::function<void(TfrmReportConditions&)>;

TEST_F(ConditionsTest, OkWritesWhatTheWindowAskedIntoTheLastConditions) {
    struct Case {
        const char* dialog;
        const char* className;
        Act act;
        qint64 subjectId;
        const char* subjectName;
        qint64 warehouse;
        int year;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<TfrmReportConditions> w = open(c.dialog);
        ASSERT_TRUE(w);
        EXPECT_STREQ(w->metaObject()->className(),
                     (QByteArrayLiteral("sylvar::client::reports::") + c.className).constData());
        EXPECT_EQ(w->objectName(), QStringLiteral("frm") + QString::fromLatin1(c.dialog));
        LastConditions() = {};
        if (c.act)
            c.act(*w);
        w->btnOk->click();
        EXPECT_EQ(w->result(), QDialog::Accepted);
        Conditions expected;
        if (c.year == 0) {
            expected.start = monthStart;
            expected.end = today;
        }
        expected.subjectId = c.subjectId;
        expected.subjectName = QString::fromUtf8(c.subjectName);
        expected.warehouse = c.warehouse;
        expected.year = c.year;
        EXPECT_EQ(describe(LastConditions()), describe(expected));
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ConditionsTest, OkRefusesAnInvalidSubjectOrPeriodAndKeepsTheWindowOpen) {
    struct Case {
        const char* dialog;
        Act act;
        const char* message;
        const char* focus; // the box to correct
    };
    const auto reversed = [](TfrmReportConditions& w) {
        w.dtpRqa->setDate(QDate(2024, 3, 2));
        w.dtpRqb->setDate(QDate(2024, 3, 1));
    };
    const char* const dates = "结束日期不能大于起始日期，请重新输入！";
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
             type(w.Edit1, QStringLiteral("K'1"));
             reversed(w);
         },
         dates, "dtpRqb"},
        {"DqRqd",
         [&](TfrmReportConditions& w) {
             w.ComboBox1->setCurrentIndex(0);
             reversed(w);
         },
         dates, "dtpRqb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.message);
        std::unique_ptr<TfrmReportConditions> w = open(c.dialog);
        ASSERT_TRUE(w);
        if (c.act)
            c.act(*w);
        messages.shown.clear();
        LastConditions().year = -1;
        w->btnOk->click();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("提示"));
        EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->result(), QDialog::Rejected);
        EXPECT_EQ(w->focusWidget(), w->findChild<QWidget*>(QString::fromLatin1(c.focus)));
        EXPECT_EQ(LastConditions().year, -1); // nothing written
    }
}

// Leaving the code box looks the code up: a known code shows its name (and
// unit) and the focus goes on; an unknown one clears them and the focus comes back.
TEST_F(ConditionsTest, LeavingTheCodeBoxShowsTheNameOrRefocusesAnUnknownCode) {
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
        {"CkHpRqd", "FZ", "肥皂", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::unique_ptr<TfrmReportConditions> w = open(c.dialog);
        ASSERT_TRUE(w);
        ASSERT_EQ(!c.unit, !w->Edit3);
        typeCode(*w, QString::fromUtf8(c.code));
        key(w->Edit1, Qt::Key_Return); // Enter moves on
        EXPECT_EQ(w->Edit2->text(), QString::fromUtf8(c.name));
        if (c.unit) {
            EXPECT_EQ(w->Edit3->text(), QString::fromUtf8(c.unit));
        }
        EXPECT_EQ(w->SubjectId(), c.id);
        EXPECT_EQ(w->focusWidget(), w->dtpRqa);

        typeCode(*w, QStringLiteral("ZZ"));
        EXPECT_TRUE(w->Edit2->text().isEmpty()); // typing drops the old name at once
        key(w->Edit1, Qt::Key_Tab);
        EXPECT_TRUE(w->Edit2->text().isEmpty());
        if (w->Edit3) {
            EXPECT_TRUE(w->Edit3->text().isEmpty());
        }
        EXPECT_EQ(w->SubjectId(), 0);
        EXPECT_EQ(w->focusWidget(), w->Edit1);
        EXPECT_EQ(w->Edit1->selectedText(), QStringLiteral("ZZ"));

        // Towards 取消 the code is not checked.
        w->btnCancel->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->focusWidget(), w->btnCancel);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ConditionsTest, TheListsOfferTheMasterNamesAndTheDatesStartAtTheMonth) {
    struct Case {
        const char* dialog;
        QStringList listed;
        const char* current;
    };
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
    typeCode(*w, QStringLiteral("F"));
    QString seen;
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
    EXPECT_EQ(w->SubjectId(), 2);
    EXPECT_TRUE(w->isVisible());
}

} // namespace
