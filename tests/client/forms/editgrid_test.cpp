// The editable line grid over a purchase receipt's lines read from a real server.

#include "client/forms/editgrid.h"
#include "tests/client/data/fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace sylvar::client::testing {
namespace {

class EditGridTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        exec(QStringLiteral("insert into HPLB (ID, MC) values (1, '五金')"));
        exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW) values (1, 'G1', 1, '螺栓', '个')"));
        exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW) values (2, 'G2', 1, '螺母', '个')"));
        exec(QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, CKID, NSL, DDID) "
                            "values (1, 1, '2026-03-02', 1, 2, 3.5, 1, 100, 0)"));
        exec(QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ, CKID, NSL, DDID) "
                            "values (1, 2, '2026-03-02', 2, 1234.5, 0.25, 1, 100, 0)"));

        // The receipt's lines as a document window holds them: the good's code
        // and name from the provider's join, an amount, and two client fields.
        lines.SetRemoteServer(&data->Cn());
        lines.ProviderName = QStringLiteral("pCgsh");
        lines.CatalogueTables = {QStringLiteral("CGSH")};
        lines.CommandText = QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM from CGSH M inner join HP H "
                                           "on M.HPID = H.ID where M.ZBID = 1 order by M.HH");
        lines.AddedFields = {
            {QStringLiteral("JE"), FieldType::Float, FieldKind::Calculated, QStringLiteral("金额"),
             QStringLiteral("#,0.00"), 0},
            {QStringLiteral("BZ"), FieldType::Text, FieldKind::ClientOnly, QStringLiteral("备注"), {}, 10},
            {QStringLiteral("ZP"), FieldType::Boolean, FieldKind::ClientOnly, QStringLiteral("赠品"), {}, 0},
        };
        lines.OnCalcFields = [](ClientDataSet& d) {
            d.FieldByName(QStringLiteral("JE"))
                .SetValue(d.FieldByName(QStringLiteral("SL")).AsFloat() *
                          d.FieldByName(QStringLiteral("DJ")).AsFloat());
        };
        lines.OnNewRecord = [](ClientDataSet& d) {
            d.FieldByName(QStringLiteral("ZBID")).SetValue(1);
            d.FieldByName(QStringLiteral("HH")).SetValue(d.RecordCount());
            d.FieldByName(QStringLiteral("RQ")).SetValue(QDate(2026, 3, 2));
        };
        lines.SetupFields = [](ClientDataSet& d) {
            d.FieldByName(QStringLiteral("SL")).OnValidate = [](Field&, const QVariant& value) {
                if (!value.isNull() && value.toDouble() <= 0)
                    throw DataSetError(QStringLiteral("数量必须大于零"));
            };
        };
        source.SetDataSet(&lines);
        lines.Open();

        auto* layout = new QVBoxLayout(&host);
        header = new QLineEdit(&host);
        grid = new TEditGrid(QStringLiteral("DBGrid1"), &host);
        layout->addWidget(header);
        layout->addWidget(grid);
        grid->SetDataSource(&source);
        grid->AddColumn({.FieldName = QStringLiteral("aBH"),
                         .Title = QStringLiteral("编号"),
                         .Width = 70,
                         .Picker = [this](const EditGridPick& pick) {
                             picks.append(pick);
                             if (pickGood.isEmpty())
                                 return;
                             lines.Edit();
                             lines.FieldByName(QStringLiteral("HPID")).SetValue(2);
                             lines.FieldByName(QStringLiteral("aBH")).SetValue(pickGood);
                             lines.FieldByName(QStringLiteral("aPM")).SetValue(QStringLiteral("螺母"));
                         }});
        grid->AddColumn(QStringLiteral("aPM"), 100, QStringLiteral("品名"));
        for (const char* name : {"SL", "DJ", "JE"})
            grid->AddColumn(QString::fromLatin1(name));
        grid->AddColumn(QStringLiteral("RQ"), -1, QStringLiteral("日期"));
        grid->AddColumn(QStringLiteral("ZP"), 40);
        grid->AddColumn(QStringLiteral("BZ"));
        host.resize(900, 300);
        host.show();
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        grid->setFocus();
    }
    void TearDown() override {
        lines.Close();
        ClientTest::TearDown();
    }

    // Keys go where a user's keys go: to the open editor, else to the grid.
    QWidget* target() const { return grid->CellEditor() ? grid->CellEditor() : grid; }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(target(), key, mods);
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(target(), c.toLatin1());
    }
    QString editorText() const {
        const auto* edit = qobject_cast<QLineEdit*>(grid->CellEditor());
        return edit ? edit->text() : QStringLiteral("<no editor>");
    }
    // Where the cursor is, as "row:field".
    QString at() const {
        const int c = grid->CurrentColumn();
        return QStringLiteral("%1:%2")
            .arg(grid->CurrentRow())
            .arg(c < 0 ? QString() : grid->Columns()[c].FieldName);
    }
    QVariant value(const char* name) const { return lines.FieldByName(QString::fromLatin1(name)).Value(); }
    QString lastMessage() const { return messages.shown.isEmpty() ? QString() : messages.shown.last().text; }

    ClientDataSet lines{QStringLiteral("Cgsh")};
    DataSource source{QStringLiteral("sCgsh")};
    QWidget host;
    QLineEdit* header = nullptr;
    TEditGrid* grid = nullptr;
    QList<EditGridPick> picks;
    QString pickGood; // empty: the picker only records its calls
};

TEST_F(EditGridTest, ColumnsTakeCaptionsAndFormatsFromTheCatalogueAndKnowWhichCellsAreTyped) {
    QAbstractItemModel* m = grid->model();
    ASSERT_EQ(m->columnCount(), 8);
    struct Case {
        const char* field;
        const char* title;
        bool editable;
    };
    // Derived and calculated columns are shown only; the code column is typed because it has a picker.
    const Case cases[] = {{"aBH", "编号", true}, {"aPM", "品名", false}, {"SL", "数量", true},
                          {"DJ", "单价", true},  {"JE", "金额", false},  {"RQ", "日期", true},
                          {"ZP", "赠品", true},  {"BZ", "备注", true}};
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(cases[c].field);
        EXPECT_EQ(grid->Columns()[c].FieldName, QString::fromLatin1(cases[c].field));
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(cases[c].title));
        EXPECT_EQ(grid->ColumnEditable(c), cases[c].editable);
    }
    EXPECT_EQ(grid->columnWidth(2), 80); // the field's display width × 8
    EXPECT_TRUE(grid->ColumnHasPicker(0));
    EXPECT_FALSE(grid->ColumnHasPicker(2));

    // Shown in the catalogue's patterns, typed without separators.
    EXPECT_EQ(m->data(m->index(1, 2)).toString(), QStringLiteral("1,234.5"));
    EXPECT_EQ(m->data(m->index(1, 2), Qt::EditRole).toString(), QStringLiteral("1234.5"));
    EXPECT_EQ(m->data(m->index(1, 4)).toString(), QStringLiteral("308.63"));
    EXPECT_EQ(m->data(m->index(0, 5)).toString(), QStringLiteral("2026-03-02"));
    EXPECT_EQ(m->data(m->index(0, 6)).toString(), QString()); // a check box, not a text
    EXPECT_EQ(m->data(m->index(0, 6), Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // A window closes a column; a read-only dataset closes them all.
    grid->SetReadOnly(QStringLiteral("DJ"));
    EXPECT_FALSE(grid->ColumnEditable(3));
    grid->SetReadOnly(QStringLiteral("DJ"), false);
    lines.ReadOnly = true;
    EXPECT_FALSE(grid->ColumnEditable(2));
    EXPECT_FALSE(grid->ColumnHasPicker(0));
    lines.ReadOnly = false;

    // The columns outlive the dataset closing and reopening.
    lines.Close();
    EXPECT_EQ(m->rowCount(), 0);
    lines.Open();
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("数量"));
    EXPECT_EQ(at(), QStringLiteral("0:aBH"));
}

TEST_F(EditGridTest, EnterWalksTheTypedCellsAndAddsALineAfterTheLastOne) {
    ASSERT_TRUE(grid->MoveTo(0, QStringLiteral("aBH")));
    const QStringList walk = {"0:SL", "0:DJ", "0:RQ", "0:ZP", "0:BZ", "1:aBH",
                              "1:SL", "1:DJ", "1:RQ", "1:ZP", "1:BZ"};
    for (const QString& expected : walk) {
        press(Qt::Key_Return);
        EXPECT_EQ(at(), expected);
    }
    EXPECT_EQ(lines.ChangeCount(), 0); // walking changes nothing

    // Past the last cell: a line appended through the dataset, with the window's defaults.
    press(Qt::Key_Return);
    EXPECT_EQ(at(), QStringLiteral("2:aBH"));
    EXPECT_EQ(lines.RecordCount(), 3);
    EXPECT_EQ(lines.State(), DataSetState::Insert);
    EXPECT_EQ(value("HH").toInt(), 3);
    EXPECT_EQ(value("RQ").toDate(), QDate(2026, 3, 2));
    EXPECT_EQ(grid->Indicator(2), RowIndicator::Inserting);
    EXPECT_EQ(grid->Indicator(1), RowIndicator::None);
    EXPECT_FALSE(grid->grab().isNull()); // the indicator, check boxes and button paint

    // A blank line adds no other: Enter and Tab stop at its last cell.
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Tab);
    EXPECT_EQ(at(), QStringLiteral("2:BZ"));
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    EXPECT_EQ(at(), QStringLiteral("2:BZ"));
    EXPECT_EQ(lines.RecordCount(), 3);

    // Once something is typed it does, and the filled line is posted.
    type(QStringLiteral("urgent"));
    press(Qt::Key_Return);
    EXPECT_EQ(at(), QStringLiteral("3:aBH"));
    EXPECT_EQ(lines.RecordCount(), 4);
    lines.SetRecNo(2);
    EXPECT_EQ(value("BZ").toString(), QStringLiteral("urgent"));
    EXPECT_EQ(lines.CurrentUpdateStatus(), UpdateStatus::Inserted);
    // The grid follows the dataset when the window moves it.
    EXPECT_EQ(at(), QStringLiteral("2:aBH"));
}

TEST_F(EditGridTest, TypingIntoAGridWithoutLinesStartsTheFirstLine) {
    lines.CommandText = QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM from CGSH M inner join HP H "
                                       "on M.HPID = H.ID where M.ZBID = 0");
    lines.Close();
    lines.Open();
    ASSERT_EQ(lines.RecordCount(), 0);
    grid->setFocus();
    type(QStringLiteral("G2"));
    EXPECT_EQ(lines.State(), DataSetState::Insert);
    EXPECT_EQ(at(), QStringLiteral("0:aBH"));
    EXPECT_EQ(editorText(), QStringLiteral("G2")); // no key lost on the way

    // A read-only grid (a document only viewed) starts nothing.
    grid->CancelCell();
    lines.Cancel();
    lines.ReadOnly = true;
    type(QStringLiteral("G"));
    EXPECT_EQ(lines.RecordCount(), 0);
    EXPECT_EQ(grid->CellEditor(), nullptr);
}

// A column layout reorders the list itself: the model, the keys, the pickers
// and IndexOfColumn all speak of the new order, a hidden column is passed by,
// and the cursor stays on its field.
TEST_F(EditGridTest, ALayoutReordersTheColumnsAndEveryIndexFollowsIt) {
    ASSERT_TRUE(grid->MoveTo(0, QStringLiteral("SL")));
    QList<GridColumn> designed = grid->LayoutColumns();
    QList<GridColumn> layout;
    for (const char* field : {"BZ", "SL", "aBH", "aPM", "DJ", "JE", "RQ", "ZP"}) {
        for (const GridColumn& c : designed) {
            if (c.FieldName == QLatin1String(field))
                layout.append(c);
        }
    }
    ASSERT_EQ(layout.size(), designed.size());
    layout[4].Width = 0; // 单价 hidden by the user
    grid->SetLayoutColumns(layout);

    EXPECT_EQ(at(), QStringLiteral("0:SL"));
    EXPECT_EQ(grid->CurrentColumn(), 1);
    EXPECT_EQ(grid->IndexOfColumn(QStringLiteral("DJ")), 4);
    EXPECT_TRUE(grid->isColumnHidden(4));
    EXPECT_FALSE(grid->ColumnEditable(4));
    QAbstractItemModel* m = grid->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("备注"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("编号"));
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), QStringLiteral("1,234.5"));
    const QList<GridColumn> shown = grid->LayoutColumns();
    EXPECT_EQ(shown[0].Width, 80); // the field's display width × 8, as shown
    EXPECT_EQ(shown[4].Width, 0);
    EXPECT_EQ(shown[2].Title, QStringLiteral("编号"));

    // Enter walks the typed cells in the new order, past the hidden one.
    for (const char* expected : {"0:aBH", "0:RQ", "0:ZP", "1:BZ", "1:SL"}) {
        press(Qt::Key_Return);
        EXPECT_EQ(at(), QString::fromLatin1(expected));
    }
    // Typing lands in the column's field; F4 calls the picker with its new index.
    type(QStringLiteral("7"));
    press(Qt::Key_Return);
    EXPECT_EQ(at(), QStringLiteral("1:aBH"));
    EXPECT_EQ(value("SL").toDouble(), 7);
    EXPECT_EQ(value("DJ").toDouble(), 0.25);
    press(Qt::Key_F4);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].Column, 2);
    EXPECT_EQ(picks[0].FieldName, QStringLiteral("aBH"));
}

TEST_F(EditGridTest, ShiftEnterAndShiftTabGoBackAndLeavingABlankLineDropsIt) {
    ASSERT_TRUE(grid->MoveTo(1, QStringLiteral("SL")));
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("1:aBH"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("0:BZ"));
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("0:ZP"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("0:RQ"));
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("0:DJ")); // over the amount

    // The arrows and Home/End keep to the row's typed cells too.
    const std::pair<Qt::Key, const char*> steps[] = {{Qt::Key_Right, "0:RQ"}, {Qt::Key_Left, "0:DJ"},
                                                     {Qt::Key_End, "0:BZ"},   {Qt::Key_Right, "0:BZ"},
                                                     {Qt::Key_Home, "0:aBH"}, {Qt::Key_Left, "0:aBH"}};
    for (const auto& [key, expected] : steps) {
        press(key);
        EXPECT_EQ(at(), QString::fromLatin1(expected));
    }

    // Before the first cell: Shift+Enter stays, Shift+Tab goes back to the window's header.
    ASSERT_TRUE(grid->MoveTo(0, QStringLiteral("aBH")));
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("0:aBH"));
    EXPECT_TRUE(grid->hasFocus());
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(header->hasFocus());

    // Back out of a line nobody filled in: it goes instead of being posted.
    grid->setFocus();
    ASSERT_TRUE(grid->MoveTo(1, QStringLiteral("BZ")));
    press(Qt::Key_Return);
    ASSERT_EQ(lines.RecordCount(), 3);
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("1:BZ"));
    EXPECT_EQ(lines.RecordCount(), 2);
    EXPECT_EQ(lines.ChangeCount(), 0);
}

TEST_F(EditGridTest, TypedValuesGoThroughTheFieldsWithAnEditorForEachType) {
    ASSERT_TRUE(grid->MoveTo(0, QStringLiteral("SL")));
    EXPECT_EQ(grid->Indicator(0), RowIndicator::Current);
    type(QStringLiteral("5"));
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(editorText(), QStringLiteral("5")); // typing replaces the cell
    EXPECT_EQ(grid->Indicator(0), RowIndicator::Editing);
    press(Qt::Key_Return);
    EXPECT_EQ(value("SL").toDouble(), 5);
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 4)).toString(), QStringLiteral("17.50"));
    EXPECT_EQ(lines.State(), DataSetState::Edit);
    EXPECT_EQ(at(), QStringLiteral("0:DJ"));

    // Numbers take no thousands separators and no more decimals than the field shows.
    type(QStringLiteral("1,234.5678"));
    EXPECT_EQ(editorText(), QStringLiteral("1234.567"));
    press(Qt::Key_Return);
    EXPECT_EQ(value("DJ").toDouble(), 1234.567);

    // Dates are typed as digits into yyyy-mm-dd.
    type(QStringLiteral("20260315"));
    EXPECT_EQ(editorText(), QStringLiteral("2026-03-15"));
    press(Qt::Key_Return);
    EXPECT_EQ(value("RQ").toDate(), QDate(2026, 3, 15));

    // Yes/no is a check box: Space turns it.
    EXPECT_EQ(at(), QStringLiteral("0:ZP"));
    press(Qt::Key_Space);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(value("ZP").toBool(), true);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 6)).center());
    EXPECT_EQ(value("ZP").toBool(), false);
    press(Qt::Key_Space);
    press(Qt::Key_Return);

    // Texts stop at the field's width.
    type(QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(editorText(), QStringLiteral("abcdefghij"));
    press(Qt::Key_Return);
    EXPECT_EQ(at(), QStringLiteral("1:aBH"));

    // Leaving the row posted it: one modified line.
    EXPECT_EQ(lines.State(), DataSetState::Browse);
    EXPECT_EQ(lines.ChangeCount(), 1);
    lines.SetRecNo(0);
    EXPECT_EQ(lines.CurrentUpdateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(value("BZ").toString(), QStringLiteral("abcdefghij"));

    // A read-only cell opens no editor, and an editor left as it was changes nothing.
    ASSERT_TRUE(grid->MoveTo(1, QStringLiteral("aPM")));
    type(QStringLiteral("x"));
    EXPECT_FALSE(grid->IsEditing());
    ASSERT_TRUE(grid->MoveTo(1, QStringLiteral("SL")));
    press(Qt::Key_F2);
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(editorText(), QStringLiteral("1234.5"));
    press(Qt::Key_Return);
    EXPECT_EQ(lines.State(), DataSetState::Browse);
    EXPECT_EQ(value("aPM").toString(), QStringLiteral("螺母"));

    // Typed text is not lost when the focus goes to another control, nor when
    // the window posts the row while the cell is open (a tool button takes no focus).
    ASSERT_TRUE(grid->MoveTo(1, QStringLiteral("SL")));
    type(QStringLiteral("9"));
    header->setFocus();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(value("SL").toDouble(), 9);
    grid->setFocus();
    ASSERT_TRUE(grid->MoveTo(1, QStringLiteral("DJ")));
    type(QStringLiteral("2"));
    lines.Post();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(value("DJ").toDouble(), 2);
    EXPECT_EQ(value("JE").toDouble(), 18);
}

TEST_F(EditGridTest, PickersOpenFromTheEllipsisButtonF4AndAltDown) {
    pickGood = QStringLiteral("G2");
    ASSERT_TRUE(grid->MoveTo(0, QStringLiteral("aBH")));
    QToolButton* button = grid->PickButton();
    EXPECT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].Row, 0);
    EXPECT_EQ(picks[0].Column, 0);
    EXPECT_EQ(picks[0].FieldName, QStringLiteral("aBH"));
    EXPECT_EQ(picks[0].Text, QStringLiteral("G1"));
    // The picker fills the row through the dataset.
    EXPECT_EQ(value("HPID").toInt(), 2);
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 1)).toString(), QStringLiteral("螺母"));
    EXPECT_EQ(lines.State(), DataSetState::Edit);

    // F4 on the next row; the picker is offered the typed code, which it replaces.
    pickGood.clear();
    press(Qt::Key_Down);
    EXPECT_EQ(lines.ChangeCount(), 1);
    press(Qt::Key_F4);
    ASSERT_EQ(picks.size(), 2);
    EXPECT_EQ(picks[1].Row, 1);
    type(QStringLiteral("G"));
    press(Qt::Key_Down, Qt::AltModifier);
    ASSERT_EQ(picks.size(), 3);
    EXPECT_EQ(picks[2].Text, QStringLiteral("G"));
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(value("aBH").toString(), QStringLiteral("G2"));

    // Columns without a picker have neither the button nor the keys.
    press(Qt::Key_Return);
    EXPECT_EQ(at(), QStringLiteral("1:SL"));
    EXPECT_FALSE(button->isVisible());
    press(Qt::Key_F4);
    EXPECT_EQ(picks.size(), 3);

    // A picker that fails is reported, not thrown through the event loop.
    grid->SetPicker(QStringLiteral("aBH"),
                    [](const EditGridPick&) { throw DataSetError(QStringLiteral("没有可选的货品")); });
    ASSERT_TRUE(grid->MoveTo(1, QStringLiteral("aBH")));
    press(Qt::Key_F4);
    EXPECT_EQ(lastMessage(), QStringLiteral("没有可选的货品"));
}

TEST_F(EditGridTest, EscapeUndoesTheCellThenTheRow) {
    ASSERT_TRUE(grid->MoveTo(0, QStringLiteral("SL")));
    type(QStringLiteral("99"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(value("SL").toDouble(), 2);
    EXPECT_EQ(lines.State(), DataSetState::Browse);

    type(QStringLiteral("7"));
    press(Qt::Key_Return);
    type(QStringLiteral("8"));
    press(Qt::Key_Escape); // the price typed
    EXPECT_EQ(value("SL").toDouble(), 7);
    press(Qt::Key_Escape); // the row
    EXPECT_EQ(value("SL").toDouble(), 2);
    EXPECT_EQ(lines.State(), DataSetState::Browse);
    EXPECT_EQ(grid->Indicator(0), RowIndicator::Current);

    // A new row goes entirely.
    press(Qt::Key_Insert);
    ASSERT_EQ(lines.RecordCount(), 3);
    type(QStringLiteral("G1"));
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    EXPECT_EQ(lines.RecordCount(), 2);
    EXPECT_EQ(lines.ChangeCount(), 0);

    // With nothing to undo the key is the window's (a dialog closes on it).
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(grid, &escape);
    EXPECT_FALSE(escape.isAccepted());
}

TEST_F(EditGridTest, ARefusedValueKeepsTheEditorWithTheTypedText) {
    struct Case {
        const char* field;
        const char* typed;
        const char* shown; // in the editor
        const char* message;
    };
    const Case cases[] = {
        {"SL", "0", "0", "数量必须大于零"},                                   // the window's check
        {"RQ", "20261345", "2026-13-45", "日期输入错误，请重新输入！"}, // the field's own, in Chinese
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QString field = QString::fromLatin1(c.field);
        ASSERT_TRUE(grid->MoveTo(0, field));
        const QVariant before = lines.FieldByName(field).Value();
        messages.shown.clear();
        type(QString::fromLatin1(c.typed));
        press(Qt::Key_Return);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
        EXPECT_EQ(lastMessage(), QString::fromUtf8(c.message));
        EXPECT_TRUE(grid->IsEditing());
        EXPECT_EQ(editorText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(at(), QStringLiteral("0:") + field);
        EXPECT_EQ(lines.FieldByName(field).Value(), before);
        // Moving away is refused the same way; Escape gives the cell back.
        press(Qt::Key_Down);
        EXPECT_EQ(at(), QStringLiteral("0:") + field);
        EXPECT_EQ(messages.shown.size(), 2);
        press(Qt::Key_Escape);
        press(Qt::Key_Escape);
        EXPECT_FALSE(grid->IsEditing());
        EXPECT_EQ(lines.State(), DataSetState::Browse);
    }

    // Corrected, the value goes in and the cursor moves on.
    type(QStringLiteral("20261231"));
    press(Qt::Key_Return);
    EXPECT_EQ(value("RQ").toDate(), QDate(2026, 12, 31));
    EXPECT_EQ(at(), QStringLiteral("0:ZP"));
}

TEST_F(EditGridTest, RowsMovePostInsertAndDeleteThroughTheDataSet) {
    ASSERT_TRUE(grid->MoveTo(0, QStringLiteral("SL")));
    type(QStringLiteral("3"));
    press(Qt::Key_Down); // stores the cell and posts the row
    EXPECT_EQ(at(), QStringLiteral("1:SL"));
    EXPECT_EQ(lines.State(), DataSetState::Browse);
    EXPECT_EQ(lines.ChangeCount(), 1);

    // A row the window will not post keeps the cursor.
    type(QStringLiteral("4"));
    lines.BeforePost = [](ClientDataSet&) { throw DataSetError(QStringLiteral("单价不能低于成本")); };
    press(Qt::Key_Up);
    EXPECT_EQ(lastMessage(), QStringLiteral("单价不能低于成本"));
    EXPECT_EQ(at(), QStringLiteral("1:SL"));
    EXPECT_EQ(lines.State(), DataSetState::Edit);
    EXPECT_EQ(value("SL").toDouble(), 4);
    lines.BeforePost = nullptr;
    // Down at the last row posts it where it is.
    press(Qt::Key_Down);
    EXPECT_EQ(at(), QStringLiteral("1:SL"));
    EXPECT_EQ(lines.State(), DataSetState::Browse);
    EXPECT_EQ(lines.ChangeCount(), 2);

    // Insert puts a line before the current one, with the defaults; Up leaves it blank and it goes.
    press(Qt::Key_Insert);
    EXPECT_EQ(at(), QStringLiteral("1:aBH"));
    EXPECT_EQ(lines.RecordCount(), 3);
    EXPECT_EQ(value("RQ").toDate(), QDate(2026, 3, 2));
    press(Qt::Key_Insert); // a blank line is not doubled
    EXPECT_EQ(lines.RecordCount(), 3);
    press(Qt::Key_Up);
    EXPECT_EQ(at(), QStringLiteral("0:aBH"));
    EXPECT_EQ(lines.RecordCount(), 2);

    // A click on another row moves there and posts like the keys.
    ASSERT_TRUE(grid->MoveTo(0, QStringLiteral("DJ")));
    type(QStringLiteral("6"));
    const QModelIndex cell = grid->model()->index(1, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    EXPECT_EQ(at(), QStringLiteral("1:SL"));
    lines.SetRecNo(0);
    EXPECT_EQ(value("DJ").toDouble(), 6);
    grid->MoveTo(1, QStringLiteral("SL"));

    // Ctrl+Delete asks the dataset, so the window may refuse.
    lines.BeforeDelete = [](ClientDataSet&) {
        throw DataSetError(QStringLiteral("该行已引用订单, 不能删除"));
    };
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(lastMessage(), QStringLiteral("该行已引用订单, 不能删除"));
    EXPECT_EQ(lines.RecordCount(), 2);
    lines.BeforeDelete = nullptr;
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(lines.RecordCount(), 1);
    EXPECT_EQ(at(), QStringLiteral("0:SL"));
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(lines.IsEmpty());

    // An empty grid starts its first line with Enter.
    press(Qt::Key_Return);
    EXPECT_EQ(at(), QStringLiteral("0:aBH"));
    EXPECT_EQ(lines.State(), DataSetState::Insert);
}

// A window filling many lines at once (a paste, a picker taking a whole
// category): the view catches up once, when the events run, and the keys in
// between act on the dataset's row.
TEST_F(EditGridTest, ABurstOfLinesIsFollowedOnceAndTheKeysMeanwhileActOnTheDataSetsRow) {
    ASSERT_TRUE(grid->MoveTo(0, QStringLiteral("aBH")));
    for (int i = 0; i < 40; ++i) {
        lines.Append();
        lines.FieldByName(QStringLiteral("HPID")).SetValue(1);
        lines.FieldByName(QStringLiteral("SL")).SetValue(i + 1);
        lines.Post();
    }
    ASSERT_EQ(lines.RecNo(), 41);
    press(Qt::Key_Up);
    EXPECT_EQ(at(), QStringLiteral("40:aBH"));
    EXPECT_EQ(value("SL").toDouble(), 39);

    lines.Last();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), 41);
    const QRect cell = grid->visualRect(grid->currentIndex());
    EXPECT_TRUE(grid->viewport()->rect().contains(cell)) << "the last line is scrolled into view";
    QToolButton* button = grid->PickButton();
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->geometry().top(), cell.top());
}

// Fixed rows: one typed column walked like a run of fields, never growing.
TEST_F(EditGridTest, FixedRowsWalkTheirTypedCellsAndLeaveTheGridAtEitherEnd) {
    auto* after = new QLineEdit(&host);
    host.layout()->addWidget(after);
    after->show();
    for (const char* name : {"aBH", "DJ", "RQ", "ZP", "BZ"})
        grid->SetReadOnly(QString::fromLatin1(name));
    grid->SetFixedRows(true);

    // Tab from the field before lands on the first typed cell, open, its text to be typed over.
    header->setFocus();
    QTest::keyClick(header, Qt::Key_Tab);
    EXPECT_EQ(at(), QStringLiteral("0:SL"));
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(editorText(), QStringLiteral("2"));
    type(QStringLiteral("5"));
    EXPECT_EQ(editorText(), QStringLiteral("5"));
    press(Qt::Key_Return);
    EXPECT_EQ(lines.ValueAt(0, lines.FieldByName(QStringLiteral("SL")).Index()).toDouble(), 5);
    EXPECT_EQ(at(), QStringLiteral("1:SL"));
    EXPECT_TRUE(grid->IsEditing()); // every cell reached opens

    // Past the last cell: the next field, the typed value stored and no line added.
    type(QStringLiteral("7"));
    press(Qt::Key_Return);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(lines.RecordCount(), 2);
    EXPECT_EQ(value("SL").toDouble(), 7);

    // Shift+Tab comes back at the last cell; Shift+Enter walks up and out before the first.
    QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("1:SL"));
    EXPECT_TRUE(grid->IsEditing());
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(at(), QStringLiteral("0:SL"));
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(header->hasFocus());

    // Tab past the last cell leaves too; Insert and Ctrl+Delete change no rows.
    grid->setFocus();
    ASSERT_TRUE(grid->MoveTo(1, QStringLiteral("SL")));
    press(Qt::Key_Insert);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(lines.RecordCount(), 2);
    EXPECT_FALSE(grid->InsertRow());
    EXPECT_FALSE(grid->DeleteRow());
    press(Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(lines.RecordCount(), 2);
    EXPECT_EQ(lines.ChangeCount(), 2);
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Rows read again under an open cell (changes cancelled, the dataset reopened)
// close it without writing its text into whatever row is there now, and the
// focus stays in the grid rather than being passed on as the editor goes.
TEST_F(EditGridTest, ReReadRowsCloseTheOpenCellUnwrittenAndTheGridKeepsTheFocus) {
    ASSERT_TRUE(grid->MoveTo(0, QStringLiteral("SL")));
    type(QStringLiteral("9"));
    press(Qt::Key_Return);
    ASSERT_EQ(lines.ChangeCount(), 0); // the row is still being edited
    type(QStringLiteral("4"));
    ASSERT_TRUE(grid->IsEditing());
    lines.CancelUpdates();
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(lines.State(), DataSetState::Browse);
    EXPECT_EQ(value("SL").toDouble(), 2);
    EXPECT_EQ(value("DJ").toDouble(), 3.5);
    EXPECT_EQ(lines.ChangeCount(), 0);
}

} // namespace
} // namespace sylvar::client::testing
