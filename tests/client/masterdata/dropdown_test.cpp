// Every master-data dialog with a drop-down or radio group, opened for 修改 on
// a stored row: each box shows the row's value, a save without touching the
// box keeps it, and another choice is written.

#include "client/basic/masterdata/codelist.h"
#include "client/basic/masterdata/hp.h"
#include "client/basic/masterdata/kh.h"
#include "client/basic/masterdata/yg.h"
#include "client/data/datamodule.h"
#include "tests/client/masterdata/fixture.h"

#include <QComboBox>
#include <QRadioButton>

#include <memory>

using namespace sylvar::client;
using namespace sylvar::client::masterdata;
using namespace sylvar::client::testing;

namespace {

// A list window whose dialogs the test runs, whatever its class.
struct ListWindow {
    std::unique_ptr<TfrmComJbzl> window;
    std::function<void(TfrmComEdit&)>* script;
};

template <typename Window, typename... Args>
ListWindow make(Args&&... args) {
    auto w = std::make_unique<Scripted<Window>>(std::forward<Args>(args)...);
    auto* script = &w->script;
    return {std::move(w), script};
}

ListWindow codeList(const char* name) {
    return make<TfrmCodeList>(*FindCodeList(QString::fromLatin1(name)));
}

class DropDownTest : public MasterDataTest {
protected:
    // Stored choices that are not the first of their lists, so a box that
    // falls back to its first item shows the wrong value.
    void addRecords() {
        addCompany();
        exec(QStringLiteral("insert into HPLB (ID, MC) values (2, '五金')"));
        exec(QStringLiteral("update HP set DW = '瓶' where ID = 1"));
        ExecStatement(QStringLiteral("insert into HP (ID, BH, PM, DW, HPLBID, HPHSFFID, HPSXID, ZT, ITMP) "
                                     "values (3, 'AZ', '安装', '次', 2, 2, 2, false, 0)"));
        exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                            "values (1, 'K001', '南方商行', 2, 0, 0, 0, 0, false)"));
        exec(QStringLiteral("insert into BM (ID, MC) values (1, '仓储部')"));
        exec(QStringLiteral("insert into BM (ID, MC) values (2, '销售部')"));
        exec(QStringLiteral("insert into YGLB (ID, MC) values (1, '正式工')"));
        exec(QStringLiteral("insert into YGLB (ID, MC) values (2, '临时工')"));
        exec(QStringLiteral("insert into YG (ID, BH, XM, XB, BMID, YGLBID, XL, JSFF, JBGZ, YWYBZ, LZ) "
                            "values (1, 'E01', '李丽', '女', 2, 2, '大专', 2, 0, false, false)"));
        exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', false, 0, 0)"));
        exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (2, '工行', true, 0, 0)"));
        exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (1, '转帐', 2)"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (1, 'Z1', '房租', false)"));
        exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values (1, '报损', false, false)"));
    }

    // The control of a dialog field: by object name, or the radio group over the field.
    static QWidget* control(TfrmComEdit& form, const QString& name) {
        if (auto* w = form.findChild<QWidget*>(name))
            return w;
        for (FieldRadioGroup* group : form.findChildren<FieldRadioGroup*>()) {
            if (group->FieldName() == name)
                return group;
        }
        return nullptr;
    }

    // What the clerk reads in the control.
    static QString shown(QWidget* w) {
        if (auto* box = qobject_cast<QComboBox*>(w))
            return box->currentText();
        if (auto* group = qobject_cast<FieldRadioGroup*>(w))
            return group->Selected() < 0 ? QString() : group->Button(group->Selected())->text();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            return edit->text();
        return QStringLiteral("?");
    }

    // Picks the item or button with the text, as a click would.
    static void choose(QWidget* w, const QString& text) {
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            const int i = box->findText(text);
            ASSERT_GE(i, 0) << text.toStdString();
            box->setCurrentIndex(i);
            emit box->activated(i);
            return;
        }
        auto* group = qobject_cast<FieldRadioGroup*>(w);
        ASSERT_NE(group, nullptr);
        for (QAbstractButton* b : group->findChildren<QRadioButton*>()) {
            if (b->text() == text) {
                b->click();
                return;
            }
        }
        FAIL() << "no button " << text.toStdString();
    }
};

TEST_F(DropDownTest, EveryBoxOfAStoredRowShowsItsValueKeepsItAndWritesAnotherChoice) {
    addRecords();
    struct Case {
        ListWindow (*open)();
        const char* table;
        int id;
        const char* control;
        const char* shown;  // what the box shows for the stored row
        const char* column; // where the box's field is stored
        QVariant stored;    // an int or a text
        const char* other;  // another choice ("" for a box that only shows)
        QVariant otherStored;
    } cases[] = {
        {[] { return make<TfrmKh>(); }, "KH", 1, "cbDQ", "华南", "DQID", 2, "华北", 1},
        {[] { return make<TfrmHp>(); }, "HP", 3, "cbHPLB", "五金", "HPLBID", 2, "日化", 1},
        {[] { return make<TfrmHp>(); }, "HP", 3, "edHPSX", "服务/劳务", "HPSXID", 2, "", {}},
        {[] { return make<TfrmHp>(); }, "HP", 3, "cbHPHSFF", "劳务", "HPHSFFID", 2, "库存商品", 1},
        {[] { return make<TfrmHp>(); }, "HP", 1, "cbDW", "瓶", "DW", "瓶", "台", "台"},
        // A unit typed by hand, not in the list, shows as typed.
        {[] { return make<TfrmHp>(); }, "HP", 3, "cbDW", "次", "DW", "次", "个", "个"},
        {[] { return make<TfrmYg>(); }, "YG", 1, "cbXB", "女", "XB", "女", "男", "男"},
        {[] { return make<TfrmYg>(); }, "YG", 1, "cbBM", "销售部", "BMID", 2, "仓储部", 1},
        {[] { return make<TfrmYg>(); }, "YG", 1, "cbYGLB", "临时工", "YGLBID", 2, "正式工", 1},
        {[] { return make<TfrmYg>(); }, "YG", 1, "cbXL", "大专", "XL", "大专", "本科", "本科"},
        {[] { return make<TfrmYg>(); }, "YG", 1, "JSFF", "计件", "JSFF", 2, "月薪", 1},
        {[] { return codeList("frmSfkfs"); }, "SFKFS", 1, "edZHID", "工行", "ZHID", 2, "现金", 1},
        {[] { return codeList("frmHphsff"); }, "HPHSFF", 2, "edLB", "服务/劳务", "LB", 2, "折扣", 5},
        {[] { return codeList("frmZh"); }, "ZH", 1, "rgYHL", "现金类", "YHL", 0, "银行存款类", 1},
        {[] { return codeList("frmSrzclb"); }, "SRZCLB", 1, "rgSRL", "支出类", "SRL", 0, "收入类", 1},
        {[] { return codeList("frmQtkcbdlx"); }, "QTKCBDLX", 1, "rgRKL", "出库类(库存减少)", "RKL", 0,
         "入库类(库存增加)", 1},
        {[] { return codeList("frmQtkcbdlx"); }, "QTKCBDLX", 1, "rgTHBZ", "不需要", "THBZ", 0, "需要", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.control);
        const QString sql = QStringLiteral("select %1 from %2 where ID = ?")
                                .arg(QString::fromLatin1(c.column), QString::fromLatin1(c.table));
        // Numbers and yes/no compare as numbers, texts as texts.
        auto stored = [&](const QVariant& expected) {
            const QVariant v = QueryScalar(sql, {c.id});
            return expected.typeId() == QMetaType::Int ? QVariant(v.toInt()) : QVariant(v.toString());
        };
        ListWindow list = c.open();
        list.window->show();
        ASSERT_TRUE(list.window->MainDataSet->Locate(QStringLiteral("ID"), {c.id}));

        // Shown as stored, and kept by a save that does not touch the box.
        bool ran = false;
        *list.script = [&](TfrmComEdit& form) {
            ran = true;
            QWidget* box = control(form, QString::fromLatin1(c.control));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(shown(box).toStdString(), c.shown);
            EXPECT_EQ(form.EditDataSet().State(), DataSetState::Browse); // showing wrote nothing
            form.btnOk->click();
            EXPECT_FALSE(form.isVisible());
        };
        list.window->aModify->trigger();
        EXPECT_TRUE(ran);
        EXPECT_EQ(stored(c.stored), c.stored);
        EXPECT_TRUE(messages.shown.isEmpty());

        // Another choice is what gets stored.
        if (*c.other) {
            *list.script = [&](TfrmComEdit& form) {
                QWidget* box = control(form, QString::fromLatin1(c.control));
                ASSERT_NE(box, nullptr);
                choose(box, QString::fromUtf8(c.other));
                EXPECT_EQ(shown(box).toStdString(), c.other);
                form.btnOk->click();
                EXPECT_FALSE(form.isVisible());
            };
            list.window->aModify->trigger();
            EXPECT_EQ(stored(c.otherStored), c.otherStored);
            EXPECT_TRUE(messages.shown.isEmpty());
        }
        list.window->close();
    }
}

// A new row shows what its fields hold: nothing, or the dialog's own
// default, never a first item the box took by itself and the row lacks.
TEST_F(DropDownTest, ANewRowShowsOnlyTheValuesItsFieldsHold) {
    addRecords();
    struct Case {
        ListWindow (*open)();
        const char* control;
        const char* shown;
    } cases[] = {
        {[] { return make<TfrmKh>(); }, "cbDQ", ""},
        {[] { return make<TfrmHp>(); }, "cbHPLB", ""},
        {[] { return make<TfrmHp>(); }, "cbHPHSFF", "库存商品"}, // the dialog proposes the first method
        {[] { return make<TfrmHp>(); }, "edHPSX", "库存商品"},
        {[] { return make<TfrmHp>(); }, "cbDW", ""},
        {[] { return make<TfrmYg>(); }, "cbXB", ""},
        {[] { return make<TfrmYg>(); }, "cbBM", ""},
        {[] { return make<TfrmYg>(); }, "cbYGLB", ""},
        {[] { return make<TfrmYg>(); }, "cbXL", ""},
        {[] { return make<TfrmYg>(); }, "JSFF", "月薪"},
        {[] { return codeList("frmSfkfs"); }, "edZHID", ""},
        {[] { return codeList("frmHphsff"); }, "edLB", "库存商品"},
        {[] { return codeList("frmZh"); }, "rgYHL", "银行存款类"},
        {[] { return codeList("frmQtkcbdlx"); }, "rgTHBZ", "需要"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ListWindow list = c.open();
        list.window->show();
        bool ran = false;
        *list.script = [&](TfrmComEdit& form) {
            ran = true;
            QWidget* box = control(form, QString::fromLatin1(c.control));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(shown(box).toStdString(), c.shown);
        };
        list.window->aNew->trigger();
        EXPECT_TRUE(ran);
        list.window->close();
    }
}

} // namespace
