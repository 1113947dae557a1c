// The grid model over data sources.

#include "client/data/model.h"
#include "fixture.h"

#include <QImage>
#include <QPainter>

namespace sylvar::client::testing {
namespace {

// Every test here starts with the sixty goods, so a first Open brings in fewer rows than the table
// holds and fetchMore has something left to fetch.
class ModelTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        addSixtyGoods();
    }
};

TEST_F(ModelTest, ShowsFetchedRowsAndFetchesMoreAsTheGridScrolls) {
    ClientDataSet& hp = ds(QStringLiteral("Hp"));
    // The model follows the source "sHp", not the dataset object, so it can be built before the
    // dataset opens; it shows no rows until the Open below.
    DataSetModel model(&data->Source(QStringLiteral("sHp")));
    EXPECT_EQ(model.rowCount(), 0);
    hp.CommandText = QStringLiteral("select * from HP order by ID");
    hp.Open();
    // Only the first packet of 50 of the 60 rows is shown after Open.
    ASSERT_EQ(model.rowCount(), 50);
    const int jj = model.ColumnOfField(QStringLiteral("JJ"));
    const int bh = model.ColumnOfField(QStringLiteral("BH"));
    ASSERT_GE(jj, 0);
    EXPECT_EQ(model.headerData(jj, Qt::Horizontal).toString(), QStringLiteral("最近进价"));
    // Row 1 is the good with ID 2, whose JJ was inserted as 2 * 1000.5 = 2001. The display role
    // groups it as "2,001", and the edit role drops the separator and gives "2001".
    EXPECT_EQ(model.data(model.index(1, jj)).toString(), QStringLiteral("2,001"));
    EXPECT_EQ(model.data(model.index(1, jj), Qt::EditRole).toString(), QStringLiteral("2001"));
    // Number columns are aligned right and text columns such as BH are aligned left.
    EXPECT_EQ(model.data(model.index(1, jj), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(model.data(model.index(1, bh), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    // Painting a row does not move the dataset.
    EXPECT_EQ(hp.RecNo(), 0);

    // With 50 of 60 rows fetched, more can be fetched. One fetchMore brings in the remaining 10,
    // after which there is nothing left.
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 60);
    EXPECT_FALSE(model.canFetchMore({}));

    // Hidden fields leave the grid when the fields are built again.
    hp.Close();
    // The lambda captures a copy of the current SetupFields and calls it first, so the normal
    // field setup still runs before ITMP is hidden. The change takes effect at the next Open, when
    // the fields are built again.
    hp.SetupFields = [base = hp.SetupFields](ClientDataSet& d) {
        base(d);
        d.FieldByName(QStringLiteral("ITMP")).Visible = false;
    };
    hp.Open();
    EXPECT_EQ(model.ColumnOfField(QStringLiteral("ITMP")), -1);
    // Exactly one column fewer than the dataset's fields is expected, so ITMP is the only hidden
    // field.
    EXPECT_EQ(model.columnCount(), hp.FieldCount() - 1);
}

TEST_F(ModelTest, GridEditsGoThroughTheDataSet) {
    ClientDataSet& hp = openWith(QStringLiteral("Hp"), QStringLiteral("select * from HP order by ID"));
    DataSetModel model(&data->Source(QStringLiteral("sHp")));
    const int pm = model.ColumnOfField(QStringLiteral("PM"));
    EXPECT_TRUE(model.flags(model.index(0, pm)) & Qt::ItemIsEditable);
    // Editing a cell moves the dataset to that row and puts it into Edit state, and the model then
    // shows the new value.
    ASSERT_TRUE(model.setData(model.index(3, pm), QStringLiteral("Renamed")));
    EXPECT_EQ(hp.RecNo(), 3);
    EXPECT_EQ(hp.State(), DataSetState::Edit);
    EXPECT_EQ(model.data(model.index(3, pm)).toString(), QStringLiteral("Renamed"));
    hp.Post();

    // An inserted row appears at its place and disappears when cancelled.
    hp.SetRecNo(1);
    hp.Insert();
    // Insert at RecNo 1 shows a new empty row at model row 1. Cancel removes it again.
    EXPECT_EQ(model.rowCount(), 51);
    EXPECT_EQ(model.data(model.index(1, pm)).toString(), QString());
    hp.Cancel();
    EXPECT_EQ(model.rowCount(), 50);
    hp.Delete();
    EXPECT_EQ(model.rowCount(), 49);
    // Two changes are counted: the posted rename and the deletion. The cancelled insert adds none.
    EXPECT_EQ(hp.ChangeCount(), 2);

    // Editability is read from the dataset's ReadOnly on each flags call, so switching it back
    // restores editing.
    hp.ReadOnly = true;
    EXPECT_FALSE(model.flags(model.index(0, pm)) & Qt::ItemIsEditable);
    hp.ReadOnly = false;

    // Controls disabled: one reset when enabled again.
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    // While controls are disabled, the moves and the cancelled append are not followed row by row.
    // Enabling them again gives a single modelReset, after which the model's row count matches the
    // dataset's.
    hp.DisableControls();
    hp.Last();
    hp.Append();
    hp.Cancel();
    hp.EnableControls();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), hp.RecordCount());
}

TEST_F(ModelTest, ColouredCellsSwapBackgroundAndTextWhenSelected) {
    ClientDataSet& hp = openWith(QStringLiteral("Hp"), QStringLiteral("select * from HP order by ID"));
    QImage image(60, 20, QImage::Format_RGB32);
    for (const bool selected : {true, false}) {
        image.fill(Qt::black);
        QPainter painter(&image);
        // The cell is painted in red. When selected, red becomes the background; when not, the
        // background is white. The pixel at the top-right corner, clear of the text, tells the two
        // apart.
        DrawColoredCell(painter, QRect(0, 0, 60, 20), QColor(Qt::red), selected, hp.FieldByName(QStringLiteral("BH")));
        painter.end();
        EXPECT_EQ(image.pixelColor(59, 0), selected ? QColor(Qt::red) : QColor(Qt::white)) << selected;
    }
}

} // namespace
} // namespace sylvar::client::testing
