// Grids and edit controls over data sources.

#include "client/data/model.h"
#include "fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

namespace sylvar::client::testing {
namespace {

class ModelTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        exec(QStringLiteral("insert into HPLB (ID, MC) values (1, 'Cat')"));
        for (int i = 1; i <= 60; ++i)
            exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, JJ, ZT) values (%1, 'G%1', 1, 'P%1', %2, %3)")
                     .arg(i)
                     .arg(i * 1000.5)
                     .arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false")));
    }
};

TEST_F(ModelTest, ShowsFetchedRowsAndFetchesMoreAsTheGridScrolls) {
    ClientDataSet& hp = ds(QStringLiteral("Hp"));
    DataSetModel model(&data->Source(QStringLiteral("sHp")));
    EXPECT_EQ(model.rowCount(), 0);
    hp.CommandText = QStringLiteral("select * from HP order by ID");
    hp.Open();
    ASSERT_EQ(model.rowCount(), 50);
    const int jj = model.ColumnOfField(QStringLiteral("JJ"));
    const int bh = model.ColumnOfField(QStringLiteral("BH"));
    ASSERT_GE(jj, 0);
    EXPECT_EQ(model.headerData(jj, Qt::Horizontal).toString(), QStringLiteral("最近进价"));
    EXPECT_EQ(model.data(model.index(1, jj)).toString(), QStringLiteral("2,001"));
    EXPECT_EQ(model.data(model.index(1, jj), Qt::EditRole).toString(), QStringLiteral("2001"));
    EXPECT_EQ(model.data(model.index(1, jj), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(model.data(model.index(1, bh), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    // Painting a row does not move the dataset.
    EXPECT_EQ(hp.RecNo(), 0);

    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 60);
    EXPECT_FALSE(model.canFetchMore({}));

    // Hidden fields leave the grid when the fields are built again.
    hp.Close();
    hp.SetupFields = [base = hp.SetupFields](ClientDataSet& d) {
        base(d);
        d.FieldByName(QStringLiteral("ITMP")).Visible = false;
    };
    hp.Open();
    EXPECT_EQ(model.ColumnOfField(QStringLiteral("ITMP")), -1);
    EXPECT_EQ(model.columnCount(), hp.FieldCount() - 1);
}

TEST_F(ModelTest, GridEditsGoThroughTheDataSet) {
    ClientDataSet& hp = openWith(QStringLiteral("Hp"), QStringLiteral("select * from HP order by ID"));
    DataSetModel model(&data->Source(QStringLiteral("sHp")));
    const int pm = model.ColumnOfField(QStringLiteral("PM"));
    EXPECT_TRUE(model.flags(model.index(0, pm)) & Qt::ItemIsEditable);
    ASSERT_TRUE(model.setData(model.index(3, pm), QStringLiteral("Renamed")));
    EXPECT_EQ(hp.RecNo(), 3);
    EXPECT_EQ(hp.State(), DataSetState::Edit);
    EXPECT_EQ(model.data(model.index(3, pm)).toString(), QStringLiteral("Renamed"));
    hp.Post();

    // An inserted row appears at its place and disappears when cancelled.
    hp.SetRecNo(1);
    hp.Insert();
    EXPECT_EQ(model.rowCount(), 51);
    EXPECT_EQ(model.data(model.index(1, pm)).toString(), QString());
    hp.Cancel();
    EXPECT_EQ(model.rowCount(), 50);
    hp.Delete();
    EXPECT_EQ(model.rowCount(), 49);
    EXPECT_EQ(hp.ChangeCount(), 2);

    hp.ReadOnly = true;
    EXPECT_FALSE(model.flags(model.index(0, pm)) & Qt::ItemIsEditable);
    hp.ReadOnly = false;

    // Controls disabled: one reset when enabled again.
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    hp.DisableControls();
    hp.Last();
    hp.Append();
    hp.Cancel();
    hp.EnableControls();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), hp.RecordCount());
}

TEST_F(ModelTest, BoundControlsFollowTheCurrentRowAndWriteBack) {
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

TEST_F(ModelTest, ColouredCellsSwapBackgroundAndTextWhenSelected) {
    ClientDataSet& hp = openWith(QStringLiteral("Hp"), QStringLiteral("select * from HP order by ID"));
    QImage image(60, 20, QImage::Format_RGB32);
    for (const bool selected : {true, false}) {
        image.fill(Qt::black);
        QPainter painter(&image);
        DrawColoredCell(painter, QRect(0, 0, 60, 20), QColor(Qt::red), selected, hp.FieldByName(QStringLiteral("BH")));
        painter.end();
        EXPECT_EQ(image.pixelColor(59, 0), selected ? QColor(Qt::red) : QColor(Qt::white)) << selected;
    }
}

} // namespace
} // namespace sylvar::client::testing
