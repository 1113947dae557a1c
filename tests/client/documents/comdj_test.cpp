// The document window over the expense pair (Fykzzb, Fykz) on a real server:
// a small document declared as a concrete one would be, driven through its
// actions and keys.

#include "client/data/datamodule.h"
#include "client/documents/comdj.h"
#include "client/forms/editgrid.h"
#include "tests/client/basic/fixture.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

class TestExpense : public TfrmComDj {
public:
    TestExpense()
        : TfrmComDj(&TData::Instance().Source(QStringLiteral("sFykzzb")),
                    &TData::Instance().Source(QStringLiteral("sFykz"))) {
        setObjectName(QStringLiteral("frmFykz"));
        setWindowTitle(QStringLiteral("费用开支单"));
        AddHeaderEdit(QStringLiteral("单号"), QStringLiteral("edDJBH"), QStringLiteral("DJBH"), 0, 0);
        AddHeaderEdit(QStringLiteral("日期"), QStringLiteral("edRQ"), QStringLiteral("RQ"), 0, 1);
        AddTotal(QStringLiteral("总金额"), QStringLiteral("edJE"), QStringLiteral("JE"));
        DBGrid1->AddColumn(QStringLiteral("SRZCLBID"), 60, QStringLiteral("类别"));
        DBGrid1->AddColumn(QStringLiteral("ZY"), 160);
        DBGrid1->AddColumn(QStringLiteral("JE"), 90);
        ZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
        ZbMustFields = QStringLiteral("DJBH; RQ");
        MxMustFields = QStringLiteral("SRZCLBID");
        MxLineNoField = QStringLiteral("HH");
    }

    void IniRecord() override {
        ClientDataSet& zb = ZbDataSet();
        const qint64 id = zb.IsEmpty() ? 0 : zb[QStringLiteral("ID")].toLongLong();
        MxDataSet().CommandText = QStringLiteral("select * from FYKZ where ZBID = %1 order by HH").arg(id);
        TfrmComDj::IniRecord();
    }
    void ZbOnNewRecord(ClientDataSet& ds) override {
        TfrmComDj::ZbOnNewRecord(ds);
        ds.FieldByName(QStringLiteral("RQ")).SetValue(QDate(2024, 5, 6));
        ds.FieldByName(QStringLiteral("DJBH")).SetValue(NewDjbh(QStringLiteral("KZ"), QStringLiteral("FYKZZB"),
                                                                QDate(2024, 5, 6)));
        ds.FieldByName(QStringLiteral("ZHID")).SetValue(1);
        ds.FieldByName(QStringLiteral("SFKFSID")).SetValue(1);
    }
    // The header amount is the sum of the line amounts.
    void TotalField(QChar kind, Field* field) override {
        if (kind == u'E' && (!field || field->FieldName() != QStringLiteral("JE")))
            return;
        ClientDataSet& zb = ZbDataSet();
        const double old = GetMxOldValue(QStringLiteral("JE")).toDouble();
        const double now = kind == u'D' ? 0 : MxDataSet()[QStringLiteral("JE")].toDouble();
        if (zb.State() == DataSetState::Browse)
            zb.Edit();
        zb.FieldByName(QStringLiteral("JE")).SetValue(zb[QStringLiteral("JE")].toDouble() + now - old);
        if (kind == u'E')
            SetMxOldValue(QStringLiteral("JE"), now);
    }
};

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
        w.DBGrid1->setFocus();
        mx->Append();
        if (category)
            mx->FieldByName(QStringLiteral("SRZCLBID")).SetValue(category);
        mx->FieldByName(QStringLiteral("ZY")).SetValue(text);
        mx->FieldByName(QStringLiteral("JE")).SetValue(amount);
    }
    static void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(to, &press);
    }
    // A saved expense of two lines (10 and 20), the header dataset listing it.
    void addSavedExpense() {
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

    ClientDataSet* zb = nullptr;
    ClientDataSet* mx = nullptr;
};

TEST_F(DocumentTest, ANewDocumentIsSavedInOneRequestWithItsCompleteLinesNumberedInGridOrder) {
    zb->CommandText = QStringLiteral("select * from FYKZZB where 1 = 0");
    TestExpense w;
    w.OpenMode = QStringLiteral("A");
    w.show();
    EXPECT_EQ(zb->State(), DataSetState::Insert);
    EXPECT_EQ((*zb)[QStringLiteral("DJBH")].toString(), QStringLiteral("KZ2405060001"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("费  用  开  支  单"));
    line(w, 1, QStringLiteral("打印纸"), 120.5);
    line(w, 2, QStringLiteral("出差"), 300);
    line(w, 0, QStringLiteral("未填类别"), 99); // incomplete: dropped at save without a word
    EXPECT_DOUBLE_EQ((*zb)[QStringLiteral("JE")].toDouble(), 519.5);
    ASSERT_TRUE(w.aSaveExecute());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(w.OpenMode, QStringLiteral("M"));
    EXPECT_FALSE(w.CanSave());
    const qint64 id = (*zb)[QStringLiteral("ID")].toLongLong();
    EXPECT_GT(id, 0);
    EXPECT_EQ(savedLines(id), (QList<QVariantList>{{1, QDate(2024, 5, 6), QStringLiteral("打印纸"), 120.5},
                                                    {2, QDate(2024, 5, 6), QStringLiteral("出差"), 300.0}}));
    // The dropped line took its amount with it; the account is charged what was saved.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select JE from FYKZZB")), 420.5);
    EXPECT_DOUBLE_EQ(balance(), 5000 - 420.5);

    // A second save keeps the ID; deleting line 1 of 2 renumbers the other.
    mx->First();
    w.DBGrid1->setFocus();
    messages.answer(MessageButton::Yes);
    w.aDeleteExecute();
    ASSERT_TRUE(w.aSaveExecute());
    EXPECT_EQ((*zb)[QStringLiteral("ID")].toLongLong(), id);
    EXPECT_EQ(savedLines(id), (QList<QVariantList>{{1, QDate(2024, 5, 6), QStringLiteral("出差"), 300.0}}));
    w.close();
    EXPECT_FALSE(w.isVisible());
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
    mx->Post();
    mx->Edit();
    mx->FieldByName(QStringLiteral("JE")).SetValue(95);
    EXPECT_DOUBLE_EQ((*zb)[QStringLiteral("JE")].toDouble(), 95);
    mx->Cancel(); // an edit cancelled: the previous amount again
    EXPECT_DOUBLE_EQ((*zb)[QStringLiteral("JE")].toDouble(), 80);
    messages.answer(MessageButton::No);
    w.close();
}

TEST_F(DocumentTest, APromptsYesThatCannotSaveKeepsTheUserOnTheDocument) {
    zb->CommandText = QStringLiteral("select * from FYKZZB where 1 = 0");
    TestExpense w;
    w.OpenMode = QStringLiteral("A");
    w.show();
    zb->FieldByName(QStringLiteral("DJBH")).Clear();
    line(w, 1, QStringLiteral("a"), 10);
    messages.answer(MessageButton::Yes);
    w.close();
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
    key(number, Qt::Key_Return, Qt::ControlModifier); // to the lines, remembering the box
    EXPECT_EQ(w.focusWidget(), w.DBGrid1);
    key(w.DBGrid1, Qt::Key_Return, Qt::ControlModifier); // and back to it
    EXPECT_EQ(w.focusWidget(), number);
    key(number, Qt::Key_Return); // Enter moves on as Tab
    EXPECT_NE(w.focusWidget(), number);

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

} // namespace
