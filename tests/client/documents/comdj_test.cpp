// The document window over the expense pair (Fykzzb, Fykz) on a real server:
// a small document declared as a concrete one would be, driven through its
// actions and keys.

#include "client/data/datamodule.h"
#include "client/documents/comdj.h"
#include "client/forms/editgrid.h"
#include "client/tools/column_layout.h"
#include "client/tools/setcolumn.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

// A document form assembled only from TfrmComDj's builders and hooks, over sources sFykzzb and
// sFykz. The tests below exercise the base class through it.
class TestExpense : public TfrmComDj {
public:
    TestExpense()
        : TfrmComDj(&TData::Instance().Source(QStringLiteral("sFykzzb")),
                    &TData::Instance().Source(QStringLiteral("sFykz"))) {
        setObjectName(QStringLiteral("frmFykz"));
        setWindowTitle(QStringLiteral("费用开支单"));
        // The header edits are bound to DJBH and RQ. Their labels also become the field names used
        // in the '…'未录入 messages, as the prompt test shows for 单号.
        AddHeaderEdit(QStringLiteral("单号"), QStringLiteral("edDJBH"), QStringLiteral("DJBH"), 0, 0);
        AddHeaderEdit(QStringLiteral("日期"), QStringLiteral("edRQ"), QStringLiteral("RQ"), 0, 1);
        // A read-only total over header field JE, kept up to date by TotalField.
        AddTotal(QStringLiteral("总金额"), QStringLiteral("edJE"), QStringLiteral("JE"));
        DBGrid1->AddColumn(QStringLiteral("SRZCLBID"), 60, QStringLiteral("类别"));
        DBGrid1->AddColumn(QStringLiteral("ZY"), 160);
        DBGrid1->AddColumn(QStringLiteral("JE"), 90);
        // Pairs of header field and line field, separated by semicolons. savedLines shows each
        // saved line carrying the header's RQ, 2024-05-06.
        ZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
        // A header without DJBH or RQ is refused at save with a message naming the field.
        ZbMustFields = QStringLiteral("DJBH; RQ");
        // A line without SRZCLBID is dropped silently at save, as the first test shows. While
        // typing in the grid, it is instead sent back to that column.
        MxMustFields = QStringLiteral("SRZCLBID");
        // The window renumbers HH from 1 in grid order. Saves after deletions and insertions
        // depend on this.
        MxLineNoField = QStringLiteral("HH");
    }

    void IniRecord() override {
        ClientDataSet& zb = ZbDataSet();
        const qint64 id = zb.IsEmpty() ? 0 : zb[QStringLiteral("ID")].toLongLong();
        // The lines query follows the current header. An empty header, as for a new document,
        // gives id 0 and so asks for lines with ZBID 0.
        MxDataSet().CommandText = QStringLiteral("select * from FYKZ where ZBID = %1 order by HH").arg(id);
        TfrmComDj::IniRecord();
    }
    void ZbOnNewRecord(ClientDataSet& ds) override {
        TfrmComDj::ZbOnNewRecord(ds);
        ds.FieldByName(QStringLiteral("RQ")).SetValue(QDate(2024, 5, 6));
        // The date is fixed so that the generated number is predictable. The first document of
        // 2024-05-06 gets KZ2405060001.
        ds.FieldByName(QStringLiteral("DJBH")).SetValue(NewDjbh(QStringLiteral("KZ"), QStringLiteral("FYKZZB"),
                                                                QDate(2024, 5, 6)));
        ds.FieldByName(QStringLiteral("ZHID")).SetValue(1);
        ds.FieldByName(QStringLiteral("SFKFSID")).SetValue(1);
    }
    // The header amount is the sum of the line amounts.
    void TotalField(QChar kind, Field* field) override {
        // For an edit ('E'), only changes to JE count. Every other kind goes on to the adjustment.
        if (kind == u'E' && (!field || field->FieldName() != QStringLiteral("JE")))
            return;
        ClientDataSet& zb = ZbDataSet();
        // GetMxOldValue holds the line amount already counted in the header, so only the
        // difference is added. For example, a line entered as 100 and changed to 150 adds 150 -
        // 100 = 50, giving 150.
        const double old = GetMxOldValue(QStringLiteral("JE")).toDouble();
        // A deleted line ('D') contributes 0, so the header loses exactly its old amount.
        const double now = kind == u'D' ? 0 : MxDataSet()[QStringLiteral("JE")].toDouble();
        // The header may be in Browse after a save. It is put into Edit so that the total can be
        // written.
        if (zb.State() == DataSetState::Browse)
            zb.Edit();
        zb.FieldByName(QStringLiteral("JE")).SetValue(zb[QStringLiteral("JE")].toDouble() + now - old);
        // After an edit the new amount becomes the counted one, so that the next edit again adds
        // only its net difference.
        if (kind == u'E')
            SetMxOldValue(QStringLiteral("JE"), now);
    }
};

// Each test is signed in as SYS with one ZH row of 5000, an SFKFS row on it and two expense
// categories. zb and mx point at the header and line datasets the window binds to.
class DocumentTest : public BasicTest {
protected:
    void SetUp() override {
        BasicTest::SetUp();
        signInAs(QStringLiteral("SYS"), 1);
        exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', 0, 5000, 5000)"));
        exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (1, '01', '办公费', false)"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (2, '02', '差旅费', false)"));
        zb = &ds(QStringLiteral("Fykzzb"));
        mx = &ds(QStringLiteral("Fykz"));
    }

    // A line as a clerk types it.
    void line(TestExpense& w, int category, const QString& text, double amount) {
        // Focus in the grid makes the window's line actions and keys apply to the lines.
        w.DBGrid1->setFocus();
        mx->Append();
        // A category of 0 leaves SRZCLBID empty, giving an incomplete line.
        if (category)
            mx->FieldByName(QStringLiteral("SRZCLBID")).SetValue(category);
        mx->FieldByName(QStringLiteral("ZY")).SetValue(text);
        mx->FieldByName(QStringLiteral("JE")).SetValue(amount);
    }
    static void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(to, &press);
    }
    // Digits typed into the lines' current cell: the first opens its editor.
    static void typeIn(TEditGrid* grid, const QString& digits) {
        // Only digits and '.' are meant. Each key goes to the open cell editor, or to the grid
        // while no editor is open.
        for (const QChar c : digits) {
            QWidget* to = grid->CellEditor() ? grid->CellEditor() : grid;
            QKeyEvent press(QEvent::KeyPress, c == u'.' ? int(Qt::Key_Period) : Qt::Key_0 + c.digitValue(),
                            Qt::NoModifier, QString(c));
            QApplication::sendEvent(to, &press);
        }
    }
    // Return is sent to the cell editor when one is open, so it both commits the cell and moves
    // on.
    static void enter(TEditGrid* grid) { key(grid->CellEditor() ? grid->CellEditor() : grid, Qt::Key_Return); }
    // 栏目布局 from the window's action, worked as a user would.
    static void arrangeColumns(TestExpense& w, std::function<void(TfrmSetColumn&)> script) {
        // aSetColumn->trigger() does not return until the column window closes, so the script is
        // queued first and runs while that window is up. A window the script left open is rejected
        // so that trigger() can return.
        QTimer::singleShot(0, &w, [&w, script] {
            auto* window = w.findChild<TfrmSetColumn*>();
            ASSERT_NE(window, nullptr) << "the column window did not come up";
            script(*window);
            if (window->isVisible())
                window->reject();
        });
        w.aSetColumn->trigger();
    }
    static QStringList fieldsOf(const TEditGrid* grid) {
        QStringList names;
        for (const EditGridColumn& c : grid->Columns())
            names.append(c.FieldName);
        return names;
    }
    // A saved expense of two lines (10 and 20), the header dataset listing it.
    void addSavedExpense() {
        // Header JE 30 equals the line sum 10 + 20. The header is reloaded unfiltered so that a
        // window opened in M or V mode sits on document 1.
        exec(QStringLiteral("insert into FYKZZB (ID, DJBH, RQ, JE, ZHID, SFKFSID) values (1, 'KZ2405060001', "
                            "'2024-05-06', 30, 1, 1)"));
        exec(QStringLiteral("insert into FYKZ (ZBID, HH, SRZCLBID, ZY, JE) values (1, 1, 1, 'a', 10)"));
        exec(QStringLiteral("insert into FYKZ (ZBID, HH, SRZCLBID, ZY, JE) values (1, 2, 2, 'b', 20)"));
        zb->CommandText = QStringLiteral("select * from FYKZZB");
        zb->Close();
        zb->Open();
    }
    static double scalar(const QString& sql) { return QueryScalar(sql).toDouble(); }
    double balance() { return QueryScalar(QStringLiteral("select QMJE from ZH where ID = 1")).toDouble(); }
    // Reads the saved lines through the scratch dataset, ordered by HH. It returns HH, RQ, ZY and
    // JE for each line.
    QList<QVariantList> savedLines(qint64 id) {
        QList<QVariantList> rows;
        ClientDataSet& q = ScratchDataSet();
        q.CommandText = QStringLiteral("select HH, RQ, ZY, JE from FYKZ where ZBID = %1 order by HH").arg(id);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            rows.append({q[QStringLiteral("HH")].toInt(), q[QStringLiteral("RQ")].toDate(), q[QStringLiteral("ZY")],
                         q[QStringLiteral("JE")].toDouble()});
        q.Close();
        return rows;
    }

    // The Fykzzb dataset, which TestExpense edits as its header.
    ClientDataSet* zb = nullptr;
    // The Fykz dataset, which holds the lines.
    ClientDataSet* mx = nullptr;
};

TEST_F(DocumentTest, ANewDocumentIsSavedInOneRequestWithItsCompleteLinesNumberedInGridOrder) {
    zb->CommandText = QStringLiteral("select * from FYKZZB where 1 = 0");
    TestExpense w;
    w.OpenMode = QStringLiteral("A");
    w.show();
    EXPECT_EQ(zb->State(), DataSetState::Insert);
    // NewDjbh numbered the first KZ document of the fixed date.
    EXPECT_EQ((*zb)[QStringLiteral("DJBH")].toString(), QStringLiteral("KZ2405060001"));
    // The window's big title is the window title with two spaces between its characters.
    EXPECT_EQ(w.Label1->text(), QStringLiteral("费  用  开  支  单"));
    line(w, 1, QStringLiteral("打印纸"), 120.5);
    line(w, 2, QStringLiteral("出差"), 300);
    line(w, 0, QStringLiteral("未填类别"), 99); // incomplete: dropped at save without a word
    // The total includes the incomplete line: 120.5 + 300 + 99 = 519.5.
    EXPECT_DOUBLE_EQ((*zb)[QStringLiteral("JE")].toDouble(), 519.5);
    ASSERT_TRUE(w.aSaveExecute());
    EXPECT_TRUE(messages.shown.isEmpty());
    // After a successful save the window switches to M and has nothing left to save.
    EXPECT_EQ(w.OpenMode, QStringLiteral("M"));
    EXPECT_FALSE(w.CanSave());
    const qint64 id = (*zb)[QStringLiteral("ID")].toLongLong();
    EXPECT_GT(id, 0);
    EXPECT_EQ(savedLines(id), (QList<QVariantList>{{1, QDate(2024, 5, 6), QStringLiteral("打印纸"), 120.5},
                                                    {2, QDate(2024, 5, 6), QStringLiteral("出差"), 300.0}}));
    // The dropped line took its amount with it; the account is charged what was saved.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select JE from FYKZZB")), 420.5);
    // 5000 - 420.5 = 4579.5.
    EXPECT_DOUBLE_EQ(balance(), 5000 - 420.5);

    // A second save keeps the ID; deleting line 1 of 2 renumbers the other.
    mx->First();
    w.DBGrid1->setFocus();
    messages.answer(MessageButton::Yes);
    w.aDeleteExecute();
    ASSERT_TRUE(w.aSaveExecute());
    EXPECT_EQ((*zb)[QStringLiteral("ID")].toLongLong(), id);
    // 出差, saved before as HH 2, is now HH 1 under the same header ID.
    EXPECT_EQ(savedLines(id), (QList<QVariantList>{{1, QDate(2024, 5, 6), QStringLiteral("出差"), 300.0}}));
    w.close();
    EXPECT_FALSE(w.isVisible());
}

// Lines renumbered by the window in any order of editing are saved without
// two lines meeting on one number, and the account is charged what the saved
// lines add up to.
TEST_F(DocumentTest, RenumberedLinesAreSavedWhateverTheOrderOfEditingAndTheAccountFollows) {
    struct Case {
        const char* what;
        std::function<void(TestExpense&)> edit;
        QList<QVariantList> lines; // HH, ZY, JE after the second save
    };
    // Row numbers for SetRecNo count from 0 here, so row 1 is the second line, "b".
    const auto deleteLine = [this](TestExpense& w, int row) {
        mx->SetRecNo(row);
        messages.answer(MessageButton::Yes);
        w.aDeleteExecute();
    };
    // In the second case the third line is edited first, so the save must move an edited line down
    // from HH 3 to HH 2. In the third case the line is inserted before row 1, which pushes b and c
    // to HH 3 and 4.
    const Case cases[] = {
        {"line 2 of 3 deleted", [&](TestExpense& w) { deleteLine(w, 1); },
         {{1, QStringLiteral("a"), 10.0}, {2, QStringLiteral("c"), 30.0}}},
        {"line 3 edited before line 2 is deleted",
         [&](TestExpense& w) {
             mx->SetRecNo(2);
             mx->Edit();
             mx->FieldByName(QStringLiteral("JE")).SetValue(35);
             mx->Post();
             deleteLine(w, 1);
         },
         {{1, QStringLiteral("a"), 10.0}, {2, QStringLiteral("c"), 35.0}}},
        {"a line inserted in the middle",
         [&](TestExpense& w) {
             mx->SetRecNo(1);
             w.aInsertExecute();
             mx->FieldByName(QStringLiteral("SRZCLBID")).SetValue(2);
             mx->FieldByName(QStringLiteral("ZY")).SetValue(QStringLiteral("new"));
             mx->FieldByName(QStringLiteral("JE")).SetValue(5);
             mx->Post();
         },
         {{1, QStringLiteral("a"), 10.0},
          {2, QStringLiteral("new"), 5.0},
          {3, QStringLiteral("b"), 20.0},
          {4, QStringLiteral("c"), 30.0}}},
    };
    zb->CommandText = QStringLiteral("select * from FYKZZB where 1 = 0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The balance is read per case because the cases save into one ZH row one after another.
        const double before = balance();
        TestExpense w;
        w.OpenMode = QStringLiteral("A");
        w.show();
        line(w, 1, QStringLiteral("a"), 10);
        line(w, 1, QStringLiteral("b"), 20);
        line(w, 2, QStringLiteral("c"), 30);
        ASSERT_TRUE(w.aSaveExecute());
        const qint64 id = (*zb)[QStringLiteral("ID")].toLongLong();
        c.edit(w);
        ASSERT_TRUE(w.aSaveExecute());
        QList<QVariantList> saved;
        double total = 0;
        for (const QVariantList& row : savedLines(id)) {
            saved.append({row[0], row[2], row[3]});
            total += row[3].toDouble();
        }
        EXPECT_EQ(saved, c.lines);
        EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select JE from FYKZZB where ID = %1").arg(id)), total);
        // Whatever the first save charged, after the second save the account is down by exactly
        // the saved lines. In case one that is 10 + 30 = 40.
        EXPECT_DOUBLE_EQ(balance(), before - total);
        w.close();
    }
    // Only the delete confirmations were asked.
    for (const auto& shown : messages.shown)
        EXPECT_EQ(shown.text, QStringLiteral("确定要删除此项资料吗?"));
}

TEST_F(DocumentTest, TotalsFollowEveryChangeOfALineAndItsCancellation) {
    zb->CommandText = QStringLiteral("select * from FYKZZB where 1 = 0");
    TestExpense w;
    w.OpenMode = QStringLiteral("A");
    w.show();
    line(w, 1, QStringLiteral("a"), 100);
    mx->FieldByName(QStringLiteral("JE")).SetValue(150); // twice: the net difference each time
    EXPECT_DOUBLE_EQ((*zb)[QStringLiteral("JE")].toDouble(), 150);
    mx->Cancel(); // the inserted line goes, and so does its amount
    EXPECT_DOUBLE_EQ((*zb)[QStringLiteral("JE")].toDouble(), 0);
    line(w, 1, QStringLiteral("b"), 80);
    // Posted, so the next Cancel undoes only the edit and not the line.
    mx->Post();
    mx->Edit();
    mx->FieldByName(QStringLiteral("JE")).SetValue(95);
    EXPECT_DOUBLE_EQ((*zb)[QStringLiteral("JE")].toDouble(), 95);
    mx->Cancel(); // an edit cancelled: the previous amount again
    EXPECT_DOUBLE_EQ((*zb)[QStringLiteral("JE")].toDouble(), 80);
    // The document still has a change, so closing asks. No drops it.
    messages.answer(MessageButton::No);
    w.close();
}

TEST_F(DocumentTest, APromptsYesThatCannotSaveKeepsTheUserOnTheDocument) {
    zb->CommandText = QStringLiteral("select * from FYKZZB where 1 = 0");
    TestExpense w;
    w.OpenMode = QStringLiteral("A");
    w.show();
    // DJBH is one of ZbMustFields, so a Yes at the close prompt cannot save.
    zb->FieldByName(QStringLiteral("DJBH")).Clear();
    line(w, 1, QStringLiteral("a"), 10);
    messages.answer(MessageButton::Yes);
    w.close();
    // The failed save keeps the window open, and nothing reached the server.
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("是否保存对当前资料的修改?"));
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("'单号'未录入, 请继续录入!"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FYKZZB")), 0);
    messages.answer(MessageButton::No);
    w.close();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(DocumentTest, AWholeDeletionGoesInOneRequestAndViewModeChangesNothing) {
    addSavedExpense();
    {
        TestExpense view;
        view.OpenMode = QStringLiteral("V");
        view.show();
        // In V mode, Insert, Ctrl+D and Ctrl+S on the lines change nothing and show no message.
        for (auto [k, mods] : {std::pair{Qt::Key_Insert, Qt::NoModifier}, std::pair{Qt::Key_D, Qt::ControlModifier},
                               std::pair{Qt::Key_S, Qt::ControlModifier}})
            key(view.DBGrid1, k, mods);
        EXPECT_EQ(mx->RecordCount(), 2);
        EXPECT_FALSE(view.aSave->isEnabled());
        EXPECT_FALSE(view.aDel->isEnabled());
        EXPECT_TRUE(messages.shown.isEmpty());
        view.close();
    }
    TestExpense w;
    w.OpenMode = QStringLiteral("M");
    w.show();
    messages.answer(MessageButton::Yes);
    // aDelExecute deletes the whole document. Header and lines leave the server together, and no
    // change is left pending in the dataset.
    w.aDelExecute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FYKZZB")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FYKZ")), 0);
    EXPECT_EQ(zb->ChangeCount(), 0);
    w.close();
}

TEST_F(DocumentTest, KeysJumpBetweenHeaderAndLinesAndEscAsksBeforeLeavingChanges) {
    zb->CommandText = QStringLiteral("select * from FYKZZB where 1 = 0");
    TestExpense w;
    w.OpenMode = QStringLiteral("A");
    w.show();
    auto* number = w.findChild<QLineEdit*>(QStringLiteral("edDJBH"));
    number->setFocus();
    // Ctrl+Return goes from a header box to the lines, and from the lines back to the same box.
    key(number, Qt::Key_Return, Qt::ControlModifier); // to the lines, remembering the box
    EXPECT_EQ(w.focusWidget(), w.DBGrid1);
    key(w.DBGrid1, Qt::Key_Return, Qt::ControlModifier); // and back to it
    EXPECT_EQ(w.focusWidget(), number);
    key(number, Qt::Key_Return); // Enter moves on as Tab
    EXPECT_NE(w.focusWidget(), number);

    // In the lines Esc drops the cell's typing, then the line begun; the window stays.
    w.DBGrid1->setFocus();
    w.aInsertExecute();
    ASSERT_EQ(mx->State(), DataSetState::Insert);
    // The cell editor may or may not be open after the insert. The first Esc is sent only when it
    // is, and the next Esc drops the inserted line.
    if (w.DBGrid1->IsEditing())
        key(w.DBGrid1, Qt::Key_Escape);
    key(w.DBGrid1, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(mx->State(), DataSetState::Browse);
    EXPECT_EQ(mx->RecordCount(), 0);

    // Esc with changes asks; Cancel keeps the document, No drops it and closes.
    messages.answer(MessageButton::Cancel);
    key(number, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("是否保存对当前资料的修改?"));
    messages.answer(MessageButton::No);
    key(number, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FYKZZB")), 0);
}

// Another session removed a line meanwhile: the whole deletion is refused as
// one and the document stays whole, on the server and in the window.
TEST_F(DocumentTest, AWholeDeletionRefusedForOneLineLeavesTheDocumentWhole) {
    addSavedExpense();
    TestExpense w;
    w.OpenMode = QStringLiteral("M");
    w.show();
    exec(QStringLiteral("delete from FYKZ where HH = 2")); // the other session
    messages.answer(MessageButton::Yes);  // 确定要删除此张单吗?
    messages.answer(MessageButton::No);   // 存盘错误 … 重试？
    w.aDelExecute();
    EXPECT_EQ(messages.shown.last().title, QStringLiteral("存盘错误"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FYKZZB")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from FYKZ")), 1);
    // The refusal leaves the dataset as well as the server untouched: the header is still listed
    // and no change is pending.
    EXPECT_EQ(zb->RecordCount(), 1);
    EXPECT_EQ(zb->ChangeCount(), 0);
    w.close();
}

// A line changed but not yet posted (a class picked, an amount typed) is a
// change: leaving asks, and 保存 is offered.
TEST_F(DocumentTest, ALineChangedButNotPostedIsNotLeftWithoutAsking) {
    addSavedExpense();
    TestExpense w;
    w.OpenMode = QStringLiteral("M");
    w.show();
    mx->First();
    // The line is in Edit with a changed SRZCLBID but not posted, which already counts as a
    // change.
    mx->Edit();
    mx->FieldByName(QStringLiteral("SRZCLBID")).SetValue(2);
    EXPECT_TRUE(w.aSave->isEnabled());
    messages.answer(MessageButton::Cancel);
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("是否保存对当前资料的修改?"));
    messages.answer(MessageButton::Yes);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(scalar(QStringLiteral("select SRZCLBID from FYKZ where HH = 1")), 2);
}

// The lines' column layout is the user's, as a list's is: a column moved and
// one hidden come back when the window opens again, Enter and the required
// line fields follow the new order, and SYS keeps the design.
TEST_F(DocumentTest, TheLinesKeepTheUsersColumnLayoutAndTheKeysFollowIt) {
    addSavedExpense();
    // A user other than SYS, whose layout is stored in a file keyed by user id 7, the form name
    // and the grid name.
    signInAs(QStringLiteral("ZHANG"), 7);
    const QStringList design = {"SRZCLBID", "ZY", "JE"};
    {
        TestExpense w;
        w.OpenMode = QStringLiteral("M");
        w.show();
        ASSERT_EQ(fieldsOf(w.DBGrid1), design);
        EXPECT_TRUE(w.aSetColumn->isEnabled());
        arrangeColumns(w, [](TfrmSetColumn& window) {
            ASSERT_EQ(window.CheckListBox1->count(), 3);
            // Row 2 (JE) moved up twice becomes row 0. That leaves ZY at row 2, and ZY is
            // unchecked.
            window.CheckListBox1->setCurrentRow(2);
            window.MoveSelected(-1);
            window.MoveSelected(-1); // 金额 first
            window.CheckListBox1->item(2)->setCheckState(Qt::Unchecked); // 摘要 hidden
            window.btnOk->click();
        });
        // The grid takes the new order at once, with ZY hidden.
        EXPECT_EQ(fieldsOf(w.DBGrid1), (QStringList{"JE", "SRZCLBID", "ZY"}));
        EXPECT_TRUE(w.DBGrid1->isColumnHidden(2));
        messages.answer(MessageButton::Yes);
        w.close();
        ASSERT_FALSE(messages.shown.isEmpty());
        EXPECT_EQ(messages.shown.last().text, QStringLiteral("是否保存对栏目布局的更改?"));
    }
    const QString mine = ColumnFileBase(7, QStringLiteral("frmFykz"), QStringLiteral("DBGrid1"));
    // The Yes at the layout prompt wrote the user's .cur file.
    ASSERT_TRUE(QFile::exists(mine + QStringLiteral(".cur")));

    // The count of messages so far. Later checks can then count only what the second window shows.
    const qsizetype asked = messages.shown.size();
    {
        TestExpense w;
        w.OpenMode = QStringLiteral("A");
        w.show();
        EXPECT_EQ(fieldsOf(w.DBGrid1), (QStringList{"JE", "SRZCLBID", "ZY"}));
        EXPECT_TRUE(w.DBGrid1->isColumnHidden(2));
        // A line typed with Enter: 金额, then 类别, past the hidden 摘要 to a new line.
        w.DBGrid1->setFocus();
        // The first Enter opens the first column of the user's order, JE.
        enter(w.DBGrid1);
        ASSERT_EQ(w.DBGrid1->CurrentColumn(), 0);
        typeIn(w.DBGrid1, QStringLiteral("12.5"));
        enter(w.DBGrid1);
        EXPECT_EQ(w.DBGrid1->CurrentColumn(), w.DBGrid1->IndexOfColumn(QStringLiteral("SRZCLBID")));
        typeIn(w.DBGrid1, QStringLiteral("2"));
        // Enter after the category skips the hidden ZY and begins a new line. That makes two
        // records, the new one current at column 0.
        enter(w.DBGrid1);
        EXPECT_EQ(mx->RecordCount(), 2);
        EXPECT_EQ(w.DBGrid1->CurrentRow(), 1);
        EXPECT_EQ(w.DBGrid1->CurrentColumn(), 0);
        // A line left without its required 类别 goes back to that column in the new order.
        typeIn(w.DBGrid1, QStringLiteral("5"));
        // Leaving the unfinished line upward is refused. The required SRZCLBID, now at column 1,
        // is named and focused.
        key(w.DBGrid1->CellEditor(), Qt::Key_Up);
        EXPECT_EQ(messages.shown.last().text, QStringLiteral("'%1'未录入, 请继续录入!")
                                                  .arg(mx->FieldByName(QStringLiteral("SRZCLBID")).DisplayLabel));
        EXPECT_EQ(w.DBGrid1->CurrentRow(), 1);
        EXPECT_EQ(w.DBGrid1->CurrentColumn(), 1);
        typeIn(w.DBGrid1, QStringLiteral("1"));
        ASSERT_TRUE(w.aSaveExecute());
        const qint64 id = (*zb)[QStringLiteral("ID")].toLongLong();
        EXPECT_EQ(scalar(QStringLiteral("select SRZCLBID from FYKZ where ZBID = %1 and JE = 12.5").arg(id)), 2);
        EXPECT_EQ(scalar(QStringLiteral("select SRZCLBID from FYKZ where ZBID = %1 and JE = 5").arg(id)), 1);
        // After the save the lines are read again, and the cursor is back on column 0 of the
        // user's order.
        EXPECT_EQ(w.DBGrid1->CurrentColumn(), 0); // read again: the first typed cell in the user's order
        w.close();
        EXPECT_FALSE(w.isVisible());
    }
    // Only the missing-category warning was shown. The unchanged layout asked nothing at close.
    EXPECT_EQ(messages.shown.size(), asked + 1); // the warning: the unchanged layout asks nothing

    // SYS: the design, whatever files lie about, and nothing kept.
    signInAs(QStringLiteral("SYS"), 1);
    const QString sys = ColumnFileBase(1, QStringLiteral("frmFykz"), QStringLiteral("DBGrid1"));
    // SYS's own file is given the user's layout. The window must still show the design.
    ASSERT_TRUE(WriteTextFile(sys + QStringLiteral(".cur"), ReadTextFile(mine + QStringLiteral(".cur"))));
    TestExpense w;
    w.OpenMode = QStringLiteral("M");
    w.show();
    EXPECT_EQ(fieldsOf(w.DBGrid1), design);
    EXPECT_FALSE(w.DBGrid1->isColumnHidden(1));
    // Moving a column as SYS raises no prompt at close, and SYS's file is left exactly as written.
    QList<GridColumn> moved = w.DBGrid1->LayoutColumns();
    moved.move(0, 2);
    w.DBGrid1->SetLayoutColumns(moved);
    w.close();
    EXPECT_EQ(messages.shown.size(), asked + 1);
    EXPECT_EQ(ReadTextFile(sys + QStringLiteral(".cur")), ReadTextFile(mine + QStringLiteral(".cur")));
}

} // namespace
