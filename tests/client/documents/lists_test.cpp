// The document lists, through a small list of expense documents (费用开支,
// FYKZZB with its lines FYKZ) built on the card layer, against a real server:
// the date range and its defaults, the lines of the current document, the
// current grid and the Enter key, the window's settings files, the card, and
// deleting a line or a whole document in one request.

#include "client/basic/comlbzl.h"
#include "client/data/app_tables.h"
#include "client/data/cash_documents.h"
#include "client/data/date_ranges.h"
#include "client/data/datamodule.h"
#include "client/data/document_lists.h"
#include "client/documents/comdclbzb.h"
#include "client/tools/dbgrid.h"
#include "client/tools/defdate.h"
#include "common/inifile.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>

#include <functional>

// What QTest does before a key reaches a widget: the shortcuts see it first.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

const QDate kToday = QDate::currentDate();

// A list of expense documents on the card layer, whose document window only
// records the mode it was asked for and runs what the test gives it.
class ExpenseList : public TfrmComDclbzb {
public:
    ExpenseList() {
        setObjectName(QStringLiteral("frmTestzb"));
        SetCaption(QStringLiteral("费用开支总表"));
        DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sFykzzb")));
        Columns({{"DJBH", 100}, {"RQ", 80}, {"JE", 90}, {"aSFKFSMC", 70, "付款方式"}, {"aZHMC", 90, "付款来源"},
                 {"BZ", 160}});
        DBGrid2->SetDataSource(&TData::Instance().Source(QStringLiteral("sFykz")));
        DBGrid2->DeclareColumns({{"HH", 40, "行号"}, {"aBH", 60, "编号"}, {"aMC", 100, "类别"}, {"ZY", 200}, {"JE", 90}});
        resize(1200, 700);
    }
    QString MasterQuery() const override { return ExpenseListQuery(); }
    QString DetailQuery(qint64 headerId) const override { return CashLinesQuery(QStringLiteral("FYKZ"), headerId); }
    void OpenDocument(const QString& mode) override {
        modes.append(mode);
        if (document)
            document();
    }

    QStringList numbers() const { return column(*MainDataSet, "DJBH"); }
    QStringList lines() const { return column(*DBGrid2->DataSet(), "ZY"); }
    QStringList card() const {
        QStringList texts;
        for (int row = 0; row < StringGrid1->rowCount(); ++row)
            texts.append(StringGrid1->item(row, 1)->text() + u'=' + StringGrid1->item(row, 2)->text());
        return texts;
    }
    // The texts of a column in row order, read without moving (a move would read the lines again).
    static QStringList column(ClientDataSet& ds, const char* field) {
        QStringList texts;
        if (!ds.Active())
            return texts;
        const int index = ds.FieldByName(QString::fromLatin1(field)).Index();
        for (int row = 0; row < ds.RecordCount(); ++row)
            texts.append(ds.DisplayTextAt(row, index));
        return texts;
    }

    QStringList modes;
    std::function<void()> document;
};

struct Line {
    const char* zy;
    double je;
};

class ListsTest : public BasicTest {
protected:
    void SetUp() override {
        BasicTest::SetUp();
        exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', false, 1000, 1000)"));
        exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (1, '现金支付', 1)"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (1, 'Z01', '办公费', false)"));
    }

    // A document with its lines, numbered 1, 2, 3 …, its total their sum.
    static void addExpense(int id, const QString& number, const QDate& date, const QString& note,
                           const QList<Line>& lines) {
        double total = 0;
        for (int i = 0; i < lines.size(); ++i) {
            exec(QStringLiteral("insert into FYKZ (ZBID, HH, SRZCLBID, ZY, JE) values (%1, %2, 1, '%3', %4)")
                     .arg(id)
                     .arg(i + 1)
                     .arg(QString::fromUtf8(lines[i].zy))
                     .arg(lines[i].je));
            total += lines[i].je;
        }
        exec(QStringLiteral("insert into FYKZZB (ID, DJBH, RQ, JE, BZ, SFKFSID, ZHID) "
                            "values (%1, '%2', #%3#, %4, '%5', 1, 1)")
                 .arg(id)
                 .arg(number, date.toString(Qt::ISODate))
                 .arg(total)
                 .arg(note));
    }

    // Four documents, entered out of the order of their numbers.
    struct Document {
        int id;
        const char* number;
        QDate date;
    };
    static QList<Document> fourDocuments() {
        return {{1, "KZ0000000003", kToday},
                {2, "KZ0000000001", kToday.addDays(-3)},
                {3, "KZ0000000004", kToday.addDays(-40)},
                {4, "KZ0000000002", QDate(2020, 1, 15)}};
    }
    static void addFourDocuments() {
        for (const Document& d : fourDocuments())
            addExpense(d.id, QString::fromLatin1(d.number), d.date, QStringLiteral("单据%1").arg(d.id),
                       {{"文具", 10}, {"打印纸", 20}});
    }
    // The numbers of the four dated between from and to, in number order.
    static QStringList numbersBetween(const QDate& from, const QDate& to) {
        QStringList numbers;
        for (const Document& d : fourDocuments()) {
            if (d.date >= from && d.date <= to)
                numbers.append(QString::fromLatin1(d.number));
        }
        numbers.sort();
        return numbers;
    }

    static void setRange(DateRangeKind kind, int days = 1, QDate from = kToday, QDate to = kToday) {
        ASSERT_TRUE(WriteDateRangeSetting(ProgramFolder(), 7, QStringLiteral("frmTestzb"), {kind, days, from, to}));
    }

    // Shows the window as the active one, so that its focus and shortcuts work.
    static void showActive(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
    }
    // A key as the user presses it: shortcuts first, then the focused widget.
    static void press(QWidget* target, int key, const QString& text = {}) {
        if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::NoModifier, text))
            return;
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &event);
    }

    static QVariant scalar(const QString& sql) { return QueryScalar(sql); }
    static QStringList serverLines(int id) {
        QStringList lines;
        ClientDataSet& d = TData::Instance().ScratchDataSet();
        d.CommandText = QStringLiteral("select HH, ZY, JE from FYKZ where ZBID = %1 order by HH").arg(id);
        d.Open();
        for (; !d.Eof(); d.Next())
            lines.append(QStringLiteral("%1 %2 %3").arg(d[QStringLiteral("HH")].toInt())
                             .arg(d[QStringLiteral("ZY")].toString())
                             .arg(d[QStringLiteral("JE")].toDouble()));
        d.Close();
        return lines;
    }
    // Another user's session on the same server, changing rows meanwhile.
    void runElsewhere(const QString& sql) {
        auto other = server.connect();
        other->call(sylvar::wire::ExecuteRequest{QStringLiteral("pTmp"), sql, {}});
    }
};

// ---- The date range ----------------------------------------------------------------------

TEST_F(ListsTest, EachDefaultRangeReachesTheQuery) {
    addFourDocuments();
    const QDate first(kToday.year(), kToday.month(), 1);
    const struct Case {
        const char* name;
        DateRangeKind kind;
        int days;
        QDate a, b;      // DateA, DateB of the setting
        bool ticked;     // the box, and the pickers enabled
        QDate from, to;  // the pickers
    } cases[] = {
        {"当日", DateRangeKind::Today, 1, {}, {}, true, kToday, kToday},
        {"当月", DateRangeKind::ThisMonth, 1, {}, {}, true, first, first.addMonths(1).addDays(-1)},
        {"当日前 5 天", DateRangeKind::DaysBefore, 5, {}, {}, true, kToday.addDays(-5), kToday},
        {"由 … 至 …", DateRangeKind::Between, 1, QDate(2020, 1, 1), QDate(2020, 1, 31), true, QDate(2020, 1, 1),
         QDate(2020, 1, 31)},
        {"所有", DateRangeKind::All, 1, {}, {}, false, kToday, kToday},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRange(c.kind, c.days, c.a.isValid() ? c.a : kToday, c.b.isValid() ? c.b : kToday);
        ExpenseList w;
        w.show();
        EXPECT_EQ(w.chkDate->isChecked(), c.ticked);
        EXPECT_EQ(w.dtpFrom->isEnabled(), c.ticked);
        EXPECT_EQ(w.dtpTo->isEnabled(), c.ticked);
        EXPECT_EQ(w.dtpFrom->date(), c.from);
        EXPECT_EQ(w.dtpTo->date(), c.to);
        // 所有 lists every document, in number order.
        const QStringList expected =
            c.ticked ? numbersBetween(c.from, c.to)
                     : QStringList{"KZ0000000001", "KZ0000000002", "KZ0000000003", "KZ0000000004"};
        EXPECT_EQ(w.numbers(), expected);
        w.close();
    }
}

TEST_F(ListsTest, TheBoxRerunsTheQueryEachTimeItChanges) {
    addFourDocuments();
    setRange(DateRangeKind::All);
    ExpenseList w;
    showActive(w);
    EXPECT_EQ(w.numbers().size(), 4);
    EXPECT_FALSE(w.dtpFrom->isEnabled());

    // Ticked: the pickers come to life and the list shows today's documents.
    w.chkDate->click();
    EXPECT_TRUE(w.dtpFrom->isEnabled());
    EXPECT_TRUE(w.dtpTo->isEnabled());
    EXPECT_EQ(w.numbers(), QStringList{"KZ0000000003"});

    // Each change reads the server again: a document entered meanwhile shows up.
    addExpense(5, QStringLiteral("KZ0000000005"), kToday, QStringLiteral("新单"), {{"邮费", 5}});
    w.aViewMode->trigger(); // F2
    EXPECT_FALSE(w.chkDate->isChecked());
    EXPECT_FALSE(w.dtpFrom->isEnabled());
    EXPECT_EQ(w.numbers().size(), 5);
    exec(QStringLiteral("delete from FYKZZB where ID = 5"));
    press(w.DBGrid1, Qt::Key_F2);
    EXPECT_TRUE(w.chkDate->isChecked());
    EXPECT_EQ(w.numbers(), QStringList{"KZ0000000003"});
    w.close();
}

TEST_F(ListsTest, ThePickersTakeEnterAndGiveTheUserBackToTheList) {
    addFourDocuments();
    ExpenseList w;
    showActive(w);
    ASSERT_TRUE(w.DBGrid1->hasFocus());
    ASSERT_EQ(w.numbers(), QStringList{"KZ0000000003"});

    // F4 goes to the first picker, again to the second.
    press(w.DBGrid1, Qt::Key_F4);
    EXPECT_TRUE(w.dtpFrom->hasFocus());
    press(w.dtpFrom, Qt::Key_F4);
    EXPECT_TRUE(w.dtpTo->hasFocus());
    EXPECT_EQ(w.numbers(), QStringList{"KZ0000000003"}); // moving between the pickers is not leaving them

    // Enter confirms the date instead of opening the document.
    w.dtpFrom->setFocus();
    w.dtpFrom->setDate(kToday.addDays(-3));
    press(w.dtpFrom, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(w.modes.isEmpty());
    EXPECT_EQ(w.numbers(), (QStringList{"KZ0000000001", "KZ0000000003"}));
    EXPECT_TRUE(w.DBGrid1->hasFocus());
    // Back in the list, Enter is 修改 again.
    press(w.DBGrid1, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(w.modes, QStringList{"M"});

    // Leaving a picker reads the list too.
    w.dtpTo->setFocus();
    w.dtpFrom->setDate(kToday.addDays(-50));
    w.DBGrid2->setFocus();
    EXPECT_EQ(w.numbers(), (QStringList{"KZ0000000001", "KZ0000000003", "KZ0000000004"}));
    EXPECT_TRUE(w.DBGrid1->hasFocus());

    // So does closing the calendar.
    w.dtpFrom->setDate(QDate(2020, 1, 1));
    QWidget* calendar = w.dtpFrom->calendarWidget()->window();
    calendar->show();
    calendar->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.numbers().size(), 4);
    EXPECT_EQ(w.focusWidget(), w.DBGrid1);
    QApplication::setActiveWindow(&w); // the off-screen platform leaves the popup active

    // F4 does nothing while the box is cleared.
    w.chkDate->click();
    press(w.DBGrid1, Qt::Key_F4);
    EXPECT_TRUE(w.DBGrid1->hasFocus());
    w.close();
}

TEST_F(ListsTest, TheDefaultRangeWindowSetsTheRangeAndRerunsTheQuery) {
    addFourDocuments();
    class Scripted : public ExpenseList {
    public:
        std::function<int(TfrmDefDate&)> script;

    protected:
        int ExecDefDate(QDialog& window) override {
            auto& dialog = static_cast<TfrmDefDate&>(window);
            EXPECT_EQ(dialog.WindowName(), QStringLiteral("frmTestzb"));
            return script(dialog);
        }
    } w;
    w.show();
    ASSERT_EQ(w.numbers(), QStringList{"KZ0000000003"});
    // Cancelled: nothing changes.
    w.script = [](TfrmDefDate&) { return int(QDialog::Rejected); };
    w.aDefDate->trigger();
    EXPECT_TRUE(w.chkDate->isChecked());
    // 所有 chosen: every document at once, and for the next opening.
    w.script = [](TfrmDefDate& d) {
        d.Items[int(DateRangeKind::All)]->setChecked(true);
        d.btnOkClick();
        return d.result();
    };
    w.aDefDate->trigger();
    EXPECT_FALSE(w.chkDate->isChecked());
    EXPECT_EQ(w.numbers().size(), 4);
    w.close();
    EXPECT_EQ(ReadDateRangeSetting(ProgramFolder(), 7, QStringLiteral("frmTestzb")).kind, DateRangeKind::All);
}

// ---- The lines and the current grid ----------------------------------------------------

TEST_F(ListsTest, TheLinesFollowTheCurrentDocument) {
    setRange(DateRangeKind::All);
    addExpense(1, QStringLiteral("KZ0000000001"), kToday, QStringLiteral("差旅"), {{"车票", 120}, {"住宿", 300}});
    addExpense(2, QStringLiteral("KZ0000000002"), kToday, QStringLiteral("办公"), {{"文具", 35.5}});
    ExpenseList w;
    w.show();
    EXPECT_EQ(w.lines(), (QStringList{"车票", "住宿"}));
    w.MainDataSet->Next();
    EXPECT_EQ(w.lines(), QStringList{"文具"});
    w.nbFirst->trigger();
    EXPECT_EQ(w.lines(), (QStringList{"车票", "住宿"}));
    // Hidden, the lines are no longer read; shown again, they are the current document's.
    w.aDetail->trigger();
    EXPECT_FALSE(w.pnlDetail->isVisibleTo(&w));
    w.MainDataSet->Next();
    w.aDetail->trigger();
    EXPECT_TRUE(w.pnlDetail->isVisibleTo(&w));
    EXPECT_EQ(w.lines(), QStringList{"文具"});
    // An empty list shows no lines.
    w.chkDate->click();
    w.dtpFrom->setDate(QDate(2020, 1, 1));
    w.dtpTo->setDate(QDate(2020, 1, 1));
    w.OpenDataSet();
    EXPECT_TRUE(w.numbers().isEmpty());
    EXPECT_TRUE(w.lines().isEmpty());
    EXPECT_FALSE(w.aModify->isEnabled());
    EXPECT_FALSE(w.aView->isEnabled());
    w.close();
}

TEST_F(ListsTest, EnteringAGridMakesItCurrentWithItsSortButtonsAndEnterKey) {
    setRange(DateRangeKind::All);
    addExpense(1, QStringLiteral("KZ0000000001"), kToday, QStringLiteral("差旅"),
               {{"车票", 120}, {"住宿", 300}, {"餐费", 80}});
    SaveSortOrder(7, QStringLiteral("frmTestzbDBGrid2"), {QStringLiteral("JE"), QStringLiteral("JE"),
                                                          QStringLiteral("金额<降>")});
    ExpenseList w;
    showActive(w);
    ASSERT_EQ(w.CurrentGrid(), w.DBGrid1);
    EXPECT_EQ(w.labSort()->text(), QStringLiteral("排序方式: ."));
    EXPECT_EQ(w.lines(), (QStringList{"车票", "住宿", "餐费"}));

    const QColor normal = w.DBGrid1->palette().color(QPalette::Active, QPalette::Highlight);
    w.DBGrid2->setFocus();
    EXPECT_EQ(w.CurrentGrid(), w.DBGrid2);
    EXPECT_EQ(w.labSort()->text(), QStringLiteral("排序方式: 金额<降>"));
    EXPECT_EQ(w.lines(), (QStringList{"住宿", "车票", "餐费"}));
    // The other grid's selection in its own colour, with the normal text.
    EXPECT_EQ(w.DBGrid1->palette().color(QPalette::Active, QPalette::Highlight), QColor(0xAE, 0xD7, 0xD7));
    EXPECT_EQ(w.DBGrid1->palette().color(QPalette::Active, QPalette::HighlightedText),
              w.DBGrid1->palette().color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(w.DBGrid2->palette().color(QPalette::Active, QPalette::Highlight), normal);
    // In the lines 查看 is unavailable and Enter is 修改.
    EXPECT_FALSE(w.aView->isEnabled());
    EXPECT_TRUE(w.aModify->isEnabled());
    press(w.DBGrid2, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(w.modes, QStringList{"M"});

    w.DBGrid1->setFocus();
    EXPECT_EQ(w.labSort()->text(), QStringLiteral("排序方式: ."));
    EXPECT_TRUE(w.aView->isEnabled());
    EXPECT_EQ(w.DBGrid2->palette().color(QPalette::Active, QPalette::Highlight), QColor(0xAE, 0xD7, 0xD7));
    w.aDetail->trigger(); // off: the list stays current
    w.aDetail->trigger();
    w.DBGrid2->setFocus();
    w.aDetail->trigger(); // off from the lines: back to the list
    EXPECT_EQ(w.CurrentGrid(), w.DBGrid1);
    EXPECT_TRUE(w.DBGrid1->hasFocus());
    w.close();
    EXPECT_TRUE(ds(QStringLiteral("Fykz")).SortFields().isEmpty()); // not imposed on the next opener
}

TEST_F(ListsTest, EachCommandOpensTheDocumentInItsMode) {
    setRange(DateRangeKind::All);
    addExpense(1, QStringLiteral("KZ0000000001"), kToday, QStringLiteral("差旅"), {{"车票", 120}});
    const struct Case {
        const char* name;
        const char* withheld; // an action the user's group may not use, or none
        std::function<void(ExpenseList&)> act;
        QStringList modes;
    } cases[] = {
        {"增加", nullptr, [](ExpenseList& w) { w.aNew->trigger(); }, {"I"}},
        {"增加 whose hint is A", nullptr,
         [](ExpenseList& w) {
             w.aNew->setToolTip(QStringLiteral("A"));
             w.aNew->trigger();
         },
         {"A"}},
        {"修改", nullptr, [](ExpenseList& w) { w.aModify->trigger(); }, {"M"}},
        {"Enter in the list", nullptr, [](ExpenseList& w) { press(w.DBGrid1, Qt::Key_Return, "\r"); }, {"M"}},
        {"double clicks on either grid", nullptr,
         [](ExpenseList& w) {
             emit w.DBGrid1->rowDoubleClicked();
             emit w.DBGrid2->rowDoubleClicked();
         },
         {"M", "M"}},
        {"查看", nullptr, [](ExpenseList& w) { w.aView->trigger(); }, {"V"}},
        {"Enter without 修改", "aModify",
         [](ExpenseList& w) {
             press(w.DBGrid1, Qt::Key_Return, "\r");
             emit w.DBGrid1->rowDoubleClicked();
         },
         {"V"}},
        {"Enter without 修改 in the lines", "aModify",
         [](ExpenseList& w) {
             w.DBGrid2->setFocus();
             press(w.DBGrid2, Qt::Key_Return, "\r");
         },
         {}},
        {"查看 withheld", "aView", [](ExpenseList& w) { w.aView->trigger(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from AppGroupAction"));
        if (c.withheld)
            exec(QStringLiteral("insert into AppGroupAction (gName, mName, aName, fName) "
                                "values ('业务组', 'mnuFykz', '%1', 'frmTestzb')")
                     .arg(QString::fromLatin1(c.withheld)));
        ExpenseList w;
        showActive(w);
        c.act(w);
        EXPECT_EQ(w.modes, c.modes);
        w.close();
    }
}

// ---- The window's settings ---------------------------------------------------------------

TEST_F(ListsTest, TheLinesPanelsHeightAndShowingAreKeptPerUser) {
    setRange(DateRangeKind::All);
    addExpense(1, QStringLiteral("KZ0000000001"), kToday, QStringLiteral("差旅"), {{"车票", 120}});
    const QString file = ColumnFileBase(7, QStringLiteral("frmTestzb"), QString()) + QStringLiteral(".ini");
    {
        ExpenseList w;
        w.show();
        EXPECT_EQ(w.GeometryFile(), file);
        w.splDetail->setSizes({w.splDetail->height() - 150, 150});
        QCoreApplication::processEvents();
        w.aDetail->trigger();
        w.close();
    }
    const sylvar::IniFile ini(file);
    EXPECT_EQ(ini.readInteger(QStringLiteral("pnlDetail"), QStringLiteral("Height"), -1), 150);
    EXPECT_FALSE(ini.readBool(QStringLiteral("0007frmTestzb"), QStringLiteral("Show"), true));
    for (const char* grid : {"DBGrid1", "DBGrid2"}) {
        for (const char* key : {"Left", "Top", "Width", "Height"})
            EXPECT_TRUE(ini.valueExists(QString::fromLatin1(grid), QString::fromLatin1(key))) << grid << key;
    }
    {
        ExpenseList w;
        w.show();
        EXPECT_FALSE(w.aDetail->isChecked());
        EXPECT_FALSE(w.pnlDetail->isVisible());
        EXPECT_FALSE(ds(QStringLiteral("Fykz")).Active()); // not read while hidden
        w.aDetail->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.pnlDetail->height(), 150);
        EXPECT_EQ(w.lines(), QStringList{"车票"});
        w.close();
    }
    // Another user starts from the design.
    signInAs(QStringLiteral("LI"), 8);
    ExpenseList other;
    other.show();
    EXPECT_TRUE(other.pnlDetail->isVisible());
    other.close();
}

TEST_F(ListsTest, TheCardFollowsTheCurrentDocumentAndIsKeptInThePanelMemory) {
    setRange(DateRangeKind::All);
    addExpense(1, QStringLiteral("KZ0000000001"), kToday, QStringLiteral("差旅"), {{"车票", 1234.5}});
    addExpense(2, QStringLiteral("KZ0000000002"), QDate(2020, 1, 15), QStringLiteral("办公"), {{"文具", 35}});
    const QString today = kToday.toString(Qt::ISODate);
    {
        ExpenseList w;
        w.show();
        EXPECT_EQ(w.PanelWidth(), halfScreen());
        EXPECT_EQ(w.card(), (QStringList{"单号=KZ0000000001", "日期=" + today, "总金额=1,234.50",
                                         "付款方式=现金支付", "付款来源=现金", "备注=差旅"}));
        w.MainDataSet->Next();
        EXPECT_EQ(w.card()[0], QStringLiteral("单号=KZ0000000002"));
        // What the document window changed shows when it closes.
        w.document = [&w] {
            w.MainDataSet->Edit();
            w.MainDataSet->FieldByName(QStringLiteral("BZ")).SetValue(QStringLiteral("办公用品"));
            w.MainDataSet->Post();
            w.MainDataSet->ApplyUpdates(0);
        };
        w.aModify->trigger();
        EXPECT_EQ(w.card().last(), QStringLiteral("备注=办公用品"));
        // Refreshed: the server's values.
        exec(QStringLiteral("update FYKZZB set BZ = '已改' where ID = 2"));
        w.aRefresh->trigger();
        EXPECT_EQ(w.card().last(), QStringLiteral("备注=已改"));
        w.aList->trigger(); // Ctrl+J
        EXPECT_FALSE(w.pnlList->isVisibleTo(&w));
        EXPECT_TRUE(w.pnlDetail->isVisibleTo(&w)); // the lines are 明细资料's
        w.close();
    }
    EXPECT_FALSE(sylvar::IniFile(ListCard::File()).readBool(QStringLiteral("0007frmTestzb"), QStringLiteral("Show"),
                                                            true));
    ExpenseList w;
    w.show();
    EXPECT_FALSE(w.aList->isChecked());
    w.aList->trigger();
    EXPECT_EQ(w.card()[0], QStringLiteral("单号=KZ0000000001"));
    w.close();
}

// ---- Deleting ------------------------------------------------------------------------------

TEST_F(ListsTest, DeletingALineLowersTheTotalAndMovesTheLaterLinesUpInOneRequest) {
    setRange(DateRangeKind::All);
    const QList<Line> lines = {{"车票", 120}, {"住宿", 300.25}, {"餐费", 80}, {"杂费", 9.5}};
    const struct Case {
        const char* name;
        int deleted;           // the line deleted (its number)
        int goneElsewhere;     // a line another user deleted meanwhile, 0: none
        QStringList onServer;  // the lines afterwards
        double total;          // the document's total afterwards
        double balance;        // the account's afterwards
    } cases[] = {
        {"the second", 2, 0, {"1 车票 120", "2 餐费 80", "3 杂费 9.5"}, 209.5, 1300.25},
        {"the last", 4, 0, {"1 车票 120", "2 住宿 300.25", "3 餐费 80"}, 500.25, 1009.5},
        {"the first", 1, 0, {"1 住宿 300.25", "2 餐费 80", "3 杂费 9.5"}, 389.75, 1120},
        // A later line that is gone refuses the whole request: the document stays whole.
        {"refused", 2, 3, {"1 车票 120", "2 住宿 300.25", "4 杂费 9.5"}, 509.75, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from FYKZ"));
        exec(QStringLiteral("delete from FYKZZB"));
        exec(QStringLiteral("update ZH set QMJE = 1000"));
        addExpense(1, QStringLiteral("KZ0000000001"), kToday, QStringLiteral("差旅"), lines);
        ExpenseList w;
        showActive(w);
        ClientDataSet& fykz = *w.DBGrid2->DataSet();
        w.DBGrid2->setFocus();
        ASSERT_TRUE(fykz.Locate(QStringLiteral("HH"), {c.deleted}));
        if (c.goneElsewhere)
            runElsewhere(QStringLiteral("delete from FYKZ where ZBID = 1 and HH = %1").arg(c.goneElsewhere));
        messages.answer(MessageButton::Yes); // 确定要删除此项资料吗?
        if (c.goneElsewhere)
            messages.answer(MessageButton::No); // 重试？
        const qsizetype before = messages.shown.size();
        press(w.DBGrid2, Qt::Key_Delete);
        ASSERT_EQ(messages.shown.size(), before + (c.goneElsewhere ? 2 : 1));
        EXPECT_EQ(messages.shown[before].text, QStringLiteral("确定要删除此项资料吗?"));
        EXPECT_EQ(serverLines(1), c.onServer);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select JE from FYKZZB where ID = 1")).toDouble(), c.total);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select QMJE from ZH where ID = 1")).toDouble(), c.balance);
        if (c.goneElsewhere) {
            // Nothing was sent: the header and lines keep their changes for another try.
            EXPECT_GT(w.MainDataSet->ChangeCount(), 0);
            EXPECT_GT(fykz.ChangeCount(), 0);
            EXPECT_EQ(messages.shown.last().title, QStringLiteral("存盘错误"));
        } else {
            EXPECT_EQ(w.MainDataSet->ChangeCount(), 0);
            EXPECT_EQ(fykz.ChangeCount(), 0);
            EXPECT_EQ(w.MainDataSet->FieldByName(QStringLiteral("JE")).AsFloat(), c.total);
            EXPECT_EQ(w.CurrentGrid(), w.DBGrid2);
        }
        w.close();
    }
}

TEST_F(ListsTest, DeletingADocumentSendsItsLinesThenItInOneRequest) {
    setRange(DateRangeKind::All);
    const struct Case {
        const char* name;
        bool detailShown; // 明细资料
        bool goneElsewhere; // another user deleted the header (not its lines) meanwhile
        QStringList left; // the documents afterwards
        int linesLeft;    // of the deleted document
    } cases[] = {
        {"with its lines shown", true, false, {"KZ0000000002"}, 0},
        {"with its lines hidden", false, false, {"KZ0000000002"}, 0},
        // The header is refused: its lines, which alone would have gone, stay.
        {"refused", true, true, {"KZ0000000002"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from FYKZ"));
        exec(QStringLiteral("delete from FYKZZB"));
        addExpense(1, QStringLiteral("KZ0000000001"), kToday, QStringLiteral("差旅"),
                   {{"车票", 120}, {"住宿", 300}, {"餐费", 80}});
        addExpense(2, QStringLiteral("KZ0000000002"), kToday, QStringLiteral("办公"), {{"文具", 35}});
        ExpenseList w;
        showActive(w);
        if (w.aDetail->isChecked() != c.detailShown)
            w.aDetail->trigger();
        if (c.goneElsewhere)
            runElsewhere(QStringLiteral("delete from FYKZZB where ID = 1"));
        messages.answer(MessageButton::Yes);
        if (c.goneElsewhere)
            messages.answer(MessageButton::No);
        press(w.DBGrid1, Qt::Key_Delete);
        QStringList left;
        ClientDataSet& scratch = data->ScratchDataSet();
        scratch.CommandText = QStringLiteral("select DJBH from FYKZZB order by DJBH");
        scratch.Open();
        for (; !scratch.Eof(); scratch.Next())
            left.append(scratch[QStringLiteral("DJBH")].toString());
        scratch.Close();
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(serverLines(1).size(), c.linesLeft);
        EXPECT_EQ(serverLines(2).size(), 1);
        if (c.goneElsewhere) {
            EXPECT_GT(w.MainDataSet->ChangeCount(), 0);
            EXPECT_GT(ds(QStringLiteral("Fykz")).ChangeCount(), 0);
            // 刷新 shows the server's rows again.
            w.aRefresh->trigger();
            EXPECT_EQ(w.MainDataSet->ChangeCount(), 0);
            EXPECT_EQ(w.numbers(), c.left);
            EXPECT_EQ(w.lines(), QStringList{"文具"});
        } else {
            EXPECT_EQ(w.numbers(), c.left);
            if (c.detailShown) {
                EXPECT_EQ(w.lines(), QStringList{"文具"});
            }
        }
        w.close();
    }
}

TEST_F(ListsTest, TheListsGuardStopsDeletingADocument) {
    setRange(DateRangeKind::All);
    addExpense(1, QStringLiteral("KZ0000000001"), kToday, QStringLiteral("差旅"), {{"车票", 120}});
    ExpenseList w;
    w.ReferenceTables = QStringLiteral("FYKZ");
    w.ReferenceConditions = QStringLiteral("ZBID = [ID] and JE > 100");
    w.show();
    w.aDel->trigger();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("已有明细资料,不能删除!"));
    EXPECT_EQ(w.numbers(), QStringList{"KZ0000000001"});
    w.close();
}

} // namespace
