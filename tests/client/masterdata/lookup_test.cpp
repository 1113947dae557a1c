// The lookups over a small company: seven goods in two categories (one out of
// use, one service, one with a quote in its name), customers, suppliers and
// income and expense classes, against a real server.

#include "client/basic/masterdata/lookups.h"
#include "client/data/datamodule.h"
#include "client/data/master_lists.h"
#include "tests/client/masterdata/fixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

using namespace sylvar::client;
using namespace sylvar::client::masterdata;
using namespace sylvar::client::testing;

namespace {

class LookupTest : public MasterDataTest {
protected:
    // Adds goods 3 to 8 to addCompany's two. All are in category 2 except Q1, SV1 alone uses
    // method 2, and ST1 is out of use, so seven goods are in use. Also adds two customers, one
    // supplier and three classes: 01 with SRL true, and 02 and 03 with SRL false.
    void SetUp() override {
        MasterDataTest::SetUp();
        addCompany(); // 洗洁精 XJJ (stock 10) and 肥皂 FZ, category 日化
        exec(QStringLiteral("insert into HPLB (ID, MC) values (2, '五金')"));
        good(3, "A1", "螺丝刀", 2, 1, 5);
        good(4, "A10", "螺母", 2, 1, 0);
        good(5, "a1b", "扳手", 2, 1, 0); // codes are located with their letter case
        good(6, "SV1", "安装服务", 2, 2, 0);
        good(7, "ST1", "停用螺栓", 2, 1, 0, true);
        good(8, "Q1", "3'插头", 1, 1, 0);
        exec(QStringLiteral("insert into KH (ID, BH, MC, LXR, DH, DQID, QCJE, QMJE, YXJE, ZT) "
                            "values (1, 'K01', '北方商行', '王五', '010-1', 1, 0, 0, 0, false)"));
        exec(QStringLiteral("insert into KH (ID, BH, MC, LXR, DH, DQID, QCJE, QMJE, YXJE, ZT) "
                            "values (2, 'K02', '南方商行', '赵六', '020-2', 2, 0, 0, 0, false)"));
        exec(QStringLiteral("insert into GYS (ID, BH, MC, LXR, DH, QCJE, QMJE, YXJE, ZT) "
                            "values (1, 'G01', '新华贸易', '钱七', '021-3', 0, 0, 0, false)"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL, BZ) values (1, '01', '租金收入', true, '')"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL, BZ) values (2, '02', '水电费', false, '')"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL, BZ) values (3, '03', '运费', false, '')"));
        // A document line to receive the choice.
        line = &ds(QStringLiteral("Xskd"));
        line->Open();
        line->Append();
        line->FieldByName(QStringLiteral("aBH")).SetValue(QStringLiteral("A1"));
        line->Post();
    }

    // Unlike addGood, this writes only warehouse 1's HPKC row, and it sets HPSXID equal to the
    // method id.
    void good(int id, const char* code, const char* name, int category, int method, double stock, bool stopped = false) {
        ExecStatement(QStringLiteral("insert into HP (ID, BH, PM, HPLBID, HPHSFFID, HPSXID, ZT, ITMP) "
                                     "values (?, ?, ?, ?, ?, ?, ?, 0)"),
                      {id, QString::fromLatin1(code), QString::fromUtf8(name), category, method, method, stopped});
        ExecStatement(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, ?, ?, ?)"), {id, stock, stock});
    }

    // The codes the lookup lists now, in order.
    static QStringList codes(TfrmComHelp& help, const char* field = "BH") {
        QStringList out;
        ClientDataSet& d = *help.LookupDataSet;
        // Walks the lookup's dataset from the first row, then returns to the saved bookmark so
        // that reading the list does not change current(). If the bookmark is no longer valid, the
        // position stays at the end.
        const auto mark = d.GetBookmark();
        for (d.First(); !d.Eof(); d.Next())
            out.append(d.FieldByName(QString::fromLatin1(field)).AsString());
        if (d.BookmarkValid(mark))
            d.GotoBookmark(mark);
        return out;
    }
    static QString current(TfrmComHelp& help) {
        return (*help.LookupDataSet)[QStringLiteral("BH")].toString();
    }
    static void key(QWidget* to, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Sent straight to the widget, so neither focus nor an active window is needed.
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(to, &press);
    }

    ClientDataSet* line = nullptr;
};

TEST_F(LookupTest, TheGoodsLookupNarrowsOnTheServerAndLocatesTheCode) {
    // By code, letter case aside.
    const QStringList inUse = {QStringLiteral("A1"), QStringLiteral("A10"), QStringLiteral("a1b"),
                               QStringLiteral("FZ"), QStringLiteral("Q1"),  QStringLiteral("SV1"),
                               QStringLiteral("XJJ")};
    // what names the case. act works on the shown dialog. listed is the expected codes in order,
    // and current is the code the lookup stands on after act.
    struct Case {
        const char* what;
        std::function<void(TfrmHpHelp&)> act;
        QStringList listed;
        const char* current;
    };
    // "a1" locates a1b because the match keeps letter case, which skips A1 and A10. A code
    // matching nothing keeps the full list and stays on A1, the first row.
    const Case cases[] = {
        {"the caller's code", [](TfrmHpHelp& h) { h.Edit1->setText(QStringLiteral("A1")); }, inUse, "A1"},
        {"a longer code", [](TfrmHpHelp& h) { h.Edit1->setText(QStringLiteral("A10")); }, inUse, "A10"},
        {"letter case counts", [](TfrmHpHelp& h) { h.Edit1->setText(QStringLiteral("a1")); }, inUse, "a1b"},
        {"a code matching nothing", [](TfrmHpHelp& h) { h.Edit1->setText(QStringLiteral("ZZ")); }, inUse, "A1"},
        {"螺 in the name", [](TfrmHpHelp& h) { h.Edit2->setText(QStringLiteral("螺")); },
         {QStringLiteral("A1"), QStringLiteral("A10")}, "A1"},
        {"螺 then cleared",
         [](TfrmHpHelp& h) {
             h.Edit2->setText(QStringLiteral("螺"));
             h.Edit2->clear();
         },
         inUse, "A1"},
        {"存货 with stock only",
         [](TfrmHpHelp& h) {
             h.RadioButtons->button(1)->click();
             h.CheckBox1->click();
         },
         {QStringLiteral("A1"), QStringLiteral("XJJ")}, "A1"},
        {"非存货", [](TfrmHpHelp& h) { h.RadioButtons->button(2)->click(); }, {QStringLiteral("SV1")}, "SV1"},
        {"a category", [](TfrmHpHelp& h) { h.ComboBox1->setCurrentText(QStringLiteral("日化")); },
         {QStringLiteral("FZ"), QStringLiteral("Q1"), QStringLiteral("XJJ")}, "FZ"},
        {"a category and back to all",
         [](TfrmHpHelp& h) {
             h.ComboBox1->setCurrentText(QStringLiteral("日化"));
             h.ComboBox1->setCurrentIndex(0);
         },
         inUse, "A1"},
        {"a quote", [](TfrmHpHelp& h) { h.Edit2->setText(QStringLiteral("3'")); }, {QStringLiteral("Q1")}, "Q1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmHpHelp help;
        help.TargetDataSet = line;
        help.TargetFields = QStringLiteral("aBH");
        help.SourceFields = QStringLiteral("BH");
        // Only the first case sets the code before show; every other case sets its text after
        // show, through act.
        if (QString::fromUtf8(c.what) == QStringLiteral("the caller's code"))
            help.Edit1->setText(QStringLiteral("A1")); // before showing, as a document does
        help.show();
        c.act(help);
        EXPECT_EQ(codes(help), c.listed);
        EXPECT_EQ(current(help), QString::fromLatin1(c.current));
        help.reject();
    }
    // No case raises a message, including the code that matches nothing.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(LookupTest, OkCopiesOnlyWhatDiffersAndCancelCopiesNothing) {
    // Each pick builds a fresh dialog that copies the lookup's BH into the line's aBH. It types
    // the code before show and closes the dialog with Return or Escape.
    auto pick = [&](const QString& code, bool ok) {
        TfrmHpHelp help;
        help.TargetDataSet = line;
        help.TargetFields = QStringLiteral("aBH");
        help.SourceFields = QStringLiteral("BH");
        help.Edit1->setText(code);
        help.show();
        if (ok)
            key(help.Edit1, Qt::Key_Return); // Enter alone is 确定
        else
            key(help.Edit1, Qt::Key_Escape);
        EXPECT_FALSE(help.isVisible());
        return help.result();
    };
    // A1 already equals the line's aBH, so 确定 leaves the line out of Edit.
    EXPECT_EQ(pick(QStringLiteral("A1"), true), QDialog::Accepted);
    EXPECT_EQ(line->State(), DataSetState::Browse) << "an unchanged code leaves the row as it was";
    EXPECT_EQ(pick(QStringLiteral("A10"), false), QDialog::Rejected);
    EXPECT_EQ(line->State(), DataSetState::Browse);
    EXPECT_EQ((*line)[QStringLiteral("aBH")].toString(), QStringLiteral("A1"));
    // A10 differs, so the line goes into Edit with the new code. Cancel discards it before the
    // read-only case.
    EXPECT_EQ(pick(QStringLiteral("A10"), true), QDialog::Accepted);
    EXPECT_EQ(line->State(), DataSetState::Edit);
    EXPECT_EQ((*line)[QStringLiteral("aBH")].toString(), QStringLiteral("A10"));
    line->Cancel();

    // A document in view mode takes nothing.
    line->ReadOnly = true;
    // A read-only target still lets 确定 accept, but nothing is copied.
    EXPECT_EQ(pick(QStringLiteral("A10"), true), QDialog::Accepted);
    EXPECT_EQ(line->State(), DataSetState::Browse);
    EXPECT_EQ((*line)[QStringLiteral("aBH")].toString(), QStringLiteral("A1"));
    line->ReadOnly = false;
}

TEST_F(LookupTest, AltEnterAddsTheGoodToTheDocumentAndStaysOpen) {
    TfrmHpHelp help;
    help.TargetDataSet = line;
    // No TargetFields or SourceFields are set here.
    help.show();
    help.Edit1->setText(QStringLiteral("SV1"));
    // Alt+Return is accepted from Edit2 as well as from Edit1.
    key(help.Edit2, Qt::Key_Return, Qt::AltModifier);
    help.Edit1->setText(QStringLiteral("XJJ"));
    key(help.Edit1, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(help.isVisible());
    // CheckBrowseMode posts the row appended last. The two added rows follow A1 in order, and each
    // has SL 1.
    line->CheckBrowseMode();
    ASSERT_EQ(line->RecordCount(), 3);
    const QStringList expected = {QStringLiteral("A1"), QStringLiteral("SV1"), QStringLiteral("XJJ")};
    for (int i = 0; i < 3; ++i) {
        line->SetRecNo(i);
        EXPECT_EQ((*line)[QStringLiteral("aBH")].toString(), expected[i]);
        if (i > 0) {
            EXPECT_EQ((*line)[QStringLiteral("SL")].toDouble(), 1);
        }
    }
    help.reject();
}

TEST_F(LookupTest, KeysMoveTheListWhileTypingInASearchBox) {
    TfrmHpHelp help;
    help.show();
    help.Edit2->setFocus();
    // Two presses of Down from A1 reach a1b, since the list runs A1, A10, a1b.
    key(help.Edit2, Qt::Key_Down);
    key(help.Edit2, Qt::Key_Down);
    EXPECT_EQ(current(help), QStringLiteral("a1b"));
    // In a list this short, PageDown and PageUp reach the last and first rows.
    key(help.Edit2, Qt::Key_PageDown);
    EXPECT_EQ(current(help), QStringLiteral("XJJ"));
    key(help.Edit2, Qt::Key_PageUp);
    EXPECT_EQ(current(help), QStringLiteral("A1"));
    // Without a target the lookup only browses.
    EXPECT_FALSE(help.btnNew->isEnabled());
    EXPECT_FALSE(help.btnModify->isEnabled());
    EXPECT_FALSE(help.btnDel->isEnabled());
    EXPECT_TRUE(help.btnOk->isEnabled());
    // Nothing matches: 确定 is off and Enter does nothing.
    help.Edit2->setText(QStringLiteral("没有这个"));
    EXPECT_FALSE(help.btnOk->isEnabled());
    key(help.Edit2, Qt::Key_Return);
    EXPECT_TRUE(help.isVisible());
    help.reject();
}

// The goods lookup keeps a good that any goods document names (not only
// purchase orders and receipts).
TEST_F(LookupTest, ADeleteIsGuardedAsInTheGoodsList) {
    // A sales line names good 3, A1.
    exec(QStringLiteral("insert into XSKD (ZBID, HH, HPID, SL) values (1, 1, 3, 1)"));
    TfrmHpHelp help;
    help.TargetDataSet = line;
    help.Edit1->setText(QStringLiteral("A1"));
    help.show();
    // Calls the delete handler directly instead of clicking the button.
    help.btnDelClick();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("已有明细资料,不能删除!"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from HP where ID = 3")), 1);

    help.Edit1->setText(QStringLiteral("A10"));
    // A10 is unused: after the confirmation is answered Yes, it is gone from HP and from the
    // lookup's list.
    messages.answer(MessageButton::Yes);
    help.btnDelClick();
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("确定要删除此项资料吗?"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from HP where ID = 4")), 0);
    EXPECT_FALSE(codes(help).contains(QStringLiteral("A10")));
    help.reject();
}

TEST_F(LookupTest, ACustomerAddedFromTheLookupGetsItsOpeningDocumentAndBalance) {
    Scripted<TfrmKhHelp> help; // its master-data dialog run by the test
    help.TargetDataSet = &ds(QStringLiteral("Xskdzb"));
    help.TargetDataSet->Open();
    help.script = [&](TfrmComEdit& form) {
        auto& edit = static_cast<TfrmPartnerEdit&>(form);
        EXPECT_EQ(&form.EditDataSet(), help.LookupDataSet) << "the dialog works on the lookup's own dataset";
        type(form.DBEdit1, QStringLiteral("K03"));
        type(child<QLineEdit>(form, "edMC"), QStringLiteral("东方商行"));
        // Sets the index, then emits activated by hand, because setCurrentIndex does not send it.
        edit.cbDq->setCurrentIndex(0);
        emit edit.cbDq->activated(0);
        type(child<QLineEdit>(form, "edQCJE"), QStringLiteral("500"));
        form.btnOk->click();
        EXPECT_FALSE(form.isVisible());
    };
    help.show();
    help.btnNew->click(); // hidden, yet there for a caller that shows it
    ClientDataSet& kh = *help.LookupDataSet;
    // The lookup stands on the new customer, whose QMJE equals the 500 typed as QCJE, and its
    // changes have been applied.
    EXPECT_EQ(kh[QStringLiteral("BH")].toString(), QStringLiteral("K03"));
    EXPECT_EQ(kh[QStringLiteral("QMJE")].toDouble(), 500);
    EXPECT_EQ(kh.ChangeCount(), 0);
    const qint64 id = kh[QStringLiteral("ID")].toLongLong();
    // The opening document is keyed by the negated customer id; for example, customer 3 would give
    // XSKDZB row -3 with JE 500.
    EXPECT_EQ(scalar(QStringLiteral("select JE from XSKDZB where ID = ? and KHID = ?"), {-id, id}), 500);
    // The customer list was not touched.
    EXPECT_FALSE(ds(QStringLiteral("Kh")).Active());
    help.reject();
}

TEST_F(LookupTest, PartnerLookupsSearchByNameContactAndPhone) {
    struct Case {
        bool customer;
        const char* box;
        const char* text;
        QStringList listed;
    };
    // Edit2 searches names, Edit7 contacts and Edit3 phones. 010 matches only a customer's phone,
    // so the supplier lookup lists nothing.
    const Case cases[] = {
        {true, "Edit2", "南方", {QStringLiteral("K02")}},
        {true, "Edit7", "王", {QStringLiteral("K01")}},
        {true, "Edit3", "020", {QStringLiteral("K02")}},
        {true, "Edit2", "商行", {QStringLiteral("K01"), QStringLiteral("K02")}},
        {false, "Edit2", "新华", {QStringLiteral("G01")}},
        {false, "Edit3", "010", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Held through the shared base type, so one loop drives both kinds of lookup.
        std::unique_ptr<TfrmPartnerHelp> help;
        if (c.customer)
            help = std::make_unique<TfrmKhHelp>();
        else
            help = std::make_unique<TfrmGysHelp>();
        help->show();
        child<QLineEdit>(*help, c.box)->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(codes(*help), c.listed);
        help->reject();
    }
}

TEST_F(LookupTest, TheClassLookupFiltersByItsCaptionAndTheClassListsGuard) {
    const struct {
        const char* caption;
        QStringList listed;
    } cases[] = {
        {"选择收支类别", {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}},
        {"选择收支类别 - 收入类", {QStringLiteral("01")}},
        {"选择收支类别 - 支出类", {QStringLiteral("02"), QStringLiteral("03")}},
    };
    for (const auto& c : cases) {
        TfrmSrzclbHelp help;
        help.setWindowTitle(QString::fromUtf8(c.caption));
        help.show();
        EXPECT_EQ(codes(help), c.listed) << c.caption;
        // 03 is listed in two of the three cases, and Edit1 narrows to that code prefix.
        help.Edit1->setText(QStringLiteral("03")); // the code filters here
        EXPECT_EQ(codes(help).size(), c.listed.contains(QStringLiteral("03")) ? 1 : 0) << c.caption;
        help.Edit3->setText(QStringLiteral("nothing")); // Tag 1: no filter
        // FilterText is the title's filter joined to the code condition, or the code condition
        // alone when GetFilter is empty.
        EXPECT_EQ(help.FilterText(), help.GetFilter().isEmpty()
                                         ? QStringLiteral("BH like '03%'")
                                         : help.GetFilter() + QStringLiteral(" and BH like '03%'"));
        help.reject();
    }
    // An expense document names class 2 (its SRZCLBID): the class stays.
    exec(QStringLiteral("insert into FYKZ (ZBID, HH, SRZCLBID, JE) values (1, 1, 2, 10)"));
    TfrmSrzclbHelp help;
    help.TargetDataSet = line;
    help.show();
    help.Edit1->setText(QStringLiteral("02"));
    // Calls the delete handler directly.
    help.btnDelClick();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("已有明细资料,不能删除!"));
    help.reject();
}

TEST_F(LookupTest, AStockChangeGoodsLookupSearchesByCodeOnItsOwnScratchFilter) {
    // Two lines of stock-change document 9 name goods 3 and 4. The scratch dataset's query is
    // built for that document and opened before the lookup.
    exec(QStringLiteral("insert into QTKCBD (ZBID, HH, HPID, SL) values (9, 1, 3, 1)"));
    exec(QStringLiteral("insert into QTKCBD (ZBID, HH, HPID, SL) values (9, 2, 4, 1)"));
    ClientDataSet& goods = ds(QStringLiteral("QtkcbdHpHelp"));
    goods.CommandText = StockChangeGoodsQuery(9);
    goods.Open();
    TfrmQtkcbdHpHelp help;
    help.TargetDataSet = line;
    help.show();
    // This lookup offers no 新增.
    EXPECT_FALSE(help.btnNew->isEnabled());
    help.Edit1->setText(QStringLiteral("A10"));
    // Searches on aBH, the code field of this dataset.
    EXPECT_EQ(codes(help, "aBH"), QStringList{QStringLiteral("A10")});
    // Another scratch read of the connection is not narrowed.
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from HP")).toInt(), 8);
    help.reject();
}

// A lookup's search does not narrow the list window, nor the other way round.
TEST_F(LookupTest, ALookupAndItsListKeepTheirFiltersApart) {
    ClientDataSet& list = ds(QStringLiteral("Hp"));
    // The list reads every good, including those out of use. Its filter is set through the data
    // module under the name Hp.
    list.CommandText = GoodsListQuery(RecordStatus::All);
    list.Open();
    data->SetFilter(QStringLiteral("Hp"), QStringLiteral("BH = 'FZ'"));
    list.Refresh();
    ASSERT_EQ(list.RecordCount(), 1);

    TfrmHpHelp help;
    help.show();
    // 7 is the number of goods in use; the list's BH filter would have left 1.
    EXPECT_EQ(codes(help).size(), 7) << "the list's filter does not narrow the lookup";
    help.Edit2->setText(QStringLiteral("螺"));
    EXPECT_EQ(codes(help).size(), 2);
    list.Refresh();
    EXPECT_EQ(list.RecordCount(), 1) << "the lookup's filter does not replace the list's";
    help.reject();
    list.Refresh();
    EXPECT_EQ(list.RecordCount(), 1) << "closing the lookup leaves the list's filter";
}

} // namespace
