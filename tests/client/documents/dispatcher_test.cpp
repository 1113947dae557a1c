// Report rows open their document through the dispatcher, over a small
// company on a real server: documents 10, 11 and 12 of every kind, dated
// today (12 with three lines, 11 with two, 10 with one), goods given back
// against the other stock change 12, transfers 11 and 12, and a document 13 of
// every kind that was deleted. The dispatcher's modal step is the test's: it
// looks at the window and closes it.

#include "client/data/datamodule.h"
#include "client/documents/comdczb.h"
#include "client/documents/comdj.h"
#include "client/documents/dispatcher.h"
#include "client/documents/register_documents.h"
#include "client/documents/transfer.h"
#include "client/forms/windows.h"
#include "client/tools/dbgrid.h"
#include "common/values.h"
#include "store/documents.h"
#include "tests/client/basic/fixture.h"

#include <QLabel>
#include <QPointer>

#include <memory>
#include <optional>

using namespace sylvar::client;
using namespace sylvar::client::testing;

namespace {

// Each kind's tables and what its header and lines name besides the document.
const struct {
    // Header table of the kind; each SetUp insert writes "ID, DJBH, RQ, JE" and then these columns
    // into it.
    const char* header;
    // Extra header columns, each starting with a comma so that an empty text adds none; CHTJZB has
    // none. For LLZB the insert becomes "(ID, DJBH, RQ, JE, CKID) values (12, 'D12', today, 0,
    // 1)".
    const char* headerColumns;
    // Values for headerColumns in the same order, appended after the header's JE of 0.
    const char* headerValues;
    // Line table of the kind, joined to its header by ZBID.
    const char* lines;
    // Extra line columns, appended after "ZBID, HH".
    const char* lineColumns;
    // Values for lineColumns, appended after the line number. Goods 1, warehouses 1 and 2,
    // supplier, customer, account and category 1 all exist once SetUp has run.
    const char* lineValues;
} kDocuments[] = {
    {"LLZB", ", CKID", ", 1", "LL", ", HPID, SL, DJ, CKID", ", 1, 2, 4, 1"},
    {"TLZB", ", CKID", ", 1", "TL", ", HPID, SL, DJ, CKID", ", 1, 2, 4, 1"},
    {"CPJCZB", ", CKID", ", 1", "CPJC", ", HPID, SL, DJ, CKID", ", 1, 2, 4, 1"},
    {"KCPDZB", ", CKID", ", 1", "KCPD", ", HPID, SL, DJ, CKID", ", 1, 2, 4, 1"},
    {"CHTJZB", "", "", "CHTJ", ", HPID, SL, DJ, JDJ", ", 1, 2, 5, 4"},
    {"CKDBZB", ", DCCID, DRCID", ", 1, 2", "CKDB", ", HPID, SL, DJ, DCCID, DRCID", ", 1, 2, 4, 1, 2"},
    {"QTKCBDZB", ", CKID, QTKCBDLXID, CRLX", ", 1, 1, 1", "QTKCBD", ", HPID, SL, DJ, CKID, CRLX",
     ", 1, 2, 4, 1, 1"},
    {"CGDDZB", ", GYSID, ZT", ", 1, false", "CGDD", ", HPID, SL, DJ, NSL", ", 1, 2, 4, 100"},
    {"CGSHZB", ", GYSID, CKID, CGLX, FPLX, SFKFSID, ZHID", ", 1, 1, 2, 1, 0, 0", "CGSH",
     ", HPID, SL, DJ, NSL, CKID, DDID", ", 1, 2, 4, 100, 1, 0"},
    {"CGTHZB", ", GYSID, CKID, THLX, SFKFSID, ZHID", ", 1, 1, 2, 0, 0", "CGTH", ", HPID, SL, DJ, NSL, CKID",
     ", 1, 2, 4, 100, 1"},
    {"CGFKZB", ", GYSID, FKLX, SFKFSID, ZHID", ", 1, 1, 1, 1", "CGFK", ", DDID, JE", ", 12, 1"},
    {"XSDDZB", ", KHID, ZT", ", 1, false", "XSDD", ", HPID, SL, DJ, NSL", ", 1, 2, 4, 100"},
    {"XSKDZB", ", KHID, CKID, XSLX, FPLX, SFKFSID, ZHID, SKQX", ", 1, 1, 2, 1, 0, 0, 30", "XSKD",
     ", HPID, SL, DJ, NSL, CKID, DDID", ", 1, 2, 4, 100, 1, 12"},
    {"XSTHZB", ", KHID, CKID, THLX, SFKFSID, ZHID", ", 1, 1, 2, 0, 0", "XSTH", ", HPID, SL, DJ, NSL, CKID",
     ", 1, 2, 4, 100, 1"},
    {"XSSKZB", ", KHID, FKLX, SFKFSID, ZHID", ", 1, 1, 1, 1", "XSSK", ", DDID, JE", ", 12, 1"},
    {"FYKZZB", ", SFKFSID, ZHID", ", 1, 1", "FYKZ", ", SRZCLBID, ZY, JE", ", 1, 'a', 8"},
    {"QTSRZB", ", SFKFSID, ZHID", ", 1, 1", "QTSR", ", SRZCLBID, ZY, JE", ", 2, 'b', 8"},
};

// What the modal step found in the window it was given.
struct Seen {
    // Class name without its namespace, so "a::b::TfrmLl" becomes "TfrmLl".
    QString window; // the class
    QString mode;   // a document window's OpenMode and SingleDoc
    bool single = false;
    // ID of the header record the document window stands on.
    qint64 header = 0; // the document it shows and its lines
    // Stays -1 when the window is not a document window, such as the transfer card.
    int lines = -1;
    // True when neither the header data set's name nor the lines data set's name is among the data
    // module's data set names.
    bool ownDataSets = false; // neither of them the data module's
    QString amount;           // a transfer card's amount
};

// SetUp builds the company before each test. open() puts in a modal step that records the window
// and closes it, then takes the step out again.
class DispatcherTest : public BasicTest {
protected:
    // Reference rows go in first, then the documents whose columns point at them.
    void SetUp() override {
        BasicTest::SetUp();
        signInAs(QStringLiteral("SYS"), 1);
        RegisterDocumentWindows();
        exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, '原料仓')"));
        exec(QStringLiteral("insert into CK (ID, XH, MC) values (2, 2, '成品仓')"));
        exec(QStringLiteral("insert into HPLB (ID, MC) values (1, '材料')"));
        exec(QStringLiteral("insert into HP (ID, BH, PM, DW, HPLBID, JQJ, ZT) values (1, 'A01', '钢板', '张', 1, 4, false)"));
        exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL, THBZ) values (1, '借出', false, true)"));
        exec(QStringLiteral("insert into GYS (ID, BH, MC, QCJE, YXJE, QMJE, ZT) values (1, 'G01', '华联五金', 0, 0, 0, "
                            "false)"));
        exec(QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"));
        exec(QStringLiteral("insert into KH (ID, BH, MC, DQID, QCJE, QMJE, YXJE, XYED, ZT) "
                            "values (1, 'K01', '东方贸易', 1, 0, 0, 0, 0, false)"));
        exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', 0, 5000, 5000)"));
        // Accounts 1 and 2 are the source and target of the transfers inserted at the end of
        // SetUp.
        exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (2, '工商银行', 1, 20000, 20000)"));
        exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)"));
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (1, '01', '办公费', false)"));
        // Category 1 is an expense (SRL false), used by FYKZ. Category 2 is income, used by QTSR.
        exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (2, '51', '利息收入', true)"));
        // Every document gets today's date, written as an ISO date.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        for (const auto& d : kDocuments) {
            for (int id = 10; id <= 13; ++id) {
                // %1/%2 come from the first arg, %3 (used twice) is the id, and %4/%5 are today
                // and the header values.
                exec(QStringLiteral("insert into %1 (ID, DJBH, RQ, JE%2) values (%3, 'D%3', '%4', 0%5)")
                         .arg(QLatin1String(d.header), QLatin1String(d.headerColumns))
                         .arg(id)
                         .arg(today, QLatin1String(d.headerValues)));
                // A document gets id - 9 lines numbered from 1: 10 gets one line, 12 gets three,
                // and 13 gets four before it is deleted.
                for (int line = 1; line <= id - 9; ++line)
                    exec(QStringLiteral("insert into %1 (ZBID, HH%2) values (%3, %4%5)")
                             .arg(QLatin1String(d.lines), QLatin1String(d.lineColumns))
                             .arg(id)
                             .arg(line)
                             .arg(QLatin1String(d.lineValues)));
            }
            // Document 13 is deleted with its lines first and its header second. This leaves an id
            // that exists for no kind, which the deleted-document cases use.
            exec(QStringLiteral("delete from %1 where ZBID = 13").arg(QLatin1String(d.lines)));
            exec(QStringLiteral("delete from %1 where ID = 13").arg(QLatin1String(d.header)));
        }
        // The single give-back record against document 12. It is why the 退还过程 cases expect one
        // line.
        exec(QStringLiteral("insert into THGC (ZBID, HH, RQ, HPID, SL, DJ) values (12, 1, '%1', 1, 1, 4)").arg(today));
        // The transfer amount is id * 100, so transfer 12 carries 1200 and its card shows
        // "1,200.00". There is no transfer 13.
        for (int id : {11, 12})
            exec(QStringLiteral("insert into YHCKQK (ID, RQ, JSR, ZCZHID, ZRZHID, JE) values (%1, '%2', '张三', 1, 2, "
                                "%3)")
                     .arg(id)
                     .arg(today)
                     .arg(id * 100));
    }
    // Takes the step out again even when a test left one in place.
    void TearDown() override {
        SetShowDocumentStep({});
        BasicTest::TearDown();
    }

    // Opens the document as a report row would; what the window showed, or
    // nothing when none opened. The window is gone afterwards.
    std::optional<Seen> open(const QString& kind, const QVariant& id) {
        // Stays empty unless the step ran through to its end.
        std::optional<Seen> seen;
        // A QPointer goes null once the dialog is destroyed, which lets the check after the call
        // see whether closing freed it.
        QPointer<QDialog> shown;
        // The dispatcher hands its built window to this step instead of running it modally.
        SetShowDocumentStep([&](QDialog& w) {
            shown = &w;
            w.show();
            Seen s;
            s.window = QString::fromLatin1(w.metaObject()->className()).section(QStringLiteral("::"), -1);
            // Document windows report mode, single, header, lines and data set ownership. A
            // transfer card reports only its amount.
            if (auto* document = qobject_cast<TfrmComDj*>(&w)) {
                s.mode = document->OpenMode;
                s.single = document->SingleDoc;
                s.header = document->ZbDataSet()[QStringLiteral("ID")].toLongLong();
                s.lines = document->MxDataSet().RecordCount();
                // Comparing by name shows whether the viewer read into the data module's shared
                // data sets, which an open list window uses.
                const QStringList shared = data->DataSetNames();
                s.ownDataSets = !shared.contains(document->ZbDataSet().Name()) &&
                                !shared.contains(document->MxDataSet().Name());
            } else if (auto* card = qobject_cast<TfrmYhckqkCk*>(&w)) {
                s.amount = card->Value(5)->text();
            }
            // The window is closed before its result is recorded. Any later failure then still
            // leaves no window open.
            w.close();
            seen = s;
        });
        // Runs with the same kind text and id a report row would pass.
        OpenDocument(kind, id);
        // The step captures this call's locals by reference, so it must not outlive the call.
        SetShowDocumentStep({});
        EXPECT_TRUE(shown.isNull()) << "the window is freed once closed";
        return seen;
    }
};

// Each case opens one kind text and id. It either expects the named window, read-only and alone on
// that document with its line count, or exactly one warning and no window.
TEST_F(DispatcherTest, AReportRowOpensItsDocumentReadOnlyAndAloneOrSaysItCannot) {
    const struct Case {
        const char* kind;
        QVariant id;
        // nullptr means the dispatcher must refuse with a warning titled 操作失败.
        const char* window; // nullptr: "不能打开此单据。"
        // Line count checked only for document windows; the transfer card's -1 is never compared.
        int lines;          // of a document window
    } cases[] = {
        {"领料", 12, "TfrmLl", 3},
        {"退料", 12, "TfrmTl", 3},
        {"产品进仓", 12, "TfrmCpjc", 3},
        {"库存盘点", 12, "TfrmKcpd", 3},
        {"仓库调拨", 12, "TfrmCkdb", 3},
        {"仓库调入", 12, "TfrmCkdb", 3},
        {"仓库调出", 12, "TfrmCkdb", 3},
        {"库存变动", 12, "TfrmQtkcbd", 3},
        {"其它库存变动-减少", 12, "TfrmQtkcbd", 3},
        {"其它库存变动-增加", 12, "TfrmQtkcbd", 3},
        {"退还过程", 12, "TfrmThgc", 1}, // its lines are the goods given back
        {"其它库存变动-退还增加", 12, "TfrmThgc", 1},
        {"其它库存变动-退还减少", 12, "TfrmThgc", 1},
        {"费用开支", 12, "TfrmFykz", 3},
        {"其它收入", 12, "TfrmQtsr", 3},
        {"采购订单", 12, "TfrmCgdd", 3},
        {"采购收货", 12, "TfrmCgsh", 3},
        {"现金采购", 12, "TfrmCgsh", 3},
        {"挂帐采购", 12, "TfrmCgsh", 3},
        {"采购退货", 12, "TfrmCgth", 3},
        {"采购退货", 13, nullptr, 0},
        {"采购付款", 12, "TfrmCgfk", 3},
        {"采购付款过程", 12, "TfrmCgFkgc", 6}, // the payments' lines on receipt 12
        {"销售订单", 12, "TfrmXsdd", 3},
        {"销售开单", 12, "TfrmXskd", 3},
        {"现金销售", 12, "TfrmXskd", 3},
        {"挂帐销售", 12, "TfrmXskd", 3},
        {"挂帐销售", -3, nullptr, 0},
        {"销售退货", 12, "TfrmXSth", 3},
        {"销售收款", 12, "TfrmXssk", 3},
        {"销售收款过程", 12, "TfrmXsSkgc", 6},
        {"销售订单提货过程", 12, "TfrmXsThgc", 6}, // the deliveries' lines taken from order 12
        {"帐户转入", 12, "TfrmYhckqkCk", -1},
        {"帐户转出", 12, "TfrmYhckqkCk", -1},
        // The id as a text of a number, or a number with a fraction of none.
        {"领料", QStringLiteral("12"), "TfrmLl", 3},
        {"领料", 12.0, "TfrmLl", 3},
        {"费用开支", QStringLiteral("11"), "TfrmFykz", 2},
        // Journal texts no viewer names, though their documents exist.
        {"库存调整", 12, nullptr, 0},
        {"存货调价", 12, nullptr, 0},
        {"领料 ", 12, nullptr, 0},
        {"", 12, nullptr, 0},
        // Opening balances, no document, no number, a document deleted.
        {"领料", -3, nullptr, 0},
        {"领料", 0, nullptr, 0},
        {"领料", QVariant(), nullptr, 0},
        {"领料", QStringLiteral("abc"), nullptr, 0},
        {"领料", 13, nullptr, 0},
        {"退还过程", 13, nullptr, 0},
        {"费用开支", 13, nullptr, 0},
        {"帐户转入", 13, nullptr, 0},
    };
    for (const Case& c : cases) {
        // Each failure shows which kind text and id it came from.
        SCOPED_TRACE(std::string(c.kind) + " " + c.id.toString().toStdString());
        // Cleared per case so the message counts below belong to this case alone.
        messages.shown.clear();
        const std::optional<Seen> seen = open(QString::fromUtf8(c.kind), c.id);
        if (!c.window) {
            EXPECT_FALSE(seen);
            // Exactly one message: the refusal, with nothing else before or after it.
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].kind, MessageKind::Warning);
            EXPECT_EQ(messages.shown[0].title, QStringLiteral("操作失败"));
            EXPECT_EQ(messages.shown[0].text, QStringLiteral("不能打开此单据。"));
            continue;
        }
        ASSERT_TRUE(seen);
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(seen->window, QString::fromLatin1(c.window));
        // The transfer card has no mode or data sets to check. Its amount for id 12 is 12 * 100 =
        // 1200.
        if (seen->window == QStringLiteral("TfrmYhckqkCk")) {
            EXPECT_EQ(seen->amount, QStringLiteral("1,200.00"));
            continue;
        }
        // Every document opened from a report row is view-only ("V") and single.
        EXPECT_EQ(seen->mode, QStringLiteral("V"));
        EXPECT_TRUE(seen->single);
        // Text "12" and 12.0 both have to land on header 12, the same as integer 12.
        EXPECT_EQ(seen->header, sylvar::ToInteger(c.id));
        EXPECT_EQ(seen->lines, c.lines);
        // Viewing must not disturb data sets a list window could be using.
        EXPECT_TRUE(seen->ownDataSets);
    }
}

// The list of the kind, open on document 11 of the three, still shows the
// three, on 11, with 11's lines, once document 12 was looked at.
TEST_F(DispatcherTest, AnOpenListOfTheKindKeepsItsRowsAndItsCurrentRow) {
    // Kinds whose caption names a list window. The dereference at the lookup assumes each text is
    // a known caption.
    for (const char* text : {"领料", "退料", "产品进仓", "库存盘点", "仓库调入", "库存变动", "退还过程", "费用开支", "其它收入", "采购付款", "销售开单", "销售收款"}) {
        SCOPED_TRACE(text);
        const QString kind = QString::fromUtf8(text);
        // The returned kind is dereferenced without a check, so every text here must be a caption
        // the store knows.
        const WindowFactory factory = FindWindowFactory(sylvar::store::documentKindOfCaption(kind)->listWindow);
        ASSERT_TRUE(factory);
        // The unique_ptr owns the list window built with no parent.
        std::unique_ptr<TfrmComDczb> list(qobject_cast<TfrmComDczb*>(factory(nullptr)));
        ASSERT_TRUE(list);
        list->show();
        // rows is the list's own data set; lines is whatever the lines grid shows.
        ClientDataSet& rows = *list->MainDataSet;
        ClientDataSet& lines = *list->DBGrid2->DataSet();
        // Documents 10, 11 and 12 survive SetUp; 13 was deleted.
        ASSERT_EQ(rows.RecordCount(), 3);
        ASSERT_TRUE(rows.Locate(QStringLiteral("ID"), {11}));
        // Document 11 has two lines.
        ASSERT_EQ(lines.RecordCount(), 2);

        // Document 12 is viewed while the list stands on 11.
        const std::optional<Seen> seen = open(kind, 12);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->header, 12);

        // The list must still have its three rows, stand on 11, stay bound to the same data set
        // and show 11's two lines.
        EXPECT_EQ(rows.RecordCount(), 3);
        EXPECT_EQ(rows[QStringLiteral("ID")].toLongLong(), 11);
        EXPECT_EQ(list->DBGrid1->DataSet(), &rows);
        ASSERT_TRUE(lines.Active());
        EXPECT_EQ(lines.RecordCount(), 2);
        EXPECT_EQ(lines[QStringLiteral("ZBID")].toLongLong(), 11);
        EXPECT_TRUE(messages.shown.isEmpty());
        // The list is closed before the unique_ptr deletes it.
        list->close();
    }
}

// Whatever keeps the header from being read, the viewer's message says where
// to look for the document instead, in a plain box, and nothing opens.
TEST_F(DispatcherTest, AHeaderThatCannotBeReadShowsTheViewersMessage) {
    // Set only if the viewer's window factory is reached, which the failed header read must
    // prevent.
    bool built = false;
    // A viewer is registered for its own kind text. Its header query names a table that does not
    // exist, so reading the header fails every time.
    RegisterDocumentViewer(DocumentViewer{
        .kinds = {QStringLiteral("坏单据")},
        .headerDataSet = QStringLiteral("Llzb"),
        .lineDataSet = QStringLiteral("Ll"),
        .headerQuery = [](qint64 id) { return QStringLiteral("select * from NOSUCHTABLE where ID = %1").arg(id); },
        .window = [&built](qint64, const DocumentSources&, QWidget*) -> QDialog* {
            built = true;
            return nullptr;
        },
        .message = QStringLiteral("要查看坏单据，请在“坏单据”状态下查询"),
    });
    // Nothing opens, and the factory is never called.
    EXPECT_FALSE(open(QStringLiteral("坏单据"), 12));
    EXPECT_FALSE(built);
    ASSERT_EQ(messages.shown.size(), 1);
    // Unlike the refusal in the first test, this is an information box with only Ok, showing the
    // viewer's own text.
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("要查看坏单据，请在“坏单据”状态下查询"));
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons(MessageButton::Ok));
}

} // namespace
