// An order of 1,000 lines taken into a new goods document by 选择订单 and the
// document saved, on each side of the twins: a purchase order into a purchase
// receipt (TfrmCgsh), a sales order into a sales delivery (TfrmXskd). A real
// server on loopback, the window shown off screen over the data module's
// datasets:
//   BM_PickAndSave/purchase, BM_PickAndSave/sales  each round opens the window
//   on a new document, types the partner and makes the document 挂帐 (outside
//   the figure), then:
//     pick_s   TakeLines: the picker built and shown on the partner's open
//              orders (its list, the order's lines with what was taken of
//              them), the list standing on the order and its 确定 taking
//              every open line into the document as if typed, the events
//              run after
//     ok_s     of pick_s, the picker's 确定 alone (btnOkClick)
//     lookups_s  of ok_s, the lines' reactions to their goods code and
//              quantity, each a read from the server: a receipt's line reads
//              the good and checks its stock, a delivery's reads the good,
//              the first price kind and its selling price (the order's price
//              copied after it wins)
//     save_s   保存 (aSaveExecute) and the events after it: the number and
//              identifier, the one apply request, the lines read back
//     total_s  pick_s + save_s, the figure the aim (3 s) is set for
//   The saved document is checked (every line the open rest of its order
//   line, at the order's price, linked to the order) and deleted through the
//   server outside the figure, so the order is open again and every round
//   starts alike.
//
// --side purchase|sales|both (both), --lines N (1,000), --rounds N (3);
// --smoke: both sides, 20 lines, 2 rounds.

#include "bench/gui_bench_support.h"
#include "client/documents/trade.h"
#include "store/documents.h"
#include "store/sqlite.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>

#include <memory>

namespace {

using namespace sylvar;

int lineCount = 1000;

// What the window saw in a round, besides its own state.
struct Probe {
    QString order; // the number the picker's list is to stand on
    int unknownCodes = 0;
    bool orderListed = false;
    double ok = 0;
    double lookups = 0;
};

// A side of the twins: what its benchmark opens, types and checks.
struct Side {
    const char* name;   // the option's word and the benchmark's
    const char* goods;  // the window's kind: its tables and its partner
    const char* order;  // the kind the picker takes from
    const char* party;  // the partner's code, typed in the header
    const char* credit; // cash or credit, set to 挂帐
    std::unique_ptr<client::TfrmTradeDoc> (*window)(Probe&);

    const store::DocumentKind& goodsKind() const { return *store::findDocumentKind(QLatin1String(goods)); }
    const store::DocumentKind& orderKind() const { return *store::findDocumentKind(QLatin1String(order)); }
    QString orderNumber() const { return orderKind().prefix + QStringLiteral("0001"); }
};

// A goods window whose picker answers at once: its list stands on the order
// and 确定 is pressed, instead of waiting modally for a user. A goods or
// partner code the window could not find would open its picker; that is a
// fault of the data here, counted instead.
template <typename Base> class GoodsWindow : public Base {
public:
    explicit GoodsWindow(Probe& probe) : probe_(probe) {}
    static std::unique_ptr<client::TfrmTradeDoc> open(Probe& probe) {
        return std::make_unique<GoodsWindow>(probe);
    }

    bool PickGoods(const QString&) override {
        ++probe_.unknownCodes;
        return false;
    }
    bool PickPartner(const QString&) override {
        ++probe_.unknownCodes;
        return false;
    }
    void sMxDataChange(client::Field* field) override {
        const bool timed =
            field && (field->FieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0 ||
                      field->FieldName().compare(QLatin1String("SL"), Qt::CaseInsensitive) == 0);
        QElapsedTimer t;
        t.start();
        Base::sMxDataChange(field);
        if (timed)
            probe_.lookups += bench::seconds(t);
    }

protected:
    int ExecPicker(client::TfrmDocumentPicker& picker) override {
        picker.show();
        probe_.orderListed = picker.LookupDataSet->Locate(QStringLiteral("DJBH"), {probe_.order});
        if (!probe_.orderListed) {
            picker.reject();
            return picker.result();
        }
        QElapsedTimer t;
        t.start();
        picker.btnOkClick();
        probe_.ok = bench::seconds(t);
        return picker.result();
    }

private:
    Probe& probe_;
};

const Side kSides[] = {
    {"purchase", "CGSHZB", "CGDDZB", "aGYSBH", "aCGLX", GoodsWindow<client::TfrmCgsh>::open},
    {"sales", "XSKDZB", "XSDDZB", "aKHBH", "aXSLX", GoodsWindow<client::TfrmXskd>::open},
};

constexpr qint64 kOrderId = 1;

double quantity(int line) {
    return 10 + line % 40;
}
double price(int line) {
    return 18.5 + (line % 5) * 0.25;
}

// A warehouse and the goods (their stock, their cost, the first price kind's
// selling price), then for each side its partner and one open order of a line
// per good.
struct World : bench::WindowWorld {
    World() {
        write([](store::Database& db) {
            const QString today = QDate::currentDate().toString(Qt::ISODate);
            db.exec(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (1, 1, '总仓')"));
            db.exec(QStringLiteral("INSERT INTO SJZL (ID, XH, MC) VALUES (1, 1, '零售价')"));
            store::Statement good(
                db, QStringLiteral("INSERT INTO HP (ID, BH, PM, DW, HPLBID, HPHSFFID, HPSXID, JJ, JQJ, "
                                   "SX, XX, ZT, ITMP) VALUES (?, ?, ?, '包', 0, 0, 1, ?, ?, 0, 0, 0, 0)"));
            store::Statement stock(
                db, QStringLiteral("INSERT INTO HPKC (CKID, HPID, QCS, JCS) VALUES (1, ?, 100, 100)"));
            store::Statement sold(db, QStringLiteral("INSERT INTO HPSJ (SJZLID, HPID, SJ) VALUES (1, ?, ?)"));
            for (int i = 1; i <= lineCount; ++i) {
                const QString code = QStringLiteral("%1").arg(i, 6, 10, QChar(u'0'));
                bench::Insert(good,
                              {i, code, QStringLiteral("复印纸A4 70g/500张 %1").arg(i), price(i), price(i)});
                bench::Insert(stock, {i});
                bench::Insert(sold, {i, price(i) + 6});
            }
            for (const Side& side : kSides) {
                const store::DocumentKind& kind = side.orderKind();
                bench::AddPartner(db, kind.party, 0);
                store::Statement line(db, QStringLiteral("INSERT INTO %1 (ZBID, HH, RQ, HPID, SL, DJ, NSL) "
                                                         "VALUES (?, ?, ?, ?, ?, ?, 100)")
                                              .arg(kind.lineTable));
                double total = 0;
                for (int i = 1; i <= lineCount; ++i) {
                    bench::Insert(line, {kOrderId, i, today, i, quantity(i), price(i)});
                    total += quantity(i) * price(i);
                }
                store::Statement order(db,
                                       QStringLiteral("INSERT INTO %1 (ID, DJBH, RQ, %2, JE, JHRQ, CZY, ZT) "
                                                      "VALUES (?, ?, ?, 1, ?, ?, '管理员', 0)")
                                           .arg(kind.headerTable, kind.partyColumn));
                bench::Insert(order, {kOrderId, side.orderNumber(), today, total, today});
            }
        });
        signIn();
    }

    // A new document of the partner, the order's lines picked into it and
    // saved, checked and deleted again.
    QString round(const Side& side, bench::Figures& f) {
        const store::DocumentKind& kind = side.goodsKind();
        bench::OpenHeaders(kind);
        Probe probe{side.orderNumber()};
        const std::unique_ptr<client::TfrmTradeDoc> w = side.window(probe);
        bench::ShowNew(*w);
        bench::SetHeader(*w, QLatin1String(side.party), bench::PartnerCode(kind.party));
        bench::SetHeader(*w, QLatin1String(side.credit), QStringLiteral("挂帐"));
        QApplication::processEvents();
        if (w->ZbDataSet()[kind.partyColumn].toLongLong() != 1)
            return QStringLiteral("the partner was not found");

        QElapsedTimer t;
        t.start();
        w->TakeLines();
        QApplication::processEvents();
        const double pick = bench::seconds(t);
        if (!probe.orderListed)
            return QStringLiteral("the picker did not list the order");
        if (probe.unknownCodes > 0)
            return QStringLiteral("a code was not found");
        if (w->MxDataSet().RecordCount() != lineCount)
            return QStringLiteral("the picker took %1 lines").arg(w->MxDataSet().RecordCount());

        t.restart();
        const bool saved = w->aSaveExecute();
        QApplication::processEvents();
        const double save = bench::seconds(t);
        if (!saved)
            return QStringLiteral("not saved: ") + lastMessage();
        const qint64 id = w->DocumentId();
        w->close();
        f = {{"pick_s", pick},
             {"ok_s", probe.ok},
             {"lookups_s", probe.lookups},
             {"save_s", save},
             {"total_s", pick + save}};
        if (const QString wrong = check(side, id); !wrong.isEmpty())
            return wrong;
        remove(kind, id);
        return {};
    }

    QString check(const Side& side, qint64 id) {
        if (id == 0)
            return QStringLiteral("the document has no ID");
        const int saved =
            int(scalar(QStringLiteral("select count(*) from %1 S inner join %2 D on D.ZBID = S.DDID "
                                      "and D.HPID = S.HPID where S.ZBID = %3 and S.DDID = %4 "
                                      "and S.SL = D.SL and S.DJ = D.DJ")
                           .arg(side.goodsKind().lineTable, side.orderKind().lineTable)
                           .arg(id)
                           .arg(kOrderId)));
        if (saved != lineCount)
            return QStringLiteral("%1 lines saved as ordered, of %2").arg(saved).arg(lineCount);
        return {};
    }
};

} // namespace

int main(int argc, char** argv) {
    const sylvar::bench::Arguments args(argc, argv);
    lineCount = args.count("--lines", 1000, 20);
    return sylvar::bench::RunSides<World>(
        argc, argv, args, "BM_PickAndSave", kSides, args.count("--rounds", 3, 2),
        {{"pick_s", "save_s"}, {"pick_s", "save_s", "total_s"}, {{"lines", lineCount}}});
}
