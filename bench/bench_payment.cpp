// A settlement of a partner with 2,000 open credit goods documents, on each
// side of the twins: a payment to a supplier (采购付款单 TfrmCgfk) over its
// purchase receipts, a receipt of money from a customer (TfrmXssk) over its
// sales deliveries. A real server on loopback, the window shown off screen
// over the data module's datasets:
//   BM_Payment/purchase, BM_Payment/sales  each round opens the window on a
//   new settlement, then:
//     build_s     the partner's code set on the header: the partner looked
//                 up and the lines built, one per open document (BuildLines
//                 reads them from the server), the events run after
//     lines_s     of build_s, the window's reaction to the partner found
//                 (its advance and BuildLines)
//     allocate_s  自动付款(所有) or 自动收款(所有) (AllocateAll) with the amount
//                 set to about half of what is open (setting it is not
//                 timed): the oldest documents settled in full, the one where
//                 the money runs out in part, the rest nothing; the events
//                 run after
//     sum_s       build_s + allocate_s, the figure the aim (1 s) is set for
//     save_s      保存 (aSaveExecute) and the events after it
//     …_line_events_s  of build_s, allocate_s and save_s, the lines'
//                 new-record and after-post reactions
//   After the save the documents' settled amounts (YFJE, YSJE) are checked
//   against an allocation worked out here from the data; the settlement is
//   then deleted through the server (lines, then header, one request), so
//   every document is open again as before, which is checked too; none of
//   it is timed.
//
// --side purchase|sales|both (both), --receipts N (2,000), --rounds N (5);
// --smoke: both sides, 20 documents, 2 rounds.

#include "bench/gui_bench_support.h"
#include "client/data/messages.h"
#include "client/documents/settlement.h"
#include "common/values.h"
#include "store/documents.h"
#include "store/sqlite.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace sylvar;

int documentCount = 2000;

double cents(double value) {
    return RoundValue(value, 2);
}

// The documents, oldest first: amounts with cents, every fifth settled in part.
double amount(int document) {
    return cents(120 + (document * 7919 % 986000) / 100.0);
}
double settledBefore(int document) {
    return document % 5 == 0 ? cents(amount(document) * 0.37) : 0;
}

// What the window did in a round, timed.
struct Probe {
    int unknownCodes = 0;
    double found = 0;      // its reaction to the partner found
    double lineEvents = 0; // its lines' new-record and after-post reactions since last taken
    double takeLineEvents() { return std::exchange(lineEvents, 0.0); }
};

// A side of the twins: what its benchmark opens, types and checks.
struct Side {
    const char* name;       // the option's word and the benchmark's
    const char* settlement; // the window's kind
    const char* goods;      // the kind of the documents it settles: its partner's column
    const char* party;      // the partner's code, typed in the header
    const char* settleKind; // the cash-or-credit column (2: credit)
    const char* settled;    // the money settled of a document so far
    const char* term;       // days to settle
    std::unique_ptr<client::TfrmSettlementDoc> (*window)(Probe&);

    const store::DocumentKind& settlementKind() const {
        return *store::findDocumentKind(QLatin1String(settlement));
    }
    const store::DocumentKind& goodsKind() const { return *store::findDocumentKind(QLatin1String(goods)); }
};

// A settlement window with its reactions timed. A partner code it could not
// find would open its picker; that is a fault of the data here, counted
// instead.
template <typename Base> class SettlementWindow : public Base {
public:
    explicit SettlementWindow(Probe& probe) : probe_(probe) {}
    static std::unique_ptr<client::TfrmSettlementDoc> open(Probe& probe) {
        return std::make_unique<SettlementWindow>(probe);
    }

    bool PickPartner(const QString&) override {
        ++probe_.unknownCodes;
        return false;
    }
    void MxOnNewRecord(client::ClientDataSet& ds) override {
        QElapsedTimer t;
        t.start();
        Base::MxOnNewRecord(ds);
        probe_.lineEvents += bench::seconds(t);
    }
    void MxAfterPost(client::ClientDataSet& ds) override {
        QElapsedTimer t;
        t.start();
        Base::MxAfterPost(ds);
        probe_.lineEvents += bench::seconds(t);
    }

protected:
    void PartnerFound(const client::TradePartner& partner) override {
        QElapsedTimer t;
        t.start();
        Base::PartnerFound(partner);
        probe_.found += bench::seconds(t);
    }

private:
    Probe& probe_;
};

const Side kSides[] = {
    {"purchase", "CGFKZB", "CGSHZB", "aGYSBH", "CGLX", "YFJE", "FKQX",
     SettlementWindow<client::TfrmCgfk>::open},
    {"sales", "XSSKZB", "XSKDZB", "aKHBH", "XSLX", "YSJE", "SKQX", SettlementWindow<client::TfrmXssk>::open},
};

// The documents' settled amounts by ID, in ID order (the order the window settles them in).
using Settled = std::vector<std::pair<qint64, double>>;

// A warehouse and a cash account with its method, then for each side its
// partner owing what is open and its documents spread over the last six
// months.
struct World : bench::WindowWorld {
    World() {
        for (int i = 1; i <= documentCount; ++i)
            openTotal += amount(i) - settledBefore(i);
        openTotal = cents(openTotal);
        write([this](store::Database& db) {
            const QDate today = QDate::currentDate();
            db.exec(QStringLiteral("INSERT INTO CK (ID, XH, MC) VALUES (1, 1, '总仓')"));
            db.exec(QStringLiteral(
                "INSERT INTO ZH (ID, MC, YHL, QCJE, QMJE) VALUES (1, '现金', 0, 0, 10000000)"));
            db.exec(QStringLiteral("INSERT INTO SFKFS (ID, MC, ZHID) VALUES (1, '现金', 1)"));
            for (const Side& side : kSides) {
                const store::DocumentKind& kind = side.goodsKind();
                bench::AddPartner(db, kind.party, openTotal);
                store::Statement document(
                    db,
                    QStringLiteral("INSERT INTO %1 (ID, DJBH, RQ, %2, CKID, %3, FPLX, SFKFSID, ZHID, JE, %4, "
                                   "%5, CZY) VALUES (?, ?, ?, 1, 1, 2, 1, 0, 0, ?, ?, 30, '管理员')")
                        .arg(kind.headerTable, kind.partyColumn, QLatin1String(side.settleKind),
                             QLatin1String(side.settled), QLatin1String(side.term)));
                for (int i = 1; i <= documentCount; ++i)
                    bench::Insert(document,
                                  {i, kind.prefix + QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')),
                                   today.addDays(-180 + 180 * (i - 1) / documentCount).toString(Qt::ISODate),
                                   amount(i), settledBefore(i)});
            }
        });
        signIn();
    }

    // About half of what is open: the money runs out part way down the lines.
    double money() const { return cents(openTotal / 2); }

    Settled settled(const Side& side) {
        const store::DocumentKind& kind = side.goodsKind();
        Settled s;
        for (const wire::Row& r :
             rows(QStringLiteral("select ID, %1 from %2 where %3 = 1 order by ID")
                      .arg(QLatin1String(side.settled), kind.headerTable, kind.partyColumn)))
            s.emplace_back(r.value(0).toLongLong(), r.value(1).toDouble());
        return s;
    }

    // A new settlement of the partner: its lines built, allocated and saved,
    // checked, deleted and checked again.
    QString round(const Side& side, bench::Figures& f) {
        const Settled before = settled(side);
        const store::DocumentKind& kind = side.settlementKind();
        bench::OpenHeaders(kind);
        Probe probe;
        const std::unique_ptr<client::TfrmSettlementDoc> w = side.window(probe);
        bench::ShowNew(*w);

        probe.takeLineEvents();
        QElapsedTimer t;
        t.start();
        bench::SetHeader(*w, QLatin1String(side.party), bench::PartnerCode(kind.party));
        QApplication::processEvents();
        f["build_s"] = bench::seconds(t);
        f["lines_s"] = probe.found;
        f["build_line_events_s"] = probe.takeLineEvents();
        if (probe.unknownCodes > 0 || w->ZbDataSet()[kind.partyColumn].toLongLong() != 1)
            return QStringLiteral("the partner was not found");
        if (w->MxDataSet().RecordCount() != documentCount)
            return QStringLiteral("the window built %1 lines").arg(w->MxDataSet().RecordCount());

        bench::SetHeader(*w, QStringLiteral("JE"), money());
        QApplication::processEvents();
        probe.takeLineEvents();
        t.restart();
        w->AllocateAll();
        QApplication::processEvents();
        f["allocate_s"] = bench::seconds(t);
        f["allocate_line_events_s"] = probe.takeLineEvents();
        f["sum_s"] = f["build_s"] + f["allocate_s"];
        if (std::abs(w->Allocated() - money()) >= 0.005)
            return QStringLiteral("allocated %1 of %2").arg(w->Allocated()).arg(money());

        // Money left over asks whether it goes to the advance: yes.
        messages.answers = {client::MessageButton::Yes};
        t.restart();
        const bool saved = w->aSaveExecute();
        QApplication::processEvents();
        f["save_s"] = bench::seconds(t);
        f["save_line_events_s"] = probe.takeLineEvents();
        if (!saved)
            return QStringLiteral("not saved: ") + lastMessage();
        const qint64 id = w->DocumentId();
        w->close();
        if (const QString wrong = checkSaved(side, id, before); !wrong.isEmpty())
            return wrong;
        remove(kind, id);
        return checkRemoved(side, before);
    }

    // Every document settled as the window allocates: in ID order, each its
    // open amount in full while the money lasts.
    QString checkSaved(const Side& side, qint64 id, const Settled& before) {
        if (id == 0)
            return QStringLiteral("the settlement has no ID");
        const Settled after = settled(side);
        if (after.size() != before.size())
            return QStringLiteral("%1 documents instead of %2").arg(after.size()).arg(before.size());
        double remaining = money();
        for (size_t i = 0; i < before.size(); ++i) {
            const auto& [document, was] = before[i];
            const double share = std::min(cents(amount(int(document)) - was), remaining);
            remaining = cents(remaining - share);
            if (after[i].first != document || std::abs(after[i].second - (was + share)) >= 0.005)
                return QStringLiteral("document %1 settled %2, expected %3")
                    .arg(document)
                    .arg(after[i].second)
                    .arg(was + share);
        }
        const double lines = scalar(QStringLiteral("select sum(JE) from %1 where ZBID = %2")
                                        .arg(side.settlementKind().lineTable)
                                        .arg(id));
        if (std::abs(lines - money()) >= 0.005)
            return QStringLiteral("the settlement's lines add up to %1").arg(lines);
        return {};
    }

    QString checkRemoved(const Side& side, const Settled& before) {
        const Settled after = settled(side);
        const bool back =
            after.size() == before.size() &&
            std::equal(after.begin(), after.end(), before.begin(), [](const auto& a, const auto& b) {
                return a.first == b.first && std::abs(a.second - b.second) < 0.005;
            });
        if (!back)
            return QStringLiteral("the documents' settled amounts did not come back");
        const store::DocumentKind& kind = side.settlementKind();
        if (scalar(QStringLiteral("select count(*) from %1").arg(kind.headerTable)) != 0)
            return QStringLiteral("a settlement is left");
        const double owed =
            scalar(QStringLiteral("select QMJE from %1 where ID = 1").arg(store::partyTable(kind.party)));
        if (std::abs(owed - openTotal) >= 0.005)
            return QStringLiteral("the partner's balance did not come back");
        return {};
    }

    double openTotal = 0;
};

} // namespace

int main(int argc, char** argv) {
    const sylvar::bench::Arguments args(argc, argv);
    documentCount = args.count("--receipts", 2000, 20);
    return sylvar::bench::RunSides<World>(argc, argv, args, "BM_Payment", kSides,
                                          args.count("--rounds", 5, 2),
                                          {{"build_s", "allocate_s"},
                                           {"build_s", "allocate_s", "sum_s", "save_s"},
                                           {{"receipts", documentCount}}});
}
