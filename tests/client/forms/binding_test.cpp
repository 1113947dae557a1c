// Edit controls bound to fields: they follow the current row and write back,
// and bound drop-downs keep showing their field while their items come and go
// after binding, as dialogs fill their lists when they show.

#include "client/forms/bindings.h"
#include "tests/client/data/fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace sylvar::client::testing {
namespace {

class BoundControlsTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        addSixtyGoods();
    }
};

TEST_F(BoundControlsTest, FollowTheCurrentRowAndWriteBack) {
    ClientDataSet& hp = openWith(QStringLiteral("Hp"), QStringLiteral("select * from HP order by ID"));
    DataSource& source = data->Source(QStringLiteral("sHp"));
    QLineEdit name, price;
    QCheckBox stopped;
    QComboBox attribute;
    attribute.addItems({QStringLiteral("库存商品"), QStringLiteral("服务/劳务"), QStringLiteral("其它收入")});
    BindLineEdit(&name, &source, QStringLiteral("PM"));
    BindLineEdit(&price, &source, QStringLiteral("JJ"));
    BindCheckBox(&stopped, &source, QStringLiteral("ZT"));
    BindComboBox(&attribute, &source, QStringLiteral("HPSXID"), ComboValue::Position);
    QComboBox category; // names shown, IDs stored
    category.addItem(QStringLiteral("Cat"), 1);
    category.addItem(QStringLiteral("Other"), 2);
    BindComboBox(&category, &source, QStringLiteral("HPLBID"), ComboValue::ItemData);
    EXPECT_EQ(category.currentIndex(), 0);

    EXPECT_EQ(name.text(), QStringLiteral("P1"));
    EXPECT_EQ(price.text(), QStringLiteral("1,000.5"));
    EXPECT_TRUE(stopped.isChecked());
    EXPECT_EQ(attribute.currentIndex(), -1);
    hp.Next();
    EXPECT_EQ(name.text(), QStringLiteral("P2"));
    EXPECT_FALSE(stopped.isChecked());

    // Typing edits the row; a number is stored when the edit is left, without separators.
    emit name.textEdited(QStringLiteral("Washer"));
    EXPECT_EQ(hp.State(), DataSetState::Edit);
    EXPECT_EQ(hp.FieldByName(QStringLiteral("PM")).AsString(), QStringLiteral("Washer"));
    EXPECT_EQ(price.text(), QStringLiteral("2001")); // edit text while editing
    price.setText(QStringLiteral("12."));
    emit price.textEdited(price.text());
    EXPECT_EQ(price.text(), QStringLiteral("12.")); // a half-typed number is left alone
    price.setText(QStringLiteral("12.5"));
    emit price.textEdited(price.text());
    stopped.setChecked(true);
    emit attribute.activated(2);
    emit category.activated(1);
    hp.Post(); // the pending number is stored before the row is posted
    EXPECT_DOUBLE_EQ(hp.FieldByName(QStringLiteral("JJ")).AsFloat(), 12.5);
    EXPECT_TRUE(hp.FieldByName(QStringLiteral("ZT")).AsBoolean());
    EXPECT_EQ(hp.FieldByName(QStringLiteral("HPSXID")).AsInteger(), 3);
    EXPECT_EQ(hp.FieldByName(QStringLiteral("HPLBID")).AsInteger(), 2);
    EXPECT_EQ(category.currentText(), QStringLiteral("Other"));
    EXPECT_EQ(price.text(), QStringLiteral("12.5"));

    // A value the field refuses is reported and the field keeps its value.
    hp.Edit();
    price.setText(QStringLiteral("abc"));
    emit price.textEdited(price.text());
    emit price.editingFinished();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
    EXPECT_DOUBLE_EQ(hp.FieldByName(QStringLiteral("JJ")).AsFloat(), 12.5);
    hp.Cancel();

    // Dates: an empty date shows as an empty box and stores null.
    exec(QStringLiteral("insert into YG (ID, BH, XM, RZRQ) values (1, 'E1', 'Li', #2020-05-06#)"));
    ClientDataSet& yg = openWith(QStringLiteral("Yg"), QString());
    QDateEdit hired;
    BindDateEdit(&hired, &data->Source(QStringLiteral("sYg")), QStringLiteral("RZRQ"));
    EXPECT_EQ(hired.date(), QDate(2020, 5, 6));
    hired.setDate(QDate(2021, 1, 2));
    EXPECT_EQ(yg.FieldByName(QStringLiteral("RZRQ")).AsDate(), QDate(2021, 1, 2));
    hired.setDate(hired.minimumDate());
    EXPECT_TRUE(yg.FieldByName(QStringLiteral("RZRQ")).IsNull());
    yg.Cancel();

    // Closing the dataset empties and disables the controls.
    hp.Close();
    EXPECT_FALSE(name.isEnabled());
    EXPECT_TRUE(name.text().isEmpty());
}

class BindingTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        for (const char* row : {"1, 'G1', 'P1', '瓶', 2, 2", "2, 'G2', 'P2', '个', 3, 3", "3, 'G3', 'P3', '次', 2, 2"})
            exec(QStringLiteral("insert into HP (ID, BH, PM, DW, HPLBID, HPSXID, ZT) values (%1, false)")
                     .arg(QString::fromUtf8(row)));
        hp = &openWith(QStringLiteral("Hp"), QStringLiteral("select * from HP order by ID"));
    }

    // Items with the data 1, 2, 3 …
    static void fill(QComboBox& box, const QStringList& texts) {
        for (int i = 0; i < texts.size(); ++i)
            box.addItem(texts[i], i + 1);
    }

    ClientDataSet* hp = nullptr;
    DataSource& source() { return data->Source(QStringLiteral("sHp")); }
};

TEST_F(BindingTest, ABoxShowsItsFieldWhateverHappensToItsItemsAndOnlyAChoiceWrites) {
    struct Case {
        const char* field;
        ComboValue mode;
        QStringList items;
        const char* first;   // shown for the first row
        const char* second;  // and for the second
        const char* removed; // for the first row once its item is removed
        int choice;          // the item then chosen
        QVariant stored;     // and what the field holds after it
    } cases[] = {
        {"DW", ComboValue::Text, {"个", "瓶", "桶"}, "瓶", "个", "", 2, QStringLiteral("桶")},
        {"HPSXID", ComboValue::Position, {"库存商品", "服务/劳务", "其它收入"}, "服务/劳务", "其它收入",
         "其它收入", 0, 1},
        {"HPLBID", ComboValue::ItemData, {"日化", "五金", "文具"}, "五金", "文具", "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        hp->First();
        QComboBox box;
        BindComboBox(&box, &source(), QString::fromLatin1(c.field), c.mode);
        EXPECT_EQ(box.currentIndex(), -1); // nothing to show yet

        // Filled after binding: the stored item, not the first one.
        fill(box, c.items);
        EXPECT_EQ(box.currentText().toStdString(), c.first);
        hp->Next();
        EXPECT_EQ(box.currentText().toStdString(), c.second);
        hp->First();

        // The shown item goes: nothing shows, not its neighbour; a coded
        // list shows what the position now stands for.
        box.removeItem(box.currentIndex());
        EXPECT_EQ(box.currentText().toStdString(), c.removed);
        // Emptied and filled again.
        box.clear();
        fill(box, c.items);
        EXPECT_EQ(box.currentText().toStdString(), c.first);
        // A list of one item that is not the row's value shows nothing
        // (a box left to itself shows the first item it gets).
        box.clear();
        box.addItem(QStringLiteral("其它"), 9);
        EXPECT_EQ(box.currentIndex(), -1);

        // Showing never wrote.
        EXPECT_EQ(hp->State(), DataSetState::Browse);
        EXPECT_EQ(hp->ChangeCount(), 0);

        box.clear();
        fill(box, c.items);
        box.setCurrentIndex(c.choice);
        emit box.activated(c.choice);
        EXPECT_EQ(hp->State(), DataSetState::Edit);
        EXPECT_EQ(hp->FieldByName(QString::fromLatin1(c.field)).Value(), c.stored);
        hp->Cancel();
        EXPECT_EQ(box.currentText().toStdString(), c.first);
    }
}

// A unit typed by hand is not among the items and shows as typed, also when
// the box is made editable and filled after binding.
TEST_F(BindingTest, AnEditableBoxShowsATextNoItemHas) {
    hp->Last();
    QComboBox box;
    BindComboBox(&box, &source(), QStringLiteral("DW"));
    box.setEditable(true);
    box.addItems({QStringLiteral("可直接输入单位"), QStringLiteral("个"), QStringLiteral("瓶")});
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), QStringLiteral("次"));
    hp->First();
    EXPECT_EQ(box.currentText(), QStringLiteral("瓶"));
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(hp->State(), DataSetState::Browse);
}

} // namespace
} // namespace sylvar::client::testing
