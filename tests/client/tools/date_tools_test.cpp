// The date tools and the calculator pad: the picker's keys and the AppDate
// defaults it stores, the calculator's key sequences, the default date range
// of the document lists (the dialog, its file and the range it gives), the
// calendar window and the text input dialog.

#include "client/data/app_state.h"
#include "client/data/app_tables.h"
#include "client/data/date_ranges.h"
#include "client/tools/defdate.h"
#include "client/tools/folders.h"
#include "client/tools/inputstring.h"
#include "client/tools/setcal.h"
#include "client/tools/setdate.h"
#include "client/tools/wnl.h"
#include "common/inifile.h"
#include "tests/client/data/fixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

using namespace sylvar::client;
using sylvar::client::testing::ClientTest;

namespace {

// Shows a window as the active one, so that its focus widget takes the keys.
void showActive(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
}

// Sends only a key press, with no release, and sendEvent delivers it synchronously, so the
// target's handler has already run when this returns. The text is what a receiver reading the
// typed character sees; arrow and page keys leave it empty.
void sendKey(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

// Types the keys as the user would: "\r" is Enter, "\x1b" Esc, "\b" Backspace.
void typeKeys(QWidget* target, const QString& keys) {
    // Each character becomes one press. A digit maps to its key code by offset, so '7' gives
    // Qt::Key_0 + 7. Every other character, such as '+', '=', '_', '.', 'C' or 'c', goes as
    // Qt::Key_unknown carrying the character as text, so the calculator cases rely on the receiver
    // acting on the text rather than the key code.
    for (const QChar c : keys) {
        if (c == u'\r')
            sendKey(target, Qt::Key_Return, QStringLiteral("\r"));
        else if (c == u'\x1b')
            sendKey(target, Qt::Key_Escape, QString(c));
        else if (c == u'\b')
            sendKey(target, Qt::Key_Backspace, QString(c));
        else
            sendKey(target, c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0') : Qt::Key_unknown, QString(c));
    }
}

// Each test runs with the program folder set to its own empty temporary directory and the current
// user set to ID 7. AppDate rows with uId 7 and the range file for user 7 therefore count as "this
// user's", and rows for uId 8 as another user's.
class DateToolsTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // The base set-up runs first, and only then is the program folder pointed at this test's
        // directory.
        SetProgramFolder(folder.path());
        CurrentUser = {};
        CurrentUser.ID = 7;
        CurrentUser.Code = QStringLiteral("ZHANG");
    }
    void TearDown() override {
        // The program folder is cleared before the base tear-down, and the user is reset last, so
        // no test sees the previous test's folder or user.
        SetProgramFolder({});
        ClientTest::TearDown();
        CurrentUser = {};
    }

    // An employee being inserted, the dates and the salary as given.
    ClientDataSet& newEmployee(const QVariant& rzrq = {}) {
        // Appends to a freshly opened Yg, so the row is in Insert state on return. An empty
        // QVariant leaves RZRQ null. Callers cancel the row at the end of each case so that the
        // next case appends a new one.
        ClientDataSet& yg = openWith(QStringLiteral("Yg"), QStringLiteral("select * from YG order by BH"));
        yg.Append();
        yg.FieldByName(QStringLiteral("RZRQ")).SetValue(rzrq);
        return yg;
    }

    // The AppDate rows as "uId DATASET FIELDNAME DEFAULDATE SETDATE", sorted, one per line.
    static std::string appDateRows() {
        // Reads the whole table, not just user 7's rows. A null SETDATE prints as "null", for
        // example "7 Yg RZRQ 2 null" beside "7 Yg CSRQ 2 2001-01-01".
        QStringList rows;
        ClientDataSet& q = ScratchDataSet();
        q.CommandText = QStringLiteral("select * from AppDate");
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            rows.append(QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(q[QStringLiteral("uId")].toString(), q[QStringLiteral("DATASET")].toString(),
                                 q[QStringLiteral("FIELDNAME")].toString(), q[QStringLiteral("DEFAULDATE")].toString(),
                                 q[QStringLiteral("SETDATE")].isNull()
                                     ? QStringLiteral("null")
                                     : q[QStringLiteral("SETDATE")].toDate().toString(Qt::ISODate)));
        q.Close();
        // Sorting makes the comparison independent of the order in which the table returns its
        // rows.
        rows.sort();
        return rows.join(u'\n').toStdString();
    }

    // Each fixture instance gets its own directory, which is removed when the fixture is
    // destroyed, so range files never leak between tests.
    QTemporaryDir folder;
};

// ---- Calculator ---------------------------------------------------------------------

TEST_F(DateToolsTest, CalculatorKeySequencesShowAndStoreAsAPocketCalculator) {
    struct Case {
        const char* keys;
        const char* display;
        const char* equal;           // the caption of "=" afterwards
        std::optional<double> stored; // the salary afterwards (the pad closed); none: still open
    };
    // In these key strings '_' is +/-, 'C' or 'c' is clear, and '\b' is Backspace. Worked case
    // "2/3=\r": 2/3 shows as 0.67, and Enter stores 0.67 as displayed, so the field holds 0.67
    // rather than 0.666…
    const Case cases[] = {
        {"1+2=", "3", "确认", std::nullopt},
        {"1+2=\r", "3", "确认", 3},                 // Enter confirms as "=" does
        {"1+2==", "3", "确认", 3},
        {"1+2=+", "3", "=", std::nullopt},          // another operator takes the confirmation back
        {"2/3=", "0.67", "确认", std::nullopt},
        {"2/3=\r", "0.67", "确认", 0.67},           // the number shown, not 2/3
        {"2/3=*3=", "2.01", "确认", std::nullopt},  // the result goes on as shown
        {"5+*2=", "10", "确认", std::nullopt},      // the second operator replaces the first
        {"2*3=*4=", "24", "确认", std::nullopt},
        {"7-10=", "-3", "确认", std::nullopt},
        {"1/0=", "Errore", "=", std::nullopt},
        {"1/0=5+=\r\b.", "Errore", "=", std::nullopt}, // only C and Esc help
        {"1/0=C", "0", "=", std::nullopt},
        {"1/0=c4=\r", "4", "确认", 4},
        {"1234567890123456", "123456789012345", "=", std::nullopt}, // the 16th digit is ignored
        {"999999999999999=", "999999999999999", "确认", std::nullopt},
        {"999999999999999*9=", "Errore", "=", std::nullopt}, // too long to show
        {"12.5.3", "12.53", "=", std::nullopt},    // one point
        {".5*4=", "2", "确认", std::nullopt},
        {"0.125=", "0.13", "确认", std::nullopt},   // a result shows two decimals, halves up
        {"1.006*1=\r", "1.01", "确认", 1.01},
        {"123\b\b", "1", "=", std::nullopt},
        {"7\b\b", "0", "=", std::nullopt},
        {"5_", "-5", "=", std::nullopt},            // the sign shows while typing
        {"5_+3=", "-2", "确认", std::nullopt},
        {"5__+3=\r", "8", "确认", 8},
        {"_5=", "5", "确认", std::nullopt},          // a new number starts without sign
        {"4=_+1=\r", "-3", "确认", -3},             // +/- on a result negates it
        {"1+2=\x1b", "3", "确认", std::nullopt},     // Esc stores nothing
    };
    // One pad serves every case. The expected displays all start from "0", so each Prepare must
    // give the pad a cleared state.
    TfrmSetCal pad;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ClientDataSet& yg = newEmployee();
        // The starting value of 99 lets a case that stores nothing be told apart from one that
        // stores; value_or(99) below expects the field to be untouched when stored is empty.
        yg.FieldByName(QStringLiteral("JBGZ")).SetValue(99);
        pad.Prepare(&yg, QStringLiteral("JBGZ"));
        pad.show();
        typeKeys(&pad, QString::fromLatin1(c.keys));
        EXPECT_EQ(pad.DisplayPanel->text().toStdString(), c.display);
        EXPECT_EQ(pad.btnEqual->text().toStdString(), c.equal);
        // Esc closes the pad without storing, so an escaped case expects the pad hidden even
        // though stored is empty.
        const bool escaped = QByteArray(c.keys).endsWith('\x1b');
        // The pad stays open only while nothing has been stored and Esc was not pressed, because
        // storing closes it.
        EXPECT_EQ(pad.isVisible(), !c.stored && !escaped);
        EXPECT_DOUBLE_EQ(yg.FieldByName(QStringLiteral("JBGZ")).AsFloat(), c.stored.value_or(99));
        // Storing writes into the field without posting the row, so the appended row is still
        // being inserted.
        EXPECT_EQ(yg.State(), DataSetState::Insert);
        // Hiding the pad and cancelling the row gives the next case a closed pad and a fresh
        // employee.
        pad.hide();
        yg.Cancel();
    }
}

TEST_F(DateToolsTest, CalculatorWithoutAFieldOrOnAReadOnlyFieldStoresNothing) {
    TfrmSetCal pad;
    // With no dataset there is nothing to confirm into, so "=" keeps its caption even after a
    // repeated "=" that would otherwise store.
    pad.Prepare(nullptr);
    pad.show();
    typeKeys(&pad, QStringLiteral("6*7=="));
    EXPECT_EQ(pad.DisplayPanel->text(), QStringLiteral("42"));
    EXPECT_EQ(pad.btnEqual->text(), QStringLiteral("=")); // nothing to confirm into
    EXPECT_TRUE(pad.isVisible());
    pad.hide();

    // Execute on a field that takes no input: the pad calculates, Enter stores nothing.
    ClientDataSet& yg = newEmployee();
    yg.FieldByName(QStringLiteral("JBGZ")).ReadOnly = true;
    // Execute runs modally and blocks, so the keys are sent from a zero timer that fires inside
    // its event loop. The final Esc ends the loop, so Execute returns false.
    QTimer::singleShot(0, &pad, [&pad] {
        typeKeys(&pad, QStringLiteral("1+2=\r"));
        EXPECT_TRUE(pad.isVisible());
        typeKeys(&pad, QStringLiteral("\x1b"));
    });
    EXPECT_FALSE(pad.Execute(yg, QStringLiteral("JBGZ"), QRect(100, 100, 80, 20)));
    EXPECT_TRUE(yg.FieldByName(QStringLiteral("JBGZ")).IsNull());
    // The flag is restored so that the next part can store into the same field.
    yg.FieldByName(QStringLiteral("JBGZ")).ReadOnly = false;

    // And on one that does, the pad opens cleared and below the box.
    pad.Prepare(nullptr);
    typeKeys(&pad, QStringLiteral("9"));
    QTimer::singleShot(0, &pad, [&pad] {
        EXPECT_EQ(pad.DisplayPanel->text(), QStringLiteral("0"));
        // For the box QRect(100, 100, 80, 20) the pad opens at x = 100 − 2 = 98 and y = 100 + 20 =
        // 120, which is just below the box's bottom edge.
        EXPECT_EQ(pad.pos(), QPoint(98, 120));
        typeKeys(&pad, QStringLiteral("8*2=\r"));
    });
    // Execute returns true once Enter stores a value. Here 8*2 puts 16 into JBGZ.
    EXPECT_TRUE(pad.Execute(yg, QStringLiteral("JBGZ"), QRect(100, 100, 80, 20)));
    EXPECT_DOUBLE_EQ(yg.FieldByName(QStringLiteral("JBGZ")).AsFloat(), 16);
    yg.Cancel();
}

// ---- Date picker --------------------------------------------------------------------

TEST_F(DateToolsTest, DatePickerKeysMoveByDaysWeeksAndThirtyDays) {
    struct Case {
        QDate from;
        int key;
        QDate to;
    };
    // PageDown and PageUp move thirty days. For example 2024-01-31 + 30 reaches 2024-03-01 through
    // 29 February, while in 2023 the same step lands on 2023-03-02. Up and Down move seven days,
    // so 2024-03-05 − 7 = 2024-02-27, and Left and Right move one day across month and year ends.
    const Case cases[] = {
        {QDate(2024, 1, 31), Qt::Key_PageDown, QDate(2024, 3, 1)}, // a leap year
        {QDate(2023, 1, 31), Qt::Key_PageDown, QDate(2023, 3, 2)},
        {QDate(2024, 3, 1), Qt::Key_PageUp, QDate(2024, 1, 31)},
        {QDate(2024, 3, 1), Qt::Key_Left, QDate(2024, 2, 29)},
        {QDate(2023, 12, 31), Qt::Key_Right, QDate(2024, 1, 1)},
        {QDate(2024, 3, 5), Qt::Key_Up, QDate(2024, 2, 27)},
        {QDate(2024, 12, 28), Qt::Key_Down, QDate(2025, 1, 4)},
    };
    TfrmSetDate picker;
    // The calendar's internal day view is found by type. It lets the same keys be sent to the grid
    // directly, as if it had the focus.
    QWidget* dayGrid = picker.MonthCalendar1->findChild<QAbstractItemView*>();
    ASSERT_NE(dayGrid, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " key " + std::to_string(c.key));
        ClientDataSet& yg = newEmployee(c.from);
        picker.Prepare(yg, QStringLiteral("RZRQ"));
        showActive(&picker);
        // Prepare leaves the focus on edtFocus, not on the calendar, so the first key goes through
        // the picker's own handling.
        EXPECT_EQ(QApplication::focusWidget(), picker.edtFocus);
        sendKey(QApplication::focusWidget(), c.key);
        EXPECT_EQ(picker.MonthCalendar1->selectedDate(), c.to);
        // The same from the day grid, should it have the focus.
        picker.MonthCalendar1->setSelectedDate(c.from);
        sendKey(dayGrid, c.key);
        EXPECT_EQ(picker.MonthCalendar1->selectedDate(), c.to);
        // The page shown must follow the selection into the new month or year, for example to
        // January 2025 after Down from 2024-12-28.
        EXPECT_EQ(picker.MonthCalendar1->yearShown(), c.to.year());
        EXPECT_EQ(picker.MonthCalendar1->monthShown(), c.to.month());
        EXPECT_EQ(yg.FieldByName(QStringLiteral("RZRQ")).AsDate(), c.from); // moving stores nothing
        picker.hide();
        yg.Cancel();
    }
}

TEST_F(DateToolsTest, DatePickerOpensOnTheFieldsDateAndTheStoredDefault) {
    // Three rows are set up: user 7's CSRQ with kind 1, user 7's RZRQ with kind 0, and user 8's BH
    // with kind 1.
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (7, 'Yg', 'CSRQ', #2000-01-01#, 1)"));
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (7, 'Yg', 'RZRQ', #2020-02-02#, 0)"));
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (8, 'Yg', 'BH', #2020-02-02#, 1)")); // another user's
    struct Case {
        const char* field;
        QVariant value;
        QDate shown;
        const char* choice;
    };
    // The date opened on is the field's own value, or today when the field is empty. The stored
    // SETDATE of 2020-02-02 is never what is shown. The radio checked follows this user's stored
    // kind.
    const Case cases[] = {
        {"RZRQ", QVariant(), QDate::currentDate(), "上次的输入"}, // an empty field shows today; kind 0 counts as 2
        {"RZRQ", QDate(2021, 6, 15), QDate(2021, 6, 15), "上次的输入"},
        {"CSRQ", QDate(1990, 5, 4), QDate(1990, 5, 4), "当天"},
        {"BH", QVariant(), QDate::currentDate(), "无"}, // no row of this user
    };
    TfrmSetDate picker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ClientDataSet& yg = newEmployee();
        yg.FieldByName(QString::fromLatin1(c.field)).SetValue(c.value);
        picker.Prepare(yg, QString::fromLatin1(c.field));
        EXPECT_EQ(picker.MonthCalendar1->selectedDate(), c.shown);
        QString chosen;
        // Concatenates the texts of every checked radio. A single checked radio yields exactly its
        // own text, while none or two checked would fail the comparison.
        for (QRadioButton* r : {picker.RadioButton1, picker.RadioButton2, picker.RadioButton3}) {
            if (r->isChecked())
                chosen += r->text();
        }
        EXPECT_EQ(chosen.toStdString(), c.choice);
        yg.Cancel();
    }
}

// 确认 stores the choice for this user, dataset and field only, then the date.
TEST_F(DateToolsTest, ConfirmingStoresTheDefaultChoiceAndThenTheDate) {
    // These rows differ from the edited one by dataset, field or user. Every case expects them
    // back unchanged.
    const QStringList others = {
        QStringLiteral("7 Cgshzb RZRQ 1 null"),      // another dataset
        QStringLiteral("7 Yg CSRQ 2 2001-01-01"),    // another field
        QStringLiteral("8 Yg RZRQ 2 2002-02-02"),    // another user
    };
    struct Case {
        const char* existing; // this field's row before, "" for none
        int choice;           // 1 当天, 2 上次的输入, 3 无
        const char* after;    // this field's row after, "" for none
    };
    // Confirming writes only the kind: an existing SETDATE is kept, a new row gets null, and
    // choice 3 deletes the row. The date confirmed (tomorrow) is not put into SETDATE by this
    // step.
    const Case cases[] = {
        {"", 1, "7 Yg RZRQ 1 null"},
        {"", 2, "7 Yg RZRQ 2 null"}, // no date yet: the next saved date fills it
        {"", 3, ""},
        {"1 2010-10-10", 2, "7 Yg RZRQ 2 2010-10-10"},
        {"2 2010-10-10", 1, "7 Yg RZRQ 1 2010-10-10"},
        {"2 2010-10-10", 3, ""},
    };
    TfrmSetDate picker;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.existing) + " -> " + std::to_string(c.choice));
        // The table is rebuilt for each case so that the rows left by the previous case cannot
        // affect this one.
        exec(QStringLiteral("delete from AppDate"));
        exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                            "values (7, 'Cgshzb', 'RZRQ', null, 1)"));
        exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                            "values (7, 'Yg', 'CSRQ', #2001-01-01#, 2)"));
        exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                            "values (8, 'Yg', 'RZRQ', #2002-02-02#, 2)"));
        // "1 2010-10-10" splits into the kind and the date. The arg call below fills %1 with the
        // date and %2 with the kind.
        const QStringList existing = QString::fromLatin1(c.existing).split(u' ', Qt::SkipEmptyParts);
        if (!existing.isEmpty())
            exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                                "values (7, 'Yg', 'RZRQ', #%1#, %2)")
                     .arg(existing[1], existing[0]));
        ClientDataSet& yg = newEmployee();
        picker.Prepare(yg, QStringLiteral("RZRQ"));
        showActive(&picker);
        QRadioButton* radios[] = {picker.RadioButton1, picker.RadioButton2, picker.RadioButton3};
        // The choice number is 1-based, so choice 2 clicks RadioButton2.
        radios[c.choice - 1]->click();
        // The field is empty, so the picker opens on today. Right then moves to tomorrow, and
        // Return confirms it, which is why tomorrow is expected in RZRQ.
        sendKey(QApplication::focusWidget(), Qt::Key_Right);
        sendKey(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(picker.isVisible());
        EXPECT_EQ(yg.State(), DataSetState::Insert); // the new row stays new
        EXPECT_EQ(yg.FieldByName(QStringLiteral("RZRQ")).AsDate(), QDate::currentDate().addDays(1));
        QStringList expected = others;
        // A row for this field is added to the expectation only when the case expects one to
        // remain.
        if (*c.after)
            expected.append(QString::fromLatin1(c.after));
        expected.sort();
        EXPECT_EQ(appDateRows(), expected.join(u'\n').toStdString());
        yg.Cancel();
    }
}

// A "上次的输入" chosen before any date was saved proposes nothing (not the
// zero date) until a date is saved; a picker's copy of a list shares its rows.
TEST_F(DateToolsTest, ALastEnteredDefaultWithoutADateYetProposesNothing) {
    ClientDataSet& yg = newEmployee();
    TfrmSetDate picker;
    picker.Prepare(yg, QStringLiteral("RZRQ"));
    picker.RadioButton2->setChecked(true);
    // Calling the handler directly confirms with kind 2 on a field that has no date, so the row is
    // written with a null SETDATE.
    picker.btnOkClick();
    yg.Cancel();
    // Cancelling the employee afterwards does not undo the AppDate write, which is what
    // DefaultDate reads.
    EXPECT_FALSE(DefaultDate(7, QStringLiteral("Yg"), QStringLiteral("RZRQ")).has_value());
    RememberDate(7, QStringLiteral("Yg"), QStringLiteral("RZRQ"), QDate(2026, 3, 5));
    EXPECT_EQ(DefaultDate(7, QStringLiteral("Yg"), QStringLiteral("RZRQ"))->toDate(), QDate(2026, 3, 5));
    // Rows written with the zero date for "no date yet" propose nothing either.
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (7, 'Yg', 'CSRQ', 0, 2)"));
    EXPECT_FALSE(DefaultDate(7, QStringLiteral("Yg"), QStringLiteral("CSRQ")).has_value());

    // A dataset named KhHelp is stored under DATASET 'Kh'. Reading through either name reaches the
    // same row, so the default kind Today gives the current date.
    SaveDateDefaultKind(7, QStringLiteral("KhHelp"), QStringLiteral("RQ"), DateDefaultKind::Today);
    EXPECT_TRUE(QueryHasRows(QStringLiteral("select * from AppDate where DATASET = 'Kh' and FIELDNAME = 'RQ'")));
    EXPECT_EQ(ReadDateDefaultKind(7, QStringLiteral("Kh"), QStringLiteral("RQ")), DateDefaultKind::Today);
    EXPECT_EQ(DefaultDate(7, QStringLiteral("KhHelp"), QStringLiteral("RQ"))->toDate(), QDate::currentDate());
}

TEST_F(DateToolsTest, EscapeAndARefusedDefaultLeaveTheFieldAsItWas) {
    exec(QStringLiteral("insert into AppDate (uId, DATASET, FIELDNAME, SETDATE, DEFAULDATE) "
                        "values (7, 'Yg', 'RZRQ', #2010-10-10#, 2)"));
    // The snapshot taken here is compared after each refusal to show that AppDate was not touched.
    const std::string before = appDateRows();
    TfrmSetDate picker;
    ClientDataSet& yg = newEmployee(QDate(2024, 5, 6));
    picker.Prepare(yg, QStringLiteral("RZRQ"));
    showActive(&picker);
    // Choosing 无, moving thirty days and then pressing Esc must change neither the field's
    // 2024-05-06 nor the stored kind 2.
    picker.RadioButton3->click();
    sendKey(QApplication::focusWidget(), Qt::Key_PageDown);
    sendKey(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(yg.FieldByName(QStringLiteral("RZRQ")).AsDate(), QDate(2024, 5, 6));
    EXPECT_EQ(appDateRows(), before);
    yg.Cancel();

    // A field name longer than AppDate keeps: the insert is refused before the
    // field is set, and the picker stays open.
    ClientDataSet& long_ = openWith(QStringLiteral("Yg"),
                                    QStringLiteral("select ID, BH, RZRQ as RUZHIRIQI_OF_THE_EMPLOYEE from YG"));
    long_.Append();
    picker.Prepare(long_, QStringLiteral("RUZHIRIQI_OF_THE_EMPLOYEE"));
    picker.show();
    picker.RadioButton1->click();
    EXPECT_ANY_THROW(picker.btnOkClick()); // a CHECK on the column's width
    EXPECT_TRUE(picker.isVisible());
    EXPECT_TRUE(long_.FieldByName(QStringLiteral("RUZHIRIQI_OF_THE_EMPLOYEE")).IsNull());
    EXPECT_EQ(appDateRows(), before);
    picker.hide();
    long_.Cancel();
}

TEST_F(DateToolsTest, DoubleClickingADayConfirmsIt) {
    TfrmSetDate picker;
    ClientDataSet& yg = newEmployee(QDate(2024, 5, 6));
    picker.Prepare(yg, QStringLiteral("RZRQ"));
    picker.show();
    // Down moves the current day from 2024-05-06 to 2024-05-13, and the double click below is
    // aimed at the centre of that cell.
    sendKey(picker.edtFocus, Qt::Key_Down);
    auto* days = picker.MonthCalendar1->findChild<QAbstractItemView*>();
    const QPoint at = days->visualRect(days->currentIndex()).center();
    // Press, release and double-click are sent in the order a real double click produces them, all
    // to the viewport, which is the widget that receives mouse input in an item view.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        QMouseEvent event(type, at, days->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(days->viewport(), &event);
    }
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(yg.FieldByName(QStringLiteral("RZRQ")).AsDate(), QDate(2024, 5, 13));
    yg.Cancel();
}

// ---- Default date range -------------------------------------------------------------

TEST_F(DateToolsTest, TheDefaultRangeOfEachKind) {
    // 2024 is a leap year, so this month's range ends on 29 February.
    const QDate today(2024, 2, 15);
    const DateRangeSetting between{DateRangeKind::Between, 1, QDate(2023, 11, 1), QDate(2023, 12, 31)};
    struct Case {
        DateRangeSetting setting;
        ListDateRange range;
    };
    // DaysBefore with 30 days goes back from 2024-02-15 to 2024-01-16. The day count affects only
    // that kind. All keeps today as both ends but turns the date filter off through the third
    // member.
    const Case cases[] = {
        {{DateRangeKind::Today, 30, {}, {}}, {today, today, true}},
        {{DateRangeKind::ThisMonth, 30, {}, {}}, {QDate(2024, 2, 1), QDate(2024, 2, 29), true}},
        {{DateRangeKind::DaysBefore, 30, {}, {}}, {QDate(2024, 1, 16), today, true}},
        {between, {QDate(2023, 11, 1), QDate(2023, 12, 31), true}},
        {{DateRangeKind::All, 30, {}, {}}, {today, today, false}}, // the date box unticked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.setting.kind));
        EXPECT_EQ(DefaultListDateRange(c.setting, today), c.range);
    }
    // These two calls cover a non-leap February, which ends on the 28th, and December, where the
    // month end must not roll into the next year.
    EXPECT_EQ(DefaultListDateRange({DateRangeKind::ThisMonth, 1, {}, {}}, QDate(2023, 2, 10)),
              (ListDateRange{QDate(2023, 2, 1), QDate(2023, 2, 28), true}));
    EXPECT_EQ(DefaultListDateRange({DateRangeKind::ThisMonth, 1, {}, {}}, QDate(2024, 12, 31)),
              (ListDateRange{QDate(2024, 12, 1), QDate(2024, 12, 31), true}));
}

TEST_F(DateToolsTest, TheRangeSettingFileAndItsDefaults) {
    // The user ID is padded to four digits inside the System subfolder: user 7 gives DefD0007.ini.
    EXPECT_EQ(DateRangeFile(QStringLiteral("/opt/sylvar"), 7), QStringLiteral("/opt/sylvar/System/DefD0007.ini"));
    const QDate today(2024, 2, 15);
    // Nothing written yet: the defaults.
    EXPECT_EQ(ReadDateRangeSetting(folder.path(), 7, QStringLiteral("frmCgshzb"), today),
              (DateRangeSetting{DateRangeKind::Today, 1, today, today}));
    sylvar::IniFile ini(DateRangeFile(folder.path(), 7));
    // Only ItemIndex, Day and DateA are written, so DateB always falls back to today in these
    // cases.
    const auto section = [&ini](const char* name, const char* itemIndex, const char* day, const char* dateA) {
        ini.writeString(QString::fromLatin1(name), QStringLiteral("ItemIndex"), QString::fromLatin1(itemIndex));
        ini.writeString(QString::fromLatin1(name), QStringLiteral("Day"), QString::fromLatin1(day));
        ini.writeString(QString::fromLatin1(name), QStringLiteral("DateA"), QString::fromLatin1(dateA));
    };
    section("frmA", "3", "12", "2023-05-06");
    section("frmB", "9", "0", "2023-13-01");   // out of range: kind 0, one day, today
    section("frmC", "2", "99999", "");         // too many days: the most
    ASSERT_TRUE(ini.save());
    const struct {
        const char* window;
        DateRangeSetting setting;
    } cases[] = {
        {"frmA", {DateRangeKind::Between, 12, QDate(2023, 5, 6), today}},
        {"frmB", {DateRangeKind::Today, 1, today, today}},
        {"frmC", {DateRangeKind::DaysBefore, 3600, today, today}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadDateRangeSetting(folder.path(), 7, QString::fromLatin1(c.window), today), c.setting) << c.window;
    // Another user's file is another file.
    EXPECT_EQ(ReadDateRangeSetting(folder.path(), 8, QStringLiteral("frmA"), today).kind, DateRangeKind::Today);
}

TEST_F(DateToolsTest, DefaultDateDialogEnablesTheControlsOfItsChoiceAndWritesEveryKey) {
    const QString file = DateRangeFile(folder.path(), 7);
    const QDate today = QDate::currentDate();
    {
        TfrmDefDate dialog(QStringLiteral("frmCgshzb"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("默认日期范围设置"));
        EXPECT_TRUE(dialog.Items[0]->isChecked());
        EXPECT_EQ(dialog.edtDay->value(), 1);
        EXPECT_EQ(dialog.dtpDateA->date(), today);
        EXPECT_EQ(dialog.dtpDateB->date(), today);
        const struct {
            int item;
            bool day;
            bool dates;
        } enabling[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, false, true}, {4, false, false}};
        for (const auto& e : enabling) {
            dialog.Items[e.item]->click();
            EXPECT_EQ(dialog.edtDay->isEnabled(), e.day) << e.item;
            EXPECT_EQ(dialog.dtpDateA->isEnabled(), e.dates) << e.item;
            EXPECT_EQ(dialog.dtpDateB->isEnabled(), e.dates) << e.item;
        }
        dialog.btnCancel->click();
        // No file exists before or after, so cancelling must not create one.
        EXPECT_FALSE(QFile::exists(file)); // 取消 writes nothing
    }
    {
        TfrmDefDate dialog(QStringLiteral("frmCgshzb"));
        dialog.show();
        dialog.Items[2]->click();
        // 3600 is kept; a larger count typed is brought back to 3600 when the box is left.
        auto* typing = dialog.edtDay->findChild<QLineEdit*>();
        ASSERT_NE(typing, nullptr);
        for (const char* typed : {"3600", "5000"}) {
            dialog.edtDay->setFocus();
            typing->selectAll();
            typeKeys(typing, QString::fromLatin1(typed));
            EXPECT_EQ(typing->text(), QString::fromLatin1(typed));
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(dialog.edtDay, &leave);
            EXPECT_EQ(dialog.edtDay->value(), 3600) << typed;
        }
        // The day count and both dates are set before choosing 所有, which disables them. The file
        // read below must still contain all four keys.
        dialog.edtDay->setValue(45);
        dialog.dtpDateA->setDate(QDate(2023, 1, 2));
        dialog.dtpDateB->setDate(QDate(2023, 3, 4));
        dialog.Items[4]->click(); // 所有
        dialog.btnOk->click();
        EXPECT_FALSE(dialog.isVisible());
    }
    const sylvar::IniFile ini(file);
    EXPECT_EQ(ini.readString(QStringLiteral("frmCgshzb"), QStringLiteral("ItemIndex")), QStringLiteral("4"));
    EXPECT_EQ(ini.readString(QStringLiteral("frmCgshzb"), QStringLiteral("Day")), QStringLiteral("45"));
    // The dates are written in ISO form, the same form ReadDateRangeSetting accepts for DateA.
    EXPECT_EQ(ini.readString(QStringLiteral("frmCgshzb"), QStringLiteral("DateA")), QStringLiteral("2023-01-02"));
    EXPECT_EQ(ini.readString(QStringLiteral("frmCgshzb"), QStringLiteral("DateB")), QStringLiteral("2023-03-04"));
    // Shown again as written.
    TfrmDefDate again(QStringLiteral("frmCgshzb"));
    EXPECT_TRUE(again.Items[4]->isChecked());
    EXPECT_EQ(again.Setting(), (DateRangeSetting{DateRangeKind::All, 45, QDate(2023, 1, 2), QDate(2023, 3, 4)}));
    EXPECT_FALSE(again.edtDay->isEnabled());
}

TEST_F(DateToolsTest, DefaultDateDialogWorksOnTheActiveListWindow) {
    QMainWindow main;
    main.setObjectName(QStringLiteral("frmMain"));
    auto* workspace = new QMdiArea(&main);
    main.setCentralWidget(workspace);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("frmXskdzb"));
    QMdiSubWindow* sub = workspace->addSubWindow(list);
    main.show();
    sub->show();
    // The main window is made active before the subwindow, so the dialog's constructor finds
    // frmMain active with frmXskdzb as its current list.
    QApplication::setActiveWindow(&main);
    workspace->setActiveSubWindow(sub);
    ASSERT_EQ(QApplication::activeWindow(), &main);
    TfrmDefDate dialog;
    // A dialog built without a name takes the object name of the widget inside the active MDI
    // subwindow.
    EXPECT_EQ(dialog.WindowName(), QStringLiteral("frmXskdzb"));
}

// ---- Calendar and text input --------------------------------------------------------

TEST_F(DateToolsTest, TheCalendarWindowIsOneForTheRunAndShowsTodayOnEveryRequest) {
    // The first request creates and shows the window at 338 by 205 on today's date.
    TfrmWnl* first = ShowCalendarWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("万年历"));
    EXPECT_EQ(first->size(), QSize(338, 205));
    EXPECT_EQ(first->MonthCalendar1->selectedDate(), QDate::currentDate());
    // Changing the date and size and then hiding the window tests what a later request resets and
    // what it keeps.
    first->MonthCalendar1->setSelectedDate(QDate(2001, 1, 1));
    first->resize(400, 300);
    first->hide();
    TfrmWnl* second = ShowCalendarWindow();
    // Every request returns the same instance: the size survives, while the selected date and the
    // month shown go back to today.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(second->size(), QSize(400, 300)); // it keeps its size
    EXPECT_EQ(second->MonthCalendar1->selectedDate(), QDate::currentDate());
    EXPECT_EQ(second->MonthCalendar1->monthShown(), QDate::currentDate().month());
    second->hide();
}

TEST_F(DateToolsTest, TextInputRefusesAnEmptyTextWithItsPrompt) {
    TfrmInputString dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("资料录入"));
    EXPECT_EQ(dialog.labPrompt->text(), QStringLiteral("名称:"));
    dialog.setWindowTitle(QStringLiteral("打印格式"));
    dialog.labPrompt->setText(QStringLiteral("报表名称"));
    showActive(&dialog);
    // Confirming an empty text shows one information message. Its title is the window title, its
    // text is the prompt followed by a fixed refusal, and the dialog stays open with the focus on
    // the input box.
    dialog.btnOk->click();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("打印格式"));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("报表名称不能为空, 请重输入!"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), dialog.edtInput);
    // Enter confirms once the text is non-empty, and Result returns exactly what was typed.
    typeKeys(dialog.edtInput, QStringLiteral("月报\r"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Result(), QStringLiteral("月报"));

    // 取消, or Esc, leaves no result, whatever was typed.
    for (int key : {int(Qt::Key_Escape), 0}) {
        TfrmInputString other;
        other.edtInput->setText(QStringLiteral("草稿"));
        other.show();
        if (key)
            sendKey(other.edtInput, key);
        else
            other.btnCancel->click();
        EXPECT_FALSE(other.isVisible());
        EXPECT_TRUE(other.Result().isEmpty());
    }
    // Neither Esc nor 取消 shows a message; the count still holds only the one from the empty
    // confirmation.
    EXPECT_EQ(messages.shown.size(), 1);
}

} // namespace
