// Printing: what a list window prints of a grid (its print source) and how a
// source is laid out on paper.

#include "client/basic/comjbzl.h"
#include "client/basic/print.h"
#include "client/data/datamodule.h"
#include "tests/client/basic/fixture.h"

#include <QTextDocument>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

// Customers with a number, a yes/no column and a hidden one.
class KhList : public TfrmComJbzl {
public:
    KhList() {
        setObjectName(QStringLiteral("frmPrintKh"));
        SetCaption(QStringLiteral("客户 <清单>"));
        DBGrid1->SetDataSource(&TData::Instance().Source(QStringLiteral("sKh")));
        Columns({{"BH", 70}, {"MC", 100}, {"XYED", 80}, {"QMJE", 90}, {"ZT", 60}, {"aDQMC", 70, "所属地区"}});
    }
    void OpenDataSet() override {
        MainDataSet->CommandText =
            QStringLiteral("select K.*, D.MC as aDQMC from KH K left join DQ D on K.DQID = D.ID "
                           "order by K.BH");
        TfrmComJbzl::OpenDataSet();
    }
};

class PrintTest : public BasicTest {
protected:
    void addCustomers() {
        addRegions();
        exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                            "values (2, 'K002', '南方&商行', 3, 0, -20, 0, 1000, true)"));
        exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                            "values (3, 'K003', '西部商行', 9, 0, 0, 0, 0, false)"));
    }
};

TEST_F(PrintTest, AListPrintsTheColumnsAsArrangedAndEveryRowAsShown) {
    addCustomers();
    ds(QStringLiteral("Kh")).PacketRecords = 2; // the rows come in two packets
    KhList w;
    w.show();
    // The user put 应收金额 first and hid 信用额度.
    QList<GridColumn> arranged = w.DBGrid1->Columns();
    arranged.move(3, 0);
    ASSERT_EQ(arranged[3].FieldName, QStringLiteral("XYED"));
    arranged[3].Width = 0;
    w.DBGrid1->SetColumns(arranged);
    ClientDataSet& kh = *w.MainDataSet;
    kh.First();
    kh.Next();
    ASSERT_EQ(kh.RecordCount(), 2); // the third row is not fetched yet
    const PrintSource source = w.PrintSourceOf(w.DBGrid1);

    EXPECT_EQ(source.title, QStringLiteral("客户 <清单>"));
    EXPECT_EQ(source.date, QDate::currentDate());
    EXPECT_EQ(source.font, w.DBGrid1->font());
    QStringList captions;
    QList<Qt::Alignment> alignments;
    for (const PrintColumn& c : source.columns) {
        captions.append(c.caption);
        alignments.append(c.alignment & Qt::AlignHorizontal_Mask);
    }
    // A column the user hid (width 0) is not printed.
    EXPECT_EQ(captions, (QStringList{"应收金额", "编号", "简称", "非使用中", "所属地区"}));
    EXPECT_EQ(alignments, (QList<Qt::Alignment>{Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft,
                                                Qt::AlignHCenter, Qt::AlignLeft}));
    EXPECT_EQ(source.columns[0].width, arranged[0].Width);
    // Every row, also those not yet fetched, in the texts the grid shows.
    EXPECT_EQ(source.rows, (QList<QStringList>{{"1,234.50", "K001", "北方商行", "", "华北"},
                                               {"-20.00", "K002", "南方&商行", "√", "华南"},
                                               {"0.00", "K003", "西部商行", "", ""}}));
    EXPECT_EQ(source.totals, QStringList{QStringLiteral("共 3 条记录")});
    EXPECT_EQ(kh.RecNo(), 1);         // the user stays on his row
    messages.answer(MessageButton::No); // the changed layout is not kept
    w.close();
}

TEST_F(PrintTest, AClosedListPrintsItsColumnsWithoutRowsOrCount) {
    KhList w; // never shown: its dataset is closed
    const PrintSource source = w.PrintSourceOf(w.DBGrid1);
    ASSERT_EQ(source.columns.size(), 6);
    EXPECT_EQ(source.columns[5].caption, QStringLiteral("所属地区"));
    EXPECT_TRUE(source.rows.isEmpty());
    EXPECT_TRUE(source.totals.isEmpty());
}

// The layout the print and the preview show, with texts escaped.
TEST(PrintLayout, ASourceIsATitledDatedBorderedTableWithItsLinesUnder) {
    PrintSource source;
    source.title = QStringLiteral("地区 & 客户");
    source.date = QDate(2024, 3, 5);
    source.columns = {{QStringLiteral("名称"), Qt::AlignLeft | Qt::AlignVCenter, 100},
                      {QStringLiteral("金额<元>"), Qt::AlignRight | Qt::AlignVCenter, 90},
                      {QStringLiteral("停用"), Qt::AlignHCenter, 40}};
    source.rows = {{QStringLiteral("华北"), QStringLiteral("1,234.50"), QStringLiteral("√")},
                   {QStringLiteral("A&B"), QStringLiteral("0.00")}};
    source.totals = {QStringLiteral("共 2 条记录")};
    EXPECT_EQ(PrintHtml(source),
              QStringLiteral("<html><body><h2 align=\"center\">地区 &amp; 客户</h2>"
                             "<p align=\"right\">打印日期: 2024-03-05</p>"
                             "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                             "style=\"border-collapse: collapse;\"><thead><tr>"
                             "<th bgcolor=\"#e4e4e4\">名称</th><th bgcolor=\"#e4e4e4\">金额&lt;元&gt;</th>"
                             "<th bgcolor=\"#e4e4e4\">停用</th></tr></thead>"
                             "<tr><td align=\"left\">华北</td><td align=\"right\">1,234.50</td>"
                             "<td align=\"center\">√</td></tr>"
                             "<tr><td align=\"left\">A&amp;B</td><td align=\"right\">0.00</td>"
                             "<td align=\"center\"></td></tr>"
                             "</table><p>共 2 条记录</p></body></html>"));

    QFont font(QStringLiteral("Sans"), 14);
    source.font = font;
    QTextDocument document;
    FillPrintDocument(document, source);
    EXPECT_EQ(document.defaultFont().family(), font.family());
    EXPECT_EQ(document.defaultFont().pointSizeF(), 9); // the user's family at the print size
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("共 2 条记录")));
}

} // namespace
