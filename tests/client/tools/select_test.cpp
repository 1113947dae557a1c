/*
 * Checks the pick-list window TfrmSelect on the Kh dataset. Each test seeds AppSelect rows, opens
 * the window for a field and drives it through its actions and through key, mouse and drop events
 * sent straight to its widgets. It then checks three things: the list shown, what was written into
 * the dataset's record, and the row ReadPickList reads back. The fixture keeps one window for a
 * whole test and reuses it from field to field. The `open` helper shows the window after Prepare,
 * and `execute` runs it modally with a zero-delay timer that acts inside the modal loop. Tests
 * that write to the dataset cancel it so the next step starts in Browse.
 */
#include "client/data/pick_lists.h"
#include "client/tools/select.h"
#include "tests/client/data/fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMimeData>
#include <QScreen>
#include <QTimer>

#include <functional>

using namespace sylvar::client;
using sylvar::client::testing::ClientTest;

namespace {

// kKh and kBz are the dataset and field that `open` uses when none is given.
const QString kKh = QStringLiteral("Kh");
const QString kBz = QStringLiteral("BZ"); // 备注, 40 characters

// SetUp inserts one KH row and opens Kh on it, so the window always has a current record to write
// a chosen value into.
class SelectTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        exec(QStringLiteral("insert into KH (ID, BH, MC) values (1, 'K1', '甲公司')"));
        openWith(kKh, QStringLiteral("select * from KH"));
    }
    void TearDown() override {
        // The window is released before ClientTest::TearDown runs, so it is gone before the base
        // fixture's own teardown.
        window.reset();
        ClientTest::TearDown();
    }

    // Inserts a row without deleting any earlier one, so cases that seed again clear AppSelect
    // first. The values are packed with PickListText, and autoUpdate is stored as 1 or 0.
    static void seed(const QString& dataSet, const QString& field, const QStringList& values,
                     bool autoUpdate = true, int defaultRow = 0) {
        ExecStatement(
            QStringLiteral("insert into AppSelect (DATASET, FIELDNAME, AUTOUPDATE, DATASELECT, DefaultRow) "
                           "values (?, ?, ?, ?, ?)"),
            {dataSet, field, autoUpdate ? 1 : 0, PickListText(values), defaultRow});
    }
    // Counts the AppSelect rows kept under a dataset name, to check whether closing a window
    // created a row.
    static int rowsOf(const QString& dataSet) {
        return QueryScalar(QStringLiteral("select count(*) from AppSelect where DATASET = ?"), {dataSet})
            .toInt();
    }

    // The window as the program keeps it: one for the run, shown for one field after another.
    TfrmSelect& open(const QString& field = kBz, const QString& dataSet = kKh) {
        // Created on first use and then kept, so later calls get the same window; this is what
        // lets a test check that nothing carries over from the previous field.
        if (!window)
            window = std::make_unique<TfrmSelect>();
        // Prepare's result is checked with EXPECT rather than ASSERT, so the window is still shown
        // and returned when it fails.
        EXPECT_TRUE(window->Prepare(ds(dataSet), field));
        window->show();
        return *window;
    }
    // Runs the window modally as F4 does; `script` acts while it is open, and
    // whatever it leaves open is closed with 返回 so that a failing step cannot hang the test.
    bool execute(ClientDataSet& dataSet, const QString& field, const std::function<void(TfrmSelect&)>& script,
                 bool* shown = nullptr) {
        if (!window)
            window = std::make_unique<TfrmSelect>();
        TfrmSelect* w = window.get();
        // The zero-delay timer fires only once Execute's modal loop is running. `shown` records
        // whether the window was visible at that moment. The second visibility check closes the
        // window with reject if the script left it open.
        QTimer::singleShot(0, w, [w, script, shown] {
            if (shown)
                *shown = w->isVisible();
            if (w->isVisible())
                script(*w);
            if (w->isVisible())
                w->reject();
        });
        // Execute's result is passed through; the tests expect true only when a value was written
        // into the dataset.
        const bool written = w->Execute(dataSet, field);
        // A window that never opened leaves its timer behind; let it run here.
        QCoreApplication::processEvents();
        return written;
    }

    // Sends a single KeyPress straight to the widget, with no release and no focus change; `text`
    // carries the character for handlers that read it.
    static void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(to, &press);
    }
    // Digits become Qt::Key_0 to Key_9 so handlers that read key codes see them. Every other
    // character is sent as Key_unknown carrying only its text; for example "上" reaches the editor
    // as text alone.
    static void type(QWidget* to, const QString& text) {
        for (QChar c : text)
            key(to, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
    // Reads column 0 of the list's model row by row, so the result is the displayed text with its
    // number prefix, not the stored values.
    static QStringList shown(const TfrmSelect& w) {
        QStringList texts;
        const QAbstractItemModel* m = w.ListBox1->model();
        for (int row = 0; row < m->rowCount(); ++row)
            texts.append(m->index(row, 0).data().toString());
        return texts;
    }

    // Shared by open and execute and created by whichever of them runs first.
    std::unique_ptr<TfrmSelect> window;
};

// The list is seeded with autoUpdate false and defaultRow 2, so an unticked box and "2" in the
// default box show that the stored flags were read. Row 0 is selected on opening and shows as
// number 1.
TEST_F(SelectTest, OpensWithTheStoredListNumberedAndStartsAfreshForEachField) {
    seed(kKh, kBz, {"北京", "上海", "广州"}, false, 2);
    {
        TfrmSelect& w = open();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("资料选择"));
        // Each entry is its 1-based number, right-aligned to three characters, then ". " and the
        // value.
        EXPECT_EQ(shown(w), (QStringList{"  1. 北京", "  2. 上海", "  3. 广州"}));
        EXPECT_EQ(w.Values(), (QStringList{"北京", "上海", "广州"}));
        EXPECT_FALSE(w.CheckBox1->isChecked());
        EXPECT_EQ(w.edtDefault->text(), QStringLiteral("2"));
        EXPECT_EQ(w.CurrentRow(), 0);
        EXPECT_EQ(w.edtXh->text(), QStringLiteral("1"));
        EXPECT_EQ(w.focusWidget(), w.edtXh);
        EXPECT_FALSE(w.edtValue->isVisible());
        for (QAction* a : {w.aNew, w.aModify, w.aDel, w.aUp, w.aDown, w.aSelect})
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        EXPECT_TRUE(w.edtXh->isEnabled());
        // Left in the middle of an edit, on another value.
        w.SelectRow(2);
        w.aModifyExecute();
        ASSERT_TRUE(w.Editing());
        // reject is called while the edit is still open; the next open must start with no editor
        // visible.
        w.reject();
    }
    // A field without a list: nothing left of the last one, 自动更新 ticked, only 增加 to do.
    TfrmSelect& w = open(QStringLiteral("LXR"));
    EXPECT_TRUE(w.Values().isEmpty());
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_TRUE(w.edtDefault->text().isEmpty());
    EXPECT_FALSE(w.Editing());
    EXPECT_FALSE(w.edtValue->isVisible());
    EXPECT_EQ(w.CurrentRow(), -1);
    EXPECT_TRUE(w.aNew->isEnabled());
    for (QAction* a : {w.aModify, w.aDel, w.aUp, w.aDown, w.aSelect})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(w.edtXh->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.ListBox1);
    w.reject();
    // Closing the LXR window with its list unchanged adds no row, so the BZ row seeded above is
    // still the only one.
    EXPECT_EQ(rowsOf(kKh), 1);
}

// Typed numbers are 1-based and clamped: "0" selects row 0, and 5 or 999999999 select the last
// row, 3. An empty box leaves the previous selection in place: row 1, left by "2".
TEST_F(SelectTest, TheNumberTypedSelectsItsValueWithinTheList) {
    seed(kKh, kBz, {"a", "b", "c", "d"});
    TfrmSelect& w = open();
    struct Case {
        QString typed;
        int row;
    };
    const Case cases[] = {
        {"3", 2}, {"0", 0}, {"4", 3}, {"5", 3}, {"999999999", 3}, {"2", 1}, {"", 1},
    };
    for (const Case& c : cases) {
        // selectAll followed by Backspace empties the box before each case, but the list's
        // selection stays as the previous case left it.
        w.edtXh->selectAll();
        key(w.edtXh, Qt::Key_Backspace);
        type(w.edtXh, c.typed);
        EXPECT_EQ(w.CurrentRow(), c.row) << c.typed.toStdString();
        EXPECT_EQ(w.edtXh->text(), c.typed) << "the box keeps what is typed";
    }
    // Letters are not numbers.
    w.edtXh->clear();
    type(w.edtXh, QStringLiteral("x"));
    // A letter is refused, so the box stays empty.
    EXPECT_TRUE(w.edtXh->text().isEmpty());
    // Choosing in the list shows its number.
    w.SelectRow(2);
    // The number box follows the list: row 2 shows as "3".
    EXPECT_EQ(w.edtXh->text(), QStringLiteral("3"));
}

// The commands by their keys, step by step on one list; the keys work from
// the list and from the number box alike.
TEST_F(SelectTest, KeysEditTheListInPlace) {
    // No list is seeded, so the first Insert works on an empty list. The steps run in order, and
    // each one's expected values depend on what the step before it left.
    TfrmSelect& w = open();
    QWidget* list = w.ListBox1;
    QWidget* xh = w.edtXh;
    QWidget* editor = w.edtValue;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    struct Step {
        const char* what;
        QWidget* to;
        int key;
        Qt::KeyboardModifiers mods;
        QString typed;      // typed into the editor after the key
        QStringList values; // the list's values: an edit counts when it ends
        int row;
        bool editing;
    };
    // Insert adds an empty entry after the selected row, or at the top of an empty list, and opens
    // the editor on it; Enter, keypad Enter and Esc all end the edit and keep the text. Ctrl+Up
    // and Ctrl+Down move the selected value and do nothing at the ends. Ctrl+Enter edits the
    // selected value with the typed text appended, turning "广州" into "广州市". Ctrl+Delete selects
    // the entry that takes the deleted one's place, the new last entry, or -1 once the list is
    // empty.
    const Step steps[] = {
        {"Insert, empty list: at the top", list, Qt::Key_Insert, none, "北京", {""}, 0, true},
        {"Enter ends the edit, keeps it", editor, Qt::Key_Return, none, {}, {"北京"}, 0, false},
        {"Insert: after the selected", list, Qt::Key_Insert, none, "上海", {"北京", ""}, 1, true},
        {"Esc ends the edit, keeps it", editor, Qt::Key_Escape, none, {}, {"北京", "上海"}, 1, false},
        {"Ctrl+Up", list, Qt::Key_Up, ctrl, {}, {"上海", "北京"}, 0, false},
        {"Ctrl+Up at the top: nothing", list, Qt::Key_Up, ctrl, {}, {"上海", "北京"}, 0, false},
        {"Insert between", xh, Qt::Key_Insert, none, "广州", {"上海", "", "北京"}, 1, true},
        {"keypad Enter", editor, Qt::Key_Enter, pad, {}, {"上海", "广州", "北京"}, 1, false},
        {"Ctrl+Down", xh, Qt::Key_Down, ctrl, {}, {"上海", "北京", "广州"}, 2, false},
        {"Ctrl+Down at the end: nothing", list, Qt::Key_Down, ctrl, {}, {"上海", "北京", "广州"}, 2, false},
        {"Ctrl+Enter edits the value", list, Qt::Key_Return, ctrl, "市", {"上海", "北京", "广州"}, 2, true},
        {"Esc keeps the edit", editor, Qt::Key_Escape, none, {}, {"上海", "北京", "广州市"}, 2, false},
        {"Ctrl+Delete, last: new last", list, Qt::Key_Delete, ctrl, {}, {"上海", "北京"}, 1, false},
        {"Ctrl+Up from the last", list, Qt::Key_Up, ctrl, {}, {"北京", "上海"}, 0, false},
        {"Ctrl+Delete, first: the next", list, Qt::Key_Delete, ctrl, {}, {"上海"}, 0, false},
        {"Ctrl+Delete of the only one", xh, Qt::Key_Delete, ctrl, {}, {}, -1, false},
    };
    for (const Step& s : steps) {
        key(s.to, s.key, s.mods);
        // Text is typed only for steps that open the editor; the ASSERT stops the loop if the
        // editor is not shown.
        if (!s.typed.isEmpty()) {
            ASSERT_TRUE(w.edtValue->isVisible()) << s.what;
            type(w.edtValue, s.typed);
        }
        EXPECT_EQ(w.Values(), s.values) << s.what;
        EXPECT_EQ(w.CurrentRow(), s.row) << s.what;
        EXPECT_EQ(w.Editing(), s.editing) << s.what;
        EXPECT_EQ(w.edtValue->isVisible(), s.editing) << s.what;
        EXPECT_TRUE(w.isVisible()) << s.what << ": the window stays open";
    }
    // The last delete leaves the list empty, so choosing and the number box are disabled again.
    EXPECT_FALSE(w.aSelect->isEnabled());
    EXPECT_FALSE(w.edtXh->isEnabled());
}

TEST_F(SelectTest, EnterOrADoubleClickWritesTheValueWithoutItsNumberAndCloses) {
    seed(kKh, kBz, {"北京", "上海", "广州"});
    ClientDataSet& kh = ds(kKh);
    const bool written = execute(kh, kBz, [](TfrmSelect& w) {
        type(w.edtXh, QStringLiteral("2")); // the number box has the focus, "1" selected
        key(w.edtXh, Qt::Key_Return);
    });
    EXPECT_TRUE(written);
    EXPECT_FALSE(window->isVisible());
    // The chosen value is written into the record, which is left in Edit state; Cancel returns the
    // dataset to Browse before the next run.
    EXPECT_EQ(kh.State(), DataSetState::Edit);
    EXPECT_EQ(kh[kBz].toString(), QStringLiteral("上海"));
    kh.Cancel();

    // A double click on a value.
    EXPECT_TRUE(execute(kh, kBz, [](TfrmSelect& w) {
        // A press, a release and a double click are sent to the viewport at the centre of row 2,
        // in the order a real double click delivers them.
        QWidget* viewport = w.ListBox1->viewport();
        const QPoint at = w.ListBox1->visualRect(w.ListBox1->model()->index(2, 0)).center();
        for (QEvent::Type type :
             {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
            QMouseEvent click(type, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &click);
        }
    }));
    EXPECT_EQ(kh[kBz].toString(), QStringLiteral("广州"));
    kh.Cancel();

    // Esc (返回) writes nothing.
    EXPECT_FALSE(execute(kh, kBz, [](TfrmSelect& w) { key(w.ListBox1, Qt::Key_Escape); }));
    // After 返回 the dataset stays in Browse with the field empty, and no message has been shown.
    EXPECT_EQ(kh.State(), DataSetState::Browse);
    EXPECT_TRUE(kh[kBz].toString().isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

// However the window closes, a changed list is stored; an unchanged one is not.
TEST_F(SelectTest, ClosingStoresTheListWhenItChanged) {
    // `before` is the seeded row (nullopt for none), and `after` is what ReadPickList must return
    // once the window has closed.
    struct Case {
        const char* what;
        std::optional<PickList> before;
        std::function<void(TfrmSelect&)> change;
        bool choose; // 选中 rather than 返回
        std::optional<PickList> after;
    };
    const auto removeFirst = [](TfrmSelect& w) {
        w.SelectRow(0);
        w.aDelExecute();
    };
    // "an edit still open" appends "b" to "a", giving "ab", and closing keeps it. With no values
    // and no seeded row, changing the two boxes alone writes nothing. An emptied default box is
    // stored as 0. A value with both quote kinds must come back intact.
    const Case cases[] = {
        {"返回 still saves a change", PickList{{"a", "b"}, true, 0}, removeFirst, false,
         PickList{{"b"}, true, 0}},
        {"选中 saves it too", PickList{{"a", "b"}, true, 0}, removeFirst, true, PickList{{"b"}, true, 0}},
        {"emptying a list keeps its row", PickList{{"a"}, false, 1}, removeFirst, false,
         PickList{{}, false, 1}},
        {"a new list gets a row", std::nullopt,
         [](TfrmSelect& w) {
             w.aNewExecute();
             type(w.edtValue, QStringLiteral("x"));
         },
         false, PickList{{"x"}, true, 0}},
        {"an edit still open is kept", PickList{{"a"}, true, 0},
         [](TfrmSelect& w) {
             w.aModifyExecute();
             type(w.edtValue, QStringLiteral("b"));
         },
         false, PickList{{"ab"}, true, 0}},
        {"an empty list without a row stores nothing", std::nullopt,
         [](TfrmSelect& w) {
             w.CheckBox1->setChecked(false);
             w.edtDefault->setText(QStringLiteral("3"));
         },
         false, std::nullopt},
        {"默认行 emptied stores 0", PickList{{"a", "b"}, true, 2},
         [](TfrmSelect& w) { w.edtDefault->clear(); }, false, PickList{{"a", "b"}, true, 0}},
        {"默认行 typed", PickList{{"a", "b"}, true, 0},
         [](TfrmSelect& w) { type(w.edtDefault, QStringLiteral("2")); }, false,
         PickList{{"a", "b"}, true, 2}},
        {"自动更新 unticked", PickList{{"a"}, true, 0}, [](TfrmSelect& w) { w.CheckBox1->setChecked(false); },
         false, PickList{{"a"}, false, 0}},
        {"a quote in a value", std::nullopt,
         [](TfrmSelect& w) {
             w.aNewExecute();
             type(w.edtValue, QStringLiteral("O'Neil \"x\""));
         },
         true, PickList{{"O'Neil \"x\""}, true, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing AppSelect first makes each case's seeded row the only one.
        exec(QStringLiteral("delete from AppSelect"));
        if (c.before)
            seed(kKh, kBz, c.before->values, c.before->autoUpdate, c.before->defaultRow);
        TfrmSelect& w = open();
        c.change(w);
        if (c.choose)
            w.aSelect->trigger();
        else
            w.aExit->trigger();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(ReadPickList(kKh, kBz), c.after);
        // Cancels the edit that 选中 leaves in the dataset, so the next case's window writes into a
        // record in Browse.
        ds(kKh).Cancel();
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(SelectTest, ADefaultRowStoredAsNoneShowsAnEmptyBoxNextTime) {
    seed(kKh, kBz, {"a", "b"}, true, 2);
    TfrmSelect& w = open();
    w.edtDefault->clear();
    w.reject();
    EXPECT_EQ(QueryScalar(QStringLiteral("select DefaultRow from AppSelect")).toInt(), 0);
    // open reuses the same window, so `w` is still valid; the stored 0 must read back as an empty
    // box, not as "0".
    open();
    EXPECT_TRUE(w.edtDefault->text().isEmpty());
}

// The window read the list when it opened; another user changes the row while
// it is open (the window holds nothing on the server, so a statement of this
// session stands for the other user's). A close without changes must not put
// the old copy back.
TEST_F(SelectTest, AnUnchangedCloseLeavesWhatAnotherUserSavedMeanwhile) {
    // Both ways of closing are run. The seeded list a,b with default row 1 is replaced behind the
    // window's back by c,d with default row 2.
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "选中" : "返回");
        exec(QStringLiteral("delete from AppSelect"));
        seed(kKh, kBz, {"a", "b"}, true, 1);
        TfrmSelect& w = open();
        ExecStatement(
            QStringLiteral("update AppSelect set DATASELECT = ?, DefaultRow = 2 where DATASET = 'Kh' and "
                           "FIELDNAME = 'BZ'"),
            {PickListText({"c", "d"})});
        // Looking around, typing the value's number: no change to the list.
        w.SelectRow(1);
        w.edtXh->selectAll();
        type(w.edtXh, QStringLiteral("1"));
        key(w.edtXh, choose ? Qt::Key_Return : Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        // The row still holds what the other statement wrote, not the window's copy a,b,1.
        EXPECT_EQ(ReadPickList(kKh, kBz), (PickList{{"c", "d"}, true, 2}));
        // 选中 writes "a": choosing uses the list read at opening, and "1" selects its first value.
        EXPECT_EQ(ds(kKh)[kBz].toString(), choose ? QStringLiteral("a") : QString());
        ds(kKh).Cancel();
    }
}

// The numbers widen past 999; the values stay as they were typed, also those
// that begin with digits and dots as the numbers do.
TEST_F(SelectTest, ALongListKeepsItsValuesIntact) {
    // Odd i give "值i" and even i give "i. 号", so half the values begin with what looks like a
    // number prefix. For example, i = 1000 is shown as "1000. 1000. 号".
    QStringList values;
    for (int i = 1; i <= 1005; ++i)
        values.append(i % 2 ? QStringLiteral("值%1").arg(i) : QStringLiteral("%1. 号").arg(i));
    seed(kKh, kBz, values);
    TfrmSelect& w = open();
    // The number is padded to three characters up to 999; from 1000 on it takes four with no
    // padding.
    EXPECT_EQ(shown(w).at(0), QStringLiteral("  1. 值1"));
    EXPECT_EQ(shown(w).at(998), QStringLiteral("999. 值999"));
    EXPECT_EQ(shown(w).at(999), QStringLiteral("1000. 1000. 号"));
    EXPECT_EQ(shown(w).at(1004), QStringLiteral("1005. 值1005"));

    type(w.edtXh, QStringLiteral("1001")); // over the "1" of the opening, which is selected
    ASSERT_EQ(w.CurrentRow(), 1000);
    // Row 1000 ("值1001") moves up to 999, and values.move applies the same move to the expected
    // list.
    w.MoveSelected(-1);
    values.move(1000, 999);
    w.SelectRow(1003);
    w.aSelectExecute();
    // Row 1003 holds i = 1004, which is even, so the value is "1004. 号". Only the display number
    // is dropped; the value's own leading "1004. " is written.
    EXPECT_EQ(ds(kKh)[kBz].toString(), QStringLiteral("1004. 号"));
    EXPECT_EQ(ReadPickList(kKh, kBz)->values, values);
}

TEST_F(SelectTest, AValueLongerThanTheFieldIsCutToItsSize) {
    struct Case {
        QString field; // YB 6 characters, BZ 40
        QString value;
        QString written;
    };
    // The cut counts characters, not UTF-16 units: seven characters outside the basic plane,
    // fourteen units, are cut to six characters.
    const Case cases[] = {
        {"YB", "1000831234", "100083"},
        {"YB", "100083", "100083"},
        {"YB", "𠀀𠀁𠀂𠀃𠀄𠀅𠀆", "𠀀𠀁𠀂𠀃𠀄𠀅"}, // characters outside the basic plane count one each
        {"BZ", QString(45, u'备'), QString(40, u'备')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        exec(QStringLiteral("delete from AppSelect"));
        seed(kKh, c.field, {c.value});
        TfrmSelect& w = open(c.field);
        w.aSelectExecute();
        EXPECT_EQ(ds(kKh)[c.field].toString(), c.written);
        EXPECT_EQ(ReadPickList(kKh, c.field)->values, QStringList{c.value})
            << "the list keeps the whole value";
        ds(kKh).Cancel();
    }
}

// KhHelp, opened on the same table, uses Kh's lists. The window shows Kh's values, adds the new
// value to Kh's row, creates no row of its own, and ReadPickList for KhHelp returns Kh's list.
TEST_F(SelectTest, APickersCopyOfACustomerListUsesTheCustomersLists) {
    seed(kKh, kBz, {"北京"});
    ClientDataSet& help = openWith(QStringLiteral("KhHelp"), QStringLiteral("select * from KH"));
    EXPECT_TRUE(execute(help, kBz, [](TfrmSelect& w) {
        EXPECT_EQ(w.Values(), QStringList{"北京"});
        w.aNewExecute();
        type(w.edtValue, QStringLiteral("上海"));
        // Enter in the editor ends the edit, keeping "上海" selected; Enter in the list then chooses
        // it.
        key(w.edtValue, Qt::Key_Return);
        key(w.ListBox1, Qt::Key_Return);
    }));
    EXPECT_EQ(help[kBz].toString(), QStringLiteral("上海"));
    help.Cancel();
    EXPECT_EQ(ReadPickList(kKh, kBz)->values, (QStringList{"北京", "上海"}));
    EXPECT_EQ(rowsOf(QStringLiteral("KhHelp")), 0);
    EXPECT_EQ(ReadPickList(QStringLiteral("KhHelp"), kBz), ReadPickList(kKh, kBz));
}

TEST_F(SelectTest, AFieldThatTakesNoTypingGetsNothing) {
    seed(kKh, kBz, {"北京"});
    ClientDataSet& kh = ds(kKh);
    struct Case {
        const char* what;
        std::function<void(bool)> set; // true: make it so, false: undo
    };
    const Case cases[] = {
        {"read-only dataset", [&kh](bool on) { kh.ReadOnly = on; }},
        {"read-only field", [&kh](bool on) { kh.FieldByName(kBz).ReadOnly = on; }},
        {"closed dataset", [&kh](bool on) { on ? kh.Close() : kh.Open(); }},
    };
    // For each way the field refuses typing, execute must return false without the window ever
    // having been shown. Undoing the condition must leave Browse with the field still empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(true);
        bool shown = false;
        EXPECT_FALSE(execute(
            kh, kBz, [](TfrmSelect& w) { key(w.ListBox1, Qt::Key_Return); }, &shown));
        EXPECT_FALSE(shown);
        c.set(false);
        EXPECT_EQ(kh.State(), DataSetState::Browse);
        EXPECT_TRUE(kh[kBz].toString().isEmpty());
    }
    // Nor does a field the dataset does not have.
    EXPECT_FALSE(execute(kh, QStringLiteral("NOSUCH"), [](TfrmSelect&) {}));
    // None of the refused calls touched the stored list.
    EXPECT_EQ(ReadPickList(kKh, kBz)->values, QStringList{"北京"});
}

TEST_F(SelectTest, DraggingMovesAValueWhereItIsDropped) {
    seed(kKh, kBz, {"a", "b", "c", "d"});
    TfrmSelect& w = open();
    struct Step {
        int from;
        int before;
        QStringList values;
        int row;
    };
    // DropValue(from, before) puts the value at `from` in front of the entry at `before`, both
    // counted before the move, and selects it where it lands. For example, {0, 2} puts "a" before
    // "c", giving b,a,c,d with row 1 selected. `before` equal to the count moves the value to the
    // end, and `before` equal to from or from+1 leaves the order unchanged.
    const Step steps[] = {
        {0, 2, {"b", "a", "c", "d"}, 1}, {3, 0, {"d", "b", "a", "c"}, 0}, {1, 4, {"d", "a", "c", "b"}, 3},
        {2, 2, {"d", "a", "c", "b"}, 2}, {2, 3, {"d", "a", "c", "b"}, 2},
    };
    for (const Step& s : steps) {
        w.DropValue(s.from, s.before);
        EXPECT_EQ(w.Values(), s.values) << s.from << " before " << s.before;
        EXPECT_EQ(w.CurrentRow(), s.row) << s.from << " before " << s.before;
    }

    // Drop events on the list, as a drag started in it sends them: the drag
    // carries the row it starts from.
    QListView* list = w.ListBox1;
    // Builds the MIME data the list's own model gives for one row, which is what a drag started in
    // the list carries.
    auto drag = [list](int row) {
        return std::unique_ptr<QMimeData>(list->model()->mimeData({list->model()->index(row, 0)}));
    };
    // DragEnter is sent before Drop, as a real drag sends them; the drop counts only if both are
    // accepted.
    auto drop = [list](const QMimeData* dragged, QPoint at) {
        QDragEnterEvent enter(at, Qt::MoveAction, dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDropEvent event(at, Qt::MoveAction, dragged, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &event);
        return enter.isAccepted() && event.isAccepted();
    };
    const QRect first = list->visualRect(list->model()->index(0, 0));
    ASSERT_FALSE(first.isEmpty());
    // On the upper half of the first row: before it; on its lower half: after it.
    EXPECT_TRUE(drop(drag(3).get(), first.center() - QPoint(0, first.height() / 4)));
    EXPECT_EQ(w.Values(), (QStringList{"b", "d", "a", "c"}));
    EXPECT_TRUE(drop(drag(3).get(), first.center() + QPoint(0, first.height() / 4)));
    EXPECT_EQ(w.Values(), (QStringList{"b", "c", "d", "a"}));
    // Below the last row: at the end.
    EXPECT_TRUE(drop(drag(0).get(), QPoint(first.center().x(), list->viewport()->height() - 2)));
    EXPECT_EQ(w.Values(), (QStringList{"c", "d", "a", "b"}));
    EXPECT_EQ(w.CurrentRow(), 3);
    // Anything else dropped moves nothing.
    QMimeData foreign;
    // Text from outside the list carries no row, so the drop is refused.
    foreign.setText(QStringLiteral("b"));
    EXPECT_FALSE(drop(&foreign, first.center()));
    EXPECT_EQ(w.Values(), (QStringList{"c", "d", "a", "b"}));
}

TEST_F(SelectTest, OpensAtTheBottomLeftCornerOfTheMainWindow) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    {
        QMainWindow main;
        main.setObjectName(QStringLiteral("frmMain"));
        // The main window, named frmMain, is placed at a known offset inside the available area.
        // The window's frame must share its bottom-left corner.
        main.setGeometry(area.left() + 40, area.top() + 30, 700, 560);
        main.show();
        TfrmSelect& w = open();
        EXPECT_EQ(w.frameGeometry().bottomLeft(), main.frameGeometry().bottomLeft());
        w.reject();
    }
    // Without a main window: the screen's corner.
    TfrmSelect& w = open();
    // The main window from the block above has been destroyed, so the window takes the available
    // area's bottom-left corner.
    EXPECT_EQ(w.frameGeometry().bottomLeft(), area.bottomLeft());
}

} // namespace
